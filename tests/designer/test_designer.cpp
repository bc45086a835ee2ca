// The designer's windows driven as a person drives them: the object inspector (value lists, the editors'
// thumbnails, categories, sub-properties, the Name row) and the design surface (selecting, moving, sizing,
// dropping and pasting components), on a headless session with the design-time package loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Session.h"
#include "host/DB.h"
#include "host/ImgList.h"
#include "host/Menus.h"
#include "host/controls/Input.h"
#include "host/db/MemDataSet.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

namespace {

using namespace host;
using orv::TOrvDBGrid;
using orvdesign::TDesignSession;

class DesignerTest : public ::testing::Test {
protected:
    DesignerTest() {
        setenv("XDG_CONFIG_HOME", orvtest::TempDir().c_str(), 1);
        Session = std::make_unique<TDesignSession>();
        Session->LoadPackage(DCL_PACKAGE_PATH);
        auto* Form = new TForm(Application);
        Form->SetName("Form1");
        Form->SetClientWidth(600);
        Form->SetClientHeight(400);
        Data = orvtest::MakeMemDataSet(3, Form).release();
        Data->SetName("Data1");
        Source = new TDataSource(Form);
        Source->SetName("DataSource1");
        Source->SetDataSet(Data);
        Source->SetDesignInfo(400 | (300 << 16));
        auto* Other = new TDataSource(Form);
        Other->SetName("DataSource2");
        Grid = new TOrvDBGrid(Form);
        Grid->SetName("Grid1");
        Grid->SetBounds(10, 10, 300, 150);
        Grid->SetParent(Form);
        Session->Design(Form, "");
        Session->Start();
        orvtest::ProcessMessages();
    }
    ~DesignerTest() override { Session.reset(); }

    TForm* Form() const { return Session->Form(); }
    orv::TOrvColumn* Column0() const {
        if (Grid->GetColumns()->GetState() != orv::csCustomized) Grid->GetColumns()->Add();
        return Grid->GetColumns()->GetColumn(0);
    }
    orvdesign::TObjectInspector* Inspector() const { return Session->Inspector(); }
    void Select(TPersistent* P) {
        Session->Designer()->SelectComponent(P);
        orvtest::ProcessMessages();
    }
    std::vector<std::string> Selected() const {
        TDesignerSelections L;
        Session->Designer()->GetSelections(L);
        std::vector<std::string> Names;
        for (int I = 0; I < L.Count(); ++I) Names.push_back(L.Get(I)->GetNamePath());
        return Names;
    }
    bool HasRow(const std::string& Line) const {
        const auto Rows = Inspector()->Rows();
        return std::find(Rows.begin(), Rows.end(), Line) != Rows.end();
    }
    // Drops the current row's list down, picks Item with the keys and Enter, as a user does.
    void Pick(const std::string& Path, const std::string& Item) {
        ASSERT_TRUE(Inspector()->SelectRow(Path));
        ASSERT_TRUE(Inspector()->DropDown());
        const auto Items = Inspector()->DropDownItems();
        const auto It = std::find(Items.begin(), Items.end(), Item);
        ASSERT_NE(It, Items.end()) << Item;
        orvtest::Focus(Inspector()->ValueList());
        orvtest::PressKey(VK_HOME);
        for (auto I = Items.begin(); I != It; ++I) orvtest::PressKey(VK_DOWN);
        orvtest::PressKey(VK_RETURN);
    }

