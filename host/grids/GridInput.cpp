// The base grid's input: keyboard navigation, the mouse state machine (selecting, sizing, column and row moving),
// timed scrolling, the wheel, cursors and the messages that feed them.
#include <algorithm>
#include <cstdlib>

#include "host/Grids.h"
#include "host/grids/GridAxis_p.h"
#include "host/win/User.h"

namespace host {

namespace {
// The same id goes to SetTimer, KillTimer and the test in WMTimer; ticks with another id are
// passed to the base class.
constexpr uintptr_t kScrollTimer = 1;
constexpr UINT kScrollTimerMs = 60;
constexpr int kSizingZone = 3; // pixels either side of a line that start sizing
} // namespace

// ---- Keyboard ------------------------------------------------------------------------------------------------------

namespace {

// What the navigation keys read of the grid, taken once per key.
struct TKeyContext {
    // A reference into the live grid, so a context must not outlive the key being handled. The
    // other members are copies and keep their values while the grid moves.
    const detail::TGridAxis& Cols;
    TGridCoord Current; // the grid's, before the key
    TGridCoord TopLeft;
    int ColCount, RowCount, FixedCols, FixedRows;
    int LastFullCol, LastFullRow; // last fully visible scrolling cells
    // At least 1, since KeyDown raises a smaller visible row count, so a page key moves even when
    // no row fits.
    int Page;                     // rows per page key
    bool RowSelect;

