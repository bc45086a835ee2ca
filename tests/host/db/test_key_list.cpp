// The key list's searches: a list of keys in any order, each listed once, searched as a painted screen searches it
// (its rows one after another and the few selected records among them, again and again) finds every key without
// sorting the whole list, and still finds the right place after edits move the keys; a search order built over
// many keys (counted when they lie close, sorted when they spread) finds each key's first place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/db/KeyList.h"

using namespace host;

namespace {

// 200,000 distinct keys in no order, as a sort by a column that no index serves lists them.
std::vector<int64_t> ScrambledKeys() {
    std::vector<int64_t> Keys(200000);
    for (size_t I = 0; I < Keys.size(); ++I)
        Keys[I] = static_cast<int64_t>((I * 2654435761u) % 1000003u) + 1;
    return Keys;
}

// Paints of a screen of Rows rows at First, with the records at Selected looked up for each row (a selection's
// binary search does so), Times times; every search checked against the list.
void PaintScreens(const TKeyList& List, const std::vector<int64_t>& Keys, int First, int Rows,
                  const std::vector<int>& Selected, int Times) {
    for (int Time = 0; Time < Times; ++Time)
        for (int Row = First; Row < First + Rows; ++Row) {
            ASSERT_EQ(List.Find(Keys[static_cast<size_t>(Row)]), Row);
            for (const int S : Selected)
                ASSERT_EQ(List.Find(Keys[static_cast<size_t>(S)]), S);
        }
}

TEST(KeyListSearch, RepeatedScreensFindTheirKeysWithoutSortingTheList) {
    const std::vector<int64_t> Keys = ScrambledKeys();
    TKeyList List;
    List.Append(Keys);
    List.SetKnownUnique(true);
    const size_t KeysOnly = List.MemoryBytes();
    // The first screen with three selected records near the start, then a screen at the end with the same ones.
    PaintScreens(List, Keys, 0, 40, {1, 2, 5}, 3);
    PaintScreens(List, Keys, 199960, 40, {1, 2, 5}, 3);
    EXPECT_EQ(List.MemoryBytes(), KeysOnly) << "a search order was built for searches near the last place found";
}

TEST(KeyListSearch, PlacesFoundLatelyStayRightAfterEditsMoveTheKeys) {
    std::vector<int64_t> Keys = ScrambledKeys();
    TKeyList List;
    List.Append(Keys);
    List.SetKnownUnique(true);
    PaintScreens(List, Keys, 100, 20, {7, 150000}, 1);
    // An insert before them and an erase between them move the places remembered.
    List.Insert(3, 5000000);
    Keys.insert(Keys.begin() + 3, 5000000);
    List.Erase(120);
    Keys.erase(Keys.begin() + 120);
    for (const int I : {8, 101, 119, 120, 121, 149999, 3, 0})
        EXPECT_EQ(List.Find(Keys[static_cast<size_t>(I)]), I) << "at " << I;
    // A key erased is no longer found, though it was found lately.
    EXPECT_EQ(List.Find(ScrambledKeys()[119]), -1);
}

struct OrderCase {
    const char* Name;
    int64_t Spread; // keys drawn below it: about the count (close, some twice), below it (many twice), far above
    int64_t Base;   // added to every key
};

class KeyListOrder : public ::testing::TestWithParam<OrderCase> {};

// Searches at random (past the scans a list in any order allows before its order is built), each against the first
// place of its key; then keys joining the end and an edit, searched the same way.
TEST_P(KeyListOrder, SearchesAtRandomFindTheFirstPlaceOfEachKey) {
    const OrderCase& C = GetParam();
    std::mt19937_64 Rng(7);
    std::vector<int64_t> Keys(60000);
    for (int64_t& K : Keys)
        K = C.Base + static_cast<int64_t>(Rng() % static_cast<uint64_t>(C.Spread));
    TKeyList List;
    List.Append(Keys);
    const auto Check = [&](const char* Step) {
        SCOPED_TRACE(Step);
        std::unordered_map<int64_t, int> First;
        for (size_t I = Keys.size(); I-- > 0;)
            First[Keys[I]] = static_cast<int>(I);
        List.Check([](int Invariant, const char* Rule) { ADD_FAILURE() << "invariant " << Invariant << ": " << Rule; });
        for (int N = 0; N < 3000; ++N) {
            const int64_t K = Keys[static_cast<size_t>(Rng() % Keys.size())];
            ASSERT_EQ(List.Find(K), First[K]) << "key " << K;
        }
        ASSERT_EQ(List.Find(C.Base - 1), -1);
        ASSERT_EQ(List.Find(C.Base + C.Spread), -1);
        EXPECT_EQ(List.HasDuplicates(), First.size() < Keys.size());
    };
    Check("listed");
    const std::vector<int64_t> More = {C.Base + 3, C.Base + C.Spread - 1, C.Base};
    List.Append(More);
    Keys.insert(Keys.end(), More.begin(), More.end());
    List.Replace(10, C.Base + 1);
    Keys[10] = C.Base + 1;
    Check("appended and replaced");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyListOrder,
                         ::testing::Values(OrderCase{"Close", 90000, 1}, OrderCase{"ManyTwice", 20000, 1},
                                           OrderCase{"CloseNearTheTop", 90000, INT64_MAX - 90000},
                                           OrderCase{"CloseBelowZero", 90000, -50000},
                                           OrderCase{"Spread", int64_t(1) << 40, 5}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Row ids without gaps in any order, once each and then with one of them listed twice in place of another.
TEST(KeyListOrder, KeysThatFillTheirSpanFindTheirFirstPlace) {
    std::vector<int64_t> Keys(50000);
    for (size_t I = 0; I < Keys.size(); ++I)
        Keys[I] = static_cast<int64_t>((I * 7919) % Keys.size()) + 100;
    for (const bool Twice : {false, true}) {
        SCOPED_TRACE(Twice ? "one key twice" : "each once");
        if (Twice) Keys[40000] = Keys[123]; // neither the least nor the greatest key goes
        TKeyList List;
        List.Append(Keys);
        std::vector<int> First(Keys.size() + 100, -1);
        for (size_t I = Keys.size(); I-- > 0;)
            First[static_cast<size_t>(Keys[I] - 100)] = static_cast<int>(I);
        for (int Round = 0; Round < 2; ++Round) // the first searches scan, the later ones use the order
            for (size_t I = 0; I < Keys.size(); I += 97)
                ASSERT_EQ(List.Find(Keys[I]), First[static_cast<size_t>(Keys[I] - 100)]) << "at " << I;
        EXPECT_EQ(List.HasDuplicates(), Twice);
        List.Check([](int Invariant, const char* Rule) { ADD_FAILURE() << "invariant " << Invariant << ": " << Rule; });
    }
}

} // namespace
