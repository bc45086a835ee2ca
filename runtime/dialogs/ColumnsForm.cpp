// The columns dialog's form: read from its form resource, filled from the grid, reordered by drag or
// Shift+Up/Down, written back to the grid's columns.
#include <algorithm>
#include <memory>
#include <vector>

#include "host/Graphics.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "runtime/columns/ColumnSupport_p.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/dialogs/OrvDBColumnsDialog.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

using host::TObject;

namespace {

constexpr const char* FormResourceName = "TORVDBCOLUMNSFORM";

// Replaces every Find in S with Repl.
std::string ReplaceAll(std::string S, const std::string& Find, const std::string& Repl) {
    // The search resumes behind the inserted text, so a replacement that contains Find isn't
    // replaced again.
    for (size_t P = S.find(Find); P != std::string::npos; P = S.find(Find, P + Repl.size()))
        S.replace(P, Find.size(), Repl);
    return S;
}

// Finds a control the resource must supply. A missing component and one of another class both come
// out of the cast as null, so either raises here and later code can use the pointers unchecked.
template <typename T> T* Child(host::TComponent* Form, const char* Name) {
    T* C = dynamic_cast<T*>(Form->FindComponent(Name));
    if (C == nullptr)
        throw host::EReadError(std::string("Form resource ") + FormResourceName + " has no fitting " + Name);
    return C;
}

} // namespace

// Builds the form in a fixed order: text to binary, read with events bound on the way, controls
// looked up, OnCreate last. A failure at any step raises out of the constructor.
TOrvDBColumnsForm::TOrvDBColumnsForm(host::TComponent* AOwner) : host::TForm(AOwner) {
    const host::TResourceData* Res = host::FindResource(FormResourceName);
    if (Res == nullptr) throw host::EReadError(std::string("Resource ") + FormResourceName + " not found");
    // The resource is kept as form text; the reader takes the binary form stream.
    host::TMemoryStream Text;
    Text.WriteBuffer(Res->Data, static_cast<int64_t>(Res->Size));
    // Writing leaves the position at the end; without the rewind the converter would find nothing
    // to read. The same holds for Binary below.
    Text.SetPosition(0);
    host::TMemoryStream Binary;
    host::ObjectTextToBinary(&Text, &Binary);
    Binary.SetPosition(0);
    host::TReader Reader(&Binary);
    // Must be assigned before the read, since the reader calls it for each event property it
    // meets.
    Reader.OnSetMethod = [this](host::TReader*, host::TPersistent* Instance, const std::string& Prop,
                                const std::string& Method) { BindHandler(Instance, Prop, Method); };
    Reader.ReadRootComponent(this);

    // The controls exist only after the read, so the lookups can't move above it.
    FormPanel = Child<host::TPanel>(this, "FormPanel");
    ControlsPanel = Child<host::TPanel>(this, "ControlsPanel");
    ColumnsGroupBox = Child<host::TGroupBox>(this, "ColumnsGroupBox");
    ColumnsList = Child<host::TCheckListBox>(this, "ColumnsList");
    CustomPanel = Child<host::TPanel>(this, "CustomPanel");
    ButtonsPanel = Child<host::TPanel>(this, "ButtonsPanel");
    OKButton = Child<host::TButton>(this, "OKButton");
    CancelButton = Child<host::TButton>(this, "CancelButton");
    ApplyButton = Child<host::TButton>(this, "ApplyButton");
    HelpButton = Child<host::TButton>(this, "HelpButton");
    if (OnCreate) OnCreate(this);
}

