// Progress of the grid's bulk selections walked for an OnRowSelect listener: select all, invert all and a range
// report to the dataset's OnProgress as they go, and a cancel ends the walk with what it did so far.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;
using orvtest::GridTest;

namespace {

// Lies between 3 * 256 and 4 * 256, so a full walk reports at 256, 512 and 768 and its last 232
// records bring no further report.
constexpr int Rows = 1000;

class SelectionProgress : public GridTest {
protected:
    void SetUp() override {
        Bind(Rows);
        Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
        // Does nothing, but its presence makes the bulk operations walk record by record instead
        // of taking the keys from the index.
        Grid->OnRowSelect = [](host::TObject*, TSelectAction) {};
        Data->OnProgress = [this](host::TDataSet*, host::TProgressKind Kind, int Done, int Total, bool& Cancel) {
            Kinds.push_back(Kind);
            Dones.push_back(Done);
            EXPECT_EQ(Total, Rows);
            // With CancelAt 0 no walk is cancelled; with 512 the report at 256 passes and the one
            // at 512 stops it.
            Cancel = CancelAt > 0 && Done >= CancelAt;
        };
        orvtest::ProcessMessages();
    }
    std::vector<host::TProgressKind> Kinds;
    std::vector<int> Dones;
    int CancelAt = 0;
};

struct BulkCase {
    const char* Name;
    host::TProgressKind Kind;
    void (*Run)(TOrvCustomDBGrid*, host::TDataSet*);
};

const BulkCase Cases[] = {
    {"select all", host::pkSelectAll, [](TOrvCustomDBGrid* G, host::TDataSet*) { G->SelectAll(); }},
    {"invert all", host::pkInvertAll, [](TOrvCustomDBGrid* G, host::TDataSet*) { G->InvertAll(); }},
    {"range", host::pkSelectRange,
     [](TOrvCustomDBGrid* G, host::TDataSet* D) {
         // Anchor on the first record and current record on the last make the range all 1000 rows,
         // walked backwards from the last.
         D->First();
         G->SetSelectionAnchor(D->GetBookmark());
         D->Last();
         G->SelectRows();
     }},
};

TEST_F(SelectionProgress, WalksReportAndStopWhenCancelled) {
    for (const BulkCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnselectAll();
        Kinds.clear();
        Dones.clear();
        // The previous case left this at 512, which would cut the full walk short.
        CancelAt = 0;
        Data->First();
        C.Run(Grid, Data);
        EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), Rows);
        EXPECT_EQ(Dones, (std::vector<int>{256, 512, 768}));
        for (host::TProgressKind K : Kinds)
            EXPECT_EQ(K, C.Kind);

        // Invert all needs an empty start: from a full selection, 512 inverted records would leave
        // 488 selected.
        Grid->UnselectAll();
        Data->First();
        const host::TBookmark Before = Data->GetBookmark();
        CancelAt = 512;
        C.Run(Grid, Data);
        EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 512) << "the walk keeps what it selected";
        // The range case moves to the last record itself, so Before is not the position its walk
        // started from.
        if (C.Kind != host::pkSelectRange) {
            EXPECT_EQ(Data->GetBookmark(), Before) << "the position is restored";
        }
    }
}

} // namespace
