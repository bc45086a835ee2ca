// Bookmarks: reading and moving, validity after deletes, ordering, and garbage that must never crash.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/DataFixtures.h"

using namespace host;

namespace {

TBookmark BookmarkOf(TDataSet* ds, int RecNo) {
    ds->SetRecNo(RecNo);
    return ds->GetBookmark();
}

} // namespace

TEST(Bookmarks, MoveToTheirRecordAndOrderByDatasetOrder) {
    auto ds = orvtest::MakeMemDataSet(10);
    const TBookmark b2 = BookmarkOf(ds.get(), 2), b5 = BookmarkOf(ds.get(), 5), b9 = BookmarkOf(ds.get(), 9);
    EXPECT_EQ(b2.size(), 8u);
    EXPECT_NE(b2, b5);
    ds->SetBookmark(b5);
    EXPECT_EQ(ds->GetRecNo(), 5);
    EXPECT_EQ(ds->GetBookmark(), b5);
    // Order follows the records, not the bytes: insert a record before record 2 and compare again.
    std::vector<TBookmark> v{b9, b2, b5};
    std::sort(v.begin(), v.end(),
              [&](const TBookmark& a, const TBookmark& b) { return ds->CompareBookmarks(a, b) < 0; });
    EXPECT_EQ(v, (std::vector<TBookmark>{b2, b5, b9}));
    ds->Last();
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(11);
    ds->Post();
    const TBookmark last = ds->GetBookmark();
    ds->SetRecNo(1);
    ds->Insert();
    ds->FieldByName("ID")->SetAsInteger(0);
    ds->Post();
    const TBookmark first = ds->GetBookmark(); // created last, sorts first
    EXPECT_LT(ds->CompareBookmarks(first, b2), 0);
    EXPECT_GT(ds->CompareBookmarks(last, b9), 0);
    EXPECT_EQ(ds->CompareBookmarks(b5, b5), 0);
    ds->SetBookmark(b5);
    EXPECT_EQ(ds->GetRecNo(), 6);
}

TEST(Bookmarks, InvalidOnesAreReportedNeverCrashAndCannotBeMovedTo) {
    auto ds = orvtest::MakeMemDataSet(5);
    const TBookmark b3 = BookmarkOf(ds.get(), 3);
    const TBookmark b4 = BookmarkOf(ds.get(), 4);
    ds->SetBookmark(b3);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(b3));
    EXPECT_TRUE(ds->BookmarkValid(b4));
    EXPECT_EQ(ds->GetRecNo(), 3); // record 4 moved up
    const TBookmark garbage[] = {"", "x", std::string(8, '\xff'), std::string(100, 'a')};
    for (const TBookmark& g : garbage) {
        EXPECT_FALSE(ds->BookmarkValid(g));
        EXPECT_THROW(ds->SetBookmark(g), EDatabaseError);
        // A total order: valid records first (after the empty one), invalid ones after.
        EXPECT_EQ(ds->CompareBookmarks(g, g), 0);
        if (!g.empty()) {
            EXPECT_GT(ds->CompareBookmarks(g, b4), 0);
            EXPECT_LT(ds->CompareBookmarks(b4, g), 0);
        }
    }
    EXPECT_LT(ds->CompareBookmarks("", b4), 0);
    EXPECT_EQ(ds->GetRecNo(), 3);
    ds->Close();
    EXPECT_FALSE(ds->BookmarkValid(b4));
    EXPECT_EQ(ds->CompareBookmarks(b4, b4), 0);
    EXPECT_NE(ds->CompareBookmarks(b4, b3), 0);
}

TEST(Bookmarks, InjectedMoveFailureLeavesThePosition) {
    auto ds = orvtest::MakeMemDataSet(6);
    const TBookmark b5 = BookmarkOf(ds.get(), 5);
    ds->SetRecNo(2);
    ds->FailNextBookmarkMove("moved away");
    EXPECT_THROW(ds->SetBookmark(b5), EDatabaseError);
    EXPECT_EQ(ds->GetRecNo(), 2);
    ds->SetBookmark(b5);
    EXPECT_EQ(ds->GetRecNo(), 5);
}

TEST(Bookmarks, BulkDeleteByBookmarkInsideDisabledControls) {
    auto ds = orvtest::MakeMemDataSet(10);
    TDataSource src;
    src.SetDataSet(ds.get());
    orvtest::RecordingLink link;
    link.SetDataSource(&src);
    std::vector<TBookmark> sel{BookmarkOf(ds.get(), 2), BookmarkOf(ds.get(), 5), BookmarkOf(ds.get(), 9)};
    link.Clear();
    ds->DisableControls();
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        ds->SetBookmark(*it);
        ds->Delete();
    }
    ds->EnableControls();
    EXPECT_EQ(link.Joined(), "changed");
    EXPECT_EQ(ds->GetRecordCount(), 7);
    std::vector<int> ids;
    for (ds->First(); !ds->GetEOF(); ds->Next())
        ids.push_back(ds->FieldByName("ID")->GetAsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 6, 7, 8, 10}));
}

// The cursor moved by an internal go-to (validity probes, position restores) goes back with UpdateCursorPos, or
// becomes the current record with Resync: centred, or on the row the active record names.
TEST(Bookmarks, InternalMovesAreUndoneByUpdateCursorPosOrTakenByResync) {
    auto ds = orvtest::MakeMemDataSet(30);
    TDataSource src;
    src.SetDataSet(ds.get());
    orvtest::RecordingLink link;
    link.SetBufferCount(5);
    link.SetDataSource(&src);
    const TBookmark b20 = BookmarkOf(ds.get(), 20);
    ds->SetRecNo(3);
    link.Clear();
    ds->InternalGotoBookmark(b20);
    ds->UpdateCursorPos();
    ds->Next(); // from the active record, not from the probed one
    EXPECT_EQ(ds->GetRecNo(), 4);
    EXPECT_TRUE(link.Joined().find("changed") == std::string::npos) << link.Joined(); // a plain scroll

    ds->InternalGotoBookmark(b20);
    ds->Resync({rmCenter});
    EXPECT_EQ(ds->GetRecNo(), 20);
    EXPECT_EQ(link.GetActiveRecord(), 2);
    ds->InternalGotoBookmark(BookmarkOf(ds.get(), 1));
    link.SetActiveRecord(4); // asks for row 4, but no record comes before the first
    ds->Resync({rmExact});
    EXPECT_EQ(ds->GetRecNo(), 1);
    EXPECT_EQ(link.GetActiveRecord(), 0);
    EXPECT_THROW(ds->InternalGotoBookmark("nonsense"), EDatabaseError);
    EXPECT_EQ(ds->GetRecNo(), 1);
}
