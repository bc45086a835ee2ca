// The base grid's cell matrix: counts, sizes, options, current and top-left cell, geometry, scroll bars,
// invalidation and the in-place editor frame.
//
// Sections: construction - cell matrix - current cell and top-left - geometry - scroll bars - invalidation -
// editor frame - hooks' defaults - messages.
#include <algorithm>
#include <climits>

#include "host/Forms.h"
#include "host/Grids.h"
#include "host/classes/ScopeGuard.h"
#include "host/grids/GridAxis_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

// Keeps a grid's layout and state and turns changes to them into repaint requests, scroll bar
// settings and editor placement. Two axis objects hold the column and row sizes; FTopLeft,
// FCurrent and FAnchor are indexes into them, kept clear of the fixed cells. Geometry is worked
// out left to right from axis offsets and mirrored only where it meets the window. Moves that
// SelectCell may refuse run through MoveCurrent, scrolling runs through MoveTopLeft, and both lead
// to UpdateEditor. Setters that change sizes or counts must update the axes before they ask for
// scroll ranges, since those are computed from the axes.
const char* const SGridIndexOutOfRange = "Grid index out of range";
const char* const SFixedColTooBig = "Fixed column count must be less than column count";
const char* const SFixedRowTooBig = "Fixed row count must be less than row count";

namespace {
// Being noreturn, it serves as a one-line guard: the setters call it before they change any field,
// so a refused value leaves the grid as it was.
[[noreturn]] void InvalidOp(const char* Message) {
    throw EInvalidGridOperation(Message);
}

// Axis offsets are 64-bit because many wide cells can exceed an int. Pixel values are cut to plus
// or minus 2^30, which leaves room to add a line width or subtract a client width: 3,000,000,000
// becomes 1,073,741,824.
int ClampInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TCustomControl(AOwner), FCols(std::make_unique<detail::TGridAxis>()),
      FRows(std::make_unique<detail::TGridAxis>()) {
    // No click events of the control's own: the grid fires Click when the current cell moves, DblClick itself.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
    FCols->SetCount(5);
    FRows->SetCount(5);
    FCols->SetDefaultSize(64);
    FRows->SetDefaultSize(24);
    // One flag per column, so its length must match the column axis; ChangeSize and MoveColumn
    // keep the two in step.
    FTabStops.assign(5, true);
    FFixedCols = 1;
    FFixedRows = 1;
    FOptions = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    FDesignOptionsBoost = TGridOptions{goColSizing, goRowSizing};
    // With one fixed column and one fixed row, (1, 1) is the first cell that may be current,
    // anchor or top-left.
    FCurrent = FTopLeft = FAnchor = TGridCoord{1, 1};
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    // The axes hold their own line widths, so they are told once the fixed counts and options
    // above are in place.
    UpdateLines();
}

// Defined here, where GridAxis_p.h is included, because destroying the unique_ptr members needs
// the complete TGridAxis type.
TCustomGrid::~TCustomGrid() = default;

// UpdateEditor asks for this notice through FreeNotification. Clearing the pointer keeps the grid
// from using an editor that someone else destroyed, and lets the next UpdateEditor create a new
// one.
void TCustomGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FInplaceEdit) FInplaceEdit = nullptr;
}

void TCustomGrid::UpdateDesigner() {
    if (!ComponentState().Contains(csDesigning)) return;
    if (TCustomForm* Form = GetParentForm(this); Form != nullptr && Form->GetDesigner() != nullptr)
        Form->GetDesigner()->Modified();
}

// UpdateScrollRange does nothing without a window handle, so counts and sizes set before the
// window existed reach its scroll bars here.
void TCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateScrollRange();
}

// The boost is added to a copy: at design time the grid behaves as if those options were on, while
// FOptions keeps what was set.
TGridOptions TCustomGrid::EffectiveOptions() const {
    return DesignMode() ? FOptions + FDesignOptionsBoost : FOptions;
}

// Must run after any change to the options, the fixed counts or FGridLineWidth, because the axes
// include line widths in their offsets. Vertical lines separate columns and horizontal lines
// separate rows; a line whose option is off gets width 0 and takes no room.
void TCustomGrid::UpdateLines() {
    TGridOptions o = FOptions;
    FCols->SetLines(FFixedCols, o.Contains(goFixedVertLine) ? FGridLineWidth : 0,
                    o.Contains(goVertLine) ? FGridLineWidth : 0);
    FRows->SetLines(FFixedRows, o.Contains(goFixedHorzLine) ? FGridLineWidth : 0,
                    o.Contains(goHorzLine) ? FGridLineWidth : 0);
}

// ---- Cell matrix -------------------------------------------------------------------------------------------------

int TCustomGrid::GetColCount() const {
    return FCols->Count();
}
int TCustomGrid::GetRowCount() const {
    return FRows->Count();
}

// Values below 1 become 1, so a column is left even for 0 or a negative count. ChangeSize relies
// on this when it clamps to NewColCount - 1.
void TCustomGrid::SetColCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == GetColCount()) return;
    ChangeSize(Value, GetRowCount());
}

void TCustomGrid::SetRowCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == GetRowCount()) return;
    ChangeSize(GetColCount(), Value);
}

// The order matters: the fixed counts shrink first because clampCoord uses them as lower bounds,
// and std::clamp needs its lower bound not above the upper one. Going from 5 columns with 3 fixed
// to 3 columns leaves 2 fixed, and the current column is clamped into 2..2. SelectCell is not
// asked about the new current cell.
void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
    // The fixed counts shrink to stay below the counts; every cell reference is then clamped into range.
    if (FFixedCols >= NewColCount) FFixedCols = NewColCount - 1;
    if (FFixedRows >= NewRowCount) FFixedRows = NewRowCount - 1;
    FCols->SetCount(NewColCount);
    FRows->SetCount(NewRowCount);
    // Added columns start as tab stops; when the count shrinks, the flags at the end are dropped.
    FTabStops.resize(NewColCount, true);
    UpdateLines();
    auto clampCoord = [&](TGridCoord& c) {
        c.X = std::clamp(c.X, FFixedCols, NewColCount - 1);
        c.Y = std::clamp(c.Y, FFixedRows, NewRowCount - 1);
    };
    TGridCoord oldTopLeft = FTopLeft;
    clampCoord(FCurrent);
    clampCoord(FAnchor);
    clampCoord(FTopLeft);
    InvalidateGrid();
    UpdateScrollRange();
    // The clamping above writes FTopLeft directly instead of calling MoveTopLeft, so the hook has
    // to be called here.
    if (oldTopLeft != FTopLeft) TopLeftChanged();
    if (FInplaceEdit != nullptr) InvalidateEditor();
}

