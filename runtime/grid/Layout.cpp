// The grid's layout: the update and layout locks, deferred layouts, InternalLayout, row counts, heights and the
// geometry of title and header cells.
//
// Call flow
//   LayoutChanged ── AcquireLayoutLock ── BeginLayout
//                 └─ EndLayout (outermost) ── InternalLayout ── DropPendingMessage(CM_DEFERLAYOUT)
//                                         │                 ├─ BindColumns          (column model topic)
//                                         │                 ├─ UpdateRowCount
//                                         │                 ├─ LayoutHeights
//                                         │                 ├─ UpdateRowCount
//                                         │                 ├─ UpdateScrollBar, SetColumnAttributes, UpdateActive
//                                         │                 └─ Invalidate
//                                         └─ Columns.EndUpdate (its Update(nil) is refused: locks still held)
//   DeferLayout ── PostMessage(CM_DEFERLAYOUT) ── CancelLayout
//   CMDeferLayout ── AcquireLayoutLock ? EndLayout : post again
//   RowHeightsChanged ── SetLinesCount (user-sized row) ── LayoutChanged
//
// The invariants are listed at the top of OrvDBGrid.h.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/Messages.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"
#include "host/db/Fields.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h" // the unit routines defined here (DropPendingMessage, RaiseGridOperationError)
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// ---------------------------------------------------------------------------------------------------------------
// Unit routines
// ---------------------------------------------------------------------------------------------------------------

void DropPendingMessage(host::HWND Wnd, host::UINT Msg) {
    host::TMsg M;
    if (host::PeekMessage(M, Wnd, Msg, Msg, host::PM_REMOVE) && M.message == host::WM_QUIT)
        host::PostQuitMessage(static_cast<int>(M.wParam));
}

[[noreturn]] void RaiseGridOperationError(const std::string& S) {
    throw host::EInvalidGridOperation(S);
}

// ---------------------------------------------------------------------------------------------------------------
// Locks
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::BeginUpdate() {
    ++FUpdateLock;
}

void TOrvCustomDBGrid::EndUpdate() {
    if (FUpdateLock > 0) --FUpdateLock;
}

void TOrvCustomDBGrid::BeginLayout() {
    BeginUpdate();
    if (FLayoutLock == 0 && FColumns) FColumns->BeginUpdate();
    ++FLayoutLock;
}

// Both closes release one level and its update lock whatever the layout did (invariant 5). The outermost level
// closes the collection's bracket first; that close cannot raise, as the layout it asks for is refused while the
// level is still held (invariant 3).

void TOrvCustomDBGrid::EndLayout() {
    if (FLayoutLock == 0) return;
    const bool Outermost = FLayoutLock == 1;
    {
        host::TScopeGuard Release([this] {
            --FLayoutLock;
            EndUpdate();
        });
        if (!Outermost) return;
        host::TScopeGuard CloseColumns([this] {
            if (FColumns) FColumns->EndUpdate();
        });
        InternalLayout();
    }
#ifndef NDEBUG
    // Every lock of the bracket is back: the layout must have left the grid whole.
    CheckConsistency();
#endif
}

void TOrvCustomDBGrid::CancelLayout() {
    if (FLayoutLock == 0) return;
    host::TScopeGuard Release([this] {
        --FLayoutLock;
        EndUpdate();
    });
    if (FLayoutLock == 1 && FColumns) FColumns->EndUpdate();
}

bool TOrvCustomDBGrid::AcquireLayoutLock() {
    if (FUpdateLock != 0 || FLayoutLock != 0) return false;
    BeginLayout();
    return true;
}

void TOrvCustomDBGrid::LayoutChanged() {
    if (IsDestroying()) return;
    if (AcquireLayoutLock()) EndLayout();
}

void TOrvCustomDBGrid::PostDeferLayout() {
    if (!HandleAllocated()) return;
    host::TMsg M;
    if (!host::PeekMessage(M, FHandle, CM_DEFERLAYOUT, CM_DEFERLAYOUT, host::PM_NOREMOVE))
        host::PostMessage(FHandle, CM_DEFERLAYOUT, 0, 0);
}

void TOrvCustomDBGrid::DeferLayout() {
    PostDeferLayout();
    CancelLayout();
}

