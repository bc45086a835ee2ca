// The design-time package as a designer host meets it: loaded by path, its registrations read back from the
// registry, its editors driven on a real form with a recording designer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "design/IDEGridsDlg.h"
#include "design/IDELinesDlg.h"
#include "design/OrvDBGridsReg.h"
#include "host/DesignIntf.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/OrvDBLists.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

namespace {

using namespace host;
using orv::TOrvDBGrid;

// A form designer that records what the windows ask of it.
class RecordingDesigner : public TFormDesigner {
public:
    using TFormDesigner::TFormDesigner;
    std::vector<std::string> Inspector;
    void ActivateInspector(TChar Ch) override { Inspector.push_back(Ch ? std::string(1, char(Ch)) : "<enter>"); }
    std::vector<std::string> Selected() const {
        TDesignerSelections L;
        GetSelections(L);
        std::vector<std::string> Names;
        for (int I = 0; I < L.Count(); ++I) Names.push_back(L.Get(I)->GetNamePath());
        return Names;
    }
};

class DesignTest : public ::testing::Test {
protected:
    DesignTest() : Form(400, 300) {
        setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
        Package = LoadDesignPackage(DCL_PACKAGE_PATH);
        Form->SetName("Form1");
        Grid = Form.Add<TOrvDBGrid>(0, 0, 300, 200);
        Grid->SetName("Grid1");
        Designer = std::make_unique<RecordingDesigner>(Form.Form());
    }
    ~DesignTest() override {
        for (TDesignWindow* W : DesignWindows()) delete W;
        Designer.reset();
        Application->OnModalShow = nullptr;
    }
    std::unique_ptr<TPropertyEditor> Editor(TPersistent* P, const std::string& Name) {
        return GetPropertyEditor(Designer.get(), {P}, Name);
    }
    class orvtest::TempDir Config;
    orvtest::TestForm Form;
    std::unique_ptr<TDesignPackage> Package;
    TOrvDBGrid* Grid = nullptr;
    std::unique_ptr<RecordingDesigner> Designer;
};

TEST_F(DesignTest, PaletteVerbsAndEditorsAsRegistered) {
    EXPECT_EQ(GetPaletteClasses("Data Controls"), (std::vector<std::string>{"TOrvDBGrid", "TOrvDBColumnsDialog"}));
    auto GridEditor = GetComponentEditor(Grid, Designer.get());
    ASSERT_EQ(GridEditor->GetVerbCount(), 3);
    EXPECT_EQ(GridEditor->GetVerb(0), "Orv-DBGrid Component");
    EXPECT_EQ(GridEditor->GetVerb(1), "-");
    EXPECT_EQ(GridEditor->GetVerb(2), "Co&lumns Editor...");
    EXPECT_EQ(GridEditor->GetVerb(3), "");
    auto* Dialog = new orv::TOrvDBColumnsDialog(Form.Form());
    EXPECT_EQ(GetComponentEditor(Dialog, Designer.get())->GetVerb(2), "Test Dialog");

    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumn* Column = Grid->GetColumns()->Add();
    struct {
        TPersistent* Object;
        const char* Property;
        const std::type_info& Editor;
    } const Table[] = {
        {Grid, "Columns", typeid(orv::TOrvDBGridColumnsProperty)},
        {Grid, "MasterGrid", typeid(orv::TOrvDBGridMasterGridProperty)},
        {Column, "FieldName", typeid(orv::TOrvDBGridFieldNameProperty)},
        {Grid, "FillerIndex", typeid(orv::TOrvDBGridImageIndexProperty)},
        {Column->GetTitle(), "ImageIndex", typeid(orv::TOrvDBGridImageIndexProperty)},
        {Column->GetTitle(), "MarkerIndex", typeid(orv::TOrvDBGridImageIndexProperty)},
        {Grid, "Hint", typeid(orv::TOrvStringProperty)},
        {Grid, "FillerHint", typeid(orv::TOrvStringProperty)},
        {Column, "EditorHint", typeid(orv::TOrvStringProperty)},
        {Column->GetTitle(), "Caption", typeid(orv::TOrvStringProperty)},
        {Column->GetTitle(), "Header", typeid(orv::TOrvHeaderProperty)},
        {Column->GetTitle(), "HeaderHint", typeid(orv::TOrvHeaderProperty)},
        {Grid, "Width", typeid(TIntegerProperty)},
    };
    for (const auto& Row : Table) {
        auto E = Editor(Row.Object, Row.Property);
        EXPECT_EQ(typeid(*E), Row.Editor) << Row.Property;
    }
    EXPECT_EQ(Editor(Grid, "Columns")->GetValue(), "(TOrvDBGridColumns)");
    EXPECT_EQ(Editor(Grid, "Columns")->GetAttributes(), (TPropertyAttributes{paDialog, paReadOnly}));
    EXPECT_TRUE(Editor(Grid, "Hint")->GetAttributes().Contains(paDialog));
}

TEST_F(DesignTest, CategoriesAsRegistered) {
    EXPECT_EQ(GetPropertyCategories(Grid, "StretchMode"),
              (std::vector<std::string>{"Action", "Visual", "OrvDBGrid"}));
    const auto OrvDBGrid = GetCategoryProperties("TOrvCustomDBGrid", "OrvDBGrid");
    EXPECT_EQ(OrvDBGrid.size(), 30u + 14u);
    EXPECT_EQ(OrvDBGrid.back(), "OnRowSelect");
    EXPECT_EQ(GetCategories("TOrvColumn"), (std::vector<std::string>{"Database", "Help and Hints", "Image", "Input",
                                                                      "Layout", "Localizable", "Visual", "OrvDBGrid"}));
}

TEST_F(DesignTest, UnloadingTakesRegistrationsAway) {
    Package.reset();
    EXPECT_TRUE(GetPaletteClasses("Data Controls").empty());
    EXPECT_THROW(LoadDesignPackage("/nonexistent/libnothing.so"), EDesignError);
}

TEST_F(DesignTest, FieldNameListOpensAClosedDatasetAndClosesItAgain) {
    auto Data = orvtest::MakeObjectDataSet(2, Form.Form());
    auto* Source = new TDataSource(Form.Form());
    Source->SetDataSet(Data.get());
    Grid->SetDataSource(Source);
    Data->Close();
    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumn* Column = Grid->GetColumns()->Add();
    auto E = Editor(Column, "FieldName");
    EXPECT_EQ(E->GetAttributes(), (TPropertyAttributes{paValueList, paMultiSelect, paSortList, paRevertable}));
    EXPECT_EQ(E->ValueList(), (std::vector<std::string>{"ADDRESS", "ADDRESS.CITY", "ADDRESS.CITY.NAME",
                                                        "ADDRESS.STREET", "ID", "NOTE"}));
    EXPECT_FALSE(Data->GetActive());
    Data.release(); // owned by the form
}

TEST_F(DesignTest, MasterGridListLeavesOutCycles) {
    auto* B = Form.Add<TOrvDBGrid>(0, 0, 10, 10);
    B->SetName("GridB");
    auto* C = Form.Add<TOrvDBGrid>(0, 0, 10, 10);
    C->SetName("GridC");
    B->SetMasterGrid(Grid);
    auto List = [&](TOrvDBGrid* G) {
        auto V = Editor(G, "MasterGrid")->ValueList();
        return V;
    };
    EXPECT_EQ(List(Grid), (std::vector<std::string>{"GridC"}));
    EXPECT_EQ(List(B), (std::vector<std::string>{"Grid1", "GridC"}));
    EXPECT_EQ(List(C), (std::vector<std::string>{"Grid1", "GridB"}));
}

TEST(StringEditor, HeaderRows) {
    struct {
        const char* Value;
        std::function<void(orv::TOrvStringEditor&)> Act;
        const char* Expected;
    } const Cases[] = {
        {"A|B|C", [](auto& E) { E.NextClick(nullptr); E.NextClick(nullptr); E.NextClick(nullptr); }, "A|B|C"},
        {"A|B|C", [](auto& E) { E.GoToRow(3); E.Memo->SetText("D"); }, "A|B|C|D"},
        {"A|B|C", [](auto& E) { E.GoToRow(1); E.DeleteClick(nullptr); EXPECT_EQ(E.Memo->GetText(), "C"); }, "A|C"},
        {"A|B|C", [](auto& E) { E.DeleteClick(nullptr); }, "B|C"},
        {"", [](auto& E) { E.Memo->SetText("X"); }, "X"},
        {"A|B|C", [](auto& E) { E.GoToRow(1); E.Memo->SetText(""); }, "A||C"},
        {"A|B", [](auto& E) { E.Memo->SetText("x|y"); }, "xy|B"},
    };
    for (const auto& Case : Cases) {
        orv::TOrvStringEditor E(true, Case.Value);
        EXPECT_EQ(E.RowNoLabel->GetCaption(), "Row No. 0");
        Case.Act(E);
        EXPECT_EQ(E.GetEditValue(), Case.Expected) << Case.Value;
    }
}

TEST(StringEditor, PlainModeLinesAndLabel) {
    orv::TOrvStringEditor E(false, "a\rb");
    EXPECT_EQ(E.GetEditValue(), "a\rb");
    EXPECT_EQ(E.LinesLabel->GetCaption(), "2 &Lines");
    E.Memo->SetText("one");
    EXPECT_EQ(E.LinesLabel->GetCaption(), "1 &Line");
    E.Memo->SetText("one\n");
    EXPECT_EQ(E.LinesLabel->GetCaption(), "2 &Lines");
}

TEST_F(DesignTest, ColumnsEditorAddDeleteSelectsAndReportsModified) {
    auto Data = orvtest::MakeMemDataSet(3, Form.Form());
    auto* Source = new TDataSource(Form.Form());
    Source->SetDataSet(Data.release());
    Grid->SetDataSource(Source);
    // Double-clicking the grid opens its columns editor; a second time brings the same window forward.
    GetComponentEditor(Grid, Designer.get())->Edit();
    GetComponentEditor(Grid, Designer.get())->Edit();
    ASSERT_EQ(DesignWindows().size(), 1u);
    auto* E = dynamic_cast<orv::TOrvDBGridColumnsEditor*>(DesignWindows()[0]);
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->GetCaption(), "Editing Grid1.Columns");
    EXPECT_EQ(E->FormListView->GetItems()->Count(), 0); // default columns

