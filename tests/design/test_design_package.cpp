// The design-time package as a designer host meets it: loaded by path, its registrations read back from the
// registry, its editors driven on a real form with a recording designer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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
    // Log of the calls that reach the inspector, in call order, one string per call. A zero
    // character is logged as "<enter>", so it stays visible in a failed comparison. Ch is narrowed
    // to char, so the log suits single-byte characters such as the 'x' typed below.
    std::vector<std::string> Inspector;
    void ActivateInspector(TChar Ch) override { Inspector.push_back(Ch ? std::string(1, char(Ch)) : "<enter>"); }
    // Returns names instead of the selected objects, so a test can still compare the result after
    // a column or the grid is gone. The names come in the designer's selection order, and that
    // order counts in the comparisons with more than one name.
    std::vector<std::string> Selected() const {
        TDesignerSelections L;
        GetSelections(L);
        std::vector<std::string> Names;
        for (int I = 0; I < L.Count(); ++I) Names.push_back(L.Get(I)->GetNamePath());
        return Names;
    }
};

// Each test gets a fresh form with Grid1 on it, the loaded package and a recording designer. The
// members are destroyed in reverse order of declaration, so the package goes before the form, and
// the config directory, declared first, goes last.
class DesignTest : public ::testing::Test {
protected:
    DesignTest() : Form(400, 300) {
        // Set before the package is loaded and before a columns editor opens, so saved settings
        // land in this fixture's own directory. Without it, one test's window width or label
        // setting could reach the next test or the user's real configuration.
        setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
        Package = LoadDesignPackage(DCL_PACKAGE_PATH);
        Form->SetName("Form1");
        Grid = Form.Add<TOrvDBGrid>(0, 0, 300, 200);
        Grid->SetName("Grid1");
        Designer = std::make_unique<RecordingDesigner>(Form.Form());
    }
    // The design windows go first, while the designer, the form and the package still exist. The
    // modal hook is cleared as well: a test that leaves early through ASSERT would otherwise leave
    // a lambda behind whose captured locals are gone.
    ~DesignTest() override {
        for (TDesignWindow* W : DesignWindows()) delete W;
        Designer.reset();
        Application->OnModalShow = nullptr;
    }
    // Makes a new editor for a selection of one object. Two calls for the same property give two
    // editors, so a value written through one and read through another must have gone through the
    // object itself. The editor gets the raw designer pointer and should not outlive Designer.
    std::unique_ptr<TPropertyEditor> Editor(TPersistent* P, const std::string& Name) {
        return GetPropertyEditor(Designer.get(), {P}, Name);
    }
    // The grid on a five-field dataset, its columns editor open and, unless told otherwise, the fields added.
    orv::TOrvDBGridColumnsEditor* OpenOnFields(bool AddFields = true) {
        auto* Source = new TDataSource(Form.Form());
        Source->SetName("Source1");
        // release() leaves the dataset to the form, which was passed as its owner. Without it the
        // temporary unique_ptr would delete the dataset at the end of this statement, and the
        // source would be left with nothing to show.
        Source->SetDataSet(orvtest::MakeMemDataSet(3, Form.Form()).release());
        Grid->SetDataSource(Source);
        auto* E = orv::ShowColumnsEditor(Designer.get(), Grid);
        // The grid still has its default columns here, so adding the fields asks no question and
        // needs no modal hook. Callers that pass false get an editor with an empty list and can
        // set up the columns themselves.
        if (AddFields) E->AddAll->Execute();
        return E;
    }
    static std::vector<std::string> FieldsOf(orv::TOrvCustomDBGrid* G) {
        std::vector<std::string> Names;
        for (int I = 0; I < G->GetColumns()->Count(); ++I) Names.push_back(G->GetColumns()->GetColumn(I)->GetFieldName());
        return Names;
    }
    // The point is in the list view's own coordinates and holds for the current layout. Work it
    // out again after columns were added, moved or deleted, as DragItem does on each call.
    static TPoint ItemCentre(TListView* L, int Index) {
        const TRect R = L->ItemRect(Index);
        return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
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
    // The count is three, yet index 3 is asked for as well: one past the last verb must give an
    // empty string and not fail.
    ASSERT_EQ(GridEditor->GetVerbCount(), 3);
    EXPECT_EQ(GridEditor->GetVerb(0), "Orv-DBGrid Component");
    EXPECT_EQ(GridEditor->GetVerb(1), "-");
    EXPECT_EQ(GridEditor->GetVerb(2), "Co&lumns Editor...");
    EXPECT_EQ(GridEditor->GetVerb(3), "");
    auto* Dialog = new orv::TOrvDBColumnsDialog(Form.Form());
    EXPECT_EQ(GetComponentEditor(Dialog, Designer.get())->GetVerb(2), "Test Dialog");

    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumn* Column = Grid->GetColumns()->Add();
    // The Width row is the control case: a plain integer property, for which the package must not
    // put its own editor in place of the host's integer editor.
    struct {
        TPersistent* Object;
        const char* Property;
        // A reference, because std::type_info cannot be copied. The objects that typeid yields
        // live until the program ends, so the table can hold on to them.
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
        // The comparison below is on the exact dynamic type. An editor derived from the expected
        // class would fail it too, so a row has to name the final class.
        const auto& EObject = *E; // named: clang warns on a dereference inside typeid
        EXPECT_EQ(typeid(EObject), Row.Editor) << Row.Property;
    }
    EXPECT_EQ(Editor(Grid, "Columns")->GetValue(), "(TOrvDBGridColumns)");
    // The whole set is compared, so an extra attribute fails here. For Hint, below, the presence
    // of paDialog is enough.
    EXPECT_EQ(Editor(Grid, "Columns")->GetAttributes(), (TPropertyAttributes{paDialog, paReadOnly}));
    EXPECT_TRUE(Editor(Grid, "Hint")->GetAttributes().Contains(paDialog));
}

TEST_F(DesignTest, CategoriesAsRegistered) {
    EXPECT_EQ(GetPropertyCategories(Grid, "StretchMode"),
              (std::vector<std::string>{"Action", "Visual", "OrvDBGrid"}));
    const auto OrvDBGrid = GetCategoryProperties("TOrvCustomDBGrid", "OrvDBGrid");
    // The total and the last name work together: the total of 44 shows a property added or
    // dropped, the last name a changed end of the list. The operands are unsigned to match the
    // type of size().
    EXPECT_EQ(OrvDBGrid.size(), 30u + 14u);
    EXPECT_EQ(OrvDBGrid.back(), "OnRowSelect");
    EXPECT_EQ(GetCategories("TOrvColumn"), (std::vector<std::string>{"Database", "Help and Hints", "Image", "Input",
                                                                      "Layout", "Localizable", "Visual", "OrvDBGrid"}));
}

TEST_F(DesignTest, UnloadingTakesRegistrationsAway) {
    // Unloads the package while the form and its grid live on. The "Data Controls" page must then
    // be empty, because the two classes it listed both came from this package. The fixture's
    // destructor copes with the empty pointer afterwards.
    Package.reset();
    EXPECT_TRUE(GetPaletteClasses("Data Controls").empty());
    EXPECT_THROW(LoadDesignPackage("/nonexistent/libnothing.so"), EDesignError);
}

// Set and colour properties of the grid, its columns, fonts and the dialog, edited as the inspector does: the whole
// set as text, one element as a True/False sub-row, a colour by name.
TEST_F(DesignTest, SetAndColourPropertiesEditThroughTheInspectorsEditors) {
    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumn* Column = Grid->GetColumns()->Add();
    auto* Dialog = new orv::TOrvDBColumnsDialog(Form.Form());
    // Finds a sub-row by name. GetProperties hands over ownership of each sub-editor, so those
    // that do not match are destroyed as the callback returns. With no match the result is null,
    // which is why the callers assert before they use it.
    auto SubRow = [&](TPropertyEditor& E, const std::string& Name) {
        std::unique_ptr<TPropertyEditor> Found;
        E.GetProperties([&](std::unique_ptr<TPropertyEditor> P) {
            if (P->GetName() == Name) Found = std::move(P);
        });
        return Found;
    };
    struct {
        TPersistent* Object;
        const char* Property; // "Font.Style": a sub-row of an object property
        const char* Typed;
        const char* Element; // then this element's sub-row is set to True
        const char* Shown;
    } const Cases[] = {
        {Grid, "Options", "[dgEditing,dgTitles]", "dgIndicator", "[dgEditing,dgTitles,dgIndicator]"},
        {Grid, "HintOptions", "[]", "hoShowToolTips", "[hoShowToolTips]"},
        {Grid, "Anchors", "[akLeft]", "akBottom", "[akLeft,akBottom]"},
        {Grid, "Font.Style", "[fsItalic]", "fsBold", "[fsBold,fsItalic]"},
        {Column, "PickOptions", "[poDropDownList]", "poListItemsOnly", "[poDropDownList,poListItemsOnly]"},
        {Column, "ListOptions", "[]", "loAutoDropDown", "[loAutoDropDown]"},
        {Dialog, "Options", "[]", "coMarkVisibleCols", "[coMarkVisibleCols]"},
    };
    for (const auto& Case : Cases) {
        const std::string Path = Case.Property;
        std::unique_ptr<TPropertyEditor> E;
        // A dotted path goes through its parent. For "Font.Style" the dot is at 4, so "Font" gets
        // an editor and "Style" is looked up among its sub-rows. The parent editor is a temporary
        // that ends with the statement, so the sub-row has to work without it.
        if (const size_t Dot = Path.find('.'); Dot != std::string::npos)
            E = SubRow(*Editor(Case.Object, Path.substr(0, Dot)), Path.substr(Dot + 1));
        else
            E = Editor(Case.Object, Path);
        ASSERT_NE(E, nullptr) << Path;
        const auto& EObject = *E; // named: clang warns on a dereference inside typeid
        EXPECT_EQ(typeid(EObject), typeid(TSetProperty)) << Path;
        EXPECT_NE(E->GetValue(), "(unknown)") << Path;
        E->SetValue(Case.Typed);
        EXPECT_EQ(E->GetValue(), Case.Typed) << Path;
        // Setting one element to True adds it and keeps the rest. In the Font.Style case the set
        // is [fsItalic] and fsBold comes on top; the text then reads [fsBold,fsItalic], so the
        // elements are not listed in the order they were added.
        auto Element = SubRow(*E, Case.Element);
        ASSERT_NE(Element, nullptr) << Path;
        Element->SetValue("True");
        EXPECT_EQ(E->GetValue(), Case.Shown) << Path;
        // An unknown element must be refused as a whole: the exception comes before anything is
        // stored, and the next line finds the earlier set still in place.
        EXPECT_THROW(E->SetValue("[NoSuchElement]"), EPropertyError) << Path;
        EXPECT_EQ(E->GetValue(), Case.Shown) << Path;
    }
    // Reads the grid itself, not the editor's text. The first case typed [dgEditing,dgTitles] and
    // then added dgIndicator, so dgColLines must be off: typed text replaces the set and does not
    // merge with it.
    EXPECT_TRUE(Grid->GetOptions().Contains(orv::dgIndicator));
    EXPECT_FALSE(Grid->GetOptions().Contains(orv::dgColLines));
    EXPECT_TRUE(Grid->GetFont()->GetStyle().Contains(fsBold));

    auto Colour = Editor(Grid, "Color");
    const auto& ColourObject = *Colour; // named: clang warns on a dereference inside typeid
    EXPECT_EQ(typeid(ColourObject), typeid(TColorProperty));
    EXPECT_EQ(Colour->GetValue(), "clWindow");
    Colour->SetValue("clRed");
    EXPECT_EQ(Grid->GetColor(), clRed);
    auto TitleFont = Editor(Column->GetTitle(), "Font");
    // The sub-row writes through two levels, from the title to its font to the colour. The last
    // check reads the title's font, so a change made to a mere copy of the font would be noticed.
    auto TitleColour = SubRow(*TitleFont, "Color");
    ASSERT_NE(TitleColour, nullptr);
    TitleColour->SetValue("clBtnText");
    EXPECT_EQ(Column->GetTitle()->GetFont()->GetColor(), clBtnText);
}

TEST_F(DesignTest, FieldNameListOpensAClosedDatasetAndClosesItAgain) {
    auto Data = orvtest::MakeObjectDataSet(2, Form.Form());
    auto* Source = new TDataSource(Form.Form());
    Source->SetDataSet(Data.get());
    Grid->SetDataSource(Source);
    // Closed before the editor is asked, because the list has to be filled from a dataset that is
    // not open. The expected names include an object field itself as well as its children, written
    // as dotted paths such as ADDRESS.CITY.NAME, and they come sorted.
    Data->Close();
    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumn* Column = Grid->GetColumns()->Add();
    auto E = Editor(Column, "FieldName");
    EXPECT_EQ(E->GetAttributes(), (TPropertyAttributes{paValueList, paMultiSelect, paSortList, paRevertable}));
    EXPECT_EQ(E->ValueList(), (std::vector<std::string>{"ADDRESS", "ADDRESS.CITY", "ADDRESS.CITY.NAME",
                                                        "ADDRESS.STREET", "ID", "NOTE"}));
    // Reading the list must leave no trace: the dataset was closed before and has to be closed
    // again.
    EXPECT_FALSE(Data->GetActive());
    Data.release(); // owned by the form
}

TEST_F(DesignTest, ComponentReferencesOfferOnlyComponentsOfTheirClass) {
    OpenOnFields(false);
    auto* Dialog = new orv::TOrvDBColumnsDialog(Form.Form());
    Dialog->SetName("Dialog1");
    struct {
        TPersistent* Object;
        const char* Property;
        const char* Class;
        std::vector<std::string> Names;
    } const Cases[] = {
        {Grid, "DataSource", "TDataSource", {"Source1"}},
        {Dialog, "DBGrid", "TOrvDBGrid", {"Grid1"}},
        {Grid, "PopupMenu", "TPopupMenu", {}},
    };
    // The PopupMenu row has an empty list because nothing on the form has that class; that is a
    // valid result and not an error. "MemData" is in none of the three lists, so each property
    // must refuse it and keep its old value.
    for (const auto& Case : Cases) {
        auto E = Editor(Case.Object, Case.Property);
        EXPECT_EQ(E->GetPropType().ClassName, Case.Class) << Case.Property;
        EXPECT_EQ(E->ValueList(), Case.Names) << Case.Property;
        const std::string Old = E->GetValue();
        EXPECT_THROW(E->SetValue("MemData"), EPropertyError) << Case.Property;
        EXPECT_EQ(E->GetValue(), Old) << Case.Property;
    }
    auto Master = Editor(Grid, "MasterGrid");
    EXPECT_EQ(Master->GetPropType().ClassName, "TOrvCustomDBGrid");
    // Source1 does exist on the form, but it is a TDataSource. The refusal therefore rests on the
    // class of the component and not on an unknown name.
    EXPECT_THROW(Master->SetValue("Source1"), EPropertyError);
}

// Image indexes: the list offers the valid indexes of the property's image list (the filler also the indicator
// images as -2, -3, ...), and the list items and the value cell show each image before its number.
TEST_F(DesignTest, ImageIndexListsOfferTheirImagesWithThumbnails) {
    auto* Titles = new TImageList(Form.Form());
    Titles->SetWidth(16);
    Titles->SetHeight(16);
    // Three images of one solid colour each, so a single pixel tells which index was drawn: 0 is
    // red, 1 is lime, 2 is blue.
    for (TColor Colour : {clRed, clLime, clBlue}) {
        TBitmap Image(16, 16);
        Image.GetCanvas()->GetBrush()->SetColor(Colour);
        Image.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
        Titles->Add(&Image);
    }
    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumnTitle* Title = Grid->GetColumns()->Add()->GetTitle();
    // The editor is made before the grid has title images and is kept. It must look up the image
    // list at each call, or the second query would still be empty.
    auto ImageIndex = Editor(Title, "ImageIndex");
    EXPECT_TRUE(ImageIndex->ValueList().empty()); // no title images yet
    Grid->SetTitleImages(Titles);
    EXPECT_EQ(ImageIndex->ValueList(), (std::vector<std::string>{"0", "1", "2"}));
    auto Filler = Editor(Grid, "FillerIndex");
    // Three title images give 0 to 2 and the indicator images give -2 to -9, eleven entries in
    // all. -1 is not offered.
    EXPECT_EQ(Filler->ValueList(), (std::vector<std::string>{"0", "1", "2", "-2", "-3", "-4", "-5", "-6", "-7",
                                                             "-8", "-9"}));
    EXPECT_EQ(Editor(Title, "MarkerIndex")->ValueList().size(), 20u);

    auto* List = dynamic_cast<ICustomPropertyListDrawing*>(ImageIndex.get());
    ASSERT_NE(List, nullptr);
    // The sizes go in as measured for the text and come back enlarged for the 16 pixel image.
    // Height rises from 10 to 20, which is the image plus 4 and not a sum with the 10. Width grows
    // by 20, from 30 to 50, because the image stands beside the text.
    int Height = 10, Width = 30;
    List->ListMeasureHeight("1", nullptr, Height);
    List->ListMeasureWidth("1", nullptr, Width);
    EXPECT_EQ(Height, 20);
    EXPECT_EQ(Width, 50);
    TBitmap Cell(80, 20);
    TCanvas* C = Cell.GetCanvas();
    // Wipes the cell before each drawing. Without it the blue image from the first drawing would
    // still be at (10,10) and the out-of-range case would seem to draw it.
    auto Clear = [&] {
        C->GetBrush()->SetColor(clWhite);
        C->FillRect(Rect(0, 0, 80, 20));
    };
    Clear();
    List->ListDrawValue("2", C, Rect(0, 0, 80, 20), false);
    EXPECT_EQ(C->GetPixel(10, 10), clBlue);
    Clear();
    List->ListDrawValue("5", C, Rect(0, 0, 80, 20), false); // out of range: the number alone
    EXPECT_EQ(C->GetPixel(10, 10), clWhite);
    Clear();
    List->ListDrawValue("1", C, Rect(0, 0, 80, 12), false); // too low for the image
    // A 16 pixel image does not fit the 12 pixel row, so it must be left out and not clipped. The
    // probe may hit the number's text, hence a test for "not lime" and not for white.
    EXPECT_NE(C->GetPixel(10, 6), clLime);
    // The value cell shows the current image too.
    Title->SetImageIndex(1);
    Clear();
    dynamic_cast<ICustomPropertyDrawing*>(ImageIndex.get())->PropDrawValue(C, Rect(0, 0, 80, 20), false);
    EXPECT_EQ(C->GetPixel(10, 10), clLime);
}

TEST_F(DesignTest, MasterGridListLeavesOutCycles) {
    auto* B = Form.Add<TOrvDBGrid>(0, 0, 10, 10);
    B->SetName("GridB");
    auto* C = Form.Add<TOrvDBGrid>(0, 0, 10, 10);
    C->SetName("GridC");
    // GridB now follows Grid1. Grid1 may then not choose GridB, as the two would follow each
    // other, and no grid is offered itself. GridB still lists its present master, and GridC, which
    // follows nobody, may choose either of the others.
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
    // Row 3 of "A|B|C" lies one past the end: with text it is appended as a fourth part, and
    // stepping there without typing leaves no trailing separator. An emptied middle row is kept,
    // giving "A||C", and a '|' typed into a row is dropped, because it would split that row in
    // two.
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
        // The editor must open at row 0. The cases rely on that: DeleteClick without GoToRow
        // removes "A", and text typed at once replaces the first part.
        EXPECT_EQ(E.RowNoLabel->GetCaption(), "Row No. 0");
        Case.Act(E);
        EXPECT_EQ(E.GetEditValue(), Case.Expected) << Case.Value;
    }
}

