// Cell painting: DrawCell as the dispatcher of every visible cell, the complete painting of data cells (text,
// images, check boxes, pictures, highlight and selection colours, the focus rectangle), the application's painting
// events and default painters, and row and tile invalidation.
//
// Call flow
//   DrawCell(ACol, ARow, Rect, State)             base grid, once per visible cell, raw coordinates
//     loading: fill with Color
//     fixed-cell setup (TCellPaint)               3D look only with both line options
//     indicator column -> DrawIndicatorCell       FixedPainting.cpp
//     title rows       -> DrawTitleCell           FixedPainting.cpp
//     data rows        -> PaintDataCell
//                           active record := painted row (restored on every way out)
//                           text, HighlightCell, disabled look, FCellSelections
//                           DefaultDrawCell: image / check box / picture, PaintColumnCell, DrawCellImage, DrawCellText
//                           DrawDataCell (default columns), DrawColumnCell
//                           focus rectangle
//     DrawFixedCellEdges                          cells still carrying gdFixed
//
// Invariants
//  1. The data link's ActiveRecord and FPaintRowOffset are back at their former values when a cell is done, also
//     when an application handler raises; so is a SuppressRTL cell's orientation switch.
//  2. FCellSelections and FCellHighlight are those of the last data cell painted; DefaultDrawColumnCell reads them.
//  3. Every bitmap the grid creates for a cell is freed with the cell; images an application handler supplies stay
//     the handler's.
#include <memory>

#include "host/Forms.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/Fields.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvDBGrid.h"
#include "runtime/grid/Painting_p.h"

