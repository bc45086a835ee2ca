// What packages register and how the designer finds it again: the most specific property editor and component
// editor win, categories apply to descendants, bad registrations are refused whole, and a package's registrations
// come and go with it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DesignFixture.h"
#include "host/DesignIntf.h"
#include "host/designintf/Registry_p.h"

namespace {

using namespace host;
using namespace designtest;

// Registrations made inside one test, taken away at its end as a package's are when it unloads.
class ScopedRegistrations {
public:
    // The initialiser list saves the tag that was current before the body switches to the new one.
    // From then on, what the test registers is filed under FTag, and scopes can nest because each
    // remembers its outer tag.
    ScopedRegistrations() : FTag(detail::NewPackageTag()), FOuter(detail::CurrentPackageTag()) {
        detail::SetCurrentPackageTag(FTag);
    }
    // The outer tag is put back before FTag's registrations are dropped, so FTag is no longer
    // current once it has been emptied. As a destructor this also runs when a test leaves early,
    // which keeps one test's editors out of the next.
    ~ScopedRegistrations() {
        detail::SetCurrentPackageTag(FOuter);
        detail::UnregisterPackage(FTag);
    }

private:
    int FTag, FOuter;
};

// Editors told apart by what they show.
template <int N> class TMarkedEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    // The number replaces the property's real text, so a lookup that returns "editor 4" proves
    // which registration won whatever the property holds.
    std::string GetValue() override { return "editor " + std::to_string(N); }
};
template <int N> class TMarkedComponentEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    // The verb count serves as the marker here; any N above 0 differs from the default editor's
    // count of 0.
    int GetVerbCount() override { return N; }
};

class RegistryTest : public ::testing::Test {
protected:
    // Widget and Gadget are created with Root as their owner, so the fixture keeps plain pointers
    // and does not delete them itself.
    RegistryTest() : Root(new TComponent(nullptr)), Designer(Root.get()) {
        Widget = new TWidget(Root.get());
        Gadget = new TGadget(Root.get());
    }
    // The editor is looked up afresh on every call, so a registration made between two calls shows
    // up in the second.
    std::string Shown(TPersistent* On, const char* Property) {
        return GetPropertyEditor(&Designer, {On}, Property)->GetValue();
    }
    // Root must stay declared before Designer: the designer is built from Root.get(), and reverse
    // destruction takes it down while Root still exists.
    std::unique_ptr<TComponent> Root;
    TFormDesigner Designer;
    TWidget* Widget;
    TGadget* Gadget;
};

// Named property beats any property of the type, then the nearer class, then the later registration.
TEST_F(RegistryTest, TheMostSpecificPropertyEditorWins) {
    ScopedRegistrations Scope;
    Widget->SetText("plain");
    EXPECT_EQ(Shown(Widget, "Text"), "plain");
    RegisterPropertyEditor(TPropertyType::String(), "", "", PropertyEditorOf<TMarkedEditor<1>>());
    EXPECT_EQ(Shown(Widget, "Text"), "editor 1");
    // TWidget is matched here through its ancestor TComponent.
    RegisterPropertyEditor(TPropertyType::String(), "TComponent", "", PropertyEditorOf<TMarkedEditor<2>>());
    EXPECT_EQ(Shown(Widget, "Text"), "editor 2");
    RegisterPropertyEditor(TPropertyType::String(), "TGadget", "", PropertyEditorOf<TMarkedEditor<3>>());
    EXPECT_EQ(Shown(Widget, "Text"), "editor 2");
    EXPECT_EQ(Shown(Gadget, "Text"), "editor 3");
    RegisterPropertyEditor(TPropertyType::String(), "TWidget", "Text", PropertyEditorOf<TMarkedEditor<4>>());
    EXPECT_EQ(Shown(Widget, "Text"), "editor 4");
    EXPECT_EQ(Shown(Gadget, "Text"), "editor 4"); // the property's name counts before the class
    // The registration for Text does not match Name, so the choice falls back to the nearest
    // class, TGadget with editor 3.
    EXPECT_EQ(Shown(Gadget, "Name"), "editor 3");
    // Type, class and property equal those of editor 4, so only the order of registration decides.
    RegisterPropertyEditor(TPropertyType::String(), "TWidget", "Text", PropertyEditorOf<TMarkedEditor<5>>());
    EXPECT_EQ(Shown(Gadget, "Text"), "editor 5");
    // A registration for another type never applies, whatever its name says.
    RegisterPropertyEditor(TPropertyType::Integer(), "TWidget", "Text", PropertyEditorOf<TMarkedEditor<6>>());
    EXPECT_EQ(Shown(Widget, "Text"), "editor 5");
}

