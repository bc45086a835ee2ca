// Text drawing, the hot path of every grid paint: a 1280 x 800 frame of 50 x 10 cells of clipped opaque text,
// against a plain fill of the same surface by the drawing library (the baseline, measured in the same run); the
// same frame against the glyph-per-character path as it was before text was shaped; a frame of shaped text
// (Arabic, Devanagari, emoji) against the Latin one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/Graphics.h"
#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

using namespace host;

namespace {

constexpr int FrameW = 1280, FrameH = 800, Rows = 50, Cols = 10;

struct Frame {
    PSurface Surface = TSurface::Create(FrameW, FrameH);
    TCanvas Canvas;
    std::vector<std::string> Texts;
    explicit Frame(bool Shaped = false) {
        Canvas.SetSurface(Surface);
        // Names and places as a grid of customers shows them: Arabic, Hindi, a combining accent, an emoji.
        const char* words[] = {"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF",
                               "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
                               "Jose\xCC\x81", "\xF0\x9F\x98\x80"};
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                Texts.push_back(Shaped ? std::string(words[(r + c) % 4]) + " " + std::to_string(r) + " " +
                                             words[c % 4] + " " + words[(r + 1) % 4]
                                       : "Row " + std::to_string(r) + " column " + std::to_string(c) + " value");
    }
};

// One cell the way TextRect drew it before text was shaped, written out from the same primitives: decode,
// measure glyph by glyph, fill the cell, one glyph run clipped to it. The baseline of the Latin fast path.
void TextRectBeforeShaping(TCanvas& C, const TRect& R, int X, int Y, const std::string& Text) {
    TSurface* s = detail::DrawTarget(C);
    if (!s) return;
    detail::CanvasState& st = *C.State();
    detail::FontResource* font = C.GetFont()->GetHandle().Resource();
    thread_local std::u32string chars;
    chars = detail::DecodeUtf8(Text);
    int width = 0;
    for (char32_t ch : chars)
        width += detail::GlyphAdvance(font, ch);
    const TRegion& base = detail::SurfaceClip(C);
    const TRect cell = detail::DeviceToSurface(C, st.Map.ToDevice(R));
    detail::FillRect(*s, base, cell, st.BkColor);
    if (chars.empty()) return;
    TRegion clipped = base;
    clipped.Intersect(cell);
    const TRect box =
        detail::DeviceToSurface(C, st.Map.ToDevice(Rect(X, Y, X + width, Y + detail::FontMetrics(font).tmHeight)));
    bool plain = true;
    for (char32_t ch : chars)
        plain = plain && ch < 0x0590;
    if (plain) detail::DrawGlyphRun(*s, clipped, font, box.Left, box.Top, chars, nullptr, st.TextColor);
}

double Seconds(const std::function<void()>& Work, int Times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Times; ++i)
        Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Times;
}

// Every cell of F through Draw (TextRect's signature), with the brush of the window.
void PaintFrame(Frame& F, const std::function<void(TCanvas&, const TRect&, int, int, const std::string&)>& Draw) {
    const int cw = FrameW / Cols, ch = FrameH / Rows;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            const TRect cell = Bounds(c * cw, r * ch, cw - 1, ch - 1);
            F.Canvas.GetBrush()->SetColor(clWindow);
            Draw(F.Canvas, cell, cell.Left + 2, cell.Top + 2, F.Texts[static_cast<size_t>(r * Cols + c)]);
        }
}

void CanvasTextRect(TCanvas& C, const TRect& R, int X, int Y, const std::string& Text) {
    C.TextRect(R, X, Y, Text);
}

// The plain drawing-library fill of the whole surface: the floor any frame costs.
void BM_PlainCairoFill(benchmark::State& State) {
    Frame f;
    for (auto _ : State) {
        f.Surface->Fill(Rect(0, 0, FrameW, FrameH), clWindow);
        benchmark::DoNotOptimize(f.Surface->Pixels()[0]);
    }
}
BENCHMARK(BM_PlainCairoFill)->Unit(benchmark::kMicrosecond);

// One grid frame: every cell filled with its brush and its text clipped to the cell (as the grid's direct text
// path draws them), with alternating highlight cells.
void BM_GridFrameOfClippedText(benchmark::State& State) {
    Frame f;
    const int cw = FrameW / Cols, ch = FrameH / Rows;
    for (auto _ : State) {
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const TRect cell = Bounds(c * cw, r * ch, cw - 1, ch - 1);
                const bool selected = (r == 7);
                f.Canvas.GetBrush()->SetColor(selected ? clHighlight : clWindow);
                f.Canvas.GetFont()->SetColor(selected ? clHighlightText : clWindowText);
                f.Canvas.TextRect(cell, cell.Left + 2, cell.Top + 2, f.Texts[static_cast<size_t>(r * Cols + c)]);
            }
        benchmark::DoNotOptimize(f.Surface->Pixels()[0]);
    }
}
BENCHMARK(BM_GridFrameOfClippedText)->Unit(benchmark::kMicrosecond);

