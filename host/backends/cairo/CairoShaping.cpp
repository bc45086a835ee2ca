// Text shaping: which text needs it, bidirectional levels from FriBidi, runs of one face, script and direction
// shaped by HarfBuzz, and the masks of shaped glyphs (colour emoji bitmaps from FreeType, scaled by Cairo).
//
// Text that needs no shaping never comes here: the glyph-per-character path of CairoFonts.cpp measures and draws
// it, and a frame of Latin text costs what it always did.
#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "host/backends/cairo/Cairo_p.h"

namespace host::detail {

namespace {

constexpr int NoFace = -1, OwnFace = 0, EmojiSlot = 1, FirstFallback = 2;

// As the plain path counts them (CairoFonts.cpp): no room, no ink.
bool IsControl(char32_t C) {
    return C < 32 || C == 0x7F;
}

// Characters drawn one glyph each at their advance, whatever surrounds them: Latin, Greek and Cyrillic without
// combining marks, general punctuation and symbols, kana and ideographs, Hangul syllables, full-width forms.
bool Simple(char32_t C) {
    if (C < 0x0300) return true;
    if (C < 0x0370) return false; // combining diacritical marks
    if (C < 0x0483) return true;
    if (C < 0x048A) return false; // Cyrillic combining marks
    if (C < 0x0530) return true;
    if (C < 0x1E00) return false;                 // Armenian onwards: right-to-left, joining and Indic scripts
    if (C < 0x2000) return true;                  // Latin extended additional, Greek extended
    if (C >= 0x200B && C <= 0x200F) return false; // joiners and direction marks
    if (C >= 0x202A && C <= 0x202E) return false; // embeddings and overrides
    if (C >= 0x2066 && C <= 0x2069) return false; // isolates
    if (C >= 0x20D0 && C <= 0x20FF) return false; // combining marks for symbols (keycaps)
    if (C < 0x2C00) return true;
    if (C >= 0x3000 && C < 0xA000) return !(C >= 0x302A && C <= 0x302F) && C != 0x3099 && C != 0x309A;
    if (C >= 0xAC00 && C <= 0xD7A3) return true;
    if (C >= 0xF900 && C <= 0xFAFF) return true;
    if (C >= 0xFF00 && C <= 0xFFEF) return true;
    return C == 0xFFFD; // what a malformed byte decodes to: mis-encoded Latin data stays on the plain path
}

// Emoji that have colour presentation of their own (most of the pictographic planes) or ask for it (U+FE0F).
bool WantsEmoji(char32_t C, char32_t Next) {
    if (Next == 0xFE0F) return true;
    return (C >= 0x1F300 && C <= 0x1FAFF) || (C >= 0x1F1E6 && C <= 0x1F1FF) || C == 0x1F004 || C == 0x1F0CF ||
           C == 0x1F18E || (C >= 0x1F191 && C <= 0x1F19A);
}

// Characters that belong to the one before them and are shaped with its face: marks, joiners, variation
// selectors, emoji modifiers and tags.
bool Attaches(char32_t C) {
    if (C == 0x200C || C == 0x200D || (C >= 0xFE00 && C <= 0xFE0F) || (C >= 0xE0000 && C <= 0xE01EF) ||
        (C >= 0x1F3FB && C <= 0x1F3FF))
        return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), C)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

FallbackFace* SlotFace(FontResource& Font, int Slot) {
    if (Slot == EmojiSlot) return &Font.Emoji;
    return &Font.Fallbacks[static_cast<size_t>(Slot - FirstFallback)];
}

bool SlotHas(FontResource& Font, int Slot, char32_t C) {
    if (Slot == OwnFace) {
        const GlyphInfo& g = Font.Glyph(C);
        return g.Index != 0 && g.Fallback < 0;
    }
    FallbackFace* f = SlotFace(Font, Slot);
    return f->Chars && FcCharSetHasChar(f->Chars, C);
}

// The face that draws C: the emoji face for emoji, the face of the character before for the characters that
// attach to it, else the own face or Fontconfig's fallback for C (the own face's missing-glyph box for none).
int ChooseSlot(FontResource& Font, char32_t C, char32_t Next, int Previous) {
    if (Previous >= 0 && Attaches(C)) {
        const bool ignorable = C == 0x200C || C == 0x200D || (C >= 0xFE00 && C <= 0xFE0F) || (C >= 0xE0000);
        if (ignorable || SlotHas(Font, Previous, C)) return Previous;
    }
    if (WantsEmoji(C, Next))
        if (FallbackFace* e = EmojiFace(Font); e && FcCharSetHasChar(e->Chars, C)) return EmojiSlot;
    const GlyphInfo& g = Font.Glyph(C);
    return g.Fallback >= 0 ? FirstFallback + g.Fallback : OwnFace;
}

hb_font_t* OpenShaper(const std::string& File, int Index, double Em) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(File.c_str());
    if (!blob) return nullptr;
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(Index));
    hb_blob_destroy(blob);
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    // Positions in 1/64 pixel.
    const int scale = static_cast<int>(std::lround(Em * 64));
    hb_font_set_scale(font, scale, scale);
    return font;
}

