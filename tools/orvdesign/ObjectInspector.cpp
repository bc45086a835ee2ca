// The object inspector: rows of the selection's properties, their values through the registered editors, the
// drop-down value lists drawn by the editors and the verbs of the selected component.
#include "ObjectInspector.h"

#include <algorithm>
#include <cstdio>

#include "host/DB.h"
#include "host/Messages.h"
#include "host/db/SQLite.h"
#include "host/win/Gdi.h"
#include "host/SysUtils.h"
#include "host/classes/TypInfo.h"

namespace orvdesign {

using namespace host;

namespace {

// Tall enough for a 16-pixel thumbnail with the 2-pixel margins the image editors keep.
constexpr int RowHeight = 21;
// Width of the name column. DropDown places the value list by it too, so the list opens under the
// value and not under the name.
constexpr int NameWidth = 150;
// Pixels each level of sub-properties moves to the right. The mouse handler works out the place of
// the open/close box from the same number as DrawRow.
constexpr int Indent = 12;
const char* const OtherCategory = "Miscellaneous";

// A list box whose items its owner paints on the list's own canvas.
class TDrawnList : public TListBox {
public:
    HOST_CLASS_NAME(TInspectorList)
    using TListBox::TListBox;
    // Draws one item inside its rectangle, already clipped to it. While it is unset the list shows
    // only its background.
    std::function<void(TCanvas*, int, TRect, TOwnerDrawState)> OnPaintItem;

protected:
    // Fills the whole client area, then paints from the top item down and stops at the first one
    // that starts below the visible part.
    void PaintWindow(TCanvas* DC) override {
        DC->GetBrush()->SetStyle(bsSolid);
        DC->GetBrush()->SetColor(GetColor());
        DC->FillRect(GetClientRect());
        DC->GetFont()->Assign(GetFont());
        for (int I = GetTopIndex(); I < Count(); ++I) {
            const TRect R = ItemRect(I);
            if (R.Top >= GetClientHeight()) break;
            TOwnerDrawState State;
            if (I == GetItemIndex()) State.Include(odSelected);
            if (I == GetItemIndex() && Focused()) State.Include(odFocused);
            // Saving the state around each item undoes the clip rectangle, which would otherwise
            // cut off every item after the first.
            const int Saved = SaveDC(DC);
            IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
            if (OnPaintItem) OnPaintItem(DC, I, R, State);
            RestoreDC(DC, Saved);
        }
    }
};

} // namespace

// Builds the window's controls and ties their events to the methods below. The value list has no
// alignment because DropDown places it by hand over the other controls.
TObjectInspector::TObjectInspector(TFormDesigner* Designer) : TDesignWindow(Application), FFormDesigner(Designer) {
    SetName("ObjectInspector");
    SetDesigner(Designer);
    SetCaption("Object Inspector");
    SetClientWidth(340);
    SetClientHeight(560);

    FSelectionLabel = new TLabel(this);
    FSelectionLabel->SetParent(this);
    FSelectionLabel->SetAlign(alTop);
    FSelectionLabel->SetHeight(18);
    FCategoryBox = new TCheckBox(this);
    FCategoryBox->SetParent(this);
    FCategoryBox->SetAlign(alTop);
    FCategoryBox->SetCaption("By category");
    // The check box and SetByCategory call each other; the setter returns early when the value is
    // already in force, which ends the circle.
    FCategoryBox->OnClick = [this](TObject*) { SetByCategory(FCategoryBox->GetChecked()); };
    FEventsBox = new TCheckBox(this);
    FEventsBox->SetParent(this);
    FEventsBox->SetAlign(alTop);
    FEventsBox->SetCaption("Events");
    FEventsBox->OnClick = [this](TObject*) { SetShowEvents(FEventsBox->GetChecked()); };

    FStatusLabel = new TLabel(this);
    FStatusLabel->SetParent(this);
    FStatusLabel->SetAlign(alBottom);
    FVerbs = new TListBox(this);
    FVerbs->SetParent(this);
    FVerbs->SetAlign(alBottom);
    FVerbs->SetHeight(60);
    FVerbs->OnDblClick = [this](TObject*) { ExecuteVerb(FVerbs->GetItemIndex()); };
    FVerbs->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_RETURN) ExecuteVerb(FVerbs->GetItemIndex());
        else if (Key == VK_ESCAPE) ReturnFocus();
        else return;
        // A zeroed key counts as used, so the control does not act on it again. Keys that were not
        // handled leave before this line.
        Key = 0;
    };
    FValue = new TEdit(this);
    FValue->SetParent(this);
    FValue->SetAlign(alBottom);
    FValue->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
        // Ctrl+Enter has to be tested before plain Enter, since both arrive as VK_RETURN. RowKey
        // comes last and gets only what the value line itself has no use for.
        if (Key == VK_RETURN && Shift.Contains(ssCtrl)) OpenDialog(FValue->GetText());
        else if (Key == VK_RETURN) Apply(FValue->GetText());
        else if (Key == VK_ESCAPE) ReturnFocus();
        else if (!RowKey(Key, Shift)) return;
        Key = 0;
    };
    auto* Properties = new TDrawnList(this);
    FProperties = Properties;
    FProperties->SetParent(this);
    FProperties->SetAlign(alClient);
    FProperties->SetStyle(lbOwnerDrawFixed);
    FProperties->SetItemHeight(RowHeight);
    Properties->OnPaintItem = [this](TCanvas* C, int I, TRect R, TOwnerDrawState S) { DrawRow(C, I, R, S); };
    FProperties->OnClick = [this](TObject*) { ShowCurrentValue(); };
    FProperties->OnDblClick = [this](TObject*) {
        const int I = FProperties->GetItemIndex();
        if (I >= 0 && I < static_cast<int>(FRows.size()) && FRows[I].Kind == rkCategory) return; // the click did it
        if (I >= 0 && I < static_cast<int>(FRows.size()) && FRows[I].Expandable) Toggle(I);
        else Apply("");
    };
    FProperties->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
        const int I = FProperties->ItemAtPos({X, Y}, true);
        if (I < 0 || I >= static_cast<int>(FRows.size()) || !FRows[I].Expandable) return;
        // A category opens or closes wherever it is clicked, a property only on its box or left of
        // it. At depth 1 the limit is 12 + 12 + 2 = 26, while DrawRow puts the box at 14 to 23.
        if (FRows[I].Kind == rkCategory || X < FRows[I].Depth * Indent + Indent + 2) Toggle(I);
    };
    FProperties->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
        if (Key == VK_RETURN) Activate(0);
        else if (!RowKey(Key, Shift)) return;
        Key = 0;
    };
    FProperties->OnKeyPress = [this](TObject*, TChar& Key) {
        // Typing on a row starts a new value in the value line with that character. Control
        // characters and Delete (0x7F) start nothing, but are used up all the same.
        if (Key >= 0x20 && Key != 0x7F) Activate(Key);
        Key = 0;
    };
    auto* Values = new TDrawnList(this);
    FValueList = Values;
    FValueList->SetParent(this);
    FValueList->SetStyle(lbOwnerDrawFixed);
    FValueList->SetBorderStyle(bsSingle);
    FValueList->SetCtl3D(false);
    FValueList->SetVisible(false);
    Values->OnPaintItem = [this](TCanvas* C, int I, TRect R, TOwnerDrawState S) { DrawValueItem(C, I, R, S); };
    // A click picks; the keys only move (a list reports their moves as clicks too).
    FValueList->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button == mbLeft && FValueList->ItemAtPos({X, Y}, true) >= 0) ChooseDropped();
    };
    FValueList->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_RETURN) ChooseDropped();
        else if (Key == VK_ESCAPE) CloseDropDown();
        else return;
        Key = 0;
    };
    // This comes last because it fills the labels, the lists and the value line made above.
    Rebuild();
}