TEST(StringEditor, PlainModeLinesAndLabel) {
    orv::TOrvStringEditor E(false, "a\rb");
    // A plain value uses a carriage return as its line break and must come back unchanged although
    // the memo works with '\n'.
    EXPECT_EQ(E.GetEditValue(), "a\rb");
    EXPECT_EQ(E.LinesLabel->GetCaption(), "2 &Lines");
    E.Memo->SetText("one");
    EXPECT_EQ(E.LinesLabel->GetCaption(), "1 &Line");
    // A trailing break counts as the start of another, empty line: "one" is one line and "one\n"
    // is two. The label also follows the memo's text without a further call.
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
    // Still one window after two calls of Edit. The count is asserted because the next line takes
    // element 0.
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
    // End selects item 4 and Shift+Up extends the selection to item 3. The list view's selection
    // must reach the designer, so it holds two objects. Deleting them leaves 5 - 2 = 3 columns
    // with item 2 selected, and Insert then appends item 3.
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
    // The grid was deleted by hand, so the fixture's pointer is cleared and nothing can use it
    // later. The queue is run before the check, so a window that closes through a posted message
    // has gone by then.
    Grid = nullptr;
    orvtest::ProcessMessages();
    EXPECT_TRUE(DesignWindows().empty());
}

// An inspector reads the designer's selection when it hears that the form changed; every object it is handed then
// must still exist.
class SelectionProbe : public TDesignWindow {
public:
    SelectionProbe(TOrvDBGrid* AGrid) : TDesignWindow(Application), FGrid(AGrid) {}
    void ItemsModified(const IDesigner* ADesigner) override {
        TDesignerSelections List;
        ADesigner->GetSelections(List);
        orv::TOrvDBGridColumns* Columns = FGrid->GetColumns();
        for (int I = 0; I < List.Count(); ++I) {
            // Compares addresses only. A listed object may already be deleted, so it must not be
            // touched until it has been found among the grid, its columns collection and the
            // present columns.
            bool Live = List.Get(I) == Columns || List.Get(I) == FGrid;
            for (int C = 0; C < Columns->Count(); ++C) Live = Live || List.Get(I) == Columns->GetColumn(C);
            if (!Live) ++StaleReads;
            else (void)List.Get(I)->GetNamePath(); // what an inspector does first
        }
        ++Heard;
    }
    // Counts the notices. Without it the test could pass with no stale reads merely because the
    // probe was never called.
    int Heard = 0;
    int StaleReads = 0;

private:
    TOrvDBGrid* FGrid;
};

