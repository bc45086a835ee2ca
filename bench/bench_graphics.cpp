// Text drawing, the hot path of every grid paint: a 1280 x 800 frame of 50 x 10 cells of clipped opaque text,
// against a plain fill of the same surface by the drawing library (the baseline, measured in the same run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/Graphics.h"
#include "host/win/Gdi.h"

using namespace host;

namespace {

constexpr int FrameW = 1280, FrameH = 800, Rows = 50, Cols = 10;

struct Frame {
    PSurface Surface = TSurface::Create(FrameW, FrameH);
    TCanvas Canvas;
    std::vector<std::string> Texts;
    Frame() {
        Canvas.SetSurface(Surface);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                Texts.push_back("Row " + std::to_string(r) + " column " + std::to_string(c) + " value");
    }
};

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
