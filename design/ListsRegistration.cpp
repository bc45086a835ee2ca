// What the columns dialog component brings to the designer.
#include "design/OrvDBGridsReg.h"
#include "design/OrvDBListsReg.h"
#include "host/classes/ScopeGuard.h"
#include "runtime/OrvDBLists.h"

namespace orv {

using namespace host;

// Puts the columns dialog component on the designer's palette with a three-entry context menu, and
// sorts its properties into categories. The designer asks for the entry count and texts, then
// passes the chosen index to ExecuteVerb, so the numbering must agree across these methods. Both
// the double-click path through Edit and the last menu entry end in TestDialog, which runs the
// real dialog.
int TOrvDBColumnsDialogEditor::GetVerbCount() { return 3; }

std::string TOrvDBColumnsDialogEditor::GetVerb(int Index) {
    switch (Index) {
    case 0: return "Orv-DBGrid Component";
    case 1: return "-";
    case 2: return "Test Dialog";
    default: return "";
    }
}

void TOrvDBColumnsDialogEditor::ExecuteVerb(int Index) {
    // Index 1 is the separator line, so it has no branch here; an unknown index does nothing
    // either.
    if (Index == 0) About();
    else if (Index == 2) TestDialog();
}

void TOrvDBColumnsDialogEditor::Edit() { TestDialog(); }

void TOrvDBColumnsDialogEditor::About() { TOrvDBGridEditor::About(); }

void TOrvDBColumnsDialogEditor::TestDialog() {
    auto* Dialog = dynamic_cast<TOrvDBColumnsDialog*>(GetComponent());
    if (Dialog == nullptr) return;
    const int HelpContext = Dialog->GetHelpContext();
    Dialog->SetHelpContext(0);
    // The guard restores the saved context even when Execute throws; otherwise a test run could
    // leave 0 in the component's own property.
    TScopeGuard Restore([&] { Dialog->SetHelpContext(HelpContext); });
    Dialog->Execute();
}

namespace OrvDBListsReg {
void Register() {
    RegisterComponents("Data Controls", {"TOrvDBColumnsDialog"});
    RegisterComponentEditor("TOrvDBColumnsDialog", ComponentEditorOf<TOrvDBColumnsDialogEditor>());
    const char* D = "TOrvDBColumnsDialog";
    // A property may sit in several categories: Title is listed under Localizable, Visual and the
    // component's own category.
    RegisterPropertiesInCategory("Linkage", D, {"DBGrid"});
    RegisterPropertiesInCategory("Localizable", D, {"ButtonsTitles", "ColumnsTitle", "Title"});
    RegisterPropertiesInCategory("Visual", D,
                                 {"ButtonsTitles", "ColumnsTitle", "DefaultCount", "DefaultWidth", "MinimumCount",
                                  "MinimumWidth", "Title"});
    RegisterPropertiesInCategory("OrvDBColumnsDialog", D,
                                 {"BorderStyle", "ButtonsTitles", "ColumnsTitle", "DBGrid", "DefaultCount",
                                  "DefaultWidth", "HelpContext", "MinimumCount", "MinimumWidth", "Options", "Title"});
    RegisterPropertiesInCategory("OrvDBColumnsDialog", D, {"OnApply", "OnClose", "OnCreate", "onShow"});
}
} // namespace OrvDBListsReg

} // namespace orv

// The package's one entry: the designer host calls it once after opening the library.
extern "C" __attribute__((visibility("default"))) void OrvRegisterDesignPackage() {
    orv::OrvDBGridsReg::Register();
    orv::OrvDBListsReg::Register();
}