std::string PatternFile(FcPattern* P, int& Index) {
    FcChar8* file = nullptr;
    Index = 0;
    if (FcPatternGetString(P, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    FcPatternGetInteger(P, FC_INDEX, 0, &Index);
    return reinterpret_cast<const char*>(file);
}

hb_font_t* SlotShaper(FontResource& Font, int Slot) {
    if (Slot == OwnFace) {
        if (!Font.ShaperTried) {
            Font.ShaperTried = true;
            if (!Font.File.empty()) Font.Shaper = OpenShaper(Font.File, Font.FileIndex, Font.EmPixels);
        }
        return Font.Shaper;
    }
    FallbackFace* f = SlotFace(Font, Slot);
    if (!f->Shaper && f->Pattern) {
        int index = 0;
        const std::string file = PatternFile(f->Pattern, index);
        if (!file.empty()) f->Shaper = OpenShaper(file, index, Font.EmPixels);
    }
    return f->Shaper;
}

// Script of each character, with the common and inherited ones (spaces, digits, punctuation, marks) taking the
// script of the text before them, or after them at the start.
std::vector<hb_script_t> Scripts(std::u32string_view Text) {
    hb_unicode_funcs_t* u = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> out(Text.size());
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < Text.size(); ++i) {
        hb_script_t s = hb_unicode_script(u, Text[i]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN)
            s = last;
        else if (last == HB_SCRIPT_INVALID)
            std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(i), s);
        out[i] = s;
        last = s;
    }
    if (last == HB_SCRIPT_INVALID) std::fill(out.begin(), out.end(), HB_SCRIPT_COMMON);
    return out;
}

// Levels by the bidirectional algorithm for one paragraph of the given direction.
std::vector<FriBidiLevel> Levels(std::u32string_view Text, bool RightToLeft) {
    const size_t n = Text.size();
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(Text.data());
    fribidi_get_bidi_types(chars, static_cast<FriBidiStrIndex>(n), types.data());
    fribidi_get_bracket_types(chars, static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
    FriBidiParType dir = RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n), &dir,
                                             levels.data()))
        std::fill(levels.begin(), levels.end(), RightToLeft ? 1 : 0);
    return levels;
}