// Maps the handler names in the resource to member functions. Event and method must match as a
// pair on the right kind of object; any other combination raises, so a misspelt name shows up at
// construction and not as an event that silently does nothing.
void TOrvDBColumnsForm::BindHandler(host::TPersistent* Instance, const std::string& Prop, const std::string& Method) {
    using namespace std::placeholders;
    auto Unknown = [&] {
        throw host::EReadError("Form resource " + std::string(FormResourceName) + ": no handler " + Method + " for " +
                               Prop);
    };
    if (Instance == this) {
        if (Prop == "OnClose" && Method == "FormClose")
            OnClose = std::bind(&TOrvDBColumnsForm::FormClose, this, _1, _2);
        else if (Prop == "OnConstrainedResize" && Method == "FormConstrainedResize")
            OnConstrainedResize = std::bind(&TOrvDBColumnsForm::FormConstrainedResize, this, _1, _2, _3, _4, _5);
        else if (Prop == "OnCreate" && Method == "FormCreate")
            OnCreate = std::bind(&TOrvDBColumnsForm::FormCreate, this, _1);
        else
            Unknown();
        return;
    }
    if (auto* List = dynamic_cast<host::TCheckListBox*>(Instance)) {
        if (Prop == "OnClickCheck" && Method == "SettingsChanged")
            List->OnClickCheck = std::bind(&TOrvDBColumnsForm::SettingsChanged, this, _1);
        else if (Prop == "OnDragDrop" && Method == "ColumnsListDragDrop")
            List->OnDragDrop = std::bind(&TOrvDBColumnsForm::ColumnsListDragDrop, this, _1, _2, _3, _4);
        else if (Prop == "OnDragOver" && Method == "ColumnsListDragOver")
            List->OnDragOver = std::bind(&TOrvDBColumnsForm::ColumnsListDragOver, this, _1, _2, _3, _4, _5, _6);
        else if (Prop == "OnKeyDown" && Method == "ColumnsListKeyDown")
            List->OnKeyDown = std::bind(&TOrvDBColumnsForm::ColumnsListKeyDown, this, _1, _2, _3);
        else
            Unknown();
        return;
    }
    // For an object that is no button the cast gives null and the chain ends in Unknown.
    auto* Button = dynamic_cast<host::TButton*>(Instance);
    if (Button != nullptr && Prop == "OnClick" && Method == "ApplyButtonClick")
        Button->OnClick = std::bind(&TOrvDBColumnsForm::ApplyButtonClick, this, _1);
    else if (Button != nullptr && Prop == "OnClick" && Method == "HelpButtonClick")
        Button->OnClick = std::bind(&TOrvDBColumnsForm::HelpButtonClick, this, _1);
    else
        Unknown();
}

// Runs at the end of construction, so these counts are starting values: the dialog component
// overwrites them with its own before it calls Execute.
void TOrvDBColumnsForm::FormCreate(TObject*) {
    SetFormBorderStyle(host::bsSizeable);
    FDefaultCount = 20;
    FMinimumCount = 4;
}

namespace {
// The resizing limits are the user's: while the form sizes itself for its options and items they stay off.
class TOwnSizing {
public:
    explicit TOwnSizing(host::TControl* Form) : FForm(Form), FSaved(Form->OnConstrainedResize) {
        Form->OnConstrainedResize = nullptr;
    }
    // Restoring in the destructor brings the limits back even when sizing or loading raises.
    ~TOwnSizing() { FForm->OnConstrainedResize = FSaved; }
    // A copy would write the saved handler back a second time, at the end of its own life.
    TOwnSizing(const TOwnSizing&) = delete;
    TOwnSizing& operator=(const TOwnSizing&) = delete;

private:
    host::TControl* FForm;
    host::TConstrainedResizeEvent FSaved;
};
} // namespace

// Buttons come first because hiding them narrows the form; a positive FDefaultWidth then overrides
// that width. The limits are back in force before the form is shown.
bool TOrvDBColumnsForm::Execute() {
    {
        TOwnSizing Sizing(this);
        AdjustButtons();
        if (FDefaultWidth > 0) SetWidth(FDefaultWidth);
        LoadSettings();
    }
    const int Result = ShowModal();
    // With automatic update the grid already has each change, so applying here would only repeat
    // the work and the OnApply event.
    if (Result == host::mrOk && !FOptions.Contains(coAutoUpdate)) ApplySettings();
    return Result == host::mrOk;
}