// At least one scrolling column must remain, so a value equal to the column count is refused. The
// cell references are only pushed up: raising the fixed count from 1 to 3 moves a current column 2
// to 3, while lowering it again leaves the current column at 3.
void TCustomGrid::SetFixedCols(int Value) {
    if (Value < 0) InvalidOp(SGridIndexOutOfRange);
    if (Value >= GetColCount()) InvalidOp(SFixedColTooBig);
    if (Value == FFixedCols) return;
    FFixedCols = Value;
    UpdateLines();
    TGridCoord oldTopLeft = FTopLeft;
    FCurrent.X = std::max(FCurrent.X, Value);
    FAnchor.X = std::max(FAnchor.X, Value);
    FTopLeft.X = std::max(FTopLeft.X, Value);
    InvalidateGrid();
    UpdateScrollRange();
    if (oldTopLeft != FTopLeft) TopLeftChanged();
    if (FInplaceEdit != nullptr) InvalidateEditor();
}

// Works as SetFixedCols does, on the row axis. FCurrent is written directly, so neither SelectCell
// nor Click is involved.
void TCustomGrid::SetFixedRows(int Value) {
    if (Value < 0) InvalidOp(SGridIndexOutOfRange);
    if (Value >= GetRowCount()) InvalidOp(SFixedRowTooBig);
    if (Value == FFixedRows) return;
    FFixedRows = Value;
    UpdateLines();
    TGridCoord oldTopLeft = FTopLeft;
    FCurrent.Y = std::max(FCurrent.Y, Value);
    FAnchor.Y = std::max(FAnchor.Y, Value);
    FTopLeft.Y = std::max(FTopLeft.Y, Value);
    InvalidateGrid();
    UpdateScrollRange();
    if (oldTopLeft != FTopLeft) TopLeftChanged();
    if (FInplaceEdit != nullptr) InvalidateEditor();
}

// Fixed columns pass this check, as they have widths and tab stops too; SetCol applies the
// narrower range that starts at FFixedCols.
void TCustomGrid::CheckColIndex(int Index) const {
    if (Index < 0 || Index >= GetColCount()) InvalidOp(SGridIndexOutOfRange);
}
void TCustomGrid::CheckRowIndex(int Index) const {
    if (Index < 0 || Index >= GetRowCount()) InvalidOp(SGridIndexOutOfRange);
}

int TCustomGrid::GetColWidths(int Index) const {
    CheckColIndex(Index);
    return FCols->Size(Index);
}

void TCustomGrid::SetColWidths(int Index, int Value) {
    CheckColIndex(Index);
    SetColWidthsFrom(Index, {Value});
}

// Sets a run of neighbouring widths with one repaint and one ColWidthsChanged. Both ends of the
// run are checked first, so an index error changes nothing. A width of -1 hides the column, widths
// below -1 are skipped, and larger ones are cut to MaxCellSize.
void TCustomGrid::SetColWidthsFrom(int First, const std::vector<int>& Widths) {
    if (Widths.empty()) return;
    CheckColIndex(First);
    // The last index is summed in 64 bits and capped at INT_MAX, so a very long run fails the
    // range check instead of wrapping to a valid index.
    CheckColIndex(static_cast<int>(std::min<int64_t>(int64_t(First) + int64_t(Widths.size()) - 1, INT_MAX)));
    // The first changed column is found before the axis changes: its left edge is where the screen starts to
    // differ, and the sizes are all set before anything asks the axis for an offset again.
    int changed = -1;
    // For widths {64, 80, -5} from column 2, with columns 2 and 3 both at 64, column 2 is
    // unchanged and changed becomes 3.
    for (size_t i = 0; i < Widths.size(); ++i) {
        const int index = First + static_cast<int>(i);
        const int value = std::min(Widths[i], MaxCellSize);
        if (value < -1 || value == FCols->Size(index)) continue;
        if (changed < 0) changed = index;
    }
    // No width differs, so there is no repaint and the hook is not called.
    if (changed < 0) return;
    // Only the part from the column's left edge on changes on screen (nothing when it is scrolled out).
    int left =
        (changed < FFixedCols || changed >= FTopLeft.X) ? AxisPixel(*FCols, FFixedCols, FTopLeft.X, changed) : -1;
    // Entries before changed are either equal to the present size or below -1, so the loop can
    // start at changed.
    for (size_t i = static_cast<size_t>(changed - First); i < Widths.size(); ++i)
        if (Widths[i] >= -1) FCols->SetSize(First + static_cast<int>(i), std::min(Widths[i], MaxCellSize));
    // When the first changed column is scrolled out, AxisPixel gave -1, yet later columns of the
    // run may be on screen. The repaint then starts at the fixed boundary, which this run cannot
    // have moved because changed lies beyond the fixed columns.
    if (left < 0 && changed < FTopLeft.X) left = ClampInt(FCols->Offset(FFixedCols)); // a later column shows
    if (left >= 0 && HandleAllocated()) {
        TRect r{left, 0, GetClientWidth(), GetClientHeight()};
        // Right to left, columns run from the right edge, so what follows the changed edge lies to
        // its left: with a client width of 320 and left at 65, pixels 0 to 255 are repainted.
        if (UseRightToLeftAlignment()) r = TRect{0, 0, GetClientWidth() - left, r.Bottom};
        ::host::InvalidateRect(GetHandle(), &r, false);
    }
    ColWidthsChanged();
}

int TCustomGrid::GetRowHeights(int Index) const {
    CheckRowIndex(Index);
    return FRows->Size(Index);
}

// Follows the width rules: -1 hides the row, lower values are ignored and MaxCellSize is the
// ceiling. A row scrolled out above the view gives top -1 and no direct repaint, but
// RowHeightsChanged still runs because the scroll range depends on its height.
void TCustomGrid::SetRowHeights(int Index, int Value) {
    CheckRowIndex(Index);
    if (Value < -1) return;
    Value = std::min(Value, MaxCellSize);
    if (Value == FRows->Size(Index)) return;
    int top = (Index < FFixedRows || Index >= FTopLeft.Y) ? AxisPixel(*FRows, FFixedRows, FTopLeft.Y, Index) : -1;
    FRows->SetSize(Index, Value);
    if (top >= 0 && HandleAllocated()) {
        TRect r{0, top, GetClientWidth(), GetClientHeight()};
        ::host::InvalidateRect(GetHandle(), &r, false);
    }
    RowHeightsChanged();
}

