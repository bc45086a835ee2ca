// Hints and tooltips: the grid answers the host's hint machinery per cell. Titles, header bands and the filler
// give title hints, data cells and the indicator give data hints, the in-place editor its editor hint, and data
// cells whose text does not fit show a tooltip laid exactly over the cell text in the cell's own font.
#include <algorithm>
#include <string>

#include "host/Forms.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/Gdi.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/DrawRoutines.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

using host::TRect;

namespace {

// The host shows one hint at a time, so one record serves every grid; it is rewritten at each tooltip request.
TOrvToolTipData ToolTipData;

unsigned AlignmentFlag(host::TAlignment Alignment) {
    switch (Alignment) {
    case host::taRightJustify: return host::DT_RIGHT;
    case host::taCenter: return host::DT_CENTER;
    default: return host::DT_LEFT;
    }
}

// The margin DrawCellText leaves on the aligned side with a text offset of 2.
int TextMargin(host::TAlignment Alignment) {
    switch (Alignment) {
    case host::taRightJustify: return 3;
    case host::taCenter: return 0;
    default: return 2;
    }
}

// What a title or data hint is about; OnCellHint sees it before it is shown.
struct TCellHintTarget {
    TOrvColumn* Column = nullptr; // nil for the filler and the indicator
    int Index = 0;                // the header row of a header band
    THintCell Kind = hcFiller;
    std::string Text;
};

// The column shown in raw column RawCol; nil for the indicator and beyond the last column.
TOrvColumn* ColumnAt(const TOrvCustomDBGrid& Grid, int RawCol) {
    const int DataCol = Grid.RawToDataColumn(RawCol);
    TOrvDBGridColumns* Columns = Grid.GetColumns();
    return DataCol >= 0 && DataCol < Columns->Count() ? Columns->GetColumn(DataCol) : nullptr;
}

// The cell with its grid lines on the right and below, so the hint stays while the pointer crosses them.
TRect LinedCellRect(const TOrvCustomDBGrid& Grid, const host::TGridCoord& Cell) {
    TRect R = Grid.CellRect(Cell.X, Cell.Y);
    R.Right += Grid.GetColLineWidth();
    R.Bottom += Grid.GetRowLineWidth();
    return R;
}

// The hint of title cell Cell (the filler's, a header band's or the title's) into Target, and the area it holds
// for into Info.CursorRect; false over a title cell without column.
bool TitleHintTarget(TOrvCustomDBGrid& Grid, host::THintInfo& Info, const host::TGridCoord& Cell,
                     TCellHintTarget& Target) {
    Info.CursorRect = LinedCellRect(Grid, Cell);
    if (Cell.X < Grid.IndicatorOffset()) {
        Target.Text = Grid.GetFillerHint();
        return true;
    }
    TOrvColumn* Column = ColumnAt(Grid, Cell.X);
    if (!Column) return false;
    Target.Column = Column;
    Target.Kind = hcTitle;
    if (Column->GetExpanded()) Info.CursorRect.Right += Column->GetExpandWidth();
    const bool Headers = Grid.GetOptions().Contains(dgTitleHeaders);
    const int Level = Headers ? Grid.HeaderRow(Info.CursorPos.Y, Column) : -1;
    TOrvColumnTitle* Title = Column->GetTitle();
    if (Level >= 0) {
        Target.Kind = hcHeader;
        Target.Index = Level;
        TRect Visible;
        Grid.HeaderRect(Column, Level, Grid.CellRect(Cell.X, Cell.Y), Visible);
        Info.CursorRect = Visible;
        Target.Text = Title->GetHeaderHintRows(Level);
        if (Target.Text.empty()) Target.Text = Title->GetHeaderRows(Level);
    } else {
        Info.CursorRect.Top += Title->GetHeaderRowCount() * Grid.GetHeaderHeight();
        Target.Text = Title->GetHint();
        if (Target.Text.empty()) Target.Text = Title->GetCaption();
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tooltip window
// ---------------------------------------------------------------------------------------------------------------

TRect TOrvHintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) {
    host::TCanvas* C = GetCanvas();
    C->GetFont()->Assign(GetFont());
    FAlignment = host::taLeftJustify;
    FWordWrap = false;
    if (AData) {
        const auto* Data = static_cast<const TOrvToolTipData*>(AData);
        if (Data->RightToLeft) SetBiDiMode(host::bdRightToLeftReadingOnly);
        if (Data->Font) C->GetFont()->Assign(Data->Font);
        FAlignment = Data->Alignment;
        FWordWrap = Data->WordWrap;
    }
    const unsigned Flags = host::DT_CALCRECT | host::DT_WORDBREAK | host::DT_NOPREFIX | AlignmentFlag(FAlignment) |
                           static_cast<unsigned>(DrawTextBiDiModeFlagsReadingOnly());
    TRect R;
    if (FWordWrap) {
        int W = MaxWidth;
        if (FAlignment == host::taCenter && MaxWidth % 2 == 0) ++W;
        R = host::Rect(0, 0, W + 2, 0);
        std::string Text = AHint;
        WrapTextLines(Text, C, W + 2, -1);
        host::DrawText(C, Text, R, Flags);
        // A wrapped tooltip is never narrower than the column's text area.
        if (W >= R.Right || (R.Right <= W + 2 && CountTextLines(Text) > 1)) R.Right = W;
    } else {
        R = host::Rect(0, 0, MaxWidth, 0);
        host::DrawText(C, AHint, R, Flags);
        if (FAlignment == host::taCenter && R.Right % 2 == 0) ++R.Right;
    }
    R.Right += 6;
    R.Bottom += 2;
    return R;
}

void TOrvHintWindow::Paint() {
    TRect R = GetClientRect();
    switch (FAlignment) {
    case host::taRightJustify: R.Right -= 2; break;
    case host::taCenter:
        R.Left += 1;
        R.Right -= 1;
        break;
    default: R.Left += 2; break;
    }
    R.Top += 2;
    host::TCanvas* C = GetCanvas();
    C->GetFont()->SetColor(host::clInfoText);
    C->GetBrush()->SetStyle(host::bsClear);
    std::string Text = GetCaption();
    if (FWordWrap) WrapTextLines(Text, C, R.Right - R.Left, -1);
    host::DrawText(C, Text, R, AlignmentFlag(FAlignment) | host::DT_WORDBREAK | host::DT_NOPREFIX |
                                   static_cast<unsigned>(DrawTextBiDiModeFlagsReadingOnly()));
}

// ---------------------------------------------------------------------------------------------------------------
// The grid's answers
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::CellHint(TOrvColumn* Column, int Index, THintCell HintCell, std::string& HintStr) {
    if (!OnCellHint) return;
    try {
        OnCellHint(this, Column, Index, HintCell, HintStr);
    } catch (...) {
        // A failing handler, whatever it throws, must not break the hint machinery: no text, so no window.
        HintStr.clear();
    }
}

std::string TOrvCustomDBGrid::CellHintText(int DataRow, TOrvColumn* Column) {
    std::string Text;
    if (!Column || !FDataLink || !FDataLink->GetActive()) return Text;
    host::TField* Field = Column->GetField();
    if (!Field || DataRow < 0 || DataRow >= FDataLink->GetRecordCount()) return Text;
    const int OldActive = FDataLink->GetActiveRecord();
    const int OldOffset = FPaintRowOffset;
    FDataLink->SetActiveRecord(DataRow);
    FPaintRowOffset = DataRow - OldActive;
    // The active record and the row offset come back however the text events end.
    host::TScopeGuard Restore([&] {
        FDataLink->SetActiveRecord(OldActive);
        FPaintRowOffset = OldOffset;
    });
    const bool ShowBlob = Column->GetShowBlob();
    if (ShowBlob && Field->GetDataType() == host::ftMemo) {
        Text = Field->GetAsString();
        ColGetText(Column, Text, Text, tkDisplay);
        return Text;
    }
    const bool Picture = (ShowBlob && Field->GetDataType() == host::ftGraphic) ||
                         ((Column->GetCheckBox() || Column->GetImages()) && !Column->GetWallpaper());
    if (Picture) return Text;
    Text = Field->GetDisplayText();
    ColGetText(Column, Text, Text, tkDisplay);
    return Text;
}

void TOrvCustomDBGrid::CMHintShow(host::TMessage& Message) {
    host::TCustomGrid::CMHintShow(Message);
    if (Message.LParam == 0) return;
    host::THintInfo& Info = host::TCMHintShow(Message).HintInfo();
    const host::TPoint P = Info.CursorPos;
    const host::TGridCoord Cell = MouseCoord(P.X, P.Y);
    const int TH = GetTitleHeight();
    // The program's hint, short part, as the host would show it for any control.
    Info.HintStr = host::GetShortHint(FSavedHint);

    // One step per hint kind, in the order the kinds claim the pointer; a step returns whether it answered. They
    // live here rather than in the anonymous namespace because OnCellHint, the cell text, the tooltip and the hint
    // state are the grid's protected members.

    // OnCellHint has the last word; shown or not, the hint becomes the base Hint, for a status line.
    auto Answer = [&](TCellHintTarget& Target, bool Show) {
        CellHint(Target.Column, Target.Index, Target.Kind, Target.Text);
        Info.HintStr = Target.Text;
        Message.Result = Show ? 0 : 1;
        FHintState = Show ? 2 : 1;
        host::TCustomGrid::SetHint(Target.Text);
    };
    // Title hints over the title rows. Below them tooltips or data hints go on, else the grid's own hint holds.
    auto TitleHints = [&] {
        FHintState = 2;
        Message.Result = 0;
        if (Cell.X >= 0 && Cell.Y >= 0 && Cell.Y < FTitleOffset) {
            TCellHintTarget Target;
            if (TitleHintTarget(*this, Info, Cell, Target))
                Answer(Target, FHintOptions.Contains(hoShowTitleHints));
            else
                Message.Result = 1;
            return true;
        }
        if (P.Y < TH) {
            Message.Result = 1; // title band beyond the last column
            return true;
        }
        if (FHintOptions.Contains(hoShowToolTips) || FHintOptions.Contains(hoDataHints)) return false;
        Info.CursorRect.Top = TH; // the grid's own hint while the pointer stays below the titles
        return true;
    };
    // Tooltips over data cells whose text does not fit; data hints go on where no tooltip took the cell.
    auto ToolTips = [&] {
        FHintState = 1;
        Message.Result = 0;
        bool Continue = FHintOptions.Contains(hoDataHints);
        if (Cell.X >= FIndicatorOffset && Cell.Y >= FTitleOffset)
            ToolTip(Info, Message, Cell, Continue);
        else if (P.Y >= TH)
            Message.Result = 1;
        else if (!Continue)
            Info.CursorRect.Bottom = TH;
        return !Continue;
    };
    // Data hints over data cells (the column's hint, else the cell's text) and the indicator.
    auto DataHints = [&] {
        FHintState = 2;
        Message.Result = 0;
        if (Cell.X >= 0 && Cell.Y >= FTitleOffset) {
            Info.CursorRect = LinedCellRect(*this, Cell);
            TCellHintTarget Target;
            Target.Kind = hcIndicator;
            if (Cell.X < FIndicatorOffset) {
                Target.Text = FIndicatorHint;
            } else {
                Target.Kind = hcData;
                Target.Column = ColumnAt(*this, Cell.X);
                if (Target.Column) {
                    Target.Text = Target.Column->GetHint();
                    if (Target.Text.empty()) Target.Text = CellHintText(Cell.Y - FTitleOffset, Target.Column);
                }
            }
            Answer(Target, FHintOptions.Contains(hoShowDataHints));
        } else if (P.Y >= TH) {
            Message.Result = 1;
        } else {
            Info.CursorRect.Bottom = TH;
        }
    };

    if (FOptions.Contains(dgTitles) && FHintOptions.Contains(hoTitleHints) && TitleHints()) return;
    if (FHintOptions.Contains(hoShowToolTips) && ToolTips()) return;
    if (FHintOptions.Contains(hoDataHints)) {
        DataHints();
        return;
    }
    // No cell hint applies: the program's own hint.
    host::TCustomGrid::SetHint(FSavedHint);
    FHintState = 0;
    Message.Result = 0;
}

void TOrvCustomDBGrid::ToolTip(host::THintInfo& Info, host::TMessage& Message, const host::TGridCoord& Cell,
                               bool& Continue) {
    Message.Result = 1;
    const int DataCol = RawToDataColumn(Cell.X);
    if (DataCol < 0 || DataCol >= FColumns->Count()) return;
    TOrvColumn* Column = FColumns->GetColumn(DataCol);
    if (!Column->GetToolTips()) return; // data hints may still answer
    Continue = false;
    // The cell is what the answer holds for, also when it is no: moving off it asks again.
    Info.CursorRect = LinedCellRect(*this, Cell);
    Info.HintStr = CellHintText(Cell.Y - FTitleOffset, Column);
    if (Info.HintStr.empty()) return;

    host::TField* Field = Column->GetField();
    const bool Memo = Field->GetDataType() == host::ftMemo &&
                      (Column->GetShowBlob() || static_cast<bool>(Field->GetOnGetText()));
    const bool Fixed = Column->GetToolTipsWidth() == ttFixedWidth || Memo;
    const host::TAlignment Alignment = Column->GetAlignment();
    const int Margin = TextMargin(Alignment);
    if (Fixed || (Column->GetWordWrap() && FLinesCount > 1))
        Info.HintMaxWidth = std::max(1, Column->GetWidth() - Margin - (Fixed ? 2 : 0));
    else
        Info.HintMaxWidth = host::Screen->GetWidth() - 6;

    ToolTipData.Font = Column->GetFont();
    ToolTipData.Alignment = Alignment;
    if (UseRightToLeftAlignment() && UseRightToLeftAlignmentForField(Field, Alignment) && !Column->GetSuppressRTL())
        host::ChangeBiDiModeAlignment(ToolTipData.Alignment);
    ToolTipData.WordWrap = Fixed;
    ToolTipData.RightToLeft = IsRightToLeft();
    Info.HintData = &ToolTipData;
    Info.HintWindowClass = host::HintWindowClassOf<TOrvHintWindow>();

    TRect HR;
    {
        TOrvHintWindow Measure(host::Application);
        HR = Measure.CalcHintRect(Info.HintMaxWidth, Info.HintStr, &ToolTipData);
    }
    const int W = HR.Right, H = HR.Bottom;
    const TRect CR = CellRect(Cell.X, Cell.Y);
    const int CW = CR.Right - CR.Left, CH = CR.Bottom - CR.Top;
    int X = CR.Left;
    if (Alignment == host::taRightJustify) {
        X = CR.Right - W + 1;
    } else if (Alignment == host::taCenter) {
        X = CR.Left + static_cast<int>(static_cast<unsigned>(CW) / 2) - static_cast<int>(static_cast<unsigned>(W) / 2) + 1;
        if (UseRightToLeftAlignment()) --X;
    }
    int Y = CR.Top;
    const int Slack = std::max(0, CH - H - 2);
    if (Column->GetVAlignment() == tvBottomJustify) Y += Slack;
    else if (Column->GetVAlignment() == tvCenter) Y += Slack / 2;
    HR = host::Rect(X - 1, Y - 1, X - 1 + W, Y - 1 + H);

    Info.HintPos = ClientToScreen(host::TPoint{HR.Left, HR.Top});
    Info.HideTimeout = FHintOptions.Contains(hoKeepShowToolTips) ? host::HintStayUp
                                                                  : 2 * host::Application->GetHintHidePause();
    if (FHintOptions.Contains(hoAlwaysShowToolTips)) {
        Message.Result = 0;
        return;
    }
    const bool TooWide = Margin + W - CW - 6 > (Alignment == host::taCenter ? 1 : 0);
    const bool TooHigh = GetRowLineWidth() + H - CH + 1 > 0;
    Message.Result = TooWide || TooHigh ? 0 : 1;
}

void TOrvCustomDBGrid::CMHintShowPause(host::TMessage& Message) {
    host::TCustomGrid::CMHintShowPause(Message);
    if (Message.LParam == 0) return;
    int& Pause = host::TCMHintShowPause(Message).Pause();
    if (FHintState == 1) Pause = host::Application->GetHintShortPause();
    else if (FHintState == 2) Pause = host::Application->GetHintPause();
}

void TOrvCustomDBGrid::CMMouseLeave(host::TMessage& Message) {
    if (Message.LParam == 0) {
        host::TCustomGrid::SetHint(FSavedHint);
        FHintState = 0;
        UpdateHotButtons(-1, -1);
    }
    host::TCustomGrid::CMMouseLeave(Message);
}

int TOrvCustomDBGrid::EditorHintShow(host::TControl* Editor, std::string& HintStr) {
    if (FHintOptions.Contains(hoEditorHints)) {
        TOrvColumn* Column = nullptr;
        const int Index = GetSelectedIndex();
        if (Index >= 0 && Index < FColumns->Count()) Column = FColumns->GetColumn(Index);
        HintStr = Column ? Column->GetEditorHint() : std::string();
        CellHint(Column, 0, hcEditor, HintStr);
    } else {
        HintStr = FSavedHint;
    }
    const bool Show = FHintOptions.Contains(hoShowEditorHints);
    FHintState = Show ? 2 : 1;
    if (Editor) Editor->SetHint(HintStr);
    return Show ? 0 : 1;
}

} // namespace orv
