// The tail of the key listing engine against a plain model of the result: the last keys read from the end and
// numbered from an estimate that is right, too high or too low, for sources whose keys ascend and sources in any
// order; the tail growing backwards, the forward listing meeting it (by demand, in slices, by a search), edits in
// the tail, and the check that catches a renumbering outside a safe point.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "host/db/DataSet.h"
#include "host/db/KeyListing.h"

using namespace host;

namespace {

// A result held in memory. Keys deleted through the model are skipped, as a store would after the delete.
class TModelKeys : public TKeySource {
public:
    TModelKeys(std::vector<int64_t> Keys, int64_t Estimate, bool Ascending, const std::set<int64_t>* Deleted)
        : FKeys(std::move(Keys)), FEstimate(Estimate), FAscending(Ascending), FDeleted(Deleted) {}
    bool NextKeys(int Work, int64_t Through, TKeyList& Into) override {
        std::vector<int64_t> Got;
        while (static_cast<int>(Got.size()) < Work && FNext < FKeys.size()) {
            const int64_t Key = FKeys[FNext++];
            if (!FDeleted->count(Key)) Got.push_back(Key);
            if (FAscending && Key >= Through) break;
        }
        Into.Append(Got);
        return FNext < FKeys.size();
    }
    int64_t Estimate(int) const override { return FEstimate; }
    bool KeysAscend() const override { return FAscending; }
    int64_t NextKey() const override { return FNext < FKeys.size() ? FKeys[FNext] : INT64_MAX; }
    bool KeysUnique() const override { return true; }
    bool LastKeys(int Skip, int64_t Before, int Count, std::vector<int64_t>& Into) override {
        ++LastReads;
        size_t End = FKeys.size();
        if (FAscending && Skip > 0)
            End = static_cast<size_t>(std::lower_bound(FKeys.begin(), FKeys.end(), Before) - FKeys.begin());
        else
            End -= std::min(End, static_cast<size_t>(Skip));
        std::vector<int64_t> Got;
        for (size_t I = End; I-- > 0 && static_cast<int>(Got.size()) < Count;)
            if (!FDeleted->count(FKeys[I])) Got.push_back(FKeys[I]);
        Into.insert(Into.end(), Got.rbegin(), Got.rend());
        return true;
    }
    int LastReads = 0;

private:
    std::vector<int64_t> FKeys;
    size_t FNext = 0;
    int64_t FEstimate;
    bool FAscending;
    const std::set<int64_t>* FDeleted;
};

struct TailCase {
    const char* Name;
    bool Ascending;
    int EstimateOff; // the estimate minus the true count
};

class ListingTail : public ::testing::TestWithParam<TailCase> {
protected:
    static constexpr int Rows = 50000;
    void Open() {
        for (int I = 0; I < Rows; ++I)
            Model.push_back(GetParam().Ascending ? 10 + 3 * static_cast<int64_t>(I) : (I * 7919LL) % 1000003);
        auto Source = std::make_unique<TModelKeys>(Model, Rows + GetParam().EstimateOff, GetParam().Ascending,
                                                   &Deleted);
        Keys = Source.get();
        Listing.Start(std::move(Source), 64);
    }
    // Every record has the model's key, and the listing is complete.
    void ExpectAll(const std::string& Step) {
        SCOPED_TRACE(Step);
        Listing.CheckConsistency();
        ASSERT_EQ(Listing.Count(), static_cast<int>(Model.size()));
        for (int I = 0; I < static_cast<int>(Model.size()); ++I)
            ASSERT_EQ(Listing.KeyAt(I), Model[static_cast<size_t>(I)]) << "record " << I;
        Listing.CheckConsistency();
    }
    // The last Count records are the model's last, counted from the estimate.
    void ExpectEnd(int Count) {
        const int E = Listing.Estimate();
        for (int K = 1; K <= Count; ++K)
            ASSERT_EQ(Listing.KeyAt(E - K), Model[Model.size() - static_cast<size_t>(K)]) << K << " from the end";
    }
    std::vector<int64_t> Model;
    std::set<int64_t> Deleted;
    TKeyListing Listing;
    TModelKeys* Keys = nullptr;
};

TEST_P(ListingTail, TheEndIsReadFirstAndTheNumbersComeRightWhereverTheListingMeetsIt) {
    // How the forward listing reaches the tail: by the exact count, in background slices, by a jump far back
    // (Settle lists forward), by a search for a key in the gap, or step by step backwards from the end.
    for (int Way = 0; Way < 5; ++Way) {
        SCOPED_TRACE("way " + std::to_string(Way));
        Model.clear();
        Open();
        Listing.ListEnd(30);
        ASSERT_TRUE(Listing.HasTail());
        EXPECT_EQ(Keys->LastReads, 1);
        EXPECT_EQ(Listing.Estimate(), Rows + GetParam().EstimateOff);
        EXPECT_FALSE(Listing.NumberKnown(Listing.Estimate() - 1));
        ExpectEnd(30);
        Listing.CheckConsistency();
        // A few screens back from the end: read from the end, nothing listed forward.
        const int Listed = Listing.Listed();
        Listing.Settle(Listing.Estimate() - 300, Listing.Estimate() - 1);
        EXPECT_EQ(Listing.Listed(), Listed);
        ExpectEnd(300);
        Listing.CheckConsistency();
        if (Way == 1) {
            while (Listing.Continue(std::chrono::milliseconds(1))) {
            }
        } else if (Way == 2) {
            Listing.Settle(Rows / 2, Rows / 2 + 30);
        } else if (Way == 3) {
            EXPECT_EQ(Listing.Find(Model[Rows - 1000]), Rows - 1000);
        } else if (Way == 4) {
            // Until no record is left between: the tail reaches the keys listed, or the listing joins it.
            for (int Back = 300; Listing.HasTail() && Listing.TailAt() > Listing.Listed(); Back += 30) {
                ASSERT_LT(Back, 2 * Rows);
                Listing.Settle(Listing.Estimate() - Back - 30, Listing.Estimate() - Back);
            }
        }
        ExpectAll("after way " + std::to_string(Way));
    }
}

TEST_P(ListingTail, EditsInTheTailKeepTheirPlaces) {
    Open();
    Listing.ListEnd(30);
    ASSERT_TRUE(Listing.HasTail());
    const int E = Listing.Estimate();
    // A record inserted before the last one, one deleted from the tail and one from the listed keys, a key
    // replaced in the tail: the estimate follows each.
    Listing.Insert(E - 1, 5000000);
    Model.insert(Model.end() - 1, 5000000);
    EXPECT_EQ(Listing.KeyAt(E - 1), 5000000);
    EXPECT_EQ(Listing.Estimate(), E + 1);
    Deleted.insert(Model[Model.size() - 5]);
    Listing.Erase(E + 1 - 5);
    Model.erase(Model.end() - 5);
    Deleted.insert(Model[3]);
    Listing.Erase(3);
    Model.erase(Model.begin() + 3);
    EXPECT_EQ(Listing.Estimate(), E - 1);
    Listing.Replace(Listing.Estimate() - 2, 6000000);
    Model[Model.size() - 2] = 6000000;
    Listing.CheckConsistency();
    ExpectEnd(25);
    ExpectAll("after the edits");
}

// A walk forward record by record from the start, after Ctrl+End, meets every record once and in order, also where
// the estimate counts too few: records of the gap near the tail are listed forward, never taken from the end,
// which would skip the records between.
TEST_P(ListingTail, AWalkFromTheStartAfterTheEndWasReadMeetsEveryRecordOnce) {
    Open();
    Listing.ListEnd(30);
    ASSERT_TRUE(Listing.HasTail());
    for (int I = 0;; ++I) {
        Listing.Settle(I, I);
        // The end as a move sees it: the count, or the estimate while the tail is held.
        if (I >= (Listing.Complete() ? Listing.Listed() : Listing.Estimate())) break;
        ASSERT_LT(I, static_cast<int>(Model.size())) << "more records than the result holds";
        ASSERT_EQ(Listing.KeyAt(I), Model[static_cast<size_t>(I)]) << "record " << I;
    }
    Listing.CheckConsistency();
    EXPECT_EQ(Listing.Count(), static_cast<int>(Model.size()));
}

INSTANTIATE_TEST_SUITE_P(Sources, ListingTail,
                         ::testing::Values(TailCase{"AscendingExact", true, 0},
                                           TailCase{"AscendingTooHigh", true, 7000},
                                           TailCase{"AscendingTooLow", true, -7000},
                                           TailCase{"AnyOrderExact", false, 0},
                                           TailCase{"AnyOrderTooHigh", false, 7000},
                                           TailCase{"AnyOrderTooLow", false, -7000}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A record number of the gap read without a Settle before it, where the listing must renumber to serve it, is
// caught by the check: operations settle first.
TEST(ListingTailSafePoints, ARenumberingOutsideASafePointIsReported) {
    for (bool Ascending : {true, false}) {
        SCOPED_TRACE(Ascending ? "ascending" : "any order");
        std::set<int64_t> Deleted;
        std::vector<int64_t> Keys(50000);
        std::iota(Keys.begin(), Keys.end(), 1);
        if (!Ascending) std::reverse(Keys.begin(), Keys.end());
        TKeyListing Listing;
        // The estimate counts 7000 records too many: numbers past the result's end lie in the gap.
        Listing.Start(std::make_unique<TModelKeys>(Keys, 57000, Ascending, &Deleted), 64);
        Listing.ListEnd(30);
        ASSERT_TRUE(Listing.HasTail());
        // Far from the tail: listed forward to, through the tail, which renumbers it; the number is then past the
        // result's end.
        EXPECT_THROW(Listing.KeyAt(50100), EDatabaseError);
        try {
            Listing.CheckConsistency();
            ADD_FAILURE() << "no invariant reported";
        } catch (const EDatabaseError& E) {
            EXPECT_NE(std::string(E.what()).find("invariant 9"), std::string::npos) << E.what();
        }
    }
}

// A result whose end is near what is listed gets no tail: it is listed to its end, as before.
TEST(ListingTailSmall, ASmallResultIsListedToItsEnd) {
    std::set<int64_t> Deleted;
    std::vector<int64_t> Keys(3000);
    std::iota(Keys.begin(), Keys.end(), 1);
    auto Source = std::make_unique<TModelKeys>(Keys, 3000, true, &Deleted);
    TKeyListing Listing;
    Listing.Start(std::move(Source), 64);
    Listing.ListEnd(30);
    EXPECT_FALSE(Listing.HasTail());
    EXPECT_TRUE(Listing.Complete());
    EXPECT_EQ(Listing.Count(), 3000);
}

} // namespace