int TCustomGrid::GetDefaultColWidth() const {
    return FCols->DefaultSize();
}
int TCustomGrid::GetDefaultRowHeight() const {
    return FRows->DefaultSize();
}

void TCustomGrid::SetDefaultColWidth(int Value) {
    if (Value < 0) return;
    Value = std::min(Value, MaxCellSize);
    // Setting the present default again is skipped only if no column has a size of its own; with
    // overrides the call still goes through to the axis.
    if (Value == FCols->DefaultSize() && !FCols->HasOverrides()) return;
    FCols->SetDefaultSize(Value);
    InvalidateGrid();
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
    if (Value < 0) return;
    Value = std::min(Value, MaxCellSize);
    if (Value == FRows->DefaultSize() && !FRows->HasOverrides()) return;
    FRows->SetDefaultSize(Value);
    InvalidateGrid();
    RowHeightsChanged();
}

// Lines take room between cells, so a new width shifts cell positions: the axes, the scroll ranges
// and the editor's place all have to follow.
void TCustomGrid::SetGridLineWidth(int Value) {
    Value = std::clamp(Value, 0, MaxGridLineWidth);
    if (Value == FGridLineWidth) return;
    FGridLineWidth = Value;
    UpdateLines();
    InvalidateGrid();
    UpdateScrollRange();
    if (FInplaceEdit != nullptr) InvalidateEditor();
}

bool TCustomGrid::GetTabStops(int Index) const {
    CheckColIndex(Index);
    return FTabStops[Index];
}

void TCustomGrid::SetTabStops(int Index, bool Value) {
    CheckColIndex(Index);
    FTabStops[Index] = Value;
}

void TCustomGrid::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) return;
    FFixedColor = Value;
    InvalidateGrid();
}

// Totals stay in 64 bits, unlike pixel positions, which ClampInt cuts to an int.
int64_t TCustomGrid::GetGridWidth() const {
    return FCols->Total();
}
int64_t TCustomGrid::GetGridHeight() const {
    return FRows->Total();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
    // Row selection and a permanently shown editor exclude each other, and row selection wins.
    // Doing this before the comparison means that setting the same combination again is recognised
    // as no change.
    if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
    if (Value == FOptions) return;
    FOptions = Value;
    UpdateLines();
    // HideEditor also ends editor mode and ShowEditor starts it. With goEditing alone neither
    // runs, so the editor mode stays as it was.
    if (!FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect))
        HideEditor();
    else if (FOptions.Contains(goAlwaysShowEditor))
        ShowEditor();
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::SetDesignOptionsBoost(TGridOptions Value) {
    if (Value == FDesignOptionsBoost) return;
    FDesignOptionsBoost = Value;
    // The boost reaches EffectiveOptions only in design mode, so a running grid has nothing to
    // repaint.
    if (DesignMode()) InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    // A change re-creates the window's bars (as a new window would have them); a descendant that drives a bar of
    // its own sets it again when the window is made.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
    if (Value == FDefaultDrawing) return;
    FDefaultDrawing = Value;
    InvalidateGrid();
}

// ---- Current cell and top-left -------------------------------------------------------------------------------------

void TCustomGrid::SetCol(int Value) {
    if (Value == FCurrent.X) return;
    // The lower bound is FFixedCols, since a fixed cell cannot be current. Unlike SetLeftCol,
    // which clamps, a bad index throws.
    if (Value < FFixedCols || Value >= GetColCount()) InvalidOp(SGridIndexOutOfRange);
    FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int Value) {
    if (Value == FCurrent.Y) return;
    if (Value < FFixedRows || Value >= GetRowCount()) InvalidOp(SGridIndexOutOfRange);
    FocusCell(FCurrent.X, Value, true);
}

// The selection is not stored but derived from its two corners, which may lie in any order: anchor
// (4, 2) and current (1, 5) give columns 1 to 4 and rows 2 to 5, both ends included. With
// goRowSelect the result spans every scrolling column, whatever the corners' columns are.
TGridRect TCustomGrid::GetSelection() const {
    TGridRect r{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
                std::max(FAnchor.Y, FCurrent.Y)};
    if (FOptions.Contains(goRowSelect)) {
        r.Left = FFixedCols;
        r.Right = GetColCount() - 1;
    }
    return r;
}

// Value's left top becomes the anchor and its right bottom the current cell. SelectCell is not
// asked and Click does not fire, unlike a move through FocusCell.
void TCustomGrid::SetSelection(const TGridRect& Value) {
    auto bad = [&](int c, int r) {
        return c < FFixedCols || c >= GetColCount() || r < FFixedRows || r >= GetRowCount();
    };
    if (bad(Value.Left, Value.Top) || bad(Value.Right, Value.Bottom)) InvalidOp(SGridIndexOutOfRange);
    // Has to come before FAnchor and FCurrent change, because GetSelection is computed from them
    // and the old area would be lost.
    InvalidateRect(GetSelection());
    FAnchor = TGridCoord{Value.Left, Value.Top};
    FCurrent = TGridCoord{Value.Right, Value.Bottom};
    InvalidateRect(GetSelection());
    ClampInView(FCurrent);
    UpdateEditor();
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

// Click follows every MoveCurrent that returns, including one where SelectCell refused the cell;
// an index out of range throws before it.
void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    Click();
}

// Moves the current cell and, with MoveAnchor or without goRangeSelect, the anchor as well, so the
// selection shrinks to one cell or row. With a range allowed and MoveAnchor false, the anchor
// stays and the selection stretches from it to the new cell.
void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
    if (ACol < FFixedCols || ACol >= GetColCount() || ARow < FFixedRows || ARow >= GetRowCount())
        InvalidOp(SGridIndexOutOfRange);
    // The veto comes before any field changes, so a refused move leaves selection, scrolling and
    // editor untouched.
    if (!SelectCell(ACol, ARow)) return;
    TGridRect oldSel = GetSelection();
    TGridCoord old = FCurrent;
    FCurrent = TGridCoord{ACol, ARow};
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
    // FCurrent is already set, as scrolling can reach UpdateEditor through TopLeftChanged. The
    // scrolling also comes before the repaint requests below, so that BoxRect maps both selections
    // with the final FTopLeft.
    if (Show) ClampInView(FCurrent);
    TGridRect newSel = GetSelection();
    if (oldSel != newSel) {
        InvalidateRect(oldSel);
        InvalidateRect(newSel);
    }
    // The selection rectangle starts at FFixedCols, whereas InvalidateRow starts at column 0, so
    // the fixed cells of both rows repaint too.
    if (FOptions.Contains(goRowSelect)) {
        if (old.Y != FCurrent.Y) {
            InvalidateRow(old.Y);
            InvalidateRow(FCurrent.Y);
        }
    } else if (old != FCurrent) {
        InvalidateCell(old.X, old.Y);
        InvalidateCell(FCurrent.X, FCurrent.Y);
    }
    UpdateEditor();
}

