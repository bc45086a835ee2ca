// The columns editor window: a designer window listing a grid's columns, with actions to add, delete, reorder,
// restore and synchronize them, and the selected columns handed to the designer.
#pragma once

#include "host/ComCtrls.h"
#include "host/DesignIntf.h"

namespace orv {

class TOrvCustomDBGrid;
class TOrvColumn;

// The columns editor window: a grid's columns in a list with a tool bar to add, delete, move and restore them.
class TOrvDBGridColumnsEditor : public host::TDesignWindow {
public:
    HOST_CLASS_NAME(TOrvDBGridColumnsEditor)
    TOrvDBGridColumnsEditor(host::IDesigner* ADesigner, TOrvCustomDBGrid* AGrid);
    ~TOrvDBGridColumnsEditor() override;

    TOrvCustomDBGrid* GetGrid() const { return FGrid; }
    void SetGrid(TOrvCustomDBGrid* Value);
    void RebuildList();
    void UpdateCaptions();
    void UpdateActionStates();
    void UpdateSelection();
    void RestoreWindowState();
    void SaveWindowState();

    void ItemDeleted(const host::IDesigner* ADesigner, host::TPersistent* Item) override;
    void ItemsModified(const host::IDesigner* ADesigner) override;
    void SelectionChanged(const host::IDesigner* ADesigner, const host::TDesignerSelections& ASelection) override;
    void DesignerClosed(const host::IDesigner* ADesigner, bool AGoingDormant) override;
    void WindowActivated() override;
    std::string UniqueName(host::TComponent* Component) override;
    host::TEditState GetEditState() override;
    bool EditAction(host::TEditAction Action) override;

    void CheckedExecute(host::TAction* Action);
    void LabelsExecute(host::TObject* Sender);
    void AddNewExecute(host::TObject* Sender);
    void DeleteExecute(host::TObject* Sender);
    void SelectExecute(host::TObject* Sender);
    void AddAllExecute(host::TObject* Sender);
    void RestoreExecute(host::TObject* Sender);
    void SynchroExecute(host::TObject* Sender);
    void StretchExecute(host::TObject* Sender);
    void ToolbarExecute(host::TObject* Sender);
    void FormSplitterCanResize(host::TObject* Sender, int& NewSize, bool& Accept);
    void FormListViewDragOver(host::TObject* Sender, host::TObject* Source, int X, int Y, host::TDragState State,
                              bool& Accept);
    void FormListViewDragDrop(host::TObject* Sender, host::TObject* Source, int X, int Y);

    host::TToolBar* FormToolBar;
    host::TToolButton *AddNewToolButton, *DeleteToolButton, *Break1ToolButton, *AddAllToolButton,
        *RestoreToolButton, *SynchroToolButton, *Break2ToolButton, *StretchToolButton;
    host::TSplitter* FormSplitter;
    host::TListView* FormListView;
    host::TActionList* FormActionList;
    host::TAction *Labels, *AddNew, *Delete, *Select, *AddAll, *Restore, *Synchro, *Stretch, *Toolbar;
    host::TPopupMenu* ListPopupMenu;
    host::TPopupMenu* ToolPopupMenu;
    host::TImageList* FormImageList;

private:
    TOrvColumn* ColumnOf(host::TListItem* Item) const;
    // Runs Change as every action that changes columns does: stretch mode off around it, then Then (the list and
    // the selection brought up to date), then the designer's Modified.
    template <typename F, typename G> void ChangeColumns(F Change, G Then);
    void SelectAt(int Position);
    host::IDesigner* FDesigner;
    TOrvCustomDBGrid* FGrid = nullptr;
    bool FSelectionOwned = false;
    bool FUpdating = false;
};

// Appends the window's glyphs to a 16 x 16 list: the check mark, add, delete, add all, restore, synchronize, and
// the stretch button up and down (the image indices the actions use).
void AddColumnsEditorGlyphs(host::TCustomImageList* Images);

} // namespace orv
