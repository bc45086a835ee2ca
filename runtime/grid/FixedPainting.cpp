// Fixed area painting: titles with captions, title images, sort markers and expand buttons, multi-level header
// bands, the indicator column with its record marks and the filler cell, the six 3D fixed styles and the themed
// looks, pressed and hot title and filler buttons, and hot tracking.
//
// Vocabulary: the filler is the indicator column's cell in the title rows (one merged cell over all of them); a
// header band is one level of the headers above a title, spanning the neighbouring columns whose header texts
// agree (HeaderRect gives the whole span and the part next to the painted column); a button is held while the
// mouse topic tracks a press (FHeldDown, FHeldColumn) and hot while the pointer is over it (FHotButton).
//
// Every painter here works on the TCellPaint of the DrawCell call that dispatched the cell (Painting_p.h).
#include <algorithm>

#include "host/Themes.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"
#include "runtime/grid/Painting_p.h"

namespace orv {

using host::TRect;

namespace {

// Centred image position inside R (the halvings round toward zero, as the indicator and filler expect).
int CentreX(const TRect& R, int W) {
    return (R.Left + R.Right) / 2 - W / 2;
}
int CentreY(const TRect& R, int H) {
    return (R.Top + R.Bottom) / 2 - H / 2;
}

} // namespace

host::TImageList* TOrvCustomDBGrid::GetIndicators() const {
    return FIndicatorImages ? FIndicatorImages : FIndicators.get();
}

host::TImageList* TOrvCustomDBGrid::GetMarkers() const {
    return FTitleMarkers ? FTitleMarkers : FMarkers.get();
}

// ---------------------------------------------------------------------------------------------------------------
// Edges, themed backgrounds, the pressed shift
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::DrawFixedCellEdges(TCellPaint& P, const TRect& Rect, bool IsTitle, TOrvColumn* Column) {
    if (!P.State.Contains(host::gdFixed) || P.Themed) return;
    host::TCanvas* DC = GetCanvas();
    TRect R = Rect;
    if (P.Lines) {
        host::InflateRect(R, 1, 1);
        if (P.Fine) {
            // The fine styles draw their outer edge over the grid line below and right of the cell.
            host::InflateRect(R, 1, 1);
            host::DrawEdge(DC, R, host::BDR_RAISEDINNER, host::BF_BOTTOMRIGHT);
            host::InflateRect(R, -1, -1);
        }
        host::DrawEdge(DC, R, host::BDR_RAISEDINNER, host::BF_BOTTOMRIGHT | P.FlatFlag);
        host::DrawEdge(DC, R, host::BDR_RAISEDINNER, host::BF_TOPLEFT | P.SoftFlag);
    }
    if (IsTitle && Column == FHeldColumn && P.DataRow < 0) {
        if (FHeldDown) {
            if (!P.Fine) {
                host::InflateRect(R, 1, 1);
                host::DrawEdge(DC, R, host::BDR_RAISEDOUTER, host::BF_BOTTOMRIGHT);
                host::InflateRect(R, -1, -1);
            }
            host::DrawEdge(DC, R, host::BDR_SUNKENINNER, host::BF_BOTTOMRIGHT);
            host::DrawEdge(DC, R, host::BDR_SUNKENINNER, host::BF_TOPLEFT);
        } else if (FHotButton) {
            host::DrawFocusRect(DC, R);
        }
    }
}

void TOrvCustomDBGrid::DrawThemedFixedCell(TCellPaint& P, const TRect& Rect, bool IsTitle, TOrvColumn* Column) {
    int State = 0; // normal, pressed, hot
    if (IsTitle && Column == FHeldColumn && P.DataRow < 0) State = FHeldDown ? 1 : FHotButton ? 2 : 0;
    host::TCanvas* DC = GetCanvas();
    host::TThemeServices* TS = host::ThemeServices();
    TRect R = Rect;
    host::InflateRect(R, 1, 1); // the whole cell: every caller passes the content rectangle
    switch (FFixedTheme) {
    case ftDefault:
        host::InflateRect(R, 1, 1);
        TS->DrawElement(DC, TS->GetElementDetails(host::ttbSplitButtonHot), R);
        host::InflateRect(R, -1, -1);
        if (State == 1)
            TS->DrawElement(DC, TS->GetElementDetails(host::ttbButtonPressed), R);
        else if (State == 2)
            TS->DrawElement(DC, TS->GetElementDetails(host::thHeaderItemHot), R);
        break;
    case ftButtons: {
        host::InflateRect(R, 2, 2);
        if (P.RawCol == 0) R.Left += 1;
        if (P.RawRow == 0 && P.FirstThemed) R.Top += 1;
        host::IntersectClipRect(DC, R.Left - 1, R.Top - 1, R.Right - 1, R.Bottom - 1);
        static constexpr host::TThemedButton Buttons[] = {host::tbPushButtonNormal, host::tbPushButtonPressed,
                                                          host::tbPushButtonHot};
        TS->DrawElement(DC, TS->GetElementDetails(Buttons[State]), R);
        host::SelectClipRgn(DC, nullptr);
        break;
    }
    case ftTabs: {
        R.Right += 1;
        R.Bottom += 1;
        static constexpr host::TThemedTab Tabs[] = {host::ttTabItemNormal, host::ttTabItemSelected, host::ttTabItemHot};
        TS->DrawElement(DC, TS->GetElementDetails(Tabs[State]), R);
        break;
    }
    default:
        break;
    }
    P.FirstThemed = false;
    DC->GetBrush()->SetStyle(host::bsClear);
}

void TOrvCustomDBGrid::ShiftPressedContent(const TCellPaint& P, TRect& Rect, int DX, int DY) {
    if (!P.Themed) host::OffsetRect(Rect, DX, DY);
}

// ---------------------------------------------------------------------------------------------------------------
// Indicator column and filler
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::DrawIndicatorCell(TCellPaint& P) {
    host::TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(P.DataRow < 0 ? FFillerColor : GetFixedColor());
    if (P.Themed)
        DrawThemedFixedCell(P, P.Rect, true, nullptr);
    else
        C->FillRect(P.Rect);

    if (P.DataRow < 0) {
        TRect R = P.Rect;
        if (FHeldDown && FHeldColumn == nullptr) ShiftPressedContent(P, R, 1, 1);
        if (FFillerIndex >= 0 && FTitleImages && FFillerIndex < FTitleImages->GetCount()) {
            DrawListImage(FTitleImages, C, R, CentreX(R, FTitleImages->GetWidth()),
                          CentreY(R, FTitleImages->GetHeight()), FFillerIndex, false);
        } else if (host::TImageList* Ind = GetIndicators(); FFillerIndex < -1 && -FFillerIndex - 2 < Ind->GetCount()) {
            const int Index = -FFillerIndex - 2;
            DrawListImage(Ind, C, R, CentreX(R, Ind->GetWidth()), CentreY(R, Ind->GetHeight()), Index, Index <= 5);
        }
        return;
    }
    if (!FDataLink || !FDataLink->GetActive()) return;

    const int OldActive = FDataLink->GetActiveRecord();
    auto AtPaintedRow = [&](auto&& Body) {
        FDataLink->SetActiveRecord(P.DataRow);
        FPaintRowOffset = P.DataRow - OldActive;
        host::TScopeGuard Restore([&] {
            FDataLink->SetActiveRecord(OldActive);
            FPaintRowOffset = 0;
        });
        Body();
    };
    bool Selected = false, Anchor = false;
    AtPaintedRow([&] {
        Selected = RowInSelection();
        Anchor = RowIsAnchor();
    });
    const bool Current = P.DataRow == OldActive;
    int Index;
    if (Current) {
        host::TDataSet* DataSet = FDataLink->GetDataSet();
        switch (DataSet ? DataSet->GetState() : host::dsInactive) {
        case host::dsEdit:
            Index = 1;
            break;
        case host::dsInsert:
            Index = 2;
            break;
        case host::dsBrowse:
            Index = Selected ? 4 : 0;
            break;
        default:
            Index = 0;
            break;
        }
    } else {
        Index = Selected ? 3 : -1;
    }
    if (Anchor) {
        if (Index == -1)
            Index = 6;
        else if (Index == 3)
            Index = 7;
    }
    AtPaintedRow([&] { CalcImageIndex(nullptr, Index); });
    host::TImageList* Ind = GetIndicators();
    if (!FOptions.Contains(dgIndicatorMarkOff) && Index >= 0 && Index < Ind->GetCount())
        DrawListImage(Ind, C, P.Rect, CentreX(P.Rect, Ind->GetWidth()), CentreY(P.Rect, Ind->GetHeight()), Index,
                      Index <= 5);
    if (Current) FIndicatorRow = FTitleOffset + P.DataRow;
}

// ---------------------------------------------------------------------------------------------------------------
// Titles and header bands
// ---------------------------------------------------------------------------------------------------------------

// One title cell of Master's title: the header bands over it, then the caption part. The caption part is laid out
// from both ends of its content: the expand button and the sort marker take the right, the title image the left,
// and the caption gets what remains (R, narrowed by each step in that order).
struct TOrvCustomDBGrid::TCellPaint::TTitlePainter {
    TOrvCustomDBGrid& Grid;
    TCellPaint& P;
    host::TCanvas* C;
    TOrvColumn* Master;
    TOrvColumnTitle* Title;

