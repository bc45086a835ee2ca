// The in-place editor as a user meets it, on a SQLite file read back after each change: the pick list and the
// data list of a lookup column chosen by keys and by a press-drag-release from the button, value cycling with the
// keypad's + and -, clearing with Delete, the automatic drop-down, the list's height, the painted button and list,
// and the popup editor of a nested dataset field. Built against both grid libraries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/DBCtrls.h"
#include "host/db/MemDataSet.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/grid/DBGridInplaceEdit.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

using namespace orv;
using orvtest::PressKey;

namespace {

host::TColor Screen(host::TColor C) {
    return static_cast<host::TColor>(host::ColorToRGB(C));
}

// The PEOPLE table of a SQLite file (ID, NAME, CITY = City<i mod 3>, NOTE; five records) in a focused grid. The
// CITY column stores City0..City2 and shows Oslo, Lima, Rome; CITYNAME looks CITY up in a table of cities.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvtest::AdvanceTime(1000);
        File = orvtest::MakePeopleFile(Dir);
        Cities = new host::TMemDataSet(Form.Form());
        Cities->GetFieldDefs()->Add("CODE", host::ftString, 10);
        Cities->GetFieldDefs()->Add("TITLE", host::ftString, 20);
        Cities->CreateDataSet();
        for (int I = 0; I < 3; ++I) Cities->AppendRecord({"City" + std::to_string(I), Titles[I]});
        Cities->First();

        Table = new host::TSQLiteTable(Form.Form());
        Table->SetFileName(File);
        Table->SetTableName("PEOPLE");
        Table->UpdateFieldDefs();
        for (int I = 0; I < Table->GetFieldDefs()->Count(); ++I)
            Table->GetFieldDefs()->Items(I)->CreateField(Form.Form());
        auto* Look = new host::TStringField(Form.Form());
        Look->SetFieldName("CITYNAME");
        Look->SetSize(20);
        Look->SetFieldKind(host::fkLookup);
        Look->SetKeyFields("CITY");
        Look->SetLookupDataSet(Cities);
        Look->SetLookupKeyFields("CODE");
        Look->SetLookupResultField("TITLE");
        Look->SetDataSet(Table);
        Table->Open();

        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Table);
        Grid = Form.Add<TOrvDBGrid>();
        Grid->SetDataSource(Source);
        TOrvColumn* City = Col("CITY");
        for (const char* S : {"City0", "City1", "City2"}) City->GetPickList()->Add(S);
        for (const char* S : Titles) City->GetPickText()->Add(S);
        orvtest::Focus(Grid);
        orvtest::ProcessMessages();
    }

    TOrvColumn* Col(const std::string& Field) { return Grid->FindColumn(Field); }
    TDBGridInplaceEdit* Editor() const { return dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()); }
    // The current cell on Field's column, the editor opened with F2.
    TDBGridInplaceEdit* Open(const std::string& Field) {
        Grid->SetSelectedIndex(Col(Field)->GetIndex());
        PressKey(host::VK_F2);
        TDBGridInplaceEdit* E = Editor();
        return E != nullptr && E->GetVisible() ? E : nullptr;
    }
    host::TCustomListBox* PickList() const { return dynamic_cast<host::TCustomListBox*>(Editor()->GetCurrentList()); }
    std::string City() const { return Table->FieldByName("CITY")->GetAsString(); }
    // Leaves the row (which posts it) and reads record Id's CITY back from the file.
    std::string PostedCity(int Id) {
        PressKey(host::VK_DOWN);
        EXPECT_EQ(Table->GetState(), host::dsBrowse);
        host::TSQLiteTable Check(nullptr);
        Check.SetFileName(File);
        Check.SetTableName("PEOPLE");
        Check.Open();
        EXPECT_TRUE(Check.Locate("ID", host::Variant(Id), {}));
        return Check.FieldByName("CITY")->GetAsString();
    }
    // Press on the editor's button, drag to screen point Target (over the open list) and release there on Over.
    void PressDragRelease(host::TControl* Over, host::TPoint Target) {
        const host::TRect B = Editor()->ButtonRect();
        orvtest::MouseDown(Editor(), B.Left + 3, B.Top + 3);
        ASSERT_TRUE(Editor()->IsListOpen());
        const host::TPoint InEditor = Editor()->ScreenToClient(Target);
        orvtest::MouseMove(Editor(), InEditor.X, InEditor.Y);
        const host::TPoint InOver = Over->ScreenToClient(Target);
        orvtest::MouseUp(Over, InOver.X, InOver.Y);
    }

    const char* Titles[3] = {"Oslo", "Lima", "Rome"};
    class orvtest::TempDir Dir; // the class, not the function of support/Window.h
    std::string File;
    orvtest::TestForm Form{600, 300};
    host::TMemDataSet* Cities = nullptr;
    host::TSQLiteTable* Table = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
};

