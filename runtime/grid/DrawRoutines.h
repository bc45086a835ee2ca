// The grid unit's drawing routines: multi-line cell text, wrapping and ellipsis, cell images in nine placements,
// tiles, image-list images, right-to-left rectangles, and the shared off-screen text bitmap.
//
// Every routine works on a host canvas in its logical coordinates. Under a right-to-left (mirrored) canvas the
// routines mirror alignments as the grid's painting expects and copy bitmaps onto OrientedRect(Canvas, R), so that
// a cell-sized bitmap lands unmirrored in the mirrored cell.
//
// Text lines end at CR, LF or CR LF. Every line is H high, H being the canvas's text height of "Wg". Widths are
// measured on the canvas passed in; strings are UTF-8 and are never cut inside a character.
//
// Shared text bitmap, invariants:
//  1. TextBitmap() is non-null exactly while TextBitmapUseCount() > 0 (AcquireTextBitmap / ReleaseTextBitmap).
//  2. It only grows: every use widens it to at least the cell's size and never shrinks it.
//  3. Its canvas is locked while the bitmap text path draws into it.
#pragma once

#include <string>

#include "host/Graphics.h"
#include "host/ImgList.h"
#include "host/Types.h"
#include "runtime/columns/OrvColumnTypes.h"

namespace orv {

// --- Shared text bitmap --------------------------------------------------------------------------------------
// Creates the bitmap for the first user and counts users. The grid's constructor calls it.
void AcquireTextBitmap();
// Counts one user less; frees the bitmap when the last one goes. Extra calls (count already 0) do nothing.
void ReleaseTextBitmap();
// The shared bitmap, nil while nobody holds it.
host::TBitmap* TextBitmap();
int TextBitmapUseCount();

// --- Text --------------------------------------------------------------------------------------------------
// Writes Text into R: DX, DY are the margins, the first line's output fills R with the canvas brush (unless the
// brush is clear), lines that do not fit are dropped; a cell lower than one line shows one top-aligned line. With
// WordWrap, spaces become line breaks where a line would pass the width; with Ellipsis a cut line ends in "...";
// both together leave the last line unwrapped so that it carries the rest of the text. Draws straight onto the
// canvas when the device shows the brush colour exactly, else through the shared text bitmap.
void DrawCellText(host::TCanvas* Canvas, const host::TRect& R, int DX, int DY, const std::string& Text,
                  host::TAlignment Alignment, bool RightToLeft, bool Ellipsis, bool WordWrap, TVAlignment VAlignment);
// The two paths of DrawCellText, callable on their own (a true-colour device always takes the direct one).
void DrawCellTextDirect(host::TCanvas* Canvas, host::TRect R, int DX, int DY, std::string Text,
                        host::TAlignment Alignment, bool RightToLeft, bool Ellipsis, bool WordWrap,
                        TVAlignment VAlignment);
void DrawCellTextBitmap(host::TCanvas* Canvas, const host::TRect& R, int DX, int DY, std::string Text,
                        host::TAlignment Alignment, bool RightToLeft, bool Ellipsis, bool WordWrap,
                        TVAlignment VAlignment);

// Turns spaces of S into CR so that each line fits MaxWidth on Canvas. A line without a space is never broken.
// At most MaxLines lines are wrapped (the rest of S stays on the last one); -1 = no limit, 0 = nothing wrapped.
void WrapTextLines(std::string& S, host::TCanvas* Canvas, int MaxWidth, int MaxLines);
// Cuts S so that it ends in "..." within MaxWidth, keeping at least one character. S that fits is left alone.
void TruncateWithEllipsis(std::string& S, host::TCanvas* Canvas, int MaxWidth);
// Moves S's first line (without its break) into Line and leaves the rest in S.
void ExtractFirstLine(std::string& S, std::string& Line);
// 1 + the number of line breaks (CR LF counts once). An empty text has one line.
int CountTextLines(const std::string& S);
// Width of the widest line; 0 for an empty text. A final line break adds no empty line.
int MaxLineWidth(const std::string& S, host::TCanvas* Canvas);

// --- Images --------------------------------------------------------------------------------------------------
// Draws Source (a bitmap, any graphic, a picture, or a graphic field) into R through a cell-sized bitmap that is
// first filled with the canvas brush colour (Themed: a copy of what R shows). ImageDraw picks the placement;
// OffsetX, OffsetY shift aligned images and tiles and shrink stretched ones. Raises nothing for an empty or
// unreadable source: the cell then shows only its background.
void DrawCellImage(host::TCanvas* Canvas, const host::TRect& R, host::TPersistent* Source, host::TAlignment Alignment,
                   bool RightToLeft, TVAlignment VAlignment, TImageDraw ImageDraw, int OffsetX, int OffsetY,
                   bool QuickDraw, bool Transparent, bool Themed);
// Tiles G over R of Canvas (clipped to R): tile corners fall at OffsetX, OffsetY modulo the tile size, counted
// from (OriginX, OriginY) shifted back by R's origin, as DrawCellImage's tiling modes choose them.
void TileGraphic(host::TCanvas* Canvas, const host::TRect& R, host::TGraphic* G, int OriginX, int OriginY, int OffsetX,
                 int OffsetY);
// Horizontal tile origin for Q: Q.Left on a left-to-right canvas, else PW - (Q.Right mod PW).
int TileOriginX(host::TCanvas* Canvas, const host::TRect& Q, int PW);
// Draws image Index of ImageList at (X, Y), clipped to R. On a right-to-left canvas Mirror draws it mirrored with
// the canvas; otherwise it keeps its own orientation. A nil list or a bad index draws nothing.
void DrawListImage(host::TCustomImageList* ImageList, host::TCanvas* Canvas, const host::TRect& R, int X, int Y,
                   int Index, bool Mirror);
// R with Left and Right exchanged on a right-to-left canvas (the target of unmirrored copies), else R.
host::TRect OrientedRect(host::TCanvas* Canvas, const host::TRect& R);

// taLeftJustify and taRightJustify exchanged, taCenter kept.
host::TAlignment MirrorAlignment(host::TAlignment Alignment);

} // namespace orv
