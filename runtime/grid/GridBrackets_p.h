// The grid's brackets (private to the run-time library): layout, update, order update and position. Each opens in
// its constructor and closes on every way out of the scope, so a caller writes its undo once.
//
// A close that may raise (a layout, an order event, the dataset's return to its record) is committed explicitly:
// Commit() closes on the normal path and lets the close's own error through. Leaving the scope by an exception
// before Commit() closes the bracket the failure way and drops any second error, so the first one reaches the caller.
#pragma once

#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// BeginLayout now; Commit() runs EndLayout (the outermost one lays out). On failure the bracket is closed with
// EndLayout (lfEnd: the layout runs over what was changed so far) or CancelLayout (lfCancel: no layout). A null grid
// makes a bracket that does nothing, for items not yet in a grid.
class TLayoutBracket {
public:
    enum TFailure { lfEnd, lfCancel };
    explicit TLayoutBracket(TOrvCustomDBGrid* Grid, TFailure Failure = lfEnd) : FGrid(Grid), FFailure(Failure) {
        if (FGrid) FGrid->BeginLayout();
    }
    ~TLayoutBracket() {
        if (!FGrid) return;
        try {
            if (FFailure == lfEnd)
                FGrid->EndLayout();
            else
                FGrid->CancelLayout();
        } catch (...) {
            // Already unwinding from the first error.
        }
    }
    TLayoutBracket(const TLayoutBracket&) = delete;
    TLayoutBracket& operator=(const TLayoutBracket&) = delete;
    void Commit() {
        TOrvCustomDBGrid* Grid = Release();
        if (Grid) Grid->EndLayout();
    }
    void Cancel() {
        TOrvCustomDBGrid* Grid = Release();
        if (Grid) Grid->CancelLayout();
    }

private:
    TOrvCustomDBGrid* Release() {
        TOrvCustomDBGrid* Grid = FGrid;
        FGrid = nullptr;
        return Grid;
    }
    TOrvCustomDBGrid* FGrid;
    TFailure FFailure;
};

// BeginUpdate/EndUpdate: the close never raises.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TOrvCustomDBGrid* Grid) : FGrid(Grid) {
        if (FGrid) FGrid->BeginUpdate();
    }
    ~TUpdateBracket() {
        if (FGrid) FGrid->EndUpdate();
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TOrvCustomDBGrid* FGrid;
};

// BeginOrderUpdate; Commit() runs EndOrderUpdate, which may fire OnOrderChanged. On failure the bracket is closed
// the same way, with the event's own error dropped.
class TOrderUpdateBracket {
public:
    explicit TOrderUpdateBracket(TOrvCustomDBGrid* Grid) : FGrid(Grid) {
        if (FGrid) FGrid->BeginOrderUpdate();
    }
    ~TOrderUpdateBracket() {
        if (!FGrid) return;
        try {
            FGrid->EndOrderUpdate();
        } catch (...) {
            // Already unwinding from the first error.
        }
    }
    TOrderUpdateBracket(const TOrderUpdateBracket&) = delete;
    TOrderUpdateBracket& operator=(const TOrderUpdateBracket&) = delete;
    void Commit() {
        TOrvCustomDBGrid* Grid = FGrid;
        FGrid = nullptr;
        if (Grid) Grid->EndOrderUpdate();
    }

private:
    TOrvCustomDBGrid* FGrid;
};

// Runs Body inside one order update bracket.
template <typename F> void WithOrderUpdate(TOrvCustomDBGrid* Grid, F&& Body) {
    TOrderUpdateBracket Order(Grid);
    Body();
    Order.Commit();
}

// DisablePosition; Commit(KeepCurrent) runs EnablePosition(KeepCurrent). On failure the bracket is closed with
// EnablePosition(false): the dataset goes back to the record it was on.
class TPositionBracket {
public:
    explicit TPositionBracket(TOrvCustomDBGrid* Grid) : FGrid(Grid) { FGrid->DisablePosition(); }
    ~TPositionBracket() {
        if (!FGrid) return;
        try {
            FGrid->EnablePosition(false);
        } catch (...) {
            // Already unwinding from the first error.
        }
    }
    TPositionBracket(const TPositionBracket&) = delete;
    TPositionBracket& operator=(const TPositionBracket&) = delete;
    void Commit(bool KeepCurrent = false) {
        TOrvCustomDBGrid* Grid = FGrid;
        FGrid = nullptr;
        Grid->EnablePosition(KeepCurrent);
    }

private:
    TOrvCustomDBGrid* FGrid;
};

} // namespace orv
