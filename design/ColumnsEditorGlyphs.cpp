// The columns editor's tool bar and menu glyphs, drawn as pixel maps so that the package carries no image files
// and the pictures stay crisp at 16 x 16 (no anti-aliased edges against the mask colour).
#include <string_view>

#include "design/ColumnsEditor.h"
#include "host/Graphics.h"
#include "host/ImgList.h"

namespace orv {

using namespace host;

namespace {

constexpr int GlyphSize = 16;
constexpr TColor MaskColor = clFuchsia;

TColor PixelColor(char C) {
    switch (C) {
    case 'k': return clBlack;
    case 'w': return clWhite;
    case 's': return clGray;
    case 'l': return clSilver;
    case 'g': return clGreen;
    case 'G': return clLime;
    case 'r': return clMaroon;
    case 'R': return clRed;
    case 'b': return clNavy;
    case 'B': return clBlue;
    case 'y': return clYellow;
    default: return MaskColor;
    }
}

using TGlyph = std::string_view[GlyphSize];

// In image-index order: the actions and the stretch button name these positions.
const TGlyph Glyphs[] = {
    // 0: check mark of the checked menu items
    {"................", "................", "................", "................", "...........k....",
     "..........kk....", ".........kkk....", "...k....kkk.....", "...kk..kkk......", "...kkkkkk.......",
     "....kkkk........", ".....kk.........", "................", "................", "................",
     "................"},
    // 1: add a column
    {"................", ".kkkkkkkkk......", ".kllllllllk.....", ".kwwwwwwwwk.....", ".kwwwwwwwwk.....",
     ".kwwwwwwwwk.....", ".kwwwwwwwwk.....", ".kwwwwwwggg.....", ".kwwwwwwgGg.....", ".kwwwwgggGggg...",
     ".kwwwwgGGGGGg...", ".kwwwwgggGggg...", ".kkkkkkkgGg.....", "........ggg.....", "................",
     "................"},
    // 2: delete the selected columns
    {"................", ".kkkkkkkkk......", ".kllllllllk.....", ".kwwwwwwwwk.....", ".kwwwwwwwwk.....",
     ".kwwwwwwwwk.....", ".kwwwwwwwwk.....", ".kwwwwRR...RR...", ".kwwwwwRR.RR....", ".kwwwwwwRRR.....",
     ".kwwwwwwRRR.....", ".kwwwwwRR.RR....", ".kkkkkRR...RR...", "................", "................",
     "................"},
    // 3: add all fields
    {"................", "kkkkk.kkkkk.....", "klllk.klllk.....", "kwwwk.kwwwk.....", "kwwwk.kwwwk.....",
     "kwwwk.kwwwk.....", "kwwwk.kwwwk.....", "kwwwk.kwwwkggg..", "kwwwk.kwwwkgGg..", "kwwwk.kwwggGggg.",
     "kwwwk.kwwgGGGGg.", "kwwwk.kwwggGggg.", "kkkkk.kkkkkgGg..", "...........ggg..", "................",
     "................"},
    // 4: restore the defaults of the selected columns
    {"................", "................", ".....bbbbb......", "...bbb...bbb....", "..bb.......bb...",
     "..b.........b...", ".bb.........bb..", ".b...........b..", ".b...........b..", ".b...........b..",
     "bbbb........bb..", ".bb.........b...", "..b........bb...", "...........b....", "........bbb.....",
     "................"},
    // 5: synchronize the grids of the ring
    {"................", "................", "..kkkkkkkkkk....", "..kllllllllk..b.", "..kwwwwwwwwk.bbb",
     "..kkkkkkkkkk..b.", "..............b.", "..............b.", ".b.............b", ".b..............",
     "bbb.kkkkkkkkkk..", ".b..kllllllllk..", ".b..kwwwwwwwwk..", "....kkkkkkkkkk..", "................",
     "................"},
    // 6: stretch mode, off
    {"................", "................", "k..............k", "k..............k", "k..............k",
     "k...b......b...k", "k..bb......bb..k", "k.bbbbbbbbbbbb.k", "k.bbbbbbbbbbbb.k", "k..bb......bb..k",
     "k...b......b...k", "k..............k", "k..............k", "k..............k", "................",
     "................"},
    // 7: stretch mode, on
    {"................", "................", "k..............k", "k..............k", "k..............k",
     "k..B........B..k", "k.BB........BB.k", "kBBBBBBBBBBBBBBk", "kBBBBBBBBBBBBBBk", "k.BB........BB.k",
     "k..B........B..k", "k..............k", "k..............k", "k..............k", "................",
     "................"},
};

} // namespace

void AddColumnsEditorGlyphs(TCustomImageList* Images) {
    TBitmap Strip;
    Strip.SetSize(GlyphSize * static_cast<int>(std::size(Glyphs)), GlyphSize);
    TCanvas* C = Strip.GetCanvas();
    C->GetBrush()->SetColor(MaskColor);
    C->FillRect(Rect(0, 0, Strip.GetWidth(), Strip.GetHeight()));
    for (int G = 0; G < static_cast<int>(std::size(Glyphs)); ++G)
        for (int Y = 0; Y < GlyphSize; ++Y)
            for (int X = 0; X < GlyphSize && X < static_cast<int>(Glyphs[G][Y].size()); ++X)
                if (const TColor Color = PixelColor(Glyphs[G][Y][static_cast<size_t>(X)]); Color != MaskColor)
                    C->SetPixel(G * GlyphSize + X, Y, Color);
    Images->AddMasked(&Strip, MaskColor);
}

} // namespace orv
