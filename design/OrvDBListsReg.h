// Registration of the columns dialog component for the designer.
#pragma once

#include "host/DesignIntf.h"

namespace orv {

// The component editor of the columns dialog at design time: Edit and its verbs test the dialog on its grid.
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
