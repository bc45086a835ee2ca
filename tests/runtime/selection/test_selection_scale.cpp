// The selection at scale: the gap buffer behind the bookmark list against a plain vector, bulk operations that
// nobody listens to (taken from the key index) against the same operations walked record by record for a
// listener, and the memory a large selection holds and gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;

namespace {

std::string Mark(int64_t Key) {
    return host::TDataSet::BookmarkOfKey(Key);
}

// Inserts, deletes and writes at random places, in runs at neighbouring places as walks make them.
TEST(BookmarkStrings, AGapBufferReadsAsTheListItHolds) {
    TBookmarkStrings List;
    int Changes = 0;
    List.OnChange = [&](host::TObject*) { ++Changes; };
    std::vector<int64_t> Model;
    std::mt19937 Rng(7);
    int At = 0;
    for (int Step = 0; Step < 4000; ++Step) {
        const int Size = static_cast<int>(Model.size());
        const unsigned Kind = Rng() % 10;
        // A run goes on from where the last change was, forwards or backwards.
        At = std::clamp(At + static_cast<int>(Rng() % 3) - 1, 0, Size);
        if (Kind < 5 || Size == 0) {
            List.Insert(At, Mark(Step));
            Model.insert(Model.begin() + At, Step);
        } else if (Kind < 8) {
            const int I = std::min(At, Size - 1);
            List.Delete(I);
            Model.erase(Model.begin() + I);
        } else if (Kind == 8) {
            const int I = static_cast<int>(Rng() % static_cast<unsigned>(Size));
            List.Put(I, Mark(-Step));
            Model[static_cast<size_t>(I)] = -Step;
        } else {
            List.Add(Mark(Step));
            Model.push_back(Step);
        }
        ASSERT_EQ(List.Count(), static_cast<int>(Model.size()));
        if (Step % 97 == 0 || Step == 3999) {
            for (int I = 0; I < List.Count(); ++I)
                ASSERT_EQ(List.Get(I), Mark(Model[static_cast<size_t>(I)])) << "step " << Step << " entry " << I;
        }
    }
    EXPECT_EQ(Changes, 4000);
    EXPECT_EQ(List.IndexOf(Mark(Model.back())), List.Count() - 1);
    EXPECT_LE(List.MemoryUsed(), 16 * Model.size() + 16 * sizeof(int64_t));
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.MemoryUsed(), 0u);
}

TEST(BookmarkStrings, RefusesWhatIsNotARecordBookmark) {
    TBookmarkStrings List;
    List.Add(Mark(1));
    for (const std::string& Bad : {std::string(), std::string("short"), std::string(9, 'x')}) {
        EXPECT_THROW(List.Add(Bad), host::EInvalidArgument);
        EXPECT_THROW(List.Insert(0, Bad), host::EInvalidArgument);
        EXPECT_THROW(List.Put(0, Bad), host::EInvalidArgument);
    }
    EXPECT_THROW(List.Insert(3, Mark(2)), host::Exception);
    EXPECT_THROW(List.Delete(1), host::Exception);
    EXPECT_THROW(List.Get(-1), host::Exception);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Get(0), Mark(1));
}

using Op = void (*)(TOrvCustomDBGrid*);

struct BulkCase {
    const char* Name;
    int From, To; // current record and anchor (record numbers)
    Op Run;
};

class UnlistenedBulk : public orvtest::GridTest, public ::testing::WithParamInterface<BulkCase> {
protected:
    // The selection as record numbers.
    std::vector<int> Selected() {
        std::vector<int> Out;
        TOrvBookmarkList* L = Grid->SelectedBookmarks();
        for (int I = 0; I < L->GetCount(); ++I)
            Out.push_back(Data->GetBookmarkIndex(L->GetItem(I)) + 1);
        return Out;
    }
    // A scattered selection, then the case run; returns the selection and the current record afterwards.
    std::pair<std::vector<int>, int> RunCase(const BulkCase& C) {
        Grid->UnselectAll();
        for (int RecNo : {1, 5, 6, 7, 40, 41, 77, 150, 199, 200}) {
            Data->SetRecNo(RecNo);
            Grid->SelectedBookmarks()->SetCurrentRowSelected(true);
        }
        Data->SetRecNo(C.To);
        Grid->SetSelectionAnchor(Data->GetBookmark());
        Data->SetRecNo(C.From);
        C.Run(Grid);
        Grid->SelectedBookmarks()->CheckConsistency();
        return {Selected(), Data->GetRecNo()};
    }
};

