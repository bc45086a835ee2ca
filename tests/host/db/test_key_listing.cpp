// The key list of the listing engine against a plain vector: searches (in result order, as walks make them, and at
// random) after appends, inserts, erases and replacements, for keys that ascend, keys in any order and keys listed
// twice (where the first place must win), with the invariants checked after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/db/DataSet.h"
#include "host/db/KeyListing.h"

using namespace host;

namespace {

int FirstPlace(const std::vector<int64_t>& Model, int64_t Key) {
    const auto It = std::find(Model.begin(), Model.end(), Key);
    return It == Model.end() ? -1 : static_cast<int>(It - Model.begin());
}

void ExpectSame(const TKeyList& List, const std::vector<int64_t>& Model, const std::string& Step) {
    SCOPED_TRACE(Step);
    List.Check([&](int Invariant, const char* Rule) { ADD_FAILURE() << "invariant " << Invariant << ": " << Rule; });
    ASSERT_EQ(List.Count(), static_cast<int>(Model.size()));
    // A walk in result order, then back, then keys at random and some that are not there.
    for (size_t I = 0; I < Model.size(); ++I)
        ASSERT_EQ(List.Find(Model[I]), FirstPlace(Model, Model[I])) << "walk at " << I;
    for (size_t I = Model.size(); I-- > 0;)
        ASSERT_EQ(List.Find(Model[I]), FirstPlace(Model, Model[I])) << "walk back at " << I;
    for (int64_t Missing : {int64_t(-5), int64_t(1) << 40})
        ASSERT_EQ(List.Find(Missing), -1);
}

struct KeyCase {
    const char* Name;
    int Modulo;  // keys drawn below it (small: keys listed twice); 0: ascending keys; -1: scrambled, each once
};

class KeyListModel : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyListModel, SearchesFindTheFirstPlaceAfterEveryEdit) {
    const KeyCase& C = GetParam();
    std::mt19937 Rng(20270105);
    int64_t Drawn = 0;
    auto NewKey = [&](int64_t After) -> int64_t {
        if (C.Modulo < 0) return (++Drawn * 2654435761) % (int64_t(1) << 34); // distinct below 2^34
        return C.Modulo ? int64_t(Rng() % static_cast<unsigned>(C.Modulo)) : After + 1 + int64_t(Rng() % 3);
    };
    TKeyList List;
    // As a source that cannot repeat a key tells the list.
    if (C.Modulo < 0) List.SetKnownUnique(true);
    std::vector<int64_t> Model;
    for (int Step = 0; Step < 300; ++Step) {
        const int Kind = static_cast<int>(Rng() % 6);
        const int Size = static_cast<int>(Model.size());
        std::string What;
        if (Kind <= 1 || Size < 4) {
            // A slice: a run of consecutive keys or listed keys, joining the end.
            std::vector<int64_t> Slice;
            int64_t Last = Model.empty() ? 0 : Model.back();
            for (int I = 0; I < 1 + static_cast<int>(Rng() % 40); ++I)
                Slice.push_back(Last = Kind == 0 && !C.Modulo ? Last + 1 : NewKey(Last));
            List.Append(Slice);
            Model.insert(Model.end(), Slice.begin(), Slice.end());
            What = "append";
        } else if (Kind == 2) {
            const int At = static_cast<int>(Rng() % static_cast<unsigned>(Size + 1));
            const int64_t Key = C.Modulo ? NewKey(0) : int64_t(1) << 35 | Step; // past the others (ascending)
            List.Insert(At, Key);
            Model.insert(Model.begin() + At, Key);
            What = "insert at " + std::to_string(At);
        } else if (Kind == 3) {
            const int At = static_cast<int>(Rng() % static_cast<unsigned>(Size));
            List.Erase(At);
            Model.erase(Model.begin() + At);
            What = "erase at " + std::to_string(At);
        } else if (Kind == 4) {
            const int At = static_cast<int>(Rng() % static_cast<unsigned>(Size));
            const int64_t Key = C.Modulo ? NewKey(0) : int64_t(1) << 36 | Step;
            List.Replace(At, Key);
            Model[static_cast<size_t>(At)] = Key;
            What = "replace at " + std::to_string(At);
        } else {
            What = "search";
        }
        ExpectSame(List, Model, "step " + std::to_string(Step) + ": " + What);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyListModel,
                         ::testing::Values(KeyCase{"Ascending", 0}, KeyCase{"AnyOrder", 1 << 30},
                                           KeyCase{"ListedTwice", 50}, KeyCase{"KnownUnique", -1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
