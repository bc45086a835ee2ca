// Fonts on Fontconfig, FreeType and cairo-ft: name mapping with fallback, the process-wide font cache keyed by the
// font identity, metrics in the host's terms and cached hinted glyph advances.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "host/backends/cairo/Cairo_p.h"

namespace host::detail {

namespace {

struct FontCache {
    std::mutex Lock;
    std::unordered_map<std::string, std::unique_ptr<FontResource>> Fonts;
};

FontCache& Cache() {
    static FontCache* cache = new FontCache; // never destroyed: handles stay valid until the process ends
    return *cache;
}

std::string Lower(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return S;
}

// The matched pattern for Family in Style, or nil when the system has no face of that family.
FcPattern* MatchFamily(const std::string& Family, TFontStyles Style, bool Fixed) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, Style.Contains(fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, Style.Contains(fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (Fixed) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return nullptr;
    FcChar8* got = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &got) != FcResultMatch || !got ||
        Lower(reinterpret_cast<const char*>(got)) != Lower(Family)) {
        FcPatternDestroy(match);
        return nullptr;
    }
    return match;
}

cairo_font_options_t* FontOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        return o;
    }();
    return options;
}

cairo_scaled_font_t* MakeScaled(cairo_font_face_t* Face, double Em) {
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, Em, Em);
    cairo_matrix_init_identity(&ctm);
    return cairo_scaled_font_create(Face, &fm, &ctm, FontOptions());
}

struct FaceUnits {
    double Upem = 2048, Ascent = 1901, Descent = 483, Height = 2384, MaxAdvance = 2000;
    double UnderlinePos = -130, UnderlineThickness = 90, StrikePos = 530;
    bool Fixed = false;
};

FaceUnits ReadUnits(cairo_scaled_font_t* Scaled) {
    FaceUnits u;
    FT_Face face = cairo_ft_scaled_font_lock_face(Scaled);
    if (!face) return u;
    if (face->units_per_EM > 0) {
        u.Upem = face->units_per_EM;
        // The host's line height is the Windows ascent + descent of the face where it has them.
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            u.Ascent = os2->usWinAscent;
            u.Descent = os2->usWinDescent;
            u.StrikePos = os2->yStrikeoutPosition;
        } else {
            u.Ascent = face->ascender;
            u.Descent = -face->descender;
            u.StrikePos = face->ascender * 0.3;
        }
        u.Height = face->height;
        u.MaxAdvance = face->max_advance_width;
        u.UnderlinePos = face->underline_position;
        u.UnderlineThickness = face->underline_thickness;
        u.Fixed = FT_IS_FIXED_WIDTH(face);
    }
    cairo_ft_scaled_font_unlock_face(Scaled);
    return u;
}

bool Printable(char32_t C) {
    return C >= 32 && C != 0x7F;
}

GlyphInfo MeasureGlyph(cairo_scaled_font_t* Scaled, FT_Face Face, char32_t C, double EmPixels) {
    GlyphInfo g;
    if (!Printable(C)) return g; // control characters take no room and draw nothing
    g.Index = Face ? FT_Get_Char_Index(Face, C) : 0;
    cairo_glyph_t glyph{g.Index, 0, 0};
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(Scaled, &glyph, 1, &ext);
    g.Advance = static_cast<int>(std::lround(ext.x_advance));
    if (g.Index == 0 && !Face) g.Advance = static_cast<int>(std::lround(EmPixels / 2));
    return g;
}

// Fontconfig's ranking of every face after Font's own, trimmed to those that add characters, each rendered for
// Font's request so that it draws in the same style.
void SortFallbacks(FontResource& Font) {
    Font.FallbacksSorted = true;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font.Family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, Font.Style.Contains(fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, Font.Style.Contains(fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &result)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* rendered = FcFontRenderPrepare(nullptr, pat, set->fonts[i]);
            FcCharSet* chars = nullptr;
            if (!rendered) continue;
            if (FcPatternGetCharSet(rendered, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) {
                FcPatternDestroy(rendered);
                continue;
            }
            Font.Fallbacks.push_back(FallbackFace{rendered, chars, nullptr, nullptr});
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pat);
}

// C drawn by the first face behind Font's own that has it; false when no face on the system has it.
bool FindFallbackGlyph(FontResource& Font, char32_t C, GlyphInfo& Out) {
    if (!Font.FallbacksSorted) SortFallbacks(Font);
    for (size_t i = 0; i < Font.Fallbacks.size(); ++i) {
        FallbackFace& f = Font.Fallbacks[i];
        if (!f.Chars || !FcCharSetHasChar(f.Chars, C) || !OpenFallback(Font, f)) continue;
        FT_Face face = cairo_ft_scaled_font_lock_face(f.Scaled);
        if (!face) continue;
        GlyphInfo g = MeasureGlyph(f.Scaled, face, C, Font.EmPixels);
        cairo_ft_scaled_font_unlock_face(f.Scaled);
        if (g.Index == 0) continue; // the face claims the character but has no glyph for it
        g.Source = f.Scaled;
        g.Fallback = static_cast<int>(i);
        Out = g;
        return true;
    }
    return false;
}

bool IsColorFace(FcPattern* P) {
    FcBool color = FcFalse;
    return FcPatternGetBool(P, FC_COLOR, 0, &color) == FcResultMatch && color;
}

} // namespace