TEST_F(DesignTest, ColumnsEditorReportsChangesOnlyAfterTheSelectionHoldsLiveColumns) {
    auto* E = OpenOnFields();
    // Made after the editor was opened and filled, so that first AddAll is not among the notices
    // it hears. The steps below change the columns four times: 5 to 3, 3 to 2, 2 to 5 and 5 to 0.
    // Hence at least four notices are expected.
    auto* Probe = new SelectionProbe(Grid);
    TListView* L = E->FormListView;
    orvtest::Focus(L);
    orvtest::KeyDown(VK_END);
    orvtest::KeyDown(VK_UP, {ssShift});
    orvtest::KeyDown(VK_DELETE); // the two selected columns go
    EXPECT_EQ(Grid->GetColumns()->Count(), 3);
    orvtest::KeyDown(VK_HOME);
    orvtest::KeyDown(VK_DELETE);
    // The question is modal and Execute does not return until it is answered, so the hook that
    // clicks Yes must be in place first. It is cleared at once, so that no later dialog is
    // answered by accident.
    Application->OnModalShow = [](TCustomForm* F) { dynamic_cast<TButton*>(F->FindComponent("Yes"))->Click(); };
    E->AddAll->Execute(); // Yes: every selected column is replaced
    Application->OnModalShow = nullptr;
    EXPECT_EQ(Grid->GetColumns()->Count(), 5);
    E->SelectExecute(nullptr);
    E->Delete->Execute(); // all of them: the grid falls back to its default columns
    EXPECT_EQ(L->GetItems()->Count(), 0);
    EXPECT_GE(Probe->Heard, 4);
    EXPECT_EQ(Probe->StaleReads, 0);
    // With no column left to select, the selection must fall back to the columns collection and
    // not keep the deleted columns.
    EXPECT_EQ(Designer->Selected(), (std::vector<std::string>{"Grid1.Columns"}));
}

