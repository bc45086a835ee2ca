// Registration of the grid for the designer: palette, component editor, property editors, categories.
#pragma once

#include "host/DesignIntf.h"

namespace orv {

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