bool OpenFallback(FontResource& Font, FallbackFace& Face) {
    if (!Face.Chars) return false;
    if (Face.Scaled) return true;
    Face.Face = cairo_ft_font_face_create_for_pattern(Face.Pattern);
    Face.Scaled = MakeScaled(Face.Face, Font.EmPixels);
    if (cairo_scaled_font_status(Face.Scaled) != CAIRO_STATUS_SUCCESS) {
        Face.Chars = nullptr; // unusable: never asked again
        return false;
    }
    Face.Color = IsColorFace(Face.Pattern);
    return true;
}

// Emoji are drawn from the system's colour emoji face even where the chosen face has a plain glyph for them: the
// generic "emoji" family Fontconfig maps to one, kept only when it really is a colour face.
FallbackFace* EmojiFace(FontResource& Font) {
    if (!Font.EmojiLooked) {
        Font.EmojiLooked = true;
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("emoji"));
        FcPatternAddBool(pat, FC_COLOR, FcTrue);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        FcPatternDestroy(pat);
        FcCharSet* chars = nullptr;
        if (match && IsColorFace(match) && FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && chars)
            Font.Emoji = FallbackFace{match, chars, nullptr, nullptr};
        else if (match)
            FcPatternDestroy(match);
    }
    return OpenFallback(Font, Font.Emoji) ? &Font.Emoji : nullptr;
}

std::string MapFaceName(const std::string& Name, TFontPitch Pitch) {
    const std::string n = Lower(Name);
    if (n.empty() || n == "default" || n == "ms sans serif" || n == "microsoft sans serif" || n == "ms shell dlg" ||
        n == "ms shell dlg 2" || n == "tahoma" || n == "segoe ui" || n == "arial" || n == "helvetica" ||
        n == "verdana" || n == "system" || n == "sans" || n == "sans-serif")
        return Pitch == fpFixed ? "DejaVu Sans Mono" : DefaultFontFace;
    if (n == "courier new" || n == "courier" || n == "fixedsys" || n == "lucida console" || n == "consolas" ||
        n == "terminal" || n == "monospace")
        return "DejaVu Sans Mono";
    if (n == "times new roman" || n == "times" || n == "serif" || n == "ms serif" || n == "georgia")
        return "DejaVu Serif";
    return Name;
}