// Moves the far corner of the selection and leaves the current cell in place. Without
// goRangeSelect the two may not differ, so it becomes an ordinary move of the current cell.
// Callers must pass a scrolling cell within the counts; only the MoveCurrent path checks this.
void TCustomGrid::MoveAnchor(const TGridCoord& NewAnchor) {
    if (!FOptions.Contains(goRangeSelect)) {
        MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
        return;
    }
    TGridRect oldSel = GetSelection();
    FAnchor = NewAnchor;
    InvalidateRect(oldSel);
    InvalidateRect(GetSelection());
}

void TCustomGrid::SetLeftCol(int Value) {
    // Any scrolling column may come first here, even the last one, so blank space can follow the
    // last column until UpdateScrollRange pulls the view back.
    Value = std::clamp(Value, FFixedCols, GetColCount() - 1);
    MoveTopLeft(Value, FTopLeft.Y);
}

void TCustomGrid::SetTopRow(int Value) {
    Value = std::clamp(Value, FFixedRows, GetRowCount() - 1);
    MoveTopLeft(FTopLeft.X, Value);
}

// Every change of the view by scrolling comes through here. The shifts are the old offset minus
// the new one: going from a column at offset 65 to one at 195 gives a DX of -130, so the picture
// moves left. FTopLeft is set before the bars, the window and the hook are told, as they read it.
void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
    TGridDrawInfo before;
    CalcDrawInfo(before);
    int64_t dx = FCols->Offset(FTopLeft.X) - FCols->Offset(ALeft);
    int64_t dy = FRows->Offset(FTopLeft.Y) - FRows->Offset(ATop);
    FTopLeft = TGridCoord{ALeft, ATop};
    UpdateScrollPos();
    ScrollDataInfo(ClampInt(dx), ClampInt(dy), before);
    TopLeftChanged();
}

// Shifts the pixels already on screen and has the window repaint only what comes into view. Each
// direction moves its own strip beyond the fixed cells, used as both scroll and clip rectangle so
// that the fixed cells are not drawn over.
void TCustomGrid::ScrollDataInfo(int DX, int DY, const TGridDrawInfo& DrawInfo) {
    if (!HandleAllocated()) return;
    HWND h = GetHandle();
    int cw = GetClientWidth(), ch = GetClientHeight();
    bool rtl = UseRightToLeftAlignment();
    if (DX != 0) {
        // The scrolling columns move with their fixed rows; the fixed columns stay.
        TRect r{DrawInfo.Horz.FixedBoundary, 0, cw, ch};
        // The fixed columns stand at the right edge here, so the strip ends where they begin and
        // the shift below changes sign.
        if (rtl) r = TRect{0, 0, cw - DrawInfo.Horz.FixedBoundary, ch};
        // A shift of the strip's full width or more leaves no pixel to reuse. This also takes care
        // of long jumps whose distance ClampInt has cut.
        if (std::abs(DX) >= r.Width())
            ::host::InvalidateRect(h, &r, false);
        else
            ScrollWindowEx(h, rtl ? -DX : DX, 0, &r, &r, nullptr, nullptr, SW_INVALIDATE);
    }
    if (DY != 0) {
        TRect r{0, DrawInfo.Vert.FixedBoundary, cw, ch};
        if (std::abs(DY) >= r.Height())
            ::host::InvalidateRect(h, &r, false);
        else
            ScrollWindowEx(h, 0, DY, &r, &r, nullptr, nullptr, SW_INVALIDATE);
    }
}

// Steps over hidden cells, whose size is negative. If none is shown in that direction the result
// lies just outside the range, such as Axis.Count(), so callers must limit it before using it as
// an index.
int TCustomGrid::NextVisible(const detail::TGridAxis& Axis, int From, int Step, int Lo) const {
    int i = From;
    while (i >= Lo && i < Axis.Count() && Axis.Size(i) < 0)
        i += Step;
    return i;
}

// Scrolls as little as needed. A cell before the view becomes the first one; a cell past the last
// whole one moves the view just far enough to show it entirely. A fixed index is on screen anyway
// and leaves its direction alone. Without a window there is no client area to fit into.
void TCustomGrid::ClampInView(const TGridCoord& Coord) {
    if (!HandleAllocated()) return;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    TGridCoord maxTL = CalcMaxTopLeft(Coord, di);
    int left = FTopLeft.X, top = FTopLeft.Y;
    if (Coord.X >= FFixedCols) {
        if (Coord.X < left)
            left = Coord.X;
        else if (Coord.X > di.Horz.LastFullVisibleCell)
            left = std::max(left, maxTL.X);
    }
    if (Coord.Y >= FFixedRows) {
        if (Coord.Y < top)
            top = Coord.Y;
        else if (Coord.Y > di.Vert.LastFullVisibleCell)
            top = std::max(top, maxTL.Y);
    }
    MoveTopLeft(left, top);
}

