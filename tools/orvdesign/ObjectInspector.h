// The object inspector: the selection's properties through the registered property editors. One row per
// property (a Name row first for a component), sorted by name or, with By category, under the categories the
// packages registered; object and set properties open into their sub-properties and elements. The value line
// edits the current row; a property with a value list drops its values down under the row, each drawn by the
// editor's own drawing (image indexes with their thumbnails); the editor's drawing paints the value cells too.
// The component editor's verbs of a single selected component are listed below.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/ComCtrls.h"
#include "host/DesignIntf.h"
#include "host/Graphics.h"
#include "host/StdCtrls.h"

namespace orvdesign {

class TObjectInspector : public host::TDesignWindow {
public:
    HOST_CLASS_NAME(TObjectInspector)
    explicit TObjectInspector(host::TFormDesigner* Designer);

    void SetFormDesigner(host::TFormDesigner* Designer);
    void SelectionChanged(const host::IDesigner* ADesigner, const host::TDesignerSelections& ASelection) override;
    void ItemsModified(const host::IDesigner* ADesigner) override;
    void ItemDeleted(const host::IDesigner* ADesigner, host::TPersistent* Item) override;
    void DesignerClosed(const host::IDesigner* ADesigner, bool AGoingDormant) override;

    // Brings the inspector forward with the focus in the value line; Ch (0 = none) starts the text.
    void Activate(host::TChar Ch);
    // "Path=Value" sets that property (dotted for sub-properties and set elements: Title.Caption=City,
    // Options.dgEditing=False; "Path=" sets the empty value), a text without "=" sets the current row; an empty
    // text opens the dialog of a property that has one. False with the reason in Status.
    bool Apply(const std::string& Text);
    // Ctrl+Enter: opens the dialog of the row "Path=" names (or of the current row).
    bool OpenDialog(const std::string& Text);
    // Runs verb Index of the selected component's editor.
    void ExecuteVerb(int Index);

    // Rows as shown: "Path = Value", a category as "[Category]", an expandable row's path with "+" or "-" before.
    std::vector<std::string> Rows() const;
    // Makes the row of Path (the first one in category view) current; false when no row shows it.
    bool SelectRow(const std::string& Path);
    bool Expand(const std::string& Path, bool Expanded);
    void SetByCategory(bool Value);
    // The events instead of the properties (in category view both stand under their categories).
    void SetShowEvents(bool Value);
    bool GetByCategory() const { return FByCategory; }
    // Drops the current row's value list down (false when it has none); its items as the editor gives them.
    bool DropDown();
    bool DroppedDown() const;
    std::vector<std::string> DropDownItems() const;
    const std::string& Status() const { return FStatus; }

    host::TListBox* PropertyList() const { return FProperties; }
    host::TListBox* ValueList() const { return FValueList; }
    host::TEdit* ValueLine() const { return FValue; }
    // Told after every selection change and modification (the design surface keeps its handles with it).
    std::function<void()> OnSelection;

private:
    enum TRowKind { rkCategory, rkProperty, rkName };
    struct TRow {
        TRowKind Kind = rkProperty;
        std::string Path; // "Title.Caption", "Options.dgEditing", "[Layout]" for a category
        std::string Name; // the editor's name (the category's for a category)
        std::shared_ptr<host::TPropertyEditor> Editor; // rkProperty: the row's editor (a sub-row's from its parent)
        int Depth = 0;
        bool Expandable = false;
    };
    void Rebuild();
    void RefreshValues();
    void AddRows(const std::vector<host::TPersistent*>& Objects);
    void AddEditorRow(std::shared_ptr<host::TPropertyEditor> Editor, const std::string& Prefix, int Depth);
    // The editors of the selection's properties (or events), by name.
    std::vector<std::shared_ptr<host::TPropertyEditor>> TopEditors(const std::vector<host::TPersistent*>& Objects,
                                                                   bool Events) const;
    bool Resolve(const std::string& Path, TRow& Row) const;
    std::string ValueOf(const TRow& Row) const;
    void SetRowValue(const TRow& Row, const std::string& Value);
    bool ApplyTo(const TRow& Row, const std::string& Value, bool Explicit);
    void DrawRow(host::TCanvas* C, int Index, host::TRect Rect, host::TOwnerDrawState State);
    void DrawValueItem(host::TCanvas* C, int Index, host::TRect Rect, host::TOwnerDrawState State);
    void ChooseDropped();
    void CloseDropDown();
    void ShowCurrentValue();
    void ReturnFocus();
    void SetStatus(const std::string& Text);
    void Toggle(int Index);
    bool RowKey(host::WORD& Key, host::TShiftState Shift);

    host::TFormDesigner* FFormDesigner;
    host::TLabel* FSelectionLabel;
    host::TCheckBox* FCategoryBox;
    host::TCheckBox* FEventsBox;
    host::TListBox* FProperties;
    host::TListBox* FValueList;
    host::TEdit* FValue;
    host::TListBox* FVerbs;
    host::TLabel* FStatusLabel;
    std::vector<TRow> FRows;
    std::vector<host::TPersistent*> FObjects;            // the selection the rows are of
    std::shared_ptr<host::TPropertyEditor> FDropEditor; // the editor whose values show in the drop-down
    std::set<std::string> FExpanded, FCollapsedCategories;
    bool FByCategory = false;
    bool FEvents = false;
    std::string FStatus;
    host::TCustomForm* FReturnTo = nullptr;
    host::TBitmap FMeasure; // a canvas for the editors' measuring
};

} // namespace orvdesign