// Reverses every sequence of items at or above each level, from the highest level down to the lowest odd one:
// logical order to visual order.
template <typename T, typename LevelOf> void Reorder(std::vector<T>& Items, LevelOf Level) {
    int maxLevel = 0, minOdd = 255;
    for (const T& item : Items) {
        maxLevel = std::max(maxLevel, Level(item));
        if (Level(item) & 1) minOdd = std::min(minOdd, Level(item));
    }
    for (int level = maxLevel; level >= minOdd; --level)
        for (size_t i = 0; i < Items.size();) {
            if (Level(Items[i]) < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < Items.size() && Level(Items[j]) >= level)
                ++j;
            std::reverse(Items.begin() + static_cast<std::ptrdiff_t>(i),
                         Items.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
}

struct Run {
    size_t Start = 0, End = 0;
    int Level = 0, Slot = 0;
    hb_script_t Script = HB_SCRIPT_COMMON;
};

void ShapeText(FontResource& Font, std::u32string_view Text, bool RightToLeft, ShapedText& Out) {
    const size_t n = Text.size();
    Out.Advances.assign(n, 0);
    Out.ClusterStart.assign(n, 0);
    if (n == 0) return;

    const std::vector<FriBidiLevel> levels = Levels(Text, RightToLeft);

    const std::vector<hb_script_t> scripts = Scripts(Text);
    std::vector<Run> runs;
    int previous = -1;
    for (size_t i = 0; i < n; ++i) {
        const int slot = ChooseSlot(Font, Text[i], i + 1 < n ? Text[i + 1] : 0, previous);
        previous = slot;
        if (runs.empty() || runs.back().Level != levels[i] || runs.back().Slot != slot ||
            runs.back().Script != scripts[i])
            runs.push_back(Run{i, i, levels[i], slot, scripts[i]});
        runs.back().End = i + 1;
    }

    Reorder(runs, [](const Run& R) { return R.Level; });

    hb_buffer_t* buf = hb_buffer_create();
    int pen = 0;
    for (const Run& r : runs) {
        int face = r.Slot;
        hb_font_t* shaper = SlotShaper(Font, face);
        if (!shaper) shaper = SlotShaper(Font, face = OwnFace); // CanShape made sure this one opens
        hb_buffer_clear_contents(buf);
        // The whole text goes in as context, so that letters join across a change of face.
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(Text.data()), static_cast<int>(n),
                            static_cast<unsigned>(r.Start), static_cast<int>(r.End - r.Start));
        hb_buffer_set_direction(buf, (r.Level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, r.Script);
        hb_buffer_set_language(buf, hb_language_get_default());
        hb_shape(shaper, buf, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned k = 0; k < count; ++k) {
            ShapedGlyph g;
            g.Cluster = info[k].cluster;
            g.Face = face;
            g.Index = info[k].codepoint;
            // Whole pixels, each advance and offset rounded on its own, as the plain path's hinted advances are.
            g.Advance = static_cast<int>(std::lround(pos[k].x_advance / 64.0));
            g.X = pen + static_cast<int>(std::lround(pos[k].x_offset / 64.0));
            g.Y = -static_cast<int>(std::lround(pos[k].y_offset / 64.0));
            if (g.Cluster < n && IsControl(Text[g.Cluster])) {
                // As on the plain path: control characters take no room and draw nothing.
                g.Face = NoFace;
                g.Advance = 0;
            }
            pen += g.Advance;
            if (g.Cluster < n) {
                Out.ClusterStart[g.Cluster] = 1;
                Out.Advances[g.Cluster] += g.Advance;
            }
            Out.Glyphs.push_back(g);
        }
        // The shaper never merges characters across runs: each run starts a cluster.
        Out.ClusterStart[r.Start] = 1;
    }
    hb_buffer_destroy(buf);
    Out.Width = pen;
}

FT_Library FreeType() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

} // namespace

// From the face's bitmap strikes: FreeType's BGRA bitmaps, premultiplied as Cairo's ARGB32 is, scaled by Cairo from
// the strike nearest above the font's size down to that size.
GlyphMask RenderColorMask(FontResource& Font, FallbackFace& Face, unsigned Index) {
    GlyphMask out;
    static std::mutex lock; // one FreeType face per colour face, loaded from here only
    std::lock_guard<std::mutex> guard(lock);
    static std::unordered_map<std::string, FT_Face> faces;
    int fileIndex = 0;
    const std::string file = PatternFile(Face.Pattern, fileIndex);
    if (file.empty() || !FreeType()) return out;
    const std::string key = file + '#' + std::to_string(fileIndex);
    auto it = faces.find(key);
    if (it == faces.end()) {
        FT_Face f = nullptr;
        if (FT_New_Face(FreeType(), file.c_str(), fileIndex, &f) != 0) f = nullptr;
        it = faces.emplace(key, f).first;
    }
    FT_Face face = it->second;
    if (!face) return out;
    if (FT_HAS_FIXED_SIZES(face) && face->num_fixed_sizes > 0) {
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            const FT_Pos have = face->available_sizes[best].y_ppem, next = face->available_sizes[i].y_ppem;
            const FT_Pos want = static_cast<FT_Pos>(Font.EmPixels * 64);
            if ((have < want && next > have) || (next >= want && next < have)) best = i;
        }
        if (FT_Select_Size(face, best) != 0) return out;
    } else if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(Font.EmPixels))) != 0) {
        return out;
    }
    if (FT_Load_Glyph(face, Index, FT_LOAD_COLOR) != 0) return out;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return out;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return out;
    const double ppem = face->size->metrics.y_ppem > 0 ? face->size->metrics.y_ppem : Font.EmPixels;
    const double k = Font.EmPixels / ppem;
    const double gx = face->glyph->bitmap_left * k, gy = -face->glyph->bitmap_top * k;
    const int left = static_cast<int>(std::floor(gx)), top = static_cast<int>(std::floor(gy));
    const int w = static_cast<int>(std::ceil(gx + bm.width * k)) - left;
    const int h = static_cast<int>(std::ceil(gy + bm.rows * k)) - top;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return out;

    // The strike's pixels copied to a stride Cairo accepts.
    const int srcStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(bm.width));
    std::vector<unsigned char> src(static_cast<size_t>(srcStride) * bm.rows);
    for (unsigned y = 0; y < bm.rows; ++y)
        std::copy(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch,
                  bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch + bm.width * 4,
                  src.begin() + static_cast<std::ptrdiff_t>(y) * srcStride);
    cairo_surface_t* strike = cairo_image_surface_create_for_data(
        src.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(bm.width), static_cast<int>(bm.rows), srcStride);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(dst);
    cairo_translate(cr, gx - left, gy - top);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, strike, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(dst);
    const unsigned char* data = cairo_image_surface_get_data(dst);
    const int stride = cairo_image_surface_get_stride(dst);
    out.Left = left;
    out.Top = top;
    out.Width = w;
    out.Height = h;
    out.Color.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        std::copy(row, row + w, out.Color.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    cairo_surface_destroy(dst);
    cairo_surface_destroy(strike);
    return out;
}