void TObjectInspector::SetFormDesigner(TFormDesigner* Designer) {
    // The open list holds an editor of the old designer, so it goes before the switch. FReturnTo
    // is dropped below for the same reason: that window was remembered while the old designer was
    // in use.
    CloseDropDown();
    FFormDesigner = Designer;
    SetDesigner(Designer);
    FReturnTo = nullptr;
    Rebuild();
}

void TObjectInspector::SelectionChanged(const IDesigner* ADesigner, const TDesignerSelections&) {
    // Notices come for other designers too; only those of the designer shown here count.
    if (ADesigner != GetDesigner()) return;
    CloseDropDown();
    Rebuild();
    if (OnSelection) OnSelection();
}

void TObjectInspector::ItemsModified(const IDesigner* ADesigner) {
    if (ADesigner != GetDesigner()) return;
    // The selection is the same, so the rows and their editors stay and only the values are read
    // again. That keeps the current row and the scroll position.
    RefreshValues();
    if (OnSelection) OnSelection();
}

void TObjectInspector::ItemDeleted(const IDesigner* ADesigner, TPersistent* Item) {
    if (ADesigner != GetDesigner()) return;
    // The remembered window is forgotten as soon as it is deleted, whether or not the rows edit
    // it.
    if (Item == FReturnTo) FReturnTo = nullptr;
    // An object the rows edit went: their editors point at it. The designer has taken it out of the selection.
    if (std::find(FObjects.begin(), FObjects.end(), Item) != FObjects.end()) {
        CloseDropDown();
        Rebuild();
    }
}

void TObjectInspector::DesignerClosed(const IDesigner* ADesigner, bool) {
    // Without a designer Rebuild finds no selection and leaves the inspector empty.
    if (ADesigner == GetDesigner()) SetFormDesigner(nullptr);
}

// ---- Rows -----------------------------------------------------------------------------------------------------------

void TObjectInspector::AddEditorRow(std::shared_ptr<TPropertyEditor> Editor, const std::string& Prefix, int Depth) {
    // Adds the editor's row and, when its path is marked open, the rows of its sub-properties
    // right after it, each by the same method. A parent therefore stands directly above its
    // children in FRows.
    TRow Row;
    Row.Kind = rkProperty;
    Row.Name = Editor->GetName();
    // The path is what identifies a row across rebuilds: prefix "Font." and name "Size" give
    // "Font.Size".
    Row.Path = Prefix + Row.Name;
    Row.Depth = Depth;
    try {
        Row.Expandable = Editor->GetAttributes().Contains(paSubProperties);
    } catch (const Exception&) {
        // An editor that cannot tell its attributes still gets a row, only one that does not open.
        Row.Expandable = false;
    }
    Row.Editor = Editor;
    FRows.push_back(Row);
    // FExpanded is kept by path and not by object, so a property opened on one component is open
    // on the next one selected that has the same path.
    if (!Row.Expandable || !FExpanded.count(Row.Path)) return;
    const std::string Path = Row.Path;
    Editor->GetProperties([&](std::unique_ptr<TPropertyEditor> Sub) {
        if (Sub) AddEditorRow(std::shared_ptr<TPropertyEditor>(std::move(Sub)), Path + ".", Depth + 1);
    });
}