FontResource* ResolveFont(const std::string& Name, int Height, TFontStyles Style, TFontPitch Pitch,
                          TFontCharset Charset, int PixelsPerInch) {
    (void)PixelsPerInch; // heights are pixels already
    std::string key = Lower(Name) + '|' + std::to_string(Height) + '|' + std::to_string(Style.Raw()) + '|' +
                      std::to_string(static_cast<int>(Pitch)) + '|' + std::to_string(Charset);
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.Lock);
    auto it = cache.Fonts.find(key);
    if (it != cache.Fonts.end()) return it->second.get();

    auto res = std::make_unique<FontResource>();
    res->Key = key;
    res->Style = Style;
    std::string family = MapFaceName(Name, Pitch);
    FcPattern* match = MatchFamily(family, Style, Pitch == fpFixed);
    if (!match) {
        family = Pitch == fpFixed ? "DejaVu Sans Mono" : DefaultFontFace;
        match = MatchFamily(family, Style, Pitch == fpFixed);
    }
    const bool fromFontconfig = match != nullptr;
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            res->File = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &res->FileIndex);
        res->Face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    } else {
        // No packaged face at all: Cairo's own choice, so that text still measures and draws.
        res->Face = cairo_toy_font_face_create(
            "sans-serif", Style.Contains(fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            Style.Contains(fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    res->Family = family;

    // Positive heights are cell heights (em + internal leading): find the em size from the face's units.
    double em = 11;
    cairo_scaled_font_t* probe = MakeScaled(res->Face, 64);
    FaceUnits u =
        cairo_scaled_font_status(probe) == CAIRO_STATUS_SUCCESS && fromFontconfig ? ReadUnits(probe) : FaceUnits{};
    cairo_scaled_font_destroy(probe);
    if (Height < 0)
        em = -static_cast<double>(Height);
    else if (Height > 0)
        em = Height * u.Upem / (u.Ascent + u.Descent);
    // Absurd heights are drawn at the largest size that still rasterises sensibly.
    em = std::clamp(em, 1.0, 1024.0);
    res->EmPixels = em;
    res->Scaled = MakeScaled(res->Face, em);

    const double k = em / u.Upem;
    TTextMetric& m = res->Metrics;
    m.tmAscent = static_cast<int>(std::lround(u.Ascent * k));
    m.tmDescent = static_cast<int>(std::lround(u.Descent * k));
    m.tmHeight = m.tmAscent + m.tmDescent;
    m.tmInternalLeading = std::max(0, m.tmHeight - static_cast<int>(std::lround(em)));
    m.tmExternalLeading = std::max(0, static_cast<int>(std::lround((u.Height - u.Ascent - u.Descent) * k)));
    m.tmMaxCharWidth = static_cast<int>(std::lround(u.MaxAdvance * k));
    m.tmWeight = Style.Contains(fsBold) ? 700 : 400;
    m.tmOverhang = 0;
    m.tmItalic = Style.Contains(fsItalic) ? 1 : 0;
    m.tmUnderlined = Style.Contains(fsUnderline) ? 1 : 0;
    m.tmStruckOut = Style.Contains(fsStrikeOut) ? 1 : 0;
    m.tmPitchAndFamily = u.Fixed ? 0 : 1; // the host's flag is set for variable pitch
    m.tmCharSet = Charset;
    res->UnderlinePos = std::max(1, static_cast<int>(std::lround(-u.UnderlinePos * k)));
    res->UnderlineThickness = std::max(1, static_cast<int>(std::lround(u.UnderlineThickness * k)));
    res->StrikePos = std::max(1, static_cast<int>(std::lround(u.StrikePos * k)));
    FontResource* out = res.get();
    m.tmAveCharWidth = out->Glyph(U'x').Advance;
    cache.Fonts.emplace(key, std::move(res));
    return out;
}

FontResource::~FontResource() {
    auto release = [](FallbackFace& f) {
        if (f.Shaper) hb_font_destroy(f.Shaper);
        if (f.Scaled) cairo_scaled_font_destroy(f.Scaled);
        if (f.Face) cairo_font_face_destroy(f.Face);
        if (f.Pattern) FcPatternDestroy(f.Pattern);
    };
    for (FallbackFace& f : Fallbacks)
        release(f);
    release(Emoji);
    if (Shaper) hb_font_destroy(Shaper);
    if (Scaled) cairo_scaled_font_destroy(Scaled);
    if (Face) cairo_font_face_destroy(Face);
}

// A character this face lacks comes from the first fallback face that has it, so that text in any script the
// system has fonts for measures and draws; only a character no face has shows the missing-glyph box.
const GlyphInfo& FontResource::Glyph(char32_t C) {
    if (C < 128) {
        if (!AsciiReady) {
            FT_Face face = cairo_ft_scaled_font_lock_face(Scaled);
            for (char32_t c = 0; c < 128; ++c)
                Ascii[c] = MeasureGlyph(Scaled, face, c, EmPixels);
            if (face) cairo_ft_scaled_font_unlock_face(Scaled);
            // Looked for after the own face is unlocked: a fallback's lock may share FreeType's state.
            for (char32_t c = 0; c < 128; ++c) {
                if (Ascii[c].Index == 0 && face && Printable(c)) FindFallbackGlyph(*this, c, Ascii[c]);
                AsciiAdvance[c] = Ascii[c].Advance;
            }
            AsciiReady = true;
        }
        return Ascii[C];
    }
    auto it = Others.find(C);
    if (it != Others.end()) return it->second;
    FT_Face face = cairo_ft_scaled_font_lock_face(Scaled);
    GlyphInfo g = MeasureGlyph(Scaled, face, C, EmPixels);
    if (face) cairo_ft_scaled_font_unlock_face(Scaled);
    if (g.Index == 0 && face && Printable(C)) FindFallbackGlyph(*this, C, g);
    return Others.emplace(C, g).first->second;
}

const GlyphInfo& FontResource::RenderedGlyph(char32_t C) {
    const GlyphInfo& known = Glyph(C);
    if (known.MaskReady) return known;
    GlyphInfo& g = const_cast<GlyphInfo&>(known); // the cache owns it; only the mask is filled in
    g.MaskReady = true;
    if (!Printable(C)) return g;
    // A character only a colour face has (an emoji in the symbol blocks) draws in its colours here too.
    if (g.Fallback >= 0 && Fallbacks[static_cast<size_t>(g.Fallback)].Color)
        g.Mask = RenderColorMask(*this, Fallbacks[static_cast<size_t>(g.Fallback)], static_cast<unsigned>(g.Index));
    else
        g.Mask = RenderMask(g.Source ? g.Source : Scaled, g.Index);
    return g;
}

GlyphMask RenderMask(cairo_scaled_font_t* Scaled, unsigned long Index) {
    GlyphMask out;
    cairo_glyph_t glyph{Index, 0, 0};
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(Scaled, &glyph, 1, &ext);
    if (ext.width <= 0 || ext.height <= 0) return out; // spaces
    // One pixel of margin on every side for antialiasing beyond the outline's box.
    const int left = static_cast<int>(std::floor(ext.x_bearing)) - 1;
    const int top = static_cast<int>(std::floor(ext.y_bearing)) - 1;
    const int right = static_cast<int>(std::ceil(ext.x_bearing + ext.width)) + 1;
    const int bottom = static_cast<int>(std::ceil(ext.y_bearing + ext.height)) + 1;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return out;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_scaled_font(cr, Scaled);
    glyph.x = -left;
    glyph.y = -top;
    cairo_show_glyphs(cr, &glyph, 1);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    // Kept cropped to the pixels it covers: compositing walks nothing else.
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data[static_cast<size_t>(y) * stride + x]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 > x0 && y1 > y0) {
        out.Left = left + x0;
        out.Top = top + y0;
        out.Width = x1 - x0;
        out.Height = y1 - y0;
        out.Alpha.resize(static_cast<size_t>(out.Width) * out.Height);
        for (int y = y0; y < y1; ++y)
            std::copy(data + static_cast<size_t>(y) * stride + x0, data + static_cast<size_t>(y) * stride + x1,
                      out.Alpha.begin() + static_cast<std::ptrdiff_t>(y - y0) * out.Width);
    }
    cairo_surface_destroy(s);
    return out;
}

const TTextMetric& FontMetrics(const FontResource* Font) {
    return Font->Metrics;
}
const std::string& FontFamily(const FontResource* Font) {
    return Font->Family;
}
TFontStyles FontStyle(const FontResource* Font) {
    return Font->Style;
}

int GlyphAdvance(FontResource* Font, char32_t C) {
    return Font->Glyph(C).Advance;
}

int TextWidth(FontResource* Font, std::string_view Utf8) {
    int w = 0;
    // ASCII goes straight through the table; anything else is decoded, and shaped where it needs to be.
    if (!Font->AsciiReady) Font->Glyph(U'a');
    // Four bytes a step with independent sums: cell texts are short and this runs for every one of them.
    const int* advance = Font->AsciiAdvance.data();
    const auto* p = reinterpret_cast<const unsigned char*>(Utf8.data());
    const size_t n = Utf8.size();
    int w1 = 0, w2 = 0, w3 = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if ((p[i] | p[i + 1] | p[i + 2] | p[i + 3]) >= 128) return TextWidth(Font, DecodeUtf8(Utf8));
        w += advance[p[i]];
        w1 += advance[p[i + 1]];
        w2 += advance[p[i + 2]];
        w3 += advance[p[i + 3]];
    }
    for (; i < n; ++i) {
        if (p[i] >= 128) return TextWidth(Font, DecodeUtf8(Utf8));
        w += advance[p[i]];
    }
    return w + w1 + w2 + w3;
}

int TextWidth(FontResource* Font, std::u32string_view Text) {
    if (NeedsShaping(Text) && CanShape(*Font)) return Shape(*Font, Text, false).Width;
    int w = 0;
    for (char32_t c : Text)
        w += Font->Glyph(c).Advance;
    return w;
}

} // namespace host::detail