// The smallest first cell with which cell Coord still ends inside the client area (so Coord is shown whole when
// it fits at all). With Coord at the last cell this is the largest sensible LeftCol / TopRow.
TGridCoord TCustomGrid::CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo) const {
    // Offsets do not fall as the index grows, so a binary search finds the cell. With cells 65
    // pixels apart, one fixed cell and an extent of 320, 255 pixels remain; for index 8 the target
    // is 585 - 255 = 330, and the first offset not below it is 390, cell 6. A cell too large for
    // the space ends the search at itself and is shown from its start.
    auto calc = [](const detail::TGridAxis& a, int fixed, int index, const TGridAxisDrawInfo& ai) {
        if (index < fixed) return fixed;
        int64_t avail = ai.GridExtent - ai.FixedBoundary;
        int64_t target = a.Offset(index + 1) - avail; // first cell must start at or after this offset
        int lo = fixed, hi = index;
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (a.Offset(mid) >= target)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    return TGridCoord{calc(*FCols, FFixedCols, Coord.X, DrawInfo.Horz),
                      calc(*FRows, FFixedRows, Coord.Y, DrawInfo.Vert)};
}

// The first cell with which the view ends at the last cell, by the same search as CalcMaxTopLeft.
// A total of 650 with 255 pixels available gives a target of 395; with cells 65 pixels apart that
// is cell 7, at 455. If everything fits, the answer is FixedCount, which means there is nothing to
// scroll.
int TCustomGrid::MaxFirst(const detail::TGridAxis& Axis, int FixedCount, int Extent) const {
    int64_t avail = Extent - Axis.Offset(FixedCount);
    int64_t target = Axis.Total() - avail;
    int lo = FixedCount, hi = Axis.Count() - 1;
    if (hi < lo) return lo;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (Axis.Offset(mid) >= target)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Counts the columns that are wholly shown, but reports 1 when a single column wider than the
// space is partly visible, so that page steps still move. It is a difference of indexes, so hidden
// columns in between are counted.
int TCustomGrid::GetVisibleColCount() const {
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int n = di.Horz.LastFullVisibleCell - FTopLeft.X + 1;
    if (n < 1 && di.Horz.GridBoundary > di.Horz.FixedBoundary) n = 1;
    return std::max(n, 0);
}

int TCustomGrid::GetVisibleRowCount() const {
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int n = di.Vert.LastFullVisibleCell - FTopLeft.Y + 1;
    if (n < 1 && di.Vert.GridBoundary > di.Vert.FixedBoundary) n = 1;
    return std::max(n, 0);
}

// ToIndex is the column's final position: moving 1 to 2 turns the tab stops {true, false, true}
// into {true, true, false}. FCurrent keeps its index and so may now stand on another column, which
// is why the editor is reloaded. ColumnMoved runs before that, giving a descendant the chance to
// move its data first.
void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
    CheckColIndex(FromIndex);
    CheckColIndex(ToIndex);
    if (FromIndex == ToIndex) return;
    FCols->Move(FromIndex, ToIndex);
    bool stop = FTabStops[FromIndex];
    FTabStops.erase(FTabStops.begin() + FromIndex);
    FTabStops.insert(FTabStops.begin() + ToIndex, stop);
    InvalidateGrid();
    UpdateScrollRange();
    ColumnMoved(FromIndex, ToIndex);
    if (FInplaceEdit != nullptr) InvalidateEditor();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    CheckRowIndex(FromIndex);
    CheckRowIndex(ToIndex);
    if (FromIndex == ToIndex) return;
    FRows->Move(FromIndex, ToIndex);
    InvalidateGrid();
    UpdateScrollRange();
    RowMoved(FromIndex, ToIndex);
    if (FInplaceEdit != nullptr) InvalidateEditor();
}

// ---- Geometry ------------------------------------------------------------------------------------------------------

int TCustomGrid::LogicalX(int X) const {
    // The mapping is its own inverse: with a client width of 320, pixel 0 becomes 319 and 319
    // becomes 0. Rectangles are mirrored without the -1, because their right edge is exclusive.
    return UseRightToLeftAlignment() ? GetClientWidth() - 1 - X : X;
}

// Client pixel where cell Index starts (fixed cells from 0, scrolling cells from the fixed boundary on); -1 for a
// scrolling cell left of / above First.
int TCustomGrid::AxisPixel(const detail::TGridAxis& Axis, int FixedCount, int First, int Index) const {
    if (Index < FixedCount) return ClampInt(Axis.Offset(Index));
    if (Index < First) return -1;
    // With the fixed part 65 pixels wide, cells 65 pixels apart and First at 4, cell 6 starts at
    // 65 + 130 = 195.
    return ClampInt(Axis.Offset(FixedCount) + Axis.Span(First, Index));
}

void TCustomGrid::CalcAxis(const detail::TGridAxis& Axis, int FixedCount, int First, int Extent,
                           TGridAxisDrawInfo& Info) const {
    Info.FixedLineWidth = FixedCount > 0 ? Axis.LineAfter(0) : 0;
    // The count is an index past every fixed cell, so this asks for the scrolling cells' line
    // width, while index 0 above stands for the fixed ones.
    Info.EffectiveLineWidth = Axis.LineAfter(Axis.Count());
    Info.FixedCellCount = FixedCount;
    Info.FirstGridCell = First;
    Info.GridCellCount = Axis.Count();
    Info.GridExtent = Extent;
    Info.FixedBoundary = ClampInt(Axis.Offset(FixedCount));
    int64_t avail = int64_t(Extent) - Info.FixedBoundary;
    int64_t scrollTotal = Axis.Span(First, Axis.Count());
    // Where the cells end on screen: after the last cell, or at the client edge if they run beyond
    // it.
    Info.GridBoundary = ClampInt(std::min<int64_t>(Extent, Info.FixedBoundary + std::max<int64_t>(0, scrollTotal)));
    // The fixed cells fill the client area. A last cell of First - 1 means that no scrolling cell
    // is shown, from which the visible counts come out as 0.
    if (avail <= 0) {
        Info.LastFullVisibleCell = First - 1;
        Info.FullVisBoundary = Info.FixedBoundary;
        return;
    }
    int j = Axis.IndexAt(First, avail); // the cell that covers the first pixel past the client area
    // With 255 pixels available and cells 65 pixels apart, the cell covering pixel 255 is First +
    // 3, so First + 2 is the last whole one and the full part ends 195 pixels after the fixed
    // boundary.
    Info.LastFullVisibleCell = j - 1;
    Info.FullVisBoundary = ClampInt(Info.FixedBoundary + Axis.Span(First, j));
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo) const {
    CalcAxis(*FCols, FFixedCols, FTopLeft.X, GetClientWidth(), DrawInfo.Horz);
    CalcAxis(*FRows, FFixedRows, FTopLeft.Y, GetClientHeight(), DrawInfo.Vert);
}

// Cuts the description down to the fixed cells: with the last cell before the first, a walk over
// the scrolling cells finds none.
void TCustomGrid::CalcFixedInfo(TGridDrawInfo& DrawInfo) const {
    CalcDrawInfo(DrawInfo);
    for (TGridAxisDrawInfo* a : {&DrawInfo.Horz, &DrawInfo.Vert}) {
        a->GridBoundary = std::min(a->FixedBoundary, a->GridExtent);
        a->LastFullVisibleCell = a->FirstGridCell - 1;
        a->FullVisBoundary = a->GridBoundary;
    }
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const {
    return BoxRect(ACol, ARow, ACol, ARow);
}

// Gives the visible part of a cell range in left-to-right coordinates; callers mirror it
// themselves. Corners may come in either order and indexes outside the grid are cut off. An empty
// rectangle means that nothing of the range is on screen.
TRect TCustomGrid::BoxRect(int ALeft, int ATop, int ARight, int ABottom) const {
    if (ARight < ALeft) std::swap(ALeft, ARight);
    if (ABottom < ATop) std::swap(ATop, ABottom);
    // Start and end pixel of the shown part of [a, b] along one axis; false when nothing of it is shown.
    auto span = [this](const detail::TGridAxis& ax, int fixed, int first, int extent, int a, int b, int& s, int& e) {
        int count = ax.Count();
        if (count == 0) return false;
        a = std::max(a, 0);
        b = std::min(b, count - 1);
        if (a > b) return false;
        // First shown cell of the range.
        int sa;
        if (a < fixed)
            sa = a;
        else if (a >= first)
            sa = a;
        else if (b >= first)
            sa = first;
        else
            return false;
        // Last shown cell of the range: the scrolled-out middle ends at the fixed part.
        int sb = b;
        // With one fixed cell and the view starting at 5, a range of 0 to 3 shrinks to cell 0,
        // since 1 to 3 are scrolled out. A range of 2 to 7 starts at 5 instead, and 2 to 3 alone
        // shows nothing.
        if (b >= fixed && b < first) sb = fixed - 1;
        if (sb < sa) return false;
        int64_t start = AxisPixel(ax, fixed, first, sa);
        int64_t end = AxisPixel(ax, fixed, first, sb) + std::max(0, ax.Size(sb));
        // A hidden last cell starts after the line of the cell before it; that line is taken off
        // so that the box ends at the visible cell's edge.
        if (ax.Size(sb) < 0 && sb > sa) end -= ax.LineAfter(sb);
        if (start >= extent) return false;
        end = std::min<int64_t>(end, extent);
        // Catches a range that consists of hidden cells, which has no width.
        if (end <= start) return false;
        s = static_cast<int>(start);
        e = static_cast<int>(end);
        (void)this;
        return true;
    };
    TRect r;
    int s = 0, e = 0;
    if (!span(*FCols, FFixedCols, FTopLeft.X, GetClientWidth(), ALeft, ARight, s, e)) return TRect{};
    r.Left = s;
    r.Right = e;
    if (!span(*FRows, FFixedRows, FTopLeft.Y, GetClientHeight(), ATop, ABottom, s, e)) return TRect{};
    r.Top = s;
    r.Bottom = e;
    return r;
}

// A point before the fixed boundary is looked up from cell 0, any other from the first scrolled
// cell: with a boundary of 65, cells 65 pixels apart and the view at 4, pixel 200 is 135 into the
// scrolling part and hits cell 6. A miss in one direction makes both coordinates -1, so callers
// need to test only one.
TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    X = LogicalX(X);
    auto hit = [](const detail::TGridAxis& ax, int fixed, int first, int extent, int p) {
        if (p < 0 || p >= extent) return -1;
        int64_t fb = ax.Offset(fixed);
        int i = p < fb ? ax.IndexAt(0, p) : ax.IndexAt(first, p - fb);
        return i >= ax.Count() ? -1 : i;
    };
    int c = hit(*FCols, FFixedCols, FTopLeft.X, GetClientWidth(), X);
    int r = hit(*FRows, FFixedRows, FTopLeft.Y, GetClientHeight(), Y);
    if (c < 0 || r < 0) return TGridCoord{-1, -1};
    return TGridCoord{c, r};
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

bool TCustomGrid::Sizing(int X, int Y) {
    TGridState state = gsNormal;
    int index = -1, pos = 0, ofs = 0;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    CalcSizingState(X, Y, state, index, pos, ofs, di);
    return state != gsNormal;
}

// ---- Scroll bars -------------------------------------------------------------------------------------------------

void TCustomGrid::UpdateScrollRange() {
    // Setting a bar can change the client size and lead back here, so the flag turns nested calls
    // away while the ranges are being settled.
    if (!HandleAllocated() || FUpdatingScrollRange) return;
    int left = FTopLeft.X, top = FTopLeft.Y;
    {
        TValueHold updating(FUpdatingScrollRange, true);
        HWND h = GetHandle();
        bool horz = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
        bool vert = FScrollBars == ssVertical || FScrollBars == ssBoth;
        // Showing or hiding a bar changes the client area, which changes the ranges: settle in a few rounds.
        for (int round = 0; round < 3; ++round) {
            int cw = GetClientWidth(), ch = GetClientHeight();
            int maxLeft = MaxFirst(*FCols, FFixedCols, cw);
            int maxTop = MaxFirst(*FRows, FFixedRows, ch);
            // A grown client area pulls the top-left back so no empty space shows after the last cell.
            left = std::min(FTopLeft.X, std::max(maxLeft, FFixedCols));
            top = std::min(FTopLeft.Y, std::max(maxTop, FFixedRows));
            auto setBar = [&](int bar, int fixed, int maxFirst, int visible) {
                TScrollInfo si;
                si.fMask = SIF_RANGE | SIF_PAGE;
                si.nMin = 0;
                si.nPage = static_cast<UINT>(std::max(1, visible));
                // A bar's highest position is nMax - nPage + 1. With maxFirst 7, one fixed cell
                // and 3 visible, nMax is 8 and the highest position is 6, which is cell 7 once the
                // fixed cell is added back.
                si.nMax = maxFirst - fixed + static_cast<int>(si.nPage) - 1;
                SetScrollInfo(h, bar, si, true);
            };
            if (horz) setBar(SB_HORZ, FFixedCols, maxLeft, GetVisibleColCount());
            if (vert) setBar(SB_VERT, FFixedRows, maxTop, GetVisibleRowCount());
            // An unchanged client size means that the ranges just set still fit, so another round
            // would give the same result.
            if (cw == GetClientWidth() && ch == GetClientHeight()) break;
        }
    }
    // Done after the flag is released, so that a hook called from MoveTopLeft can update the
    // ranges again. MoveTopLeft sets the bar positions itself, hence the else.
    if (left != FTopLeft.X || top != FTopLeft.Y)
        MoveTopLeft(left, top);
    else
        UpdateScrollPos();
}

void TCustomGrid::UpdateScrollPos() {
    if (!HandleAllocated()) return;
    HWND h = GetHandle();
    // Bar positions count from the first scrolling cell, so 0 stands for FFixedCols;
    // ModifyScrollBar adds the fixed count back.
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) SetScrollPos(h, SB_HORZ, FTopLeft.X - FFixedCols, true);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) SetScrollPos(h, SB_VERT, FTopLeft.Y - FFixedRows, true);
}