// The same picture of a control twice, compared as PNG files.
std::string Picture(TControl* C, const std::string& Name) {
    const std::string Path = orvtest::TempDir() + "/" + Name + ".png";
    orvtest::SavePNG(C, Path);
    // Opened in binary mode so that the bytes are compared exactly as written, without any
    // translation of line ends.
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// At design time the grid is a component on a form being laid out: a click selects it, a double click opens its
// columns editor, keys are the designer's; only a sizing border (customized columns) reaches the grid itself.
TEST_F(DesignTest, DesignedGridTakesOnlyWhatItsDesignHitTestLetsThrough) {
    OpenOnFields(false);
    // The setup opened a columns editor. It is closed here, so the single window found after the
    // double click must come from that double click.
    for (TDesignWindow* W : DesignWindows()) delete W;
    TDataSet* Data = Grid->GetDataSource()->GetDataSet();
    std::vector<WORD> FormKeys;
    Form->SetKeyPreview(true);
    // With key preview on, the form records the keys it gets. Both keys must arrive here while the
    // record number stays at 1, which shows that the grid did not act on them.
    Form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { FormKeys.push_back(Key); };
    Form->SetDesigning(true);
    orvtest::Focus(Grid); // as if it had the focus: the keys still go to the designer
    orvtest::PaintPending();
    const std::string Before = Picture(Grid, "designed_before");
    // Row 0 holds the titles, so row 3 is the third record. Had the click reached the grid, the
    // dataset would have moved there and the check for record 1 would fail.
    const TRect Row3 = Grid->CellRect(2, 3);
    orvtest::Click(Grid, Row3.Left + 5, Row3.Top + 5);
    orvtest::KeyDown(VK_DOWN);
    orvtest::KeyDown(VK_NEXT);
    orvtest::Wheel(Grid, Row3.Left + 5, Row3.Top + 5, -2);
    orvtest::PaintPending();
    EXPECT_EQ(Data->GetRecNo(), 1);
    EXPECT_EQ(Designer->Selected(), (std::vector<std::string>{"Grid1"}));
    EXPECT_EQ(FormKeys, (std::vector<WORD>{VK_DOWN, VK_NEXT}));
    // Written as a plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print the raw
    // bytes of both pictures on a failure.
    EXPECT_TRUE(Picture(Grid, "designed_after") == Before) << "the indicator or the current cell moved";

    // Moves the clock on, so that the earlier click does not count towards the double click that
    // follows.
    orvtest::AdvanceTime(1000);
    orvtest::DoubleClick(Grid, Row3.Left + 5, Row3.Top + 5);
    ASSERT_EQ(DesignWindows().size(), 1u);
    auto* E = dynamic_cast<orv::TOrvDBGridColumnsEditor*>(DesignWindows()[0]);
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->GetGrid(), Grid);
    EXPECT_EQ(Data->GetRecNo(), 1);

    // Customized columns: the title's column border sizes the column at design time.
    E->AddAll->Execute();
    delete E; // it opened over the grid
    orvtest::PaintPending();
    // Column 0 of the grid is the indicator, so grid column 1 shows GetColumn(0). Its right edge
    // in the title row is the sizing border; dragged 30 pixels to the right, it must widen the
    // column by exactly 30.
    const TRect Title = Grid->CellRect(1, 0);
    const int Width = Grid->GetColumns()->GetColumn(0)->GetWidth();
    orvtest::AdvanceTime(1000);
    orvtest::Drag(Grid, Title.Right, Title.Top + 5, Title.Right + 30, Title.Top + 5);
    EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), Width + 30);
    EXPECT_EQ(Data->GetRecNo(), 1);
}

