// Shaped text: joined Arabic, Devanagari clusters, colour emoji and right-to-left runs inside left-to-right text,
// drawn by the canvas and compared with an independent renderer of the same fonts (Pango on Cairo, used only
// here), and the clusters that measuring, wrapping and cutting keep whole.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GraphicsTestUtil.h"
#include "host/Graphics.h"
#include "host/win/Gdi.h"

using namespace host;
using gtest_graphics::InkBox;
using gtest_graphics::MakeBitmap;

namespace {

constexpr int W = 160, H = 40, X0 = 8, Y0 = 8;

// Straight (not premultiplied) RGB of every pixel of a W x H picture.
struct Picture {
    std::vector<uint32_t> Rgb = std::vector<uint32_t>(W * H, 0xFFFFFF);
    uint32_t At(int X, int Y) const { return Rgb[static_cast<size_t>(Y) * W + X]; }
};

bool Inked(uint32_t P) {
    return P != 0xFFFFFF;
}

Picture Ours(const std::string& Text, bool RightToLeft = false, int X = X0) {
    auto b = MakeBitmap(W, H);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetStyle(bsClear);
    if (RightToLeft) c->SetTextFlags(ETO_RTLREADING);
    c->TextOut(X, Y0, Text);
    Picture p;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const TColorRef c = ColorToRGB(b->Surface()->GetPixel(x, y));
            p.Rgb[static_cast<size_t>(y) * W + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return p;
}

// The same text by Pango: the canvas's font family and pixel size, the same antialiasing and hinting, its
// baseline on ours.
Picture Reference(const std::string& Text, bool RightToLeft = false) {
    TCanvas measure;
    TTextMetric tm{};
    GetTextMetrics(&measure, tm);
    const double em = tm.tmHeight - tm.tmInternalLeading;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), o);
    pango_context_set_base_dir(pango_layout_get_context(layout),
                               RightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_layout_context_changed(layout);
    pango_layout_set_auto_dir(layout, FALSE);
    PangoFontDescription* d = pango_font_description_from_string(measure.GetFont()->GetName().c_str());
    pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, Text.c_str(), -1);
    int lw = 0, lh = 0;
    pango_layout_get_pixel_size(layout, &lw, &lh);
    const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_move_to(cr, X0, Y0 + tm.tmAscent - baseline);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(s);
    Picture p;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p.Rgb[static_cast<size_t>(y) * W + x] =
                *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4) & 0xFFFFFF;
    pango_font_description_free(d);
    g_object_unref(layout);
    cairo_font_options_destroy(o);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return p;
}

TRect Box(const Picture& P) {
    TRect box;
    bool any = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (Inked(P.At(x, y))) {
                const TRect px = Rect(x, y, x + 1, y + 1);
                box = any ? UnionRect(box, px) : px;
                any = true;
            }
    return box;
}

// How far two pictures of the same text differ once antialiasing is allowed for: the share of pixels inked in
// one that have no inked pixel within one pixel in the other, taken both ways.
double Mismatch(const Picture& A, const Picture& B) {
    auto near = [](const Picture& P, int X, int Y) {
        for (int y = std::max(0, Y - 1); y <= std::min(H - 1, Y + 1); ++y)
            for (int x = std::max(0, X - 1); x <= std::min(W - 1, X + 1); ++x)
                if (Inked(P.At(x, y))) return true;
        return false;
    };
    int inked = 0, missed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Only clearly inked pixels count: the faintest antialiasing differs between any two renderers.
            auto dark = [](uint32_t P) { return ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF) < 3 * 160; };
            if (dark(A.At(x, y))) {
                ++inked;
                missed += !near(B, x, y);
            }
            if (dark(B.At(x, y))) {
                ++inked;
                missed += !near(A, x, y);
            }
        }
    return inked ? double(missed) / inked : 0;
}

