// What the dataset tells the grid through its data link beyond records: layout changes (a field's display width
// sizing its default column) and the request to focus a field; and the way back, a user's column width becoming
// the field's display width.
#include <gtest/gtest.h>

#include "runtime/OrvDBGrids.h"
#include "runtime/grid/GridFixture.h"
#include "support/Window.h"

namespace {

using orv::TOrvColumn;

class DataLinkLayoutTest : public orvtest::GridTest {
protected:
    void SetUp() override {
        Bind(5);
        orvtest::ProcessMessages();
    }
    TOrvColumn* Column(const char* Name) const { return Grid->FindColumn(Name); }
    int Raw(const char* Name) const { return Grid->DataToRawColumn(Column(Name)->GetIndex()); }
    host::TField* Field(const char* Name) const { return Data->FieldByName(Name); }
};

// A default column follows its field's display width each time it changes: the layout the dataset asks for does
// not pin the width it computes, and the grid's columns follow.
TEST_F(DataLinkLayoutTest, DefaultColumnsFollowTheFieldsDisplayWidth) {
    Grid->SetOptions(orv::OrvDBGridDefaultOptions + orv::dgTitleWidthOff); // the title does not widen the column
    TOrvColumn* City = Column("CITY");
    for (int Chars : {30, 3, 12}) {
        Field("CITY")->SetDisplayWidth(Chars);
        EXPECT_EQ(City->GetWidth(), City->DefaultWidth()) << Chars;
        EXPECT_EQ(Grid->GetColWidths(Raw("CITY")), City->GetWidth()) << Chars;
        EXPECT_FALSE(City->GetAssignedValues().Contains(orv::cvWidth)) << Chars;
    }
    Field("CITY")->SetDisplayWidth(30);
    const int Wide = City->GetWidth();
    Field("CITY")->SetDisplayWidth(3);
    EXPECT_LT(City->GetWidth(), Wide);
}

// Dragging a default column's title border is a width the user chose: it becomes the field's display width in
// characters, so a reopened dataset or another control shows the same width.
TEST_F(DataLinkLayoutTest, ResizingADefaultColumnWritesTheFieldsDisplayWidth) {
    const host::TRect Name = Grid->CellRect(Raw("NAME"), 0);
    const int Before = Field("NAME")->GetDisplayWidth();
    orvtest::Drag(Grid, Name.Right - 1, Name.Top + 3, Name.Right + 80, Name.Top + 3, 6);
    TOrvColumn* Column = this->Column("NAME");
    ASSERT_FALSE(Column->GetStored()); // a default column
    EXPECT_GT(Field("NAME")->GetDisplayWidth(), Before + 5);
    EXPECT_NEAR(Column->GetWidth(), Grid->GetColWidths(Raw("NAME")), 0);
    // Written in code, the same rounding: the nearest whole number of digits.
    Grid->SetOptions(orv::OrvDBGridDefaultOptions + orv::dgTitleWidthOff);
    Field("NAME")->SetDisplayWidth(7);
    const int Seven = Column->DefaultWidth();
    Field("NAME")->SetDisplayWidth(8);
    const int Digit = Column->DefaultWidth() - Seven;
    ASSERT_GT(Digit, 2);
    for (int Extra : {0, Digit / 2 - 1, -(Digit / 2) + 1}) {
        Column->SetWidth(Seven + Extra);
        EXPECT_EQ(Field("NAME")->GetDisplayWidth(), 7) << Extra;
    }
    Column->SetWidth(Seven + Digit);
    EXPECT_EQ(Field("NAME")->GetDisplayWidth(), 8);
    Column->SetWidth(Seven);
    Column->SetWidth(-5); // refused widths leave the field alone
    EXPECT_EQ(Field("NAME")->GetDisplayWidth(), 7);
    // A customised column keeps its width to itself.
    Grid->GetColumns()->SetState(orv::csCustomized);
    this->Column("NAME")->SetWidth(200);
    EXPECT_EQ(Field("NAME")->GetDisplayWidth(), 7);
}

// A field that asks for the focus (a required field left empty at Post) takes the grid's focus to its column and
// opens the editor there; a field the grid does not show is left to other controls.
TEST_F(DataLinkLayoutTest, FocusControlSelectsTheFieldsColumnAndOpensTheEditor) {
    Field("CITY")->SetRequired(true);
    Data->Edit();
    Field("CITY")->Clear();
    EXPECT_THROW(Data->Post(), host::EDatabaseError);
    EXPECT_EQ(Grid->GetSelectedField(), Field("CITY"));
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Focused()); // the editor has the focus
    Data->Cancel();

    Grid->GetColumns()->SetState(orv::csCustomized);
    delete Column("AMOUNT");
    Grid->SetSelectedIndex(0);
    Grid->SetEditorMode(false);
    host::TField* Amount = Field("AMOUNT");
    Amount->FocusControl();
    EXPECT_EQ(Grid->GetSelectedIndex(), 0);
    EXPECT_FALSE(Grid->GetEditorMode());
}

} // namespace
