// The columns editor window.
#include <algorithm>

#include "design/IDEGridsDlg.h"
#include "host/Dialogs.h"
#include "runtime/OrvDBGrids.h"

namespace orv {

using namespace host;

namespace {
// Edits a grid's column collection through a list whose rows carry a pointer to the column they
// stand for. Adding, deleting, restoring and reordering run through ChangeColumns, which ends in
// the designer's Modified; ItemsModified then compares rows with columns and relabels or rebuilds
// the list. UpdateSelection hands the chosen columns to the designer, FSelectionOwned remembers
// that the designer's selection came from here, and FUpdating mutes that traffic during bulk
// changes. FGrid and FDesigner are borrowed pointers that become null when the grid or the
// designer goes, so methods test them before use.
const char* const SettingsSection = "TDBGridColumns";

// A null designer is allowed: the path then starts from a fixed root instead of the designer's own
// key.
std::string SettingsKey(IDesigner* D) {
    return (D != nullptr ? D->GetBaseRegKey() : std::string("Software\\OrvDesign\\7.0")) +
           "\\Property Editors\\Collection Editor";
}
} // namespace

// Keeps to one window per grid: an open editor for the same grid is brought forward, and a new one
// is made only when the search finds none.
TOrvDBGridColumnsEditor* ShowColumnsEditor(IDesigner* Designer, TOrvCustomDBGrid* Grid) {
    for (int I = 0; I < Screen->FormCount(); ++I)
        if (auto* E = dynamic_cast<TOrvDBGridColumnsEditor*>(Screen->Forms(I)); E != nullptr && E->GetGrid() == Grid) {
            E->Show();
            E->BringToFront();
            return E;
        }
    // Nobody keeps this pointer for deletion; the window frees itself through caFree in OnClose,
    // or through Release when the grid or designer goes.
    auto* E = new TOrvDBGridColumnsEditor(Designer, Grid);
    E->Show();
    return E;
}

// Builds the whole window in code, in dependency order: images, then actions, then the buttons and
// menu items bound to those actions. The grid and the saved state come last because they use the
// finished controls.
TOrvDBGridColumnsEditor::TOrvDBGridColumnsEditor(IDesigner* ADesigner, TOrvCustomDBGrid* AGrid)
    : TDesignWindow(Application), FDesigner(ADesigner) {
    SetDesigner(ADesigner);
    SetBorderIcons({biSystemMenu});
    // Lets the form see keys before the list does, which the Enter and shortcut handlers below
    // rely on.
    SetKeyPreview(true);
    FormImageList = new TImageList(this);
    AddColumnsEditorGlyphs(FormImageList);
    FormActionList = new TActionList(this);
    FormActionList->SetImages(FormImageList);
    // Image is an index into the glyph list, with -1 for no picture, and a Key of 0 means no
    // shortcut.
    auto MakeAction = [this](const char* Name, const char* Caption, const char* Hint, int Image, TShortCut Key,
                             void (TOrvDBGridColumnsEditor::*Handler)(TObject*)) {
        auto* A = new TAction(this);
        A->SetName(Name);
        A->SetCaption(Caption);
        A->SetHint(Hint);
        A->SetImageIndex(Image);
        A->SetShortCut(Key);
        A->SetActionList(FormActionList);
        A->OnExecute = [this, Handler](TObject* S) { (this->*Handler)(S); };
        return A;
    };
    Labels = MakeAction("Labels", "Text &Labels", "", -1, 0, &TOrvDBGridColumnsEditor::LabelsExecute);
    AddNew = MakeAction("AddNew", "&Add", "Add New", 1, ShortCut(VK_INSERT, {}), &TOrvDBGridColumnsEditor::AddNewExecute);
    Delete = MakeAction("Delete", "&Delete", "Delete Selected", 2, ShortCut(VK_DELETE, {}),
                        &TOrvDBGridColumnsEditor::DeleteExecute);
    Select = MakeAction("Select", "&Select All", "", -1, 0, &TOrvDBGridColumnsEditor::SelectExecute);
    AddAll = MakeAction("AddAll", "Add All &Fields", "Add All Fields", 3, 0, &TOrvDBGridColumnsEditor::AddAllExecute);
    Restore = MakeAction("Restore", "Restore &Defaults", "Restore Defaults", 4, 0,
                         &TOrvDBGridColumnsEditor::RestoreExecute);
    Synchro = MakeAction("Synchro", "Synchronize &Grids", "Synchronize Grids", 5, 0,
                         &TOrvDBGridColumnsEditor::SynchroExecute);
    Stretch = MakeAction("Stretch", "Stretch &Mode", "Stretch Mode", -1, 0, &TOrvDBGridColumnsEditor::StretchExecute);
    Toolbar = MakeAction("Toolbar", "&Toolbar", "", 0, 0, &TOrvDBGridColumnsEditor::ToolbarExecute);
    // Set directly rather than through ToolbarExecute, because the bar starts visible and the
    // action was already given image 0, the check mark.
    Toolbar->SetChecked(true);
    // Nothing is selected yet; UpdateActionStates enables it once a row is.
    Restore->SetEnabled(false);

    FormToolBar = new TToolBar(this);
    FormToolBar->SetName("FormToolBar");
    FormToolBar->SetParent(this);
    FormToolBar->SetHeight(30);
    FormToolBar->GetConstraints()->SetMinHeight(30);
    // The limits 30 and 44 match the two heights LabelsExecute sets, without and with captions.
    FormToolBar->GetConstraints()->SetMaxHeight(44);
    FormToolBar->SetIndent(4);
    FormToolBar->SetImages(FormImageList);
    FormToolBar->SetShowHint(true);
    auto MakeButton = [this](const char* Name, TAction* Action, TToolButtonStyle Style) {
        auto* B = new TToolButton(this);
        B->SetName(Name);
        B->SetParent(FormToolBar);
        B->SetStyle(Style);
        if (Action != nullptr) B->SetAction(Action);
        return B;
    };
    AddNewToolButton = MakeButton("AddNewToolButton", AddNew, tbsButton);
    DeleteToolButton = MakeButton("DeleteToolButton", Delete, tbsButton);
    Break1ToolButton = MakeButton("Break1ToolButton", nullptr, tbsSeparator);
    AddAllToolButton = MakeButton("AddAllToolButton", AddAll, tbsButton);
    RestoreToolButton = MakeButton("RestoreToolButton", Restore, tbsButton);
    SynchroToolButton = MakeButton("SynchroToolButton", Synchro, tbsButton);
    Break2ToolButton = MakeButton("Break2ToolButton", nullptr, tbsSeparator);
    StretchToolButton = MakeButton("StretchToolButton", Stretch, tbsCheck);
    // Grouped with all-up allowed, a lone check button can be pressed and released like a switch.
    StretchToolButton->SetGrouped(true);
    StretchToolButton->SetAllowAllUp(true);
    // Glyph 6 is the stretch-off picture. It must follow MakeButton, since the action bound there
    // carries image -1.
    StretchToolButton->SetImageIndex(6);
    FormToolBar->ArrangeButtons();

    FormSplitter = new TSplitter(this);
    FormSplitter->SetName("FormSplitter");
    FormSplitter->SetParent(this);
    FormSplitter->SetAlign(alTop);
    // Places the splitter just below the bar, so that top alignment keeps it under the bar and
    // dragging it resizes the bar.
    FormSplitter->SetTop(FormToolBar->GetHeight());
    FormSplitter->SetHeight(3);
    FormSplitter->SetResizeLive(false);
    FormSplitter->OnCanResize = [this](TObject* S, int& N, bool& A) { FormSplitterCanResize(S, N, A); };

    FormListView = new TListView(this);
    FormListView->SetName("FormListView");
    FormListView->SetParent(this);
    FormListView->SetAlign(alClient);
    FormListView->SetMultiSelect(true);
    FormListView->SetHideSelection(false);
    FormListView->SetDragMode(dmAutomatic);
    FormListView->SetColumnWidth(260);
    // Covers a click on empty space: the select handler below ignores deselection, so this is
    // where an emptied selection reaches the designer.
    FormListView->OnClick = [this](TObject*) {
        if (FormListView->GetSelCount() == 0) UpdateSelection();
    };
    // Only an active window pushes its selection, so rows selected by code while another window
    // has the focus do not take over the inspector. Code that needs the push calls UpdateSelection
    // itself.
    FormListView->OnSelectItem = [this](TObject*, TListItem*, bool Selected) {
        if (Selected && GetActive()) UpdateSelection();
    };
    FormListView->OnKeyPress = [this](TObject*, TChar& Key) {
        // Printable characters other than space (33 to 126) go to the object inspector, so typing
        // over a column starts editing a property. Zeroing Key stops the list from using it for
        // its own search.
        if (Key >= 33 && Key <= 126) {
            if (FDesigner != nullptr) FDesigner->ActivateInspector(Key);
            Key = 0;
        }
    };
    FormListView->OnDragOver = [this](TObject* S, TObject* Src, int X, int Y, TDragState St, bool& A) {
        FormListViewDragOver(S, Src, X, Y, St, A);
    };
    FormListView->OnDragDrop = [this](TObject* S, TObject* Src, int X, int Y) { FormListViewDragDrop(S, Src, X, Y); };

    ListPopupMenu = new TPopupMenu(this);
    // A null entry stands for a separator line.
    for (TAction* A : {AddNew, Delete, Select, static_cast<TAction*>(nullptr), AddAll, Restore, Synchro,
                       static_cast<TAction*>(nullptr), Stretch, Toolbar}) {
        auto* Item = new TMenuItem(this);
        if (A != nullptr) {
            // Gives names such as AddNewMenuItem, which must stay unique among the components this
            // window owns.
            Item->SetName(A->GetName() + "MenuItem");
            BindMenuItem(Item, A);
        } else {
            Item->SetCaption("-");
        }
        ListPopupMenu->GetItems()->Add(Item);
    }
    FormListView->SetPopupMenu(ListPopupMenu);
    ToolPopupMenu = new TPopupMenu(this);
    auto* LabelsItem = new TMenuItem(this);
    LabelsItem->SetName("LabelsMenuItem");
    BindMenuItem(LabelsItem, Labels);
    ToolPopupMenu->GetItems()->Add(LabelsItem);
    FormToolBar->SetPopupMenu(ToolPopupMenu);

    OnClose = [](TObject*, TCloseAction& Action) {
        // Closing frees the window instead of hiding it, unless the close was refused.
        if (Action != caNone) Action = caFree;
    };
    OnKeyPress = [this](TObject*, TChar& Key) {
        // Enter moves to the inspector without passing a character on.
        if (Key == 13 && FDesigner != nullptr) {
            FDesigner->ActivateInspector(0);
            Key = 0;
        }
    };
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
        // Swallows a key the action list recognises as a shortcut, so that the focused control
        // does not handle it as well.
        if (FormActionList->IsShortCut(Key, Shift)) Key = 0;
    };

