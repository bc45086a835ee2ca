// The listing model test shared by every backend: a dataset whose key listing may still be incomplete, checked
// after every step of a random run against the plain model of its records in order (their ids), as far as the
// dataset knows them. Header only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/DB.h"

namespace orvtest {

inline int CurrentId(host::TDataSet& D) {
    return static_cast<int>(D.FieldByName("id")->GetAsInteger());
}

// Where the record Id is in the model (-1: not there).
inline int ModelPlace(const std::vector<int>& Model, int Id) {
    for (size_t I = 0; I < Model.size(); ++I)
        if (Model[I] == Id) return static_cast<int>(I);
    return -1;
}

// The current record is where the model has it: by its number when the number is known, else (a record of the
// end read before the count) by its distance from the end, which the estimated numbers keep.
inline void ExpectMatches(host::TDataSet& D, const std::vector<int>& Model, const std::string& Step) {
    SCOPED_TRACE(Step);
    D.CheckConsistency();
    if (D.GetRecordCountKnown()) {
        ASSERT_EQ(D.GetRecordCount(), static_cast<int>(Model.size()));
        ASSERT_TRUE(D.GetRecNoKnown()) << "a complete listing numbers every record";
    } else {
        ASSERT_GE(D.GetRecordCount(), D.GetRecNo());
    }
    if (Model.empty()) return;
    const int RecNo = D.GetRecNo();
    ASSERT_GE(RecNo, 1);
    if (D.GetRecNoKnown()) {
        ASSERT_LE(RecNo, static_cast<int>(Model.size()));
        ASSERT_EQ(CurrentId(D), Model[static_cast<size_t>(RecNo - 1)]) << "record " << RecNo;
    } else {
        const int At = ModelPlace(Model, CurrentId(D));
        ASSERT_GE(At, 0) << "record " << RecNo << " holds id " << CurrentId(D) << ", which the model has not";
        ASSERT_EQ(static_cast<int>(Model.size()) - At, D.GetRecordCount() - RecNo + 1)
            << "estimated record " << RecNo << " of " << D.GetRecordCount() << " is not as far from the end";
    }
    EXPECT_EQ(D.GetBookmarkIndex(D.GetBookmark()), RecNo - 1);
}

} // namespace orvtest

