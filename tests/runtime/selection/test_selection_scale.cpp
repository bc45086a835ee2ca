// The selection at scale: the gap buffer behind the bookmark list against a plain vector, bulk operations that
// nobody listens to (taken from the key index) against the same operations walked record by record for a
// listener, and the memory a large selection holds and gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/db/SQLite.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;

namespace {

std::string Mark(int64_t Key) {
    return host::TDataSet::BookmarkOfKey(Key);
}

// A multi-select grid of type T on Form, over Data through a source of its own.
template <typename T = TOrvDBGrid> T* MultiSelectGrid(orvtest::TestForm& Form, host::TDataSet* Data) {
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Data);
    auto* G = Form.Add<T>();
    G->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    G->SetDataSource(Source);
    return G;
}

// Inserts, deletes and writes at random places, in runs at neighbouring places as walks make them.
TEST(BookmarkStrings, AGapBufferReadsAsTheListItHolds) {
    TBookmarkStrings List;
    int Changes = 0;
    List.OnChange = [&](host::TObject*) { ++Changes; };
    std::vector<int64_t> Model;
    std::mt19937 Rng(7);
    int At = 0;
    int Made = 0; // changes made, one OnChange each
    for (int Step = 0; Step < 4000; ++Step) {
        const int Size = static_cast<int>(Model.size());
        const unsigned Kind = Rng() % 12;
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
        } else if (Kind == 9) {
            List.Add(Mark(Step));
            Model.push_back(Step);
        } else if (Kind == 10) {
            // A run replaced by one shorter or longer, next to the last change as a range operation makes it.
            const int Gone = std::min(Size - At, static_cast<int>(Rng() % 6));
            std::vector<int64_t> Keys(Rng() % 9);
            for (size_t K = 0; K < Keys.size(); ++K)
                Keys[K] = 100000 + Step * 10 + static_cast<int64_t>(K);
            List.ReplaceRange(At, Gone, Keys);
            if (Gone == 0 && Keys.empty()) continue; // no change, and none told
            Model.erase(Model.begin() + At, Model.begin() + At + Gone);
            Model.insert(Model.begin() + At, Keys.begin(), Keys.end());
        } else {
            // Now and then the whole list at once, taken over.
            if (Rng() % 8 != 0) continue;
            std::vector<int64_t> Keys(Model.begin(), Model.begin() + Size / 2);
            Keys.reserve(Keys.size() * 3 + 20);
            Model = Keys;
            List.TakeKeys(std::move(Keys));
        }
        ++Made;
        ASSERT_EQ(List.Count(), static_cast<int>(Model.size()));
        if (Step % 97 == 0 || Step == 3999) {
            for (int I = 0; I < List.Count(); ++I)
                ASSERT_EQ(List.Get(I), Mark(Model[static_cast<size_t>(I)])) << "step " << Step << " entry " << I;
        }
    }
    EXPECT_EQ(Changes, Made);
    ASSERT_FALSE(Model.empty());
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

// A descendant that hears the selection through SelectionChanged and does not ask for every record.
class TReportingGrid : public TOrvDBGrid {
public:
    using TOrvDBGrid::TOrvDBGrid;
    std::vector<TSelectAction> Reports;
    void SelectionChanged(TSelectAction Action) override {
        Reports.push_back(Action);
        TOrvDBGrid::SelectionChanged(Action);
    }
};

struct ReportCase {
    const char* Name;
    std::vector<int> Before; // selected record numbers
    int From, To;            // current record and anchor
    Op Run;
    std::vector<TSelectAction> Reports;
    std::vector<int> After;
};

