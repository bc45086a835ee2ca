// Base grid frame costs on the headless backend: full repaint, one-row scroll and one-column scroll of a
// 1280 x 800 grid, small (20 x 100: enough columns to fill the width, as the huge one does) and huge
// (1,000 x 10,000,000), against a plain fill of the same surface. Compare each figure with BM_BaselineFill of the
// same run; small and huge should cost the same.
#include <benchmark/benchmark.h>

#include "host/Forms.h"
#include "host/Grids.h"
#include "host/win/User.h"

using namespace host;

namespace {

struct Scene {
    TForm* form = nullptr;
    TCoordGrid* grid = nullptr;

    Scene(int cols, int rows) {
        form = new TForm(nullptr);
        form->SetClientWidth(1280);
        form->SetClientHeight(800);
        grid = new TCoordGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 1280, 800);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        grid->SetDefaultRowHeight(18);
        form->Show();
        Application->ProcessMessages();
    }
    ~Scene() { delete form; }
    void Paint() { UpdateWindow(grid->GetHandle()); }
};

void BM_BaselineFill(benchmark::State& state) {
    Scene s(10, 100);
    TCanvas* c = s.grid->GetCanvas();
    int i = 0;
    for (auto _ : state) {
        c->GetBrush()->SetColor((++i & 1) ? clWhite : clSilver);
        c->FillRect(TRect{0, 0, 1280, 800});
    }
}
BENCHMARK(BM_BaselineFill);

void BM_FullRepaint(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.grid->Invalidate();
        s.Paint();
    }
}
BENCHMARK(BM_FullRepaint)->Args({20, 100})->Args({1000, 10'000'000});

void BM_ScrollOneRow(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    HWND h = s.grid->GetHandle();
    int i = 0;
    for (auto _ : state) {
        SendMessage(h, WM_VSCROLL, (++i & 1) ? SB_LINEDOWN : SB_LINEUP, 0);
        s.Paint();
    }
}
BENCHMARK(BM_ScrollOneRow)->Args({20, 100})->Args({1000, 10'000'000});

void BM_ScrollOneColumn(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    HWND h = s.grid->GetHandle();
    int i = 0;
    for (auto _ : state) {
        SendMessage(h, WM_HSCROLL, (++i & 1) ? SB_LINERIGHT : SB_LINELEFT, 0);
        s.Paint();
    }
}
BENCHMARK(BM_ScrollOneColumn)->Args({40, 100})->Args({1000, 10'000'000});

} // namespace

BENCHMARK_MAIN();
