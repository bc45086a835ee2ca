// Cell text and editing: the text of a cell for editing, display and reports, the text written back to the field,
// when a cell may be edited, and what the in-place editor is given (text, mask, limit, button style); the writing
// of the pending cell edit, leaving the grid, the editor's button and the actions of the data link.
//
// The pending cell edit: FCellEditText follows the editor (loaded by GetEditText, overwritten by every change of
// its text). The first change asks CanEditModify, which puts the dataset in edit state and sets the data link's
// modified flag; only then does the link's UpdateData hand the text to UpdateData, which writes it into the field
// through ColSetText. The field's own conversion errors pass to whoever asked for the write (a key, a click, a
// column change, leaving the grid, the dataset's post) and the text stays in the editor.
#include <climits>

#include "host/SysUtils.h"
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/DBGridInplaceEdit.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// The column shows and lists its PickText entries in place of the PickList values.
bool UsesPickText(const TOrvColumn* Column) {
    return Column->GetPickOptions().Contains(poSelectPickText) && Column->GetPickText()->Count() > 0;
}

// Text as a whole integer (blanks around it allowed); Default when it is none.
int64_t IntegerOr(const std::string& Text, int64_t Default) {
    return host::StrToIntDef(host::Trim(Text), Default);
}

// A list entry number from a typed 1-based number: -1 when it names no entry of a list of Count entries.
int EntryOf(int64_t Number, int Count) {
    return Number >= 1 && Number <= Count ? static_cast<int>(Number - 1) : -1;
}

// Field types whose values a text cannot express (binary data, memo text, nested structures).
bool IsBinaryOrStructured(host::TFieldType Type) {
    switch (Type) {
    case host::ftBytes:
    case host::ftVarBytes:
    case host::ftBlob:
    case host::ftMemo:
    case host::ftGraphic:
    case host::ftFmtMemo:
    case host::ftParadoxOle:
    case host::ftDBaseOle:
    case host::ftTypedBinary:
    case host::ftCursor:
    case host::ftADT:
    case host::ftArray:
    case host::ftReference:
    case host::ftDataSet:
        return true;
    default:
        return false;
    }
}

} // namespace

TOrvColumn* TOrvCustomDBGrid::CurrentColumn() const {
    const int Index = GetSelectedIndex();
    return Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
}

TDBGridInplaceEdit* TOrvCustomDBGrid::GridEditor() const {
    return dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
}

// ---------------------------------------------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::ColGetText(TOrvColumn* Column, const std::string& Value, std::string& Text, TTextKind TextKind) {
    Text = Value;
    if (Column != nullptr) {
        if (Column->GetAutoNumber() && TextKind != tkReport) {
            const int Number = GetRecNumber();
            Text = Number < 0 ? std::string() : std::to_string(Number) + ".";
        }
        const TOrvPickOptions Options = Column->GetPickOptions();
        host::TStrings* PickList = Column->GetPickList();
        host::TStrings* PickText = Column->GetPickText();
        if (UsesPickText(Column)) {
            int I = -1;
            if (Options.Contains(poStoreItemIndex)) {
                const int64_t Stored = IntegerOr(Text, 0);
                I = EntryOf(Stored, PickText->Count());
            } else {
                I = PickList->Count() > 0 ? PickList->IndexOf(Text) : PickText->IndexOf(Text);
            }
            if (I >= 0 && I < PickText->Count())
                Text = PickText->Strings(I);
            else if (Options.Contains(poListItemsOnly))
                Text.clear();
        } else if (PickList->Count() > 0 && Options.Contains(poListItemsOnly) && PickList->IndexOf(Text) < 0) {
            Text.clear();
        }
    }
    if (OnColGetText) OnColGetText(Column, Text, TextKind);
}