// The fast path leaves the selection and the position as the record-by-record walk does.
TEST_P(UnlistenedBulk, MatchesTheWalkForAListener) {
    const BulkCase& C = GetParam();
    Bind(200);
    Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    Grid->OnRowSelect = [](host::TObject*, TSelectAction) {};
    const auto Walked = RunCase(C);
    Grid->OnRowSelect = nullptr;
    const auto Taken = RunCase(C);
    EXPECT_EQ(Taken, Walked);
    EXPECT_FALSE(Data->ControlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnlistenedBulk,
    ::testing::Values(BulkCase{"SelectDown", 3, 180, [](TOrvCustomDBGrid* G) { G->SelectRows(); }},
                      BulkCase{"SelectUp", 180, 3, [](TOrvCustomDBGrid* G) { G->SelectRows(); }},
                      BulkCase{"UnselectUp", 199, 6, [](TOrvCustomDBGrid* G) { G->UnselectRows(); }},
                      BulkCase{"InvertDown", 2, 160, [](TOrvCustomDBGrid* G) { G->InvertRows(); }},
                      BulkCase{"InvertUp", 200, 1, [](TOrvCustomDBGrid* G) { G->InvertRows(); }},
                      BulkCase{"OneRecord", 41, 41, [](TOrvCustomDBGrid* G) { G->InvertRows(); }},
                      BulkCase{"SelectAll", 50, 10, [](TOrvCustomDBGrid* G) { G->SelectAll(); }},
                      BulkCase{"InvertAll", 50, 10, [](TOrvCustomDBGrid* G) { G->InvertAll(); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// 100,000 selected rows of a SQLite table: taken without reading the records, at most 16 bytes each, all given
// back by UnselectAll; the position and the screen stay.
TEST(SelectionScale, AHundredThousandRowsCostLittleAndComeBack) {
    constexpr int Rows = 100000;
    const std::string File = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/selection_scale.db", Rows);
    orvtest::TestForm Form;
    auto* Table = new host::TSQLiteTable(Form.Form());
    Table->SetFileName(File);
    Table->SetTableName("items");
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Table);
    auto* G = Form.Add<TOrvDBGrid>();
    G->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    Table->Open();
    G->SetDataSource(Source);
    Table->SetRecNo(50000);
    G->SelectAll();
    TOrvBookmarkList* List = G->SelectedBookmarks();
    ASSERT_EQ(List->GetCount(), Rows);
    EXPECT_LE(List->List()->MemoryUsed(), 16u * Rows);
    EXPECT_EQ(Table->GetRecNo(), 50000);
    EXPECT_EQ(G->GetSelectionAnchor(), Table->GetBookmark());
    for (int I = 1; I < Rows; I += 997)
        ASSERT_LT(List->Compare(List->GetItem(I - 1), List->GetItem(I)), 0) << "at " << I;

    // Inverting from the middle to the end leaves the first half.
    Table->Last();
    G->SetSelectionAnchor(Table->GetBookmark());
    Table->SetRecNo(Rows / 2 + 1);
    G->InvertRows();
    EXPECT_EQ(List->GetCount(), Rows / 2);
    EXPECT_EQ(Table->GetBookmarkIndex(List->GetItem(List->GetCount() - 1)), Rows / 2 - 1);
    G->UnselectAll();
    EXPECT_EQ(List->GetCount(), 0);
    EXPECT_EQ(List->List()->MemoryUsed(), 0u);
}

} // namespace