    // Filling the list comes before RestoreWindowState, and the size set here serves as the
    // default for a first run with no stored settings.
    SetGrid(AGrid);
    SetHeight(232);
    SetWidth(272);
    FormListView->SetColumnWidth(-1);
    RestoreWindowState();
}

TOrvDBGridColumnsEditor::~TOrvDBGridColumnsEditor() {
    // An exception must not leave a destructor, as that would end the program.
    try {
        SaveWindowState();
    } catch (const Exception&) {
        // settings that cannot be written are lost; the window still goes
    }
    // If the designer still shows a selection made here, it is moved to the grid, so the inspector
    // is not left on columns whose editor has closed. ItemDeleted and DesignerClosed null the
    // pointers, which skips this step.
    if (FSelectionOwned && FGrid != nullptr && FDesigner != nullptr) FDesigner->SelectComponent(FGrid);
}

// Gives null for a null item and also for a row whose column DeleteExecute has just destroyed, so
// callers test the result.
TOrvColumn* TOrvDBGridColumnsEditor::ColumnOf(TListItem* Item) const {
    return Item != nullptr ? static_cast<TOrvColumn*>(Item->GetData()) : nullptr;
}

void TOrvDBGridColumnsEditor::SetGrid(TOrvCustomDBGrid* Value) {
    FGrid = Value;
    RebuildList();
    SetCaption(Format("Editing %s.Columns", FGrid != nullptr ? FGrid->GetName().c_str() : ""));
}