    std::unique_ptr<TDesignSession> Session;
    TMemDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
};

// ---- Inspector -----------------------------------------------------------------------------------------------

TEST_F(DesignerTest, ValueListsComeFromTheEditorsAndSetTheValue) {
    Select(Grid);
    Grid->SetDataSource(nullptr);
    Pick("DataSource", "DataSource2");
    EXPECT_EQ(Grid->GetDataSource()->GetName(), "DataSource2");
    EXPECT_FALSE(Inspector()->DroppedDown());
    Pick("DataSource", "DataSource1");
    EXPECT_EQ(Grid->GetDataSource(), Source);
    EXPECT_TRUE(HasRow("DataSource = DataSource1"));

    // A column's FieldName offers the dataset's fields, sorted as its editor asks.
    auto* Column = Grid->GetColumns()->Add();
    Select(Column);
    ASSERT_TRUE(Inspector()->SelectRow("FieldName"));
    ASSERT_TRUE(Inspector()->DropDown());
    EXPECT_EQ(Inspector()->DropDownItems(), (std::vector<std::string>{"ACTIVE", "AMOUNT", "BORN", "ID", "NAME"}));
    Pick("FieldName", "NAME");
    EXPECT_EQ(Column->GetFieldName(), "NAME");

    // MasterGrid offers the grids that make no cycle: a follower of Grid1 is not offered to it.
    auto* Follower = new TOrvDBGrid(Form());
    Follower->SetName("Grid2");
    Follower->SetParent(Form());
    auto* Lone = new TOrvDBGrid(Form());
    Lone->SetName("Grid3");
    Lone->SetParent(Form());
    Follower->SetMasterGrid(Grid);
    Select(Grid);
    ASSERT_TRUE(Inspector()->SelectRow("MasterGrid"));
    ASSERT_TRUE(Inspector()->DropDown());
    EXPECT_EQ(Inspector()->DropDownItems(), (std::vector<std::string>{"Grid3"}));

    // A row without a list drops nothing.
    ASSERT_TRUE(Inspector()->SelectRow("Hint"));
    EXPECT_FALSE(Inspector()->DropDown());
}

TEST_F(DesignerTest, ImageIndexesShowTheirThumbnailsInTheListAndTheValueCell) {
    auto* Images = new TImageList(Form());
    Images->SetName("Images1");
    Images->SetWidth(16);
    Images->SetHeight(16);
    const TColor Colours[3] = {clRed, clLime, clBlue};
    for (TColor C : Colours) {
        TBitmap B;
        B.SetSize(16, 16);
        B.GetCanvas()->GetBrush()->SetColor(C);
        B.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
        Images->Add(&B);
    }
    Grid->SetTitleImages(Images);
    Grid->SetFillerIndex(1);
    Select(Grid);
    ASSERT_TRUE(Inspector()->SelectRow("FillerIndex"));
    ASSERT_TRUE(Inspector()->DropDown());
    const auto Items = Inspector()->DropDownItems();
    ASSERT_GE(Items.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(Items.begin(), Items.begin() + 4), (std::vector<std::string>{"0", "1", "2", "-2"}));
    // Each item tall enough for its picture, which the editor draws at its left.
    TListBox* List = Inspector()->ValueList();
    EXPECT_GE(List->GetItemHeight(), 20);
    for (int I = 0; I < 3; ++I) {
        const TRect R = List->ItemRect(I);
        EXPECT_GT(orvtest::CountPixels(List, Rect(R.Left + 2, R.Top + 2, R.Left + 18, R.Top + 18), Colours[I]), 200)
            << "item " << I;
    }
    orvtest::PressKey(VK_ESCAPE);
    EXPECT_FALSE(Inspector()->DroppedDown());
    // The value cell shows the thumbnail of the value (image 1, green) beside its text.
    TListBox* Rows = Inspector()->PropertyList();
    const TRect Row = Rows->ItemRect(Rows->GetItemIndex());
    EXPECT_GT(orvtest::CountPixels(Rows, Rect(Row.Left + 150, Row.Top, Row.Right, Row.Bottom), clLime), 100);
    EXPECT_EQ(orvtest::CountPixels(Rows, Rect(Row.Left + 150, Row.Top, Row.Right, Row.Bottom), clRed), 0);

    // Without an image list the index is plain text and has no values.
    Grid->SetTitleImages(nullptr);
    Select(Column0());
    ASSERT_TRUE(Inspector()->SelectRow("Title.ImageIndex"));
    ASSERT_TRUE(Inspector()->DropDown());
    EXPECT_TRUE(Inspector()->DropDownItems().empty());
}

TEST_F(DesignerTest, CategoriesAreTheRegisteredOnes) {
    Select(Grid);
    Inspector()->SetByCategory(true);
    const auto Rows = Inspector()->Rows();
    auto Count = [&](const std::string& Line) { return std::count(Rows.begin(), Rows.end(), Line); };
    for (const char* Category : {"-[Action]", "-[Database]", "-[Image]", "-[Layout]", "-[Visual]", "-[OrvDBGrid]"})
        EXPECT_EQ(Count(Category), 1) << Category;
    // A property stands under each of its categories: StretchMode under Action, Visual and OrvDBGrid.
    EXPECT_EQ(Count("StretchMode = False"), 3);
    // The order the package registered them in, the registered property in its category.
    const auto At = [&](const std::string& Line) { return std::find(Rows.begin(), Rows.end(), Line) - Rows.begin(); };
    EXPECT_LT(At("-[Action]"), At("-[Database]"));
    EXPECT_LT(At("-[Database]"), At("-[Image]"));
    EXPECT_GT(At("FillerIndex = -1"), At("-[Image]"));
    // A category closes and opens again.
    ASSERT_TRUE(Inspector()->Expand("Action", false));
    EXPECT_TRUE(HasRow("+[Action]"));
    const auto Closed = Inspector()->Rows();
    EXPECT_EQ(std::count(Closed.begin(), Closed.end(), "StretchMode = False"), 2);
    // A column's categories are the column's.
    Select(Column0());
    EXPECT_TRUE(HasRow("-[Localizable]"));
    EXPECT_FALSE(HasRow("-[Action]"));
}

TEST_F(DesignerTest, SubPropertiesAndSetElementsOpenAsRows) {
    Select(Grid);
    EXPECT_TRUE(HasRow("+Font = (TFont)"));
    ASSERT_TRUE(Inspector()->Expand("Font", true));
    EXPECT_TRUE(HasRow("-Font = (TFont)"));
    EXPECT_TRUE(HasRow("Font.Size = 8"));
    ASSERT_TRUE(Inspector()->Apply("Font.Size=12"));
    EXPECT_EQ(Grid->GetFont()->GetSize(), 12);
    EXPECT_TRUE(HasRow("Font.Size = 12"));
    ASSERT_TRUE(Inspector()->Expand("Options", true));
    EXPECT_TRUE(HasRow("Options.dgEditing = True"));
    EXPECT_TRUE(HasRow("Options.dgRowSelect = False"));
    // A column's title caption, reached through its dotted path while Title is closed.
    Select(Column0());
    ASSERT_TRUE(Inspector()->Apply("Title.Caption=City")) << Inspector()->Status();
    EXPECT_EQ(Column0()->GetTitle()->GetCaption(), "City");
    EXPECT_FALSE(Inspector()->Apply("Title.Nothing=1"));
    EXPECT_NE(Inspector()->Status().find("no property"), std::string::npos);
}

TEST_F(DesignerTest, TheNameRowRenamesAndRefusesBadNames) {
    Select(Grid);
    ASSERT_EQ(Inspector()->Rows().front(), "Name = Grid1");
    EXPECT_TRUE(Inspector()->Apply("Name=Customers"));
    EXPECT_EQ(Grid->GetName(), "Customers");
    const int Count = Session->Designer()->ModifiedCount();
    for (const char* Bad : {"DataSource1", "1st", "", "two words"}) {
        EXPECT_FALSE(Inspector()->Apply(std::string("Name=") + Bad)) << Bad;
        EXPECT_EQ(Grid->GetName(), "Customers") << Bad;
    }
    EXPECT_EQ(Session->Designer()->ModifiedCount(), Count);
}

// ---- Design surface --------------------------------------------------------------------------------------------

TEST_F(DesignerTest, ClicksSelectAndDragsMoveAndSize) {
    orvtest::Click(Form(), 500, 300);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Form1"});
    // A click on the grid selects it and does not move its record.
    Data->First();
    orvtest::Click(Form(), 100, 100);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Grid1"});
    EXPECT_EQ(Data->GetRecNo(), 1);
    const auto Handles = Session->Surface()->HandleRects();
    ASSERT_EQ(Handles.size(), 8u);
    EXPECT_EQ(orvtest::Pixel(Form(), Handles[4].Left + 2, Handles[4].Top + 2), clBlack);
    // Dragging the body moves, the bottom right handle sizes.
    const int Modified = Session->Designer()->ModifiedCount();
    orvtest::AdvanceTime(1000); // a press right after the click would be a double click
    orvtest::Drag(Form(), 100, 100, 130, 120);
    EXPECT_EQ(Grid->GetBoundsRect(), Bounds(40, 30, 300, 150));
    EXPECT_EQ(Session->Designer()->ModifiedCount(), Modified + 1);
    const TRect H = Session->Surface()->HandleRects()[4];
    orvtest::AdvanceTime(1000);
    orvtest::Drag(Form(), H.Left + 3, H.Top + 3, H.Left + 53, H.Top + 23);
    EXPECT_EQ(Grid->GetBoundsRect(), Bounds(40, 30, 350, 170));
    // A click without a move changes nothing.
    orvtest::AdvanceTime(1000);
    orvtest::Click(Form(), 100, 100);
    EXPECT_EQ(Grid->GetBoundsRect(), Bounds(40, 30, 350, 170));
    // Arrow keys: Ctrl moves a pixel, Shift sizes, Ctrl+Shift moves by 8.
    orvtest::Focus(Form());
    orvtest::PressKey(VK_RIGHT, {ssCtrl});
    orvtest::PressKey(VK_DOWN, {ssShift});
    orvtest::PressKey(VK_LEFT, {ssCtrl, ssShift});
    EXPECT_EQ(Grid->GetBoundsRect(), Bounds(33, 30, 350, 171));
    // Shift+click adds a component's icon to the selection.
    const TRect Icon = orvdesign::TDesignSurface::IconRect(Source);
    orvtest::AdvanceTime(1000);
    orvtest::Click(Form(), Icon.Left + 4, Icon.Top + 4, mbLeft, {ssShift});
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Grid1", "DataSource1"}));
}

TEST_F(DesignerTest, APaletteClickThenAFormClickDropsThere) {
    // The first drop shows, in front of the grid it overlaps (which is yellow, so that it cannot be mistaken).
    Grid->SetColor(clYellow);
    TToolButton* Button = Session->PaletteButton("TOrvDBGrid");
    ASSERT_NE(Button, nullptr);
    orvtest::Click(Button, 10, 10);
    orvtest::Click(Form(), 200, 100);
    TComponent* Added = Form()->FindComponent("OrvDBGrid1");
    ASSERT_NE(Added, nullptr);
    auto* New = static_cast<TOrvDBGrid*>(Added);
    EXPECT_EQ(New->GetLeft(), 200);
    EXPECT_EQ(New->GetTop(), 100);
    EXPECT_EQ(Selected(), std::vector<std::string>{"OrvDBGrid1"});
    EXPECT_EQ(Session->Surface()->ComponentAt({210, 110}), Added);
    EXPECT_EQ(orvtest::CountPixels(Form(), Rect(220, 130, 300, 150), clYellow), 0);
    EXPECT_GT(orvtest::CountPixels(Form(), Rect(220, 130, 300, 150), static_cast<TColor>(ColorToRGB(clWindow))), 1000);
    EXPECT_GT(orvtest::CountPixels(Form(), Rect(150, 130, 190, 150), clYellow), 400);
    // The next click selects again: one click, one component.
    orvtest::Click(Form(), 500, 380);
    EXPECT_EQ(Form()->FindComponent("OrvDBGrid2"), nullptr);
    // Non-visual components land as icons where clicked.
    orvtest::Click(Session->PaletteButton("TDataSource"), 10, 10);
    orvtest::Click(Form(), 40, 350);
    TComponent* Icon = Form()->FindComponent("DataSource3");
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(orvdesign::TDesignSurface::IconRect(Icon).Left, 40);
    EXPECT_EQ(Session->Surface()->ComponentAt({45, 355}), Icon);
}

TEST_F(DesignerTest, CopyAndPasteMakeAComponentBesideTheOriginal) {
    orvtest::Click(Form(), 100, 100);
    orvtest::Focus(Form());
    orvtest::PressKey('C', {ssCtrl});
    orvtest::PressKey('V', {ssCtrl});
    auto* Copy = dynamic_cast<TOrvDBGrid*>(Form()->FindComponent("OrvDBGrid1"));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->GetBoundsRect(), Bounds(18, 18, 300, 150));
    EXPECT_TRUE(Copy->ComponentState().Contains(csDesigning));
    EXPECT_EQ(Selected(), std::vector<std::string>{"OrvDBGrid1"});
    orvtest::PressKey(VK_DELETE);
    EXPECT_EQ(Form()->FindComponent("OrvDBGrid1"), nullptr);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Form1"});
}

