// The designer's own window: the component palette of the loaded packages, the object inspector of the selection
// (its properties through the registered property editors) and the verbs of the selected component's editor.
#pragma once

#include <string>
#include <vector>

#include "host/ComCtrls.h"
#include "host/DesignIntf.h"
#include "host/StdCtrls.h"

namespace orvdesign {

class TObjectInspector : public host::TDesignWindow {
public:
    HOST_CLASS_NAME(TObjectInspector)
    explicit TObjectInspector(host::TFormDesigner* Designer);

    void SelectionChanged(const host::IDesigner* ADesigner, const host::TDesignerSelections& ASelection) override;
    void ItemsModified(const host::IDesigner* ADesigner) override;
    void ItemDeleted(const host::IDesigner* ADesigner, host::TPersistent* Item) override;

    // Brings the inspector forward with the focus in the value line; Ch (0 = none) starts the text.
    void Activate(host::TChar Ch);
    // "Name=Value" sets that property (dotted for nested objects: Title.Caption=City), a plain text sets the
    // current one; an empty text opens the dialog of a property that has one. False with the reason in Status.
    bool Apply(const std::string& Text);
    // Adds a component of the palette class to the form, named uniquely, and selects it.
    host::TComponent* AddComponent(const std::string& ClassName);
    // Runs verb Index of the selected component's editor.
    void ExecuteVerb(int Index);

    const std::string& Status() const { return FStatus; }
    std::vector<std::string> Rows() const;

private:
    struct TRow {
        std::string Path;                      // "Title.Caption"
        std::string Name;                      // "Caption"
        std::vector<host::TPersistent*> Objects; // the objects holding the property, one per selected object
    };
    void Rebuild();
    void RefreshValues();
    void AddRows(const std::vector<host::TPersistent*>& Objects, const std::string& Prefix, int Depth);
    std::unique_ptr<host::TPropertyEditor> EditorOf(const TRow& Row) const;
    void ShowCurrentValue();
    void ReturnFocus();
    void SetStatus(const std::string& Text);

    host::TFormDesigner* FFormDesigner;
    host::TToolBar* FPalette;
    host::TActionList* FPaletteActions;
    host::TListBox* FProperties;
    host::TEdit* FValue;
    host::TListBox* FVerbs;
    host::TLabel* FStatusLabel;
    std::vector<TRow> FRows;
    std::string FStatus;
    host::TCustomForm* FReturnTo = nullptr;
};

} // namespace orvdesign