void TOrvDBGridColumnsEditor::RebuildList() {
    if (FGrid == nullptr) return;
    TListItems* Items = FormListView->GetItems();
    WithUpdate(*Items, [&] {
        Items->Clear();
        TOrvDBGridColumns* Columns = FGrid->GetColumns();
        if (Columns->GetState() != csCustomized) return;
        for (int I = 0; I < Columns->Count(); ++I) {
            TListItem* Item = Items->Add();
            Item->SetData(Columns->GetColumn(I));
            Item->SetCaption(Format("%d - %s", I, Columns->GetColumn(I)->GetDisplayName().c_str()));
        }
    });
}

// Numbers rows by their place in the list, so it is right only while list and collection have the
// same order. Selection and focus survive, unlike in RebuildList.
void TOrvDBGridColumnsEditor::UpdateCaptions() {
    if (FGrid == nullptr) return;
    TListItems* Items = FormListView->GetItems();
    for (int I = 0; I < Items->Count(); ++I)
        if (TOrvColumn* C = ColumnOf(Items->Item(I)))
            Items->Item(I)->SetCaption(Format("%d - %s", I, C->GetDisplayName().c_str()));
}

// Also brings the stretch action back in line with the grid, whose mode can be changed from
// outside this window.
void TOrvDBGridColumnsEditor::UpdateActionStates() {
    if (FGrid == nullptr) return;
    const bool AnySelected = FormListView->GetSelCount() > 0;
    TDataSource* Source = FGrid->GetDataSource();
    Delete->SetEnabled(AnySelected);
    Select->SetEnabled(FormListView->GetItems()->Count() > 0);
    AddAll->SetEnabled(Source != nullptr && Source->GetDataSet() != nullptr && Source->GetDataSet()->GetActive());
    Restore->SetEnabled(AnySelected);
    Synchro->SetEnabled(FGrid->GetManageGrid() != nullptr);
    Stretch->SetEnabled(FGrid->GetMasterGrid() == nullptr);
    // StretchExecute toggles, so it runs only on a difference. With the grid stretched and the
    // action unchecked, it checks the action and writes the same true back to the grid.
    if (Stretch->GetChecked() != FGrid->GetStretchMode()) StretchExecute(Stretch);
}

