// The string editor dialog and the property editors that open it.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "design/IDELinesDlg.h"

namespace orv {

using namespace host;

namespace {
// Edits a multi-line string in a modal dialog, either as a whole or, in header mode, one
// "|"-separated row at a time. In header mode FValue holds the entire header while the memo holds
// just the row at FRowIndex. GoToRow ties them together: it stores the memo into the current row
// before loading another, and GetEditValue uses the same route to collect the last edits. Line
// breaks are converted whenever text passes between memo and value. The property editor at the end
// writes the result back on OK alone.
constexpr char DeleteRowMark = 27;
// Indexed by whether the count is exactly one: plural first, singular second.
const char* const LinesCaptions[2] = {"&Lines", "&Line"};

// The owner frees the control, while the parent is the window it appears in; controls inside the
// panel therefore have the form as owner and the panel as parent.
template <typename T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name, int L, int T_, int W, int H) {
    T* C = new T(Owner);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(L, T_, W, H);
    return C;
}
} // namespace

TOrvStringEditor::TOrvStringEditor(bool HeaderMode, const std::string& Value) : TForm(Application) {
    SetName("OrvStringEditor");
    SetFormBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption("String editor");
    SetClientWidth(428);
    SetClientHeight(277);
    Panel = Make<TPanel>(this, this, "Panel", 8, 8, 411, 225);
    Panel->SetCaption("");
    Panel->SetBevelInner(bvRaised);
    Panel->SetBevelOuter(bvLowered);
    LinesLabel = Make<TLabel>(this, Panel, "LinesLabel", 8, 8, 60, 13);
    RowNoLabel = Make<TLabel>(this, Panel, "RowNoLabel", 336, 8, 65, 13);
    RowNoLabel->SetAutoSize(false);
    RowNoLabel->SetAlignment(taRightJustify);
    RowNoLabel->SetCaption("Row No. 0");
    RowNoLabel->SetVisible(false);
    Memo = Make<TMemo>(this, Panel, "Memo", 8, 24, 395, 193);
    Memo->SetScrollBars(ssBoth);
    Memo->SetTabStop(true);
    Memo->OnChange = [this](TObject* S) { MemoChange(S); };
    Memo->OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { MemoKeyDown(S, K, Sh); };
    Memo->OnKeyPress = [this](TObject* S, TChar& K) { MemoKeyPress(S, K); };
    LinesLabel->SetCaption(std::string("0 ") + LinesCaptions[0]);
    LinesLabel->SetFocusControl(Memo);
    auto MakeButton = [this](const char* Name, int Left, const char* Caption, bool Visible) {
        TButton* B = Make<TButton>(this, this, Name, Left, 244, 75, 25);
        B->SetCaption(Caption);
        B->SetVisible(Visible);
        B->SetTabStop(true);
        return B;
    };
    // The three row buttons start hidden and are shown further down for header mode.
    PriorButton = MakeButton("PriorButton", 8, "&Prior Row", false);
    PriorButton->OnClick = [this](TObject* S) { PriorClick(S); };
    NextButton = MakeButton("NextButton", 88, "&Next Row", false);
    NextButton->OnClick = [this](TObject* S) { NextClick(S); };
    DeleteButton = MakeButton("DeleteButton", 168, "&Delete Row", false);
    DeleteButton->OnClick = [this](TObject* S) { DeleteClick(S); };
    OKButton = MakeButton("OKButton", 265, "&OK", true);
    OKButton->SetDefault(true);
    // A button's modal result ends ShowModal with that value, so OK and Cancel need no click
    // handlers.
    OKButton->SetModalResult(mrOk);
    CancelButton = MakeButton("CancelButton", 345, "Cancel", true);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);

    const std::string Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->SetDefaultExt("txt");
    OpenDialog->SetFilter(Filter);
    OpenDialog->SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist});
    OpenDialog->SetTitle("Load text");
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->SetDefaultExt("txt");
    SaveDialog->SetFilter(Filter);
    SaveDialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist});
    SaveDialog->SetTitle("Save text");
    PopupMenu = new TPopupMenu(this);
    PopupMenu->SetName("PopupMenu");
    LoadMenuItem = new TMenuItem(this);
    LoadMenuItem->SetName("LoadMenuItem");
    LoadMenuItem->SetCaption("&Load...");
    LoadMenuItem->OnClick = [this](TObject* S) { LoadClick(S); };
    SaveMenuItem = new TMenuItem(this);
    SaveMenuItem->SetName("SaveMenuItem");
    SaveMenuItem->SetCaption("&Save...");
    SaveMenuItem->OnClick = [this](TObject* S) { SaveClick(S); };
    PopupMenu->GetItems()->Add(LoadMenuItem);
    PopupMenu->GetItems()->Add(SaveMenuItem);
    SetPopupMenu(PopupMenu);
    SetActiveControl(Memo);

    // The mode must be set before SetEditValue, which chooses by it between loading the whole text
    // and loading row 0.
    FHeaderMode = HeaderMode;
    if (FHeaderMode) {
        SetCaption("Header editor");
        RowNoLabel->Show();
        PriorButton->Show();
        NextButton->Show();
        DeleteButton->Show();
    }
    SetEditValue(Value);
}