TEST_F(DesignerTest, AFormKeepsItsOwnVisibleWhateverItsWindowDoes) {
    const std::string Shown = orvtest::TempDir() + "/shown.dfm", Closed = orvtest::TempDir() + "/closed.dfm";
    Session->SaveTo(Shown);
    Form()->Hide();
    Session->SaveTo(Closed);
    TMemoryStream A, B;
    A.LoadFromFile(Shown);
    B.LoadFromFile(Closed);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(A.Memory()), A.GetSize()),
              std::string(reinterpret_cast<const char*>(B.Memory()), B.GetSize()));
}

TEST_F(DesignerTest, ThePaletteShowsEveryCaptionWhole) {
    TBitmap Measure;
    for (const char* Class : {"TOrvDBGrid", "TOrvDBColumnsDialog", "TSQLiteDatabase", "TDataSource"}) {
        TToolButton* B = Session->PaletteButton(Class);
        ASSERT_NE(B, nullptr) << Class;
        EXPECT_GE(B->GetWidth(), Measure.GetCanvas()->TextWidth(std::string(Class).substr(1)) + 8) << Class;
        EXPECT_LE(B->GetLeft() + B->GetWidth(), Session->Palette()->GetClientWidth()) << Class;
    }
    // A package given twice is loaded once: its classes stand on the palette once.
    Session->LoadPackage(DCL_PACKAGE_PATH);
    EXPECT_EQ(GetPaletteClasses("Data Controls").size(), 2u);
}

