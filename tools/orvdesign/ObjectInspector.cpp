/*
 * Lists the properties of the selected objects as "path = value" lines and writes edits back
 * through property editors. FRows holds raw pointers into the form, and line N of FProperties
 * stands for FRows[N], so the two are filled and cleared together. A new selection rebuilds both,
 * a modification only rereads the values, and a deletion empties both if a row refers to the
 * deleted object. Typed text and double clicks alike go through Apply, which rebuilds the rows
 * after a successful edit. The palette is read once, in the constructor, so design packages have
 * to be loaded before this window is made.
 */
#include "ObjectInspector.h"

#include <algorithm>
#include <cstdio>

#include "host/SysUtils.h"
#include "host/Messages.h"
#include "host/classes/TypInfo.h"

namespace orvdesign {

using namespace host;

namespace {
// Nested objects the inspector opens as dotted rows (Title.Font.Name); collections stay one row with a dialog.
constexpr int MaxNesting = 2;
} // namespace

TObjectInspector::TObjectInspector(TFormDesigner* Designer) : TDesignWindow(Application), FFormDesigner(Designer) {
    SetName("ObjectInspector");
    SetDesigner(Designer);
    SetCaption("orvdesign - Object Inspector");
    SetClientWidth(360);
    SetClientHeight(520);

    FPaletteActions = new TActionList(this);
    FPalette = new TToolBar(this);
    FPalette->SetParent(this);
    FPalette->SetAlign(alTop);
    FPalette->SetShowCaptions(true);
    FPalette->SetButtonWidth(110);
    FPalette->SetButtonHeight(22);
    FPalette->SetHeight(30);
    for (const std::string& Page : GetPalettePages()) {
        for (const std::string& Class : GetPaletteClasses(Page)) {
            auto* Action = new TAction(this);
            // Drops the class prefix for the button: TOrvDBGrid becomes OrvDBGrid, and a class
            // named just T keeps its name.
            Action->SetCaption(Class.size() > 1 && Class[0] == 'T' ? Class.substr(1) : Class);
            Action->SetHint(Page + ": " + Class);
            Action->SetActionList(FPaletteActions);
            // Class is captured by value, since the handler outlives the loop's list of names.
            Action->OnExecute = [this, Class](TObject*) { AddComponent(Class); };
            auto* Button = new TToolButton(this);
            Button->SetParent(FPalette);
            Button->SetAction(Action);
        }
    }

    FStatusLabel = new TLabel(this);
    FStatusLabel->SetParent(this);
    FStatusLabel->SetAlign(alBottom);
    FVerbs = new TListBox(this);
    FVerbs->SetParent(this);
    FVerbs->SetAlign(alBottom);
    FVerbs->SetHeight(70);
    FVerbs->OnDblClick = [this](TObject*) { ExecuteVerb(FVerbs->GetItemIndex()); };
    FVerbs->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_RETURN) {
            ExecuteVerb(FVerbs->GetItemIndex());
            // A zeroed key counts as handled and goes no further.
            Key = 0;
        } else if (Key == VK_ESCAPE) {
            ReturnFocus();
            Key = 0;
        }
    };
    FValue = new TEdit(this);
    FValue->SetParent(this);
    FValue->SetAlign(alBottom);
    FValue->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        switch (Key) {
        case VK_RETURN:
            Apply(FValue->GetText());
            Key = 0;
            break;
        case VK_ESCAPE:
            ReturnFocus();
            Key = 0;
            break;
        case VK_UP:
        case VK_DOWN: {
            // The arrows move through the property list while the focus stays in the value line.
            // At the first or last row the move is dropped, without wrapping round.
            const int Next = FProperties->GetItemIndex() + (Key == VK_UP ? -1 : 1);
            if (Next >= 0 && Next < static_cast<int>(FRows.size())) FProperties->SetItemIndex(Next);
            ShowCurrentValue();
            Key = 0;
            break;
        }
        default: break;
        }
    };
    FProperties = new TListBox(this);
    FProperties->SetParent(this);
    FProperties->SetAlign(alClient);
    FProperties->OnClick = [this](TObject*) { ShowCurrentValue(); };
    FProperties->OnDblClick = [this](TObject*) { Apply(""); };
    // Comes last because it fills the verb list, the property list and the value line, which must
    // exist by then.
    Rebuild();
}

void TObjectInspector::SelectionChanged(const IDesigner* ADesigner, const TDesignerSelections&) {
    if (ADesigner == GetDesigner()) Rebuild();
}

void TObjectInspector::ItemsModified(const IDesigner* ADesigner) {
    if (ADesigner == GetDesigner()) RefreshValues();
}

void TObjectInspector::ItemDeleted(const IDesigner* ADesigner, TPersistent* Item) {
    if (ADesigner != GetDesigner()) return;
    // The pointer is dropped here so that ReturnFocus does not go back to a deleted form.
    if (Item == FReturnTo) FReturnTo = nullptr;
    for (const TRow& Row : FRows)
        if (std::find(Row.Objects.begin(), Row.Objects.end(), Item) != Row.Objects.end()) {
            // One match empties the whole list: the next read would build an editor on the dead
            // pointer. The rows come back with the next Rebuild.
            FRows.clear();
            FProperties->GetItems()->Clear();
            break;
        }
}