TEST_F(EditorTest, PickListChosenByKeysStoresTheCodeOfTheShownText) {
    TDBGridInplaceEdit* E = Open("CITY");
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->GetText(), "Lima");
    PressKey(host::VK_DOWN, {host::ssAlt});
    ASSERT_TRUE(E->IsListOpen());
    host::TCustomListBox* List = PickList();
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->Count(), 3);
    EXPECT_EQ(List->GetItemIndex(), 1) << "the editor's text is selected";
    EXPECT_TRUE(E->Focused()) << "the focus stays in the editor";
    PressKey(host::VK_DOWN);
    PressKey(host::VK_RETURN);
    EXPECT_FALSE(E->IsListOpen());
    EXPECT_EQ(City(), "City2");
    EXPECT_EQ(E->GetText(), "Rome");
    // Enter reaches the grid too, which closes the editor; F2 opens it, a second F2 the list, Esc closes it
    // without a change.
    EXPECT_FALSE(Grid->GetEditorMode());
    PressKey(host::VK_F2);
    PressKey(host::VK_F2);
    ASSERT_TRUE(E->IsListOpen());
    PressKey(host::VK_UP);
    PressKey(host::VK_ESCAPE);
    EXPECT_FALSE(E->IsListOpen());
    EXPECT_EQ(City(), "City2");
    EXPECT_EQ(PostedCity(1), "City2");
}

TEST_F(EditorTest, PickListChosenByPressDragAndReleaseOnAnEntry) {
    ASSERT_NE(Open("CITY"), nullptr);
    const host::TRect B = Editor()->ButtonRect();
    ASSERT_FALSE(B.IsEmpty());
    // Released outside the list: closed, nothing written.
    {
        orvtest::MouseDown(Editor(), B.Left + 3, B.Top + 3);
        ASSERT_TRUE(Editor()->IsListOpen());
        host::TCustomListBox* List = PickList();
        const host::TRect Item = List->ItemRect(0);
        const host::TPoint In = Editor()->ScreenToClient(List->ClientToScreen({Item.Left + 5, Item.Top + 2}));
        orvtest::MouseMove(Editor(), In.X, In.Y);
        orvtest::MouseUp(List, List->GetWidth() + 40, Item.Top + 2);
        EXPECT_FALSE(Editor()->IsListOpen());
        EXPECT_EQ(City(), "City1");
    }
    orvtest::AdvanceTime(1000);
    host::TCustomListBox* List = PickList();
    const host::TRect First = List->ItemRect(0);
    PressDragRelease(List, List->ClientToScreen({First.Left + 5, First.Top + 2}));
    EXPECT_FALSE(Editor()->IsListOpen());
    EXPECT_EQ(City(), "City0");
    EXPECT_EQ(PostedCity(1), "City0");
}

// Alt+Down is the list's key only in the open editor; on the grid it is the Down key.
TEST_F(EditorTest, AltDownOpensTheListInTheEditorAndMovesDownOnTheGrid) {
    Grid->SetOptions(Grid->GetOptions() + dgMultiSelect);
    Grid->SetSelectedIndex(Col("CITY")->GetIndex());
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    ASSERT_EQ(Table->GetRecNo(), 1);
    PressKey(host::VK_DOWN, {host::ssAlt});
    EXPECT_EQ(Table->GetRecNo(), 2);
    EXPECT_EQ(Grid->SelectedRows()->GetCount(), 0);
    EXPECT_FALSE(Grid->GetEditorMode());
    PressKey(host::VK_F2);
    ASSERT_TRUE(Editor()->GetVisible());
    PressKey(host::VK_DOWN, {host::ssAlt});
    EXPECT_TRUE(Editor()->IsListOpen());
    EXPECT_EQ(Table->GetRecNo(), 2);
    PressKey(host::VK_DOWN, {host::ssAlt});
    EXPECT_FALSE(Editor()->IsListOpen());
    EXPECT_EQ(Table->GetRecNo(), 2);
}

