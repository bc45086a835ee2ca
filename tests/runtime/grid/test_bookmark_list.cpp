// The grid's bookmark list: selected records kept in the dataset's order, the events each change reports, deleting
// the selected records, dropping bookmarks of records deleted elsewhere, and the closed dataset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridFixture.h"
#include "host/db/SQLite.h"
#include "support/DataFixtures.h"

using namespace orv;
using orvtest::GridTest;

namespace {

// Every test starts with ten open records bound to a grid that allows multiple selection, and
// Events collects the reported actions in the order they arrive. The helpers work through the
// dataset's current record, so each of them moves it. A test that then needs a certain row has to
// call SetRecNo again.
class BookmarkTest : public GridTest {
protected:
    void SetUp() override {
        Bind(10);
        Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
        // Installed last, so Events holds only what happens after the setup.
        Grid->OnRowSelect = [this](host::TObject*, TSelectAction A) { Events.push_back(A); };
    }
    TOrvBookmarkList* List() { return Grid->SelectedBookmarks(); }
    // Selects the records with these IDs (1-based record numbers), in the order given.
    void Select(std::initializer_list<int> Ids) {
        // SetCurrentRowSelected takes no record argument and acts on the dataset's current one,
        // hence the move before each call.
        for (int Id : Ids) {
            Data->SetRecNo(Id);
            List()->SetCurrentRowSelected(true);
        }
    }
    // The IDs of the selected records, in list order.
    std::vector<int> SelectedIds() {
        // Goes to each bookmark and reads the ID there, so the result also proves that the
        // bookmarks still lead to their records. The dataset stays on the last selected record, or
        // where it was if the list is empty.
        std::vector<int> Ids;
        for (int I = 0; I < List()->GetCount(); ++I) {
            Data->SetBookmark(List()->GetItem(I));
            Ids.push_back(static_cast<int>(Data->FieldByName("ID")->GetAsInteger()));
        }
        return Ids;
    }
    // Walks the dataset itself and not the list, and leaves it at the end.
    std::vector<int> RemainingIds() {
        std::vector<int> Ids;
        for (Data->First(); !Data->GetEOF(); Data->Next())
            Ids.push_back(static_cast<int>(Data->FieldByName("ID")->GetAsInteger()));
        return Ids;
    }
    std::vector<TSelectAction> Events;
};

} // namespace

TEST_F(BookmarkTest, SelectedRecordsAreKeptInTheDatasetsOrder) {
    Select({5, 2, 9});
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(Events, (std::vector<TSelectAction>{saSelect, saSelect, saSelect}));
    // Selecting a selected row again, or unselecting one that is not selected, changes and reports nothing.
    Events.clear();
    Select({5});
    Data->SetRecNo(3);
    List()->SetCurrentRowSelected(false);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(List()->GetCount(), 3);
    // Membership and positions.
    Data->SetRecNo(5);
    EXPECT_TRUE(List()->GetCurrentRowSelected());
    // The list is {2, 5, 9}, so record 5 has index 1.
    EXPECT_EQ(List()->IndexOf(Data->GetBookmark()), 1);
    Data->SetRecNo(7);
    EXPECT_FALSE(List()->GetCurrentRowSelected());
    EXPECT_EQ(List()->IndexOf(Data->GetBookmark()), -1);
    // IndexOf answers -1 for a missing bookmark, while Find returns false and still fills in the
    // place where it would be inserted. Starting from -1 shows that Find wrote the 2.
    int Where = -1;
    EXPECT_FALSE(List()->Find(Data->GetBookmark(), Where));
    EXPECT_EQ(Where, 2); // between 5 and 9
    // Unselecting reports once.
    Data->SetRecNo(5);
    List()->SetCurrentRowSelected(false);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 9}));
    // Events was last emptied before the calls that change nothing, so the single entry also shows
    // that the membership queries report nothing.
    EXPECT_EQ(Events, std::vector<TSelectAction>{saUnselect});
}

TEST_F(BookmarkTest, ClearReportsOnlyWhenSomethingWasSelected) {
    List()->Clear();
    EXPECT_TRUE(Events.empty());
    Select({1, 4});
    Events.clear();
    List()->Clear();
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(Events, std::vector<TSelectAction>{saClear});
}

