// The grid's and the bookmark list's consistency checks: a grid driven through keys, clicks, the wheel, brackets,
// property changes and dataset changes keeps every checked invariant after each step, and a state broken through
// the public interface is reported with the invariant it breaks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GridFixture.h"

using namespace orv;
using orvtest::GridTest;

namespace {

// Check expects both the grid and its bookmark list to be consistent, and ExpectBroken expects the
// grid's check to fail with a given text. There is no SetUp, so a test starts with an unbound grid
// and calls Bind itself.
class ConsistencyTest : public GridTest {
protected:
    void Check(const std::string& Step) {
        // Adds the step's name to a failure message. The expectations below do not stop the test,
        // so later steps still run and report.
        SCOPED_TRACE(Step);
        EXPECT_NO_THROW(Grid->CheckConsistency());
        EXPECT_NO_THROW(Grid->SelectedBookmarks()->CheckConsistency());
    }
    void ClickRecord(int RecordNo, host::TShiftState Shift = {}) {
        // The row is counted from the first data row on screen, so RecordNo is the record's number
        // only while the grid is not scrolled. With a title offset of 1, record 6 is grid row 6.
        // The click lands in the middle of the cell, away from its edges.
        const host::TRect R = Grid->CellRect(Grid->IndicatorOffset() + 1, Grid->TitleOffset() + RecordNo - 1);
        orvtest::Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft, Shift);
    }
    // Runs Body and expects the check of the grid to name Invariant.
    void ExpectBroken(const std::string& Invariant) {
        try {
            Grid->CheckConsistency();
            ADD_FAILURE() << "no invariant reported, expected " << Invariant;
        } catch (const host::EInvalidGridOperation& E) {
            // Only part of the message is compared, so its other wording may change. An exception
            // of another type is not caught here and fails the test.
            EXPECT_NE(std::string(E.what()).find(Invariant), std::string::npos) << E.what();
        }
    }
};

TEST_F(ConsistencyTest, EveryStepOfAUserSessionKeepsTheInvariants) {
    struct TStep {
        const char* Name;
        std::function<void()> Run;
    };
    // The steps form one session: each starts from the state the one before left, so their order
    // matters. Brackets are opened in one step and closed in a later one, which makes Check run
    // while they are still open.
    const std::vector<TStep> Steps = {
        {"bind", [&] { Bind(30); }},
        {"multi-select options", [&] { Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect + dgTitleButtons); }},
        {"focus", [&] { orvtest::Focus(Grid); }},
        {"down key", [&] { orvtest::PressKey(host::VK_DOWN); }},
        {"shift+down run",
         [&] {
             orvtest::PressKey(host::VK_DOWN, {host::ssShift});
             orvtest::PressKey(host::VK_DOWN, {host::ssShift});
         }},
        {"click a record", [&] { ClickRecord(6); }},
        {"ctrl+click another record", [&] { ClickRecord(3, {host::ssCtrl}); }},
        {"shift+click a range", [&] { ClickRecord(8, {host::ssShift}); }},
        {"wheel", [&] { orvtest::Wheel(Grid, 50, 60, -3); }},
        {"layout bracket opened",
         [&] {
             // The bracket stays open over the next two steps, so the new line counts are checked
             // before the layout is closed.
             Grid->BeginLayout();
             Grid->SetLinesCount(2);
             Grid->SetTitleLinesCount(2);
         }},
        {"nested update lock", [&] { Grid->BeginUpdate(); }},
        {"nested update lock closed", [&] { Grid->EndUpdate(); }},
        {"layout bracket closed", [&] { Grid->EndLayout(); }},
        {"frozen column and indicator off",
         [&] {
             Grid->SetFixedCols(1);
             Grid->SetOptions(Grid->GetOptions() - dgIndicator);
         }},
        {"sort order", [&] { Grid->SetOrderFields("CITY DESC,ID"); }},
        {"position bracket opened", [&] { Grid->DisablePosition(); }},
        {"select all inside it", [&] { Grid->SelectAll(); }},
        {"position bracket closed", [&] { Grid->EnablePosition(false); }},
        {"invert all", [&] { Grid->InvertAll(); }},
        {"deferred layout",
         [&] {
             // No EndLayout follows: DeferLayout takes its place, and the messages are processed
             // before the check so that work left for later is done by then.
             Grid->BeginLayout();
             Grid->DeferLayout();
             orvtest::ProcessMessages();
         }},
        {"delete a record elsewhere",
         [&] {
             Data->SetRecNo(2);
             Data->Delete();
             // The list keeps bookmarks of records deleted directly in the dataset until it is
             // refreshed.
             Grid->SelectedBookmarks()->Refresh();
         }},
        {"dataset closed", [&] { Data->Close(); }},
        {"dataset reopened", [&] { Data->Open(); }},
        {"select after reopening",
         [&] {
             Grid->SelectRow();
             orvtest::PressKey(host::VK_END, {host::ssCtrl});
             Grid->SelectRows();
         }},
        {"data source removed", [&] { Grid->SetDataSource(nullptr); }},
        {"data source back", [&] { Grid->SetDataSource(Source); }},
    };
    // A grid with no data source and no columns set up has to pass as well.
    Check("new grid");
    for (const TStep& S : Steps) {
        S.Run();
        Check(S.Name);
    }
}