TEST_F(EditorTest, PickListHighlightFollowsThePointerAndAClickPicksIt) {
    TDBGridInplaceEdit* E = Open("CITY");
    ASSERT_NE(E, nullptr);
    PressKey(host::VK_DOWN, {host::ssAlt});
    host::TCustomListBox* List = PickList();
    ASSERT_EQ(List->GetItemIndex(), 1);
    const host::TRect Last = List->ItemRect(2);
    orvtest::MouseMove(List, Last.Left + 5, Last.Top + 3);
    EXPECT_EQ(List->GetItemIndex(), 2);
    EXPECT_EQ(orvtest::Pixel(List, Last.Right - 2, Last.Top + 1), Screen(host::clHighlight));
    const host::TRect First = List->ItemRect(0);
    EXPECT_NE(orvtest::Pixel(List, First.Right - 2, First.Top + 1), Screen(host::clHighlight));
    orvtest::Click(List, First.Left + 5, First.Top + 3);
    EXPECT_FALSE(E->IsListOpen());
    EXPECT_EQ(City(), "City0");
}

TEST_F(EditorTest, DataListChosenByKeysAndByMouseWritesTheKeyField) {
    TDBGridInplaceEdit* E = Open("CITYNAME");
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->GetText(), "Lima");
    PressKey(host::VK_DOWN, {host::ssAlt});
    ASSERT_TRUE(E->IsListOpen());
    ASSERT_TRUE(E->DataListActive());
    host::TPopupDataList* List = E->GetLookupList();
    EXPECT_EQ(List->GetKeyValue().AsString(), "City1");
    PressKey(host::VK_DOWN);
    PressKey(host::VK_RETURN);
    EXPECT_FALSE(E->IsListOpen());
    EXPECT_EQ(City(), "City2");
    EXPECT_EQ(List->GetListSource(), nullptr) << "the list lets go of the lookup dataset when it closes";
    // By mouse: the first row.
    PressKey(host::VK_F2);
    ASSERT_TRUE(E->GetVisible());
    orvtest::AdvanceTime(1000);
    const host::TRect B = E->ButtonRect();
    orvtest::MouseDown(E, B.Left + 3, B.Top + 3);
    ASSERT_TRUE(E->IsListOpen());
    const host::TRect Row = List->RowRect(0);
    const host::TPoint Target = List->ClientToScreen({Row.Left + 5, Row.Top + 2});
    const host::TPoint InEditor = E->ScreenToClient(Target);
    orvtest::MouseMove(E, InEditor.X, InEditor.Y);
    orvtest::MouseUp(List, Row.Left + 5, Row.Top + 2);
    EXPECT_FALSE(E->IsListOpen());
    EXPECT_EQ(City(), "City0");
    EXPECT_TRUE(E->GetVisible());
    EXPECT_EQ(E->GetText(), "Oslo") << "the open editor shows the chosen city at once";
    EXPECT_EQ(PostedCity(1), "City0");
}

TEST_F(EditorTest, KeypadPlusAndMinusCycleWithWrapAroundAndTypeNothing) {
    struct Step {
        host::WORD Key;
        const char* Want;
    };
    const Step PickSteps[] = {{host::VK_ADD, "City2"}, {host::VK_ADD, "City0"}, {host::VK_SUBTRACT, "City2"},
                              {host::VK_SUBTRACT, "City1"}, {host::VK_SUBTRACT, "City0"},
                              {host::VK_SUBTRACT, "City2"}};
    for (const char* Field : {"CITY", "CITYNAME"}) {
        TDBGridInplaceEdit* E = Open(Field);
        ASSERT_NE(E, nullptr) << Field;
        ASSERT_EQ(City(), "City1");
        for (const Step& S : PickSteps) {
            PressKey(S.Key);
            EXPECT_EQ(City(), S.Want) << Field;
            EXPECT_EQ(E->GetText(), Titles[S.Want[4] - '0']) << Field << ": the editor follows the value";
            EXPECT_EQ(E->GetText().find_first_of("+-"), std::string::npos) << Field << ": " << E->GetText();
            EXPECT_EQ(E->GetSelText(), E->GetText()) << Field;
        }
        PressKey(host::VK_ESCAPE); // the record as it was
        PressKey(host::VK_ESCAPE);
        ASSERT_EQ(Table->GetState(), host::dsBrowse);
    }
    // A value in no list steps to the first entry forwards and to the last backwards.
    Table->Edit();
    Table->FieldByName("CITY")->SetAsString("Nowhere");
    TDBGridInplaceEdit* E = Open("CITY");
    ASSERT_NE(E, nullptr);
    PressKey(host::VK_ADD);
    EXPECT_EQ(City(), "City0");
    Table->FieldByName("CITY")->SetAsString("Nowhere");
    PressKey(host::VK_SUBTRACT);
    EXPECT_EQ(City(), "City2");
    // Without loSelectNextValue the keys type.
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    Col("CITY")->SetListOptions({loAllowClearValue});
    E = Open("CITY");
    ASSERT_NE(E, nullptr);
    PressKey('A', {host::ssCtrl});
    PressKey(host::VK_ADD);
    EXPECT_EQ(E->GetText(), "+");
}

