// Scrolling and record position: how the grid follows the dataset's moves and moves it (scroll bar, wheel, timed
// scrolling), the record number and count it reports, the position bracket of bulk operations and the horizontal
// side (left column, OnColumnScroll, the ScrollBars setting's vertical part).
//
// The grid never holds all records: its data rows are the data link's buffered records. A move of the dataset
// arrives as Scroll(Distance), the distance the buffer window moved; the grid then moves its current row onto the
// link's active record, shifts the pixels of the data rows by Distance rows and repaints only what was uncovered
// and the rows whose look changed (old and new current row, the indicator arrow).
//
// The vertical scroll bar is never the base grid's: UpdateScrollBar sets it from RecNo and RecordCount (or from
// the grid's own count with dgForceSequence, or to a three-stop bar top/middle/bottom for datasets without record
// numbers) and only when one of its values changed.
//
// Invariants
//  1. The position lock nests; only the outermost DisablePosition saves and the outermost EnablePosition restores,
//     and only on the dataset whose controls it disabled.
//  2. The row-count hold raised by a scroll message or EnablePosition is lowered again, also when the dataset
//     raises.
//  3. FSequenceNumber and FSequenceCount mean something only while ForcedSequence holds.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "host/Messages.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"
#include "host/win/User.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// ---------------------------------------------------------------------------------------------------------------
// Following the dataset
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::Scroll(int Distance) {
    if (!HandleAllocated()) return;
    const host::HWND Wnd = GetHandle();
    const int LastCol = GetColCount() - 1;
    const int OldRow = GetRow();
    const host::TRect OldRect = BoxRect(0, OldRow, LastCol, OldRow);
    if (FDataLink->GetActiveRecord() >= GetRowCount() - FTitleOffset) UpdateRowCount();
    UpdateActive();
    SetupRecNumber(FSequenceNumber + Distance + GetRow() - OldRow);
    UpdateScrollBar();
    const host::TRect NewRect = BoxRect(0, GetRow(), LastCol, GetRow());
    // Both current rows repaint whole; nothing else is pending for the old one.
    host::ValidateRect(Wnd, &OldRect);
    host::InvalidateRect(Wnd, &OldRect, false);
    host::InvalidateRect(Wnd, &NewRect, false);
    if (Distance != 0) {
        HideEditor();
        auto ShowAgain = [this] {
            if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
        };
        {
            auto ShowOnFailure = host::CloseOnFailure(ShowAgain);
            if (InvalidateTile(idTileCol)) {
                // Images tiled along the columns must be laid again from the top: the whole grid repaints.
            } else if (std::abs(Distance) > GetVisibleRowCount()) {
                InvalidateGrid();
            } else {
                const int RowPitch =
                    GetDefaultRowHeight() + (host::TCustomGrid::GetOptions().Contains(host::goHorzLine)
                                                 ? GetGridLineWidth()
                                                 : 0);
                if (FOptions.Contains(dgIndicator) && FIndicatorRow >= 0) InvalidateCell(0, FIndicatorRow);
                // The data rows move by whole rows; only the uncovered ones are painted again.
                const host::TRect Area = BoxRect(0, FTitleOffset, LastCol, 1000);
                host::ScrollWindowEx(Wnd, 0, -RowPitch * Distance, &Area, &Area, nullptr, nullptr,
                                     host::SW_INVALIDATE);
                if (FOptions.Contains(dgIndicator)) InvalidateCell(0, GetRow());
            }
        }
        ShowAgain();
    }
    if (FUpdateLock == 0) Update();
#ifndef NDEBUG
    CheckConsistency();
#endif
}

void TOrvCustomDBGrid::UpdateActive() {
    if (FDataLink == nullptr || !FDataLink->GetActive() || FHandle == 0 || IsLoading()) return;
    const int NewRow = FTitleOffset + FDataLink->GetActiveRecord();
    // A row beyond the row count waits for the next row-count update (held in row-scroll mode).
    if (NewRow != GetRow() && NewRow < GetRowCount()) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        MoveColRow(GetCol(), NewRow, false, false);
        InvalidateEditor();
    }
    // No reload of the editor's text here: every way its record or value changes reloads it already (RecordChanged,
    // DataChanged's own InvalidateEditor, Scroll's hide and show, the move above), and inside a layout, where this
    // also runs, a reload could only hide the editor.
}

