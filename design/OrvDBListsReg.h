// Registration of the columns dialog component for the designer.
#pragma once

#include "host/DesignIntf.h"

namespace orv {

class TOrvDBColumnsDialogEditor : public host::TDefaultEditor {
public:
    using host::TDefaultEditor::TDefaultEditor;
    void Edit() override;
    void ExecuteVerb(int Index) override;
    std::string GetVerb(int Index) override;
    int GetVerbCount() override;
    static void About();
    // Runs the dialog against its grid with help context 0, then puts the component's help context back.
    void TestDialog();
};

namespace OrvDBListsReg {
void Register();
}

} // namespace orv