TEST_F(DesignTest, ColumnsEditorSettingsPersist) {
    auto* E = orv::ShowColumnsEditor(Designer.get(), Grid);
    E->LabelsExecute(nullptr);
    E->SetWidth(300);
    // Deleting the window has to save its settings, and the next one opened has to read them back.
    // The label state and the width are both changed first, so that neither can pass by being a
    // default.
    delete E;
    E = orv::ShowColumnsEditor(Designer.get(), Grid);
    EXPECT_TRUE(E->Labels->GetChecked());
    EXPECT_EQ(E->GetWidth(), 300);
    bool Accept = true;
    // Size and Accept are passed by reference and the handler answers through Accept. With labels
    // on, 35 is refused; 30 is accepted and also switches the labels off, so the order of the two
    // calls matters.
    int Size = 35;
    E->FormSplitterCanResize(nullptr, Size, Accept);
    EXPECT_FALSE(Accept);
    Size = 30;
    E->FormSplitterCanResize(nullptr, Size, Accept);
    EXPECT_TRUE(Accept);
    EXPECT_FALSE(E->Labels->GetChecked());
}

TEST_F(DesignTest, ColumnsEditorToolBarHasAGlyphForEveryAction) {
    auto* E = OpenOnFields(false);
    for (TToolButton* B : {E->AddNewToolButton, E->DeleteToolButton, E->AddAllToolButton, E->RestoreToolButton,
                           E->SynchroToolButton, E->StretchToolButton}) {
        // A button may have its own image, and a negative index means it has none; then the
        // action's image counts. Either way the index must lie from 0 to one less than the number
        // of images.
        const int Image = B->GetImageIndex() >= 0 ? B->GetImageIndex() : B->GetAction()->GetImageIndex();
        EXPECT_GE(Image, 0) << B->GetName();
        EXPECT_LT(Image, E->FormImageList->GetCount()) << B->GetName();
    }
    E->StretchExecute(nullptr); // the pressed stretch button has its own picture
    EXPECT_LT(E->StretchToolButton->GetImageIndex(), E->FormImageList->GetCount());
}