// Sends the selected columns to the designer, or the column collection itself when no row is
// selected. While FUpdating is set it does nothing, so bulk operations must call it once after
// lowering the flag.
void TOrvDBGridColumnsEditor::UpdateSelection() {
    if (FUpdating || FGrid == nullptr || FDesigner == nullptr) return;
    if (FormListView->GetSelCount() > 0) {
        std::unique_ptr<TDesignerSelections> List = CreateSelectionList();
        TListItems* Items = FormListView->GetItems();
        for (int I = 0; I < Items->Count(); ++I)
            if (Items->Item(I)->GetSelected())
                if (TOrvColumn* C = ColumnOf(Items->Item(I))) List->Add(C);
        FDesigner->SetSelections(*List);
    } else {
        FDesigner->SelectComponent(FGrid->GetColumns());
    }
    // Set after the designer calls, because SelectionChanged clears the flag and a notification
    // from our own change would otherwise wipe it.
    FSelectionOwned = true;
    UpdateActionStates();
}

// The present size is the default for a missing value. The Execute methods toggle, so they are
// called only where the stored state differs: a stored LargeButtons of true with Labels unchecked
// switches captions on once.
void TOrvDBGridColumnsEditor::RestoreWindowState() {
    TDesignSettings S(SettingsKey(FDesigner));
    SetHeight(S.ReadInteger(SettingsSection, "Height", GetHeight()));
    SetWidth(S.ReadInteger(SettingsSection, "Width", GetWidth()));
    if (S.ReadBool(SettingsSection, "LargeButtons", false) != Labels->GetChecked()) LabelsExecute(Labels);
    if (S.ReadBool(SettingsSection, "Toolbar", true) != Toolbar->GetChecked()) ToolbarExecute(Toolbar);
}