// The same frame with its cost as a multiple of the plain fill, both measured inside this run ("x_fill").
void BM_GridFrameAgainstPlainFill(benchmark::State& State) {
    Frame f;
    const int cw = FrameW / Cols, ch = FrameH / Rows;
    auto frame = [&] {
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const TRect cell = Bounds(c * cw, r * ch, cw - 1, ch - 1);
                f.Canvas.GetBrush()->SetColor(clWindow);
                f.Canvas.TextRect(cell, cell.Left + 2, cell.Top + 2, f.Texts[static_cast<size_t>(r * Cols + c)]);
            }
    };
    auto seconds = [](auto&& Work, int Times) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Times; ++i)
            Work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Times;
    };
    frame(); // glyph masks rendered once, as after the first paint
    double fill = 0, text = 0;
    for (auto _ : State) {
        fill += seconds([&] { f.Surface->Fill(Rect(0, 0, FrameW, FrameH), clWindow); }, 20);
        text += seconds(frame, 5);
        benchmark::DoNotOptimize(f.Surface->Pixels()[0]);
    }
    State.counters["x_fill"] = fill > 0 ? text / fill : 0;
}
BENCHMARK(BM_GridFrameAgainstPlainFill)->Unit(benchmark::kMillisecond);

// A frame of Latin text through TextRect as a multiple of the same frame through the path before shaping, the two
// interleaved in one run ("x_before"; 1.0 = no cost added by the shaping decision).
void BM_LatinFrameAgainstPathBeforeShaping(benchmark::State& State) {
    Frame f;
    PaintFrame(f, CanvasTextRect); // glyph masks rendered once, as after the first paint
    double before = 0, now = 0;
    for (auto _ : State) {
        before += Seconds([&] { PaintFrame(f, TextRectBeforeShaping); }, 5);
        now += Seconds([&] { PaintFrame(f, CanvasTextRect); }, 5);
        benchmark::DoNotOptimize(f.Surface->Pixels()[0]);
    }
    State.counters["x_before"] = before > 0 ? now / before : 0;
}
BENCHMARK(BM_LatinFrameAgainstPathBeforeShaping)->Unit(benchmark::kMillisecond);

// A repaint of a frame of shaped text (Arabic, Devanagari, combining marks, emoji) as a multiple of the Latin
// frame's ("x_latin"), and its first paint, each text shaped anew ("x_latin_first").
void BM_ShapedFrameAgainstLatin(benchmark::State& State) {
    Frame latin, shaped(true);
    PaintFrame(latin, CanvasTextRect);
    PaintFrame(shaped, CanvasTextRect);
    int generation = 0;
    double l = 0, s = 0, first = 0;
    for (auto _ : State) {
        l += Seconds([&] { PaintFrame(latin, CanvasTextRect); }, 5);
        s += Seconds([&] { PaintFrame(shaped, CanvasTextRect); }, 5);
        // New texts every time: nothing of them is known to the shaper yet.
        Frame fresh(true);
        ++generation;
        for (std::string& t : fresh.Texts)
            t += " " + std::to_string(generation);
        first += Seconds([&] { PaintFrame(fresh, CanvasTextRect); }, 1);
        benchmark::DoNotOptimize(shaped.Surface->Pixels()[0]);
    }
    State.counters["x_latin"] = l > 0 ? s / l : 0;
    State.counters["x_latin_first"] = l > 0 ? first / l : 0;
}
BENCHMARK(BM_ShapedFrameAgainstLatin)->Unit(benchmark::kMillisecond);

// Measuring only: what layout and ellipsis code pay per cell.
void BM_TextWidthPerCell(benchmark::State& State) {
    Frame f;
    for (auto _ : State) {
        int total = 0;
        for (const std::string& t : f.Texts)
            total += f.Canvas.TextWidth(t);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TextWidthPerCell)->Unit(benchmark::kMicrosecond);

// The bitmap path's per-line call: DrawText into a cell-sized bitmap, then a copy onto the frame.
void BM_GridFrameThroughTextBitmap(benchmark::State& State) {
    Frame f;
    const int cw = FrameW / Cols, ch = FrameH / Rows;
    TBitmap text(cw, ch);
    TCanvas* tc = text.GetCanvas();
    for (auto _ : State) {
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const TRect cell = Bounds(c * cw, r * ch, cw - 1, ch - 1);
                tc->GetBrush()->SetColor(clWindow);
                tc->FillRect(Rect(0, 0, cw - 1, ch - 1));
                SetBkMode(tc, TRANSPARENT);
                TRect b = Rect(2, 2, cw - 2, ch - 2);
                DrawText(tc, f.Texts[static_cast<size_t>(r * Cols + c)], b, DT_NOPREFIX | DT_LEFT);
                f.Canvas.CopyRect(cell, tc, Rect(0, 0, cw - 1, ch - 1));
            }
        benchmark::DoNotOptimize(f.Surface->Pixels()[0]);
    }
}
BENCHMARK(BM_GridFrameThroughTextBitmap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
