#!/usr/bin/env python3
"""Draws the grid's three built-in image strips and writes them as PNG files next to this script.

    ORVDBINDICATORS.png  128 x 16: 8 indicator images of 16 x 16, black on olive
    ORVDBCHECKBOXES.png   39 x 13: check box unchecked, checked, grayed (13 x 13 each)
    ORVDBMARKERS.png     320 x 16: 20 sort markers of 16 x 16, grey outlines on olive

Olive (#808000 as RGB, the host colour $008080) is the mask colour the grid cuts the strips with, so every pixel
that must stay transparent is olive. Run it again after changing a picture: python3 make_bitmaps.py
The output is deterministic (no timestamps), so the committed files only change when a picture does.
"""
import os
import struct
import zlib

OLIVE = (0x80, 0x80, 0x00)
BLACK = (0x00, 0x00, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0x80, 0x80, 0x80)
DARK = (0x40, 0x40, 0x40)
SILVER = (0xC0, 0xC0, 0xC0)


class Strip:
    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)  # 8-bit RGB
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                    chunk(b"IEND", b""))


def triangle_right(s, ox, c):  # solid, tip at the right, centred vertically
    for i in range(5):
        s.rect(ox + 5 + i, 3 + i, ox + 5 + i, 12 - i, c)


def indicators():
    s = Strip(128, 16, OLIVE)
    # 0: current record, solid triangle pointing right
    triangle_right(s, 0, BLACK)
    # 1: being edited, I-beam
    o = 16
    s.rect(o + 5, 3, o + 10, 3, BLACK)
    s.rect(o + 7, 4, o + 8, 11, BLACK)
    s.rect(o + 5, 12, o + 10, 12, BLACK)
    # 2: being inserted, asterisk
    o = 32
    s.rect(o + 7, 3, o + 8, 12, BLACK)
    s.rect(o + 3, 7, o + 12, 8, BLACK)
    for i in range(6):
        s.rect(o + 4 + i, 4 + i, o + 5 + i, 4 + i, BLACK)
        s.rect(o + 10 - i, 4 + i, o + 11 - i, 4 + i, BLACK)
    # 3: selected record, small filled dot
    o = 48
    s.rect(o + 6, 6, o + 9, 9, BLACK)
    s.rect(o + 7, 5, o + 8, 10, BLACK)
    s.rect(o + 5, 7, o + 10, 8, BLACK)
    # 4: current and selected: right arrow outline with a dot inside
    o = 64
    for i in range(6):
        s.set(o + 4 + i, 2 + i, BLACK)
        s.set(o + 4 + i, 13 - i, BLACK)
    s.rect(o + 4, 2, o + 4, 13, BLACK)
    s.rect(o + 5, 7, o + 6, 8, BLACK)
    # 5: default filler image, solid triangle pointing down
    o = 80
    for i in range(5):
        s.rect(o + 3 + i, 5 + i, o + 12 - i, 5 + i, BLACK)
    # 6: anchor of an extended selection, vertical stroke on a short base line
    o = 96
    s.rect(o + 7, 3, o + 8, 11, BLACK)
    s.rect(o + 4, 12, o + 11, 12, BLACK)
    # 7: anchor that is also selected, dot on a stroke with a base line
    o = 112
    s.rect(o + 6, 3, o + 9, 6, BLACK)
    s.rect(o + 7, 7, o + 8, 11, BLACK)
    s.rect(o + 4, 12, o + 11, 12, BLACK)
    return s


def check_boxes():
    s = Strip(39, 13, OLIVE)
    for k in range(3):
        o = 13 * k
        face = SILVER if k == 2 else WHITE
        mark = GREY if k == 2 else BLACK
        s.rect(o, 0, o + 12, 12, face)
        s.rect(o, 0, o + 12, 0, GREY)       # outer frame: shadow top-left, light bottom-right
        s.rect(o, 0, o, 12, GREY)
        s.rect(o + 1, 1, o + 11, 1, DARK)   # inner frame
        s.rect(o + 1, 1, o + 1, 11, DARK)
        s.rect(o + 12, 0, o + 12, 12, WHITE)
        s.rect(o, 12, o + 12, 12, WHITE)
        s.rect(o + 11, 1, o + 11, 11, SILVER)
        s.rect(o + 1, 11, o + 11, 11, SILVER)
        if k == 0:
            continue
        # check mark: down stroke from (3,5) to (5,7), up stroke to (9,3), three pixels thick
        pts = [(3, 5), (4, 6), (5, 7), (6, 6), (7, 5), (8, 4), (9, 3)]
        for x, y in pts:
            s.rect(o + x, y, o + x, y + 2, mark)
    return s


DIGITS = {  # 3 x 5 pixel digits, rows top to bottom
    1: ["010", "110", "010", "010", "111"],
    2: ["111", "001", "111", "100", "111"],
    3: ["111", "001", "011", "001", "111"],
    4: ["101", "101", "111", "001", "001"],
    5: ["111", "100", "111", "001", "111"],
    6: ["111", "100", "111", "101", "111"],
    7: ["111", "001", "010", "010", "010"],
    8: ["111", "101", "111", "101", "111"],
    9: ["111", "101", "111", "001", "111"],
}


def markers():
    s = Strip(320, 16, OLIVE)
    for k in range(10):
        for down in (False, True):
            o = 16 * (2 * k + (1 if down else 0))
            # isosceles triangle of grey outline: apex at row 2 (up) or row 13 (down), base 13 wide
            for i in range(12):
                y = 2 + i if not down else 13 - i
                half = (i + 1) // 2
                s.set(o + 7 - half, y, GREY)
                s.set(o + 8 + half, y, GREY)
                if i == 11:
                    s.rect(o + 7 - half, y, o + 8 + half, y, GREY)
            if k == 0:
                continue  # images 0 and 1: plain arrows
            top = 8 if not down else 3
            for r, bits in enumerate(DIGITS[k]):
                for c, b in enumerate(bits):
                    if b == "1":
                        s.set(o + 6 + c, top + r, BLACK)
    return s


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    indicators().png(os.path.join(here, "ORVDBINDICATORS.png"))
    check_boxes().png(os.path.join(here, "ORVDBCHECKBOXES.png"))
    markers().png(os.path.join(here, "ORVDBMARKERS.png"))


if __name__ == "__main__":
    main()