    const int Before = Designer->ModifiedCount();
    E->AddAll->Execute(); // default state: no question, the default columns become customized
    EXPECT_EQ(Grid->GetColumns()->GetState(), orv::csCustomized);
    ASSERT_EQ(E->FormListView->GetItems()->Count(), 5);
    EXPECT_EQ(E->FormListView->GetItems()->Item(1)->GetCaption(), "1 - NAME");
    EXPECT_GT(Designer->ModifiedCount(), Before);

    orvtest::Focus(E->FormListView);
    orvtest::KeyDown(VK_END);
    orvtest::KeyDown(VK_UP, {ssShift});
    EXPECT_EQ(Designer->Selected().size(), 2u);
    orvtest::KeyDown(VK_DELETE);
    EXPECT_EQ(Grid->GetColumns()->Count(), 3);
    EXPECT_EQ(E->FormListView->GetSelected()->GetIndex(), 2); // the new last item
    orvtest::KeyDown(VK_INSERT);
    EXPECT_EQ(Grid->GetColumns()->Count(), 4);
    EXPECT_EQ(E->FormListView->GetSelected()->GetIndex(), 3);

    // Typing a character goes to the inspector.
    orvtest::Char(U'x');
    EXPECT_EQ(Designer->Inspector, (std::vector<std::string>{"x"}));

    // Deleting the grid closes the window.
    delete Grid;
    Grid = nullptr;
    orvtest::ProcessMessages();
    EXPECT_TRUE(DesignWindows().empty());
}

TEST_F(DesignTest, ColumnsEditorSettingsPersist) {
    auto* E = orv::ShowColumnsEditor(Designer.get(), Grid);
    E->LabelsExecute(nullptr);
    E->SetWidth(300);
    delete E;
    E = orv::ShowColumnsEditor(Designer.get(), Grid);
    EXPECT_TRUE(E->Labels->GetChecked());
    EXPECT_EQ(E->GetWidth(), 300);
    bool Accept = true;
    int Size = 35;
    E->FormSplitterCanResize(nullptr, Size, Accept);
    EXPECT_FALSE(Accept);
    Size = 30;
    E->FormSplitterCanResize(nullptr, Size, Accept);
    EXPECT_TRUE(Accept);
    EXPECT_FALSE(E->Labels->GetChecked());
}

} // namespace