std::string TOrvStringEditor::ReplaceText(const std::string& Source, const std::string& Pattern,
                                          const std::string& Replacement) {
    // An empty pattern would match at every position without advancing, and the loop would not
    // end.
    if (Pattern.empty()) return Source;
    std::string Result;
    size_t From = 0;
    for (size_t At; (At = Source.find(Pattern, From)) != std::string::npos; From = At + Pattern.size())
        Result.append(Source, From, At - From).append(Replacement);
    return Result.append(Source, From, std::string::npos);
}

// This host's memo breaks lines with a line feed alone; values break them with a carriage return alone.
std::string TOrvStringEditor::MemoValue() const {
    // The pair is replaced first; otherwise "a\r\nb" would turn into two line breaks instead of
    // one.
    return ReplaceText(ReplaceText(Memo->GetText(), "\r\n", "\r"), "\n", "\r");
}

void TOrvStringEditor::SetMemoValue(const std::string& Value) {
    Memo->SetText(ReplaceText(ReplaceText(Value, "\r\n", "\n"), "\r", "\n"));
    // Called directly so that the line count is right whether or not setting the text raises the
    // change event.
    MemoChange(Memo);
}

void TOrvStringEditor::SetEditValue(const std::string& Value) {
    if (!FHeaderMode) {
        SetMemoValue(Value);
        return;
    }
    FValue = Value;
    FRowIndex = 0;
    // Row 0 must be in the memo before GoToRow runs, because GoToRow first saves the memo into the
    // current row. Without this step the old memo text would overwrite the first row of the new
    // value.
    SetMemoValue(GetHeaderRow(0));
    GoToRow(0);
}

std::string TOrvStringEditor::GetEditValue() {
    if (!FHeaderMode) return MemoValue();
    // Going to the current row stores its unsaved memo text in FValue without moving.
    GoToRow(FRowIndex);
    return FValue;
}

// An empty value has no rows, while "A|B" has two and "A|" also has two, the second one empty.
int TOrvStringEditor::HeaderRowCount() const {
    if (FValue.empty()) return 0;
    return 1 + static_cast<int>(std::count(FValue.begin(), FValue.end(), '|'));
}

// Skips Index bars and returns the text up to the next bar or the end. For "A|B|C" and index 1,
// Start is 2 and End is 3, giving "B". An index outside the rows yields an empty string.
std::string TOrvStringEditor::GetHeaderRow(int Index) const {
    if (Index < 0) return "";
    size_t Start = 0;
    for (int I = 0; I < Index; ++I) {
        const size_t Bar = FValue.find('|', Start);
        if (Bar == std::string::npos) return "";
        Start = Bar + 1;
    }
    if (Index >= HeaderRowCount()) return "";
    const size_t End = FValue.find('|', Start);
    return FValue.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
}

// Replaces, appends or deletes one row of FValue. Bars are stripped from the incoming text, since
// one inside a row would split it in two.
void TOrvStringEditor::PutHeaderRow(int Index, const std::string& RowText) {
    if (Index < 0) return;
    const std::string Text = ReplaceText(RowText, "|", "");
    // A text made of the mark alone is the delete request sent by DeleteClick; an empty text
    // merely empties the row.
    const bool Deleting = Text.size() == 1 && Text[0] == DeleteRowMark;
    size_t Start = 0;
    int Count = 0;
    // Count is the number of bars passed, and thus the index of the row that begins at Start,
    // unless the search ran out of bars.
    while (Count < Index && Start < FValue.size()) {
        const size_t Bar = FValue.find('|', Start);
        if (Bar == std::string::npos) {
            Start = FValue.size();
            break;
        }
        Start = Bar + 1;
        ++Count;
    }
    // The index is one past the last row, so the text becomes a new row: "A|B" with "C" at 2 gives
    // "A|B|C". Empty text adds nothing, so stepping past the end and back leaves no blank row
    // behind.
    if (Count + 1 == Index) {
        if (!Text.empty() && !Deleting) FValue += "|" + Text;
        return;
    }
    if (Count != Index) return;
    size_t End = FValue.find('|', Start);
    if (End == std::string::npos) End = FValue.size();
    FValue.erase(Start, End - Start);
    if (!Deleting) {
        FValue.insert(Start, Text);
    } else if (Start > 0) {
        // A deleted row takes the bar before it along: removing row 1 of "A|B|C" leaves "A||C" and
        // then "A|C".
        FValue.erase(Start - 1, 1);
    } else if (!FValue.empty()) {
        // The first row has no bar before it, so the one after it goes: "|B|C" becomes "B|C".
        FValue.erase(Start, 1);
    }
}

