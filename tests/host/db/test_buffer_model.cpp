// The record window: buffer counts, the active record, scroll distances and what the links are told.
#include <gtest/gtest.h>

#include "support/DataFixtures.h"

using namespace host;
using orvtest::RecordingLink;

namespace {

struct Linked {
    std::unique_ptr<TMemDataSet> ds;
    TDataSource src;
    RecordingLink link;
    explicit Linked(int Rows, int Buffers) : ds(orvtest::MakeMemDataSet(Rows)) {
        src.SetDataSet(ds.get());
        link.SetBufferCount(Buffers);
        link.SetDataSource(&src);
        link.Clear();
    }
    int Id() { return ds->FieldByName("ID")->GetAsInteger(); }
    // IDs of the rows the link shows, read through ActiveRecord as a painting control does.
    std::vector<int> Rows() {
        std::vector<int> ids;
        const int saved = link.GetActiveRecord();
        for (int r = 0; r < link.GetRecordCount(); ++r) {
            link.SetActiveRecord(r);
            ids.push_back(Id());
        }
        link.SetActiveRecord(saved);
        return ids;
    }
};

} // namespace

TEST(RecordWindow, LinkBufferCountSizesTheWindowAndActiveRecordFollowsTheCursor) {
    Linked t(100, 5);
    EXPECT_EQ(t.link.GetRecordCount(), 5);
    EXPECT_EQ(t.link.GetActiveRecord(), 0);
    EXPECT_EQ(t.Rows(), (std::vector<int>{1, 2, 3, 4, 5}));

    // Within the window only the active row moves: a scroll of distance 0.
    EXPECT_EQ(t.ds->MoveBy(3), 3);
    EXPECT_EQ(t.link.GetActiveRecord(), 3);
    EXPECT_EQ(t.link.Joined(), "scrolled 0");

    // Past the bottom the window moves by the overshoot and the current record stays on the last row.
    t.link.Clear();
    EXPECT_EQ(t.ds->MoveBy(3), 3);
    EXPECT_EQ(t.link.ScrollDistances, std::vector<int>{2});
    EXPECT_EQ(t.link.GetActiveRecord(), 4);
    EXPECT_EQ(t.Rows(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(t.Id(), 7);

    // Up past the top: negative distance, current record on row 0.
    t.link.Clear();
    t.ds->MoveBy(-5);
    EXPECT_EQ(t.link.ScrollDistances, std::vector<int>{-1});
    EXPECT_EQ(t.link.GetActiveRecord(), 0);
    EXPECT_EQ(t.Id(), 2);

    // A far jump reports how far the window moved, however large.
    t.link.Clear();
    t.ds->MoveBy(50);
    EXPECT_EQ(t.link.ScrollDistances, std::vector<int>{46});
    EXPECT_EQ(t.Rows(), (std::vector<int>{48, 49, 50, 51, 52}));
}

TEST(RecordWindow, GrowingAndShrinkingTheBufferKeepsTheCurrentRecord) {
    Linked t(30, 5);
    t.ds->MoveBy(10); // ID 11 on the last row
    t.link.SetBufferCount(8);
    EXPECT_EQ(t.link.GetRecordCount(), 8);
    EXPECT_EQ(t.Id(), 11);
    EXPECT_EQ(t.Rows()[static_cast<size_t>(t.link.GetActiveRecord())], 11);
    t.link.SetBufferCount(2);
    EXPECT_EQ(t.link.GetRecordCount(), 2);
    EXPECT_EQ(t.Id(), 11);
    // Fewer records than buffers: the window holds them all.
    Linked small(3, 10);
    EXPECT_EQ(small.link.GetRecordCount(), 3);
    small.ds->Last();
    EXPECT_EQ(small.link.GetActiveRecord(), 2);
}

TEST(RecordWindow, NearTheEndTheWindowStaysFull) {
    Linked t(20, 6);
    t.ds->Last();
    EXPECT_EQ(t.Rows(), (std::vector<int>{15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(t.link.GetActiveRecord(), 5);
    t.ds->SetRecNo(2); // centred as far as the records allow
    EXPECT_EQ(t.Id(), 2);
    EXPECT_EQ(t.Rows().front(), 1);
    EXPECT_EQ(t.link.GetRecordCount(), 6);
}

TEST(RecordWindow, MovingActiveRecordForPaintingNeverMovesTheCursor) {
    Linked t(10, 4);
    t.ds->MoveBy(1);
    t.link.Clear();
    const TBookmark cur = t.ds->GetBookmark();
    t.link.SetActiveRecord(3);
    EXPECT_EQ(t.Id(), 4); // the fields show row 3
    EXPECT_NE(t.ds->GetBookmark(), cur);
    t.link.SetActiveRecord(1);
    EXPECT_EQ(t.ds->GetBookmark(), cur);
    EXPECT_EQ(t.ds->GetRecNo(), 2);
    EXPECT_TRUE(t.link.Events.empty()); // nobody was told anything
}

TEST(RecordWindow, TwoLinksWithDifferentBufferCountsGetTheirOwnDistances) {
    auto ds = orvtest::MakeMemDataSet(50);
    TDataSource src;
    src.SetDataSet(ds.get());
    RecordingLink big, small;
    big.SetBufferCount(10);
    small.SetBufferCount(3);
    big.SetDataSource(&src);
    small.SetDataSource(&src);
    EXPECT_EQ(ds->GetBufferCount(), 10);
    big.Clear();
    small.Clear();
    ds->MoveBy(4); // inside the big window; the small one must follow
    EXPECT_EQ(big.ScrollDistances, std::vector<int>{0});
    EXPECT_EQ(small.ScrollDistances, std::vector<int>{2});
    EXPECT_EQ(big.GetActiveRecord(), 4);
    EXPECT_EQ(small.GetActiveRecord(), 2);
    EXPECT_EQ(small.GetRecordCount(), 3);
    // Both slices show the same current record.
    ds->MoveBy(10);
    EXPECT_EQ(small.GetActiveRecord(), 2);
    EXPECT_EQ(big.GetActiveRecord(), 9);
    EXPECT_EQ(ds->FieldByName("ID")->GetAsInteger(), 15);
}

TEST(RecordWindow, InternalGotoAndExactResyncPutTheRecordOnTheChosenRow) {
    Linked t(100, 10);
    t.ds->MoveBy(40);
    const TBookmark b = t.ds->GetBookmark(); // ID 41, on row 9
    t.link.Clear();
    t.ds->DisableControls();
    t.ds->First();
    t.ds->MoveBy(70);
    t.link.SetActiveRecord(3);
    t.ds->InternalGotoBookmark(b);
    t.ds->Resync({rmExact});
    t.ds->EnableControls();
    EXPECT_EQ(t.Id(), 41);
    EXPECT_EQ(t.link.GetActiveRecord(), 3);
    EXPECT_EQ(t.Rows().front(), 38);
    // While disabled the link heard nothing; enabling sends one data set change.
    EXPECT_EQ(t.link.Joined(), "changed");
}

TEST(RecordWindow, DisabledControlsDeferChangesButStillAskForPendingData) {
    Linked t(10, 3);
    t.ds->DisableControls();
    t.ds->DisableControls();
    t.ds->Next();
    t.ds->Edit();
    t.ds->FieldByName("NAME")->SetAsString("x");
    t.ds->Post(); // the link must still be asked for its pending value
    t.ds->EnableControls();
    EXPECT_EQ(t.link.Joined(), "update");
    EXPECT_TRUE(t.ds->ControlsDisabled());
    t.ds->EnableControls();
    EXPECT_FALSE(t.ds->ControlsDisabled());
    EXPECT_EQ(t.link.Joined(), "update, changed");
    // A field layout change while disabled comes out as one layout change.
    t.link.Clear();
    t.ds->DisableControls();
    t.ds->FieldByName("NAME")->SetDisplayWidth(7);
    t.ds->FieldByName("ID")->SetVisible(false);
    t.ds->EnableControls();
    EXPECT_EQ(t.link.Joined(), "layout");
}

TEST(RecordWindow, OpenCloseAndSourceChangesReachTheLinksAsActiveChanged) {
    auto a = orvtest::MakeMemDataSet(3);
    auto b = orvtest::MakeMemDataSet(4);
    TDataSource src;
    RecordingLink link;
    link.SetDataSource(&src);
    src.SetDataSet(a.get());
    EXPECT_EQ(link.Joined(), "active 1");
    link.Clear();
    src.SetDataSet(b.get());
    EXPECT_EQ(link.Joined(), "active 0, active 1");
    EXPECT_EQ(link.GetRecordCount(), 1);
    link.Clear();
    b->Close();
    EXPECT_EQ(link.Joined(), "active 0");
    EXPECT_FALSE(link.GetActive());
    link.Clear();
    src.SetEnabled(false);
    b->Open();
    EXPECT_TRUE(link.Events.empty());
    src.SetEnabled(true);
    EXPECT_EQ(link.Joined(), "active 1");
    // Freeing the dataset detaches the source.
    link.Clear();
    b.reset();
    EXPECT_EQ(src.GetDataSet(), nullptr);
    EXPECT_EQ(link.Joined(), "active 0");
}

TEST(RecordWindow, AFreedSourceDetachesItsLinks) {
    auto ds = orvtest::MakeMemDataSet(3);
    RecordingLink link;
    {
        TDataSource src;
        src.SetDataSet(ds.get());
        link.SetDataSource(&src);
        EXPECT_TRUE(link.GetActive());
    }
    EXPECT_EQ(link.GetDataSource(), nullptr);
    EXPECT_FALSE(link.GetActive());
    EXPECT_EQ(ds->GetBufferCount(), 1);
}