// Each scroll code only proposes a new first cell; the clamp at the end keeps it between the fixed
// count and maxFirst, so page and line steps may overshoot freely.
void TCustomGrid::ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos) {
    bool horz = ScrollBar == SB_HORZ;
    const detail::TGridAxis& ax = horz ? *FCols : *FRows;
    int fixed = horz ? FFixedCols : FFixedRows;
    int first = horz ? FTopLeft.X : FTopLeft.Y;
    int maxFirst = MaxFirst(ax, fixed, horz ? GetClientWidth() : GetClientHeight());
    int page = std::max(1, horz ? GetVisibleColCount() : GetVisibleRowCount());
    int n = first;
    switch (ScrollCode) {
    case SB_LINEUP: {
        n = first - 1;
        // Stops at the first scrolling cell even if that one is hidden.
        while (n > fixed && ax.Size(n) < 0)
            --n;
        break;
    }
    case SB_LINEDOWN:
        n = NextVisible(ax, first + 1, 1, fixed);
        break;
    case SB_PAGEUP:
        n = first - page;
        break;
    case SB_PAGEDOWN:
        n = first + page;
        break;
    case SB_THUMBTRACK:
        // Without live tracking the drag is ignored until the thumb is released and
        // SB_THUMBPOSITION arrives.
        if (!FOptions.Contains(goThumbTracking)) return;
        [[fallthrough]];
    case SB_THUMBPOSITION: {
        // The message carries 16 bits of the position; the bar's track position has all of them. Take the track
        // position only when it is the one the message speaks of, so a message sent with a position of its own
        // (not from a thumb drag) is obeyed.
        n = fixed + Pos;
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        // Position 70000 arrives in 16 bits as 4464. The low 16 bits of a track position of 70000
        // are also 4464, so the full value is used.
        if (HandleAllocated() && GetScrollInfo(GetHandle(), ScrollBar, si) && (si.nTrackPos & 0xFFFF) == (Pos & 0xFFFF))
            n = fixed + si.nTrackPos;
        break;
    }
    case SB_TOP:
        n = fixed;
        break;
    case SB_BOTTOM:
        n = maxFirst;
        break;
    default:
        return;
    }
    // The inner max keeps the clamp's upper bound from falling below its lower one.
    n = std::clamp(n, fixed, std::max(fixed, maxFirst));
    if (horz)
        MoveTopLeft(n, FTopLeft.Y);
    else
        MoveTopLeft(FTopLeft.X, n);
}