// ---------------------------------------------------------------------------------------------------------------
// The vertical scroll bar
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::UpdateScrollBar() {
    if (FScrollBars != host::ssVertical && FScrollBars != host::ssBoth) return;
    if (FDataLink == nullptr || !FDataLink->GetActive() || FHandle == 0) return;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    host::TScrollInfo Old;
    Old.fMask = host::SIF_ALL;
    host::GetScrollInfo(FHandle, host::SB_VERT, Old);
    host::TScrollInfo New = Old;
    const bool Browsing = DataSet->GetState() < host::dsInsert;
    const unsigned Page = static_cast<unsigned>(std::max(0, GetVisibleRowCount()));
    // Records that all show on one page give a thumb over the whole track: the page counts only the rows there
    // are, so the usual range (count + page - 1) would draw five rows of five as a thumb half the track long.
    auto Range = [Page](int Count) {
        return Count <= static_cast<int>(Page) ? static_cast<int>(Page) : Count + static_cast<int>(Page) - 1;
    };
    if (ForcedSequence()) {
        New.nMin = 1;
        New.nPage = Page;
        New.nMax = Range(FSequenceCount);
        if (Browsing) {
            // The ends pin the counted number: moves there may have been clipped by the dataset.
            if (FDataLink->GetBOF())
                FSequenceNumber = std::min(1, FSequenceCount);
            else if (FDataLink->GetEOF())
                FSequenceNumber = FSequenceCount;
            New.nPos = FSequenceNumber;
        }
    } else if (DataSet->IsSequenced()) {
        New.nMin = 1;
        New.nPage = Page;
        New.nMax = Range(DataSet->GetRecordCount());
        if (Browsing) New.nPos = DataSet->GetRecNo();
    } else {
        // Without record numbers the thumb only says top, middle or bottom.
        New.nMin = 0;
        New.nPage = 0;
        New.nMax = 4;
        New.nPos = FDataLink->GetBOF() ? 0 : FDataLink->GetEOF() ? 4 : 2;
    }
    if (New.nMin == Old.nMin && New.nMax == Old.nMax && New.nPage == Old.nPage && New.nPos == Old.nPos) return;
    New.fMask = host::SIF_ALL;
    host::SetScrollInfo(FHandle, host::SB_VERT, New, true);
}

