// Progress of long dataset work: a SQLite listing waited for reports how far it got and can be cancelled without
// losing what it listed, the idle slices report too, and a listing that is complete reports nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DB.h"
#include "support/DataFixtures.h"

using namespace host;

namespace {

// One call of OnProgress, kept by value so that a test can check the whole sequence after the
// listing has ended.
struct Report {
    TProgressKind Kind;
    int Done, Total;
};

// Must stay well above the 100000 at which the cancel test stops, and large enough for a listing
// to give at least three reports.
constexpr int Rows = 300000;

class DataSetProgress : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so the file, Reports and CancelAt never carry over
    // from one test to the next.
    void SetUp() override {
        File = orvtest::MakeSQLiteFile(Dir.Path() + "/progress.db", Rows);
        Db.SetFileName(File);
    }
    // A dataset reading the items: the table (listed by rowid chunks) or a sorted query (listed by a statement).
    std::unique_ptr<TSQLiteDataSet> Open(bool Sorted) {
        std::unique_ptr<TSQLiteDataSet> D;
        if (Sorted) {
            auto* Q = new TSQLiteQuery;
            Q->SetSQLText("SELECT * FROM items ORDER BY name DESC");
            D.reset(Q);
        } else {
            auto* T = new TSQLiteTable;
            T->SetTableName("items");
            D.reset(T);
        }
        D->SetDatabase(&Db);
        // Set before Open, so that a report made while opening would be recorded too; the first
        // test relies on this when it expects none.
        D->OnProgress = [this](TDataSet*, TProgressKind Kind, int Done, int Total, bool& Cancel) {
            Reports.push_back({Kind, Done, Total});
            // Zero means never cancel. With 100000, a report of 99999 lets the listing go on and
            // the first one at or above 100000 stops it.
            Cancel = CancelAt > 0 && Done >= CancelAt;
        };
        D->Open();
        return D;
    }
    // Neighbouring reports may repeat a count but never go back, and no report may claim more than
    // its own total. The total itself is free to change between reports.
    void ExpectRising(const std::string& What) {
        for (size_t I = 0; I < Reports.size(); ++I) {
            EXPECT_EQ(Reports[I].Kind, pkCountRecords) << What;
            EXPECT_LE(Reports[I].Done, Reports[I].Total) << What << " report " << I;
            if (I > 0) {
                EXPECT_GE(Reports[I].Done, Reports[I - 1].Done) << What << " report " << I;
            }
        }
    }
    // Declared before Db, so it is destroyed after it: the database object is gone before the
    // directory holding its file.
    orvtest::TempDir Dir;
    std::string File;
    TSQLiteDatabase Db;
    std::vector<Report> Reports;
    int CancelAt = 0;
};

TEST_F(DataSetProgress, AListingWaitedForReportsUpToTheExactCount) {
    for (bool Sorted : {false, true}) {
        Reports.clear();
        auto D = Open(Sorted);
        EXPECT_TRUE(Reports.empty()) << "opening lists the first screens only";
        // A jump past the end waits for every key (Last reads the end of a table without waiting).
        D->SetRecNo(Rows + 1);
        EXPECT_EQ(D->GetRecNo(), Rows);
        ASSERT_GE(Reports.size(), 3u) << "sorted " << Sorted;
        ExpectRising(Sorted ? "query" : "table");
        EXPECT_EQ(Reports.back().Done, Rows);
        EXPECT_EQ(Reports.back().Total, Rows) << "the last report has the exact count";
        Reports.clear();
        D->First();
        D->Last();
        EXPECT_TRUE(Reports.empty()) << "a complete listing has nothing to report";
    }
}

TEST_F(DataSetProgress, ACancelledListingKeepsItsKeysAndResumesWhenNextNeeded) {
    for (bool Sorted : {false, true}) {
        Reports.clear();
        auto D = Open(Sorted);
        D->MoveBy(10);
        const TBookmark Here = D->GetBookmark();
        CancelAt = 100000;
        EXPECT_THROW(D->SetRecNo(Rows + 1), EAbort);
        EXPECT_TRUE(D->GetActive());
        EXPECT_FALSE(D->GetRecordCountKnown());
        EXPECT_FALSE(D->GetListingStopped()) << "a cancel is not the end of the listing";
        EXPECT_EQ(D->GetBookmark(), Here) << "the cursor stays where it was";
        ASSERT_FALSE(Reports.empty());
        EXPECT_GE(Reports.back().Done, CancelAt);
        CancelAt = 0;
        D->Last();
        EXPECT_EQ(D->GetRecNo(), Rows) << "sorted " << Sorted;
        EXPECT_EQ(D->GetRecordCount(), Rows);
    }
}

TEST_F(DataSetProgress, IdleSlicesReportEach) {
    auto D = Open(true);
    int Slices = 0;
    // The call that finishes the listing returns false yet still reports, hence one report more
    // than slices counted: four true results would give five reports.
    while (D->ContinueBackgroundWork(2))
        ++Slices;
    ASSERT_EQ(static_cast<int>(Reports.size()), Slices + 1);
    ExpectRising("slices");
    EXPECT_EQ(Reports.back().Done, Rows);
    EXPECT_EQ(Reports.back().Total, Rows);
}

} // namespace