TEST_F(EditorTest, DeleteClearsALookupAlwaysAndAPickListOnlyWhenDropDownOnly) {
    // Lookup, whole text selected: the key is cleared.
    TDBGridInplaceEdit* E = Open("CITYNAME");
    ASSERT_NE(E, nullptr);
    PressKey('A', {host::ssCtrl});
    ASSERT_EQ(E->GetSelText(), "Lima");
    PressKey(host::VK_DELETE);
    EXPECT_TRUE(Table->FieldByName("CITY")->IsNull() || City().empty());
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    ASSERT_EQ(City(), "City1");
    // Lookup, part of the text selected: no clearing.
    E = Open("CITYNAME");
    PressKey(host::VK_END);
    PressKey(host::VK_LEFT, {host::ssShift});
    PressKey(host::VK_DELETE);
    EXPECT_EQ(City(), "City1");
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    // A pick list without poDropDownList: Delete edits the text, the field keeps its value.
    E = Open("CITY");
    PressKey('A', {host::ssCtrl});
    PressKey(host::VK_DELETE);
    EXPECT_EQ(E->GetText(), "");
    EXPECT_EQ(City(), "City1");
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    // With poDropDownList the editor is read-only and Delete clears the value.
    Col("CITY")->SetPickOptions(Col("CITY")->GetPickOptions() + poDropDownList);
    E = Open("CITY");
    EXPECT_TRUE(E->GetReadOnly());
    PressKey('A', {host::ssCtrl});
    PressKey(host::VK_DELETE);
    EXPECT_EQ(City(), "");
    EXPECT_EQ(PostedCity(1), "");
}

TEST_F(EditorTest, AutoDropDownOpensOncePerCell) {
    Col("CITY")->SetListOptions(Col("CITY")->GetListOptions() + loAutoDropDown);
    TDBGridInplaceEdit* E = Open("CITY");
    ASSERT_NE(E, nullptr);
    EXPECT_TRUE(E->IsListOpen()) << "dropped on entering the cell";
    PressKey(host::VK_ESCAPE);
    EXPECT_FALSE(E->IsListOpen());
    Grid->InvalidateEditor(); // reloaded on the same cell: stays closed
    orvtest::ProcessMessages();
    EXPECT_FALSE(E->IsListOpen());
    // The editor closed by Enter and opened again drops it again.
    PressKey(host::VK_RETURN);
    ASSERT_FALSE(Grid->GetEditorMode());
    PressKey(host::VK_F2);
    EXPECT_TRUE(E->IsListOpen());
    PressKey(host::VK_ESCAPE);
    // Another cell of the column drops it too.
    Table->Next();
    Grid->ShowEditor();
    orvtest::ProcessMessages();
    EXPECT_TRUE(Editor()->IsListOpen());
}