void ExpectLikeReference(const std::string& Text, bool RightToLeft = false) {
    const Picture ours = Ours(Text, RightToLeft), ref = Reference(Text, RightToLeft);
    const TRect a = Box(ours), b = Box(ref);
    ASSERT_FALSE(a.IsEmpty()) << Text;
    ASSERT_FALSE(b.IsEmpty()) << Text;
    EXPECT_LE(std::abs(a.Left - b.Left), 1) << Text;
    EXPECT_LE(std::abs(a.Right - b.Right), 2) << Text;
    EXPECT_LE(std::abs(a.Top - b.Top), 1) << Text;
    EXPECT_LE(std::abs(a.Bottom - b.Bottom), 1) << Text;
    EXPECT_LT(Mismatch(ours, ref), 0.05) << Text;
}

// Columns of the box with ink in them, left to right.
std::vector<bool> InkedColumns(const Picture& P, const TRect& Box) {
    std::vector<bool> out;
    for (int x = Box.Left; x < Box.Right; ++x) {
        bool any = false;
        for (int y = Box.Top; y < Box.Bottom; ++y)
            any = any || Inked(P.At(x, y));
        out.push_back(any);
    }
    return out;
}

const std::string Arabic = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF";                     // Muhammad: four joining letters
const std::string Devanagari = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"; // ka virama ssa, vowel sign i
const std::string Emoji = "\xF0\x9F\x98\x80";                                      // grinning face
const std::string Hebrew = "\xD7\x90\xD7\x91\xD7\x92";                             // alef bet gimel

} // namespace

TEST(Shaping, ArabicWordIsOneJoinedRun) {
    const Picture ours = Ours(Arabic);
    const TRect box = Box(ours);
    // Joined letters touch: no empty column from the word's first ink to its last. Letters drawn one by one in
    // their isolated forms stand apart.
    const std::vector<bool> cols = InkedColumns(ours, box);
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_TRUE(cols[i]) << "gap at column " << box.Left + static_cast<int>(i);
    TCanvas c;
    int isolated = 0;
    for (size_t i = 0; i < Arabic.size(); i += 2)
        isolated += c.TextWidth(Arabic.substr(i, 2));
    EXPECT_LT(c.TextWidth(Arabic), isolated); // joined forms are narrower than the isolated ones
    // A long text (a memo's) measures as its words do.
    std::string memo;
    for (int i = 0; i < 100; ++i)
        memo += Arabic + " ";
    EXPECT_EQ(c.TextWidth(memo), 100 * c.TextWidth(Arabic + " "));
    // Control characters take no room and draw nothing, as in text that is not shaped.
    EXPECT_EQ(c.TextWidth(Arabic + "\r\n\x01"), c.TextWidth(Arabic));
    EXPECT_EQ(Ours(Arabic + "\r\n\x01").Rgb, ours.Rgb);
    ExpectLikeReference(Arabic);
}

TEST(Shaping, ClustersAndEmojiLookAsTheReferenceDrawsThem) {
    const std::string namaste = "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87";
    const std::string marks = "e\xCC\x81 a\xCC\x8A"; // combining acute and ring
    for (const std::string& t : {Devanagari, namaste, marks, Emoji})
        ExpectLikeReference(t);
}

TEST(Shaping, EmojiAreDrawnInColourAtTheFontSize) {
    TCanvas c;
    const int em = c.TextHeight("Wg");
    // A face from the pictographic planes, and a heavy circle from the symbol blocks, which the font lacks and
    // only the colour face has: both in their own colours, whatever the text colour (black here).
    for (const std::string& t : {Emoji, std::string("\xE2\xAD\x95")}) {
        const Picture ours = Ours(t);
        const TRect box = Box(ours);
        EXPECT_GE(box.Height(), em / 2) << t;
        EXPECT_LE(box.Height(), em + 2) << t;
        EXPECT_LE(box.Width(), em + 2) << t;
        int colourful = 0;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x) {
                const uint32_t p = ours.At(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                colourful += std::max({r, g, b}) - std::min({r, g, b}) > 100;
            }
        EXPECT_GE(colourful, box.Width() * box.Height() / 6) << t;
    }
    // An emoji with its presentation selector and a modifier sequence are one glyph each, as wide as one emoji.
    EXPECT_EQ(c.TextWidth(Emoji + "\xEF\xB8\x8F"), c.TextWidth(Emoji));
    EXPECT_EQ(c.TextClusterBounds("\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD").size(), 2u); // waving hand, medium skin
}