// Text Labels: each button shows its glyph above its caption, the buttons are wide enough for every caption, and
// the list starts under the taller bar.
TEST_F(DesignTest, ColumnsEditorTextLabelsShowGlyphsAndCaptionsSideBySide) {
    auto* E = OpenOnFields(false);
    E->SetWidth(900); // every button in view
    E->LabelsExecute(nullptr);
    orvtest::PaintPending();
    EXPECT_GE(E->FormListView->GetTop(), E->FormToolBar->GetTop() + E->FormToolBar->GetHeight());
    // The system colour is resolved to a real RGB value first, because the pixels it is compared
    // with hold such values.
    const TColor Face = static_cast<TColor>(ColorToRGB(clBtnFace));
    TToolButton* Previous = nullptr;
    for (TToolButton* B : {E->AddNewToolButton, E->DeleteToolButton, E->AddAllToolButton, E->RestoreToolButton,
                           E->SynchroToolButton}) {
        const int W = B->GetWidth();
        // The glyph is expected centred, 3 pixels from the top. For a button 60 wide the left edge
        // is (60 - 16) / 2 = 22, so the square runs from 22 to 38 across and from 3 to 19 down.
        const TRect Glyph = Rect((W - 16) / 2, 3, (W - 16) / 2 + 16, 19);
        // The square has 16 * 16 = 256 pixels. Those not in the face colour belong to a drawing,
        // and more than 10 of them must be there. The caption area below is tested in the same way
        // with its own size.
        EXPECT_GT(256 - orvtest::CountPixels(B, Glyph, Face), 10) << B->GetName() << ": no glyph";
        const TRect Caption = Rect(0, 20, W, B->GetHeight());
        EXPECT_GT(W * Caption.Height() - orvtest::CountPixels(B, Caption, Face), 10) << B->GetName();
        std::string Text = B->GetCaption();
        // The '&' marks the shortcut letter and is not drawn as a character, so it is removed
        // before the text is measured against the button.
        Text.erase(std::remove(Text.begin(), Text.end(), '&'), Text.end());
        EXPECT_LE(B->GetFont()->TextWidth(Text), W) << B->GetName();
        if (Previous != nullptr) {
            EXPECT_LE(Previous->GetLeft() + Previous->GetWidth(), B->GetLeft()) << B->GetName();
        }
        Previous = B;
    }
    E->LabelsExecute(nullptr); // and back to small buttons under a 30 pixel bar
    EXPECT_EQ(E->AddNewToolButton->GetWidth(), 23);
    EXPECT_EQ(E->FormListView->GetTop(), 33);
}

