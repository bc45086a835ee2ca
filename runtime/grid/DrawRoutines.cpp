// The grid unit's drawing routines: cell text (direct and bitmap paths), wrapping, ellipsis, cell images, tiles,
// image-list images, oriented rectangles and the shared text bitmap.
#include "runtime/grid/DrawRoutines.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/SysUtils.h"
#include "host/win/Gdi.h"

namespace orv {

using host::TAlignment;
using host::TCanvas;
using host::TRect;

namespace {

// Byte index just past the UTF-8 character that starts at I (continuation bytes are skipped).
size_t NextChar(const std::string& S, size_t I) {
    ++I;
    while (I < S.size() && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80)
        ++I;
    return I;
}

// The code point of the UTF-8 character S[I, Next) (U+FFFD for a malformed one).
char32_t CharAt(const std::string& S, size_t I, size_t Next) {
    // Bytes are read as unsigned so that values from 0x80 up don't turn negative in the masks and
    // shifts.
    const auto B = [&](size_t K) { return static_cast<unsigned char>(S[K]); };
    const size_t N = Next - I;
    if (N == 1) return B(I) < 0x80 ? B(I) : 0xFFFD;
    // Each lead byte gives its low bits and each continuation byte six more: C3 A9 gives (3 << 6)
    // | 0x29 = 0xE9. The lead byte's pattern must agree with the length N, otherwise the result is
    // U+FFFD.
    if (N == 2 && (B(I) & 0xE0) == 0xC0) return ((B(I) & 0x1Fu) << 6) | (B(I + 1) & 0x3Fu);
    if (N == 3 && (B(I) & 0xF0) == 0xE0) return ((B(I) & 0x0Fu) << 12) | ((B(I + 1) & 0x3Fu) << 6) | (B(I + 2) & 0x3Fu);
    if (N == 4 && (B(I) & 0xF8) == 0xF0)
        return ((B(I) & 0x07u) << 18) | ((B(I + 1) & 0x3Fu) << 12) | ((B(I + 2) & 0x3Fu) << 6) | (B(I + 3) & 0x3Fu);
    return 0xFFFD;
}

bool IsBreak(char C) {
    return C == '\r' || C == '\n';
}

int LineHeight(TCanvas* Canvas) {
    // The floor of 1 matters because the text painters divide the cell height by this value.
    return std::max(1, Canvas->TextHeight("Wg"));
}

std::unique_ptr<host::TBitmap> GTextBitmap;
int GTextBitmapUses = 0;

// Restores the clip region on every way out of a clipped drawing.
struct ClipGuard {
    TCanvas* DC;
    // A null region removes the clipping altogether, so a clip the caller had set before the
    // drawing isn't brought back.
    ~ClipGuard() { host::SelectClipRgn(DC, nullptr); }
};

} // namespace

TAlignment MirrorAlignment(TAlignment Alignment) {
    switch (Alignment) {
    case host::taLeftJustify:
        // Applying the exchange twice gives the first alignment back; DrawCellImage can do so when
        // a mirrored cell also asks for the opposite placement.
        return host::taRightJustify;
    case host::taRightJustify:
        return host::taLeftJustify;
    default:
        return Alignment;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Shared text bitmap
// ---------------------------------------------------------------------------------------------------------------

void AcquireTextBitmap() {
    // The count goes up after the allocation, so a failed allocation leaves the count at 0 and the
    // pointer null.
    if (GTextBitmapUses == 0) GTextBitmap = std::make_unique<host::TBitmap>();
    ++GTextBitmapUses;
}

void ReleaseTextBitmap() {
    if (GTextBitmapUses == 0) return;
    // A pointer obtained earlier from TextBitmap() is dead once the last user is gone.
    if (--GTextBitmapUses == 0) GTextBitmap.reset();
}

host::TBitmap* TextBitmap() {
    return GTextBitmap.get();
}
int TextBitmapUseCount() {
    return GTextBitmapUses;
}

// ---------------------------------------------------------------------------------------------------------------
// Lines, wrapping, ellipsis
// ---------------------------------------------------------------------------------------------------------------

void WrapTextLines(std::string& S, TCanvas* Canvas, int MaxWidth, int MaxLines) {
    // Builds the result in Out line by line. Each pass scans clusters from Start, remembers the
    // latest possible break in Cut and, once the width is passed, ends the line there and scans
    // again from just after the break. Hard breaks already in S are kept and also end a line.
    const size_t Len = S.size();
    constexpr size_t None = std::string::npos;
    // Lines break between the clusters the font's shaping draws as one, never inside one.
    const std::vector<size_t> Bounds = Canvas->TextClusterBounds(S);
    // The dereference needs a bound greater than I, so the cluster bounds must run up to S.size().
    const auto NextCluster = [&](size_t I) { return *std::upper_bound(Bounds.begin(), Bounds.end(), I); };
    std::string Out;
    Out.reserve(Len + 8);
    size_t I = 0;
    while (I < Len && MaxLines != 0) {
        // A negative limit is left untouched and so never reaches 0. A line that ends at a hard
        // break uses up one of the allowed lines too.
        if (MaxLines > 0) --MaxLines;
        const size_t Start = I;
        // The last place the line may end: a space (which the break replaces) or a place between two ideographic
        // characters (where the break is put in).
        size_t Cut = None;
        bool AtSpace = false;
        char32_t Prev = 0;
        // The width is measured only once the line has a place to break at: a line without one is never broken.
        while (I < Len && !IsBreak(S[I])) {
            const size_t Next = NextCluster(I);
            const char32_t C = CharAt(S, I, NextChar(S, I));
            // This is tested before the width, so the place just before the overflowing cluster
            // can itself be the break.
            if (I > Start && host::LineMayBreakBetween(Prev, C)) {
                Cut = I;
                AtSpace = false;
            }
            // The measured text includes the cluster at I, and it is measured as one piece from
            // Start because shaping can make a run's width differ from the sum of its parts.
            if (Cut != None && Canvas->TextWidth(S.substr(Start, Next - Start)) > MaxWidth) break;
            // A space counts only when it is a cluster of its own; one joined with a following
            // mark stays inside its cluster. Recording it after the width test means a first word
            // wider than MaxWidth runs on to the space behind it and breaks there.
            if (C == U' ' && Next == I + 1) {
                Cut = I;
                AtSpace = true;
            }
            // The cluster's last character meets the next cluster's first.
            size_t Last = Next - 1;
            // Steps back over continuation bytes to the start of the cluster's last character.
            while (Last > I && (static_cast<unsigned char>(S[Last]) & 0xC0) == 0x80)
                --Last;
            Prev = CharAt(S, Last, Next);
            I = Next;
        }
        // With clusters 10 wide and MaxWidth 50, "aa bb cc" overflows at the second space with Cut
        // still at the first. Moving Cut here keeps "aa bb" on the line instead of "aa".
        if (I < Len && S[I] == ' ') {
            Cut = I; // the space that overflows is the break
            AtSpace = true;
        }
        // The scan stopped before a hard break or the end, so the line overflowed and Cut is set.
        // A space is skipped, while a break between ideographs drops nothing. Each pass moves on:
        // a space cut resumes at Cut + 1, and any other cut lies past Start.
        if (I < Len && !IsBreak(S[I])) {
            Out.append(S, Start, Cut - Start).push_back('\r');
            I = AtSpace ? Cut + 1 : Cut;
            continue;
        }
        Out.append(S, Start, I - Start);
        // Both bytes of a CR LF are copied together, so the pair still counts as one break.
        if (I + 1 < Len && S[I] == '\r' && S[I + 1] == '\n') Out.push_back(S[I++]);
        if (I < Len) Out.push_back(S[I++]);
    }
    Out.append(S, I, None);
    S = std::move(Out);
}

void TruncateWithEllipsis(std::string& S, TCanvas* Canvas, int MaxWidth) {
    if (S.empty() || Canvas->TextWidth(S) <= MaxWidth) return;
    // W is the room left for the text itself. It can be negative in a very narrow cell; one
    // cluster is kept even then, and the result is wider than MaxWidth.
    const int W = MaxWidth - Canvas->TextWidth("...");
    // Whole clusters only, and never fewer than one. Their widths one by one give the first guess; a shaped
    // prefix can measure otherwise (a letter takes its final form), so the guess is then moved until it fits.
    const std::vector<size_t> Bounds = Canvas->TextClusterBounds(S);
    // Bounds[K] is the byte length of the first K clusters, so the loop measures cluster K from
    // Bounds[K - 1] to Bounds[K].
    size_t K = 1; // clusters kept
    int Sum = 0;
    while (K < Bounds.size()) {
        Sum += Canvas->TextWidth(S.substr(Bounds[K - 1], Bounds[K] - Bounds[K - 1]));
        if (Sum > W) break;
        ++K;
    }
    // The loop stops on the first cluster that doesn't fit, or one past the last. With clusters 10
    // wide and W = 35 it stops at K = 4 with Sum 40, and 3 are kept.
    K = std::max<size_t>(1, K - 1);
    const auto Fits = [&](size_t N) { return Canvas->TextWidth(S.substr(0, Bounds[N])) <= W; };
    // The guess shrinks first and grows second, each step measuring the whole prefix as it will be
    // drawn apart from the dots.
    while (K > 1 && !Fits(K))
        --K;
    while (K + 1 < Bounds.size() && Fits(K + 1))
        ++K;
    S = S.substr(0, Bounds[K]) + "...";
}

void ExtractFirstLine(std::string& S, std::string& Line) {
    // S and Line must be two different strings, because both are written.
    size_t I = S.find_first_of("\r\n");
    if (I == std::string::npos) {
        Line = std::move(S);
        // A moved-from string has no specified content; the clear makes S empty, which
        // MaxLineWidth's loop relies on to end.
        S.clear();
        return;
    }
    Line = S.substr(0, I);
    // Steps onto the LF so the erase takes both bytes: "a\r\nb" leaves "b", not a spurious empty
    // line before it.
    if (S[I] == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
    S.erase(0, I + 1);
}

int CountTextLines(const std::string& S) {
    int N = 1;
    for (size_t I = 0; I < S.size(); ++I) {
        // An LF right after a CR was already counted with it: "a\r\nb" gives 2, "a\n\nb" gives 3.
        // A break at the very end still adds an empty line.
        if (S[I] == '\r' || (S[I] == '\n' && (I == 0 || S[I - 1] != '\r'))) ++N;
    }
    return N;
}

int MaxLineWidth(const std::string& S, TCanvas* Canvas) {
    int Result = 0;
    std::string Rest = S, Line;
    while (!Rest.empty()) {
        ExtractFirstLine(Rest, Line);
        Result = std::max(Result, Canvas->TextWidth(Line));
    }
    return Result;
}

// ---------------------------------------------------------------------------------------------------------------
// Cell text
// ---------------------------------------------------------------------------------------------------------------

void DrawCellText(TCanvas* Canvas, const TRect& R, int DX, int DY, const std::string& Text, TAlignment Alignment,
                  bool RightToLeft, bool Ellipsis, bool WordWrap, TVAlignment VAlignment) {
    // The two paths use Canvas without testing it, so a null canvas has to stop here.
    if (!Canvas) return;
    const host::TColor C = Canvas->GetBrush()->GetColor();
    const host::TColorRef RGB = host::ColorToRGB(C);
    // The nearest colour differs from the requested one when the device can't show the brush
    // colour exactly; that sends the text through the bitmap.
    if (host::GetNearestColor(Canvas, static_cast<host::TColor>(RGB)) == RGB)
        DrawCellTextDirect(Canvas, R, DX, DY, Text, Alignment, RightToLeft, Ellipsis, WordWrap, VAlignment);
    else
        DrawCellTextBitmap(Canvas, R, DX, DY, Text, Alignment, RightToLeft, Ellipsis, WordWrap, VAlignment);
}

void DrawCellTextDirect(TCanvas* Canvas, TRect R, int DX, int DY, std::string Text, TAlignment Alignment,
                        bool RightToLeft, bool Ellipsis, bool WordWrap, TVAlignment VAlignment) {
    // On a mirrored canvas the logical left is the visible right. Exchanging the sides keeps
    // left-to-right text at the side the caller named.
    if (Canvas->GetCanvasOrientation() == host::coRightToLeft && !RightToLeft) Alignment = MirrorAlignment(Alignment);
    // Margin matches the X computed below. In a cell 100 wide with DX = 2, right-aligned text gets
    // 97, and a line that wide starts at 100 - 97 - 2 - 1 = 0. Centred text may use the full
    // width.
    const int Margin = Alignment == host::taLeftJustify ? DX : Alignment == host::taRightJustify ? DX + 1 : 0;
    const int H = LineHeight(Canvas);
    // The extra 1 admits a last line that misses by one pixel: height 39, DY 2 and H 12 give 36 /
    // 12 = 3 lines, though 35 pixels are free.
    int Fit = (R.Bottom - R.Top - 2 * DY + 1) / H;
    if (Fit <= 0) {
        VAlignment = tvTopJustify;
        Fit = 1;
    }
    const int Width = R.Right - R.Left - Margin;
    // With an ellipsis and Fit = 3, two lines are wrapped and the third takes the rest to be cut.
    // Without one, all of the text is wrapped and the surplus lines are dropped by N.
    if (WordWrap) WrapTextLines(Text, Canvas, Width, Ellipsis ? Fit - 1 : -1);
    const int N = std::min(CountTextLines(Text), Fit);
    // Height 60, DY 2 and two lines of 12 leave 32 free: centring starts the text at 18, bottom
    // alignment at 34. The floor of 0 covers the line admitted one pixel short.
    const int Free = std::max(0, R.Bottom - R.Top - 2 * DY - N * H);
    if (VAlignment == tvCenter)
        DY += Free / 2;
    else if (VAlignment == tvBottomJustify)
        DY += Free;
    std::string Line;
    for (int I = 0; I < N; ++I) {
        ExtractFirstLine(Text, Line);
        if (Ellipsis) TruncateWithEllipsis(Line, Canvas, Width);
        int X;
        switch (Alignment) {
        case host::taLeftJustify:
            X = R.Left + DX;
            break;
        case host::taRightJustify:
            X = R.Right - Canvas->TextWidth(Line) - DX - 1;
            break;
        default:
            X = R.Left + (R.Right - R.Left) / 2 - Canvas->TextWidth(Line) / 2;
            break;
        }
        Canvas->TextRect(R, X, R.Top + DY, Line);
        // R shrinks to the part below the line just written, so the next output's background fill
        // can't wipe it. DY is used up by the first line and then zero.
        R.Top += DY + H;
        DY = 0;
    }
}

void DrawCellTextBitmap(TCanvas* Canvas, const TRect& R, int DX, int DY, std::string Text, TAlignment Alignment,
                        bool RightToLeft, bool Ellipsis, bool WordWrap, TVAlignment VAlignment) {
    const int W = R.Right - R.Left, Ht = R.Bottom - R.Top;
    if (W <= 0 || Ht <= 0) return;
    // A caller outside any grid still gets the bitmap, for this call only.
    const bool Borrowed = TextBitmap() == nullptr;
    if (Borrowed) AcquireTextBitmap();
    // The guards run in reverse order of declaration, so the canvas is unlocked before a borrowed
    // bitmap is freed. Keep this one declared first.
    struct Release {
        bool Borrowed;
        ~Release() {
            if (Borrowed) ReleaseTextBitmap();
        }
    } ReleaseGuard{Borrowed};

    host::TBitmap* Bmp = TextBitmap();
    TCanvas* BC = Bmp->GetCanvas();
    BC->Lock();
    struct Unlock {
        TCanvas* C;
        ~Unlock() { C->Unlock(); }
    } UnlockGuard{BC};

    // Each side grows on its own: a 100 x 20 bitmap asked for 50 x 40 becomes 100 x 40. Only the
    // top left W x Ht part, I, belongs to this cell.
    if (Bmp->GetWidth() < W || Bmp->GetHeight() < Ht)
        Bmp->SetSize(std::max(W, Bmp->GetWidth()), std::max(Ht, Bmp->GetHeight()));
    BC = Bmp->GetCanvas();
    TRect B{DX, DY, W - 1, Ht - 1};
    const TRect I{0, 0, W, Ht};
    BC->SetFont(Canvas->GetFont());
    BC->GetBrush()->SetColor(Canvas->GetBrush()->GetColor());
    BC->GetBrush()->SetStyle(host::bsSolid);
    // A clear brush means the cell's present content must show behind the text, so it is copied in
    // first; the shared bitmap may still hold another cell's drawing.
    if (Canvas->GetBrush()->GetStyle() == host::bsClear)
        BC->CopyRect(I, Canvas, R);
    else
        BC->FillRect(I);
    // Keeps the text output from painting boxes over the background just prepared.
    host::SetBkMode(BC, host::TRANSPARENT);
    if (Canvas->GetCanvasOrientation() == host::coRightToLeft) Alignment = MirrorAlignment(Alignment);

    const int H = LineHeight(BC);
    // B already starts at DY and ends at Ht - 1, so this equals (Ht - 2 * DY + 1) / H, and both
    // text paths fit the same number of lines.
    int Fit = (B.Bottom - B.Top - DY + 2) / H;
    if (Fit <= 0) {
        VAlignment = tvTopJustify;
        Fit = 1;
    }
    if (WordWrap) WrapTextLines(Text, Canvas, B.Right - B.Left, Ellipsis ? Fit - 1 : -1);
    const int N = std::min(CountTextLines(Text), Fit);
    const int Free = std::max(0, B.Bottom - B.Top - DY + 1 - N * H);
    if (VAlignment == tvCenter)
        B.Top += Free / 2;
    else if (VAlignment == tvBottomJustify)
        B.Top += Free;
    // Without this flag an ampersand in the text would be taken as a shortcut prefix and not drawn
    // as itself.
    unsigned Flags = host::DT_NOPREFIX;
    if (Alignment == host::taRightJustify)
        Flags |= host::DT_RIGHT;
    else if (Alignment == host::taCenter)
        Flags |= host::DT_CENTER;
    if (RightToLeft) Flags |= host::DT_RTLREADING;
    std::string Line;
    for (int K = 0; K < N; ++K) {
        ExtractFirstLine(Text, Line);
        if (Ellipsis) TruncateWithEllipsis(Line, Canvas, B.Right - B.Left);
        // DrawText gets a copy, so B stays under this loop's control and moves down by exactly H
        // per line.
        TRect LR = B;
        host::DrawText(BC, Line, LR, Flags);
        B.Top += H;
    }
    Canvas->CopyRect(OrientedRect(Canvas, R), BC, I);
}

// ---------------------------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------------------------

TRect OrientedRect(TCanvas* Canvas, const TRect& R) {
    // The result has Left greater than Right, as {10, 0, 50, 20} becomes {50, 0, 10, 20}. The
    // reversed width flips the copy once and the canvas flips it back. Use it as a copy target,
    // not for measuring or clipping.
    if (Canvas && Canvas->GetCanvasOrientation() == host::coRightToLeft) return {R.Right, R.Top, R.Left, R.Bottom};
    return R;
}

int TileOriginX(TCanvas* Canvas, const TRect& Q, int PW) {
    // The test of PW also guards the remainder below against division by zero.
    if (Canvas->GetCanvasOrientation() == host::coLeftToRight || PW <= 0) return Q.Left;
    // For a cell 100 wide and tiles of 32 this gives 32 - 4 = 28. TileGraphic then puts tile edges
    // at 4, 36, 68 and 100, so the pattern ends flush with the right side.
    return PW - (Q.Right % PW);
}

void TileGraphic(TCanvas* Canvas, const TRect& R, host::TGraphic* G, int OriginX, int OriginY, int OffsetX,
                 int OffsetY) {
    const int GW = G->GetWidth(), GH = G->GetHeight();
    if (GW <= 0 || GH <= 0 || R.IsEmpty()) return;
    // Adding GW keeps the shift positive for any offset while OriginX isn't negative, which the
    // rounding in the loops needs. With GW 32, origin 0 and offset 5, X0 is 27 and tiles land at
    // -27, 5, 37 and so on.
    const int X0 = OriginX + GW - (OffsetX % GW);
    const int Y0 = OriginY + GH - (OffsetY % GH);
    host::IntersectClipRect(Canvas, R.Left, R.Top, R.Right, R.Bottom);
    ClipGuard Guard{Canvas};
    // Dividing and multiplying back rounds down to a tile start at or before R's edge. The first
    // row and column can begin outside R, and the clip cuts them off.
    for (int Y = ((R.Top + Y0) / GH) * GH; Y < R.Bottom + Y0; Y += GH)
        for (int X = ((R.Left + X0) / GW) * GW; X < R.Right + X0; X += GW)
            Canvas->Draw(X - X0, Y - Y0, G);
}

void DrawCellImage(TCanvas* Canvas, const TRect& R, host::TPersistent* Source, TAlignment Alignment, bool RightToLeft,
                   TVAlignment VAlignment, TImageDraw ImageDraw, int OffsetX, int OffsetY, bool QuickDraw,
                   bool Transparent, bool Themed) {
    // The image goes through a cell-sized bitmap, which no surface larger than MaxSurfaceSide can hold; offsets
    // past that side move the image out of the cell, and cut there they keep the placement inside the int range.
    const int64_t W64 = int64_t(R.Right) - R.Left, Ht64 = int64_t(R.Bottom) - R.Top;
    // The sides are computed in 64 bits because extreme coordinates could overflow an int; once
    // they pass this test the casts below lose nothing.
    if (!Canvas || W64 <= 0 || Ht64 <= 0 || W64 > host::MaxSurfaceSide || Ht64 > host::MaxSurfaceSide) return;
    const int W = static_cast<int>(W64), Ht = static_cast<int>(Ht64);
    OffsetX = std::clamp(OffsetX, -2 * host::MaxSurfaceSide, 2 * host::MaxSurfaceSide);
    OffsetY = std::clamp(OffsetY, -2 * host::MaxSurfaceSide, 2 * host::MaxSurfaceSide);
    if (Canvas->GetCanvasOrientation() == host::coRightToLeft && RightToLeft) Alignment = MirrorAlignment(Alignment);

    host::TPicture Picture;
    if (Source) {
        try {
            Picture.Assign(Source);
        } catch (const host::Exception&) {
            // An unreadable stored picture shows as an empty cell rather than breaking the paint.
            Picture.SetGraphic(nullptr);
        }
    }
    host::TGraphic* G = Picture.GetGraphic();
    if (Picture.HasBitmap()) Picture.GetBitmap()->SetIgnorePalette(QuickDraw);
    if (G) G->SetTransparent(Transparent);

    // Opposite and centred placement are reduced to plain alignment, so the switch below has one
    // case for the three. The exchange comes after the right-to-left one, and on a mirrored cell
    // the two cancel out horizontally.
    if (ImageDraw == idOpposite) {
        Alignment = MirrorAlignment(Alignment);
        if (VAlignment == tvTopJustify)
            VAlignment = tvBottomJustify;
        else if (VAlignment == tvBottomJustify)
            VAlignment = tvTopJustify;
        ImageDraw = idAlignment;
    } else if (ImageDraw == idCenter) {
        Alignment = host::taCenter;
        VAlignment = tvCenter;
        ImageDraw = idAlignment;
    }

    host::TBitmap Tmp(W, Ht);
    TCanvas* TC = Tmp.GetCanvas();
    TC->GetBrush()->SetColor(Canvas->GetBrush()->GetColor());
    const TRect Cell{0, 0, W, Ht};
    if (Themed)
        TC->CopyRect(Cell, Canvas, R);
    else
        TC->FillRect(Cell);

    if (G && !G->Empty()) {
        const int PW = G->GetWidth(), PH = G->GetHeight();
        switch (ImageDraw) {
        case idAlignment: {
            TRect D{0, 0, PW, PH};
            // With W 100, PW 30 and OffsetX 4 the image starts at 4, 66 or 39: the offset moves it
            // inward from either side, but to the right when centred. DY works the same way.
            const int DX = Alignment == host::taLeftJustify    ? OffsetX
                           : Alignment == host::taRightJustify ? W - PW - OffsetX
                                                               : (W - PW) / 2 + OffsetX;
            const int DY = VAlignment == tvTopJustify      ? OffsetY
                           : VAlignment == tvBottomJustify ? Ht - PH - OffsetY
                                                           : (Ht - PH) / 2 + OffsetY;
            host::OffsetRect(D, DX, DY);
            TC->StretchDraw(D, G);
            break;
        }
        case idStretch:
        case idScaled: {
            // Here the offsets are margins taken from both sides, so OffsetX = 10 narrows the
            // target by 20.
            TRect D{OffsetX, OffsetY, W - OffsetX, Ht - OffsetY};
            if (ImageDraw == idScaled) {
                const int DW = D.Right - D.Left, DH = D.Bottom - D.Top;
                const double KX = static_cast<double>(DW) / PW, KY = static_cast<double>(DH) / PH;
                // The smaller factor decides, so the image keeps its proportions and fits. In a
                // 100 x 50 area a 40 x 40 image has KX 2.5 and KY 1.25, becomes 50 wide and moves
                // 25 to the right.
                if (KY < KX) {
                    const int NW = static_cast<int>(KY * PW);
                    D.Right = D.Left + NW;
                    host::OffsetRect(D, (DW - NW) / 2, 0);
                } else {
                    const int NH = static_cast<int>(KX * PH);
                    D.Bottom = D.Top + NH;
                    host::OffsetRect(D, 0, (DH - NH) / 2);
                }
            }
            // Offsets of half the cell or more leave no area to draw in.
            if (!D.IsEmpty()) TC->StretchDraw(D, G);
            break;
        }
        case idTileCell:
            // The tile modes differ in their origins. Cell and 0 restart the pattern in the cell;
            // R and R.Top continue it from the neighbours. On a left-to-right canvas, tiles of 32
            // in a cell at Left = 40 start at -8, which is 32 in grid coordinates.
            TileGraphic(TC, Cell, G, TileOriginX(Canvas, Cell, PW), 0, OffsetX, OffsetY);
            break;
        case idTileGrid:
            TileGraphic(TC, Cell, G, TileOriginX(Canvas, R, PW), R.Top, OffsetX, OffsetY);
            break;
        case idTileCol:
            // Restarts across but continues downward, so the pattern runs unbroken along a column;
            // the row mode does the reverse.
            TileGraphic(TC, Cell, G, TileOriginX(Canvas, Cell, PW), R.Top, OffsetX, OffsetY);
            break;
        case idTileRow:
            TileGraphic(TC, Cell, G, TileOriginX(Canvas, R, PW), 0, OffsetX, OffsetY);
            break;
        default:
            break;
        }
    }
    Canvas->CopyRect(OrientedRect(Canvas, R), TC, Cell);
}

void DrawListImage(host::TCustomImageList* ImageList, TCanvas* Canvas, const TRect& R, int X, int Y, int Index,
                   bool Mirror) {
    if (!ImageList || !Canvas || Index < 0 || Index >= ImageList->GetCount()) return;
    host::IntersectClipRect(Canvas, R.Left, R.Top, R.Right, R.Bottom);
    ClipGuard Guard{Canvas};
    if (Canvas->GetCanvasOrientation() == host::coLeftToRight) {
        ImageList->Draw(Canvas, X, Y, Index, true);
    } else if (Mirror) {
        ImageList->Draw(Canvas, X + 1, Y, Index, true);
    } else {
        // To keep its own orientation on a mirrored canvas, the image is drawn on an unmirrored
        // bitmap and copied through OrientedRect. Its transparent parts then show the brush
        // colour, not what the canvas held.
        const int W = R.Right - R.Left, H = R.Bottom - R.Top;
        if (W <= 0 || H <= 0) return;
        host::TBitmap Tmp(W, H);
        TCanvas* TC = Tmp.GetCanvas();
        TC->GetBrush()->SetColor(Canvas->GetBrush()->GetColor());
        TC->FillRect({0, 0, W, H});
        // X and Y are canvas positions, while the bitmap starts at R's corner, hence the
        // subtraction.
        ImageList->Draw(TC, X - R.Left, Y - R.Top, Index, true);
        Canvas->CopyRect(OrientedRect(Canvas, R), TC, {0, 0, W, H});
    }
}

} // namespace orv