std::vector<std::shared_ptr<TPropertyEditor>> TObjectInspector::TopEditors(const std::vector<TPersistent*>& Objects,
                                                                           bool Events) const {
    std::vector<std::shared_ptr<TPropertyEditor>> Out;
    // The names come from the first object's class, so Objects must not be empty. For several
    // objects GetPropertyEditor is given all of them and decides whether they share the property.
    const TClassInfo* Info = GetClassInfo(Objects.front());
    if (Info == nullptr) return Out;
    std::vector<std::string> Names;
    // One test serves both lists: events are the properties of kind Method. Name is left out
    // because Rebuild gives it a row of its own.
    for (const TPropInfo* Prop : Info->Properties())
        if ((Prop->Kind == TPropKind::Method) == Events && Prop->Name != "Name") Names.push_back(Prop->Name);
    std::stable_sort(Names.begin(), Names.end(),
                     [](const std::string& A, const std::string& B) { return AnsiCompareText(A, B) < 0; });
    for (const std::string& Name : Names) try {
            if (auto E = GetPropertyEditor(GetDesigner(), Objects, Name)) Out.push_back(std::move(E));
        } catch (const Exception&) {
            // a property some of the selected objects lack is not theirs in common
        }
    return Out;
}

void TObjectInspector::AddRows(const std::vector<TPersistent*>& Objects) {
    // The plain list shows either properties or events, as FEvents says, while the categories
    // below hold both together.
    if (!FByCategory) {
        for (auto& E : TopEditors(Objects, FEvents)) AddEditorRow(E, "", 0);
        return;
    }
    // Categories in the order the packages registered them, most derived class first; a property or event stands
    // under each of its categories, one without any under the last.
    std::vector<std::shared_ptr<TPropertyEditor>> Editors = TopEditors(Objects, false);
    for (auto& E : TopEditors(Objects, true)) Editors.push_back(E);
    std::vector<std::string> Categories;
    // Keeps the first place a category was seen in, so the order of the Note calls is the order on
    // the screen.
    auto Note = [&](const std::string& C) {
        if (std::find(Categories.begin(), Categories.end(), C) == Categories.end()) Categories.push_back(C);
    };
    // Walks from the object's own class up through its ancestors, which puts the categories of the
    // most derived class on top.
    for (const TClassInfo* C = GetClassInfo(Objects.front()); C != nullptr; C = C->Parent())
        for (const std::string& Category : GetCategories(C->Name())) Note(Category);
    // Runs parallel to Editors: Of[I] holds the categories of Editors[I], and the loop further
    // down relies on the two having the same index.
    std::vector<std::vector<std::string>> Of;
    for (auto& E : Editors) {
        Of.push_back(E->GetCategories());
        for (const std::string& Category : Of.back()) Note(Category);
    }
    // Noted after all others so that it comes last, unless a class or an editor has already named
    // it.
    Note(OtherCategory);
    for (const std::string& Category : Categories) {
        std::vector<size_t> In;
        // An editor with two categories is put under both headers. The two rows share one editor
        // and one path, so SelectRow finds the upper one.
        for (size_t I = 0; I < Editors.size(); ++I)
            if (std::find(Of[I].begin(), Of[I].end(), Category) != Of[I].end() ||
                (Of[I].empty() && Category == OtherCategory))
                In.push_back(I);
        // A category none of the editors belongs to gets no header.
        if (In.empty()) continue;
        TRow Header;
        Header.Kind = rkCategory;
        // The brackets set a header's path apart from a property's. Expand accepts "[Name]" as
        // well as the bare name.
        Header.Path = "[" + Category + "]";
        Header.Name = Category;
        Header.Expandable = true;
        FRows.push_back(Header);
        // The header is already in the list at this point, so a closed category can still be
        // opened again.
        if (FCollapsedCategories.count(Category)) continue;
        for (size_t I : In) AddEditorRow(Editors[I], "", 1);
    }
}

// Reads the selection anew and makes every row, the title and the verbs from it. Editors and row
// indexes from before are no longer valid in FRows afterwards, so callers that want to stay on a
// property remember its path and call SelectRow. The status line is left alone.
void TObjectInspector::Rebuild() {
    // The editors go first: they point at objects that may no longer be selected, or no longer
    // exist.
    FRows.clear();
    FDropEditor.reset();
    FObjects.clear();
    TDesignerSelections Selection;
    if (GetDesigner() != nullptr) GetDesigner()->GetSelections(Selection);
    for (int I = 0; I < Selection.Count(); ++I) FObjects.push_back(Selection.Get(I));
    std::string Title;
    if (FObjects.size() == 1) {
        auto* C = dynamic_cast<TComponent*>(FObjects.front());
        Title = (C ? C->GetName() + ": " : std::string()) + FObjects.front()->ClassName();
        // A component's name is unique, so the row shows for a single component only, and not
        // while the events are shown.
        if (C != nullptr && !FEvents) {
            TRow Name;
            Name.Kind = rkName;
            Name.Path = Name.Name = "Name";
            FRows.push_back(Name);
        }
    } else if (FObjects.size() > 1) {
        Title = std::to_string(FObjects.size()) + " objects selected";
    }
    FSelectionLabel->SetCaption(Title);
    if (!FObjects.empty()) AddRows(FObjects);
    FVerbs->GetItems()->Clear();
    if (FObjects.size() == 1)
        if (auto* C = dynamic_cast<TComponent*>(FObjects.front())) {
            // Verbs are added in the editor's own order, separators included, so an index in this
            // list is the verb index ExecuteVerb passes on.
            auto Editor = GetComponentEditor(C, GetDesigner());
            for (int I = 0; I < Editor->GetVerbCount(); ++I) FVerbs->GetItems()->Add(Editor->GetVerb(I));
        }
    // With no current item RefreshValues has nothing to restore; otherwise the old index would be
    // laid on the new rows. The first row is chosen after that.
    FProperties->SetItemIndex(-1);
    RefreshValues();
    if (!FRows.empty()) FProperties->SetItemIndex(0);
    ShowCurrentValue();
}

