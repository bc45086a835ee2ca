// The base grid's input: keyboard navigation, the mouse state machine (selecting, sizing, column and row moving),
// timed scrolling, the wheel, cursors and the messages that feed them.
#include <algorithm>
#include <cstdlib>

#include "host/Grids.h"
#include "host/grids/GridAxis_p.h"
#include "host/win/User.h"

namespace host {

namespace {
constexpr uintptr_t kScrollTimer = 1;
constexpr UINT kScrollTimerMs = 60;
constexpr int kSizingZone = 3; // pixels either side of a line that start sizing
} // namespace

// ---- Keyboard ------------------------------------------------------------------------------------------------------

void TCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    if (UseRightToLeftAlignment()) {
        if (Key == VK_LEFT)
            Key = VK_RIGHT;
        else if (Key == VK_RIGHT)
            Key = VK_LEFT;
    }
    TGridDrawInfo di;
    CalcDrawInfo(di);
    TGridCoord cur = FCurrent;
    TGridCoord tl = FTopLeft;
    int colCount = GetColCount(), rowCount = GetRowCount();
    int page = std::max(1, GetVisibleRowCount());
    bool rowSelect = FOptions.Contains(goRowSelect);
    auto stepCol = [&](int from, int step) {
        int c = from;
        while (c >= FFixedCols && c < colCount && FCols->Size(c) < 0)
            c += step;
        return (c < FFixedCols || c >= colCount) ? cur.X : c;
    };
    bool handled = true;
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_UP:
            tl.Y = std::max(FFixedRows, tl.Y - 1);
            break;
        case VK_DOWN:
            tl.Y = tl.Y + 1;
            break;
        case VK_LEFT:
            if (rowSelect)
                tl.X = std::max(FFixedCols, tl.X - 1);
            else
                cur.X = stepCol(FTopLeft.X, 1);
            break;
        case VK_RIGHT:
            if (rowSelect)
                tl.X = tl.X + 1;
            else
                cur.X = stepCol(std::max(FTopLeft.X, di.Horz.LastFullVisibleCell), -1);
            break;
        case VK_PRIOR:
            cur.Y = FTopLeft.Y;
            break;
        case VK_NEXT:
            cur.Y = std::max(FTopLeft.Y, di.Vert.LastFullVisibleCell);
            break;
        case VK_HOME:
            cur.X = stepCol(FFixedCols, 1);
            cur.Y = FFixedRows;
            break;
        case VK_END:
            cur.X = stepCol(colCount - 1, -1);
            cur.Y = rowCount - 1;
            break;
        default:
            handled = false;
            break;
        }
    } else {
        switch (Key) {
        case VK_UP:
            cur.Y = cur.Y - 1;
            break;
        case VK_DOWN:
            cur.Y = cur.Y + 1;
            break;
        case VK_LEFT:
            if (rowSelect)
                tl.X = std::max(FFixedCols, tl.X - 1);
            else
                cur.X = stepCol(cur.X - 1, -1);
            break;
        case VK_RIGHT:
            if (rowSelect)
                tl.X = tl.X + 1;
            else
                cur.X = stepCol(cur.X + 1, 1);
            break;
        case VK_NEXT:
            cur.Y = cur.Y + page;
            tl.Y = tl.Y + page;
            break;
        case VK_PRIOR:
            cur.Y = cur.Y - page;
            tl.Y = tl.Y - page;
            break;
        case VK_HOME:
            if (rowSelect)
                cur.Y = FFixedRows;
            else
                cur.X = stepCol(FFixedCols, 1);
            break;
        case VK_END:
            if (rowSelect)
                cur.Y = rowCount - 1;
            else
                cur.X = stepCol(colCount - 1, -1);
            break;
        case VK_TAB:
            if (Shift.Contains(ssAlt) || !EffectiveOptions().Contains(goTabs)) {
                handled = false;
                break;
            }
            {
                // Next tab stop in reading order, wrapping to the next (previous) row; none: stay.
                bool fwd = !Shift.Contains(ssShift);
                TGridCoord c = cur;
                for (int guard = 0; guard < colCount * 2 + 2; ++guard) {
                    c.X += fwd ? 1 : -1;
                    if (c.X >= colCount) {
                        c.X = FFixedCols;
                        if (++c.Y >= rowCount) c.Y = FFixedRows;
                    } else if (c.X < FFixedCols) {
                        c.X = colCount - 1;
                        if (--c.Y < FFixedRows) c.Y = rowCount - 1;
                    }
                    if (c == cur) break;
                    if (FTabStops[c.X] && FCols->Size(c.X) >= 0) {
                        cur = c;
                        break;
                    }
                }
            }
            break;
        case VK_F2:
            SetEditorMode(true);
            break;
        case VK_ESCAPE:
            if (FEditorMode && !FOptions.Contains(goAlwaysShowEditor) && FInplaceEdit != nullptr) {
                FInplaceEdit->Undo();
                HideEditor();
            } else {
                handled = false;
            }
            break;
        default:
            handled = false;
            break;
        }
    }
    if (!handled) return;
    int maxTop = std::max(FFixedRows, MaxFirst(*FRows, FFixedRows, GetClientHeight()));
    int maxLeft = std::max(FFixedCols, MaxFirst(*FCols, FFixedCols, GetClientWidth()));
    cur.X = std::clamp(cur.X, FFixedCols, colCount - 1);
    cur.Y = std::clamp(cur.Y, FFixedRows, rowCount - 1);
    tl.X = std::clamp(tl.X, FFixedCols, std::max(maxLeft, FTopLeft.X));
    tl.Y = std::clamp(tl.Y, FFixedRows, std::max(maxTop, FTopLeft.Y));
    if (tl.X > maxLeft && tl.X > FTopLeft.X) tl.X = FTopLeft.X;
    if (tl.Y > maxTop && tl.Y > FTopLeft.Y) tl.Y = FTopLeft.Y;
    if (tl != FTopLeft) MoveTopLeft(tl.X, tl.Y);
    if (cur != FCurrent) FocusCell(cur.X, cur.Y, !(Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect)));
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
    bool typed = ch == 8 || (ch >= 32 && ch != 127);
    if (FOptions.Contains(goEditing) && typed && !(GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)) {
        // A typed character opens the editor with that character (it replaces the selected cell text).
        ShowEditor();
        if (FInplaceEdit != nullptr && FInplaceEdit->GetVisible() && FInplaceEdit->HandleAllocated())
            SendMessage(FInplaceEdit->GetHandle(), WM_CHAR, Message.WParam, Message.LParam);
        return;
    }
    TCustomControl::WMChar(Message);
}

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS;
    TGridOptions o = EffectiveOptions();
    if (o.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (o.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

// ---- Mouse ---------------------------------------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  TGridDrawInfo& FixedInfo) {
    State = gsNormal;
    Index = -1;
    TGridOptions o = EffectiveOptions();
    int x = LogicalX(X);
    // The border nearest to p along an axis within the sizing zone: the end of a shown, not hidden cell.
    auto nearest = [&](const detail::TGridAxis& ax, int fixed, int first, const TGridAxisDrawInfo& info, int p,
                       int& index, int& border) {
        if (p < 0 || p > info.GridBoundary + kSizingZone) return false;
        int best = -1, bestDist = kSizingZone + 1, bestBorder = 0;
        auto consider = [&](int i) {
            if (i < 0 || i >= ax.Count() || ax.Size(i) < 0) return;
            if (i >= fixed && i < first) return;
            int64_t start = i < fixed ? ax.Offset(i) : ax.Offset(fixed) + ax.Span(first, i);
            int64_t b = start + ax.Size(i) + ax.LineAfter(i) / 2;
            int d = static_cast<int>(std::min<int64_t>(std::llabs(b - p), kSizingZone + 1));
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
    if (o.Contains(goColSizing) && Y >= 0 && Y < FixedInfo.Vert.FixedBoundary &&
        nearest(*FCols, FFixedCols, FTopLeft.X, FixedInfo.Horz, x, index, border)) {
        State = gsColSizing;
        Index = index;
        SizingPos = border;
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
    if (x < di.Horz.FixedBoundary) d.Include(sdLeft);
    if (x >= di.Horz.GridExtent) d.Include(sdRight);
    if (Y < di.Vert.FixedBoundary) d.Include(sdUp);
    if (Y >= di.Vert.GridExtent) d.Include(sdDown);
    return d;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FLastMouse = TPoint{X, Y};
    if (!DesignMode() && CanFocus() && !Focused() && !(FInplaceEdit != nullptr && FInplaceEdit->Focused())) {
        SetFocus();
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
        int pos = std::max(start, (cols ? x : Y) + FSizingOfs);
        if (pos != FSizingPos) {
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
            int dist = cols ? std::abs(X - FMoveStartPt.X) : std::abs(Y - FMoveStartPt.Y);
            if (dist <= Mouse->GetDragThreshold()) break;
            int origin = FMoveIndex, dest = FMoveIndex;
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
        MouseMove(Shift, X, Y);
        if (FTimerRunning && HandleAllocated()) KillTimer(GetHandle(), kScrollTimer);
        FTimerRunning = false;
        FGridState = gsNormal;
        UpdateEditor();
        break;
    case gsColSizing:
    case gsRowSizing: {
        DrawSizingFeedback();
        FGridState = gsNormal;
        SetMouseCapture(false);
        bool cols = state == gsColSizing;
        const detail::TGridAxis& ax = cols ? *FCols : *FRows;
        int start = AxisPixel(ax, cols ? FFixedCols : FFixedRows, cols ? FTopLeft.X : FTopLeft.Y, FSizingIndex);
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
        TScrollDirections d = EdgeDirections(FLastMouse.X, FLastMouse.Y);
        if (!d.Empty()) TimedScroll(d);
        return;
    }
    TCustomControl::WMTimer(Message);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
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
    if (UseRightToLeftAlignment()) Invalidate();
}

void TCustomGrid::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    TWMSetFocus m(Message);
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
