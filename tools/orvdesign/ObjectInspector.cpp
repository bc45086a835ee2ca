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

constexpr int RowHeight = 18;
constexpr int NameWidth = 150;
constexpr int Indent = 12;
const char* const OtherCategory = "Miscellaneous";

// A list box whose items its owner paints on the list's own canvas.
class TDrawnList : public TListBox {
public:
    HOST_CLASS_NAME(TInspectorList)
    using TListBox::TListBox;
    std::function<void(TCanvas*, int, TRect, TOwnerDrawState)> OnPaintItem;

protected:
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
            const int Saved = SaveDC(DC);
            IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
            if (OnPaintItem) OnPaintItem(DC, I, R, State);
            RestoreDC(DC, Saved);
        }
    }
};

bool Nestable(TObject* Child) {
    return Child != nullptr && dynamic_cast<TPersistent*>(Child) && !dynamic_cast<TCollection*>(Child) &&
           !dynamic_cast<TStrings*>(Child) && !dynamic_cast<TComponent*>(Child);
}

std::string SetTextOf(const TEnumInfo* Enum, int64_t Bits) {
    std::string Out = "[";
    for (int I = 0; Enum != nullptr && I < Enum->Count(); ++I)
        if (Bits & (int64_t(1) << I)) Out += (Out.size() > 1 ? "," : "") + Enum->Name(I);
    return Out + "]";
}

} // namespace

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
    FCategoryBox->OnClick = [this](TObject*) { SetByCategory(FCategoryBox->GetChecked()); };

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
        Key = 0;
    };
    FValue = new TEdit(this);
    FValue->SetParent(this);
    FValue->SetAlign(alBottom);
    FValue->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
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
        if (I >= 0 && I < static_cast<int>(FRows.size()) && FRows[I].Expandable) Toggle(I);
        else Apply("");
    };
    FProperties->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
        const int I = FProperties->ItemAtPos({X, Y}, true);
        if (I < 0 || I >= static_cast<int>(FRows.size()) || !FRows[I].Expandable) return;
        if (X < FRows[I].Depth * Indent + Indent + 2) Toggle(I);
    };
    FProperties->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
        if (Key == VK_RETURN) Activate(0);
        else if (!RowKey(Key, Shift)) return;
        Key = 0;
    };
    FProperties->OnKeyPress = [this](TObject*, TChar& Key) {
        if (Key >= 0x20 && Key != 0x7F) Activate(Key);
        Key = 0;
    };
    auto* Values = new TDrawnList(this);
    FValueList = Values;
    FValueList->SetParent(this);
    FValueList->SetStyle(lbOwnerDrawFixed);
    FValueList->SetVisible(false);
    Values->OnPaintItem = [this](TCanvas* C, int I, TRect R, TOwnerDrawState S) { DrawValueItem(C, I, R, S); };
    FValueList->OnClick = [this](TObject*) { ChooseDropped(); };
    FValueList->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_RETURN) ChooseDropped();
        else if (Key == VK_ESCAPE) CloseDropDown();
        else return;
        Key = 0;
    };
    Rebuild();
}

void TObjectInspector::SetFormDesigner(TFormDesigner* Designer) {
    CloseDropDown();
    FFormDesigner = Designer;
    SetDesigner(Designer);
    FReturnTo = nullptr;
    Rebuild();
}

void TObjectInspector::SelectionChanged(const IDesigner* ADesigner, const TDesignerSelections&) {
    if (ADesigner != GetDesigner()) return;
    CloseDropDown();
    Rebuild();
    if (OnSelection) OnSelection();
}

void TObjectInspector::ItemsModified(const IDesigner* ADesigner) {
    if (ADesigner != GetDesigner()) return;
    RefreshValues();
    if (OnSelection) OnSelection();
}

void TObjectInspector::ItemDeleted(const IDesigner* ADesigner, TPersistent* Item) {
    if (ADesigner != GetDesigner()) return;
    if (Item == FReturnTo) FReturnTo = nullptr;
    for (const TRow& Row : FRows)
        if (std::find(Row.Objects.begin(), Row.Objects.end(), Item) != Row.Objects.end()) {
            CloseDropDown();
            FRows.clear();
            FProperties->GetItems()->Clear();
            break;
        }
}