void TObjectInspector::RefreshValues() {
    // Clearing the list loses the current item and the scroll position, so both are noted here and
    // put back below.
    const int Current = FProperties->GetItemIndex();
    const int Top = FProperties->GetTopIndex();
    // There is one line for each row in the same order, so an item's index in the list is also its
    // index in FRows. DrawRow depends on that.
    const std::vector<std::string> Lines = Rows();
    FProperties->GetItems()->Clear();
    for (const std::string& Line : Lines) FProperties->GetItems()->Add(Line);
    if (Current >= 0 && Current < static_cast<int>(FRows.size())) FProperties->SetItemIndex(Current);
    FProperties->SetTopIndex(Top);
    FProperties->Invalidate();
}

// The rows as text: a closed category reads "+[Name]", an open one "-[Name]", a property "Left =
// 8" with a + or - in front if it has sub-properties. DrawRow paints from FRows and does not read
// these lines.
std::vector<std::string> TObjectInspector::Rows() const {
    std::vector<std::string> Lines;
    for (const TRow& Row : FRows) {
        if (Row.Kind == rkCategory) {
            Lines.push_back((FCollapsedCategories.count(Row.Name) ? "+" : "-") + Row.Path);
            continue;
        }
        const std::string Mark = Row.Expandable ? (FExpanded.count(Row.Path) ? "-" : "+") : "";
        Lines.push_back(Mark + Row.Path + " = " + ValueOf(Row));
    }
    return Lines;
}

// Finds a property by its path from the selected objects themselves and not from FRows, so it also
// reaches sub-properties whose parents are closed and events while the properties are shown. On
// failure Row may already have been cleared.
bool TObjectInspector::Resolve(const std::string& Path, TRow& Row) const {
    if (FObjects.empty()) return false;
    Row = TRow();
    if (SameText(Path, "Name")) {
        // Name can be set only on a single component, the same rule by which Rebuild shows its
        // row.
        if (dynamic_cast<TComponent*>(FObjects.front()) == nullptr || FObjects.size() != 1) return false;
        Row.Kind = rkName;
        Row.Path = Row.Name = "Name";
        return true;
    }
    std::string Rest = Path, Prefix;
    std::shared_ptr<TPropertyEditor> Editor;
    // Takes one part of the path at a time. For "font.size" the first round finds Font on the
    // objects, the second looks for Size among that editor's sub-properties and ends, as no dot is
    // left.
    while (true) {
        const size_t Dot = Rest.find('.');
        const std::string Part = Trim(Rest.substr(0, Dot));
        std::shared_ptr<TPropertyEditor> Found;
        try {
            if (!Editor) {
                const TClassInfo* Info = GetClassInfo(FObjects.front());
                const TPropInfo* Prop = Info ? Info->FindProperty(Part) : nullptr;
                if (Prop != nullptr) Found = GetPropertyEditor(GetDesigner(), FObjects, Prop->Name);
            } else {
                // Each sub-editor is handed over for good; the first with the right name is kept
                // and the others are freed as they come.
                Editor->GetProperties([&](std::unique_ptr<TPropertyEditor> Sub) {
                    if (!Found && Sub && SameText(Sub->GetName(), Part)) Found = std::move(Sub);
                });
            }
        } catch (const Exception&) {
            return false;
        }
        if (!Found) return false;
        Editor = Found;
        // The path is put together from the editors' own names, so Row.Path has their spelling and
        // not the one typed.
        Prefix += Editor->GetName();
        if (Dot == std::string::npos) break;
        Prefix += ".";
        Rest = Rest.substr(Dot + 1);
    }
    // Depth and Expandable keep their defaults: this row serves for setting a value and is not put
    // into the list.
    Row.Kind = rkProperty;
    Row.Path = Prefix;
    Row.Name = Editor->GetName();
    Row.Editor = Editor;
    return true;
}

std::string TObjectInspector::ValueOf(const TRow& Row) const {
    // An error becomes the text of the value, in brackets, so one property that cannot be read
    // does not stop the listing or painting of the rest.
    try {
        if (Row.Kind == rkName) {
            auto* C = FObjects.empty() ? nullptr : dynamic_cast<TComponent*>(FObjects.front());
            return C ? C->GetName() : "";
        }
        return Row.Editor ? Row.Editor->GetVisualValue() : "";
    } catch (const Exception& E) {
        return "(" + E.Message() + ")";
    }
}

// ---- Painting -------------------------------------------------------------------------------------------------------