    // First shown column from From on in steps of Step; the current column when there is none.
    int ShownCol(int From, int Step) const {
        // A From outside the scrolling columns ends the loop at once and gives the current column,
        // so callers may pass Current.X - 1 or + 1 unchecked. With column 3 hidden and column 4
        // current, Left asks for 3 with step -1 and gets 2.
        int c = From;
        while (c >= FixedCols && c < ColCount && Cols.Size(c) < 0)
            c += Step;
        return (c < FixedCols || c >= ColCount) ? Current.X : c;
    }
};

// Where a key moves the current cell and the top-left cell, before both are brought into range.
struct TKeyMove {
    TGridCoord Cur;
    TGridCoord TopLeft;
};

// Swapping the keys once, before any dispatch, lets the navigation code below think in column
// order alone: Left is towards lower indexes there, whichever way the grid is laid out.
WORD ReadingOrderKey(WORD Key, bool RightToLeft) {
    if (!RightToLeft) return Key;
    if (Key == VK_LEFT) return VK_RIGHT;
    if (Key == VK_RIGHT) return VK_LEFT;
    return Key;
}

// A row-selecting grid has no current column: Left and Right scroll it sideways, with or without Ctrl.
void ScrollSideways(const TKeyContext& K, WORD Key, TKeyMove& M) {
    // Only the left side is bounded here; ClampMove trims a step too far to the right.
    M.TopLeft.X = Key == VK_LEFT ? std::max(K.FixedCols, M.TopLeft.X - 1) : M.TopLeft.X + 1;
}

// Ctrl with a navigation key scrolls, or jumps inside the shown part or to the corners.
bool CtrlNavigation(const TKeyContext& K, WORD Key, TKeyMove& M) {
    switch (Key) {
    case VK_UP:
        // Ctrl+Up and Ctrl+Down change just the top-left cell, so the current cell keeps its place
        // in the grid and may scroll out of view.
        M.TopLeft.Y = std::max(K.FixedRows, M.TopLeft.Y - 1);
        return true;
    case VK_DOWN:
        M.TopLeft.Y = M.TopLeft.Y + 1;
        return true;
    case VK_LEFT:
        // The search runs inwards from the edge of the shown part, to the right here and to the
        // left for VK_RIGHT, so a hidden column at the edge gives way to its inner neighbour.
        M.Cur.X = K.ShownCol(K.TopLeft.X, 1);
        return true;
    case VK_RIGHT:
        // When the first scrolling column is too wide to fit, the last full column can lie before
        // it; the larger of the two keeps the target in the shown part.
        M.Cur.X = K.ShownCol(std::max(K.TopLeft.X, K.LastFullCol), -1);
        return true;
    case VK_PRIOR:
        M.Cur.Y = K.TopLeft.Y;
        return true;
    case VK_NEXT:
        M.Cur.Y = std::max(K.TopLeft.Y, K.LastFullRow);
        return true;
    case VK_HOME:
        M.Cur.X = K.ShownCol(K.FixedCols, 1);
        M.Cur.Y = K.FixedRows;
        return true;
    case VK_END:
        M.Cur.X = K.ShownCol(K.ColCount - 1, -1);
        M.Cur.Y = K.RowCount - 1;
        return true;
    default:
        return false;
    }
}

// Arrows, page keys, Home and End without Ctrl.
bool PlainNavigation(const TKeyContext& K, WORD Key, TKeyMove& M) {
    switch (Key) {
    case VK_UP:
        M.Cur.Y = M.Cur.Y - 1;
        return true;
    case VK_DOWN:
        M.Cur.Y = M.Cur.Y + 1;
        return true;
    case VK_LEFT:
        // Vertical moves need no such search: they may leave the grid by a row, and ClampMove
        // brings them back.
        M.Cur.X = K.ShownCol(M.Cur.X - 1, -1);
        return true;
    case VK_RIGHT:
        M.Cur.X = K.ShownCol(M.Cur.X + 1, 1);
        return true;
    case VK_NEXT:
        // Both cells move by the same amount, so the current cell keeps its place on the screen
        // until a limit is met. With Page 10, row 5 and top row 1 become 15 and 11.
        M.Cur.Y = M.Cur.Y + K.Page;
        M.TopLeft.Y = M.TopLeft.Y + K.Page;
        return true;
    case VK_PRIOR:
        M.Cur.Y = M.Cur.Y - K.Page;
        M.TopLeft.Y = M.TopLeft.Y - K.Page;
        return true;
    case VK_HOME:
        // With whole rows selected the column means nothing, so Home and End go to the first and
        // last row instead of the ends of the current row.
        if (K.RowSelect)
            M.Cur.Y = K.FixedRows;
        else
            M.Cur.X = K.ShownCol(K.FixedCols, 1);
        return true;
    case VK_END:
        if (K.RowSelect)
            M.Cur.Y = K.RowCount - 1;
        else
            M.Cur.X = K.ShownCol(K.ColCount - 1, -1);
        return true;
    default:
        return false;
    }
}

// Next tab stop in reading order, wrapping to the next (previous) row; none: the current cell stays.
TGridCoord NextTabStop(const TKeyContext& K, const std::vector<bool>& TabStops, bool Forward) {
    TGridCoord c = K.Current;
    // The guard covers a little over two rows, 12 steps for 5 columns. A usable tab stop turns up
    // within one row's worth of steps, so the bound matters when there is none: without it a tall
    // grid would be walked cell by cell.
    for (int guard = 0; guard < K.ColCount * 2 + 2; ++guard) {
        c.X += Forward ? 1 : -1;
        // Stepping off the last column enters the next row at its first scrolling column, and
        // stepping off the last row goes on at the first scrolling row. Going backwards mirrors
        // this.
        if (c.X >= K.ColCount) {
            c.X = K.FixedCols;
            if (++c.Y >= K.RowCount) c.Y = K.FixedRows;
        } else if (c.X < K.FixedCols) {
            c.X = K.ColCount - 1;
            if (--c.Y < K.FixedRows) c.Y = K.RowCount - 1;
        }
        // Tested before the tab stop, so a full round trip ends the search even when the current
        // column is itself a stop.
        if (c == K.Current) break;
        // A hidden column is passed over even if it is a tab stop. TabStops is indexed by column
        // without a check, so it must hold an entry for each column.
        if (TabStops[c.X] && K.Cols.Size(c.X) >= 0) return c;
    }
    return K.Current;
}

// Brings the move into the grid: the current cell onto a scrolling cell, the top-left no further than the last
// top-left that fills the client area (a grid already scrolled further stays where it is).
void ClampMove(const TKeyContext& K, int MaxLeft, int MaxTop, TKeyMove& M) {
    // std::clamp requires a lower bound no greater than the upper one, so this relies on at least
    // one scrolling column and one scrolling row.
    M.Cur.X = std::clamp(M.Cur.X, K.FixedCols, K.ColCount - 1);
    M.Cur.Y = std::clamp(M.Cur.Y, K.FixedRows, K.RowCount - 1);
    // The upper limit is the larger of the computed maximum and the present position. With MaxTop
    // 20, paging from 15 to 25 stops at 20; a grid already at 25 stays there on Down but may still
    // go to 24 on Up.
    M.TopLeft.X = std::clamp(M.TopLeft.X, K.FixedCols, std::max(MaxLeft, K.TopLeft.X));
    M.TopLeft.Y = std::clamp(M.TopLeft.Y, K.FixedRows, std::max(MaxTop, K.TopLeft.Y));
    if (M.TopLeft.X > MaxLeft && M.TopLeft.X > K.TopLeft.X) M.TopLeft.X = K.TopLeft.X;
    if (M.TopLeft.Y > MaxTop && M.TopLeft.Y > K.TopLeft.Y) M.TopLeft.Y = K.TopLeft.Y;
}

} // namespace

// Handles a key in three stages: a helper writes the wanted position into a TKeyMove, ClampMove
// brings it into range, and the grid is then scrolled and refocused where the result differs. Key
// is set to 0 once it is used up, which tells the caller to stop.
void TCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The base class can consume the key by zeroing it, in which case the grid must not act on it
    // as well.
    if (Key == 0) return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    Key = ReadingOrderKey(Key, UseRightToLeftAlignment());
    // The layout is computed before anything moves, so page size and last full cells describe what
    // the user saw when pressing the key.
    TGridDrawInfo di;
    CalcDrawInfo(di);
    const TKeyContext K{*FCols,
                        FCurrent,
                        FTopLeft,
                        GetColCount(),
                        GetRowCount(),
                        FFixedCols,
                        FFixedRows,
                        di.Horz.LastFullVisibleCell,
                        di.Vert.LastFullVisibleCell,
                        std::max(1, GetVisibleRowCount()),
                        FOptions.Contains(goRowSelect)};
    // Starting from the present position means that a key touching one coordinate leaves the
    // others equal, and the comparisons at the end then skip the needless move.
    TKeyMove move{FCurrent, FTopLeft};
    bool handled = false;
    // Comes before the Ctrl test, because in a row-selecting grid Ctrl makes no difference to Left
    // and Right.
    if (K.RowSelect && (Key == VK_LEFT || Key == VK_RIGHT)) {
        ScrollSideways(K, Key, move);
        handled = true;
    } else if (Shift.Contains(ssCtrl)) {
        handled = CtrlNavigation(K, Key, move);
    } else if (Key == VK_TAB) {
        // Ctrl+Tab does not get here: the Ctrl branch takes it and reports it unhandled, so it
        // stays with the caller, as does Alt+Tab.
        handled = !Shift.Contains(ssAlt) && EffectiveOptions().Contains(goTabs);
        if (handled) move.Cur = NextTabStop(K, FTabStops, !Shift.Contains(ssShift));
    } else if (Key == VK_F2) {
        SetEditorMode(true);
        handled = true;
    } else if (Key == VK_ESCAPE) {
        // Esc drops the editor's changes; an editor that always shows stays.
        handled = FEditorMode && !FOptions.Contains(goAlwaysShowEditor) && FInplaceEdit != nullptr;
        // Closing the editor keeps its text, which is what Enter relies on in KeyPress, so the
        // undo has to come first or the edit would be stored.
        if (handled) {
            FInplaceEdit->Undo();
            HideEditor();
        }
    } else {
        handled = PlainNavigation(K, Key, move);
    }
    // Key keeps a nonzero value here, leaving an unused key to the caller.
    if (!handled) return;
    // MaxFirst gives the furthest first cell that still fills the client area. Raising it to the
    // fixed count keeps the bounds ClampMove passes to std::clamp in order.
    int maxTop = std::max(FFixedRows, MaxFirst(*FRows, FFixedRows, GetClientHeight()));
    int maxLeft = std::max(FFixedCols, MaxFirst(*FCols, FFixedCols, GetClientWidth()));
    ClampMove(K, maxLeft, maxTop, move);
    // Scrolling goes before the focus change, and both compare with the live fields rather than
    // with K, so a move that has already happened is not repeated.
    if (move.TopLeft != FTopLeft) MoveTopLeft(move.TopLeft.X, move.TopLeft.Y);
    if (move.Cur != FCurrent)
        FocusCell(move.Cur.X, move.Cur.Y, !(Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect)));
    Key = 0;
}