TEST_F(EditorTest, ListHeightFollowsTheEntriesUpToDropDownRows) {
    struct Case {
        int Entries;
        int Rows;
    } Cases[] = {{3, 3}, {20, 7}};
    for (const Case& C : Cases) {
        TOrvColumn* Column = Col("CITY");
        Column->GetPickText()->Clear();
        Column->GetPickList()->Clear();
        for (int I = 0; I < C.Entries; ++I) Column->GetPickList()->Add("City" + std::to_string(I));
        Column->SetDropDownRows(7);
        TDBGridInplaceEdit* E = Open("CITY");
        ASSERT_NE(E, nullptr);
        PressKey(host::VK_DOWN, {host::ssAlt});
        ASSERT_TRUE(E->IsListOpen());
        host::TCustomListBox* List = PickList();
        EXPECT_EQ(List->GetHeight(), C.Rows * List->GetItemHeight() + 4) << C.Entries;
        EXPECT_EQ(List->GetBoundsRect().Top, E->ClientToScreen({0, E->GetHeight()}).Y) << "under the cell";
        PressKey(host::VK_ESCAPE);
        PressKey(host::VK_ESCAPE);
    }
}

TEST_F(EditorTest, ListsLongerThanTheirRowsScrollByWheelBarAndKeysAndStayOpen) {
    // Three entries in two rows, in both kinds of list. The wheel reaches the focused editor, as it does in a window.
    for (const char* Field : {"CITY", "CITYNAME"}) {
        Col(Field)->SetDropDownRows(2);
        TDBGridInplaceEdit* E = Open(Field);
        ASSERT_NE(E, nullptr) << Field;
        PressKey(host::VK_DOWN, {host::ssAlt});
        ASSERT_TRUE(E->IsListOpen()) << Field;
        host::TWinControl* List = E->GetCurrentList();
        auto* Pick = dynamic_cast<host::TCustomListBox*>(List);
        host::TPopupDataList* Data = E->DataListActive() ? E->GetLookupList() : nullptr;
        ASSERT_TRUE(Pick || Data) << Field;
        // The first row shown, and the data list's choice.
        auto Shown = [&] {
            return Pick ? Pick->GetItems()->Get(Pick->GetTopIndex()) : Data->GetRowText(0) + "|" + Data->GetKeyValue().AsString();
        };
        EXPECT_TRUE(host::IsScrollBarVisible(List->GetHandle(), host::SB_VERT)) << Field;
        PressKey(host::VK_HOME);
        const std::string AtTop = Shown();
        const int Rec = Table->GetRecNo();
        // The bar's lower arrow, then its upper one.
        const int BarX = List->GetClientWidth() + 4;
        orvtest::Click(List, BarX, List->GetClientHeight() - 4);
        EXPECT_TRUE(E->IsListOpen()) << Field;
        const std::string Scrolled = Shown();
        EXPECT_NE(Scrolled, AtTop) << Field << ": the bar's arrow scrolls";
        orvtest::Click(List, BarX, 3);
        EXPECT_EQ(Shown(), AtTop) << Field;
        orvtest::Wheel(List, 5, 5, -1);
        EXPECT_TRUE(E->IsListOpen()) << Field << ": the wheel over the list keeps it open";
        EXPECT_EQ(Table->GetRecNo(), Rec) << Field << ": and leaves the record where it is";
        EXPECT_NE(Shown(), AtTop) << Field << ": and goes down the list";
        // Keys move the choice, which the list keeps in view.
        PressKey(host::VK_END);
        PressKey(host::VK_RETURN);
        EXPECT_EQ(City(), "City2") << Field;
        EXPECT_EQ(Table->GetRecNo(), Rec) << Field;
        PressKey(host::VK_ESCAPE);
        PressKey(host::VK_ESCAPE);
    }
}