// The order Help, Apply, Cancel matters, since each step starts from the places the previous one
// left. With OK, Cancel, Apply and Help at 10, 90, 170 and 250, dropping Help puts OK at 90,
// Cancel at 170 and Apply at 250, before the narrower width shifts them.
void TOrvDBColumnsForm::AdjustButtons() {
    // Each hidden button passes its place on to the ones left of it; the buttons are anchored right, so they
    // close up from the right edge.
    if (!FOptions.Contains(coHelpButton)) {
        HelpButton->SetVisible(false);
        // Moved from left to right, so each button reads its neighbour's place before that
        // neighbour moves; the reverse order would stack them all on one spot.
        OKButton->SetLeft(CancelButton->GetLeft());
        CancelButton->SetLeft(ApplyButton->GetLeft());
        ApplyButton->SetLeft(HelpButton->GetLeft());
        // The gap between two neighbours is one button plus its spacing, 80 in the example, and
        // that is what the form loses.
        SetWidth(GetWidth() - (CancelButton->GetLeft() - OKButton->GetLeft()));
    }
    if (!FOptions.Contains(coApplyButton)) {
        ApplyButton->SetVisible(false);
        OKButton->SetLeft(CancelButton->GetLeft());
        CancelButton->SetLeft(ApplyButton->GetLeft());
        SetWidth(GetWidth() - (CancelButton->GetLeft() - OKButton->GetLeft()));
    }
    if (!FOptions.Contains(coCancelButton)) {
        CancelButton->SetVisible(false);
        OKButton->SetLeft(CancelButton->GetLeft());
        // With no Cancel button, Escape has to go to OK.
        OKButton->SetCancel(true);
    }
    ColumnsList->SetDragMode(FOptions.Contains(coAllowMoving) ? host::dmAutomatic : host::dmManual);
}

// The cast is unchecked: it relies on LoadSettings storing a column with every item, and Index
// must be a valid row.
TOrvColumn* TOrvDBColumnsForm::ItemColumn(int Index) const {
    return static_cast<TOrvColumn*>(ColumnsList->GetItems()->GetObject(Index));
}

void TOrvDBColumnsForm::LoadSettings() {
    ColumnsList->Clear();
    if (FDBGrid != nullptr) {
        TOrvDBGridColumns* Columns = FDBGrid->GetColumns();
        // Unless frozen columns are to be shown, the list starts behind them, so a row number is
        // in general not a column index.
        const int First = FOptions.Contains(coShowFixedCols) ? 0 : FDBGrid->GetFixedCols();
        for (int I = std::max(First, 0); I < Columns->Count(); ++I) {
            TOrvColumn* Column = (*Columns)[I];
            if (!FOptions.Contains(coShowEmptyCols) && Column->GetField() == nullptr) continue;
            std::string Caption = Column->GetTitle()->GetCaption();
            const std::string& Header = Column->GetTitle()->GetHeader();
            // Header levels read like a path: "Year » Sales » Q1".
            if (FOptions.Contains(coShowHeaders) && !Header.empty())
                Caption = ReplaceAll(Header + "|" + Caption, "|", " \xC2\xBB ");
            // A caption broken over several lines has to fit one list row, so its carriage returns
            // become no-break spaces.
            Caption = ReplaceAll(Caption, "\r", "\xC2\xA0");
            const int Item = ColumnsList->GetItems()->AddObject(Caption, Column);
            // Without this option the boxes stay unset and mean nothing; SaveSettings tests the
            // same option before it reads them.
            if (FOptions.Contains(coMarkVisibleCols)) ColumnsList->SetChecked(Item, Column->GetVisible());
        }
    }
    SelectItem(0, true);
    // Under Execute this object is nested: it saves an already empty handler and puts that back,
    // and the outer one restores the real limits.
    TOwnSizing Sizing(this);
    const int Rows = std::min(FDefaultCount, ColumnsList->Count());
    // Form height less the list's client height is what surrounds the rows. A form of 300 with a
    // list of 200 and 12 rows of 16 becomes 300 - 200 + 192 = 292.
    SetHeight(GetHeight() - ColumnsList->GetClientHeight() + Rows * ColumnsList->GetItemHeight());
    // The panel takes up room only when something has placed controls on it.
    if (CustomPanel->ControlCount() == 0) {
        CustomPanel->SetVisible(false);
        SetHeight(GetHeight() - CustomPanel->GetHeight());
    }
}