// Adds one row per property, calling itself for nested objects with a longer prefix. Objects must
// not be empty, and its first element's class supplies the property list. With MaxNesting 2, Title
// (depth 0) and Title.Font (depth 1) are opened, while an object found at depth 2 stays a single
// row.
void TObjectInspector::AddRows(const std::vector<TPersistent*>& Objects, const std::string& Prefix, int Depth) {
    const TClassInfo* Info = GetClassInfo(Objects.front());
    if (Info == nullptr) return;
    for (const TPropInfo* Prop : Info->Properties()) {
        if (Prop->Kind == TPropKind::Method) continue;
        if (Prop->Kind == TPropKind::Object && Depth < MaxNesting) {
            std::vector<TPersistent*> Nested;
            for (TPersistent* O : Objects) {
                auto* Child = dynamic_cast<TPersistent*>(Prop->GetObject ? Prop->GetObject(O) : nullptr);
                // One object without a usable child ends the collection for all of them. If the
                // second of three has none, Nested holds 1 against 3 and the property stays one
                // plain row.
                if (Child == nullptr || dynamic_cast<TCollection*>(Child) || dynamic_cast<TStrings*>(Child)) break;
                Nested.push_back(Child);
            }
            if (Nested.size() == Objects.size()) {
                AddRows(Nested, Prefix + Prop->Name + ".", Depth + 1);
                continue;
            }
        }
        FRows.push_back({Prefix + Prop->Name, Prop->Name, Objects});
    }
}

// Makes a fresh editor at each call, owned by the caller, so no editor is left holding objects
// between calls. The row's pointers must still be alive.
std::unique_ptr<TPropertyEditor> TObjectInspector::EditorOf(const TRow& Row) const {
    return GetPropertyEditor(GetDesigner(), Row.Objects, Row.Name);
}

void TObjectInspector::Rebuild() {
    FRows.clear();
    TDesignerSelections Selection;
    if (GetDesigner() != nullptr) GetDesigner()->GetSelections(Selection);
    std::vector<TPersistent*> Objects;
    for (int I = 0; I < Selection.Count(); ++I) Objects.push_back(Selection.Get(I));
    if (!Objects.empty()) AddRows(Objects, "", 0);
    FVerbs->GetItems()->Clear();
    // Verbs belong to one component's editor, so a multiple selection shows none.
    if (Objects.size() == 1)
        if (auto* C = dynamic_cast<TComponent*>(Objects.front())) {
            auto Editor = GetComponentEditor(C, GetDesigner());
            for (int I = 0; I < Editor->GetVerbCount(); ++I) FVerbs->GetItems()->Add(Editor->GetVerb(I));
        }
    RefreshValues();
    // A new selection starts at the top; Apply puts its own row back afterwards.
    if (!FRows.empty()) FProperties->SetItemIndex(0);
    ShowCurrentValue();
}

void TObjectInspector::RefreshValues() {
    // Refilling the list loses the selected line, so its index is saved and restored if it is
    // still in range.
    const int Current = FProperties->GetItemIndex();
    FProperties->GetItems()->Clear();
    for (const std::string& Line : Rows()) FProperties->GetItems()->Add(Line);
    if (Current >= 0 && Current < static_cast<int>(FRows.size())) FProperties->SetItemIndex(Current);
}

std::vector<std::string> TObjectInspector::Rows() const {
    std::vector<std::string> Lines;
    for (const TRow& Row : FRows) {
        std::string Value;
        try {
            Value = EditorOf(Row)->GetVisualValue();
        } catch (const Exception& E) {
            // A property that cannot be read shows its error in place of a value, and the other
            // rows are still listed.
            Value = "(" + E.Message() + ")";
        }
        Lines.push_back(Row.Path + " = " + Value);
    }
    return Lines;
}

void TObjectInspector::ShowCurrentValue() {
    const int Current = FProperties->GetItemIndex();
    if (Current < 0 || Current >= static_cast<int>(FRows.size())) {
        FValue->SetText("");
        return;
    }
    try {
        FValue->SetText(EditorOf(FRows[Current])->GetVisualValue());
    } catch (const Exception& E) {
        FValue->SetText("");
    }
    // With everything selected, typing replaces the old value instead of adding to it.
    FValue->SelectAll();
}