TEST_F(BookmarkTest, DeleteRemovesTheSelectedRecordsLastFirstAndReportsOnce) {
    std::vector<int> Deleted;
    // The handler runs while the doomed record is still current, so its ID can be read and the
    // order of deletion recorded.
    Data->BeforeDelete = [&](host::TDataSet* D) {
        Deleted.push_back(static_cast<int>(D->FieldByName("ID")->GetAsInteger()));
    };
    Select({5, 2, 9});
    Events.clear();
    List()->Delete();
    EXPECT_EQ(Deleted, (std::vector<int>{9, 5, 2}));
    // Three records go, but the list reports the operation as a whole, with one event.
    EXPECT_EQ(Events, std::vector<TSelectAction>{saDelete});
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(RemainingIds(), (std::vector<int>{1, 3, 4, 6, 7, 8, 10}));
    // Disabling of controls has to be balanced by the end of Delete, or the grid would stop
    // following the dataset.
    EXPECT_FALSE(Data->ControlsDisabled());
    // Nothing selected: nothing deleted, nothing reported.
    Events.clear();
    List()->Delete();
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Data->GetRecordCount(), 7);
}

TEST_F(BookmarkTest, AFailedDeleteKeepsTheRecordsNotYetDeletedSelected) {
    Select({2, 5, 9});
    // Deletion runs from the last bookmark back: 9 is deleted, 5 throws, and 2 is never tried.
    // That leaves {2, 5} selected and only record 9 missing from the dataset.
    Data->BeforeDelete = [](host::TDataSet* D) {
        if (D->FieldByName("ID")->GetAsInteger() == 5) throw host::EDatabaseError("record 5 is locked");
    };
    Events.clear();
    EXPECT_THROW(List()->Delete(), host::EDatabaseError);
    // The event is reported and the controls are enabled again even though the exception reaches
    // the caller.
    EXPECT_EQ(Events, std::vector<TSelectAction>{saDelete});
    EXPECT_FALSE(Data->ControlsDisabled());
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 5}));
    EXPECT_EQ(RemainingIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10}));
}

TEST_F(BookmarkTest, RefreshDropsBookmarksOfRecordsDeletedElsewhere) {
    Select({3, 6});
    Data->SetRecNo(3);
    Data->Delete(); // by the application, not through the list
    // The list does not notice the deletion by itself: it counts the dead bookmark until Refresh
    // is called.
    EXPECT_EQ(List()->GetCount(), 2);
    Events.clear();
    EXPECT_TRUE(List()->Refresh());
    EXPECT_EQ(Events, std::vector<TSelectAction>{saRefresh});
    EXPECT_EQ(SelectedIds(), std::vector<int>{6});
    Events.clear();
    // With nothing left to drop, Refresh returns false and stays silent.
    EXPECT_FALSE(List()->Refresh());
    EXPECT_TRUE(Events.empty());
}

TEST_F(BookmarkTest, AClosedDatasetClearsTheSelectionAndRefusesTheCurrentRow) {
    Select({2, 4});
    Events.clear();
    Data->Close();
    // Closing the dataset is enough to empty the list and report it; the test makes no call to the
    // list.
    EXPECT_EQ(Events, std::vector<TSelectAction>{saClear});
    EXPECT_EQ(List()->GetCount(), 0);
    // Without an open dataset there is no current row, so even the query throws instead of
    // answering false.
    EXPECT_THROW(List()->GetCurrentRowSelected(), host::EInvalidGridOperation);
    EXPECT_THROW(List()->SetCurrentRowSelected(true), host::EInvalidGridOperation);
    EXPECT_EQ(List()->GetCount(), 0);
}

// The same selection and deletion on a table kept in a file, with a form of its own since the
// fixture is tied to the in-memory dataset.
TEST(BookmarkSQLite, SelectionAndDeleteOnASQLiteTable) {
    const std::string File = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/bookmarks.db", 500);
    orvtest::TestForm Form;
    auto* Table = new host::TSQLiteTable(Form.Form());
    Table->SetFileName(File);
    Table->SetTableName("items");
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Table);
    auto* G = Form.Add<TOrvDBGrid>();
    G->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    Table->Open();
    G->SetDataSource(Source);
    for (int RecNo : {400, 7, 250}) {
        Table->SetRecNo(RecNo);
        G->SelectedBookmarks()->SetCurrentRowSelected(true);
    }
    ASSERT_EQ(G->SelectedBookmarks()->GetCount(), 3);
    // The records were selected as 400, 7, 250, so finding id 7 at index 0 shows dataset order
    // here too.
    Table->SetBookmark(G->SelectedBookmarks()->GetItem(0));
    EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), 7);
    G->SelectedBookmarks()->Delete();
    EXPECT_EQ(G->SelectedBookmarks()->GetCount(), 0);
    EXPECT_EQ(Table->GetRecordCount(), 497);
    // A second database object opens the same file, so the count comes from what was stored and
    // not from the table's own state.
    host::TSQLiteDatabase Check;
    Check.SetFileName(File);
    Check.Open();
    EXPECT_EQ(Check.QueryValue("SELECT COUNT(*) FROM items WHERE id IN (7, 250, 400)").AsInt64(), 0);
}
