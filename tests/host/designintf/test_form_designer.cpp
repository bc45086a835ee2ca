// The form designer on its own: the selection and what designer windows hear of it, Modified, unique names, and the
// component clipboard (cut, copy, paste, delete) in the text form of the component stream.
#include <gtest/gtest.h>

#include "DesignFixture.h"
#include "host/DesignIntf.h"
#include "host/win/User.h"

namespace {

using namespace host;
using namespace designtest;

// A designer window that writes down every notification it hears.
class RecordingWindow : public TDesignWindow {
public:
    RecordingWindow() : TDesignWindow(nullptr) {}
    // The cast holds because these tests put only components under a designer. The name is read
    // during the call, while the item can still give it.
    void ItemDeleted(const IDesigner* D, TPersistent* Item) override {
        Log.push_back(Tag(D) + "deleted " + static_cast<TComponent*>(Item)->GetName());
    }
    void ItemsModified(const IDesigner* D) override { Log.push_back(Tag(D) + "modified"); }
    void SelectionChanged(const IDesigner* D, const TDesignerSelections& S) override {
        std::string Names;
        for (int I = 0; I < S.Count(); ++I) Names += (I ? "," : "") + static_cast<TComponent*>(S.Get(I))->GetName();
        Log.push_back(Tag(D) + "selected " + Names);
    }
    // With CloseWithDesigner set the window frees itself here, so the log entry has to come first
    // and nothing may touch a member after the delete.
    void DesignerClosed(const IDesigner* D, bool) override {
        Log.push_back(Tag(D) + "closed");
        if (CloseWithDesigner) delete this;
    }
    // Compares addresses only, so Watched may outlive its designer. Until Watched is set, a
    // designer's entries carry the "other " prefix.
    std::string Tag(const IDesigner* D) const { return D == Watched ? "" : "other "; }
    std::vector<std::string> Log;
    const IDesigner* Watched = nullptr;
    bool CloseWithDesigner = false;
};

class FormDesignerTest : public ::testing::Test {
protected:
    // The widgets exist before the designer does, and the window comes last, so none of this setup
    // reaches its log.
    FormDesignerTest() : Root(new TComponent(nullptr)) {
        Root->SetName("Root");
        A = Add("WidgetA");
        B = Add("WidgetB");
        Designer = std::make_unique<TFormDesigner>(Root.get());
        Window = new RecordingWindow();
        Window->Watched = Designer.get();
    }
    // Runs before the members are destroyed, so the windows are gone before Designer and Root. It
    // goes through the list of open windows rather than the Window member, because a window may
    // already have deleted itself and a test may have opened more.
    ~FormDesignerTest() override {
        for (TDesignWindow* W : DesignWindows()) delete W;
    }
    // The root owns the widget, so the returned pointer needs no delete; a test may still delete
    // it early.
    TWidget* Add(const std::string& Name) {
        auto* W = new TWidget(Root.get());
        W->SetName(Name);
        return W;
    }
    std::vector<std::string> Selected() const {
        TDesignerSelections L;
        Designer->GetSelections(L);
        std::vector<std::string> Names;
        for (int I = 0; I < L.Count(); ++I) Names.push_back(static_cast<TComponent*>(L.Get(I))->GetName());
        return Names;
    }
    std::unique_ptr<TComponent> Root;
    TWidget* A;
    TWidget* B;
    // Declared after Root so that it is destroyed first, while the root it works on still exists.
    std::unique_ptr<TFormDesigner> Designer;
    RecordingWindow* Window;
};

// Two designers share one root, and one window hears both. Each keeps its own modified count and
// selection: Other never selected anything, so the deletion of B brings no selection entry from
// it.
TEST_F(FormDesignerTest, SelectionModifiedAndDeletionReachEveryWindow) {
    TFormDesigner Other(Root.get());
    Designer->SelectComponent(A);
    auto List = CreateSelectionList();
    List->Add(B);
    List->Add(A);
    Designer->SetSelections(*List);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"WidgetB", "WidgetA"}));
    EXPECT_THROW(List->Add(nullptr), EDesignError);
    EXPECT_THROW(List->Get(2), EDesignError);
    Designer->Modified();
    Other.Modified();
    EXPECT_EQ(Designer->ModifiedCount(), 1);
    delete B; // by anyone: the designer hears of it and drops it from the selection
    auto& Log = Window->Log; // the two designers hear of the deletion in either order
    // Entries 0 to 3 are the two selections and the two modified notes, so the deletions sit at 4
    // and 5 and the new selection at 6. Swapping puts the watched designer's entry first, and one
    // expected list serves both orders.
    if (Log.size() == 7 && Log[4] == "other deleted WidgetB") std::swap(Log[4], Log[5]);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"WidgetA"}));
    EXPECT_EQ(Window->Log, (std::vector<std::string>{"selected WidgetA", "selected WidgetB,WidgetA", "modified",
                                                     "other modified", "deleted WidgetB", "other deleted WidgetB",
                                                     "selected WidgetA"}));
    // A window closing itself while it is told the designer closed does not upset the others.
    auto* Second = new RecordingWindow();
    Second->Watched = Designer.get();
    Window->CloseWithDesigner = true;
    Window->Log.clear();
    // Window deletes itself during this call, so neither Window nor the Log reference may be used
    // afterwards; only Second is checked.
    Designer.reset();
    EXPECT_EQ(Second->Log, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(DesignWindows().size(), 1u);
}