void TObjectInspector::DrawRow(TCanvas* C, int Index, TRect R, TOwnerDrawState State) {
    // The list can still hold items when FRows is empty, as in Rebuild between clearing the rows
    // and refilling the list, so the index is checked.
    if (Index < 0 || Index >= static_cast<int>(FRows.size())) return;
    const TRow& Row = FRows[static_cast<size_t>(Index)];
    const bool Selected = State.Contains(odSelected);
    C->GetBrush()->SetStyle(bsSolid);
    if (Row.Kind == rkCategory) {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(R);
        C->GetFont()->SetStyle({fsBold});
        C->GetFont()->SetColor(Selected ? clHighlight : clBtnText);
        C->GetBrush()->SetStyle(bsClear);
        C->TextOut(R.Left + 2, R.Top + 2, (FCollapsedCategories.count(Row.Name) ? "+ " : "- ") + Row.Name);
        // The canvas goes on to the next row, which would otherwise come out bold.
        C->GetFont()->SetStyle({});
        return;
    }
    const TRect NameCell = Rect(R.Left, R.Top, R.Left + NameWidth, R.Bottom);
    // The value cell leaves one pixel on the left and one at the bottom for the grid lines, so an
    // editor's own drawing does not cover them.
    const TRect ValueCell = Rect(R.Left + NameWidth + 1, R.Top, R.Right, R.Bottom - 1);
    C->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    C->FillRect(NameCell);
    C->GetBrush()->SetColor(clWindow);
    C->FillRect(Rect(NameCell.Right, R.Top, R.Right, R.Bottom));
    C->GetPen()->SetColor(clBtnFace);
    C->MoveTo(NameCell.Right, R.Top);
    C->LineTo(NameCell.Right, R.Bottom);
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Right, R.Bottom - 1);
    const int X = R.Left + Row.Depth * Indent + 2;
    C->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    C->GetBrush()->SetStyle(bsClear);
    if (Row.Expandable) {
        // The box that opens and closes the sub-properties.
        const TRect Box = Rect(X, R.Top + 4, X + 9, R.Top + 13);
        C->GetPen()->SetColor(Selected ? clHighlightText : clBtnShadow);
        C->Rectangle(Box);
        C->MoveTo(Box.Left + 2, Box.Top + 4);
        C->LineTo(Box.Right - 2, Box.Top + 4);
        // The box already has its horizontal stroke, a minus; a closed row gets the vertical one
        // too, which makes it a plus.
        if (!FExpanded.count(Row.Path)) {
            C->MoveTo(Box.Left + 4, Box.Top + 2);
            C->LineTo(Box.Left + 4, Box.Bottom - 2);
        }
    }
    const std::string& Name = Row.Name;
    // The name starts one Indent to the right whether or not there is a box, so names of the same
    // depth line up. Long names are cut off before the grid line.
    C->TextRect(Rect(X + Indent, R.Top, NameCell.Right - 1, R.Bottom), X + Indent, R.Top + 2, Name);
    C->GetFont()->SetColor(clWindowText);
    // The editor's own drawing of its value (an image index shows its thumbnail); plain text otherwise.
    if (Row.Kind == rkProperty) try {
            if (auto* Drawing = dynamic_cast<ICustomPropertyDrawing*>(Row.Editor.get())) {
                C->GetBrush()->SetStyle(bsSolid);
                C->GetBrush()->SetColor(clWindow);
                C->GetPen()->SetColor(clWindowText);
                Drawing->PropDrawValue(C, ValueCell, false);
                return;
            }
        } catch (const Exception&) {
            // drawn as the text of the error below
        }
    // Reached for editors without a drawing of their own and after one that raised. The style is
    // set again because the attempt above made the brush solid.
    C->GetBrush()->SetStyle(bsClear);
    C->TextRect(ValueCell, ValueCell.Left + 2, R.Top + 2, ValueOf(Row));
}

void TObjectInspector::DrawValueItem(TCanvas* C, int Index, TRect R, TOwnerDrawState State) {
    // The items are cleared when the list closes, so an index from a late paint is checked before
    // use.
    if (Index < 0 || Index >= FValueList->Count()) return;
    const std::string Value = FValueList->GetItems()->Get(Index);
    const bool Selected = State.Contains(odSelected);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    C->FillRect(R);
    C->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    C->GetPen()->SetColor(clWindowText);
    // Without an open editor the cast gives null and the value is drawn the default way.
    if (auto* Drawing = dynamic_cast<ICustomPropertyListDrawing*>(FDropEditor.get())) {
        try {
            Drawing->ListDrawValue(Value, C, R, Selected);
            return;
        } catch (const Exception&) {
            // plain text below
        }
    }
    DefaultPropertyListDrawValue(Value, C, R, Selected);
}

// ---- Editing --------------------------------------------------------------------------------------------------------

void TObjectInspector::SetRowValue(const TRow& Row, const std::string& Value) {
    // The name does not go through a property editor, so its checks are made here: a valid
    // identifier, and not in use by another component. A row of this kind exists only for a single
    // component, which is why front() is enough.
    if (Row.Kind == rkName) {
        auto* C = dynamic_cast<TComponent*>(FObjects.front());
        const std::string Name = Trim(Value);
        if (!IsValidIdent(Name)) throw EPropertyError("'" + Value + "' is not a valid component name");
        TComponent* Other = GetDesigner() ? GetDesigner()->GetComponent(Name) : nullptr;
        if (Other != nullptr && Other != C) throw EPropertyError("A component named " + Name + " already exists");
        // Setting the same name again does not mark the form as modified.
        if (C->GetName() == Name) return;
        C->SetName(Name);
        if (GetDesigner()) GetDesigner()->Modified();
        return;
    }
    Row.Editor->SetValue(Value);
}