TEST_F(ConsistencyTest, BookmarkInsertsKeepTheListInDatasetOrder) {
    Bind(12);
    Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    TOrvBookmarkList* List = Grid->SelectedBookmarks();
    // Record 2 comes twice, so its second toggle removes it. The list grows as 7; 2 7; 2 7 11,
    // shrinks to 7 11, then becomes 5 7 11; 5 7 11 12; 1 5 7 11 12. This covers inserting at the
    // front and at the end, and removing.
    for (int RecNo : {7, 2, 11, 2, 5, 12, 1}) {
        Data->SetRecNo(RecNo);
        List->SetCurrentRowSelected(!List->GetCurrentRowSelected());
        Check("toggle record " + std::to_string(RecNo));
    }
    EXPECT_EQ(List->GetCount(), 5);
}

TEST_F(ConsistencyTest, ListOutOfDatasetOrderIsReported) {
    // The string list is open to the selection operations; entries put in by hand out of order break invariant 1.
    Bind(5);
    Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    // Adding through the string list skips the ordered insertion that SetCurrentRowSelected does,
    // so record 4 ends up before record 2.
    host::TStringList* Raw = Grid->SelectedBookmarks()->List();
    Data->SetRecNo(4);
    Raw->Add(Data->GetBookmark());
    Data->SetRecNo(2);
    Raw->Add(Data->GetBookmark());
    // The unary plus turns each lambda into a plain function pointer, giving both the same type so
    // that they fit in one braced list. The fault has to be reported by the list's own check and
    // by the grid's check, which includes it. Within the loop, Check hides the fixture's method of
    // that name.
    for (auto* Check : {+[](TOrvCustomDBGrid* G) { G->SelectedBookmarks()->CheckConsistency(); },
                        +[](TOrvCustomDBGrid* G) { G->CheckConsistency(); }}) {
        try {
            Check(Grid);
            ADD_FAILURE() << "out-of-order list not reported";
        } catch (const host::EInvalidGridOperation& E) {
            EXPECT_NE(std::string(E.what()).find("TOrvBookmarkList"), std::string::npos) << E.what();
            EXPECT_NE(std::string(E.what()).find("invariant 1"), std::string::npos) << E.what();
        }
    }
    // A duplicate is the same fault.
    Raw->Clear();
    // The dataset still stands on record 2, so the same bookmark goes in twice. Order has to be
    // strict: equal neighbours break it too.
    Raw->Add(Data->GetBookmark());
    Raw->Add(Data->GetBookmark());
    EXPECT_THROW(Grid->SelectedBookmarks()->CheckConsistency(), host::EInvalidGridOperation);
    Raw->Clear();
    Check("cleared");
}

TEST_F(ConsistencyTest, CollectionBracketClosedUnderTheLayoutLockIsReported) {
    Bind(5);
    Grid->BeginLayout();
    Check("inside the layout bracket");
    Grid->GetColumns()->EndUpdate(); // someone else closes the bracket the layout holds
    ExpectBroken("layout lock invariant 2");
    // EndLayout closes the collection's bracket itself, so the one taken away has to be given back
    // first to keep the calls in pairs.
    Grid->GetColumns()->BeginUpdate();
    Grid->EndLayout();
    Check("bracket restored and closed");
}

} // namespace