TEST_F(EditorTest, EllipsisButtonAndOpenListArePainted) {
    Col("NOTE")->SetButtonStyle(cbsEllipsis);
    int Clicks = 0;
    Grid->OnEditButtonClick = [&](host::TObject*) { ++Clicks; };
    TDBGridInplaceEdit* E = Open("NOTE");
    ASSERT_NE(E, nullptr);
    const host::TRect B = E->ButtonRect();
    ASSERT_FALSE(B.IsEmpty());
    EXPECT_EQ(B.Right, E->GetClientWidth());
    const int Size = B.Right - B.Left;
    const int D = Size <= 7 ? 1 : Size / 8;
    const host::TPoint Middle{B.Left + (B.Right - B.Left) / 2 - 1, B.Top + (B.Bottom - B.Top) / 2 - 1};
    for (int I = -1; I <= 1; ++I)
        EXPECT_EQ(orvtest::Pixel(E, Middle.X + I * 2 * D, Middle.Y), Screen(host::clBlack)) << "square " << I;
    EXPECT_EQ(orvtest::Pixel(E, Middle.X + D, Middle.Y), Screen(host::clBtnFace)) << "gap between squares";
    EXPECT_EQ(orvtest::CountPixels(E, host::TRect{0, 0, B.Left, B.Bottom}, Screen(host::clBtnFace)), 0);
    orvtest::Click(E, B.Left + 3, B.Top + 3);
    EXPECT_EQ(Clicks, 1);
    orvtest::AdvanceTime(1000);
    orvtest::DoubleClick(E, B.Left + 3, B.Top + 3);
    EXPECT_EQ(Clicks, 2) << "a double click on the button clicks once, does nothing more";
    PressKey(host::VK_RETURN, {host::ssCtrl});
    EXPECT_EQ(Clicks, 3);
    PressKey(host::VK_ESCAPE);
    // The open pick list shows its selected entry in the highlight colour.
    TDBGridInplaceEdit* P = Open("CITY");
    ASSERT_NE(P, nullptr);
    PressKey(host::VK_DOWN, {host::ssAlt});
    host::TCustomListBox* List = PickList();
    const host::TRect Selected = List->ItemRect(1), Other = List->ItemRect(0);
    EXPECT_EQ(orvtest::Pixel(List, Selected.Right - 3, (Selected.Top + Selected.Bottom) / 2),
              Screen(host::clHighlight));
    EXPECT_EQ(orvtest::Pixel(List, Other.Right - 3, (Other.Top + Other.Bottom) / 2), Screen(List->GetColor()));
}

TEST_F(EditorTest, DoubleClickInTheTextStepsToTheNextValue) {
    TDBGridInplaceEdit* E = Open("CITY");
    ASSERT_NE(E, nullptr);
    orvtest::AdvanceTime(1000);
    orvtest::DoubleClick(E, 5, E->GetHeight() / 2);
    EXPECT_EQ(City(), "City2");
}

// A grid on records with a nested dataset field; the ellipsis button opens one popup grid of the nested records.
TEST(PopupEditorTest, OpensOnceAndASecondClickBringsTheSameWindowBack) {
    orvtest::AdvanceTime(1000);
    orvtest::TestForm Form(600, 300);
    std::unique_ptr<host::TMemDataSet> Data = orvtest::MakeNestedDataSet(3, Form.Form());
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Data.get());
    auto* Grid = Form.Add<TOrvDBGrid>();
    Grid->SetDataSource(Source);
    orvtest::Focus(Grid);
    TOrvColumn* Lines = Grid->FindColumn("LINES");
    ASSERT_NE(Lines, nullptr);
    Lines->SetButtonStyle(cbsEllipsis);
    Grid->SetSelectedIndex(Lines->GetIndex());
    PressKey(host::VK_F2);
    auto* E = dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor());
    ASSERT_NE(E, nullptr);
    auto Popups = [&] {
        std::vector<TOrvCustomDBGrid*> Found;
        for (int I = 0; I < Grid->ComponentCount(); ++I)
            if (auto* G = dynamic_cast<TOrvCustomDBGrid*>(Grid->Components(I))) Found.push_back(G);
        return Found;
    };
    const host::TRect B = E->ButtonRect();
    orvtest::Click(E, B.Left + 3, B.Top + 3);
    ASSERT_EQ(Popups().size(), 1u);
    TOrvCustomDBGrid* Popup = Popups()[0];
    host::TDataSet* Nested = dynamic_cast<host::TDataSetField*>(Lines->GetField())->GetNestedDataSet();
    EXPECT_EQ(Popup->GetDataSource()->GetDataSet(), Nested);
    ASSERT_NE(Popup->GetParent(), nullptr);
    EXPECT_TRUE(Popup->GetParent()->GetVisible());
    EXPECT_FALSE(Popup->GetOptions().Contains(dgTitleButtons));
    // Closed by the user, then clicked again: the same window comes back.
    dynamic_cast<host::TCustomForm*>(Popup->GetParent())->Hide();
    orvtest::Focus(Grid);
    PressKey(host::VK_F2);
    orvtest::AdvanceTime(1000);
    orvtest::Click(E, B.Left + 3, B.Top + 3);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0], Popup);
    EXPECT_TRUE(Popup->GetParent()->GetVisible());
}

} // namespace