namespace orv {

using host::TRect;

// ---------------------------------------------------------------------------------------------------------------
// Dispatcher
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, host::TGridDrawState AState) {
    host::TCanvas* C = GetCanvas();
    // A loading grid gets a plain fill and returns before the columns and the data link are read.
    if (IsLoading()) {
        C->GetBrush()->SetColor(GetColor());
        C->FillRect(ARect);
        return;
    }
    TCellPaint P;
    P.Rect = ARect;
    P.RawCol = ACol;
    P.RawRow = ARow;
    // Both become negative for cells before the data area. With FIndicatorOffset 1 and
    // FTitleOffset 2, raw cell (3, 2) is data cell (2, 0), while raw cell (0, 1) gives (-1, -1).
    // The branches below tell the kinds of cell apart by these signs.
    P.DataCol = ACol - FIndicatorOffset;
    P.DataRow = ARow - FTitleOffset;
    P.State = AState;
    P.Lines = FOptions.Contains(dgColLines) && FOptions.Contains(dgRowLines);
    // The indicator column's title rows are one merged cell; each of them repaints the whole of it.
    if (FTitleOffset > 1 && P.DataRow < 0 && P.DataCol < 0) {
        // Just the vertical extent grows. With three title rows, raw rows 0, 1 and 2 of this
        // column all get the top of row 0 and the bottom of row 2.
        P.Rect.Top = CellRect(0, 0).Top;
        P.Rect.Bottom = CellRect(0, FTitleOffset - 1).Bottom;
    }
    if (P.State.Contains(host::gdFixed) && P.Lines) {
        // One pixel comes off each side, so 10..50 becomes 11..49, and all later steps work on the
        // smaller rectangle. The text offset of 1 is counted from there, which puts text two
        // pixels inside the raw cell.
        host::InflateRect(P.Rect, -1, -1);
        P.TextOffset = 1;
        const int Style = FFixedStyle;
        // The style is read as a number: odd values are soft, and the two comparisons below need
        // the constants to stay in ascending order. Reordering the enumeration would change the
        // look of fixed cells.
        P.SoftFlag = (Style % 2 == 1) ? host::BF_SOFT : 0;
        P.FlatFlag = Style >= fsNice ? host::BF_FLAT : 0;
        P.Fine = Style >= fsFine;
        P.Themed = IsGridThemed();
        P.FirstThemed = true;
    }
    // Has to return before the column lookup, since DataCol is negative here and no column belongs
    // to it.
    if (P.State.Contains(host::gdFixed) && P.DataCol < 0) {
        DrawIndicatorCell(P);
        DrawFixedCellEdges(P, P.Rect, true, nullptr);
        return;
    }
    // Also catches a negative DataCol without gdFixed and a raw column beyond the last one; such
    // cells are left unpainted.
    if (P.DataCol < 0 || P.DataCol >= FColumns->Count()) return;
    TOrvColumn* Column = FColumns->GetColumn(P.DataCol);
    if (!Column->GetShowing()) return;

    C->SetFont(Column->GetFont());
    // This brush colour is the starting background: PaintDataCell may replace it with the
    // highlight colour, and DefaultDrawCell reads it back from the brush and offers it to
    // PaintColumnCell.
    C->GetBrush()->SetColor(P.State.Contains(host::gdFixed) ? GetFixedColor() : Column->GetColor());
    // The themed background must be down before the content. PaintDataCell and DefaultDrawCell
    // test P.Themed so as not to fill over it.
    if (P.DataRow >= 0 && P.Themed) DrawThemedFixedCell(P, P.Rect, false, nullptr);
    if (P.DataRow < 0)
        DrawTitleCell(P, Column);
    else
        PaintDataCell(P, Column);
    // PaintDataCell has P by reference and may mirror its Rect, but its guard has turned it back
    // by now, so the edges land on the cell's place in the grid's own orientation.
    DrawFixedCellEdges(P, P.Rect, false, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Data cells
// ---------------------------------------------------------------------------------------------------------------

std::string TOrvCustomDBGrid::CellDisplayText(TOrvColumn* Column) {
    host::TField* Field = Column->GetField();
    std::string Text;
    // The field is read at the data link's active record, so the caller must have moved that to
    // the wanted row first. A memo column with ShowBlob gives its full content instead of the
    // field's display text.
    if (Field)
        Text = Column->GetShowBlob() && Field->GetDataType() == host::ftMemo ? Field->GetAsString()
                                                                             : Field->GetDisplayText();
    // Called without a field too; a column bound to none goes through here with an empty text.
    ColGetText(Column, Text, Text, tkDisplay);
    return Text;
}

#ifdef ORV_HOST_V5
void TOrvCustomDBGrid::ChangeGridOrientation(bool RightToLeft) {
    // Maps logical x to W - x for right to left and to itself otherwise. With W = 300 the origin
    // is 300 and the extent -300, so x = 0 lands on 300 and x = 300 on 0.
    const host::HDC DC = GetCanvas()->GetHandle();
    const int W = GetClientWidth(), H = GetClientHeight();
    // The mapping mode comes first because Windows ignores the extent calls in the fixed-scale
    // modes.
    host::SetMapMode(DC, host::MM_ANISOTROPIC);
    host::SetWindowOrgEx(DC, RightToLeft ? W : 0, 0);
    host::SetWindowExtEx(DC, RightToLeft ? -W : W, H);
    host::SetViewportExtEx(DC, W, H);
}
#endif

void TOrvCustomDBGrid::PaintDataCell(TCellPaint& P, TOrvColumn* Column) {
    host::TCanvas* C = GetCanvas();
    if (!FDataLink || !FDataLink->GetActive()) {
        // Without an active data set the cell is just background, and a themed one already has it.
        if (!P.Themed) C->FillRect(P.Rect);
        return;
    }
    const bool Focus = FOptions.Contains(dgAlwaysShowSelection) || Focused();
    // While FUpdateLock is not zero the selected cell is not marked as such, except with
    // dgRowSelect.
    const bool Unlocked = FUpdateLock == 0 || FOptions.Contains(dgRowSelect);
    {
        // A SuppressRTL column is painted left to right in its mirrored place.
        const bool Switch = Column->GetSuppressRTL() && C->GetCanvasOrientation() == host::coRightToLeft;
        const int CW = GetClientWidth();
        const int OldTextFlags = C->GetTextFlags();
        // Its own inverse, so the guard can undo it by calling it again: with CW = 300, 20..80
        // becomes 220..280 and then 20..80 again. The old Left is kept because it is overwritten
        // before Right is computed.
        auto Mirror = [&P, CW] {
            const int L = P.Rect.Left;
            P.Rect.Left = CW - P.Rect.Right;
            P.Rect.Right = CW - L;
        };
        if (Switch) {
            ChangeGridOrientation(false);
            C->SetTextFlags(C->GetTextFlags() & ~static_cast<int>(host::ETO_RTLREADING));
            Mirror();
        }
        // Guards run in reverse order at the end of this block, so the active record is restored
        // first and the orientation after it. Both are done before the focus rectangle below,
        // which therefore uses the unmirrored Rect.
        host::TScopeGuard UndoSwitch([&] {
            if (!Switch) return;
            ChangeGridOrientation(true);
            // The flags as they were: a canvas that did not read right to left must not start to.
            C->SetTextFlags(OldTextFlags);
            Mirror();
        });

        const int OldActive = FDataLink->GetActiveRecord();
        // From here until the guard runs, field values and the selection queries refer to the
        // painted row, so the text, HighlightCell, RowInSelection and the application's handlers
        // all have to come after it.
        FDataLink->SetActiveRecord(P.DataRow);
        // Distance from the real active record: with record 2 active, painting row 5 gives 3 and
        // painting row 0 gives -2.
        FPaintRowOffset = P.DataRow - OldActive;
        host::TScopeGuard RestoreActive([&] {
            FDataLink->SetActiveRecord(OldActive);
            FPaintRowOffset = 0;
        });

        const std::string Text = CellDisplayText(Column);
        FCellHighlight = HighlightCell(P.DataCol, P.DataRow, Text, P.State);
        if (FCellHighlight) {
            C->GetBrush()->SetColor(host::clHighlight);
            C->GetFont()->SetColor(host::clHighlightText);
        }
        // Comes after the highlight so that grey wins for the text of a disabled grid; a
        // highlighted cell keeps its highlight background.
        if (!GetEnabled()) C->GetFont()->SetColor(host::clGrayText);
        FCellSelections = {};
        if (P.State.Contains(host::gdSelected) && Focus && Unlocked) FCellSelections.Include(slCellSelected);
        // Compared with the saved record, because the link's own ActiveRecord now equals the
        // painted row and would match for every row.
        if (P.DataRow == OldActive) FCellSelections.Include(slRowSelected);
        if (RowInSelection()) FCellSelections.Include(slMultiSelected);
        if (P.State.Contains(host::gdFixed)) FCellSelections.Include(slCellFixed);

        // With default drawing off, the cell's content is left to the two calls below. Otherwise
        // they come later and paint over the default content.
        if (FDefaultDrawing) DefaultDrawCell(P, Column, Text);
        if (FColumns->GetState() == csDefault) DrawDataCell(P.Rect, Column->GetField(), P.State);
        DrawColumnCell(P.Rect, P.DataCol, Column, P.State);
    }
    if (FDefaultDrawing && P.State.Contains(host::gdSelected) && Focus && !IsDesigning() &&
        !FOptions.Contains(dgRowSelect) && FUpdateLock == 0) {
        host::TCustomForm* Form = host::GetParentForm(this);
        // The active control is checked because Focus is also true for an unfocused grid with
        // dgAlwaysShowSelection.
        if (Form && Form->GetActiveControl() == this) host::DrawFocusRect(C, P.Rect);
    }
}

// Picks one image source in a fixed order, lets PaintColumnCell change colour, font and image,
// then draws the image, the text or both. It relies on the canvas brush and font, FCellHighlight
// and FCellSelections being set up for this cell.
void TOrvCustomDBGrid::DefaultDrawCell(TCellPaint& P, TOrvColumn* Column, const std::string& Text) {
    host::TCanvas* C = GetCanvas();
    host::TField* Field = Column->GetField();
    host::TPersistent* Image = nullptr;
    host::TBitmap* Made = nullptr;
    std::unique_ptr<host::TBitmap> Owned;
    if (Column->GetImages()) {
        int Index = Column->GetImageIndex();
        CalcImageIndex(Column, Index);
        Column->GetImage(Index, Made);
        // Owned frees the bitmap on every way out, while Image is just a view of it. If GetImage
        // delivers nothing, Image stays null and the check box or picture gets its turn.
        Owned.reset(Made);
        Image = Made;
    }
    if (!Image) {
        if (Column->GetCheckBox()) {
            Made = nullptr;
            Column->GetCheckBoxImage(Made);
            Owned.reset(Made);
            Image = Made;
        } else if (Column->GetShowBlob() && Field && Field->GetDataType() == host::ftGraphic) {
            // The field itself stands for the picture and is not handed to Owned, since it does
            // not belong to this cell.
            Image = Field;
        }
    }
    host::TColor Color = C->GetBrush()->GetColor();
    // Color and Image go by reference. A handler may replace Image or set it to null, which brings
    // the text back; Owned still holds the bitmap made above, so that one is freed and the
    // handler's is not.
    PaintColumnCell(P.Rect, P.DataCol, Column, FCellHighlight, FCellSelections, Color, C->GetFont(), Image);
    C->GetBrush()->SetColor(Color);

    const bool RTLText = UseRightToLeftAlignmentForField(Field, Column->GetAlignment()) && !Column->GetSuppressRTL();
    if (Image)
        DrawCellImage(C, P.Rect, Image, Column->GetAlignment(), RTLText, Column->GetVAlignment(),
                      Column->GetImageDraw(), Column->GetImageOffsetX(), Column->GetImageOffsetY(),
                      Column->GetQuickDraw(), Column->GetTransparent(), P.Themed);
    // A clear brush keeps the text from filling over the wallpaper or the themed background, so it
    // must follow the image drawing.
    if ((Image && Column->GetWallpaper()) || P.Themed) C->GetBrush()->SetStyle(host::bsClear);
    // An image replaces the text unless it is a wallpaper, in which case the text is drawn on top.
    if (!Image || Column->GetWallpaper())
        DrawCellText(C, P.Rect, P.TextOffset, P.TextOffset, Text, Column->GetAlignment(), RTLText,
                     Column->GetEllipsis(), Column->GetWordWrap(), Column->GetVAlignment());
}

// Lets a drawing handler ask for the standard content. It must run while the painted row is still
// the active record, because the text is read again from the field. PaintColumnCell is called
// again as well, so its event fires once more for the cell.
void TOrvCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, int DataCol, TOrvColumn* Column,
                                             host::TGridDrawState State) {
    if (!Column) return;
    TCellPaint P;
    P.Rect = Rect;
    P.DataCol = DataCol;
    P.State = State;
    P.Lines = FOptions.Contains(dgColLines) && FOptions.Contains(dgRowLines);
    // Rect is taken as already shrunk for fixed cells with both line options, so it is not
    // inflated here, and the offset of 1 matches DrawCell. The next line uses that 1 as its test
    // for such a cell.
    P.TextOffset = State.Contains(host::gdFixed) && P.Lines ? 1 : 2;
    P.Themed = P.TextOffset == 1 && IsGridThemed();
    DefaultDrawCell(P, Column, CellDisplayText(Column));
}

// Works from the field alone: alignment comes from the field, and column images, check boxes and
// the paint event play no part. A null field gives an empty, left-aligned text.
void TOrvCustomDBGrid::DefaultDrawDataCell(const TRect& Rect, host::TField* Field, host::TGridDrawState State) {
    (void)State;
    const std::string Text = Field ? Field->GetDisplayText() : std::string();
    const host::TAlignment Alignment = Field ? Field->GetAlignment() : host::taLeftJustify;
    DrawCellText(GetCanvas(), Rect, 2, 2, Text, Alignment, UseRightToLeftAlignmentForField(Field, Alignment), true,
                 true, tvCenter);
}

// ---------------------------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------------------------

bool TOrvCustomDBGrid::HighlightCell(int DataCol, int DataRow, const std::string& Value, host::TGridDrawState State) {
    (void)DataCol, (void)DataRow, (void)Value;
    bool Result = false;
    // Asks about the current record, which PaintDataCell has set to the painted row. Fixed cells
    // are left out here, but the test below can still highlight one that is selected.
    if (FOptions.Contains(dgMultiSelect) && FDataLink->GetActive() && !State.Contains(host::gdFixed))
        Result = SelectedRows()->GetCurrentRowSelected();
    if (!Result)
        Result = State.Contains(host::gdSelected) && (FOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
                 (FUpdateLock == 0 || FOptions.Contains(dgRowSelect));
    return Result;
}

bool TOrvCustomDBGrid::RowInSelection() {
    // Wider than the test in HighlightCell: dgInternalSelect counts too and fixed cells are not
    // excluded, so a row can carry slMultiSelected without being highlighted.
    return (FOptions.Contains(dgMultiSelect) || FOptions.Contains(dgInternalSelect)) && FDataLink->GetActive() &&
           SelectedRows()->GetCurrentRowSelected();
}

bool TOrvCustomDBGrid::RowIsAnchor() {
    if (!FOptions.Contains(dgMultiSelect) || !FOptions.Contains(dgExtendedSelect) || !FDataLink->GetActive())
        return false;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    // An empty anchor means none is set and is ruled out before the comparison, so it cannot match
    // an empty bookmark.
    return DataSet && !FSelectionAnchor.empty() && DataSet->GetBookmark() == FSelectionAnchor;
}

void TOrvCustomDBGrid::PaintColumnCell(const TRect& Rect, int DataCol, TOrvColumn* Column, bool Highlight,
                                       TSelections Selections, host::TColor& Color, host::TFont* Font,
                                       host::TPersistent*& Image) {
    if (OnPaintColumnCell) OnPaintColumnCell(this, Rect, DataCol, Column, Highlight, Selections, Color, Font, Image);
}

void TOrvCustomDBGrid::CalcImageIndex(TOrvColumn* Column, int& Index) {
    // Without a handler the column's own image index stands.
    if (!OnCalcImageIndex) return;
    try {
        OnCalcImageIndex(this, Column, Index);
    } catch (...) {
        // A failing handler must not break painting: the cell falls back as for a missing image.
        Index = -1;
    }
}

void TOrvCustomDBGrid::DrawDataCell(const TRect& Rect, host::TField* Field, host::TGridDrawState State) {
    if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}

void TOrvCustomDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TOrvColumn* Column, host::TGridDrawState State) {
    if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

// ---------------------------------------------------------------------------------------------------------------
// Invalidation and erasing
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::InvalidateRow(int ARow) {
    // Without a window handle there is nothing on screen to invalidate.
    if (!HandleAllocated()) return;
    const TRect R = BoxRect(0, ARow, GetColCount() - 1, ARow);
    // Takes the row out of the update region, then the next call puts it back with the erase flag
    // off, asking for a repaint without a background erase.
    host::ValidateRect(GetHandle(), &R);
    host::InvalidateRect(GetHandle(), &R, false);
}

bool TOrvCustomDBGrid::InvalidateTile(TImageDraw Mode) {
    for (TOrvColumn* Column : FShowingColumns) {
        const TImageDraw Draw = Column->GetImageDraw();
        // One matching column is enough to repaint the whole grid, and idTileGrid matches whatever
        // Mode is asked for. On false nothing has been invalidated, so the caller still has to
        // invalidate its own part.
        if (Draw == Mode || Draw == idTileGrid) {
            Invalidate();
            return true;
        }
    }
    return false;
}

void TOrvCustomDBGrid::WMEraseBkgnd(host::TMessage& Message) {
    if (FSkipNextErase) {
        // Good for one message: the flag is cleared at once, so the next erase runs normally. The
        // result of 1 tells Windows that the background has been dealt with.
        FSkipNextErase = false;
        Message.Result = 1;
        return;
    }
    host::TCustomGrid::WMEraseBkgnd(Message);
}

} // namespace orv
