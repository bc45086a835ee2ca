// Clicks on column titles, delivered as mouse messages: the marker cycle under each combination of the marker
// options, the title button that must be released on its title, header bands, the nine-column limit, and the
// order of the events a click fires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SortFixture.h"

using namespace orv;
using orvtest::SortTest;

namespace {

struct ClickStep {
    const char* Click;   // column name, "^" in front for a click with Ctrl
    const char* Order;   // OrderFields after the click
    const char* Indexes; // MarkerIndex of ID, NAME, CITY, AMOUNT after the click
};

struct ClickCase {
    const char* Name;
    TOrvDBGridOptions Add, Remove;
    std::vector<ClickStep> Steps;
};

const std::vector<ClickCase> ClickCases = {
    {"PlainClicksMakeTheOnlySortColumn",
     {},
     {},
     {{"NAME", "NAME", "-1 2 -1 -1"},
      {"NAME", "NAME DESC", "-1 3 -1 -1"},
      {"NAME", "NAME", "-1 2 -1 -1"},
      {"CITY", "CITY", "-1 -1 2 -1"}}},
    {"CtrlClicksBuildAndTrimAnOrder",
     {},
     {},
     {{"NAME", "NAME", "-1 2 -1 -1"},
      {"^CITY", "NAME,CITY", "-1 2 4 -1"},
      {"^ID", "NAME,CITY,ID", "6 2 4 -1"},
      {"^CITY", "NAME,CITY DESC,ID", "6 2 5 -1"},
      {"^CITY", "NAME,CITY,ID", "6 2 4 -1"},
      {"^ID", "NAME,CITY,ID DESC", "7 2 4 -1"},
      {"^ID", "NAME,CITY", "-1 2 4 -1"}, // the last of several leaves on its descending click
      {"^NAME", "NAME DESC,CITY", "-1 3 4 -1"},
      {"^NAME", "NAME,CITY", "-1 2 4 -1"}, // the primary column never leaves
      {"^CITY", "NAME,CITY DESC", "-1 2 5 -1"},
      {"CITY", "CITY", "-1 -1 2 -1"}}}, // a plain click on a descending column: alone, ascending
    {"CtrlClicksOnTheOnlyColumnNeverRemoveIt",
     {},
     {},
     {{"^NAME", "NAME", "-1 2 -1 -1"}, {"^NAME", "NAME DESC", "-1 3 -1 -1"}, {"^NAME", "NAME", "-1 2 -1 -1"}}},
    {"AscendOnlyNeverDescends",
     {dgMarkerAscendOnly},
     {},
     {{"NAME", "NAME", "-1 2 -1 -1"},
      {"NAME", "NAME", "-1 2 -1 -1"},
      {"^CITY", "NAME,CITY", "-1 2 4 -1"},
      {"^NAME", "NAME,CITY", "-1 2 4 -1"},
      {"^CITY", "NAME", "-1 2 -1 -1"}}},
    {"AutoSwitchKeepsOneColumnWithPlainArrows",
     {dgMarkerAutoSwitch},
     {},
     {{"NAME", "NAME", "-1 0 -1 -1"},
      {"^CITY", "CITY", "-1 -1 0 -1"},
      {"CITY", "CITY DESC", "-1 -1 1 -1"},
      {"^CITY", "CITY", "-1 -1 0 -1"}}},
    {"WithoutAutoToggleClicksLeaveMarkers", {}, {dgMarkerAutoToggle}, {{"NAME", "", "-1 -1 -1 -1"}}},
    {"WithoutTitleButtonsAReleaseOverATitleClicks",
     {},
     {dgTitleButtons},
     {{"NAME", "NAME", "-1 2 -1 -1"}, {"^CITY", "NAME,CITY", "-1 2 4 -1"}, {"NAME", "NAME DESC", "-1 3 -1 -1"}}},
};

} // namespace

TEST_F(SortTest, ClickCycleUnderEachOptionCombination) {
    for (const ClickCase& Case : ClickCases) {
        SCOPED_TRACE(Case.Name);
        Grid->SetOrderFields("");
        Grid->SetOptions((OrvDBGridDefaultOptions + Case.Add) - Case.Remove);
        std::vector<TOrvColumn*> Clicked;
        Grid->OnTitleClick = [&](TOrvColumn* Column) { Clicked.push_back(Column); };
        for (const ClickStep& Step : Case.Steps) {
            SCOPED_TRACE(Step.Click);
            const std::string Before = Grid->GetOrderFields();
            const size_t ChangesBefore = Changes.size();
            Clicked.clear();
            ClickTitle(Step.Click);
            EXPECT_EQ(Grid->GetOrderFields(), Step.Order);
            EXPECT_EQ(MarkerIndexes(), Step.Indexes);
            const std::string Name = Step.Click[0] == '^' ? Step.Click + 1 : Step.Click;
            EXPECT_EQ(Clicked, std::vector<TOrvColumn*>{Col(Name)}) << "OnTitleClick once, with the column";
            // OnOrderChanged fires once exactly when the text changed.
            ASSERT_EQ(Changes.size(), ChangesBefore + (Before != Step.Order ? 1 : 0));
            if (Before != Step.Order) {
                EXPECT_EQ(Changes.back(), Step.Order);
            }
        }
    }
}