TEST(Shaping, RightToLeftRunsInsideLeftToRightTextComeOutInVisualOrder) {
    ExpectLikeReference("abc " + Hebrew + " def");
    ExpectLikeReference("Total: " + Arabic + " 42");
    ExpectLikeReference(Hebrew + " 12.5%", true);
    // The first letter of the right-to-left run is its rightmost: the run's last columns are alef's, drawn alone
    // where the run ends.
    TCanvas c;
    const std::string alef = Hebrew.substr(0, 2);
    const int right = X0 + c.TextWidth("ab " + Hebrew), left = right - c.TextWidth(alef);
    const Picture run = Ours("ab " + Hebrew), alone = Ours(alef, false, left);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = left; x < right; ++x)
            differ += run.At(x, y) != alone.At(x, y);
    EXPECT_EQ(differ, 0);
}

// DrawText's ellipsis and word wrap keep clusters whole: what it draws is always some run of whole clusters and
// "...", and a wrapped line starts at a cluster.
TEST(Shaping, DrawTextCutsAndWrapsBetweenClusters) {
    const std::string text = "a" + Devanagari + Devanagari + Devanagari;
    TCanvas measure;
    const std::vector<size_t> bounds = measure.TextClusterBounds(text);
    ASSERT_EQ(bounds.size(), 5u);
    auto picture = [](const std::function<void(TCanvas*)>& Draw) {
        auto b = MakeBitmap(W, H);
        b->GetCanvas()->GetBrush()->SetStyle(bsClear);
        Draw(b->GetCanvas());
        std::vector<TColor> px;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                px.push_back(b->Surface()->GetPixel(x, y));
        return px;
    };
    for (int max = measure.TextWidth("a..."); max < measure.TextWidth(text); ++max) {
        const TRect r = Rect(X0, Y0, X0 + max, H);
        const auto got = picture([&](TCanvas* C) {
            TRect dr = r;
            DrawText(C, text, dr, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);
        });
        bool whole = false;
        for (size_t b : bounds)
            whole = whole || got == picture([&](TCanvas* C) { C->TextRect(r, X0, Y0, text.substr(0, b) + "..."); });
        EXPECT_TRUE(whole) << "width " << max;
    }
    // Wrapped between ideographs, a kana keeps its voiced sound mark (which takes no room once attached): "ri ga"
    // fits the width of "ri ka" on one line, and one pixel less puts the whole "ga" on the next.
    const std::string ka = "\xE3\x81\x8B", voiced = "\xE3\x82\x99", ri = "\xE6\x97\xA5";
    const int line = measure.TextHeight("Wg");
    for (int less : {0, 1}) {
        TRect wrap = Rect(X0, Y0, X0 + measure.TextWidth(ri + ka) - less, H);
        const auto wrapped =
            picture([&](TCanvas* C) { DrawText(C, ri + ka + voiced, wrap, DT_WORDBREAK | DT_NOPREFIX); });
        const auto expected = picture([&](TCanvas* C) {
            if (less == 0) {
                C->TextOut(X0, Y0, ri + ka + voiced);
                return;
            }
            C->TextOut(X0, Y0, ri);
            C->TextOut(X0, Y0 + line, ka + voiced);
        });
        EXPECT_TRUE(wrapped == expected) << "narrower by " << less;
    }
}