namespace orvtest {

// One random run of a user's actions against the model of D's records in order (their ids): record numbers,
// moves, edits, inserts (NewRecord fills the new record's fields and returns its id after the post), deletes,
// background slices, bookmarks, searches, Last and moves back from the end (where a store may number the records
// from its estimate until its listing reaches them), each checked with ExpectMatches (which runs the dataset's and
// its key listing's CheckConsistency, and with it the check that no record was renumbered under an operation).
// The listing is never completed on purpose, so most steps meet it in progress; at the end it is run out and the
// whole result compared.
// Reread, when given, reads the ids in the store's order (a refresh after writes puts records where the order has
// them); without it refreshes stop at the first write. Returns the steps that ended on a record numbered from the
// estimate.
inline int RunListingModel(host::TDataSet& D, std::vector<int>& Model, unsigned Seed, int Steps,
                           const std::function<int(host::TDataSet&)>& NewRecord,
                           const std::function<std::vector<int>()>& Reread = {}) {
    std::mt19937 Rng(Seed);
    int Estimated = 0;
    bool Written = false;
    ExpectMatches(D, Model, "open");
    if (::testing::Test::HasFatalFailure()) return Estimated;
    for (int Step = 0; Step < Steps; ++Step) {
        const int Size = static_cast<int>(Model.size());
        const int Kind = static_cast<int>(Rng() % 14);
        std::string What;
        if (Kind == 0 && Size > 0) {
            const int To = 1 + static_cast<int>(Rng() % static_cast<unsigned>(Size));
            D.SetRecNo(To);
            What = "SetRecNo " + std::to_string(To);
        } else if (Kind == 1) {
            const int By = static_cast<int>(Rng() % 8001) - 3000;
            D.MoveBy(By);
            What = "MoveBy " + std::to_string(By);
        } else if (Kind == 2 && Size > 0) {
            // An edit keeps the record's place, whatever the order says.
            D.Edit();
            D.FieldByName("name")->SetAsString("Edited " + std::to_string(Step));
            D.Post();
            Written = true;
            What = "edit";
        } else if (Kind == 3) {
            // The new record goes before the current one (whose number may be an estimate).
            const int At = Size == 0 ? 0 : ModelPlace(Model, CurrentId(D));
            D.Insert();
            Model.insert(Model.begin() + At, NewRecord(D));
            Written = true;
            What = "insert";
        } else if (Kind == 4 && Size > 1) {
            const int At = ModelPlace(Model, CurrentId(D));
            D.Delete();
            Model.erase(Model.begin() + At);
            Written = true;
            What = "delete";
        } else if (Kind == 5) {
            D.ContinueBackgroundWork(0);
            What = "slice";
        } else if (Kind == 6 && Size > 0) {
            // A bookmark taken now finds its record after the listing moved on.
            const host::TBookmark B = D.GetBookmark();
            const int Id = CurrentId(D);
            D.ContinueBackgroundWork(1);
            D.First();
            D.SetBookmark(B);
            EXPECT_EQ(CurrentId(D), Id);
            What = "bookmark";
        } else if (Kind == 7 && Size > 0) {
            // A search for a record further on than the listing lists up to it.
            const int Want = Model[Rng() % static_cast<unsigned>(Size)];
            EXPECT_TRUE(D.Locate("id", host::Variant(Want)));
            EXPECT_EQ(CurrentId(D), Want);
            What = "Locate " + std::to_string(Want);
        } else if (Kind == 8 && Rng() % 3 == 0) {
            D.Last();
            if (Size > 0) {
                EXPECT_EQ(CurrentId(D), Model.back());
            }
            EXPECT_TRUE(D.GetEOF());
            What = "last";
        } else if (Kind == 11) {
            D.Prior();
            What = "prior";
        } else if (Kind == 13 && (!Written || Reread)) {
            // Read again: the listing starts over (and meets its in-progress states again).
            D.Refresh();
            if (Written) Model = Reread();
            What = "refresh";
        } else if (Kind == 12 && Size > 0) {
            // From the end back: a screen or a few (read from the end), or far (listed forward to).
            const int Back = Rng() % 4 == 0 ? static_cast<int>(Rng() % 12000) : static_cast<int>(Rng() % 120);
            D.Last();
            D.MoveBy(-Back);
            const int Want = std::max(0, Size - 1 - Back);
            EXPECT_EQ(CurrentId(D), Model[static_cast<size_t>(Want)]) << "back " << Back << " from the end";
            What = "last and back " + std::to_string(Back);
        } else if (Kind == 9) {
            D.First();
            What = "first";
        } else {
            D.Next();
            What = "next";
        }
        ExpectMatches(D, Model, "step " + std::to_string(Step) + ": " + What);
        if (::testing::Test::HasFatalFailure()) return Estimated;
        if (D.GetRecordCount() > 0 && !D.GetRecNoKnown()) ++Estimated;
    }
    while (D.ContinueBackgroundWork(5)) {
    }
    EXPECT_TRUE(D.GetRecordCountKnown());
    EXPECT_EQ(D.GetRecordCount(), static_cast<int>(Model.size()));
    if (!D.GetRecordCountKnown() || D.GetRecordCount() != static_cast<int>(Model.size())) return Estimated;
    D.CheckConsistency();
    std::vector<int64_t> Keys;
    D.GetRecordKeys(0, -1, Keys);
    std::vector<int> Ids;
    for (D.First(); !D.GetEOF(); D.Next())
        Ids.push_back(CurrentId(D));
    EXPECT_EQ(Ids, Model);
    // The keys are the records' ids (the tables' integer keys).
    EXPECT_EQ(std::vector<int>(Keys.begin(), Keys.end()), Model);
    return Estimated;
}

} // namespace orvtest