// Bulk changes nobody listens to record by record are told once per kind of change, in the order the walk meets
// them; a change that changes nothing is not told.
TEST(UnlistenedReports, EachKindOfChangeOnceInWalkOrder) {
    auto Numbers = [](int From, int To, std::vector<int> Without = {}) {
        std::vector<int> Out;
        for (int I = From; I <= To; ++I)
            if (std::find(Without.begin(), Without.end(), I) == Without.end()) Out.push_back(I);
        return Out;
    };
    const ReportCase Cases[] = {
        {"select all", {3, 4}, 5, 5, [](TOrvCustomDBGrid* G) { G->SelectAll(); }, {saClear, saSelect},
         Numbers(1, 30)},
        {"invert all, a selected record first", {1, 9}, 5, 5, [](TOrvCustomDBGrid* G) { G->InvertAll(); },
         {saUnselect, saSelect}, Numbers(2, 30, {9})},
        {"invert all of all", Numbers(1, 30), 5, 5, [](TOrvCustomDBGrid* G) { G->InvertAll(); }, {saUnselect}, {}},
        {"invert down, an unselected record first", {6}, 4, 8, [](TOrvCustomDBGrid* G) { G->InvertRows(); },
         {saSelect, saUnselect}, {4, 5, 7, 8}},
        {"invert up, the selected anchor last", {4}, 8, 4,
         [](TOrvCustomDBGrid* G) { G->InvertRows(); }, {saSelect, saUnselect}, {5, 6, 7, 8}},
        {"invert up from a selected record", {8}, 8, 4, [](TOrvCustomDBGrid* G) { G->InvertRows(); },
         {saUnselect, saSelect}, {4, 5, 6, 7}},
        {"select a range already selected", {4, 5, 6, 20}, 4, 6, [](TOrvCustomDBGrid* G) { G->SelectRows(); }, {},
         {4, 5, 6, 20}},
        {"unselect a range", {2, 4, 5, 6, 20}, 6, 3, [](TOrvCustomDBGrid* G) { G->UnselectRows(); }, {saUnselect},
         {2, 20}},
    };
    for (const ReportCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        orvtest::TestForm Form;
        auto* Data = new host::TMemDataSet(Form.Form());
        orvtest::FillPeople(Data, 30);
        auto* G = MultiSelectGrid<TReportingGrid>(Form, Data);
        for (int RecNo : C.Before) {
            Data->SetRecNo(RecNo);
            G->SelectRow();
        }
        Data->SetRecNo(C.To);
        G->SetSelectionAnchor(Data->GetBookmark());
        Data->SetRecNo(C.From);
        G->Reports.clear();
        C.Run(G);
        EXPECT_EQ(G->Reports, C.Reports);
        std::vector<int> After;
        for (int I = 0; I < G->SelectedBookmarks()->GetCount(); ++I)
            After.push_back(Data->GetBookmarkIndex(G->SelectedBookmarks()->GetItem(I)) + 1);
        EXPECT_EQ(After, C.After);
        G->SelectedBookmarks()->CheckConsistency();
        EXPECT_EQ(Data->GetRecNo(), C.From);
    }
}