void TOrvDBColumnsForm::SaveSettings() {
    if (FDBGrid == nullptr) return;
    TOrvDBGridColumns* Columns = FDBGrid->GetColumns();
    // The listed columns share out among themselves the places they hold, in list order; a column the list
    // leaves out (no field without coShowEmptyCols, frozen without coShowFixedCols) keeps its place. With every
    // column listed this is "item I goes to index I", frozen columns counted in or not.
    std::vector<TOrvColumn*> Order;
    // Take columns A B C D with B unlisted and the list reading D, A, C. The places 3, 0, 2 sort
    // to 0, 2, 3, so Order becomes D B A C. The loop below then moves D to 0, giving D A B C, and
    // B to 1, which finishes the job. Without coAllowMoving, Order stays empty and nothing moves.
    if (FOptions.Contains(coAllowMoving)) {
        // Starting from the present order is what keeps unlisted columns in their places.
        for (int I = 0; I < Columns->Count(); ++I) Order.push_back(Columns->GetColumn(I));
        std::vector<int> Places;
        for (int I = 0; I < ColumnsList->Count(); ++I) Places.push_back(ItemColumn(I)->GetIndex());
        std::sort(Places.begin(), Places.end());
        for (int I = 0; I < ColumnsList->Count(); ++I) Order[Places[I]] = ItemColumn(I);
    }
    // One layout for the whole list, not one per column.
    detail::WithCollectionUpdate(Columns, [&] {
        if (FOptions.Contains(coMarkVisibleCols))
            for (int I = 0; I < ColumnsList->Count(); ++I) ItemColumn(I)->SetVisible(ColumnsList->GetChecked(I));
        // Left to right: everything before P is in place, so each column only moves left.
        for (int P = 0; P < static_cast<int>(Order.size()); ++P)
            if (Order[P]->GetIndex() != P) Order[P]->SetIndex(P);
    });
    FDBGrid->UpdateDesigner();
}

// The common path for OK, the Apply button and automatic update. The event follows the save, so
// its handler sees the grid already changed; it fires even without a grid, where SaveSettings does
// nothing.
void TOrvDBColumnsForm::ApplySettings() {
    SaveSettings();
    if (FOnApply) FOnApply(this);
}

void TOrvDBColumnsForm::UpdateSettings() {
    if (FOptions.Contains(coAutoUpdate)) ApplySettings();
}

// Indexes outside the list are ignored, so selecting row 0 of an empty list is harmless.
// Deselecting acts only if that row is the current one.
void TOrvDBColumnsForm::SelectItem(int Index, bool Selected) {
    if (Index < 0 || Index >= ColumnsList->Count()) return;
    if (Selected)
        ColumnsList->SetItemIndex(Index);
    else if (ColumnsList->GetItemIndex() == Index)
        ColumnsList->SetItemIndex(-1);
}

// The dialog component replaces OnClose with its own handler and calls this one from there, after
// the user's OnClose event.
void TOrvDBColumnsForm::FormClose(TObject*, host::TCloseAction&) {
    // With automatic update every change is already in the grid, so closing the window is as good as OK.
    if (FOptions.Contains(coAutoUpdate)) SetModalResult(host::mrOk);
}