TEST_F(DesignerTest, ClosingWithUnsavedChangesAsksFirst) {
    const std::string File = orvtest::TempDir() + "/asked.dfm";
    std::remove(File.c_str());
    EXPECT_TRUE(Session->ConfirmClose()) << "nothing changed yet";
    orvtest::Click(Form(), 100, 100);
    orvtest::Focus(Form());
    orvtest::PressKey(VK_RIGHT, {ssCtrl});
    ASSERT_TRUE(Session->Modified());
    // The question's buttons by name; Cancel keeps the form, Yes asks for a file and saves there.
    std::vector<std::string> Asked;
    std::string Answer = "Cancel";
    Application->OnModalShow = [&](TCustomForm* Dialog) {
        Asked.push_back(Dialog->GetName());
        if (Dialog->GetName() == "MessageDlg") {
            orvtest::Click(static_cast<TControl*>(Dialog->FindComponent(Answer)), 5, 5);
        } else {
            // The file dialog: type the name and press Enter.
            orvtest::TypeText(File);
            orvtest::PressKey(VK_RETURN);
        }
    };
    TForm* Before = Form();
    orvtest::PressKey('N', {ssCtrl});
    EXPECT_EQ(Asked, std::vector<std::string>{"MessageDlg"});
    EXPECT_EQ(Form(), Before) << "Cancel keeps the form";
    Answer = "Yes";
    Asked.clear();
    orvtest::PressKey('N', {ssCtrl});
    Application->OnModalShow = nullptr;
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_NE(Form(), Before) << "Yes saved it and made a new form";
    EXPECT_TRUE(std::filesystem::exists(File));
    EXPECT_FALSE(Session->Modified());
    EXPECT_EQ(Form()->ComponentCount(), 0);
}