TEST_F(RegistryTest, ComponentEditorsAndCategoriesFollowTheClassTree) {
    ScopedRegistrations Scope;
    EXPECT_EQ(GetComponentEditor(Gadget, &Designer)->GetVerbCount(), 0); // the default editor
    RegisterComponentEditor("TWidget", ComponentEditorOf<TMarkedComponentEditor<1>>());
    // TGadget has no editor of its own yet and gets the one of its ancestor TWidget.
    EXPECT_EQ(GetComponentEditor(Gadget, &Designer)->GetVerbCount(), 1);
    RegisterComponentEditor("TGadget", ComponentEditorOf<TMarkedComponentEditor<2>>());
    EXPECT_EQ(GetComponentEditor(Gadget, &Designer)->GetVerbCount(), 2);
    EXPECT_EQ(GetComponentEditor(Widget, &Designer)->GetVerbCount(), 1);

    // Unlike a property editor, a category accepts a name the class does not have. Names match
    // without regard to case: "shade" covers the property asked for as "Shade" below.
    RegisterPropertiesInCategory("Look", "TWidget", {"shade", "Parts", "NoSuchProperty"});
    // A second call for the same category and class adds to the list, so Mode follows the first
    // three names.
    RegisterPropertiesInCategory("Look", "TWidget", {"Mode"});
    RegisterPropertiesInCategory("Own", "TGadget", {"Shade"});
    EXPECT_EQ(GetPropertyCategories(Gadget, "Shade"), (std::vector<std::string>{"Look", "Own"}));
    EXPECT_EQ(GetPropertyCategories(Widget, "Shade"), (std::vector<std::string>{"Look"}));
    EXPECT_EQ(GetPropertyEditor(&Designer, {Gadget}, "Shade")->GetCategories(),
              (std::vector<std::string>{"Look", "Own"}));
    // The list comes back as it was registered, with the caller's spelling and the unknown name
    // kept.
    EXPECT_EQ(GetCategoryProperties("TWidget", "Look"),
              (std::vector<std::string>{"shade", "Parts", "NoSuchProperty", "Mode"}));
    // This lists only what was registered for TGadget itself. Look, registered for TWidget, is
    // absent, although GetPropertyCategories does find it for a gadget's property.
    EXPECT_EQ(GetCategories("TGadget"), (std::vector<std::string>{"Own"}));
}

TEST_F(RegistryTest, BadRegistrationsAreRefusedWhole) {
    ScopedRegistrations Scope;
    // The pages are compared with a snapshot, so the check holds whatever was registered before
    // this test.
    const auto Before = GetPalettePages();
    // The valid TWidget comes first on purpose: if classes were added one by one before the bad
    // name was met, the page would remain and the comparison below would fail.
    EXPECT_THROW(RegisterComponents("Page", {"TWidget", "TNoSuchClass"}), EDesignError);
    EXPECT_THROW(RegisterComponents("", {"TWidget"}), EDesignError);
    EXPECT_EQ(GetPalettePages(), Before);
    EXPECT_THROW(RegisterComponentEditor("TNoSuchClass", ComponentEditorOf<TMarkedComponentEditor<1>>()),
                 EDesignError);
    EXPECT_THROW(RegisterPropertyEditor(TPropertyType::String(), "TWidget", "NoSuchProperty",
                                        PropertyEditorOf<TMarkedEditor<1>>()),
                 EDesignError);
    EXPECT_THROW(RegisterPropertyEditor(TPropertyType::String(), "TWidget", "Text", nullptr), EDesignError);
    EXPECT_THROW(RegisterPropertiesInCategory("", "TWidget", {"Text"}), EDesignError);
    // A refused registration that had still been stored would show "editor 1" here.
    EXPECT_EQ(Shown(Widget, "Text"), "");
    EXPECT_THROW(GetPropertyEditor(&Designer, {Widget}, "NoSuchProperty"), EDesignError);
    // Widget alone yields an editor for Text; adding Root, a bare TComponent, to the selection is
    // enough to make the request throw.
    EXPECT_THROW(GetPropertyEditor(&Designer, {Widget, Root.get()}, "Text"), EDesignError);
}

TEST_F(RegistryTest, APackagesRegistrationsComeAndGoWithIt) {
    // With a known text the package's editor, which shows "<x>", can be told from the default one,
    // which shows "x".
    Widget->SetText("x");
    {
        // Package keeps the library's registrations alive, and the end of this block is what takes
        // them away.
        auto Package = LoadDesignPackage(TEST_PACKAGE_PATH);
        EXPECT_EQ(GetPaletteClasses("Package Page"), (std::vector<std::string>{"TWidget"}));
        EXPECT_EQ(GetComponentEditor(Widget, &Designer)->GetVerb(0), "From the package");
        EXPECT_EQ(Shown(Widget, "Text"), "<x>");
        EXPECT_EQ(GetPropertyCategories(Widget, "Count"), (std::vector<std::string>{"Package"}));
    }
    EXPECT_TRUE(GetPaletteClasses("Package Page").empty());
    EXPECT_EQ(GetComponentEditor(Widget, &Designer)->GetVerbCount(), 0);
    EXPECT_EQ(Shown(Widget, "Text"), "x");
    EXPECT_TRUE(GetPropertyCategories(Widget, "Count").empty());

    // An entry that fails halfway leaves nothing of what it registered.
    setenv("ORV_TEST_PACKAGE_FAIL", "1", 1);
    // A try block is used because the message is checked as well as the type; ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        LoadDesignPackage(TEST_PACKAGE_PATH);
        ADD_FAILURE() << "a failing entry loaded";
    } catch (const EDesignError& E) {
        EXPECT_NE(std::string(E.what()).find("told to fail"), std::string::npos) << E.what();
    }
    // The variable belongs to the whole process, so left set it would also make later loads of
    // this package fail.
    unsetenv("ORV_TEST_PACKAGE_FAIL");
    EXPECT_TRUE(GetPaletteClasses("Package Page").empty());
    EXPECT_EQ(GetComponentEditor(Widget, &Designer)->GetVerbCount(), 0);

    // Libraries that cannot be loaded raise the same EDesignError as a failing entry, so callers
    // need only one handler.
    EXPECT_THROW(LoadDesignPackage("/nonexistent/libnothing.so"), EDesignError);
    EXPECT_THROW(LoadDesignPackage(NO_ENTRY_LIBRARY_PATH), EDesignError);
}

} // namespace