std::u32string VisualOrder(std::u32string_view Text, bool RightToLeft, std::vector<size_t>* Order) {
    const std::vector<FriBidiLevel> levels = Levels(Text, RightToLeft);
    struct Char {
        char32_t C;
        int Level;
        size_t Logical;
    };
    std::vector<Char> chars(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        FriBidiChar c = Text[i];
        if (!(levels[i] & 1) || !fribidi_get_mirror_char(c, &c)) c = Text[i];
        chars[i] = {c, levels[i], i};
    }
    Reorder(chars, [](const Char& C) { return C.Level; });
    std::u32string out(Text.size(), 0);
    if (Order) Order->resize(Text.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        out[i] = chars[i].C;
        if (Order) (*Order)[i] = chars[i].Logical;
    }
    return out;
}

bool NeedsShaping(std::u32string_view Text) {
    for (char32_t c : Text)
        if (c >= 0x0300 && !Simple(c)) return true;
    return false;
}

bool CanShape(FontResource& Font) {
    return SlotShaper(Font, OwnFace) != nullptr;
}

const ShapedText& Shape(FontResource& Font, std::u32string_view Text, bool RightToLeft) {
    // Cell texts are short and repaint often; a long text (a memo) is shaped each time rather than kept.
    if (Text.size() > 256) {
        Font.LongText = ShapedText{};
        ShapeText(Font, Text, RightToLeft, Font.LongText);
        return Font.LongText;
    }
    std::u32string key;
    key.reserve(Text.size() + 1);
    key.push_back(RightToLeft ? 1 : 0);
    key.append(Text);
    auto it = Font.ShapedCache.find(key);
    if (it != Font.ShapedCache.end()) return it->second;
    // A grid's screen of cells is a few hundred texts; past that the oldest are not worth tracking one by one.
    if (Font.ShapedCache.size() >= 4096) Font.ShapedCache.clear();
    ShapedText& out = Font.ShapedCache[key];
    ShapeText(Font, Text, RightToLeft, out);
    return out;
}

const GlyphMask& ShapedMask(FontResource& Font, int Face, unsigned Index) {
    const uint64_t key = (static_cast<uint64_t>(Face) << 32) | Index;
    auto it = Font.ShapedMasks.find(key);
    if (it != Font.ShapedMasks.end()) return it->second;
    GlyphMask m;
    if (Face == NoFace) {
        // nothing to draw
    } else if (Face == OwnFace) {
        m = RenderMask(Font.Scaled, Index);
    } else {
        FallbackFace* f = SlotFace(Font, Face);
        if (f->Color)
            m = RenderColorMask(Font, *f, Index);
        else if (f->Scaled)
            m = RenderMask(f->Scaled, Index);
    }
    return Font.ShapedMasks.emplace(key, std::move(m)).first->second;
}

} // namespace host::detail