TEST_F(DesignerTest, OpenReadsAFormOfTheSameNameAndABadFileKeepsTheCurrentOne) {
    const std::string Good = orvtest::TempDir() + "/open.dfm", Bad = orvtest::TempDir() + "/bad.dfm";
    Session->SaveTo(Good);
    {
        FILE* F = std::fopen(Bad.c_str(), "wb");
        std::fputs("TPF0 this is no form", F);
        std::fclose(F);
    }
    std::string Typed, Errors;
    Application->OnModalShow = [&](TCustomForm* Dialog) {
        if (Dialog->GetName() == "MessageDlg") {
            Errors += "error;";
            Dialog->SetModalResult(mrOk);
            return;
        }
        orvtest::TypeText(Typed);
        orvtest::PressKey(VK_RETURN);
    };
    TForm* Before = Form();
    orvtest::Focus(Form());
    Typed = Bad;
    orvtest::PressKey('O', {ssCtrl});
    EXPECT_EQ(Errors, "error;");
    EXPECT_EQ(Form(), Before);
    EXPECT_EQ(Form()->GetName(), "Form1");
    Typed = Good;
    orvtest::PressKey('O', {ssCtrl});
    Application->OnModalShow = nullptr;
    EXPECT_NE(Form(), Before);
    EXPECT_EQ(Form()->GetName(), "Form1");
    EXPECT_NE(Form()->FindComponent("Grid1"), nullptr);
    EXPECT_EQ(Session->FileName(), Good);
}