void TOrvCustomDBGrid::WMVScroll(host::TMessage& Message) {
    if (!AcquireFocus()) return;
    host::TCounterHold<int> Hold(FRowCountHold);
    if (!FDataLink->GetActive()) return;
    const host::TWMScroll Msg(Message);
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    auto Thumb = [&] {
        host::TScrollInfo Info;
        Info.fMask = host::SIF_ALL;
        host::GetScrollInfo(FHandle, host::SB_VERT, Info);
        // The message carries only 16 bits of position; the track position is the thumb's whole one.
        const int T = Info.nTrackPos;
        if (ForcedSequence()) {
            if (T <= 1)
                DataSet->First();
            else if (T < GetRecCount())
                SetRecNumber(T);
            else
                DataSet->Last();
        } else if (DataSet->IsSequenced()) {
            if (T <= 1)
                DataSet->First();
            else if (T < DataSet->GetRecordCount())
                DataSet->SetRecNo(T);
            else
                DataSet->Last();
        } else {
            switch (Msg.Pos()) {
            case 0: DataSet->First(); break;
            case 1: FDataLink->MoveBy(-GetVisibleRowCount()); break;
            case 3: FDataLink->MoveBy(GetVisibleRowCount()); break;
            case 4: DataSet->Last(); break;
            default: break;
            }
        }
    };
    switch (Msg.ScrollCode()) {
    case host::SB_LINEUP: FDataLink->MoveBy(-FDataLink->GetActiveRecord() - 1); break;
    case host::SB_LINEDOWN: FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord()); break;
    case host::SB_PAGEUP: FDataLink->MoveBy(-GetVisibleRowCount()); break;
    case host::SB_PAGEDOWN: FDataLink->MoveBy(GetVisibleRowCount()); break;
    case host::SB_THUMBPOSITION: Thumb(); break;
    case host::SB_THUMBTRACK:
        if (FOptions.Contains(dgThumbTracking)) Thumb();
        break;
    case host::SB_TOP: DataSet->First(); break;
    case host::SB_BOTTOM: DataSet->Last(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Wheel and timed scrolling
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::WheelStep(int Direction) {
    if (!FDataLink->GetActive()) return;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    if (DataSet->GetState() == host::dsInsert && !DataSet->GetModified() && !FDataLink->IsModified()) {
        // An untouched new row: the wheel away from it drops it instead of moving.
        if (Direction > 0) {
            if (!FDataLink->GetEOF()) DataSet->Cancel();
            return;
        }
        if (FDataLink->GetEOF()) {
            DataSet->Cancel();
            return;
        }
    }
    DataSet->CheckBrowseMode();
    // The new record stays current, on the old record's screen row, also after a failed move.
    DisablePosition();
    {
        auto KeepOnFailure = host::CloseOnFailure([this] { EnablePosition(true); });
        const int Moved = FDataLink->MoveBy(Direction);
        SetupRecNumber(FSequenceNumber + Moved);
    }
    EnablePosition(true);
}

bool TOrvCustomDBGrid::DoMouseWheelDown(host::TShiftState Shift, host::TPoint MousePos) {
    FHintState = 0; // each notch, also one a descendant steps itself, ends the hint that was up
    // An application handler that takes the notch leaves the dataset alone.
    if (!host::TCustomControl::DoMouseWheelDown(Shift, MousePos)) WheelStep(1);
    return true;
}

bool TOrvCustomDBGrid::DoMouseWheelUp(host::TShiftState Shift, host::TPoint MousePos) {
    FHintState = 0;
    if (!host::TCustomControl::DoMouseWheelUp(Shift, MousePos)) WheelStep(-1);
    return true;
}

void TOrvCustomDBGrid::TimedScroll(host::TScrollDirections Direction) {
    if (!FDataLink->GetActive()) return;
    if (Direction.Contains(host::sdUp)) {
        FDataLink->MoveBy(-FDataLink->GetActiveRecord() - 1);
        Direction.Exclude(host::sdUp);
    }
    if (Direction.Contains(host::sdDown)) {
        FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord());
        Direction.Exclude(host::sdDown);
    }
    if (Direction.Contains(host::sdLeft) || Direction.Contains(host::sdRight)) TCustomGrid::TimedScroll(Direction);
}

// ---------------------------------------------------------------------------------------------------------------
// Record number and count
// ---------------------------------------------------------------------------------------------------------------

bool TOrvCustomDBGrid::ForcedSequence() const {
    return FOptions.Contains(dgForceSequence) && FDataLink != nullptr && FDataLink->GetActive();
}

bool TOrvCustomDBGrid::SetupRecNumber(int Value) {
    const bool Forced = ForcedSequence();
    if (Forced) FSequenceNumber = Value;
    return Forced;
}

bool TOrvCustomDBGrid::SetupRecCount(int Value) {
    const bool Forced = ForcedSequence();
    if (Forced) FSequenceCount = Value;
    return Forced;
}

int TOrvCustomDBGrid::GetRecCount() const {
    if (ForcedSequence()) return FSequenceCount;
    if (FDataLink == nullptr || !FDataLink->GetActive()) return 0;
    return FDataLink->GetDataSet()->GetRecordCount();
}

int TOrvCustomDBGrid::GetRecNumber() const {
    if (!ForcedSequence()) {
        if (FDataLink == nullptr || !FDataLink->GetActive()) return -1;
        return FDataLink->GetDataSet()->GetRecNo();
    }
    int N = FSequenceNumber + FPaintRowOffset;
    const host::TDataSet* DataSet = FDataLink->GetDataSet();
    if (DataSet->GetState() == host::dsInsert) {
        if (DataSet->GetEOF()) ++N;
        // The inserted row has no number; the rows below it keep theirs.
        if (FPaintRowOffset > 0)
            --N;
        else if (FPaintRowOffset == 0)
            N = -1;
    }
    return N;
}

void TOrvCustomDBGrid::SetRecNumber(int Value) {
    // Records are numbered from 1: a number below is taken as the first record, as one beyond the count is taken
    // as the last (RecNo does that, and MoveBy stops at the end).
    Value = std::max(Value, 1);
    if (ForcedSequence()) {
        // The number itself follows through Scroll.
        FDataLink->MoveBy(Value - FSequenceNumber);
    } else if (FDataLink->GetActive()) {
        FDataLink->GetDataSet()->SetRecNo(Value);
    }
}

void TOrvCustomDBGrid::UpdateSequence() {
    if (!ForcedSequence()) return;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    DataSet->CheckBrowseMode();
    const host::TBookmark Saved = DataSet->GetBookmark();
    const int SavedActive = FDataLink->GetActiveRecord();
    DataSet->DisableControls();
    host::TCounterHold<int> Hold(FRowCountHold);
    FSequenceCount = 0;
    FSequenceNumber = 0;
    {
        auto EnableOnFailure = host::CloseOnFailure([DataSet] { DataSet->EnableControls(); });
        if (!DataSet->IsEmpty()) {
            constexpr int Far = std::numeric_limits<int>::max();
            FSequenceNumber = 1 - DataSet->MoveBy(-Far);
            FSequenceCount = DataSet->MoveBy(Far) + 1;
            // Walk back to the counted record: the walk's end must not leave the dataset at EOF.
            DataSet->MoveBy(FSequenceNumber - FSequenceCount);
            FDataLink->SetActiveRecord(SavedActive);
            if (!Saved.empty() && DataSet->BookmarkValid(Saved)) {
                DataSet->InternalGotoBookmark(Saved);
                DataSet->Resync(host::TResyncMode{host::rmExact});
            }
        }
    }
    DataSet->EnableControls();
}

// ---------------------------------------------------------------------------------------------------------------
// Position bracket
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::DisablePosition() {
    if (FPositionLock++ != 0 || !FDataLink->GetActive()) return;
    FPositionDataSet = FDataLink->GetDataSet();
    FSavedPosition = FPositionDataSet->GetBookmark();
    FSavedActiveRow = FDataLink->GetActiveRecord();
    FPositionDataSet->DisableControls();
}

void TOrvCustomDBGrid::EnablePosition(bool KeepCurrent) {
    if (FPositionLock == 0 || --FPositionLock != 0) return;
    host::TDataSet* DataSet = FPositionDataSet;
    FPositionDataSet = nullptr;
    // Only the dataset whose controls the outermost DisablePosition disabled is restored and enabled.
    if (DataSet == nullptr || DataSet != FDataLink->GetDataSet()) return;
    host::TCounterHold<int> Hold(FRowCountHold);
    {
        auto EnableOnFailure = host::CloseOnFailure([DataSet] { DataSet->EnableControls(); });
        if (FDataLink->GetActive()) {
            if (KeepCurrent) FSavedPosition = DataSet->GetBookmark();
            // The record goes back on its old screen row: the active row first, then the exact re-sync. A record
            // deleted meanwhile is not restored; the dataset stays where the operation left it.
            FDataLink->SetActiveRecord(FSavedActiveRow);
            if (!FSavedPosition.empty() && DataSet->BookmarkValid(FSavedPosition)) {
                DataSet->InternalGotoBookmark(FSavedPosition);
                DataSet->Resync(host::TResyncMode{host::rmExact});
            }
        }
    }
    DataSet->EnableControls();
}

// ---------------------------------------------------------------------------------------------------------------
// Horizontal side
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::SetLeftCol(int Value) {
    TCustomGrid::SetLeftCol(std::max(FIndicatorOffset + FFixedCols, Value));
}

void TOrvCustomDBGrid::TopLeftChanged() {
    InvalidateTitles();
    InvalidateTile(idTileRow);
    TCustomGrid::TopLeftChanged();
    // A manage grid echoing this left column back must not report or pass it on again.
    if (FSynchronizing) return;
    {
        host::TValueHold<bool> Synchronizing(FSynchronizing, true);
        if (FManageGrid != nullptr) FManageGrid->SetLeftCol(GetLeftCol());
    }
    if (GetLeftCol() == FLastLeftCol) return;
    FLastLeftCol = GetLeftCol();
    if (OnColumnScroll) OnColumnScroll(this, RawToDataColumn(FLastLeftCol));
}

} // namespace orv