// ---- Invalidation ------------------------------------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
    // ARect holds cell indexes, not pixels. The window function of the same name is hidden by this
    // method, so it is called with its full namespace.
    if (!HandleAllocated()) return;
    TRect r = BoxRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
    if (r.IsEmpty()) return;
    // Take the lines after the cells along, so focus and selection looks that touch them repaint too.
    r.Right += FGridLineWidth;
    r.Bottom += FGridLineWidth;
    if (UseRightToLeftAlignment()) r = TRect{GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom};
    ::host::InvalidateRect(GetHandle(), &r, false);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
    InvalidateRect(TGridRect{ACol, ARow, ACol, ARow});
}

void TCustomGrid::InvalidateCol(int ACol) {
    if (!HandleAllocated()) return;
    // Starts at row 0, so the column's fixed cells repaint as well.
    InvalidateRect(TGridRect{ACol, 0, ACol, GetRowCount() - 1});
}

void TCustomGrid::InvalidateRow(int ARow) {
    if (!HandleAllocated()) return;
    InvalidateRect(TGridRect{0, ARow, GetColCount() - 1, ARow});
}

void TCustomGrid::InvalidateGrid() {
    Invalidate();
}

// ---- Editor frame ------------------------------------------------------------------------------------------------

bool TCustomGrid::IsActiveControl() {
    // While the user types, the focus sits on the editor rather than on the grid, so both count.
    // The form's active control counts as well, even when the window itself has no focus.
    if (Focused()) return true;
    if (FInplaceEdit != nullptr && FInplaceEdit->Focused()) return true;
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->GetActiveControl() == this) return true;
    return false;
}

void TCustomGrid::SetEditorMode(bool Value) {
    if (!Value) {
        HideEditor();
    } else {
        ShowEditor();
        // UpdateEditor selects the whole text when it loads a cell; editor mode switched on this
        // way starts without that selection.
        if (FInplaceEdit != nullptr) FInplaceEdit->Deselect();
    }
}

void TCustomGrid::ShowEditor() {
    // The flag must be set first, since UpdateEditor and CanEditShow both test it.
    FEditorMode = true;
    UpdateEditor();
}

// Ends editor mode, whereas UpdateEditor may hide the editor and keep the mode. Resetting the cell
// to -1 makes the next show load the contents afresh.
void TCustomGrid::HideEditor() {
    FEditorMode = false;
    if (FInplaceEdit == nullptr) return;
    FInplaceCol = FInplaceRow = -1;
    FInplaceEdit->Hide();
}

// No cell has index -1, so UpdateEditor sees a different cell and reloads the text even though the
// current cell is the same.
void TCustomGrid::InvalidateEditor() {
    FInplaceCol = FInplaceRow = -1;
    UpdateEditor();
}

void TCustomGrid::InvalidateEditorRect() {
    if (FInplaceEdit != nullptr && FInplaceEdit->GetVisible()) FInplaceEdit->Invalidate();
}