TEST_F(DesignerTest, ARightClickOffersTheVerbsAndTheEditCommands) {
    orvtest::Click(Form(), 100, 100, mbRight);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Grid1"});
    TPopupMenu* Menu = Session->Surface()->Menu();
    ASSERT_TRUE(Menu->IsShowing());
    std::vector<std::string> Captions;
    for (int I = 0; I < Menu->GetItems()->Count(); ++I) Captions.push_back(Menu->GetItems()->Items(I)->GetCaption());
    EXPECT_EQ(Captions, (std::vector<std::string>{"Orv-DBGrid Component", "-", "Co&lumns Editor...", "-", "Cu&t",
                                                  "&Copy", "&Paste", "&Delete", "-", "Bring to &Front",
                                                  "Send to &Back"}));
    // The verb runs the component's editor: the columns editor opens.
    const size_t Windows = DesignWindows().size();
    Menu->ChooseItem(2);
    orvtest::ProcessMessages();
    EXPECT_EQ(DesignWindows().size(), Windows + 1);
    // Send to Back puts a control behind the one it overlapped.
    auto* Front = new TOrvDBGrid(Form());
    Front->SetName("Grid2");
    Front->SetBounds(50, 50, 200, 100);
    Front->SetParent(Form());
    orvtest::AdvanceTime(1000);
    orvtest::Click(Form(), 100, 100, mbRight);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Grid2"});
    Menu->ChooseItem(Menu->GetItems()->Count() - 1);
    EXPECT_EQ(Session->Surface()->ComponentAt({100, 100}), Grid);
    // The Apps key pops the same menu up for the selection.
    orvtest::Focus(Form());
    orvtest::PressKey(VK_APPS);
    EXPECT_TRUE(Menu->IsShowing());
    Menu->CloseMenu();
}

TEST_F(DesignerTest, ClosingTheFormsWindowClosesTheFileAndLeavesANewForm) {
    TForm* Before = Form();
    InputWindowClose(Before->GetHandle());
    orvtest::ProcessMessages();
    ASSERT_NE(Form(), Before);
    EXPECT_EQ(Form()->GetName(), "Form1");
    EXPECT_EQ(Form()->ComponentCount(), 0);
    EXPECT_TRUE(Form()->GetVisible());
    EXPECT_EQ(Selected(), std::vector<std::string>{"Form1"});
}

TEST_F(DesignerTest, KeysAndTheWheelOnTheFormLeaveTheLiveDataAlone) {
    Data->First();
    orvtest::Click(Form(), 100, 100);
    orvtest::Focus(Form());
    for (WORD Key : {VK_DOWN, VK_NEXT, VK_END}) orvtest::PressKey(Key);
    orvtest::Wheel(Form(), 100, 100, -3);
    EXPECT_EQ(Data->GetRecNo(), 1);
    EXPECT_EQ(Grid->GetBoundsRect(), Bounds(10, 10, 300, 150));
    // A character typed there starts the value of the inspector's current row.
    orvtest::Char('x');
    EXPECT_TRUE(Inspector()->ValueLine()->Focused());
    EXPECT_EQ(Inspector()->ValueLine()->GetText(), "x");
}

} // namespace