void TOrvDBGridColumnsEditor::SaveWindowState() {
    TDesignSettings S(SettingsKey(FDesigner));
    S.WriteInteger(SettingsSection, "Height", GetHeight());
    S.WriteInteger(SettingsSection, "Width", GetWidth());
    S.WriteInteger(SettingsSection, "Column0", FormListView->GetColumnWidth());
    S.WriteBool(SettingsSection, "LargeButtons", Labels->GetChecked());
    S.WriteBool(SettingsSection, "Toolbar", Toolbar->GetChecked());
    S.UpdateFile();
}

void TOrvDBGridColumnsEditor::ItemDeleted(const IDesigner*, TPersistent* Item) {
    // The null test matters once FGrid is null, when a null Item would otherwise match it.
    if (Item != nullptr && Item == FGrid) {
        // Cleared before Release, so that whatever still runs until the window is gone, the
        // destructor included, does not touch the deleted grid.
        FGrid = nullptr;
        Release();
    }
}

void TOrvDBGridColumnsEditor::ItemsModified(const IDesigner*) {
    if (FGrid == nullptr) return;
    // Columns added, deleted or reordered behind the list's back (the grid's own methods, another window) leave
    // rows pointing at columns that are gone: such a list is built again rather than relabelled.
    TOrvDBGridColumns* Columns = FGrid->GetColumns();
    TListItems* Items = FormListView->GetItems();
    // Mirrors the rule in RebuildList: columns that are not customized should have no rows.
    const int Expected = Columns->GetState() == csCustomized ? Columns->Count() : 0;
    bool Matches = Items->Count() == Expected;
    // Compares pointers position by position, which catches reordering as well as a changed count:
    // rows A, B, C against columns A, C, B differ at 1 and force a rebuild.
    for (int I = 0; Matches && I < Expected; ++I) Matches = Items->Item(I)->GetData() == Columns->GetColumn(I);
    if (Matches)
        UpdateCaptions();
    else
        RebuildList();
    UpdateActionStates();
}

// The designer's selection has changed, so the next WindowActivated pushes this window's rows
// again. UpdateSelection raises the flag afterwards when the change was its own.
void TOrvDBGridColumnsEditor::SelectionChanged(const IDesigner*, const TDesignerSelections&) {
    FSelectionOwned = false;
}

void TOrvDBGridColumnsEditor::DesignerClosed(const IDesigner* ADesigner, bool) {
    // Notices about other designers are ignored. For ours, the pointer is dropped before Release
    // so that the destructor does not call into it.
    if (ADesigner == FDesigner) {
        FDesigner = nullptr;
        SetDesigner(nullptr);
        Release();
    }
}

// Coming back to a window that already owns the selection sends nothing.
void TOrvDBGridColumnsEditor::WindowActivated() {
    if (!FSelectionOwned) UpdateSelection();
}

std::string TOrvDBGridColumnsEditor::UniqueName(TComponent* Component) {
    if (FDesigner == nullptr || Component == nullptr) return "";
    return FDesigner->UniqueName(Component->GetName());
}

// Cut, copy and delete are offered whatever the list holds; only paste depends on the designer.
TEditState TOrvDBGridColumnsEditor::GetEditState() {
    TEditState S{esCanCut, esCanCopy, esCanDelete};
    if (FDesigner != nullptr && FDesigner->CanPaste()) S.Include(esCanPaste);
    return S;
}

