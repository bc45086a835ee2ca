// The Cairo backend's own structures: resolved fonts and the drawing library's view of a surface. Not API; only
// host/backends/cairo includes it.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>
#include <hb.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Graphics.h"
#include "host/graphics/Graphics_p.h"

namespace host::detail {

// A glyph's coverage, rendered once by Cairo at a whole-pixel origin: pixel (x, y) of the mask lies at
// (pen + Left + x, baseline + Top + y).
struct GlyphMask {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Alpha;
    // A colour glyph (emoji) instead: premultiplied ARGB pixels drawn as they are, whatever the text colour.
    std::vector<uint32_t> Color;
};

struct GlyphInfo {
    unsigned long Index = 0; // glyph index in the face (0 = missing glyph box)
    int Advance = 0;         // hinted advance, whole pixels
    bool MaskReady = false;
    GlyphMask Mask;
    cairo_scaled_font_t* Source = nullptr; // the fallback face's scaled font Index belongs to; nil for the own face
    int Fallback = -1;                     // index of that face in FontResource::Fallbacks; -1 for the own face
};

// A face Fontconfig ranks after the chosen one, for the characters that one lacks; opened on first use.
struct FallbackFace {
    FcPattern* Pattern = nullptr; // rendered for the chosen face's request (size, style)
    FcCharSet* Chars = nullptr;   // owned by Pattern
    cairo_font_face_t* Face = nullptr;
    cairo_scaled_font_t* Scaled = nullptr;
    hb_font_t* Shaper = nullptr; // HarfBuzz's view of the same file, made on the first shaped run
    bool Color = false;          // a colour bitmap face (emoji): glyphs come from FreeType as BGRA bitmaps
};

// One glyph of shaped text: X is its pen position from the start of the text (whole pixels, offsets included),
// Y its offset below the baseline; Cluster the index of the first character of its cluster in the text.
struct ShapedGlyph {
    unsigned Index = 0;
    int Face = 0; // 0: the own face; 1: the emoji face; 2 + i: Fallbacks[i]; -1: nothing to draw
    int X = 0, Y = 0, Advance = 0;
    unsigned Cluster = 0;
};

// Text shaped and laid out in visual order. Per character of the text: whether a cluster starts there and the
// cluster's advance on its first character (0 on the others), the unit that measuring, wrapping and cutting use.
struct ShapedText {
    std::vector<ShapedGlyph> Glyphs;
    std::vector<int> Advances;
    std::vector<uint8_t> ClusterStart;
    int Width = 0;
};

// A font identity resolved once: face, scaled font at the pixel size, metrics and a glyph cache. Lives until the
// process ends (fonts are few and cheap; handles stay valid forever).
struct FontResource {
    std::string Key;
    std::string Family;
    TFontStyles Style;
    cairo_font_face_t* Face = nullptr;
    cairo_scaled_font_t* Scaled = nullptr;
    TTextMetric Metrics;
    double EmPixels = 11;
    int UnderlinePos = 0; // below the baseline, pixels
    int UnderlineThickness = 1;
    int StrikePos = 0; // above the baseline, pixels
    std::array<GlyphInfo, 128> Ascii{};
    std::array<int, 128> AsciiAdvance{}; // Ascii[c].Advance, packed for the measuring loop
    bool AsciiReady = false;
    std::unordered_map<char32_t, GlyphInfo> Others;
    // Fontconfig's ordered list behind this face, asked for once, when the first missing character turns up;
    // each character's choice is then kept in Others.
    bool FallbacksSorted = false;
    std::vector<FallbackFace> Fallbacks;
    // The file behind Face, for HarfBuzz (empty when Cairo chose the face itself: such text is not shaped).
    std::string File;
    int FileIndex = 0;
    hb_font_t* Shaper = nullptr;
    bool ShaperTried = false;
    // Fontconfig's colour emoji face, looked up on the first emoji.
    bool EmojiLooked = false;
    FallbackFace Emoji;
    // Masks of shaped glyphs by face and glyph index, and recent shaping results by text (bounded).
    std::unordered_map<uint64_t, GlyphMask> ShapedMasks;
    std::unordered_map<std::u32string, ShapedText> ShapedCache;
    ShapedText LongText; // the last text too long to cache

    const GlyphInfo& Glyph(char32_t C);
    // The glyph with its coverage mask rendered (on first use).
    const GlyphInfo& RenderedGlyph(char32_t C);
    ~FontResource();
};

// Text shaping (CairoShaping.cpp). Whether Text needs more than one glyph per character at its advance: marks,
// joining or reordering scripts, right-to-left letters, emoji. Latin, Greek, Cyrillic and ideographs do not.
bool NeedsShaping(std::u32string_view Text);
// False when the font has no file to shape with (a face Cairo chose itself).
bool CanShape(FontResource& Font);
// Text shaped with HarfBuzz in runs of one face, script and direction (FriBidi's levels; RightToLeft sets the
// paragraph's), in visual order. Cached per font; the reference stays valid until the next call.
const ShapedText& Shape(FontResource& Font, std::u32string_view Text, bool RightToLeft);
// The mask of glyph Index of shaped face Face (see ShapedGlyph), rendered on first use.
const GlyphMask& ShapedMask(FontResource& Font, int Face, unsigned Index);
// Coverage rendered by Cairo for glyph Index of Scaled at a whole-pixel origin, cropped to its ink.
GlyphMask RenderMask(cairo_scaled_font_t* Scaled, unsigned long Index);
// The colour picture of glyph Index of a colour face (FallbackFace::Color) at Font's size.
GlyphMask RenderColorMask(FontResource& Font, FallbackFace& Face, unsigned Index);

// One Cairo image surface over a TSurface's pixels and a context drawing on it, recreated on resize.
struct SurfaceImpl {
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    void Reset(uint32_t* Pixels, int Width, int Height);
    ~SurfaceImpl();
};

// Fontconfig's colour emoji face for Font's request, opened; nil when the system has none (CairoFonts.cpp).
FallbackFace* EmojiFace(FontResource& Font);
// Opens Face's Cairo face and scaled font at Font's size on first use; false when it cannot be used.
bool OpenFallback(FontResource& Font, FallbackFace& Face);

// Sets Cr's clip to Clip (surface coordinates); false when nothing is left to draw.
bool ApplyClip(cairo_t* Cr, const TRegion& Clip);
void SetSourceColor(cairo_t* Cr, TColorRef C);

} // namespace host::detail
