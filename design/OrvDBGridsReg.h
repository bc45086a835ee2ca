// Registration of the grid for the designer: palette, component editor, property editors, categories.
#pragma once

#include "host/DesignIntf.h"

namespace orv {

// The component editor of a grid at design time: its verbs open the columns editor and the columns dialog.
class TOrvDBGridEditor : public host::TDefaultEditor {
public:
    using host::TDefaultEditor::TDefaultEditor;
    void ExecuteVerb(int Index) override;
    std::string GetVerb(int Index) override;
    int GetVerbCount() override;
    // The package's about box (modal), naming the component and its version.
    static void About();

protected:
    void EditProperty(host::TPropertyEditor* Prop, bool& Continue) override;
};

namespace OrvDBGridsReg {
void Register();
}

} // namespace orv