// Works on the designer's selection, not on the list rows; UpdateSelection is what puts the chosen
// columns there. False means the action was not handled.
bool TOrvDBGridColumnsEditor::EditAction(TEditAction Action) {
    if (FDesigner == nullptr) return false;
    switch (Action) {
    case eaCut: FDesigner->CutSelection(); return true;
    case eaCopy: FDesigner->CopySelection(); return true;
    case eaPaste: FDesigner->PasteSelection(); return true;
    case eaDelete: FDesigner->DeleteSelection(); return true;
    default: return false;
    }
}

// Toggles rather than sets, so callers wanting a given state compare first. Image 0 is the check
// mark and -1 shows none.
void TOrvDBGridColumnsEditor::CheckedExecute(TAction* Action) {
    Action->SetChecked(!Action->GetChecked());
    Action->SetImageIndex(Action->GetChecked() ? 0 : -1);
}

void TOrvDBGridColumnsEditor::LabelsExecute(TObject*) {
    CheckedExecute(Labels);
    if (Labels->GetChecked()) {
        FormToolBar->SetShowCaptions(true);
        FormToolBar->SetHeight(44);
    } else {
        FormToolBar->SetShowCaptions(false);
        FormToolBar->SetButtonHeight(22);
        FormToolBar->SetButtonWidth(23);
        FormToolBar->SetHeight(30);
    }
    // The host aligns siblings only when asked: the splitter and the list follow the bar's new height.
    Realign();
}

void TOrvDBGridColumnsEditor::ToolbarExecute(TObject*) {
    CheckedExecute(Toolbar);
    FormSplitter->SetVisible(Toolbar->GetChecked());
    FormToolBar->SetVisible(Toolbar->GetChecked());
}

// Makes the splitter snap between two bar heights. Sizes 31 to 43 are refused; dragging to 44 with
// captions off turns them on, and dragging back to 30 turns them off.
void TOrvDBGridColumnsEditor::FormSplitterCanResize(TObject*, int& NewSize, bool& Accept) {
    if ((NewSize <= 30 && Labels->GetChecked()) || (NewSize > 43 && !Labels->GetChecked())) LabelsExecute(Labels);
    Accept = NewSize < 31 || NewSize > 43;
}

// Modified comes last, after the list and the designer's selection hold only live columns: the inspector reads
// the selection when it hears of the change. The closes (stretch mode back on, then the list and Modified) run on
// every way out through CloseAfter, so a layout error of the re-stretch reaches the caller instead of ending the
// program from a destructor, and a change that failed halfway still shows in the list and the inspector.
template <typename F, typename G>
void TOrvDBGridColumnsEditor::ChangeColumns(F Change, G Then) {
    const bool Stretched = Stretch->GetChecked();
    if (Stretched) FGrid->SetStretchMode(false);
    CloseAfter(
        [&] {
            CloseAfter(Change, [&] {
                if (Stretched) FGrid->SetStretchMode(true);
            });
        },
        [&] {
            Then();
            if (FDesigner != nullptr) FDesigner->Modified();
        });
}

// Position may lie past the end: 4 in a list of 3 rows selects row 2.
void TOrvDBGridColumnsEditor::SelectAt(int Position) {
    TListItems* Items = FormListView->GetItems();
    // An empty list has no valid clamp range (0 to -1), so it is handled apart; UpdateSelection
    // then selects the collection.
    if (Items->Count() == 0) {
        UpdateSelection();
        return;
    }
    TListItem* Item = Items->Item(std::clamp(Position, 0, Items->Count() - 1));
    FormListView->ClearSelection();
    Item->SetSelected(true);
    Item->SetFocused(true);
    // Called directly because the select handler is silent while the window is inactive.
    UpdateSelection();
}

void TOrvDBGridColumnsEditor::AddNewExecute(TObject*) {
    if (FGrid == nullptr) return;
    ChangeColumns([this] { FGrid->GetColumns()->Add(); },
                  [this] {
                      RebuildList();
                      SelectAt(FormListView->GetItems()->Count() - 1);
                  });
}