void TObjectInspector::DesignerClosed(const IDesigner* ADesigner, bool) {
    if (ADesigner == GetDesigner()) SetFormDesigner(nullptr);
}

// ---- Rows -----------------------------------------------------------------------------------------------------------

void TObjectInspector::AddPropertyRow(const std::vector<TPersistent*>& Objects, const TPropInfo* Prop,
                                      const std::string& Prefix, int Depth) {
    TRow Row{rkProperty, Prefix + Prop->Name, Prop->Name, Objects, Depth, -1, false};
    std::vector<TPersistent*> Nested;
    if (Prop->Kind == TPropKind::Object && Prop->GetObject)
        for (TPersistent* O : Objects)
            if (TObject* Child = Prop->GetObject(O); Nestable(Child)) Nested.push_back(static_cast<TPersistent*>(Child));
    Row.Expandable = (Prop->Kind == TPropKind::Set && Prop->Enum != nullptr) ||
                     (!Nested.empty() && Nested.size() == Objects.size());
    FRows.push_back(Row);
    if (!Row.Expandable || !FExpanded.count(Row.Path)) return;
    if (Prop->Kind == TPropKind::Set) {
        for (int E = 0; E < Prop->Enum->Count(); ++E)
            FRows.push_back({rkElement, Row.Path + "." + Prop->Enum->Name(E), Prop->Name, Objects, Depth + 1, E, false});
    } else {
        AddRows(Nested, Row.Path + ".", Depth + 1);
    }
}

void TObjectInspector::AddRows(const std::vector<TPersistent*>& Objects, const std::string& Prefix, int Depth) {
    const TClassInfo* Info = GetClassInfo(Objects.front());
    if (Info == nullptr) return;
    std::vector<const TPropInfo*> Props;
    for (const TPropInfo* Prop : Info->Properties())
        if (Prop->Kind != TPropKind::Method && Prop->Name != "Name") Props.push_back(Prop);
    std::stable_sort(Props.begin(), Props.end(),
                     [](const TPropInfo* A, const TPropInfo* B) { return AnsiCompareText(A->Name, B->Name) < 0; });
    if (!FByCategory || Depth > 0) {
        for (const TPropInfo* Prop : Props) AddPropertyRow(Objects, Prop, Prefix, Depth);
        return;
    }
    // Categories in the order the packages registered them, most derived class first; a property stands under
    // each of its categories, one without any under the last.
    std::vector<std::string> Categories;
    auto Note = [&](const std::string& C) {
        if (std::find(Categories.begin(), Categories.end(), C) == Categories.end()) Categories.push_back(C);
    };
    for (const TClassInfo* C = Info; C != nullptr; C = C->Parent())
        for (const std::string& Category : GetCategories(C->Name())) Note(Category);
    std::vector<std::vector<std::string>> Of;
    for (const TPropInfo* Prop : Props) {
        Of.push_back(GetPropertyCategories(Objects.front(), Prop->Name));
        for (const std::string& Category : Of.back()) Note(Category);
    }
    Note(OtherCategory);
    for (const std::string& Category : Categories) {
        std::vector<const TPropInfo*> In;
        for (size_t I = 0; I < Props.size(); ++I)
            if (std::find(Of[I].begin(), Of[I].end(), Category) != Of[I].end() ||
                (Of[I].empty() && Category == OtherCategory))
                In.push_back(Props[I]);
        if (In.empty()) continue;
        FRows.push_back({rkCategory, "[" + Category + "]", Category, Objects, 0, -1, true});
        if (FCollapsedCategories.count(Category)) continue;
        for (const TPropInfo* Prop : In) AddPropertyRow(Objects, Prop, Prefix, 1);
    }
}

