// The listing model test shared by every backend: a dataset whose key listing may still be incomplete, checked
// after every step of a random run against the plain model of its records in order (their ids), as far as the
// dataset knows them. Header only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/DB.h"

namespace orvtest {

inline int CurrentId(host::TDataSet& D) {
    return static_cast<int>(D.FieldByName("id")->GetAsInteger());
}

inline void ExpectMatches(host::TDataSet& D, const std::vector<int>& Model, const std::string& Step) {
    SCOPED_TRACE(Step);
    D.CheckConsistency();
    if (D.GetRecordCountKnown()) {
        ASSERT_EQ(D.GetRecordCount(), static_cast<int>(Model.size()));
    } else {
        ASSERT_GE(D.GetRecordCount(), D.GetRecNo());
    }
    if (Model.empty()) return;
    const int RecNo = D.GetRecNo();
    ASSERT_GE(RecNo, 1);
    ASSERT_LE(RecNo, static_cast<int>(Model.size()));
    ASSERT_EQ(CurrentId(D), Model[static_cast<size_t>(RecNo - 1)]) << "record " << RecNo;
    EXPECT_EQ(D.GetBookmarkIndex(D.GetBookmark()), RecNo - 1);
}

} // namespace orvtest

namespace orvtest {

// One random run of a user's actions against the model of D's records in order (their ids): record numbers,
// moves, edits, inserts (NewRecord fills the new record's fields and returns its id after the post), deletes,
// background slices, bookmarks, searches and the occasional Last, each checked with ExpectMatches (which runs
// the dataset's and its key listing's CheckConsistency). The listing is never completed on purpose, so most steps
// meet it in progress; at the end it is run out and the whole result compared.
inline void RunListingModel(host::TDataSet& D, std::vector<int>& Model, unsigned Seed, int Steps,
                            const std::function<int(host::TDataSet&)>& NewRecord) {
    std::mt19937 Rng(Seed);
    ExpectMatches(D, Model, "open");
    if (::testing::Test::HasFatalFailure()) return;
    for (int Step = 0; Step < Steps; ++Step) {
        const int Size = static_cast<int>(Model.size());
        const int Kind = static_cast<int>(Rng() % 11);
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
            What = "edit";
        } else if (Kind == 3) {
            const int At = Size == 0 ? 0 : D.GetRecNo() - 1;
            D.Insert();
            Model.insert(Model.begin() + At, NewRecord(D));
            What = "insert";
        } else if (Kind == 4 && Size > 1) {
            const int At = D.GetRecNo() - 1;
            D.Delete();
            Model.erase(Model.begin() + At);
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
        } else if (Kind == 8 && Rng() % 6 == 0) {
            D.Last();
            EXPECT_TRUE(D.GetRecordCountKnown());
            What = "last";
        } else if (Kind == 9) {
            D.First();
            What = "first";
        } else {
            D.Next();
            What = "next";
        }
        ExpectMatches(D, Model, "step " + std::to_string(Step) + ": " + What);
        if (::testing::Test::HasFatalFailure()) return;
    }
    while (D.ContinueBackgroundWork(5)) {
    }
    ASSERT_TRUE(D.GetRecordCountKnown());
    ASSERT_EQ(D.GetRecordCount(), static_cast<int>(Model.size()));
    D.CheckConsistency();
    std::vector<int64_t> Keys;
    D.GetRecordKeys(0, -1, Keys);
    std::vector<int> Ids;
    for (D.First(); !D.GetEOF(); D.Next())
        Ids.push_back(CurrentId(D));
    EXPECT_EQ(Ids, Model);
    // The keys are the records' ids (the tables' integer keys).
    EXPECT_EQ(std::vector<int>(Keys.begin(), Keys.end()), Model);
}

} // namespace orvtest