void TOrvDBGridColumnsEditor::DeleteExecute(TObject*) {
    if (FGrid == nullptr || FormListView->GetSelCount() == 0) return;
    const int First = FormListView->GetSelected()->GetIndex();
    ChangeColumns(
        [this] {
            TOrvDBGridColumns* Columns = FGrid->GetColumns();
            WithUpdate(*Columns, [&] {
                TListItems* Items = FormListView->GetItems();
                for (int I = 0; I < Items->Count(); ++I)
                    if (Items->Item(I)->GetSelected()) {
                        delete ColumnOf(Items->Item(I));
                        Items->Item(I)->SetData(nullptr);
                    }
                Columns->UpdateMarkers();
            });
        },
        [this, First] {
            RebuildList();
            SelectAt(First);
        });
}

void TOrvDBGridColumnsEditor::SelectExecute(TObject*) {
    {
        // Selecting rows one by one would send the designer a selection per row. The flag drops at
        // the end of this block, and a single update follows.
        TValueHold<bool> Hold(FUpdating, true);
        FormListView->SelectAll();
    }
    UpdateSelection();
}

void TOrvDBGridColumnsEditor::AddAllExecute(TObject*) {
    if (FGrid == nullptr) return;
    TListItem* Selected = FormListView->GetSelected();
    const int First = Selected != nullptr ? Selected->GetIndex() : 0;
    TOrvDBGridColumns* Columns = FGrid->GetColumns();
    {
        TValueHold<bool> Hold(FUpdating, true);
        const bool Customized = Columns->GetState() == csCustomized;
        const int Answer =
            Customized ? MessageDlg("Delete existing columns?", mtConfirmation, mbYesNoCancel, 0) : mrYes;
        if (Answer == mrCancel) return;
        ChangeColumns(
            [&] {
                if (!Customized) {
                    Columns->SetState(csCustomized);
                    return;
                }
                WithUpdate(*Columns, [&] {
                    if (Answer == mrYes) Columns->Clear();
                    TDataSet* Data =
                        FGrid->GetDataSource() != nullptr ? FGrid->GetDataSource()->GetDataSet() : nullptr;
                    if (Data != nullptr && Data->GetActive())
                        for (TField* F : *Data->GetFields()) Columns->Add()->SetFieldName(F->GetFieldName());
                });
            },
            [&] {
                RebuildList();
                FUpdating = false;
                SelectAt(First);
            });
    }
}

void TOrvDBGridColumnsEditor::RestoreExecute(TObject*) {
    if (FGrid == nullptr) return;
    ChangeColumns(
        [this] {
            TListItems* Items = FormListView->GetItems();
            for (int I = 0; I < Items->Count(); ++I)
                if (Items->Item(I)->GetSelected())
                    if (TOrvColumn* C = ColumnOf(Items->Item(I))) C->RestoreDefaults();
        },
        [this] { UpdateActionStates(); });
}

void TOrvDBGridColumnsEditor::SynchroExecute(TObject*) {
    if (FGrid != nullptr) FGrid->Synchronize();
}

void TOrvDBGridColumnsEditor::StretchExecute(TObject*) {
    CheckedExecute(Stretch);
    // Turns the action's image into the button's glyph: unchecked gives -1 + 7 = 6, checked gives
    // 0 + 7 = 7.
    StretchToolButton->SetImageIndex(Stretch->GetImageIndex() + 7);
    StretchToolButton->SetDown(Stretch->GetChecked());
    if (FGrid != nullptr) FGrid->SetStretchMode(Stretch->GetChecked());
}

