// The bookmark list remembers its last search, since painting asks the same row's selection many times: a repeated
// search answers from memory, and no change of the list, however made, lets the memory answer wrongly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GridFixture.h"

using namespace orv;

namespace {

class BookmarkFindCache : public orvtest::GridTest {
protected:
    void SetUp() override {
        Bind(10);
        Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    }
    TOrvBookmarkList* List() { return Grid->SelectedBookmarks(); }
    host::TBookmark At(int Id) {
        Data->SetRecNo(Id);
        return Data->GetBookmark();
    }
    void Select(int Id) {
        Data->SetRecNo(Id);
        List()->SetCurrentRowSelected(true);
    }
    // Find's answer as "found@index" or "gap@index".
    std::string Search(const host::TBookmark& Item) {
        int Index = -1;
        const bool Found = List()->Find(Item, Index);
        return (Found ? "found@" : "gap@") + std::to_string(Index);
    }
};

TEST_F(BookmarkFindCache, RepeatedSearchesAgreeAndEveryChangeRenewsTheAnswer) {
    for (int Id : {2, 5, 9}) Select(Id);
    const host::TBookmark Five = At(5), Seven = At(7);
    EXPECT_EQ(Search(Seven), "gap@2");
    EXPECT_EQ(Search(Seven), "gap@2"); // from memory, the insertion point included
    EXPECT_EQ(Search(Five), "found@1");
    EXPECT_EQ(Search(Five), "found@1");
    List()->CheckConsistency();

    // Each change comes right after a search for the row it touches, so a stale memory would give the old answer.
    struct Step {
        const char* What;
        std::function<void()> Change;
        int Id;
        const char* After;
    } Steps[] = {
        {"select the row", [&] { Select(7); }, 7, "found@2"},
        {"unselect the row", [&] {
             Data->SetRecNo(7);
             List()->SetCurrentRowSelected(false);
         },
         7, "gap@2"},
        {"select a row before", [&] { Select(1); }, 5, "found@2"},
        {"delete from the strings", [&] { List()->List()->Delete(0); }, 5, "found@1"},
        {"select a range", [&] { List()->SelectRange(2, 3, false); }, 4, "found@2"}, // records 3 and 4
        {"clear", [&] { List()->Clear(); }, 5, "gap@0"},
    };
    for (const Step& S : Steps) {
        const host::TBookmark Item = At(S.Id);
        Search(Item);
        S.Change();
        EXPECT_EQ(Search(Item), S.After) << S.What;
        List()->CheckConsistency();
    }
}

// A record deleted behind the grid's back drops out of the list, and the memory of a search for it goes too.
TEST_F(BookmarkFindCache, RecordsDeletedElsewhereLeaveNoRememberedAnswer) {
    for (int Id : {3, 6}) Select(Id);
    const host::TBookmark Six = At(6);
    EXPECT_EQ(Search(Six), "found@1");
    Data->SetRecNo(3);
    Data->Delete();
    EXPECT_TRUE(List()->Refresh());
    EXPECT_EQ(List()->GetCount(), 1);
    EXPECT_EQ(Search(Six), "found@0");
    List()->CheckConsistency();
}

// The memory is what spares the dataset: a repeated search asks the dataset nothing, where a search of its own looks
// up keys for every comparison of the binary search.
class TCountingDataSet : public host::TMemDataSet {
public:
    using host::TMemDataSet::TMemDataSet;
    mutable int Lookups = 0;

protected:
    int InternalFindKey(int64_t Key) const override {
        ++Lookups;
        return host::TMemDataSet::InternalFindKey(Key);
    }
};

// A multi-select grid over Rows records of a counting dataset.
struct TCountedGrid {
    orvtest::TestForm Form{400, 300};
    TCountingDataSet* Data;
    TOrvDBGrid* Grid;
    explicit TCountedGrid(int Rows) : Data(new TCountingDataSet(Form.Form())) {
        orvtest::FillPeople(Data, Rows);
        auto* Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid = Form.Add<TOrvDBGrid>();
        Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
        Grid->SetDataSource(Source);
    }
};

TEST(BookmarkFindMemory, ARepeatedSearchAsksTheDataSetNothing) {
    TCountedGrid Setup(40);
    TCountingDataSet* Data = Setup.Data;
    TOrvDBGrid* Grid = Setup.Grid;
    TOrvBookmarkList* List = Grid->SelectedBookmarks();
    for (int Id = 1; Id <= 40; Id += 3) {
        Data->SetRecNo(Id);
        List->SetCurrentRowSelected(true);
    }
    // Record 20, searched for while another one is current (the current record's is answered from its
    // neighbours' keys, below).
    Data->SetRecNo(20);
    const host::TBookmark Item = Data->GetBookmark();
    Data->SetRecNo(5);
    int Index = -1;
    Data->Lookups = 0;
    List->Find(Item, Index);
    EXPECT_GT(Data->Lookups, 0);
    Data->Lookups = 0;
    for (int I = 0; I < 5; ++I) {
        int Again = -1;
        EXPECT_FALSE(List->Find(Item, Again));
        EXPECT_EQ(Again, Index);
    }
    EXPECT_EQ(Data->Lookups, 0);
}

// The current record's entry is looked for first where its record number puts it in the list (a full selection,
// or one whose unselected records lie on one side of it), then among its neighbours' keys, so that painting a
// selection with few holes, or none, and inverting a full one ask the dataset for no record's place; the answers
// are those of the search, for every shape of selection.
TEST(BookmarkFindMemory, TheCurrentRecordIsFirstLookedForByItsNumber) {
    constexpr int Rows = 300;
    TCountedGrid Setup(Rows);
    TCountingDataSet* Data = Setup.Data;
    TOrvDBGrid* Grid = Setup.Grid;
    TOrvBookmarkList* List = Grid->SelectedBookmarks();
    std::vector<int64_t> Keys;
    Data->GetRecordKeys(0, -1, Keys);

    const struct {
        const char* Name;
        bool (*Selected)(int RecNo);
        bool FewHoles; // answered without the dataset's search (a wide gap between two runs is not)
    } Shapes[] = {
        {"all", [](int) { return true; }, true},
        {"all but the first", [](int R) { return R != 1; }, true},
        {"all but one in the middle", [](int R) { return R != 150; }, true},
        {"all but the last", [](int R) { return R != Rows; }, true},
        {"a head", [](int R) { return R <= 100; }, true},
        {"a tail", [](int R) { return R > 200; }, true},
        {"two holes", [](int R) { return R != 40 && R != 260; }, true},
        {"holes of ten", [](int R) { return R < 100 || (R > 110 && R < 200) || R > 210; }, true},
        {"every third", [](int R) { return R % 3 == 0; }, false},
        {"a head and a tail, far apart", [](int R) { return R < 100 || R > 200; }, false},
        {"none but two", [](int R) { return R == 90 || R == 91; }, false},
    };
    for (const auto& Shape : Shapes) {
        SCOPED_TRACE(Shape.Name);
        std::vector<int64_t> Chosen;
        for (int R = 1; R <= Rows; ++R)
            if (Shape.Selected(R)) Chosen.push_back(Keys[static_cast<size_t>(R - 1)]);
        List->List()->TakeKeys(std::move(Chosen));
        List->CheckConsistency();
        int Before = 0; // selected records before the current one
        int Lookups = 0;  // by the searches (debug builds' checks of the moves look keys up too)
        for (int R = 1; R <= Rows; ++R) {
            Data->SetRecNo(R);
            int Index = -1;
            const host::TBookmark Item = Data->GetBookmark();
            const int Earlier = Data->Lookups;
            ASSERT_EQ(List->Find(Item, Index), Shape.Selected(R)) << "record " << R;
            Lookups += Data->Lookups - Earlier;
            ASSERT_EQ(Index, Before) << "record " << R;
            Before += Shape.Selected(R);
        }
        if (Shape.FewHoles) {
            EXPECT_EQ(Lookups, 0);
        }
    }

    Data->SetRecNo(20);
    Grid->SelectAll();
    orvtest::PaintPending();
    Data->Lookups = 0;
    Grid->Invalidate();
    orvtest::PaintPending();
    EXPECT_EQ(Data->Lookups, 0) << "painting a full selection";
    Grid->InvertAll();
    EXPECT_EQ(List->GetCount(), 0);
    EXPECT_LE(Data->Lookups, 4) << "inverting a full selection";

    // A new record among selected ones (the numbers after it off by one until it is posted or dropped) paints as
    // the search answers.
    Grid->SelectAll();
    Data->SetRecNo(150);
    Grid->SelectedBookmarks()->SetCurrentRowSelected(false);
    Data->Insert();
    EXPECT_NO_THROW(orvtest::PaintPending());
    EXPECT_FALSE(List->GetCurrentRowSelected());
    Data->Cancel();
    EXPECT_FALSE(List->GetCurrentRowSelected());
    Data->Next();
    EXPECT_TRUE(List->GetCurrentRowSelected());
    List->CheckConsistency();
}

} // namespace