TEST_F(DesignTest, ColumnsEditorDragMovesTheSelectedColumns) {
    auto* E = OpenOnFields();
    TListView* L = E->FormListView;
    ASSERT_EQ(FieldsOf(Grid), (std::vector<std::string>{"ID", "NAME", "AMOUNT", "ACTIVE", "BORN"}));
    // Works out both centres anew for each drag, since the previous one may have changed the list.
    // The dragged rows are those selected before the press, so the callers click first.
    auto DragItem = [&](int From, int To) {
        orvtest::AdvanceTime(1000); // a press right after a click would be a double click
        const TPoint A = ItemCentre(L, From), B = ItemCentre(L, To);
        orvtest::Drag(L, A.X, A.Y, B.X, B.Y, 6);
    };
    orvtest::Click(L, ItemCentre(L, 0).X, ItemCentre(L, 0).Y);
    int Before = Designer->ModifiedCount();
    DragItem(0, 3); // down: the column lands after the drop row
    EXPECT_EQ(FieldsOf(Grid), (std::vector<std::string>{"NAME", "AMOUNT", "ACTIVE", "ID", "BORN"}));
    EXPECT_EQ(L->GetItems()->Item(3)->GetCaption(), "3 - ID");
    EXPECT_EQ(L->GetItems()->Item(0)->GetCaption(), "0 - NAME");
    EXPECT_GT(Designer->ModifiedCount(), Before);
    EXPECT_EQ(Designer->Selected().size(), 1u);
    // The selected object is still the moved column, now at index 3. A selection kept by position
    // would name the column that took its old place at index 0.
    EXPECT_EQ(Designer->Selected()[0], Grid->GetColumns()->GetColumn(3)->GetNamePath());

    // Two rows dragged up keep their order and land before the drop row.
    orvtest::Click(L, ItemCentre(L, 4).X, ItemCentre(L, 4).Y, mbLeft, {ssCtrl});
    ASSERT_EQ(L->GetSelCount(), 2);
    DragItem(4, 0);
    EXPECT_EQ(FieldsOf(Grid), (std::vector<std::string>{"ID", "BORN", "NAME", "AMOUNT", "ACTIVE"}));
    EXPECT_EQ(Designer->Selected().size(), 2u);

    // A drop on a selected row, or outside the rows, changes nothing.
    Before = Designer->ModifiedCount();
    // Rows 0 and 1 are ID and BORN, both selected, so this drop lands on the selection itself. The
    // second drag ends near the bottom of the list, below its five rows. The modified count must
    // stay the same after both.
    DragItem(0, 1);
    const TPoint A = ItemCentre(L, 1);
    orvtest::AdvanceTime(1000);
    orvtest::Drag(L, A.X, A.Y, A.X, L->GetClientHeight() - 2, 6);
    EXPECT_EQ(FieldsOf(Grid), (std::vector<std::string>{"ID", "BORN", "NAME", "AMOUNT", "ACTIVE"}));
    EXPECT_EQ(Designer->ModifiedCount(), Before);
}

TEST_F(DesignTest, ColumnsEditorRestoreDefaultsFromTheToolBar) {
    auto* E = OpenOnFields();
    orv::TOrvColumn* Name = Grid->GetColumns()->GetColumn(1);
    orv::TOrvColumn* Amount = Grid->GetColumns()->GetColumn(2);
    // Both columns get the same changes, but NAME alone is selected later. AMOUNT then shows that
    // a restore leaves unselected columns as they were.
    for (orv::TOrvColumn* C : {Name, Amount}) {
        C->GetTitle()->SetCaption("Custom");
        C->SetWidth(99);
    }
    TListView* L = E->FormListView;
    orvtest::Click(L, ItemCentre(L, 1).X, ItemCentre(L, 1).Y);
    ASSERT_TRUE(E->Restore->GetEnabled());
    const int Before = Designer->ModifiedCount();
    orvtest::Click(E->RestoreToolButton, 5, 5);
    EXPECT_EQ(Name->GetTitle()->GetCaption(), "NAME");
    EXPECT_EQ(Name->GetWidth(), Name->DefaultWidth());
    // Equal values are not enough: no value may count as assigned any more, or the column would
    // keep a fixed width and caption and stop following its defaults.
    EXPECT_TRUE(Name->GetAssignedValues().Empty());
    EXPECT_EQ(Name->GetFieldName(), "NAME"); // the binding is not a default to restore
    EXPECT_EQ(Amount->GetTitle()->GetCaption(), "Custom"); // not selected
    EXPECT_EQ(Amount->GetWidth(), 99);
    EXPECT_GT(Designer->ModifiedCount(), Before);
}

TEST_F(DesignTest, ColumnsEditorAddAllFieldsAsksBeforeReplacingCustomColumns) {
    // One custom NAME column meets five fields. Yes replaces it and gives five columns. No keeps
    // it and appends the five, so there are six and NAME appears twice. Cancel changes nothing and
    // must not report a modification.
    struct {
        const char* Answer;
        std::vector<std::string> Fields;
        bool Modified;
    } const Cases[] = {
        {"Yes", {"ID", "NAME", "AMOUNT", "ACTIVE", "BORN"}, true},
        {"No", {"NAME", "ID", "NAME", "AMOUNT", "ACTIVE", "BORN"}, true},
        {"Cancel", {"NAME"}, false},
    };
    auto* E = OpenOnFields(false);
    for (const auto& Case : Cases) {
        // One customized column: the default set made custom, all but the first deleted.
        Grid->GetColumns()->Clear();
        Grid->GetColumns()->SetState(orv::csCustomized);
        while (Grid->GetColumns()->Count() > 1) delete Grid->GetColumns()->GetColumn(Grid->GetColumns()->Count() - 1);
        orv::TOrvColumn* Kept = Grid->GetColumns()->GetColumn(0);
        Kept->SetFieldName("NAME");
        Kept->GetTitle()->SetCaption("Who");
        // The columns were changed directly and not through the editor, so its list has to be
        // rebuilt before the action runs.
        E->RebuildList();
        std::string Question;
        // The hook captures locals of this pass by reference, so it is cleared right after Execute
        // and before they go out of scope. A failed ASSERT inside it leaves the lambda and not the
        // test.
        Application->OnModalShow = [&](TCustomForm* F) {
            if (auto* Label = dynamic_cast<TLabel*>(F->FindComponent("Message"))) Question = Label->GetCaption();
            auto* Button = dynamic_cast<TButton*>(F->FindComponent(Case.Answer));
            ASSERT_NE(Button, nullptr) << Case.Answer;
            Button->Click();
        };
        const int Before = Designer->ModifiedCount();
        E->AddAll->Execute();
        Application->OnModalShow = nullptr;
        EXPECT_EQ(FieldsOf(Grid), Case.Fields) << Case.Answer;
        EXPECT_EQ(E->FormListView->GetItems()->Count(), static_cast<int>(Case.Fields.size())) << Case.Answer;
        EXPECT_EQ(Designer->ModifiedCount() > Before, Case.Modified) << Case.Answer;
        if (std::string(Case.Answer) != "Yes") {
            // The field name cannot tell the kept column from a newly made NAME column. The
            // caption "Who" can, as it was set by hand on the original.
            EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetTitle()->GetCaption(), "Who") << Case.Answer;
        }
    }
}