// Accepts a drop only from this list, onto an unselected row, when the target and the selected
// columns share one parent column (null at top level). Sub-columns therefore cannot leave their
// group.
void TOrvDBGridColumnsEditor::FormListViewDragOver(TObject*, TObject* Source, int X, int Y, TDragState,
                                                   bool& Accept) {
    Accept = false;
    TListItem* Target = FormListView->GetItemAt(X, Y);
    TListItem* First = FormListView->GetSelected();
    if (Source != FormListView || Target == nullptr || Target->GetSelected() || First == nullptr) return;
    TOrvColumn* Parent = ColumnOf(First) != nullptr ? ColumnOf(First)->GetParentColumn() : nullptr;
    if (ColumnOf(Target) == nullptr || ColumnOf(Target)->GetParentColumn() != Parent) return;
    TListItems* Items = FormListView->GetItems();
    for (int I = 0; I < Items->Count(); ++I)
        if (Items->Item(I)->GetSelected() &&
            (ColumnOf(Items->Item(I)) == nullptr || ColumnOf(Items->Item(I))->GetParentColumn() != Parent))
            return;
    Accept = true;
}

void TOrvDBGridColumnsEditor::FormListViewDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
    bool Accept = false;
    FormListViewDragOver(Sender, Source, X, Y, dsDragMove, Accept);
    if (!Accept || FGrid == nullptr) return;
    TListItems* Items = FormListView->GetItems();
    TListItem* Target = FormListView->GetItemAt(X, Y);
    const bool Down = FormListView->GetSelected()->GetIndex() < Target->GetIndex();
    if (Down && ColumnOf(Target)->GetExpandable()) {
        TOrvColumn* C = ColumnOf(Target);
        const int Last = Target->GetIndex() + C->GetExpandIndex() - C->GetIndex();
        if (Last >= 0 && Last < Items->Count()) Target = Items->Item(Last);
    }
    std::vector<TOrvColumn*> Added; // sub-columns selected only to travel with their object field
    TValueHold<bool> Hold(FUpdating, true);
    WithUpdate(*Items, [&] {
        for (int I = 0; I < Items->Count(); ++I) {
            TOrvColumn* C = ColumnOf(Items->Item(I));
            if (!Items->Item(I)->GetSelected() || C == nullptr || !C->GetExpandable()) continue;
            for (int J = I + 1; J < Items->Count(); ++J) {
                TOrvColumn* Sub = ColumnOf(Items->Item(J));
                if (Sub == nullptr || Sub->GetParentColumn() == nullptr) break;
                TOrvColumn* Up = Sub;
                while (Up != nullptr && Up != C) Up = Up->GetParentColumn();
                if (Up != C) break;
                if (!Items->Item(J)->GetSelected()) {
                    Items->Item(J)->SetSelected(true);
                    Added.push_back(Sub);
                }
            }
        }
        std::vector<TOrvColumn*> Moving;
        for (int I = 0; I < Items->Count(); ++I)
            if (Items->Item(I)->GetSelected()) Moving.push_back(ColumnOf(Items->Item(I)));
        TListItem* After = Target;
        for (TOrvColumn* C : Moving) {
            int Old = -1;
            for (int I = 0; I < Items->Count(); ++I)
                if (ColumnOf(Items->Item(I)) == C) Old = I;
            Items->Delete(Old);
            const int At = Down ? After->GetIndex() + 1 : Target->GetIndex();
            TListItem* Item = Items->Insert(At);
            Item->SetData(C);
            Item->SetSelected(true);
            Item->SetFocused(true);
            if (Down) After = Item;
        }
    });
    TOrvDBGridColumns* Columns = FGrid->GetColumns();
    ChangeColumns(
        [&] {
            WithUpdate(*Columns, [&] {
                for (int I = 0; I < Items->Count(); ++I)
                    if (TOrvColumn* C = ColumnOf(Items->Item(I))) C->SetIndex(I);
            });
        },
        [&] {
            UpdateCaptions();
            for (int I = 0; I < Items->Count(); ++I)
                if (std::find(Added.begin(), Added.end(), ColumnOf(Items->Item(I))) != Added.end())
                    Items->Item(I)->SetSelected(false);
            FUpdating = false;
            UpdateSelection();
        });
}

} // namespace orv