void TOrvCustomDBGrid::ColSetText(TOrvColumn* Column, const std::string& Value, std::string& Text) {
    Text = Value;
    if (OnColSetText) OnColSetText(Column, Text);
    if (Column == nullptr) return;
    const TOrvPickOptions Options = Column->GetPickOptions();
    host::TStrings* PickList = Column->GetPickList();
    host::TStrings* PickText = Column->GetPickText();
    if (UsesPickText(Column)) {
        int I = PickText->IndexOf(Text);
        if (I < 0 && Options.Contains(poAcceptPickList)) I = PickList->IndexOf(Text);
        if (I < 0 && Options.Contains(poAcceptItemIndex)) I = EntryOf(IntegerOr(Text, 0), PickText->Count());
        if (I >= PickText->Count()) I = -1;
        if (I >= 0) {
            if (Options.Contains(poStoreItemIndex)) {
                Text = std::to_string(I + 1);
                // A fixed-length string field keeps the number right-aligned in its whole width.
                const host::TField* Field = Column->GetField();
                if (Field != nullptr && Field->GetDataType() == host::ftString &&
                    Field->GetSize() > static_cast<int>(Text.size()))
                    Text.insert(0, static_cast<size_t>(Field->GetSize()) - Text.size(), ' ');
            } else if (PickList->Count() > 0) {
                if (I < PickList->Count())
                    Text = PickList->Strings(I);
                else
                    I = -1;
            } else {
                Text = PickText->Strings(I);
            }
        }
        if (I < 0 && Options.Contains(poListItemsOnly)) Text.clear();
    } else if (PickList->Count() > 0) {
        int I = PickList->IndexOf(Text);
        if (I < 0 && Options.Contains(poAcceptItemIndex)) I = EntryOf(IntegerOr(Text, 0), PickList->Count());
        if (I >= 0 && I < PickList->Count())
            Text = PickList->Strings(I);
        else if (Options.Contains(poListItemsOnly))
            Text.clear();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Edit permission
// ---------------------------------------------------------------------------------------------------------------

bool TOrvCustomDBGrid::CanColumnModify(TOrvColumn* Column) {
    if (Column == nullptr || FReadOnly || !FDataLink->GetActive() || FDataLink->GetReadOnly() || Column->GetReadOnly())
        return false;
    host::TField* Field = Column->GetField();
    if (Field == nullptr || !Field->GetCanModify()) return false;
    // A text cannot stand for binary or structured data, unless the field converts it itself.
    if (IsBinaryOrStructured(Field->GetDataType()) && !Field->GetOnSetText()) return false;
    FDataLink->Edit();
    const bool Editing = FDataLink->GetEditing();
    if (Editing) FDataLink->Modified();
    return Editing;
}

bool TOrvCustomDBGrid::CanEditShow() {
    if (FLayoutLock > 0 || !host::TCustomGrid::CanEditShow()) return false;
    const TOrvColumn* Column = CurrentColumn();
    return Column == nullptr || (Column->GetShowEdit() && !Column->GetCheckBox() && !Column->GetAutoNumber());
}

bool TOrvCustomDBGrid::CanEditAcceptKey(host::TChar Key) {
    const host::TField* Field = FDataLink->GetActive() ? GetSelectedField() : nullptr;
    const bool Accepted = Field != nullptr && Field->IsValidChar(host::CharToUtf8(Key));
    if (!Accepted) SignalRefusedKey();
    return Accepted;
}

namespace {
// The timer of the editor's flash on the grid's window: an id apart from the base grid's scroll timer (1).
constexpr uintptr_t kEditorFlashTimer = 0x0F1A;
constexpr host::UINT kEditorFlashMs = 120;
} // namespace

void TOrvCustomDBGrid::SignalRefusedKey() {
    host::MessageBeep(0);
    host::TInplaceEdit* Editor = InplaceEditor();
    if (!Editor || !HandleAllocated()) return;
    if (!FEditorFlashing) {
        FEditorFlashSaved = Editor->GetColor();
        FEditorFlashing = true;
        Editor->SetColor(host::clHighlight);
    }
    host::SetTimer(GetHandle(), kEditorFlashTimer, kEditorFlashMs); // a second refusal restarts the flash
}

void TOrvCustomDBGrid::EndEditorFlash() {
    if (HandleAllocated()) host::KillTimer(GetHandle(), kEditorFlashTimer);
    if (!FEditorFlashing) return;
    FEditorFlashing = false;
    // An editor that took another cell's colour meanwhile keeps it.
    if (host::TInplaceEdit* Editor = InplaceEditor())
        if (Editor->GetColor() == host::clHighlight) Editor->SetColor(FEditorFlashSaved);
}

void TOrvCustomDBGrid::WMTimer(host::TMessage& Message) {
    if (Message.WParam == kEditorFlashTimer) {
        EndEditorFlash();
        return;
    }
    host::TCustomGrid::WMTimer(Message);
}

bool TOrvCustomDBGrid::CanEditModify() {
    return CanColumnModify(CurrentColumn());
}

// ---------------------------------------------------------------------------------------------------------------
// What the editor is given
// ---------------------------------------------------------------------------------------------------------------

std::string TOrvCustomDBGrid::GetEditText(int ACol, int) {
    std::string Result;
    if (FDataLink->GetActive()) {
        const int DataCol = RawToDataColumn(ACol);
        if (host::TField* Field = GetColField(DataCol))
            ColGetText(FColumns->GetColumn(DataCol), Field->GetEditText(), Result, tkEdit);
    }
    FCellEditText = Result;
    return Result;
}

void TOrvCustomDBGrid::SetEditText(int, int, const std::string& Value) {
    FCellEditText = Value;
    // The editor asks CanEditModify at its first change only. Once the link has written that edit (a press on a
    // column border posts it and leaves the editor open), a further change is a new pending edit of the record
    // still being edited: without the mark the link would never write it.
    if (FDataLink->GetActive() && FDataLink->GetEditing() && !FDataLink->IsModified()) FDataLink->Modified();
}

std::string TOrvCustomDBGrid::GetEditMask(int ACol, int) {
    if (!FDataLink->GetActive()) return {};
    const int DataCol = RawToDataColumn(ACol);
    const host::TField* Field = GetColField(DataCol);
    if (Field == nullptr || UsesPickText(FColumns->GetColumn(DataCol))) return {};
    return Field->GetEditMask();
}

int TOrvCustomDBGrid::GetEditLimit() {
    const host::TField* Field = GetSelectedField();
    const TOrvColumn* Column = CurrentColumn();
    if (Field == nullptr || Column == nullptr || UsesPickText(Column)) return 0;
    const host::TFieldType Type = Field->GetDataType();
    return Type == host::ftString || Type == host::ftWideString ? Field->GetSize() : 0;
}

host::TEditStyle TOrvCustomDBGrid::GetEditStyle(int, int) {
    TDBGridInplaceEdit* Editor = GridEditor();
    if (Editor != nullptr) Editor->SetLookupListWanted(false);
    const TOrvColumn* Column = CurrentColumn();
    if (Column == nullptr) return host::esSimple;
    switch (Column->GetButtonStyle()) {
    case cbsEllipsis:
        return host::esEllipsis;
    case cbsNone:
        return host::esSimple;
    default:
        break;
    }
    host::TField* Field = Column->GetField();
    if (Field == nullptr) return host::esSimple;
    if (Field->GetFieldKind() == host::fkLookup) {
        host::TDataSet* DataSet = Field->GetDataSet();
        const host::TField* Key = DataSet ? DataSet->FindField(Field->GetKeyFields()) : nullptr;
        const bool ReadOnlySet = Column->GetAssignedValues().Contains(cvReadOnly) && Column->GetReadOnly();
        if (Key == nullptr || !Key->GetCanModify() || ReadOnlySet || Field->GetReadOnly() || !FDataLink->GetActive() ||
            FDataLink->GetReadOnly())
            return host::esSimple;
        if (Editor != nullptr) Editor->SetLookupListWanted(true);
        return host::esPickList;
    }
    if (UsesPickText(Column)) return host::esPickList;
    if (Column->GetPickList()->Count() > 0 && !Column->GetReadOnly()) return host::esPickList;
    const host::TFieldType Type = Field->GetDataType();
    if (Type == host::ftReference || Type == host::ftDataSet) return host::esEllipsis;
    return host::esSimple;
}

// ---------------------------------------------------------------------------------------------------------------
// The data link's reports and the write of the pending edit
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::UpdateData() {
    host::TField* Field = GetSelectedField();
    if (Field == nullptr) return;
    std::string Text;
    ColSetText(CurrentColumn(), FCellEditText, Text);
    Field->SetEditText(Text);
}

void TOrvCustomDBGrid::EditingChanged() {
    // The current-record mark shows whether the record is being edited.
    if (HandleAllocated() && FOptions.Contains(dgIndicator))
        InvalidateCell(0, FIndicatorRow >= 0 ? FIndicatorRow : GetRow());
}

void TOrvCustomDBGrid::RecordChanged(host::TField* Field) {
    if (!HandleAllocated()) return;
    if (Field == nullptr) {
        InvalidateGrid();
    } else {
        for (int I = 0; I < FColumns->Count(); ++I)
            if (FColumns->GetColumn(I)->GetField() == Field) InvalidateCol(DataToRawColumn(I));
    }
    host::TField* Current = GetSelectedField();
    if (Current == nullptr || (Field != nullptr && Field != Current)) return;
    std::string Text;
    ColGetText(CurrentColumn(), Current->GetEditText(), Text, tkEdit);
    // The field changed under the editor (code, another control, a re-read): the editor shows the new value. A
    // Korean input method composes in the editor, so under that locale only Esc's re-read may replace the text.
    const bool MayReplace = host::SysLocale.PriLangID != host::LANG_KOREAN || FKoreanEscape;
    if (Text != FCellEditText && MayReplace) {
        InvalidateEditor();
        if (host::TInplaceEdit* Editor = InplaceEditor()) Editor->Deselect();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Leaving the grid, the editor's button, actions
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::CMExit(host::TMessage& Message) {
    if (FDataLink->GetActive()) {
        try {
            host::TDataSet* DataSet = FDataLink->GetDataSet();
            if (FOptions.Contains(dgCancelOnExit) && DataSet->GetState() == host::dsInsert && !DataSet->GetModified() &&
                !FDataLink->IsModified())
                DataSet->Cancel(); // a new record nothing was typed into is dropped
            else
                FDataLink->UpdateRecord();
        } catch (...) {
            // The user must see the refused text and fix or cancel it: the focus stays in the grid.
            SetFocus();
            throw;
        }
    }
    host::TCustomGrid::CMExit(Message);
}

void TOrvCustomDBGrid::EditButtonClick() {
    if (OnEditButtonClick)
        OnEditButtonClick(this);
    else
        ShowPopupEditor(CurrentColumn(), INT_MIN, INT_MIN);
}

bool TOrvCustomDBGrid::ExecuteAction(host::TBasicAction* Action) {
    return FDataLink != nullptr && FDataLink->ExecuteAction(Action);
}

bool TOrvCustomDBGrid::UpdateAction(host::TBasicAction* Action) {
    return FDataLink != nullptr && FDataLink->UpdateAction(Action);
}

} // namespace orv