void TOrvDBColumnsForm::FormConstrainedResize(TObject*, int& MinWidth, int& MinHeight, int& MaxWidth,
                                              int& MaxHeight) {
    (void)MaxWidth;
    const int Extra = GetHeight() - ColumnsList->GetClientHeight();
    const int ItemHeight = ColumnsList->GetItemHeight();
    // The buttons from OK to Help must fit; the list shows at least FMinimumCount rows and never more than it has.
    MinWidth = std::max(GetWidth() - ButtonsPanel->GetClientWidth() + (HelpButton->GetLeft() - OKButton->GetLeft()) +
                            HelpButton->GetWidth(),
                        FMinimumWidth);
    // The floor of FMinimumCount appears in both limits so that they can't cross: with 3 columns
    // and a minimum of 4, both come to 4 rows.
    MinHeight = Extra + ItemHeight * FMinimumCount;
    MaxHeight = Extra + std::max(FMinimumCount, ColumnsList->Count()) * ItemHeight;
}

// Callers must have checked that there is a current row and that Target is in the list. Selecting
// the moved row lets repeated Shift+Down carry the same column on, and the update comes last so
// that it saves the new order.
void TOrvDBColumnsForm::MoveCurrentItem(int Target) {
    ColumnsList->GetItems()->Move(ColumnsList->GetItemIndex(), Target);
    SelectItem(Target, true);
    UpdateSettings();
}

void TOrvDBColumnsForm::ColumnsListDragOver(TObject*, TObject* Source, int X, int Y, host::TDragState,
                                            bool& Accept) {
    Accept = false;
    if (!FOptions.Contains(coAllowMoving) || Source != ColumnsList) return;
    const int Target = ColumnsList->ItemAtPos(host::Point(X, Y), true);
    const int Current = ColumnsList->GetItemIndex();
    if (Target < 0 || Target == Current || Current < 0) return;
    // Frozen columns keep their places: they are neither dragged nor dropped on.
    const int Fixed = FDBGrid != nullptr ? FDBGrid->GetFixedCols() : 0;
    // GetIndex is the column's place in the grid, not its row here, so the test holds when columns
    // are left out or moves aren't applied yet. With 2 frozen columns, index 1 is refused and
    // index 2 accepted.
    Accept = ItemColumn(Target)->GetIndex() >= Fixed && ItemColumn(Current)->GetIndex() >= Fixed;
}

// Option and frozen columns aren't tested again, because a drop arrives only where
// ColumnsListDragOver accepted it. The position is looked up anew for the target row.
void TOrvDBColumnsForm::ColumnsListDragDrop(TObject*, TObject* Source, int X, int Y) {
    if (Source != ColumnsList) return;
    const int Target = ColumnsList->ItemAtPos(host::Point(X, Y), true);
    if (Target < 0 || ColumnsList->GetItemIndex() < 0) return;
    MoveCurrentItem(Target);
}

void TOrvDBColumnsForm::ColumnsListKeyDown(TObject*, host::WORD& Key, host::TShiftState Shift) {
    if (!FOptions.Contains(coAllowMoving) || !Shift.Contains(host::ssShift)) return;
    int Target;
    if (Key == host::VK_UP)
        Target = ColumnsList->GetItemIndex() - 1;
    else if (Key == host::VK_DOWN)
        Target = ColumnsList->GetItemIndex() + 1;
    else
        return;
    // The key is swallowed even when no move is possible, so the list doesn't act on it as well:
    // Shift+Up on row 0 gives target -1 and leaves everything as it is.
    Key = 0;
    if (ColumnsList->GetItemIndex() >= 0 && Target >= 0 && Target < ColumnsList->Count()) MoveCurrentItem(Target);
}

// A tick reaches the grid at once only with coAutoUpdate; otherwise it waits in the list for Apply
// or OK.
void TOrvDBColumnsForm::SettingsChanged(TObject*) {
    UpdateSettings();
}

// What is applied here stays in the grid even if the form is then cancelled; a later OK applies
// the list once more.
void TOrvDBColumnsForm::ApplyButtonClick(TObject*) {
    ApplySettings();
}

void TOrvDBColumnsForm::HelpButtonClick(TObject*) {
    // A help context of 0 means no topic, and the click does nothing.
    if (GetHelpContext() != 0) host::Application->HelpContext(GetHelpContext());
}

} // namespace orv