// A leading T is dropped and the lowest free number added. A bare "T" keeps its letter, and a base
// that cannot start a name, such as "9Lives" or an empty one, falls back to Component. WidgetA and
// WidgetB use up no number.
TEST_F(FormDesignerTest, UniqueNamesAndLookupByName) {
    struct {
        const char* Base;
        const char* Expected;
    } const Cases[] = {
        {"TWidget", "Widget1"}, {"TButton", "Button1"}, {"T", "T1"}, {"9Lives", "Component1"}, {"", "Component1"}};
    for (const auto& Case : Cases) EXPECT_EQ(Designer->UniqueName(Case.Base), Case.Expected) << Case.Base;
    Add("widget1");
    Add("Widget2");
    EXPECT_EQ(Designer->UniqueName("TWidget"), "Widget3"); // names compare without case
    EXPECT_EQ(Designer->GetComponent("WIDGETA"), A);
    EXPECT_EQ(Designer->GetComponent("root"), Root.get());
    EXPECT_EQ(Designer->GetComponent("Nobody"), nullptr);
    std::vector<std::string> Gadgets;
    auto* G = new TGadget(Root.get());
    G->SetName("Gadget1");
    Designer->GetComponentNames("TGadget", [&](const std::string& S) { Gadgets.push_back(S); });
    EXPECT_EQ(Gadgets, (std::vector<std::string>{"Gadget1"}));
}

// B is not on the clipboard, so the copy's Buddy can only be found by name among the root's
// components, and it leads back to the same B.
TEST_F(FormDesignerTest, CopyAndPasteMakeNewlyNamedComponentsWithTheirProperties) {
    A->SetCount(7);
    A->SetParts({wpTail});
    A->SetBuddy(B);
    Designer->SelectComponent(A);
    Designer->CopySelection();
    const std::string Text = GetClipboardText();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(Text.rfind("object WidgetA: TWidget", 0), 0u) << Text;
    EXPECT_NE(Text.find("Count = 7"), std::string::npos) << Text;
    ASSERT_TRUE(Designer->CanPaste());
    const int Modified = Designer->ModifiedCount();
    Designer->PasteSelection();
    Designer->PasteSelection();
    // Each paste selects what it made, so after Widget1 and then Widget2 only the second is
    // selected.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Widget2"}));
    auto* Copy = dynamic_cast<TWidget*>(Root->FindComponent("Widget1"));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->GetCount(), 7);
    EXPECT_EQ(Copy->GetParts(), TWidgetParts{wpTail});
    EXPECT_EQ(Copy->GetBuddy(), B);
    EXPECT_EQ(A->GetCount(), 7); // the original is untouched
    // One modification for each paste, however many properties were read.
    EXPECT_EQ(Designer->ModifiedCount(), Modified + 2);
    // A pasted component is watched like the others.
    Window->Log.clear();
    delete Copy;
    EXPECT_EQ(Window->Log.front(), "deleted Widget1");
}

// The selection mixes a widget with the root: the cut takes the widget, and the root stays both
// alive and selected.
TEST_F(FormDesignerTest, CutAndDeleteTakeOnlyTheRootsComponents) {
    auto List = CreateSelectionList();
    List->Add(A);
    List->Add(Root.get()); // the root itself is never cut or deleted
    Designer->SetSelections(*List);
    Designer->CutSelection();
    EXPECT_EQ(Root->FindComponent("WidgetA"), nullptr);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Root"}));
    EXPECT_EQ(GetClipboardText().rfind("object WidgetA: TWidget", 0), 0u);
    // Nothing of the root's selected: delete does nothing and reports nothing.
    const int Modified = Designer->ModifiedCount();
    Designer->DeleteSelection();
    EXPECT_EQ(Designer->ModifiedCount(), Modified);
    EXPECT_EQ(Root->ComponentCount(), 1);
    Designer->PasteSelection(); // what was cut comes back under its own name, free again
    // The pasted widget is looked up by a name made from its class, TWidget, with the first free
    // number.
    EXPECT_NE(Root->FindComponent("Widget1"), nullptr);
    Designer->SelectComponent(B);
    Designer->DeleteSelection();
    EXPECT_EQ(Root->FindComponent("WidgetB"), nullptr);
    // The paste and the deletion of B count one each; the delete with only the root selected added
    // nothing.
    EXPECT_EQ(Designer->ModifiedCount(), Modified + 2);
}

// CanPaste looks only at how the text begins, so an unknown class or a property without a value
// still passes and fails later, in the paste itself. Text that is no component at all is ignored
// without an exception.
TEST_F(FormDesignerTest, ClipboardTextThatIsNoComponentPastesNothing) {
    struct {
        const char* Text;
        bool CanPaste;
    } const Cases[] = {
        {"", false},
        {"just some words", false},
        {"object Broken: TNoSuchClass\nend\n", true},
        {"object Half: TWidget\n  Count = \n", true},
    };
    for (const auto& Case : Cases) {
        SetClipboardText(Case.Text);
        EXPECT_EQ(Designer->CanPaste(), Case.CanPaste) << Case.Text;
        const int Components = Root->ComponentCount();
        const int Modified = Designer->ModifiedCount();
        if (Case.CanPaste) EXPECT_ANY_THROW(Designer->PasteSelection()) << Case.Text;
        else Designer->PasteSelection();
        // The Half case names a real class and breaks off inside a property, so an equal count
        // shows that no partly read widget stays behind under the root.
        EXPECT_EQ(Root->ComponentCount(), Components) << Case.Text;
        EXPECT_EQ(Designer->ModifiedCount(), Modified) << Case.Text;
    }
}

} // namespace