void TOrvCustomDBGrid::CMDeferLayout(host::TMessage& Message) {
    (void)Message;
    host::TCounterHold<int> Hold(FRowCountHold);
    if (AcquireLayoutLock()) EndLayout();
    // Someone else holds a lock (a message loop ran inside a layout): post again, but leave that holder's lock
    // alone; cancelling it here would let its own EndLayout close a bracket it never owned.
    else
        PostDeferLayout();
}

// ---------------------------------------------------------------------------------------------------------------
// InternalLayout and row counts
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::InternalLayout() {
    if (IsLoading() || IsDestroying()) return;
    if (HandleAllocated()) DropPendingMessage(FHandle, CM_DEFERLAYOUT);
    BindColumns();
    UpdateRowCount();
    LayoutHeights();
    UpdateRowCount();
    UpdateScrollBar();
    SetColumnAttributes();
    UpdateActive();
    Invalidate();
    ++FLayoutCount;
}

void TOrvCustomDBGrid::UpdateRowCount() {
    if (RowScrollMode() && FRowCountHold > 0) return;
    const int OldRowCount = GetRowCount();
    if (GetRowCount() <= FTitleOffset) SetRowCount(FTitleOffset + 1);
    SetFixedRows(FTitleOffset);
    TOrvGridDataLink* Link = FDataLink.get();
    if (Link != nullptr && Link->GetActive() && Link->GetRecordCount() > 0 && HandleAllocated()) {
        // Measure the rows that fit with a row count that cannot be the limit, then size the link's buffer to it;
        // the dataset then holds only that many records, whatever the table's size.
        SetRowCount(1000);
        Link->SetBufferCount(std::max(1, GetVisibleRowCount()));
        SetRowCount(Link->GetRecordCount() + FTitleOffset);
        if (FOptions.Contains(dgRowSelect)) SetTopRow(GetFixedRows());
        UpdateActive();
    } else {
        SetRowCount(FTitleOffset + 1);
    }
    if (GetRowCount() != OldRowCount) Invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Heights
// ---------------------------------------------------------------------------------------------------------------

int TOrvCustomDBGrid::TextLineHeight(host::TFont* Font) {
    host::TCanvas* C = GetCanvas();
    C->SetFont(Font);
    return C->TextHeight("Wg");
}

void TOrvCustomDBGrid::LayoutHeights() {
    const int T = TextLineHeight(GetFont());
    FDataTextHeight = T;
    int DefaultHeight = T * FLinesCount + FGridStyle->GetDataRowSpace();
    if (FOptions.Contains(dgRowLines)) DefaultHeight += GetGridLineWidth();
    // The first height a grid gets is where it starts, not a resize to report.
    if (FLastRowResizeHeight == 0) FLastRowResizeHeight = DefaultHeight;
    SetDefaultRowHeight(DefaultHeight);

    FHeaderRowCount = 0;
    FHeaderHeight = 0;
    if (FOptions.Contains(dgTitles) && FTitleOffset > 0) {
        const int Count = FColumns->Count();
        if (FOptions.Contains(dgTitleHeaders)) {
            FHeaderHeight = TextLineHeight(FHeaderFont.get()) * FHeaderLinesCount + FGridStyle->GetHeaderRowSpace() +
                            GetRowLineWidth();
            for (int I = 0; I < Count; ++I)
                FHeaderRowCount = std::max(FHeaderRowCount, FColumns->GetColumn(I)->GetTitle()->GetHeaderRowCount());
        }
        std::vector<int> Heights(static_cast<size_t>(FTitleOffset), 0);
        for (int I = 0; I < Count; ++I) {
            TOrvColumn* Column = FColumns->GetColumn(I);
            const int D = Column->Depth();
            if (D >= FTitleOffset) continue;
            TOrvColumnTitle* Title = Column->GetTitle();
            int H = TextLineHeight(Title->GetFont()) * FTitleLinesCount + FGridStyle->GetTitleRowSpace();
            // An object column leaves room for its expand button.
            if (Column->GetExpandable()) H = std::max(H, host::GetSystemMetrics(host::SM_CYHSCROLL));
            if (D == 0 || Title->GetHeaderRowCount() > 0) H += FHeaderRowCount * FHeaderHeight;
            Heights[static_cast<size_t>(D)] = std::max(Heights[static_cast<size_t>(D)], H);
        }
        const int Fallback = TextLineHeight(FTitleFont.get()) + FGridStyle->GetTitleRowSpace();
        for (int R = 0; R < FTitleOffset; ++R)
            SetRowHeights(R, Heights[static_cast<size_t>(R)] > 0 ? Heights[static_cast<size_t>(R)] : Fallback);
    }
    FHeightsRecomputed = true;
}

void TOrvCustomDBGrid::RowHeightsChanged() {
    host::TCustomGrid::RowHeightsChanged();
    const int OldLeftCol = GetLeftCol();
    // A layout lock is taken only when none is held (AcquireLayoutLock).
    if (FUpdateLock == 0 && FLayoutLock == 0) {
        TLayoutBracket Layout(this);
        const int T = FDataTextHeight > 0 ? FDataTextHeight : TextLineHeight(GetFont());
        const int Default = GetDefaultRowHeight();
        for (int R = FTitleOffset; R < GetRowCount(); ++R) {
            const int H = GetRowHeights(R);
            if (H == Default) continue;
            SetLinesCount(std::max(0, H - GetRowLineWidth() - T / 2 - 3) / T + 1);
            break;
        }
        Layout.Commit();
    }
    if (RowScrollMode()) SetLeftCol(OldLeftCol);
    InvalidateEditor();
    const int Default = GetDefaultRowHeight();
    if (std::abs(Default - FLastRowResizeHeight) > GetGridLineWidth() && FHeightsRecomputed) {
        FLastRowResizeHeight = Default;
        FHeightsRecomputed = false;
        if (OnRowResize) OnRowResize(this);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Line counts
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::SetLinesCount(int Value) {
    if (Value < 0) return;
    if (Value == 0) Value = 1;
    if (Value < FLinesCountMin)
        Value = FLinesCountMin;
    else if (FLinesCountMax != -1 && Value > FLinesCountMax)
        Value = FLinesCountMax;
    if (Value == FLinesCount) return;
    FLinesCount = Value;
    RowHeightsChanged();
    LayoutChanged();
}

void TOrvCustomDBGrid::SetLinesCountMin(int Value) {
    if (Value < 0) return;
    if (Value == 0) Value = 1;
    if (FLinesCountMax != -1 && Value > FLinesCountMax) Value = FLinesCountMax;
    if (Value == FLinesCountMin) return;
    FLinesCountMin = Value;
    if (FLinesCount < FLinesCountMin) SetLinesCount(FLinesCountMin);
    LayoutChanged();
}

void TOrvCustomDBGrid::SetLinesCountMax(int Value) {
    if (Value < -1) return;
    if (Value != -1 && Value < FLinesCountMin) Value = FLinesCountMin;
    if (Value == FLinesCountMax) return;
    FLinesCountMax = Value;
    if (FLinesCountMax != -1 && FLinesCount > FLinesCountMax) SetLinesCount(FLinesCountMax);
    LayoutChanged();
}

void TOrvCustomDBGrid::SetTitleLinesCount(int Value) {
    if (Value <= 0) Value = 1;
    if (Value == FTitleLinesCount) return;
    FTitleLinesCount = Value;
    if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TOrvCustomDBGrid::SetHeaderLinesCount(int Value) {
    if (Value <= 0) Value = 1;
    if (Value == FHeaderLinesCount) return;
    FHeaderLinesCount = Value;
    if (FOptions.Contains(dgTitles) && FOptions.Contains(dgTitleHeaders)) LayoutChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Metrics
// ---------------------------------------------------------------------------------------------------------------

int TOrvCustomDBGrid::GetRowLineWidth() const {
    return FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0;
}
int TOrvCustomDBGrid::GetColLineWidth() const {
    return FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0;
}
int TOrvCustomDBGrid::GetRowHeight() const {
    return GetDefaultRowHeight() + GetRowLineWidth();
}

int TOrvCustomDBGrid::GetTitleHeight() const {
    if (FTitleOffset == 0) return 0;
    return (GetRowHeights(0) + GetRowLineWidth()) * FTitleOffset;
}

int TOrvCustomDBGrid::GetScrollBarHeight() const {
    if (!HandleAllocated()) return 0;
    const host::TScrollStyle Bars = host::TCustomGrid::GetScrollBars();
    if (Bars != host::ssHorizontal && Bars != host::ssBoth) return 0;
    // A bar whose page covers its range hides itself: it takes no room then.
    host::TScrollInfo Info;
    Info.fMask = host::SIF_RANGE;
    if (!host::GetScrollInfo(FHandle, host::SB_HORZ, Info) || Info.nMin == Info.nMax) return 0;
    if (!host::IsScrollBarVisible(FHandle, host::SB_HORZ)) return 0;
    return host::GetSystemMetrics(host::SM_CYHSCROLL);
}

int TOrvCustomDBGrid::GetScrollBarWidth() const {
    if (!HandleAllocated()) return 0;
    if (FScrollBars != host::ssVertical && FScrollBars != host::ssBoth) return 0;
    host::TScrollInfo Info;
    Info.fMask = host::SIF_RANGE;
    if (!host::GetScrollInfo(FHandle, host::SB_VERT, Info) || Info.nMin == Info.nMax) return 0;
    if (!host::IsScrollBarVisible(FHandle, host::SB_VERT)) return 0;
    return host::GetSystemMetrics(host::SM_CXVSCROLL);
}

void TOrvCustomDBGrid::InvalidateTitles() {
    if (!HandleAllocated() || !FOptions.Contains(dgTitles) || FTitleOffset == 0) return;
    host::TRect R = host::Rect(0, 0, GetClientWidth(), 0);
    for (int Row = 0; Row < FTitleOffset; ++Row)
        R.Bottom += GetRowHeights(Row) + GetRowLineWidth();
    host::InvalidateRect(FHandle, &R, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Title and header geometry
// ---------------------------------------------------------------------------------------------------------------

TOrvColumn* TOrvCustomDBGrid::ColumnAtDepth(TOrvColumn* Column, int Depth) {
    while (Column != nullptr && Depth < Column->Depth())
        Column = Column->GetParentColumn();
    return Column;
}

host::TRect TOrvCustomDBGrid::CalcTitleRect(TOrvColumn* Column, int Row, TOrvColumn*& MasterCol) {
    MasterCol = ColumnAtDepth(Column, Row);
    if (MasterCol == nullptr) return host::TRect{};
    const int C = DataToRawColumn(MasterCol->GetIndex());
    const int LeftCol = GetLeftCol();
    host::TRect R;
    int StartRow = MasterCol->Depth();
    if (C >= LeftCol || C < FIndicatorOffset + FFixedCols) {
        R = CellRect(C, StartRow);
    } else {
        StartRow = std::min(Row, Column->Depth());
        R = CellRect(LeftCol, StartRow);
    }
    // An expanded master column has no cell of its own (its raw column is hidden, and the base grid gives hidden
    // cells an empty rectangle): the title then starts at the first of the master's columns that shows, whichever
    // of them asks, so that all of them share one title rectangle.
    bool Empty = R.Right == 0 && R.Left == 0;
    const bool Mirrored = UseRightToLeftAlignment() && GetCanvas()->GetCanvasOrientation() != host::coRightToLeft;
    const int Count = FColumns->Count();
    for (int I = Empty ? MasterCol->GetIndex() : Column->GetIndex(); I < Count; ++I) {
        if (ColumnAtDepth(FColumns->GetColumn(I), Row) != MasterCol) break;
        const host::TRect Cell = CellRect(DataToRawColumn(I), Row);
        if (Empty) {
            if (Cell.Right == 0) continue; // hidden: look further
            const host::TRect Top = CellRect(DataToRawColumn(I), StartRow);
            R = host::Rect(Cell.Left, Top.Top, Cell.Right, Top.Bottom);
            Empty = false;
            continue;
        }
        if (!Mirrored) {
            if (Cell.Right == 0) break;
            R.Right = std::max(R.Right, Cell.Right);
        } else {
            if (Cell.Left >= GetClientWidth()) break;
            R.Left = Cell.Left;
        }
    }
    const int Fixed = GetFixedRows();
    if (Column->Depth() <= Row && Column->Depth() < Fixed - 1) {
        // The title reaches down through the remaining title rows.
        const int LineWidth = GetRowLineWidth();
        int Bottom = 0;
        for (int Y = 0; Y < Fixed; ++Y)
            Bottom += GetRowHeights(Y) + LineWidth;
        R.Bottom = Bottom - LineWidth;
    }
    if (R.Right - R.Left < Column->GetWidth()) R.Right = R.Left + Column->GetWidth();
    return R;
}

host::TRect TOrvCustomDBGrid::HeaderRect(TOrvColumn* Column, int Level, const host::TRect& CellRect,
                                         host::TRect& VisibleRect) {
    host::TRect R = CellRect;
    R.Top = CellRect.Top + FHeaderHeight * Level;
    R.Bottom = R.Top + FHeaderHeight;
    VisibleRect = R;
    const int S = GetLeftCol() - FIndicatorOffset;
    const bool ColumnSide = S <= Column->GetExpandIndex();
    auto SameSide = [&](int Index) { return (S <= Index) == ColumnSide; };
    const int LineWidth = GetColLineWidth();
    for (TOrvColumn* N = Column->GetTitle()->HeaderLeft(Level); N != nullptr; N = N->GetTitle()->HeaderLeft(Level)) {
        R.Left -= N->GetExpandWidth();
        if (N->GetExpanded()) {
            for (int J = N->GetExpandIndex(); J > N->GetIndex(); --J) {
                TOrvColumn* X = FColumns->GetColumn(J);
                if (!X->GetExpanded() && SameSide(J)) VisibleRect.Left -= X->GetWidth() + LineWidth;
            }
        } else if (SameSide(N->GetIndex())) {
            VisibleRect.Left -= N->GetWidth() + LineWidth;
        }
    }
    for (TOrvColumn* N = Column->GetTitle()->HeaderRight(Level); N != nullptr; N = N->GetTitle()->HeaderRight(Level)) {
        R.Right += N->GetExpandWidth();
        if (SameSide(N->GetIndex())) VisibleRect.Right += N->GetExpandWidth();
    }
    return R;
}

int TOrvCustomDBGrid::HeaderRow(int Y, TOrvColumn* Column) {
    if (Column == nullptr || !FOptions.Contains(dgTitleHeaders)) return -1;
    const host::TRect Cell = CellRect(DataToRawColumn(Column->GetIndex()), Column->Depth());
    const int DY = Y - Cell.Top;
    if (DY >= 0 && DY < Column->GetTitle()->GetHeaderRowCount() * FHeaderHeight) return DY / FHeaderHeight;
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Column attributes
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The lookup rule: read-only fields are not editable, plain fields are, lookup fields are when their key field
// exists and is writable.
bool FieldEditable(host::TField* Field) {
    if (Field->GetReadOnly()) return false;
    if (Field->GetFieldKind() != host::fkLookup) return true;
    host::TDataSet* DataSet = Field->GetDataSet();
    host::TField* Key = DataSet != nullptr ? DataSet->FindField(Field->GetKeyFields()) : nullptr;
    return Key != nullptr && !Key->GetReadOnly();
}

} // namespace

void TOrvCustomDBGrid::SetColumnAttributes() {
    const bool Active = FDataLink != nullptr && FDataLink->GetActive();
    const int Count = FColumns->Count();
    std::vector<int> Widths;
    Widths.reserve(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I) {
        TOrvColumn* Column = FColumns->GetColumn(I);
        bool Stop = Column->GetShowing() && !Column->GetReadOnly() && Active;
        if (Stop) {
            host::TField* Field = Column->GetField();
            Stop = Field != nullptr && Field->GetFieldKind() != host::fkCalculated && FieldEditable(Field);
        }
        SetTabStops(DataToRawColumn(I), Stop);
        Widths.push_back(Column->GetWidth());
    }
    // All widths in one change: one per column would rebuild the base grid's axis each time.
    if (Count > 0) SetColWidthsFrom(DataToRawColumn(0), Widths);
    if (FOptions.Contains(dgIndicator)) SetColWidths(0, FIndicatorWidth);
}

} // namespace orv