TEST_F(DesignTest, CopiedGridPastesUnderANewNameWithItsColumns) {
    auto* E = OpenOnFields();
    Grid->GetColumns()->GetColumn(0)->GetTitle()->SetCaption("Key");
    // Removes BORN, so the columns no longer match the five fields of the dataset. The copy must
    // then show four columns, which proves that they come from the copied text and were not built
    // again from the fields.
    delete Grid->GetColumns()->GetColumn(4);
    Designer->Modified(); // as the inspector reports a change
    // Columns are not components: copying them from the editor leaves the clipboard as it was.
    SetClipboardText("unchanged");
    E->SelectExecute(nullptr);
    // The action reports that it was handled although nothing is copied. Pasting is not offered
    // either, because the clipboard still holds plain text and no component.
    EXPECT_TRUE(E->EditAction(eaCopy));
    EXPECT_EQ(GetClipboardText(), "unchanged");
    EXPECT_FALSE(E->GetEditState().Contains(esCanPaste));

    Designer->SelectComponent(Grid);
    EXPECT_TRUE(E->EditAction(eaCopy));
    const std::string Text = GetClipboardText();
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // the grid's own header line.
    EXPECT_EQ(Text.rfind("object Grid1: TOrvDBGrid", 0), 0u) << Text;
    EXPECT_TRUE(E->GetEditState().Contains(esCanPaste));
    const int Before = Designer->ModifiedCount();
    EXPECT_TRUE(E->EditAction(eaPaste));
    // After a paste the new component is the selection, so its name leads to the copy. The data
    // source was stored as a reference and must resolve to the very object the original uses, not
    // to a second one.
    auto* Copy = dynamic_cast<TOrvDBGrid*>(Form->FindComponent(Designer->Selected().at(0)));
    ASSERT_NE(Copy, nullptr);
    EXPECT_NE(Copy, Grid);
    EXPECT_NE(Copy->GetName(), "Grid1");
    EXPECT_EQ(FieldsOf(Copy), (std::vector<std::string>{"ID", "NAME", "AMOUNT", "ACTIVE"}));
    EXPECT_EQ(Copy->GetColumns()->GetColumn(0)->GetTitle()->GetCaption(), "Key");
    EXPECT_EQ(Copy->GetDataSource(), Grid->GetDataSource());
    EXPECT_GT(Designer->ModifiedCount(), Before);

    // Text that is no component does not paste, and the form stays as it was.
    const int Components = Form->ComponentCount();
    SetClipboardText("object Broken: TNoSuchClass\nend\n");
    // The class is unknown, so the paste must throw, and the component count below shows that no
    // half-made component stays on the form.
    EXPECT_ANY_THROW(Designer->PasteSelection());
    EXPECT_EQ(Form->ComponentCount(), Components);
}

TEST_F(DesignTest, StringEditorRoundTripThroughTheProperty) {
    Grid->SetHint("first\rsecond");
    auto Hint = Editor(Grid, "Hint");
    // The order of the cases counts: the second one cancels and expects the text the first one
    // stored. Typed line feeds come back as carriage returns in the hint.
    struct {
        const char* Typed;
        WORD Key;
        TShiftState Shift;
        const char* Expected;
    } const Cases[] = {
        {"one\ntwo\nthree", VK_RETURN, {ssCtrl}, "one\rtwo\rthree"}, // ctrl+Enter is OK
        {"dropped", VK_ESCAPE, {}, "one\rtwo\rthree"},                 // Esc cancels
    };
    for (const auto& Case : Cases) {
        std::string Shown;
        // Edit shows the dialog modally, so the typing and the closing key have to happen in this
        // hook. Shown keeps the text as the dialog opened, before it is overwritten.
        Application->OnModalShow = [&](TCustomForm* F) {
            auto* E = dynamic_cast<orv::TOrvStringEditor*>(F);
            ASSERT_NE(E, nullptr);
            Shown = E->Memo->GetText();
            orvtest::Focus(E->Memo);
            E->Memo->SetText(Case.Typed);
            orvtest::PressKey(Case.Key, Case.Shift);
        };
        const int Before = Designer->ModifiedCount();
        Hint->Edit();
        Application->OnModalShow = nullptr;
        EXPECT_EQ(Grid->GetHint(), Case.Expected) << Case.Typed;
        EXPECT_EQ(Designer->ModifiedCount() > Before, Case.Key == VK_RETURN) << Case.Typed;
        // Checked for the first case alone, as it is the one that opens on the original hint. The
        // '\r' stored there must appear as '\n' in the memo.
        if (Case.Key == VK_RETURN) {
            EXPECT_EQ(Shown, "first\nsecond");
        }
    }
    // Header mode: the rows are parts of one '|'-separated value.
    Grid->GetColumns()->SetState(orv::csCustomized);
    orv::TOrvColumnTitle* Title = Grid->GetColumns()->Add()->GetTitle();
    Title->SetHeader("A|B");
    Application->OnModalShow = [&](TCustomForm* F) {
        auto* E = dynamic_cast<orv::TOrvStringEditor*>(F);
        ASSERT_NE(E, nullptr);
        // Moves from row 0 to row 1, so the new text replaces "B" while "A" stays untouched, and
        // OK joins the rows again to "A|Beta".
        E->NextClick(nullptr);
        E->Memo->SetText("Beta");
        E->OKButton->Click();
    };
    Editor(Title, "Header")->Edit();
    Application->OnModalShow = nullptr;
    EXPECT_EQ(Title->GetHeader(), "A|Beta");
}

} // namespace