// Brings the editor in line with the current cell, creating it on first use. It can be called
// after any change, as it does nothing outside editor mode.
void TCustomGrid::UpdateEditor() {
    if (FEditorMode && !CanEditShow()) {
        // The editor hides while it may not show (another cell, options), but editor mode stays on.
        if (FInplaceEdit != nullptr && FInplaceEdit->GetVisible()) {
            FInplaceCol = FInplaceRow = -1;
            FInplaceEdit->Hide();
        }
        return;
    }
    if (!FEditorMode) return;
    if (FInplaceEdit == nullptr) {
        FInplaceEdit = CreateEditor();
        // A descendant's CreateEditor may return null, which leaves the grid without an editor.
        if (FInplaceEdit == nullptr) return;
        FreeNotification(FInplaceEdit);
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->SetParent(this);
    }
    // The contents are loaded only when the editor changes cells. After a scroll or a width change
    // on the same cell it is merely moved, so its text and selection are not reset.
    bool reload = FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y;
    if (reload) {
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->UpdateContents();
    }
    TRect r = CellRect(FCurrent.X, FCurrent.Y);
    // The cell is scrolled out. FInplaceCol and FInplaceRow keep their values, so when the cell
    // returns the editor reappears without a reload.
    if (r.IsEmpty()) {
        FInplaceEdit->Hide();
        return;
    }
    if (UseRightToLeftAlignment()) r = TRect{GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom};
    FInplaceEdit->Move(r);
    if (reload) FInplaceEdit->SelectAll();
}

// ---- Defaults of the hooks ----------------------------------------------------------------------------------------

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}
// An override that returns false stops MoveCurrent before anything changes.
bool TCustomGrid::SelectCell(int, int) {
    return true;
}

// Needs editing allowed, no row selection, editor mode, a running grid and a window. Unless
// goAlwaysShowEditor is set, the grid or its editor must also be active, so the editor disappears
// when the user goes elsewhere.
bool TCustomGrid::CanEditShow() {
    TGridOptions o = FOptions;
    return o.Contains(goEditing) && !o.Contains(goRowSelect) && FEditorMode && !DesignMode() && HandleAllocated() &&
           (o.Contains(goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGrid::CanEditAcceptKey(TChar) {
    return true;
}
bool TCustomGrid::CanEditModify() {
    return true;
}
bool TCustomGrid::CanGridAcceptKey(WORD, TShiftState) {
    return true;
}
std::string TCustomGrid::GetEditText(int, int) {
    return {};
}
void TCustomGrid::SetEditText(int, int, const std::string&) {}
std::string TCustomGrid::GetEditMask(int, int) {
    return {};
}
int TCustomGrid::GetEditLimit() {
    return 0;
}
TEditStyle TCustomGrid::GetEditStyle(int, int) {
    return esSimple;
}

TInplaceEdit* TCustomGrid::CreateEditor() {
#ifndef ORV_HOST_V5
    return new TInplaceEditList(this);
#else
    return new TInplaceEdit(this);
#endif
}

void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

// Moves the editor along with its scrolled cell; an override that does not call this leaves the
// editor where it was.
void TCustomGrid::TopLeftChanged() {
    if (FEditorMode && FInplaceEdit != nullptr) UpdateEditor();
}

// The width setters leave the scroll range to this hook, so an override has to call it or the bars
// keep their old range.
void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    if (FEditorMode && FInplaceEdit != nullptr) UpdateEditor();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    if (FEditorMode && FInplaceEdit != nullptr) UpdateEditor();
}

bool TCustomGrid::BeginColumnDrag(int&, int&, const TPoint&) {
    return true;
}
bool TCustomGrid::CheckColumnDrag(int&, int&, const TPoint&) {
    return true;
}
bool TCustomGrid::EndColumnDrag(int&, int&, const TPoint&) {
    return true;
}
bool TCustomGrid::BeginRowDrag(int&, int&, const TPoint&) {
    return true;
}
bool TCustomGrid::CheckRowDrag(int&, int&, const TPoint&) {
    return true;
}
bool TCustomGrid::EndRowDrag(int&, int&, const TPoint&) {
    return true;
}

void TCustomGrid::TimedScroll(TScrollDirections Direction) {
    int left = FTopLeft.X, top = FTopLeft.Y;
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int maxLeft = std::max(FFixedCols, MaxFirst(*FCols, FFixedCols, GetClientWidth()));
    int maxTop = std::max(FFixedRows, MaxFirst(*FRows, FFixedRows, GetClientHeight()));
    // One shown cell in each direction: hidden cells are stepped over, so neither the top-left nor the current cell
    // lands on one.
    auto back = [](const detail::TGridAxis& Axis, int First, int Fixed) {
        int i = First - 1;
        while (i > Fixed && Axis.Size(i) < 0)
            --i;
        // If the cells before First are hidden down to the fixed ones, the view stays where it is.
        return Axis.Size(i) < 0 ? First : i;
    };
    if (Direction.Contains(sdLeft) && left > FFixedCols) left = back(*FCols, left, FFixedCols);
    if (Direction.Contains(sdRight) && left < maxLeft)
        left = std::min(maxLeft, NextVisible(*FCols, left + 1, 1, FFixedCols));
    if (Direction.Contains(sdUp) && top > FFixedRows) top = back(*FRows, top, FFixedRows);
    if (Direction.Contains(sdDown) && top < maxTop) top = std::min(maxTop, NextVisible(*FRows, top + 1, 1, FFixedRows));
    // At the end of the range nothing scrolls, and the current cell is left alone too.
    if (left == FTopLeft.X && top == FTopLeft.Y) return;
    MoveTopLeft(left, top);
    // The current cell follows the pointer out of the edge while selecting.
    if (FGridState == gsSelecting) {
        TGridCoord c = FCurrent;
        if (Direction.Contains(sdLeft)) c.X = std::max(FFixedCols, left);
        // di was taken before the scroll, so this is the first column that was not wholly visible
        // then: if 6 was the last whole one, the selection now reaches 7.
        if (Direction.Contains(sdRight)) c.X = std::min(GetColCount() - 1, di.Horz.LastFullVisibleCell + 1);
        if (Direction.Contains(sdUp)) c.Y = std::max(FFixedRows, top);
        if (Direction.Contains(sdDown)) c.Y = std::min(GetRowCount() - 1, di.Vert.LastFullVisibleCell + 1);
        // With ranges allowed the anchor stays and the selection grows towards the pointer;
        // otherwise the anchor goes along. Show is false because the view has already moved its
        // one step and must not jump further.
        if (FOptions.Contains(goRangeSelect))
            MoveCurrent(c.X, c.Y, false, false);
        else
            MoveCurrent(c.X, c.Y, true, false);
    }
}

} // namespace host
