// The window's own check: it names the invariant a store changed behind the dataset's back breaks, and a refresh
// makes the window whole again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "host/db/DataSet.h"

using namespace host;

namespace {

// A store of keyed integers that a test may change without the dataset hearing of it.
class TLooseStoreDataSet : public TDataSet {
public:
    TLooseStoreDataSet() : TDataSet(nullptr) { SetName("Loose"); }
    ~TLooseStoreDataSet() override {
        Destroying();
        Close(); // the base cannot reach this store's close once the store is gone
    }
    // Tests edit this directly, which calls nothing on the dataset. An element's position is its
    // record index, and its value is the record's key.
    std::vector<int64_t> Keys;

protected:
    // Clearing first keeps a second open from adding another ID field.
    void InternalInitFieldDefs() override {
        GetFieldDefs()->Clear();
        GetFieldDefs()->Add("ID", ftLargeint);
    }
    void InternalOpen() override { InternalInitFieldDefs(); }
    void InternalClose() override {}
    int InternalRecordCount() const override { return static_cast<int>(Keys.size()); }
    int64_t InternalGetKey(int Index) const override { return Keys[static_cast<size_t>(Index)]; }
    // Gives the index of the first match, or -1 when the key is gone, so keys should stay unique.
    int InternalFindKey(int64_t Key) const override {
        auto it = std::find(Keys.begin(), Keys.end(), Key);
        return it == Keys.end() ? -1 : static_cast<int>(it - Keys.begin());
    }
    // Does no range check: First + Count must not exceed the size of Keys. With 10, 20, 30, a
    // fetch of 2 from index 1 fills in 20 and 30, each as both key and ID value.
    void InternalFetch(int First, int Count, TRecBuf* Buffers) override {
        for (int i = 0; i < Count; ++i) {
            Buffers[i].Key = Keys[static_cast<size_t>(First + i)];
            Buffers[i].Values.assign(1, Variant(Buffers[i].Key));
        }
    }
    int InternalPost(TRecBuf&, const std::vector<bool>&, bool, int) override { DatabaseError("read-only", this); }
    void InternalDelete(int) override { DatabaseError("read-only", this); }
    bool InternalCanModify() const override { return false; }
};

class TWindowLink : public TDataLink {};

} // namespace

TEST(DataSetConsistency, NamesTheInvariantAStoreChangedBehindItsBackBreaksUntilRefresh) {
    // Each change is applied to keys 10, 20, 30 with the cursor on 20, so the first one erases the
    // current record.
    const struct {
        const char* change;
        std::function<void(std::vector<int64_t>&)> apply;
        const char* invariant;
    } cases[] = {
        {"a record in view deleted", [](std::vector<int64_t>& k) { k.erase(k.begin() + 1); }, "invariant 1 broken"},
        {"every record deleted", [](std::vector<int64_t>& k) { k.clear(); }, "invariant 1 broken"},
        {"records added past a short window", [](std::vector<int64_t>& k) { k.push_back(99); }, "invariant 3 broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        TLooseStoreDataSet ds;
        ds.Keys = {10, 20, 30};
        TDataSource src;
        src.SetDataSet(&ds);
        TWindowLink link;
        // One more than the three records, so the window starts short and the added 99 has a free
        // row to be missing from.
        link.SetBufferCount(4);
        link.SetDataSource(&src);
        ds.Open();
        ds.Next();
        // Shows the window was whole before the change, so a later throw comes from the change.
        ASSERT_NO_THROW(ds.CheckConsistency());
        c.apply(ds.Keys);
        try {
            ds.CheckConsistency();
            ADD_FAILURE() << "no invariant reported broken";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("Loose: CheckConsistency: ") + c.invariant),
                      std::string::npos)
                << e.what();
        }
        ds.Refresh();
        EXPECT_NO_THROW(ds.CheckConsistency());
        // The cases expect 2, 0 and 4 rows in turn.
        EXPECT_EQ(ds.GetWindowRecordCount(), std::min(4, static_cast<int>(ds.Keys.size())));
    }
}