void TObjectInspector::Rebuild() {
    FRows.clear();
    FDropEditor.reset();
    TDesignerSelections Selection;
    if (GetDesigner() != nullptr) GetDesigner()->GetSelections(Selection);
    std::vector<TPersistent*> Objects;
    for (int I = 0; I < Selection.Count(); ++I) Objects.push_back(Selection.Get(I));
    std::string Title;
    if (Objects.size() == 1) {
        auto* C = dynamic_cast<TComponent*>(Objects.front());
        Title = (C ? C->GetName() + ": " : std::string()) + Objects.front()->ClassName();
        if (C != nullptr) FRows.push_back({rkName, "Name", "Name", Objects, 0, -1, false});
    } else if (Objects.size() > 1) {
        Title = std::to_string(Objects.size()) + " objects selected";
    }
    FSelectionLabel->SetCaption(Title);
    if (!Objects.empty()) AddRows(Objects, "", 0);
    FVerbs->GetItems()->Clear();
    if (Objects.size() == 1)
        if (auto* C = dynamic_cast<TComponent*>(Objects.front())) {
            auto Editor = GetComponentEditor(C, GetDesigner());
            for (int I = 0; I < Editor->GetVerbCount(); ++I) FVerbs->GetItems()->Add(Editor->GetVerb(I));
        }
    FProperties->SetItemIndex(-1);
    RefreshValues();
    if (!FRows.empty()) FProperties->SetItemIndex(0);
    ShowCurrentValue();
}

void TObjectInspector::RefreshValues() {
    const int Current = FProperties->GetItemIndex();
    const int Top = FProperties->GetTopIndex();
    const std::vector<std::string> Lines = Rows();
    FProperties->GetItems()->Clear();
    for (const std::string& Line : Lines) FProperties->GetItems()->Add(Line);
    if (Current >= 0 && Current < static_cast<int>(FRows.size())) FProperties->SetItemIndex(Current);
    FProperties->SetTopIndex(Top);
    FProperties->Invalidate();
}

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

bool TObjectInspector::Resolve(const std::string& Path, TRow& Row) const {
    if (SameText(Path, "Name")) {
        for (const TRow& R : FRows)
            if (R.Kind == rkName) {
                Row = R;
                return true;
            }
        return false;
    }
    TDesignerSelections Selection;
    if (GetDesigner() != nullptr) GetDesigner()->GetSelections(Selection);
    std::vector<TPersistent*> Objects;
    for (int I = 0; I < Selection.Count(); ++I) Objects.push_back(Selection.Get(I));
    std::string Rest = Path, Prefix;
    while (!Objects.empty()) {
        const size_t Dot = Rest.find('.');
        const std::string Part = Rest.substr(0, Dot);
        const TClassInfo* Info = GetClassInfo(Objects.front());
        const TPropInfo* Prop = nullptr;
        for (const TPropInfo* P : Info ? Info->Properties() : std::vector<const TPropInfo*>{})
            if (SameText(P->Name, Part) && P->Kind != TPropKind::Method) Prop = P;
        if (Prop == nullptr) return false;
        if (Dot == std::string::npos) {
            Row = {rkProperty, Prefix + Prop->Name, Prop->Name, Objects, 0, -1, false};
            return true;
        }
        Rest = Rest.substr(Dot + 1);
        if (Prop->Kind == TPropKind::Set && Prop->Enum != nullptr) {
            const int E = Prop->Enum->ValueOf(Rest);
            if (E < 0) return false;
            Row = {rkElement, Prefix + Prop->Name + "." + Prop->Enum->Name(E), Prop->Name, Objects, 0, E, false};
            return true;
        }
        std::vector<TPersistent*> Nested;
        for (TPersistent* O : Objects)
            if (TObject* Child = Prop->GetObject ? Prop->GetObject(O) : nullptr; Nestable(Child))
                Nested.push_back(static_cast<TPersistent*>(Child));
        if (Nested.size() != Objects.size()) return false;
        Objects = Nested;
        Prefix += Prop->Name + ".";
    }
    return false;
}

std::unique_ptr<TPropertyEditor> TObjectInspector::EditorOf(const TRow& Row) const {
    return GetPropertyEditor(GetDesigner(), Row.Objects, Row.Name);
}