// Carries out one edit and reports a failure in the status line instead of raising. Explicit says
// the value was given as such, so that an empty one is a value and not a request for the dialog.
// Row must be the caller's own copy, because Rebuild empties FRows.
bool TObjectInspector::ApplyTo(const TRow& Row, const std::string& Value, bool Explicit) {
    if (Row.Kind == rkCategory) return false;
    try {
        if (Row.Kind == rkProperty) {
            const auto& Editor = Row.Editor;
            const TPropertyAttributes Attributes = Editor->GetAttributes();
            // An empty line on a property with a dialog opens it; "Name=" with nothing after sets the empty value.
            if (Value.empty() && !Explicit && Attributes.Contains(paDialog)) {
                Editor->Edit();
                SetStatus("");
                // The dialog may have added or freed objects the rows' editors point at.
                Rebuild();
                return true;
            }
            if (Attributes.Contains(paReadOnly)) {
                SetStatus(Row.Path + " is read-only");
                return false;
            }
        }
        // A dataset or connection takes its settings only while closed: at design time it closes for the change
        // (the designer opens it again once it can).
        for (TPersistent* O : FObjects) {
            if (auto* D = dynamic_cast<TDataSet*>(O); D != nullptr && D->GetActive()) D->Close();
            if (auto* Db = dynamic_cast<TSQLiteDatabase*>(O); Db != nullptr && Db->GetConnected()) Db->Close();
        }
        SetRowValue(Row, Value);
    } catch (const Exception& E) {
        SetStatus(Row.Path + ": " + E.Message());
        return false;
    }
    SetStatus("");
    return true;
}

// Takes a line from the value edit: "Path=Value" sets the property named, anything else is the
// value for the current row. After a successful edit the rows are made anew and the same property
// is selected again.
bool TObjectInspector::Apply(const std::string& Text) {
    const int Index = FProperties->GetItemIndex();
    TRow Row;
    std::string Value = Text;
    bool Explicit = false;
    // Only the first equals sign divides the line: "Filter=ID=5" sets Filter to "ID=5". The path
    // is trimmed, the value is taken as typed.
    if (const size_t Eq = Text.find('='); Eq != std::string::npos) {
        const std::string Path = Trim(Text.substr(0, Eq));
        if (!Resolve(Path, Row)) {
            SetStatus("no property " + Path + " here");
            return false;
        }
        Value = Text.substr(Eq + 1);
        Explicit = true;
    } else if (Index >= 0 && Index < static_cast<int>(FRows.size())) {
        // A copy and not a reference, since ApplyTo can rebuild the rows; the copy also keeps the
        // editor alive meanwhile.
        Row = FRows[static_cast<size_t>(Index)];
    } else {
        SetStatus("nothing selected");
        return false;
    }
    const std::string Path = Row.Path;
    if (!ApplyTo(Row, Value, Explicit)) return false;
    // The edit may have freed what the rows pointed at (a dialog deleting columns): read the selection anew.
    Rebuild();
    // When the property is gone, the row at the old index is taken, or the last one if there are
    // fewer now. With no rows at all this gives -1, no selection.
    if (!SelectRow(Path)) FProperties->SetItemIndex(std::min(Index, static_cast<int>(FRows.size()) - 1));
    ShowCurrentValue();
    return true;
}

bool TObjectInspector::OpenDialog(const std::string& Text) {
    const size_t Eq = Text.find('=');
    // Only the part before the equals sign is used, to choose the row; what follows it is not
    // applied.
    if (Eq != std::string::npos && !SelectRow(Trim(Text.substr(0, Eq)))) {
        SetStatus("no property " + Text.substr(0, Eq) + " here");
        return false;
    }
    // An empty text without an equals sign is what makes ApplyTo open the dialog of the current
    // row.
    return Apply("");
}

bool TObjectInspector::SelectRow(const std::string& Path) {
    // The first pass looks among the rows as they are. If it fails, "A.B.C" has A and then A.B
    // opened, outermost first, and the second pass looks again.
    for (int Pass = 0; Pass < 2; ++Pass) {
        for (size_t I = 0; I < FRows.size(); ++I)
            if (FRows[I].Kind != rkCategory && SameText(FRows[I].Path, Path)) {
                FProperties->SetItemIndex(static_cast<int>(I));
                ShowCurrentValue();
                return true;
            }
        // A sub-property shows once the rows above it are open.
        for (size_t Dot = Path.find('.'); Pass == 0 && Dot != std::string::npos; Dot = Path.find('.', Dot + 1))
            Expand(Path.substr(0, Dot), true);
    }
    return false;
}

// Opens or closes a row by its path, or a category by its name. True means such a row was found,
// even if it already stood as asked.
bool TObjectInspector::Expand(const std::string& Path, bool Expanded) {
    for (size_t I = 0; I < FRows.size(); ++I) {
        const TRow& R = FRows[I];
        const bool Match = R.Kind == rkCategory ? SameText(R.Name, Path) || SameText(R.Path, Path) : SameText(R.Path, Path);
        if (!Match || !R.Expandable) continue;
        // The two sets mean opposite things: FCollapsedCategories holds what is closed, FExpanded
        // what is open. Categories therefore start open and properties start closed.
        const bool Now = R.Kind == rkCategory ? !FCollapsedCategories.count(R.Name) : FExpanded.count(R.Path) > 0;
        if (Now != Expanded) Toggle(static_cast<int>(I));
        // The loop must end here, because Toggle rebuilds FRows and R no longer refers to a row.
        return true;
    }
    return false;
}