// Saves before it moves, so no row change loses typed text.
void TOrvStringEditor::GoToRow(int Index) {
    PutHeaderRow(FRowIndex, MemoValue());
    if (Index < 0) Index = 0;
    // The limit is the row count, not the count less one, which leaves one empty position after
    // the last row for adding another. It is taken after the save because that may have added or
    // removed a row.
    if (Index > HeaderRowCount()) Index = HeaderRowCount();
    FRowIndex = Index;
    SetMemoValue(GetHeaderRow(Index));
    RowNoLabel->SetCaption(Format("Row No. %d", FRowIndex));
}

void TOrvStringEditor::PriorClick(TObject*) { GoToRow(FRowIndex - 1); }
void TOrvStringEditor::NextClick(TObject*) { GoToRow(FRowIndex + 1); }

// Places the mark in the memo and lets GoToRow store it, which removes the row. The index stays,
// so the following row moves into view: deleting "B" from "A|B|C" shows "C".
void TOrvStringEditor::DeleteClick(TObject*) {
    Memo->SetText(std::string(1, DeleteRowMark));
    GoToRow(FRowIndex);
}

// The bar separates rows and cannot be typed into one; bars that arrive by pasting or loading are
// removed by PutHeaderRow.
void TOrvStringEditor::MemoKeyPress(TObject*, TChar& Key) {
    if (FHeaderMode && Key == U'|') Key = 0;
    // The character of the ctrl+Enter that closed the dialog must not reach the value being returned.
    if (GetModalResult() != mrNone) Key = 0;
}

// Escape cancels and Ctrl+Enter accepts; plain Enter is left to the memo for line breaks. Setting
// Key to 0 marks the key as handled.
void TOrvStringEditor::MemoKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        CancelButton->Click();
    } else if (Key == VK_RETURN && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
        Key = 0;
        OKButton->Click();
    }
}

void TOrvStringEditor::MemoChange(TObject*) {
    const std::string Text = Memo->GetText();
    int Count = Memo->GetLines()->Count();
    // A closing line feed starts one more, still empty, line, which is added to the count: "a" and
    // a line feed shows as 2 lines.
    if (!Text.empty() && Text.back() == '\n') ++Count;
    LinesLabel->SetCaption(Format("%d %s", Count, LinesCaptions[Count == 1 ? 1 : 0]));
}

// Replaces the memo's text with the file, read in binary and with its line breaks converted by
// SetMemoValue. In header mode that is the current row alone, and it reaches FValue at the next
// GoToRow.
void TOrvStringEditor::LoadClick(TObject*) {
    if (!OpenDialog->Execute()) return;
    std::ifstream In(OpenDialog->GetFileName(), std::ios::binary);
    if (!In) throw EFOpenError("Cannot open file " + OpenDialog->GetFileName());
    std::ostringstream S;
    S << In.rdbuf();
    SetMemoValue(S.str());
}

void TOrvStringEditor::SaveClick(TObject*) {
    // Suggests the name last chosen for loading.
    SaveDialog->SetFileName(OpenDialog->GetFileName());
    if (!SaveDialog->Execute()) return;
    std::ofstream Out(SaveDialog->GetFileName(), std::ios::binary | std::ios::trunc);
    // Writes the memo as it stands, with its line feeds; in header mode this is the current row,
    // not the whole header.
    Out << Memo->GetText();
    // A file that failed to open leaves the stream in a failed state, so this test after the write
    // reports that as well.
    if (!Out) throw EFCreateError("Cannot create file " + SaveDialog->GetFileName());
}

TPropertyAttributes TOrvStringProperty::GetAttributes() {
    TPropertyAttributes A = TStringProperty::GetAttributes();
    A.Include(paDialog);
    return A;
}

// HeaderMode is virtual, so the derived header property reuses this method in the other mode. Any
// result but OK leaves the property untouched, and the dialog is freed even if storing the value
// throws.
void TOrvStringProperty::Edit() {
    std::unique_ptr<TOrvStringEditor> Editor(new TOrvStringEditor(HeaderMode(), GetStrValue()));
    if (Editor->ShowModal() == mrOk) SetStrValue(Editor->GetEditValue());
}

} // namespace orv