std::string TObjectInspector::ValueOf(const TRow& Row) const {
    try {
        if (Row.Kind == rkName) {
            auto* C = dynamic_cast<TComponent*>(Row.Objects.front());
            return C ? C->GetName() : "";
        }
        if (Row.Kind == rkElement) {
            const TClassInfo* Info = GetClassInfo(Row.Objects.front());
            const TPropInfo* Prop = Info ? Info->FindProperty(Row.Name) : nullptr;
            if (Prop == nullptr) return "";
            return (Prop->GetOrd(Row.Objects.front()) & (int64_t(1) << Row.Element)) ? "True" : "False";
        }
        return EditorOf(Row)->GetVisualValue();
    } catch (const Exception& E) {
        return "(" + E.Message() + ")";
    }
}

// ---- Painting -------------------------------------------------------------------------------------------------------

void TObjectInspector::DrawRow(TCanvas* C, int Index, TRect R, TOwnerDrawState State) {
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
        C->GetFont()->SetStyle({});
        return;
    }
    const TRect NameCell = Rect(R.Left, R.Top, R.Left + NameWidth, R.Bottom);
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
        if (!FExpanded.count(Row.Path)) {
            C->MoveTo(Box.Left + 4, Box.Top + 2);
            C->LineTo(Box.Left + 4, Box.Bottom - 2);
        }
    }
    const std::string Name = Row.Kind == rkElement ? Row.Path.substr(Row.Path.rfind('.') + 1) : Row.Name;
    C->TextRect(Rect(X + Indent, R.Top, NameCell.Right - 1, R.Bottom), X + Indent, R.Top + 2, Name);
    C->GetFont()->SetColor(clWindowText);
    // The editor's own drawing of its value (an image index shows its thumbnail); plain text otherwise.
    if (Row.Kind == rkProperty) try {
            auto Editor = EditorOf(Row);
            if (auto* Drawing = dynamic_cast<ICustomPropertyDrawing*>(Editor.get())) {
                C->GetBrush()->SetStyle(bsSolid);
                C->GetBrush()->SetColor(clWindow);
                C->GetPen()->SetColor(clWindowText);
                Drawing->PropDrawValue(C, ValueCell, false);
                return;
            }
        } catch (const Exception&) {
            // drawn as the text of the error below
        }
    C->GetBrush()->SetStyle(bsClear);
    C->TextRect(ValueCell, ValueCell.Left + 2, R.Top + 2, ValueOf(Row));
}

void TObjectInspector::DrawValueItem(TCanvas* C, int Index, TRect R, TOwnerDrawState State) {
    if (Index < 0 || Index >= FValueList->Count()) return;
    const std::string Value = FValueList->GetItems()->Get(Index);
    const bool Selected = State.Contains(odSelected);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    C->FillRect(R);
    C->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    C->GetPen()->SetColor(clWindowText);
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
    if (Row.Kind == rkName) {
        auto* C = dynamic_cast<TComponent*>(Row.Objects.front());
        const std::string Name = Trim(Value);
        if (!IsValidIdent(Name)) throw EPropertyError("'" + Value + "' is not a valid component name");
        TComponent* Other = GetDesigner() ? GetDesigner()->GetComponent(Name) : nullptr;
        if (Other != nullptr && Other != C) throw EPropertyError("A component named " + Name + " already exists");
        if (C->GetName() == Name) return;
        C->SetName(Name);
        if (GetDesigner()) GetDesigner()->Modified();
        return;
    }
    auto Editor = EditorOf(Row);
    if (Row.Kind == rkElement) {
        bool On;
        if (SameText(Trim(Value), "True")) On = true;
        else if (SameText(Trim(Value), "False")) On = false;
        else throw EPropertyError("Invalid property value '" + Value + "': True or False");
        const TPropInfo* Prop = Editor->GetPropInfo();
        const int64_t Bit = int64_t(1) << Row.Element;
        const int64_t Old = Prop->GetOrd(Row.Objects.front());
        const int64_t New = On ? (Old | Bit) : (Old & ~Bit);
        if (New == Old) return;
        // The element goes through the set's own editor, as the whole value would.
        Editor->SetValue(SetTextOf(Prop->Enum, New));
        if (Prop->GetOrd(Row.Objects.front()) != New)
            throw EPropertyError("The editor of " + Row.Name + " did not take " + SetTextOf(Prop->Enum, New));
        return;
    }
    Editor->SetValue(Value);
}