void TObjectInspector::Toggle(int Index) {
    // A copy, since Rebuild below empties FRows.
    const TRow Row = FRows[static_cast<size_t>(Index)];
    if (Row.Kind == rkCategory) {
        // erase returns how many entries it removed, so zero means the name was not there and has
        // to go in.
        if (!FCollapsedCategories.erase(Row.Name)) FCollapsedCategories.insert(Row.Name);
    } else if (!FExpanded.erase(Row.Path)) {
        FExpanded.insert(Row.Path);
    }
    Rebuild();
    // Rebuild goes back to the first row, so the toggled one is selected again.
    FProperties->SetItemIndex(Index);
    ShowCurrentValue();
}

void TObjectInspector::SetByCategory(bool Value) {
    // Brings the box in line when the call comes from code and not from a click. If setting the
    // box runs its OnClick, the inner call does the work and the next line ends this one.
    if (FCategoryBox->GetChecked() != Value) FCategoryBox->SetChecked(Value);
    if (FByCategory == Value) return;
    FByCategory = Value;
    Rebuild();
}

void TObjectInspector::SetShowEvents(bool Value) {
    if (FEventsBox->GetChecked() != Value) FEventsBox->SetChecked(Value);
    if (FEvents == Value) return;
    FEvents = Value;
    Rebuild();
}

// Keys that the value line and the property list have in common. True means the key is used up,
// also when it had no effect, and the caller then sets it to 0.
bool TObjectInspector::RowKey(WORD& Key, TShiftState Shift) {
    // Alt+Down has to be settled before the plain Down further on, which has the same key code and
    // would move to the next row.
    const bool Drop = (Key == VK_DOWN && Shift.Contains(ssAlt)) || Key == VK_F4;
    const bool Open = Shift.Contains(ssCtrl) && (Key == VK_RIGHT || Key == VK_LEFT);
    if (Drop || Open) {
        // "Path=" in the value line names the row the key is for.
        const std::string Text = FValue->GetText();
        // Only a text that ends at its first equals sign names a row: "Font=" does, while in
        // "Font=x" a value is already being typed and the current row stays.
        if (const size_t Eq = Text.find('='); Eq != std::string::npos && Eq + 1 == Text.size())
            if (!SelectRow(Trim(Text.substr(0, Eq)))) {
                SetStatus("no property " + Text.substr(0, Eq) + " here");
                return true;
            }
    }
    if (Drop) {
        DropDown();
        return true;
    }
    // Read only now, because SelectRow above may have moved to another row.
    const int Current = FProperties->GetItemIndex();
    const bool Valid = Current >= 0 && Current < static_cast<int>(FRows.size());
    if (Open) {
        if (Valid && FRows[Current].Expandable)
            Expand(FRows[Current].Kind == rkCategory ? FRows[Current].Name : FRows[Current].Path, Key == VK_RIGHT);
        // Used up even on a row that does not open, so Ctrl+Left and Ctrl+Right do not reach the
        // edit as caret moves.
        return true;
    }
    if (Key == VK_UP || Key == VK_DOWN) {
        // At the first and last rows the selection stays where it is; with nothing selected (-1)
        // Down goes to row 0. In each case the value line is filled again and typed text that was
        // not applied is lost.
        const int Next = Current + (Key == VK_UP ? -1 : 1);
        if (Next >= 0 && Next < static_cast<int>(FRows.size())) FProperties->SetItemIndex(Next);
        ShowCurrentValue();
        return true;
    }
    return false;
}

// ---- Drop-down value lists ------------------------------------------------------------------------------------------

bool TObjectInspector::DropDown() {
    CloseDropDown();
    const int Current = FProperties->GetItemIndex();
    if (Current < 0 || Current >= static_cast<int>(FRows.size())) return false;
    const TRow& Row = FRows[static_cast<size_t>(Current)];
    std::vector<std::string> Items;
    if (Row.Kind == rkProperty) {
        try {
            // Kept for as long as the list is open, because DrawValueItem draws each item through
            // this editor.
            FDropEditor = Row.Editor;
            if (!FDropEditor->GetAttributes().Contains(paValueList)) {
                FDropEditor.reset();
                return false;
            }
            Items = FDropEditor->ValueList();
        } catch (const Exception& E) {
            FDropEditor.reset();
            SetStatus(Row.Path + ": " + E.Message());
            return false;
        }
    } else {
        return false;
    }
    FValueList->GetItems()->Clear();
    for (const std::string& S : Items) FValueList->GetItems()->Add(S);
    // Items as tall as the editor's thumbnails need, the list as wide as its widest item.
    int Height = RowHeight, Width = FProperties->GetClientWidth() - NameWidth;
    if (auto* Drawing = dynamic_cast<ICustomPropertyListDrawing*>(FDropEditor.get())) {
        TCanvas* Measure = FMeasure.GetCanvas();
        for (const std::string& S : Items) {
            Drawing->ListMeasureHeight(S, Measure, Height);
            Drawing->ListMeasureWidth(S, Measure, Width);
        }
    }
    FValueList->SetItemHeight(Height);
    const TRect R = FProperties->ItemRect(Current);
    // From one to eight items show at a time: 20 values give a list of 8 rows to scroll, and an
    // empty one is still a row high. With 21-pixel items, 8 rows make 8 * 21 + 4 = 172 pixels.
    const int Shown = std::clamp(static_cast<int>(Items.size()), 1, 8);
    // The list is a child of the window and not of the property list, so the point is converted
    // from one to the other by way of the screen.
    const TPoint At = ScreenToClient(FProperties->ClientToScreen({NameWidth, R.Bottom}));
    FValueList->SetBounds(At.X, At.Y, std::max(Width, 80), Shown * Height + 4);
    const std::string Value = ValueOf(Row);
    // The first item is selected unless one below has exactly the text of the current value.
    FValueList->SetItemIndex(Items.empty() ? -1 : 0);
    for (size_t I = 0; I < Items.size(); ++I)
        if (Items[I] == Value) FValueList->SetItemIndex(static_cast<int>(I));
    FValueList->SetVisible(true);
    FValueList->BringToFront();
    // Focus is moved only when the inspector is showing; the list can be opened and read without
    // it.
    if (GetVisible()) FValueList->SetFocus();
    return true;
}