void TCustomGrid::KeyPress(TChar& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == '\r' && !FOptions.Contains(goAlwaysShowEditor)) {
        // Enter opens the editor, or closes it keeping the text.
        if (FEditorMode)
            HideEditor();
        else
            ShowEditor();
        Key = 0;
    }
}

void TCustomGrid::KeyUp(WORD& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
}

void TCustomGrid::WMChar(TMessage& Message) {
    TChar ch = static_cast<TChar>(Message.WParam);
    // Backspace (8) counts as typing, while the other control characters and 127 do not, so Enter
    // and Esc go to the base class.
    bool typed = ch == 8 || (ch >= 32 && ch != 127);
    // Ctrl alone marks a shortcut, not text. Ctrl together with Alt is let through, because that
    // is how AltGr reports itself and AltGr types ordinary characters on many keyboards.
    if (FOptions.Contains(goEditing) && typed && !(GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)) {
        // A typed character opens the editor with that character (it replaces the selected cell text).
        ShowEditor();
        // ShowEditor may leave the editor absent or hidden, so this is checked again before the
        // character is handed on. Sending it directly keeps the first keystroke, which reached the
        // grid and not the editor.
        if (FInplaceEdit != nullptr && FInplaceEdit->GetVisible() && FInplaceEdit->HandleAllocated())
            SendMessage(FInplaceEdit->GetHandle(), WM_CHAR, Message.WParam, Message.LParam);
        return;
    }
    TCustomControl::WMChar(Message);
}

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
    // Inside a dialog Windows would use the arrows to change controls unless the grid asks for
    // them. Tab is claimed only with goTabs, so otherwise it still leaves the grid.
    Message.Result = DLGC_WANTARROWS;
    TGridOptions o = EffectiveOptions();
    if (o.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (o.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

// ---- Mouse ---------------------------------------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  TGridDrawInfo& FixedInfo) {
    // These two are set on every call, but SizingPos and SizingOfs are written only when a border
    // is found; callers must look at State before using them.
    State = gsNormal;
    Index = -1;
    TGridOptions o = EffectiveOptions();
    int x = LogicalX(X);
    // The border nearest to p along an axis within the sizing zone: the end of a shown, not hidden cell.
    auto nearest = [&](const detail::TGridAxis& ax, int fixed, int first, const TGridAxisDrawInfo& info, int p,
                       int& index, int& border) {
        // Points past the last line are still accepted for the width of the zone, so the last cell
        // can be grabbed from the empty area.
        if (p < 0 || p > info.GridBoundary + kSizingZone) return false;
        int best = -1, bestDist = kSizingZone + 1, bestBorder = 0;
        auto consider = [&](int i) {
            if (i < 0 || i >= ax.Count() || ax.Size(i) < 0) return;
            // Scrolling cells before the first shown one have no place on the screen, and their
            // borders must not be matched.
            if (i >= fixed && i < first) return;
            int64_t start = i < fixed ? ax.Offset(i) : ax.Offset(fixed) + ax.Span(first, i);
            // Distance is measured to the middle of the line, but the border reported is where the
            // line starts. A cell starting at 100 with size 64 and a line of 3 is compared at 165
            // and reported as 164.
            int64_t b = start + ax.Size(i) + ax.LineAfter(i) / 2;
            // Cutting the distance to one more than the zone keeps the cast to int in range for
            // far cells and still marks them as too far.
            int d = static_cast<int>(std::min<int64_t>(std::llabs(b - p), kSizingZone + 1));
            // Equal distances go to the later cell. Without grid lines, a cell of size 0 shares
            // its border with the cell before it, and this rule lets the user drag it open again.
            if (d <= bestDist) {
                bestDist = d;
                best = i;
                bestBorder = static_cast<int>(start + ax.Size(i));
            }
        };
        auto cellAt = [&](int q) {
            if (q < 0) return -1;
            int64_t fb = ax.Offset(fixed);
            int i = q < fb ? ax.IndexAt(0, q) : ax.IndexAt(first, q - fb);
            return i >= ax.Count() ? ax.Count() - 1 : i;
        };
        // Only cells near the point are examined: for p = 100, those covering pixels 96 to 104,
        // plus one cell before them whose line may end just outside. The limit of 64 bounds the
        // loop when many hidden cells or scrolled-out cells lie in between.
        int lo = cellAt(std::max(0, p - kSizingZone - 1));
        int hi = cellAt(p + kSizingZone + 1);
        for (int i = std::max(0, lo - 1); i <= hi && i - lo < 64; ++i)
            consider(i);
        if (best < 0 || bestDist > kSizingZone) return false;
        index = best;
        border = bestBorder;
        return true;
    };
    int index = -1, border = 0;
    // Columns are sized from the fixed rows and rows from the fixed columns. In the corner both
    // could match, and the column is tried first.
    if (o.Contains(goColSizing) && Y >= 0 && Y < FixedInfo.Vert.FixedBoundary &&
        nearest(*FCols, FFixedCols, FTopLeft.X, FixedInfo.Horz, x, index, border)) {
        State = gsColSizing;
        Index = index;
        SizingPos = border;
        // Keeps the distance between pointer and border, so the line does not jump when the drag
        // begins. A border at 164 pressed at 162 gives 2, and moving to 172 puts the line at 174.
        SizingOfs = border - x;
    } else if (o.Contains(goRowSizing) && x >= 0 && x < FixedInfo.Horz.FixedBoundary &&
               nearest(*FRows, FFixedRows, FTopLeft.Y, FixedInfo.Vert, Y, index, border)) {
        State = gsRowSizing;
        Index = index;
        SizingPos = border;
        SizingOfs = border - Y;
    }
}

TScrollDirections TCustomGrid::EdgeDirections(int X, int Y) const {
    TScrollDirections d;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int x = LogicalX(X);
    // Pointing at the fixed cells already counts as an edge, and two directions can be set
    // together, as at a corner. The result is empty over the scrolling cells.
    if (x < di.Horz.FixedBoundary) d.Include(sdLeft);
    if (x >= di.Horz.GridExtent) d.Include(sdRight);
    if (Y < di.Vert.FixedBoundary) d.Include(sdUp);
    if (Y >= di.Vert.GridExtent) d.Include(sdDown);
    return d;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Kept because WMTimer has to know where the pointer is while the mouse stands still.
    FLastMouse = TPoint{X, Y};
    // Focus in the inplace editor counts as focus in the grid, so a click does not take it away
    // needlessly.
    if (!DesignMode() && CanFocus() && !Focused() && !(FInplaceEdit != nullptr && FInplaceEdit->Focused())) {
        SetFocus();
        // If the focus did not arrive, the click is dropped altogether: no state is entered and
        // the base class is not called.
        if (!IsActiveControl()) {
            SetMouseCapture(false);
            return;
        }
    }
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        TGridDrawInfo di;
        CalcDrawInfo(di);
        // The hit test writes straight into the drag fields. DrawSizingFeedback reads FGridState
        // and FSizingPos, so it can follow only after this.
        CalcSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, di);
        if (FGridState == gsColSizing || FGridState == gsRowSizing) {
            SetMouseCapture(true);
            DrawSizingFeedback();
        } else {
            FGridState = gsNormal;
            TGridCoord cell = MouseCoord(X, Y);
            TGridOptions o = EffectiveOptions();
            if (cell.X >= 0) {
                if (cell.Y < FFixedRows && cell.X >= FFixedCols && o.Contains(goColMoving)) {
                    FGridState = gsColMoving;
                    FMoveIndex = FMovePos = cell.X;
                    // A press on a header is just a candidate move. MouseMove turns it into a drag
                    // once the pointer has gone far enough, and a plain click ends in MouseUp
                    // without moving anything.
                    FMoveStarted = false;
                    FMoveStartPt = TPoint{X, Y};
                    SetMouseCapture(true);
                } else if (cell.X < FFixedCols && cell.Y >= FFixedRows && o.Contains(goRowMoving)) {
                    FGridState = gsRowMoving;
                    FMoveIndex = FMovePos = cell.Y;
                    FMoveStarted = false;
                    FMoveStartPt = TPoint{X, Y};
                    SetMouseCapture(true);
                } else if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
                    // A press on the cell that is already current opens the editor and starts no
                    // selection; Shift leaves the press to the selection code.
                    if (FOptions.Contains(goEditing) && cell == FCurrent && !Shift.Contains(ssShift)) {
                        ShowEditor();
                    } else {
                        if (Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect))
                            MoveCurrent(cell.X, cell.Y, false, true);
                        else
                            MoveCurrent(cell.X, cell.Y, true, true);
                        Click();
                        FGridState = gsSelecting;
                        if (HandleAllocated()) {
                            // The ticks let the selection go on scrolling while the pointer rests
                            // at an edge. FTimerRunning records that a timer has to be killed,
                            // which MouseUp and CancelMouseMode both do.
                            SetTimer(GetHandle(), kScrollTimer, kScrollTimerMs);
                            FTimerRunning = true;
                        }
                    }
                }
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    FLastMouse = TPoint{X, Y};
    int x = LogicalX(X);
    switch (FGridState) {
    case gsColSizing:
    case gsRowSizing: {
        bool cols = FGridState == gsColSizing;
        const detail::TGridAxis& ax = cols ? *FCols : *FRows;
        int fixed = cols ? FFixedCols : FFixedRows;
        int first = cols ? FTopLeft.X : FTopLeft.Y;
        int start = AxisPixel(ax, fixed, first, FSizingIndex);
        // The line cannot go before the start of its cell, because a negative size would mean a
        // hidden cell. With the start at 100, a pointer at 90 and an offset of 2 give 100, a size
        // of 0.
        int pos = std::max(start, (cols ? x : Y) + FSizingOfs);
        if (pos != FSizingPos) {
            // The feedback routine invalidates around FSizingPos, so it is called once with the
            // old value to remove the line and once with the new one to show it.
            DrawSizingFeedback();
            FSizingPos = pos;
            DrawSizingFeedback();
        }
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        bool cols = FGridState == gsColMoving;
        if (!FMoveStarted) {
            // Only movement along the axis of the drag counts, and it must exceed the threshold:
            // with a threshold of 5 the drag begins at 6 pixels.
            int dist = cols ? std::abs(X - FMoveStartPt.X) : std::abs(Y - FMoveStartPt.Y);
            if (dist <= Mouse->GetDragThreshold()) break;
            int origin = FMoveIndex, dest = FMoveIndex;
            // The Begin call works on local copies and may change them, so the fields are updated
            // only when it agrees. It gets the point of the press, not the present one.
            bool ok = cols ? BeginColumnDrag(origin, dest, FMoveStartPt) : BeginRowDrag(origin, dest, FMoveStartPt);
            if (!ok) {
                FGridState = gsNormal;
                SetMouseCapture(false);
                break;
            }
            FMoveIndex = origin;
            FMovePos = dest;
            FMoveStarted = true;
            DrawMoveFeedback();
        }
        // The drop cell under the pointer, kept inside the scrolling cells shown.
        TGridDrawInfo di;
        CalcDrawInfo(di);
        TGridCoord c = MouseCoord(X, Y);
        int dest = cols ? c.X : c.Y;
        const TGridAxisDrawInfo& ai = cols ? di.Horz : di.Vert;
        int p = cols ? x : Y;
        int fixed = cols ? FFixedCols : FFixedRows;
        // Off the scrolling cells the drop goes to the near end when the pointer is before the
        // fixed boundary, else to the last full cell. With cells 3 to 7 fully shown, that is 3 or
        // 7.
        if (dest < 0 || dest < fixed) {
            if (p < ai.FixedBoundary)
                dest = ai.FirstGridCell;
            else
                dest =
                    std::max(fixed, std::min(ai.GridCellCount - 1, std::max(ai.LastFullVisibleCell, ai.FirstGridCell)));
        }
        int origin = FMoveIndex;
        if (dest != FMovePos) {
            bool ok = cols ? CheckColumnDrag(origin, dest, TPoint{X, Y}) : CheckRowDrag(origin, dest, TPoint{X, Y});
            // The check may have replaced dest, so its range is tested again before it becomes the
            // drop position.
            if (ok && dest >= fixed && dest < ai.GridCellCount) {
                DrawMoveFeedback();
                FMoveIndex = origin;
                FMovePos = dest;
                DrawMoveFeedback();
            }
        }
        break;
    }
    case gsSelecting: {
        TGridCoord c = MouseCoord(X, Y);
        // Acting only on a change of cell avoids repeated moves within one cell. Fixed cells are
        // ignored here; WMTimer scrolls while the pointer is over them.
        if (c.X >= FFixedCols && c.Y >= FFixedRows && c != FCurrent) {
            if (FOptions.Contains(goRangeSelect))
                MoveCurrent(c.X, c.Y, false, false);
            else
                MoveCurrent(c.X, c.Y, true, false);
        }
        break;
    }
    default:
        break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FLastMouse = TPoint{X, Y};
    TGridState state = FGridState;
    switch (state) {
    case gsSelecting:
        // Takes in the final position while the state is still gsSelecting; after the reset
        // MouseMove would not extend the selection.
        MouseMove(Shift, X, Y);
        if (FTimerRunning && HandleAllocated()) KillTimer(GetHandle(), kScrollTimer);
        FTimerRunning = false;
        FGridState = gsNormal;
        UpdateEditor();
        break;
    case gsColSizing:
    case gsRowSizing: {
        // Must run before the state is reset, since the feedback routine does nothing outside a
        // sizing state and the line would stay on the screen.
        DrawSizingFeedback();
        FGridState = gsNormal;
        SetMouseCapture(false);
        bool cols = state == gsColSizing;
        const detail::TGridAxis& ax = cols ? *FCols : *FRows;
        int start = AxisPixel(ax, cols ? FFixedCols : FFixedRows, cols ? FTopLeft.X : FTopLeft.Y, FSizingIndex);
        // A line dropped at 174 for a cell starting at 100 gives 74. The floor of 0 keeps a drag
        // from hiding the cell.
        int size = std::max(0, FSizingPos - start);
        if (cols)
            SetColWidths(FSizingIndex, size);
        else
            SetRowHeights(FSizingIndex, size);
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        bool cols = state == gsColMoving;
        bool started = FMoveStarted;
        if (started) DrawMoveFeedback();
        // The drag is fully closed, capture included, before the End call and the move run, so
        // code reached from them finds the grid idle.
        FMoveStarted = false;
        FGridState = gsNormal;
        SetMouseCapture(false);
        if (started) {
            int origin = FMoveIndex, dest = FMovePos;
            bool ok = cols ? EndColumnDrag(origin, dest, TPoint{X, Y}) : EndRowDrag(origin, dest, TPoint{X, Y});
            if (ok && origin != dest) {
                if (cols)
                    MoveColumn(origin, dest);
                else
                    MoveRow(origin, dest);
            }
        }
        break;
    }
    default:
        FGridState = gsNormal;
        break;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Ends a drag without applying it: no size is set and nothing is moved. The feedback is removed
// while the state still tells which kind it is, and capture goes last, so a nested call finds
// gsNormal and does not release it again.
void TCustomGrid::CancelMouseMode() {
    TGridState state = FGridState;
    if (state == gsColSizing || state == gsRowSizing) DrawSizingFeedback();
    if ((state == gsColMoving || state == gsRowMoving) && FMoveStarted) DrawMoveFeedback();
    FMoveStarted = false;
    FGridState = gsNormal;
    if (FTimerRunning && HandleAllocated()) KillTimer(GetHandle(), kScrollTimer);
    FTimerRunning = false;
    if (state != gsNormal) SetMouseCapture(false);
}

void TCustomGrid::WMCancelMode(TMessage& Message) {
    CancelMouseMode();
    TCustomControl::WMCancelMode(Message);
}

void TCustomGrid::WMTimer(TMessage& Message) {
    if (Message.WParam == kScrollTimer && FGridState == gsSelecting) {
        // The tick uses the last recorded pointer position; while that lies over the scrolling
        // cells, nothing scrolls.
        TScrollDirections d = EdgeDirections(FLastMouse.X, FLastMouse.Y);
        if (!d.Empty()) TimedScroll(d);
        return;
    }
    TCustomControl::WMTimer(Message);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    // True is returned even on the last row, so the wheel is used up there and not offered to
    // anyone else.
    if (FCurrent.Y < GetRowCount() - 1) SetRow(FCurrent.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    if (FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
    return true;
}

void TCustomGrid::WMSetCursor(TMessage& Message) {
    TWMSetCursor m(Message);
    if (m.HitTest() == HTCLIENT) {
        TGridState state = FGridState;
        // The hit test writes into a local state, so hovering over a line does not start a drag.
        // During a real drag the stored state is used, and the sizing cursor stays even when the
        // pointer strays from the line.
        if (state == gsNormal) {
            TPoint p;
            GetCursorPos(p);
            p = ScreenToClient(p);
            TGridDrawInfo di;
            CalcDrawInfo(di);
            int index = 0, pos = 0, ofs = 0;
            CalcSizingState(p.X, p.Y, state, index, pos, ofs, di);
        }
        if (state == gsColSizing || state == gsRowSizing) {
            ::host::SetCursor(LoadCursor(0, state == gsColSizing ? IDC_SIZEWE : IDC_SIZENS));
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::WMSetCursor(Message);
}

void TCustomGrid::CMDesignHitTest(TMessage& Message) {
    TWMMouse m(Message);
    Message.Result = Sizing(m.XPos(), m.YPos()) ? 1 : 0;
}

// ---- Scroll messages -----------------------------------------------------------------------------------------------

void TCustomGrid::WMHScroll(TMessage& Message) {
    TWMScroll m(Message);
    // Windows passes a null scroll bar handle for the window's own bars; messages from separate
    // scroll bar controls are ignored.
    if (m.ScrollBar() == 0) ModifyScrollBar(SB_HORZ, m.ScrollCode(), m.Pos());
}

void TCustomGrid::WMVScroll(TMessage& Message) {
    TWMScroll m(Message);
    if (m.ScrollBar() == 0) ModifyScrollBar(SB_VERT, m.ScrollCode(), m.Pos());
}

// ---- Window messages -----------------------------------------------------------------------------------------------

void TCustomGrid::WndProc(TMessage& Message) {
    TCustomControl::WndProc(Message);
}

void TCustomGrid::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    UpdateScrollRange();
    if (FEditorMode && FInplaceEdit != nullptr) UpdateEditor();
    // In a right-to-left layout the columns are placed from the right edge, so a new width shifts
    // them all and the pixels already drawn cannot be kept.
    if (UseRightToLeftAlignment()) Invalidate();
}

void TCustomGrid::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    TWMSetFocus m(Message);
    // Focus passing between the grid and its own editor stays within the grid, so the selection
    // needs no repaint. WMKillFocus makes the same test for the opposite direction.
    bool fromEditor =
        FInplaceEdit != nullptr && FInplaceEdit->HandleAllocated() && m.FocusedWnd() == FInplaceEdit->GetHandle();
    if (!fromEditor) {
        InvalidateRect(GetSelection());
        UpdateEditor();
    }
}

void TCustomGrid::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    TWMKillFocus m(Message);
    bool toEditor =
        FInplaceEdit != nullptr && FInplaceEdit->HandleAllocated() && m.FocusedWnd() == FInplaceEdit->GetHandle();
    if (!toEditor) InvalidateRect(GetSelection());
}

void TCustomGrid::CMFontChanged(TMessage& Message) {
    if (FInplaceEdit != nullptr) FInplaceEdit->SetFont(GetFont());
    TCustomControl::CMFontChanged(Message);
}

} // namespace host