bool TObjectInspector::ApplyTo(const TRow& Row, const std::string& Value, bool Explicit) {
    if (Row.Kind == rkCategory) return false;
    try {
        if (Row.Kind == rkProperty) {
            auto Editor = EditorOf(Row);
            const TPropertyAttributes Attributes = Editor->GetAttributes();
            // An empty line on a property with a dialog opens it; "Name=" with nothing after sets the empty value.
            if (Value.empty() && !Explicit && Attributes.Contains(paDialog)) {
                Editor->Edit();
                SetStatus("");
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
        for (TPersistent* O : Row.Objects) {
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

bool TObjectInspector::Apply(const std::string& Text) {
    const int Index = FProperties->GetItemIndex();
    TRow Row;
    std::string Value = Text;
    bool Explicit = false;
    if (const size_t Eq = Text.find('='); Eq != std::string::npos) {
        const std::string Path = Trim(Text.substr(0, Eq));
        if (!Resolve(Path, Row)) {
            SetStatus("no property " + Path + " here");
            return false;
        }
        Value = Text.substr(Eq + 1);
        Explicit = true;
    } else if (Index >= 0 && Index < static_cast<int>(FRows.size())) {
        Row = FRows[static_cast<size_t>(Index)];
    } else {
        SetStatus("nothing selected");
        return false;
    }
    const std::string Path = Row.Path;
    if (!ApplyTo(Row, Value, Explicit)) return false;
    // The edit may have freed what the rows pointed at (a dialog deleting columns): read the selection anew.
    Rebuild();
    if (!SelectRow(Path)) FProperties->SetItemIndex(std::min(Index, static_cast<int>(FRows.size()) - 1));
    ShowCurrentValue();
    return true;
}

bool TObjectInspector::OpenDialog(const std::string& Text) {
    const size_t Eq = Text.find('=');
    if (Eq != std::string::npos && !SelectRow(Trim(Text.substr(0, Eq)))) {
        SetStatus("no property " + Text.substr(0, Eq) + " here");
        return false;
    }
    return Apply("");
}

bool TObjectInspector::SelectRow(const std::string& Path) {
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

bool TObjectInspector::Expand(const std::string& Path, bool Expanded) {
    for (size_t I = 0; I < FRows.size(); ++I) {
        const TRow& R = FRows[I];
        const bool Match = R.Kind == rkCategory ? SameText(R.Name, Path) || SameText(R.Path, Path) : SameText(R.Path, Path);
        if (!Match || !R.Expandable) continue;
        const bool Now = R.Kind == rkCategory ? !FCollapsedCategories.count(R.Name) : FExpanded.count(R.Path) > 0;
        if (Now != Expanded) Toggle(static_cast<int>(I));
        return true;
    }
    return false;
}

void TObjectInspector::Toggle(int Index) {
    const TRow Row = FRows[static_cast<size_t>(Index)];
    if (Row.Kind == rkCategory) {
        if (!FCollapsedCategories.erase(Row.Name)) FCollapsedCategories.insert(Row.Name);
    } else if (!FExpanded.erase(Row.Path)) {
        FExpanded.insert(Row.Path);
    }
    Rebuild();
    FProperties->SetItemIndex(Index);
    ShowCurrentValue();
}

void TObjectInspector::SetByCategory(bool Value) {
    if (FCategoryBox->GetChecked() != Value) FCategoryBox->SetChecked(Value);
    if (FByCategory == Value) return;
    FByCategory = Value;
    Rebuild();
}

bool TObjectInspector::RowKey(WORD& Key, TShiftState Shift) {
    const int Current = FProperties->GetItemIndex();
    const bool Valid = Current >= 0 && Current < static_cast<int>(FRows.size());
    if ((Key == VK_DOWN && Shift.Contains(ssAlt)) || Key == VK_F4) {
        // "Path=" in the value line names the row whose list drops down.
        const std::string Text = FValue->GetText();
        if (const size_t Eq = Text.find('='); Eq != std::string::npos && Eq + 1 == Text.size())
            if (!SelectRow(Trim(Text.substr(0, Eq)))) {
                SetStatus("no property " + Text.substr(0, Eq) + " here");
                return true;
            }
        DropDown();
        return true;
    }
    if (Key == VK_UP || Key == VK_DOWN) {
        const int Next = Current + (Key == VK_UP ? -1 : 1);
        if (Next >= 0 && Next < static_cast<int>(FRows.size())) FProperties->SetItemIndex(Next);
        ShowCurrentValue();
        return true;
    }
    if (Valid && FRows[Current].Expandable && Shift.Contains(ssCtrl) && (Key == VK_RIGHT || Key == VK_LEFT)) {
        Expand(FRows[Current].Kind == rkCategory ? FRows[Current].Name : FRows[Current].Path, Key == VK_RIGHT);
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
    if (Row.Kind == rkElement) {
        Items = {"False", "True"};
    } else if (Row.Kind == rkProperty) {
        try {
            FDropEditor = EditorOf(Row);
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
    const int Shown = std::clamp(static_cast<int>(Items.size()), 1, 8);
    const TPoint At = ScreenToClient(FProperties->ClientToScreen({NameWidth, R.Bottom}));
    FValueList->SetBounds(At.X, At.Y, std::max(Width, 80), Shown * Height + 4);
    const std::string Value = ValueOf(Row);
    FValueList->SetItemIndex(Items.empty() ? -1 : 0);
    for (size_t I = 0; I < Items.size(); ++I)
        if (Items[I] == Value) FValueList->SetItemIndex(static_cast<int>(I));
    FValueList->SetVisible(true);
    FValueList->BringToFront();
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
    const std::string Value = FValueList->GetItems()->Get(Chosen);
    const TRow Row = FRows[static_cast<size_t>(Current)];
    CloseDropDown();
    FValue->SetText(Value);
    if (ApplyTo(Row, Value, true)) {
        Rebuild();
        SelectRow(Row.Path);
    }
    if (GetVisible()) FValue->SetFocus();
}

void TObjectInspector::CloseDropDown() {
    if (FValueList == nullptr) return;
    FValueList->SetVisible(false);
    FValueList->GetItems()->Clear();
    FDropEditor.reset();
}

void TObjectInspector::ShowCurrentValue() {
    const int Current = FProperties->GetItemIndex();
    if (Current < 0 || Current >= static_cast<int>(FRows.size()) || FRows[Current].Kind == rkCategory) {
        FValue->SetText("");
        return;
    }
    FValue->SetText(ValueOf(FRows[Current]));
    FValue->SelectAll();
}

void TObjectInspector::SetStatus(const std::string& Text) {
    FStatus = Text;
    FStatusLabel->SetCaption(Text);
    if (!Text.empty()) std::fprintf(stderr, "orvdesign: %s\n", Text.c_str());
}

void TObjectInspector::Activate(TChar Ch) {
    TCustomForm* From = Screen->GetActiveForm();
    if (From != this) FReturnTo = From;
    Show();
    SetFocus();
    FValue->SetFocus();
    if (Ch != 0) {
        FValue->SetText(CharToUtf8(Ch));
        FValue->SetSelStart(static_cast<int>(FValue->GetText().size()));
    } else {
        FValue->SelectAll();
    }
}

void TObjectInspector::ReturnFocus() {
    CloseDropDown();
    // Only a window still open: the one the focus came from may have closed meanwhile.
    TCustomForm* To = FReturnTo;
    FReturnTo = nullptr;
    if (FFormDesigner == nullptr) return;
    const auto Windows = DesignWindows();
    const bool Open = To != nullptr && (To == FFormDesigner->GetRoot() ||
                                        std::find(Windows.begin(), Windows.end(), To) != Windows.end());
    if (!Open) To = dynamic_cast<TCustomForm*>(FFormDesigner->GetRoot());
    if (To != nullptr) {
        To->Show();
        To->SetFocus();
    }
}

void TObjectInspector::ExecuteVerb(int Index) {
    if (GetDesigner() == nullptr) return;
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