bool TObjectInspector::Apply(const std::string& Text) {
    int Index = FProperties->GetItemIndex();
    std::string Value = Text;
    // Only the first = splits: "Title.Caption=a=b" gives the path Title.Caption and the value a=b.
    // A value that itself contains = therefore needs its path in front.
    if (const size_t Eq = Text.find('='); Eq != std::string::npos) {
        const std::string Path = Text.substr(0, Eq);
        // Paths match without regard to case.
        auto It = std::find_if(FRows.begin(), FRows.end(), [&](const TRow& R) { return SameText(R.Path, Path); });
        if (It == FRows.end()) {
            SetStatus("no property " + Path + " here");
            return false;
        }
        Index = static_cast<int>(It - FRows.begin());
        Value = Text.substr(Eq + 1);
    }
    if (Index < 0 || Index >= static_cast<int>(FRows.size())) {
        SetStatus("nothing selected");
        return false;
    }
    try {
        auto Editor = EditorOf(FRows[Index]);
        // The dialog is tested before the read-only flag, so empty text can open the dialog of a
        // property whose text cannot be typed. Without a dialog, empty text is passed on as the
        // new value.
        if (Value.empty() && Editor->GetAttributes().Contains(paDialog)) {
            Editor->Edit();
        } else if (Editor->GetAttributes().Contains(paReadOnly)) {
            SetStatus(FRows[Index].Path + " is read-only");
            return false;
        } else {
            Editor->SetValue(Value);
        }
    } catch (const Exception& E) {
        SetStatus(FRows[Index].Path + ": " + E.Message());
        return false;
    }
    SetStatus("");
    // The edit may have freed what the rows pointed at (a dialog deleting columns): read the selection anew.
    Rebuild();
    // The edit may have shortened the list: index 7 with 5 rows left selects row 4, and no rows
    // gives -1, meaning no selection.
    FProperties->SetItemIndex(std::min(Index, static_cast<int>(FRows.size()) - 1));
    ShowCurrentValue();
    return true;
}

void TObjectInspector::SetStatus(const std::string& Text) {
    FStatus = Text;
    FStatusLabel->SetCaption(Text);
    // Repeated on stderr so that a headless run shows it too; empty text just clears the label.
    if (!Text.empty()) std::fprintf(stderr, "orvdesign: %s\n", Text.c_str());
}

void TObjectInspector::Activate(TChar Ch) {
    TCustomForm* From = Screen->GetActiveForm();
    // Activating the inspector while it is already active keeps the earlier window, or Esc would
    // lead back to the inspector itself.
    if (From != this) FReturnTo = From;
    Show();
    SetFocus();
    FValue->SetFocus();
    if (Ch != 0) {
        FValue->SetText(std::string(1, static_cast<char>(Ch)));
        // The caret goes behind the first character, so further typing continues the text.
        FValue->SetSelStart(1);
    }
}

void TObjectInspector::ReturnFocus() {
    // Only a window still open: the one the focus came from may have closed meanwhile.
    TCustomForm* To = FReturnTo;
    FReturnTo = nullptr;
    const auto Windows = DesignWindows();
    // FReturnTo is only compared with the open windows, and used once it is found among them;
    // otherwise the focus goes to the designed form.
    const bool Open = To != nullptr && (To == FFormDesigner->GetRoot() ||
                                        std::find(Windows.begin(), Windows.end(), To) != Windows.end());
    if (!Open) To = dynamic_cast<TCustomForm*>(FFormDesigner->GetRoot());
    if (To != nullptr) {
        To->Show();
        To->SetFocus();
    }
}

TComponent* TObjectInspector::AddComponent(const std::string& ClassName) {
    auto* Root = FFormDesigner->GetRoot();
    TComponent* C = nullptr;
    try {
        // The form becomes the owner, so the component is streamed and freed with it.
        C = dynamic_cast<TComponent*>(FindClass(ClassName).CreateInstance(Root));
        if (C == nullptr) throw EDesignError(ClassName + " is not a component");
        C->SetName(FFormDesigner->UniqueName(ClassName));
        C->SetDesigning(true);
        if (auto* Control = dynamic_cast<TControl*>(C)) {
            Control->SetBounds(16, 16, 320, 160);
            // Only controls need a parent to be visible; other components are merely owned.
            Control->SetParent(dynamic_cast<TWinControl*>(Root));
        }
    } catch (const Exception& E) {
        // Frees a component that failed halfway through its setup; C is still null if creation
        // itself failed, and deleting null does nothing.
        delete C;
        SetStatus(E.Message());
        return nullptr;
    }
    // The designer is told only after the component has its name, owner and parent.
    FFormDesigner->WatchComponents();
    FFormDesigner->Modified();
    FFormDesigner->SelectComponent(C);
    return C;
}

// Index is a line of FVerbs, or -1 when no line is chosen. The editor is made anew from the
// current selection, so the index is checked again against its verb count, and separator lines
// ("-") do nothing.
void TObjectInspector::ExecuteVerb(int Index) {
    TDesignerSelections Selection;
    GetDesigner()->GetSelections(Selection);
    auto* C = Selection.Count() == 1 ? dynamic_cast<TComponent*>(Selection.Get(0)) : nullptr;
    if (C == nullptr || Index < 0) return;
    try {
        auto Editor = GetComponentEditor(C, GetDesigner());
        if (Index < Editor->GetVerbCount() && Editor->GetVerb(Index) != "-") Editor->ExecuteVerb(Index);
    } catch (const Exception& E) {
        SetStatus(E.Message());
    }
}

} // namespace orvdesign