// 100,000 selected rows of a SQLite table: taken without reading the records, at most 16 bytes each, all given
// back by UnselectAll; the position and the screen stay.
TEST(SelectionScale, AHundredThousandRowsCostLittleAndComeBack) {
    constexpr int Rows = 100000;
    const std::string File = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/selection_scale.db", Rows);
    orvtest::TestForm Form;
    auto* Table = new host::TSQLiteTable(Form.Form());
    Table->SetFileName(File);
    Table->SetTableName("items");
    Table->Open();
    auto* G = MultiSelectGrid(Form, Table);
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

// A multi-select grid over a sorted query of a SQLite file of ListedRows items, which lists its keys as the screen
// needs them and the rest later: Open() gives a fresh open whose listing is still under way.
constexpr int ListedRows = 60000;
struct TListingQuery {
    orvtest::TestForm Form;
    host::TSQLiteQuery* Query;
    TOrvDBGrid* G;
    explicit TListingQuery(const std::string& FileName) : Query(new host::TSQLiteQuery(Form.Form())) {
        Query->SetFileName(orvtest::MakeSQLiteFile(orvtest::TempDir() + "/" + FileName, ListedRows));
        Query->SetSQLText("SELECT * FROM items ORDER BY amount DESC");
        G = MultiSelectGrid(Form, Query);
    }
    void Open() {
        Query->Close();
        Query->Open();
        orvtest::ProcessMessages();
        ASSERT_FALSE(Query->GetRecordCountKnown()) << "the listing must still be under way for this test";
    }
};

// A sorted query still listing its keys: a select all or invert all that the watcher cancels while the rest are
// listed raises EAbort and leaves the selection, the position and the controls as they were; the next one runs to
// the end and agrees with a walk of the keys.
TEST(SelectionScale, ACancelledListingLeavesTheSelectionAsItWas) {
    constexpr int Rows = ListedRows;
    TListingQuery Q("selection_cancel.db");
    host::TSQLiteQuery* Query = Q.Query;
    TOrvDBGrid* G = Q.G;
    TOrvBookmarkList* List = G->SelectedBookmarks();
    host::TBookmark Here;
    std::vector<std::string> Before;
    // A fresh open with records 2, 3 and 7 selected and record 7 current.
    auto Reopen = [&] {
        Q.Open();
        for (int RecNo : {2, 3, 7}) {
            Query->SetRecNo(RecNo);
            G->SelectRow();
        }
        Here = Query->GetBookmark();
        Before.clear();
        for (int I = 0; I < List->GetCount(); ++I)
            Before.push_back(List->GetItem(I));
    };
    bool Cancel = true;
    Query->OnProgress = [&](host::TDataSet*, host::TProgressKind, int, int, bool& Stop) { Stop = Cancel; };
    for (Op Run : {Op([](TOrvCustomDBGrid* Grid) { Grid->SelectAll(); }),
                   Op([](TOrvCustomDBGrid* Grid) { Grid->InvertAll(); })}) {
        Reopen();
        EXPECT_THROW(Run(G), host::EAbort);
        ASSERT_EQ(List->GetCount(), 3);
        for (int I = 0; I < 3; ++I)
            EXPECT_EQ(List->GetItem(I), Before[static_cast<size_t>(I)]);
        EXPECT_EQ(Query->GetBookmark(), Here);
        EXPECT_FALSE(Query->ControlsDisabled());
        EXPECT_FALSE(G->PositionDisabled());
    }
    Cancel = false;
    G->InvertAll();
    ASSERT_EQ(List->GetCount(), Rows - 3);
    std::vector<int64_t> Keys;
    Query->GetRecordKeys(0, -1, Keys);
    Keys.erase(Keys.begin() + 6);
    Keys.erase(Keys.begin() + 1, Keys.begin() + 3);
    for (int I = 0; I < List->GetCount(); ++I)
        ASSERT_EQ(List->List()->KeyAt(I), Keys[static_cast<size_t>(I)]) << "entry " << I;
    EXPECT_EQ(Query->GetBookmark(), Here);
}

// Right after the open, while the keys are still being listed: a short range is selected, inverted and
// unselected from the records it covers, and the listing is not completed for it; a long one completes it.
TEST(SelectionScale, AShortRangeWhileListingLeavesTheListingAlone) {
    constexpr int Rows = ListedRows;
    TListingQuery Q("selection_listing.db");
    host::TSQLiteQuery* Query = Q.Query;
    TOrvDBGrid* G = Q.G;
    Q.Open();
    if (HasFatalFailure()) return;
    TOrvBookmarkList* List = G->SelectedBookmarks();
    auto Ids = [&] { // the selection as ids (the query lists ids from Rows down)
        std::vector<int> Out;
        for (int I = 0; I < List->GetCount(); ++I)
            Out.push_back(static_cast<int>(List->List()->KeyAt(I)));
        return Out;
    };
    auto Down = [](int From, int To) {
        std::vector<int> Out;
        for (int Id = From; Id >= To; --Id)
            Out.push_back(Id);
        return Out;
    };
    Query->SetRecNo(3);
    G->SetSelectionAnchor(Query->GetBookmark());
    Query->SetRecNo(30);
    G->SelectRows();
    EXPECT_EQ(Ids(), Down(Rows - 2, Rows - 29));
    Query->SetRecNo(10);
    G->InvertRows(); // records 3 to 10 go
    EXPECT_EQ(Ids(), Down(Rows - 10, Rows - 29));
    Query->SetRecNo(5);
    G->SetSelectionAnchor(Query->GetBookmark());
    Query->SetRecNo(20);
    G->UnselectRows();
    EXPECT_EQ(Ids(), Down(Rows - 20, Rows - 29));
    List->CheckConsistency();
    EXPECT_EQ(Query->GetRecNo(), 20);
    EXPECT_FALSE(Query->GetRecordCountKnown()) << "a short range needs no more of the listing";

    Query->SetRecNo(1);
    G->SetSelectionAnchor(Query->GetBookmark());
    Query->SetRecNo(15000);
    G->SelectRows();
    EXPECT_EQ(List->GetCount(), 15000);
    List->CheckConsistency();
}

} // namespace