bool TObjectInspector::DroppedDown() const { return FValueList->GetVisible(); }

std::vector<std::string> TObjectInspector::DropDownItems() const {
    std::vector<std::string> Out;
    for (int I = 0; I < FValueList->Count(); ++I) Out.push_back(FValueList->GetItems()->Get(I));
    return Out;
}

void TObjectInspector::ChooseDropped() {
    const int Chosen = FValueList->GetItemIndex();
    const int Current = FProperties->GetItemIndex();
    if (Chosen < 0 || Current < 0 || Current >= static_cast<int>(FRows.size())) return CloseDropDown();
    // The value and the row are copied first, as closing the list clears its items and the rebuild
    // replaces the rows.
    const std::string Value = FValueList->GetItems()->Get(Chosen);
    const TRow Row = FRows[static_cast<size_t>(Current)];
    CloseDropDown();
    // If the value is refused there is no rebuild, so the chosen text stays in the value line next
    // to the message.
    FValue->SetText(Value);
    // The value goes straight to ApplyTo and not through Apply, so an equals sign in it is not
    // taken for a path. True makes an empty item set the empty value and not open a dialog.
    if (ApplyTo(Row, Value, true)) {
        Rebuild();
        SelectRow(Row.Path);
    }
    if (GetVisible()) FValue->SetFocus();
}

void TObjectInspector::CloseDropDown() {
    if (FValueList == nullptr) return;
    // The list is hidden before its items and editor go, so it is not showing while it has no
    // editor to draw with.
    FValueList->SetVisible(false);
    FValueList->GetItems()->Clear();
    FDropEditor.reset();
}

void TObjectInspector::ShowCurrentValue() {
    const int Current = FProperties->GetItemIndex();
    // A category has no value, so the line is emptied for it just as when nothing is selected.
    if (Current < 0 || Current >= static_cast<int>(FRows.size()) || FRows[Current].Kind == rkCategory) {
        FValue->SetText("");
        return;
    }
    FValue->SetText(ValueOf(FRows[Current]));
    // With all of it selected, the next character typed replaces the value.
    FValue->SelectAll();
}

void TObjectInspector::SetStatus(const std::string& Text) {
    FStatus = Text;
    FStatusLabel->SetCaption(Text);
    // Messages also go to the error output; the empty text that clears the line after a success
    // does not.
    if (!Text.empty()) std::fprintf(stderr, "orvdesign: %s\n", Text.c_str());
}

void TObjectInspector::Activate(TChar Ch) {
    TCustomForm* From = Screen->GetActiveForm();
    // The inspector does not note itself, so moving from its list to its value line keeps the
    // outside window Escape goes back to.
    if (From != this) FReturnTo = From;
    Show();
    SetFocus();
    FValue->SetFocus();
    if (Ch != 0) {
        FValue->SetText(CharToUtf8(Ch));
        // The caret goes behind the first character so that the next ones follow it.
        FValue->SetSelStart(static_cast<int>(FValue->GetText().size()));
    } else {
        FValue->SelectAll();
    }
}

void TObjectInspector::ReturnFocus() {
    CloseDropDown();
    // Only a window still open: the one the focus came from may have closed meanwhile.
    TCustomForm* To = FReturnTo;
    // Each remembered window is used once; without a new Activate the next return goes to the
    // designed form.
    FReturnTo = nullptr;
    if (FFormDesigner == nullptr) return;
    const auto Windows = DesignWindows();
    // The pointer is only compared with the windows known to be open and not followed until it is
    // found among them.
    const bool Open = To != nullptr && (To == FFormDesigner->GetRoot() ||
                                        std::find(Windows.begin(), Windows.end(), To) != Windows.end());
    // Falls back on the designed form. If the root is not a form this gives null and the focus
    // stays where it is.
    if (!Open) To = dynamic_cast<TCustomForm*>(FFormDesigner->GetRoot());
    if (To != nullptr) {
        To->Show();
        To->SetFocus();
    }
}

void TObjectInspector::ExecuteVerb(int Index) {
    if (GetDesigner() == nullptr) return;
    // The selection is asked for again and not taken from FObjects, so the verb runs on what is
    // selected at this moment.
    TDesignerSelections Selection;
    GetDesigner()->GetSelections(Selection);
    auto* C = Selection.Count() == 1 ? dynamic_cast<TComponent*>(Selection.Get(0)) : nullptr;
    if (C == nullptr || Index < 0) return;
    try {
        auto Editor = GetComponentEditor(C, GetDesigner());
        // The editor is a new one, so the index is checked against its own count. A "-" is a
        // separator line in the list and does nothing.
        if (Index < Editor->GetVerbCount() && Editor->GetVerb(Index) != "-") Editor->ExecuteVerb(Index);
    } catch (const Exception& E) {
        SetStatus(E.Message());
    }
}

} // namespace orvdesign
