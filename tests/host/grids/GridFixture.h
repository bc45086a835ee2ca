// Shared fixture of the base grid's tests: a coordinate grid of known geometry on a headless form.
//
// Geometry: 6 columns x 20 rows, 1 fixed column and row, cells 50 x 20 with 1-pixel lines, so column c starts at
// x = 51 * c and row r at y = 21 * r (before scrolling); the grid's client area is 300 x 200.
#pragma once

#include <gtest/gtest.h>

#include "host/Grids.h"
#include "support/Window.h"

namespace gridtest {

// The coordinate grid with its notifications counted and its hooks steerable.
class TProbeGrid : public host::TCoordGrid {
public:
    using TCoordGrid::TCoordGrid;
    int colWidthsChanged = 0;
    int rowHeightsChanged = 0;
    int topLeftChanged = 0;
    bool refuseDrag = false;
    bool refuseModify = false;
    bool refuseDigits = false;
    int editLimit = 0;
    using TCoordGrid::FGridState;

protected:
    void ColWidthsChanged() override {
        ++colWidthsChanged;
        TCoordGrid::ColWidthsChanged();
    }
    void RowHeightsChanged() override {
        ++rowHeightsChanged;
        TCoordGrid::RowHeightsChanged();
    }
    void TopLeftChanged() override {
        ++topLeftChanged;
        TCoordGrid::TopLeftChanged();
    }
    bool BeginColumnDrag(int& Origin, int& Destination, const host::TPoint& P) override {
        return !refuseDrag && TCoordGrid::BeginColumnDrag(Origin, Destination, P);
    }
    bool CanEditModify() override { return !refuseModify; }
    int GetEditLimit() override { return editLimit; }
    bool CanEditAcceptKey(host::TChar Key) override { return !(refuseDigits && Key >= '0' && Key <= '9'); }
};

// A colour as the screen shows it (system colours resolved), for comparing with Pixel.
inline host::TColor RGB(host::TColor c) {
    return static_cast<host::TColor>(host::ColorToRGB(c));
}

constexpr int kPitchX = 51;
constexpr int kPitchY = 21;

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<orvtest::TestForm>(400, 300);
        grid = form->Add<TProbeGrid>(0, 0, 300, 200);
        grid->SetScrollBars(host::ssNone); // the whole 300 x 200 is client area
        grid->SetColCount(6);
        grid->SetRowCount(20);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(20);
        orvtest::Focus(grid);
        orvtest::AdvanceTime(1000); // no press of an earlier test counts towards a double click
        orvtest::ProcessMessages();
    }
    void TearDown() override { form.reset(); }

    // Centre of a cell as it lies on screen now.
    host::TPoint Centre(int c, int r) const {
        host::TRect R = grid->CellRect(c, r);
        return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }

    std::unique_ptr<orvtest::TestForm> form;
    TProbeGrid* grid = nullptr;
};

} // namespace gridtest
