// The Cairo backend's own structures: resolved fonts and the drawing library's view of a surface. Not API; only
// host/backends/cairo includes it.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>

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
};

struct GlyphInfo {
    unsigned long Index = 0; // glyph index in the face (0 = missing glyph box)
    int Advance = 0;         // hinted advance, whole pixels
    bool MaskReady = false;
    GlyphMask Mask;
    cairo_scaled_font_t* Source = nullptr; // the fallback face's scaled font Index belongs to; nil for the own face
};

// A face Fontconfig ranks after the chosen one, for the characters that one lacks; opened on first use.
struct FallbackFace {
    FcPattern* Pattern = nullptr; // rendered for the chosen face's request (size, style)
    FcCharSet* Chars = nullptr;   // owned by Pattern
    cairo_font_face_t* Face = nullptr;
    cairo_scaled_font_t* Scaled = nullptr;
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
    bool AsciiReady = false;
    std::unordered_map<char32_t, GlyphInfo> Others;
    // Fontconfig's ordered list behind this face, asked for once, when the first missing character turns up;
    // each character's choice is then kept in Others.
    bool FallbacksSorted = false;
    std::vector<FallbackFace> Fallbacks;

    const GlyphInfo& Glyph(char32_t C);
    // The glyph with its coverage mask rendered (on first use).
    const GlyphInfo& RenderedGlyph(char32_t C);
    ~FontResource();
};

// One Cairo image surface over a TSurface's pixels and a context drawing on it, recreated on resize.
struct SurfaceImpl {
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    void Reset(uint32_t* Pixels, int Width, int Height);
    ~SurfaceImpl();
};

// Sets Cr's clip to Clip (surface coordinates); false when nothing is left to draw.
bool ApplyClip(cairo_t* Cr, const TRegion& Clip);
void SetSourceColor(cairo_t* Cr, TColorRef C);

} // namespace host::detail