    // Each band centred across its whole span and painted where it lies next to this column; TitleRect keeps the
    // part below the bands.
    void PaintHeaderBands(TRect& TitleRect);
    // Fills the caption part (TitleRect, deflated with both line options); returns its content rectangle, shifted
    // while the title's button is held down.
    TRect PaintCaptionBackground(TRect& TitleRect);
    // The expand button at the right end of Content, when R is wider than it.
    void PaintExpandButton(const TRect& Content, TRect& R);
    void PaintTitleImage(TRect& R);
    // At the right, or with dgMarkerAutoAlign just after a caption that leaves room.
    void PaintSortMarker(TRect& R);
    void PaintCaption(const TRect& R);
};

void TOrvCustomDBGrid::TCellPaint::TTitlePainter::PaintHeaderBands(TRect& TitleRect) {
    const bool RowLines = Grid.FOptions.Contains(dgRowLines);
    const int LineWidth = Grid.GetGridLineWidth();
    const bool RTL = Grid.IsRightToLeft();
    const int Levels = Grid.FOptions.Contains(dgTitleHeaders) ? Title->GetHeaderRowCount() : 0;
    for (int I = 0; I < Levels; ++I) {
        TRect FrameR;
        TRect TextR = Grid.HeaderRect(Master, I, TitleRect, FrameR);
        if (RowLines) {
            TextR.Bottom -= LineWidth;
            FrameR.Bottom -= LineWidth;
        }
        if (P.Lines) {
            host::InflateRect(TextR, -1, -1);
            host::InflateRect(FrameR, -1, -1);
        }
        C->SetFont(Grid.FHeaderFont.get());
        C->GetBrush()->SetColor(Grid.FHeaderColor);
        if (P.Themed) Grid.DrawThemedFixedCell(P, FrameR, false, nullptr);
        host::IntersectClipRect(C, FrameR.Left, FrameR.Top, FrameR.Right, FrameR.Bottom);
        DrawCellText(C, TextR, P.TextOffset, P.TextOffset, Title->GetHeaderRows(I), host::taCenter, RTL, true, true,
                     tvCenter);
        host::SelectClipRgn(C, nullptr);
        Grid.DrawFixedCellEdges(P, FrameR, false, nullptr);
        if (RowLines) {
            // The line under a band is drawn as raised edges, one per line pixel; with a fine style the first one
            // is the style's own outer edge.
            for (int J = 1; J <= LineWidth; ++J) {
                FrameR.Bottom += 1;
                if (!P.Themed && (!P.Fine || J > 1)) host::DrawEdge(C, FrameR, host::BDR_RAISEDOUTER, host::BF_BOTTOM);
            }
        }
    }
    TitleRect.Top += Levels * Grid.FHeaderHeight;
}

TRect TOrvCustomDBGrid::TCellPaint::TTitlePainter::PaintCaptionBackground(TRect& TitleRect) {
    C->SetFont(Title->GetFont());
    C->GetBrush()->SetColor(Title->GetColor());
    if (P.Lines) host::InflateRect(TitleRect, -1, -1);
    if (P.Themed)
        Grid.DrawThemedFixedCell(P, TitleRect, true, Master);
    else
        C->FillRect(TitleRect);
    TRect Content = TitleRect;
    if (Grid.FHeldDown && Grid.FHeldColumn == Master) Grid.ShiftPressedContent(P, Content, 1, 1);
    return Content;
}

void TOrvCustomDBGrid::TCellPaint::TTitlePainter::PaintExpandButton(const TRect& Content, TRect& R) {
    const int ArrowW = host::GetSystemMetrics(host::SM_CXHSCROLL);
    if (!Master->GetExpandable() || R.Right - R.Left <= ArrowW) return;
    R.Right -= ArrowW;
    TRect ButtonR = Content;
    ButtonR.Left = R.Right;
    const int Saved = host::SaveDC(C);
    host::TScopeGuard Restore([&] { host::RestoreDC(C, Saved); });
    if (P.Themed) {
        if (Grid.FFixedTheme == ftDefault) {
            ButtonR.Top -= 1;
            ButtonR.Bottom -= 1;
        } else if (Grid.FFixedTheme == ftButtons) {
            if (!(Grid.FOptions.Contains(dgTitleHeaders) && Title->GetHeaderRowCount() > 0)) ButtonR.Top += 1;
        } else if (Grid.FFixedTheme == ftTabs) {
            ButtonR.Top += 1;
            ButtonR.Bottom += 1;
        }
    } else {
        C->FillRect(ButtonR);
    }
    host::IntersectClipRect(C, ButtonR.Left + 1, ButtonR.Top + 1, ButtonR.Right - 1, ButtonR.Bottom - 1);
    const bool Mirrored = C->GetCanvasOrientation() == host::coRightToLeft;
    if (Mirrored) ButtonR.Right += ArrowW + 4;
    // Collapsed points right (into the children), expanded points back; exchanged right to left.
    const bool PointRight = !Master->GetExpanded() != Mirrored;
    if (P.Themed) {
        host::TThemeServices* TS = host::ThemeServices();
        TS->DrawElement(C, TS->GetElementDetails(PointRight ? host::tsArrowBtnRightNormal : host::tsArrowBtnLeftNormal),
                        ButtonR);
    } else {
        host::DrawFrameControl(C, ButtonR, host::DFC_SCROLL,
                               (PointRight ? host::DFCS_SCROLLRIGHT : host::DFCS_SCROLLLEFT) | host::DFCS_FLAT);
    }
}

void TOrvCustomDBGrid::TCellPaint::TTitlePainter::PaintTitleImage(TRect& R) {
    host::TImageList* Images = Grid.FTitleImages;
    const int Index = Title->GetImageIndex();
    if (!Images || Index < 0 || Index >= Images->GetCount()) return;
    TRect IR = R;
    R.Left += Images->GetWidth() + 2;
    IR.Right = std::min(R.Left, IR.Right);
    DrawListImage(Images, C, IR, IR.Left + P.TextOffset, CentreY(IR, Images->GetHeight()), Index, false);
}

void TOrvCustomDBGrid::TCellPaint::TTitlePainter::PaintSortMarker(TRect& R) {
    host::TImageList* Markers = Grid.GetMarkers();
    const int MarkerIndex = Title->GetMarkerIndex();
    if (!Markers || MarkerIndex < 0 || MarkerIndex >= Markers->GetCount() || R.Right <= R.Left) return;
    TRect MR = R;
    R.Right -= Markers->GetWidth() + 2;
    MR.Left = std::max(R.Right, MR.Left + (P.TextOffset == 2 ? 2 : 0));
    const host::TAlignment A = Title->GetAlignment();
    if (Grid.FOptions.Contains(dgMarkerAutoAlign) && A != host::taRightJustify) {
        const int TW = MaxLineWidth(Title->GetCaption(), C);
        const int X = A == host::taLeftJustify ? R.Left + TW + 2 * P.TextOffset + 1
                                               : R.Left + (R.Right - R.Left) / 2 + TW / 2 + P.TextOffset + 1;
        if (X < R.Right) {
            if (A == host::taCenter) R.Left += R.Right - X;
            R.Right = X;
            MR.Left = X;
        }
    }
    DrawListImage(Markers, C, MR, MR.Left + 2 - P.TextOffset, CentreY(MR, Markers->GetHeight()), MarkerIndex, false);
}

void TOrvCustomDBGrid::TCellPaint::TTitlePainter::PaintCaption(const TRect& R) {
    if (R.Right <= R.Left) return;
    DrawCellText(C, R, P.TextOffset, P.TextOffset, Title->GetCaption(), Title->GetAlignment(), Grid.IsRightToLeft(),
                 Title->GetEllipsis(), Title->GetWordWrap(), Title->GetVAlignment());
}

void TOrvCustomDBGrid::DrawTitleCell(TCellPaint& P, TOrvColumn* Column) {
    TOrvColumn* Master = nullptr;
    TRect TitleRect = CalcTitleRect(Column, FTitleOffset + P.DataRow, Master);
    if (!Master) {
        GetCanvas()->FillRect(P.Rect);
        return;
    }
    TCellPaint::TTitlePainter Painter{*this, P, GetCanvas(), Master, Master->GetTitle()};
    Painter.PaintHeaderBands(TitleRect);
    const TRect Content = Painter.PaintCaptionBackground(TitleRect);
    TRect R = Content;
    const int Margin = FGridStyle->GetTitleColMargin();
    R.Left += Margin;
    R.Right -= Margin;
    Painter.PaintExpandButton(Content, R);
    Painter.PaintTitleImage(R);
    Painter.PaintSortMarker(R);
    Painter.PaintCaption(R);
    // Edges over the unshifted title; the title is done, DrawCell must not edge it again.
    DrawFixedCellEdges(P, TitleRect, true, Master);
    P.State.Exclude(host::gdFixed);
}

// ---------------------------------------------------------------------------------------------------------------
// Hot tracking
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::UpdateHotButtons(int X, int Y) {
    if (IsDesigning() || FTitleHeld) return;
    const host::TGridState GS = GetGridState();
    if (GS == host::gsColSizing || GS == host::gsColMoving) return;
    const host::TGridCoord Cell = MouseCoord(X, Y);
    bool Hot = false;
    TOrvColumn* Column = nullptr;
    if (FOptions.Contains(dgTitleButtons) && FOptions.Contains(dgHotButtons) && X >= 0 && Y >= 0 && Cell.X >= 0 &&
        Cell.Y >= 0 && Cell.Y < FTitleOffset) {
        if (Cell.X >= FIndicatorOffset) {
            const int DataCol = RawToDataColumn(Cell.X);
            if (DataCol < FColumns->Count()) {
                Column = FColumns->GetColumn(DataCol);
                Hot = Column->GetTitle()->GetButton() && HeaderRow(Y, Column) < 0;
            }
        } else {
            Hot = FFillerButton;
        }
    }
    if (Hot != FHotButton || (Hot && Column != FHeldColumn)) {
        FHotButton = Hot;
        if (Hot) FHeldColumn = Column;
        InvalidateTitles();
    }
}

} // namespace orv