TEST_F(SortTest, AClickFiresMouseUpThenTheOrderChangeThenTitleClick) {
    std::vector<std::string> Events;
    Grid->OnMouseDown = [&](host::TObject*, host::TMouseButton, host::TShiftState, int, int) {
        Events.push_back("down");
    };
    Grid->OnMouseUp = [&](host::TObject*, host::TMouseButton, host::TShiftState, int, int) { Events.push_back("up"); };
    Grid->OnOrderChanged = [&](host::TObject*) { Events.push_back("order " + Grid->GetOrderFields()); };
    Grid->OnTitleClick = [&](TOrvColumn* Column) { Events.push_back("title " + Column->GetFieldName()); };
    ClickTitle("CITY");
    // A held title button takes the press itself: no OnMouseDown.
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "order CITY", "title CITY"}));

    // A title whose AutoToggle is off keeps its marker, and its click still reaches OnTitleClick.
    Events.clear();
    Col("NAME")->GetTitle()->SetAutoToggle(false);
    ClickTitle("NAME");
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "title NAME"}));
    EXPECT_EQ(Grid->GetOrderFields(), "CITY");
}

TEST_F(SortTest, AHeldTitleClicksOnlyWhenReleasedOverIt) {
    std::vector<TOrvColumn*> Clicked;
    Grid->OnTitleClick = [&](TOrvColumn* Column) { Clicked.push_back(Column); };
    const host::TRect T = TitleRect("NAME");
    const int X = (T.Left + T.Right) / 2, Y = (T.Top + T.Bottom) / 2;
    const int DataY = T.Bottom + Grid->GetRowHeight() / 2;
    // A press long after the last one (not a double click).
    auto Press = [&](int PX, int PY) {
        orvtest::AdvanceTime(1000);
        orvtest::MouseDown(Grid, PX, PY);
    };

    // Pressed, moved down into the data rows and released there: no click.
    Press(X, Y);
    orvtest::MouseMove(Grid, X, DataY);
    orvtest::MouseUp(Grid, X, DataY);
    EXPECT_TRUE(Clicked.empty());
    EXPECT_EQ(Grid->GetOrderFields(), "");

    // Pressed, moved away and back, released on the title: one click.
    Press(X, Y);
    orvtest::MouseMove(Grid, X, DataY);
    EXPECT_FALSE(Grid->GetHeldDown()) << "drawn released while the pointer is off the title";
    orvtest::MouseMove(Grid, X, Y);
    EXPECT_TRUE(Grid->GetHeldDown());
    orvtest::MouseUp(Grid, X, Y);
    EXPECT_EQ(Clicked, std::vector<TOrvColumn*>{Col("NAME")});
    EXPECT_EQ(Grid->GetOrderFields(), "NAME");

    // Dragged sideways beyond the drag threshold: a column move, no click.
    Clicked.clear();
    const host::TRect C = TitleRect("CITY");
    orvtest::AdvanceTime(1000);
    orvtest::Drag(Grid, X, Y, (C.Left + C.Right) / 2, Y);
    EXPECT_TRUE(Clicked.empty());
    EXPECT_EQ(Grid->GetOrderFields(), "NAME");
    EXPECT_EQ(Changes, std::vector<std::string>{"NAME"});
}

TEST_F(SortTest, AClickInAHeaderBandLeavesTheMarkers) {
    std::vector<TOrvColumn*> Clicked;
    Grid->OnTitleClick = [&](TOrvColumn* Column) { Clicked.push_back(Column); };
    Grid->GetColumns()->SetState(csCustomized);
    Col("NAME")->GetTitle()->SetHeader("Person");
    const host::TRect T = TitleRect("NAME");
    const int X = (T.Left + T.Right) / 2;
    ASSERT_GT(Grid->GetHeaderHeight(), 0);
    orvtest::Click(Grid, X, T.Top + Grid->GetHeaderHeight() / 2);
    EXPECT_TRUE(Clicked.empty());
    EXPECT_EQ(Grid->GetOrderFields(), "");
    orvtest::Click(Grid, X, T.Bottom - 3); // the caption part below the band
    EXPECT_EQ(Clicked, std::vector<TOrvColumn*>{Col("NAME")});
    EXPECT_EQ(Grid->GetOrderFields(), "NAME");
}

// Ten narrow integer columns F0 to F9.
class TenColumns : public SortTest {
protected:
    void SetUp() override {
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        for (int I = 0; I < 10; ++I)
            Defs->Add("F" + std::to_string(I), host::ftInteger);
        Data->CreateDataSet();
        Data->AppendRecord({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        Grid->SetDataSource(Source);
        for (int I = 0; I < 10; ++I)
            Col("F" + std::to_string(I))->SetWidth(30);
    }
};

TEST_F(TenColumns, NineColumnsAtMostEnterTheOrder) {
    Grid->SetOrderFields("F1,F2,F3,F4,F5,F6,F7,F8,F9 DESC,F0");
    EXPECT_EQ(Grid->GetOrderFields(), "F1,F2,F3,F4,F5,F6,F7,F8,F9 DESC");
    EXPECT_EQ(Col("F9")->GetTitle()->GetMarkerIndex(), 19);
    EXPECT_EQ(Col("F0")->GetTitle()->GetMarkerIndex(), -1);
    ClickTitle("^F0"); // a tenth column by Ctrl click: nothing
    EXPECT_EQ(Grid->GetOrderFields(), "F1,F2,F3,F4,F5,F6,F7,F8,F9 DESC");
    ClickTitle("F0"); // a plain click starts over
    EXPECT_EQ(Grid->GetOrderFields(), "F0");
}
