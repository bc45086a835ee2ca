// A design-time package for the loader tests: registers a palette entry, a component editor, a property editor
// and a category for the test executable's TWidget (by name: a package registers no classes of its own), and fails
// halfway when ORV_TEST_PACKAGE_FAIL is set.
#include <cstdlib>

#include "host/DesignIntf.h"

namespace {
class TPackageEditor : public host::TComponentEditor {
public:
    using host::TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int Index) override { return Index == 0 ? "From the package" : ""; }
};

class TPackageTextProperty : public host::TStringProperty {
public:
    using host::TStringProperty::TStringProperty;
    std::string GetValue() override { return "<" + GetStrValue() + ">"; }
};
} // namespace

extern "C" void OrvRegisterDesignPackage() {
    host::RegisterComponents("Package Page", {"TWidget"});
    host::RegisterComponentEditor("TWidget", host::ComponentEditorOf<TPackageEditor>());
    if (std::getenv("ORV_TEST_PACKAGE_FAIL") != nullptr) throw host::EDesignError("told to fail");
    host::RegisterPropertyEditor(host::TPropertyType::String(), "TWidget", "Text",
                                 host::PropertyEditorOf<TPackageTextProperty>());
    host::RegisterPropertiesInCategory("Package", "TWidget", {"Text", "Count"});
}
