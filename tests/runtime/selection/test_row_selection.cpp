// Row selection of the grid: single rows, ranges from the anchor, the whole dataset, the anchor, OnRowSelect, the
// click and Shift+arrow gestures as a window delivers them, the position the bulk operations restore, bad input,
// and a 100,000-row SQLite table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/db/SQLite.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;
using host::TShiftState;
using orvtest::GridTest;

namespace {

using Ids = std::vector<int>;
// A grid operation, for tables of cases.
using Op = void (*)(TOrvCustomDBGrid*);
constexpr Op SelectRow = [](TOrvCustomDBGrid* G) { G->SelectRow(); };
constexpr Op InvertRow = [](TOrvCustomDBGrid* G) { G->InvertRow(); };
constexpr Op SelectRows = [](TOrvCustomDBGrid* G) { G->SelectRows(); };
constexpr Op UnselectRows = [](TOrvCustomDBGrid* G) { G->UnselectRows(); };
constexpr Op InvertRows = [](TOrvCustomDBGrid* G) { G->InvertRows(); };
constexpr Op SelectAll = [](TOrvCustomDBGrid* G) { G->SelectAll(); };
constexpr Op InvertAll = [](TOrvCustomDBGrid* G) { G->InvertAll(); };
constexpr Op UnselectAll = [](TOrvCustomDBGrid* G) { G->UnselectAll(); };

// A grid with dgMultiSelect over ten records (IDs 1 to 10, all on screen), and a record of every OnRowSelect: the
// action, and for a row's select or unselect the ID of the record it was reported on.
class SelectionTest : public GridTest {
protected:
    void SetUp() override {
        Bind(10);
        Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
        for (Data->First(); !Data->GetEOF(); Data->Next())
            Marks[Id()] = Data->GetBookmark();
        Data->First();
        Grid->OnRowSelect = [this](host::TObject* Sender, TSelectAction A) {
            EXPECT_EQ(Sender, Grid);
            Events.push_back(A);
            if (A == saSelect || A == saUnselect) Visits.push_back(Id());
        };
        orvtest::ProcessMessages();
    }
    int Id() { return static_cast<int>(Data->FieldByName("ID")->GetAsInteger()); }
    void Go(int RecordId) { Data->SetBookmark(Marks.at(RecordId)); }
    // The IDs of the selected records in list order, and of the anchor (0 for none).
    Ids Selected() {
        Ids Result;
        for (int I = 0; I < Grid->SelectedBookmarks()->GetCount(); ++I)
            Result.push_back(IdOf(Grid->SelectedBookmarks()->GetItem(I)));
        return Result;
    }
    int Anchor() { return Grid->GetSelectionAnchor().empty() ? 0 : IdOf(Grid->GetSelectionAnchor()); }
    int IdOf(const host::TBookmark& B) {
        for (const auto& [K, V] : Marks)
            if (V == B) return K;
        return -1;
    }
    // Selects these records by code and sets the anchor (0: none), then forgets the events this caused.
    void Prepare(const Ids& Rows, int AnchorId) {
        for (int R : Rows) {
            Go(R);
            Grid->SelectRow();
        }
        if (AnchorId != 0) {
            Go(AnchorId);
            Grid->SetSelectionAnchor(Data->GetBookmark());
        }
        Events.clear();
        Visits.clear();
    }
    // A click on the record's row (records 1 to 10 fill the rows below the title), in raw column RawCol.
    void ClickRecord(int RecordId, TShiftState Shift, int RawCol = 2) {
        const host::TRect R = Grid->CellRect(RawCol, Grid->TitleOffset() + RecordId - 1);
        orvtest::Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft, Shift);
    }

    std::map<int, host::TBookmark> Marks;
    std::vector<TSelectAction> Events;
    Ids Visits;
};

Ids Range(int From, int To) {
    Ids Result;
    for (int I = From; I <= To; ++I)
        Result.push_back(I);
    return Result;
}

} // namespace

TEST_F(SelectionTest, SingleRowsAreKeptInOrderAndReportedOncePerChange) {
    for (int R : {5, 2, 9}) {
        Go(R);
        Grid->SelectRow();
        Grid->SelectRow(); // already selected: nothing
    }
    EXPECT_EQ(Selected(), (Ids{2, 5, 9}));
    EXPECT_EQ(Visits, (Ids{5, 2, 9}));
    Go(3);
    Grid->UnselectRow(); // not selected: nothing
    Grid->InvertRow();
    Go(5);
    Grid->InvertRow();
    Go(9);
    Grid->UnselectRow();
    EXPECT_EQ(Selected(), (Ids{2, 3}));
    EXPECT_EQ(Events, (std::vector<TSelectAction>{saSelect, saSelect, saSelect, saSelect, saUnselect, saUnselect}));
    EXPECT_EQ(Anchor(), 0) << "single rows leave the anchor alone";
}

TEST_F(SelectionTest, RangesWalkFromTheCurrentRecordToTheAnchor) {
    struct Case {
        const char* Name;
        Ids Before;
        int AnchorId, Current;
        Op Operation;
        Ids After, Visits;
        int AnchorAfter;
    };
    const Case Cases[] = {
        {"down to the anchor", {}, 3, 7, SelectRows, Range(3, 7), {7, 6, 5, 4, 3}, 3},
        {"up to the anchor", {}, 3, 1, SelectRows, Range(1, 3), {1, 2, 3}, 3},
        {"on the anchor", {}, 3, 3, SelectRows, {3}, {3}, 3},
        {"no anchor", {}, 0, 6, SelectRows, {6}, {6}, 6},
        {"others stay", {9}, 3, 4, SelectRows, {3, 4, 9}, {4, 3}, 3},
        {"invert", {5}, 3, 7, InvertRows, {3, 4, 6, 7}, {7, 6, 5, 4, 3}, 3},
        {"unselect", {1, 2, 5, 9}, 8, 2, UnselectRows, {1, 9}, {2, 5}, 8},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->UnselectAll();
        Prepare(C.Before, C.AnchorId);
        Go(C.Current);
        const int Row = Grid->GetRow();
        C.Operation(Grid);
        EXPECT_EQ(Selected(), C.After);
        EXPECT_EQ(Visits, C.Visits);
        EXPECT_EQ(Anchor(), C.AnchorAfter);
        EXPECT_EQ(Id(), C.Current) << "the current record is restored";
        EXPECT_EQ(Grid->GetRow(), Row);
        EXPECT_FALSE(Data->ControlsDisabled());
    }
}

TEST_F(SelectionTest, TheWholeDatasetAndUnselectAll) {
    Go(6);
    Grid->SelectAll();
    EXPECT_EQ(Selected(), Range(1, 10));
    ASSERT_EQ(Events.size(), 11u);
    EXPECT_EQ(Events[0], saClear) << "reported also when nothing was selected";
    EXPECT_EQ(Visits, Range(1, 10));
    EXPECT_EQ(Id(), 6);
    EXPECT_EQ(Anchor(), 6) << "the current record becomes the anchor";

    Grid->UnselectAll();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Anchor(), 0);
    Prepare({2, 3}, 4);
    Go(8);
    Grid->InvertAll();
    EXPECT_EQ(Selected(), (Ids{1, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Anchor(), 4) << "inverting all keeps the anchor";
    EXPECT_EQ(Id(), 8);

    Grid->UnselectAll();
    Events.clear();
    Grid->UnselectAll();
    EXPECT_TRUE(Events.empty()) << "an empty selection reports nothing";
}

TEST_F(SelectionTest, DestroyingTheGridReportsNothing) {
    Prepare({2, 3}, 3);
    delete Grid;
    Grid = nullptr;
    EXPECT_TRUE(Events.empty());
}

TEST_F(SelectionTest, ClicksOnCellsAndTheIndicator) {
    const TShiftState None{}, Shift{host::ssShift}, Ctrl{host::ssCtrl}, Alt{host::ssAlt};
    const TShiftState ShiftCtrl{host::ssShift, host::ssCtrl}, ShiftAlt{host::ssShift, host::ssAlt},
        CtrlAlt{host::ssCtrl, host::ssAlt};
    struct Case {
        const char* Name;
        std::vector<TOrvDBGridOption> Add, Remove;
        Ids Before;
        int AnchorId, Click;
        TShiftState Keys;
        int RawCol;
        Ids After;
        int AnchorAfter;
    };
    const Case Cases[] = {
        {"plain click", {}, {}, {2, 3}, 2, 5, None, 2, {5}, 5},
        {"ctrl on a selected row", {}, {}, {2, 5}, 2, 5, Ctrl, 2, {2}, 5},
        {"ctrl on another row", {}, {}, {2}, 2, 7, Ctrl, 2, {2, 7}, 7},
        {"shift: range", {}, {}, {}, 2, 5, Shift, 2, Range(2, 5), 2},
        {"shift+ctrl: inverted range", {}, {}, {3}, 2, 5, ShiftCtrl, 2, {2, 4, 5}, 2},
        {"alt: unselect all", {}, {}, {2, 3}, 2, 5, Alt, 2, {}, 0},
        {"shift+alt: select all", {}, {}, {}, 0, 4, ShiftAlt, 2, Range(1, 10), 4},
        {"ctrl+alt: invert all", {}, {}, {1, 2}, 2, 4, CtrlAlt, 2, Range(3, 10), 2},
        {"indicator, ctrl", {}, {}, {2}, 2, 6, Ctrl, 0, {2, 6}, 6},
        {"indicator, shift", {}, {}, {}, 8, 6, Shift, 0, Range(6, 8), 8},
        {"no extended: shift is plain", {}, {dgExtendedSelect}, {2, 3}, 2, 5, Shift, 2, {5}, 5},
        {"no extended: shift+ctrl is ctrl", {}, {dgExtendedSelect}, {2}, 2, 5, ShiftCtrl, 2, {2, 5}, 5},
        {"no extended: alt is plain", {}, {dgExtendedSelect}, {2}, 2, 5, Alt, 2, {5}, 5},
        {"auto unselect off: plain keeps", {dgAutoUnselectOff}, {dgExtendedSelect}, {2, 3}, 2, 5, None, 2, {2, 3}, 2},
        {"auto unselect off: alt clears", {dgAutoUnselectOff}, {dgExtendedSelect}, {2, 3}, 2, 5, Alt, 2, {}, 0},
        {"no multi-select", {}, {dgMultiSelect}, {2}, 2, 5, Ctrl, 2, {2}, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOrvDBGridOptions O = OrvDBGridDefaultOptions + dgMultiSelect;
        for (auto A : C.Add)
            O.Include(A);
        for (auto R : C.Remove)
            O.Exclude(R);
        Grid->SetOptions(O);
        Grid->UnselectAll();
        Prepare(C.Before, C.AnchorId);
        Go(1);
        ClickRecord(C.Click, C.Keys, C.RawCol);
        EXPECT_EQ(Id(), C.Click) << "the clicked record is current";
        EXPECT_EQ(Selected(), C.After);
        EXPECT_EQ(Anchor(), C.AnchorAfter);
        EXPECT_FALSE(Grid->GetEditorMode()) << "no editor opens";
    }
}

TEST_F(SelectionTest, ASelectingClickOnTheCurrentCellOpensNoEditor) {
    ClickRecord(3, {});
    ClickRecord(3, {host::ssCtrl});
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_TRUE(Selected().empty()) << "the Ctrl click flipped the row off again";
    ClickRecord(3, {});
    EXPECT_TRUE(Grid->GetEditorMode()) << "a plain click on the current cell edits it";
    EXPECT_EQ(Selected(), Ids{3});
}

TEST_F(SelectionTest, ShiftArrowsExtendAndShrinkARun) {
    for (bool KeepOff : {false, true}) {
        SCOPED_TRACE(KeepOff ? "dgAutoUnselectOff" : "default");
        TOrvDBGridOptions O = OrvDBGridDefaultOptions + dgMultiSelect;
        if (KeepOff) O.Include(dgAutoUnselectOff);
        Grid->SetOptions(O);
        Grid->UnselectAll();
        Go(5);
        orvtest::Focus(Grid);
        for (int I = 0; I < 3; ++I)
            orvtest::PressKey(host::VK_DOWN, {host::ssShift});
        EXPECT_EQ(Selected(), Range(5, 8));
        EXPECT_EQ(Anchor(), 5);
        EXPECT_EQ(Id(), 8);
        for (int I = 0; I < 2; ++I)
            orvtest::PressKey(host::VK_UP, {host::ssShift});
        EXPECT_EQ(Selected(), Range(5, 6));
        EXPECT_EQ(Id(), 6);
        orvtest::PressKey(host::VK_DOWN);
        EXPECT_EQ(Id(), 7);
        EXPECT_EQ(Selected(), KeepOff ? Range(5, 6) : Ids{});
        EXPECT_FALSE(Grid->GetShiftSelecting());
        // A new run starts at the current record; going up past the anchor selects upwards.
        for (int I = 0; I < 2; ++I)
            orvtest::PressKey(host::VK_UP, {host::ssShift});
        EXPECT_EQ(Anchor(), 7);
        EXPECT_EQ(Selected(), Range(5, 7)) << "kept 5 and 6, or a new run 7, 6, 5";
    }
}

TEST_F(SelectionTest, RecordKeysEndARunAndDropTheSelection) {
    struct Case {
        host::WORD Key;
        TShiftState Keys;
        int Reached;
    };
    const Case Cases[] = {
        {host::VK_DOWN, {}, 6},
        {host::VK_UP, {}, 4},
        {host::VK_NEXT, {}, 10},
        {host::VK_PRIOR, {}, 1},
        {host::VK_UP, {host::ssCtrl}, 1},
        {host::VK_DOWN, {host::ssCtrl}, 10},
        {host::VK_HOME, {host::ssCtrl}, 1},
        {host::VK_END, {host::ssCtrl}, 10},
    };
    orvtest::Focus(Grid);
    for (bool KeepOff : {false, true})
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::to_string(C.Key) + (KeepOff ? " dgAutoUnselectOff" : ""));
            TOrvDBGridOptions O = OrvDBGridDefaultOptions + dgMultiSelect;
            if (KeepOff) O.Include(dgAutoUnselectOff);
            Grid->SetOptions(O);
            Grid->UnselectAll();
            Go(4);
            orvtest::PressKey(host::VK_DOWN, {host::ssShift}); // a run over 4 and 5
            ASSERT_TRUE(Grid->GetShiftSelecting());
            orvtest::PressKey(C.Key, C.Keys);
            EXPECT_EQ(Id(), C.Reached);
            EXPECT_EQ(Selected(), KeepOff ? (Ids{4, 5}) : Ids{});
            EXPECT_FALSE(Grid->GetShiftSelecting());
        }
}

TEST_F(SelectionTest, TheIndicatorShowsTheSelectionAndFollowsTheAnchor) {
    // The indicator image each painted record gets: 3 selected, 4 current and selected, 6 anchor, 7 both.
    std::map<int, int> Image;
    Grid->OnCalcImageIndex = [&](host::TObject*, TOrvColumn* Column, int& Index) {
        if (Column == nullptr) Image[Id()] = Index;
    };
    ClickRecord(3, {host::ssCtrl});
    ClickRecord(6, {host::ssShift});
    orvtest::PaintPending();
    EXPECT_EQ(Image[3], 7);
    EXPECT_EQ(Image[4], 3);
    EXPECT_EQ(Image[6], 4);
    EXPECT_EQ(Image[8], -1);
    Image.clear();
    Grid->SetSelectionAnchor(Marks.at(8)); // by code, the dataset does not move
    orvtest::PaintPending();
    EXPECT_EQ(Image[8], 6) << "the indicator column was repainted for the new anchor";
    EXPECT_EQ(Image[3], 3);
}

TEST_F(SelectionTest, OnIndicatorClickFiresForTheIndicatorOnly) {
    int Fired = 0;
    Grid->OnIndicatorClick = [&](host::TObject* Sender) {
        EXPECT_EQ(Sender, Grid);
        ++Fired;
    };
    ClickRecord(4, {}, 0);
    EXPECT_EQ(Fired, 1);
    ClickRecord(6, {}, 1);
    EXPECT_EQ(Fired, 1);
}

TEST_F(SelectionTest, AClosedDatasetSelectsNothingAndKeepsAnAnchorUntilItOpens) {
    Prepare({2, 4}, 4);
    const host::TBookmark Old = Marks.at(4);
    Data->Close();
    EXPECT_TRUE(Grid->GetSelectionAnchor().empty()) << "closing drops the anchor";
    Events.clear();
    for (Op O : {SelectRow, InvertRow, SelectRows, InvertRows, SelectAll, InvertAll, UnselectAll})
        O(Grid);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 0);
    // A closed dataset still compares (no record, no anchor: equal); without any dataset there is nothing to
    // compare by. An anchor given while the dataset is closed is stored; opening the dataset empties it.
    EXPECT_EQ(Grid->CompareRows(), 0);
    Grid->SetSelectionAnchor(Old);
    EXPECT_EQ(Grid->GetSelectionAnchor(), Old);
    Grid->CheckConsistency();
    Data->Open();
    EXPECT_TRUE(Grid->GetSelectionAnchor().empty());
    Data->Close();
    Grid->SetDataSource(nullptr);
    EXPECT_THROW(Grid->CompareRows(), host::EInvalidGridOperation);
}

TEST_F(SelectionTest, StaleAndForeignBookmarks) {
    Prepare({}, 3);
    // An anchor that names no record of the dataset is kept as given, as one whose record goes away later is; the
    // range operations take either as no anchor: the range is the current record alone, which becomes the anchor.
    const host::TBookmark Foreign("\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", 8);
    EXPECT_NO_THROW(Grid->SetSelectionAnchor(Foreign));
    EXPECT_EQ(Grid->GetSelectionAnchor(), Foreign);
    Go(6);
    EXPECT_NE(Grid->CompareRows(), 0);
    Grid->SelectRows();
    EXPECT_EQ(Selected(), Ids{6});
    EXPECT_EQ(Anchor(), 6);
    Grid->UnselectAll();
    Go(3);
    Data->Delete();
    EXPECT_NO_THROW(Grid->SetSelectionAnchor(Marks.at(3))); // a record deleted before the anchor is set
    Go(8);
    Grid->SelectRows();
    EXPECT_EQ(Selected(), Ids{8});
    EXPECT_EQ(Anchor(), 8);
    // A selected record deleted elsewhere stays listed until Refresh drops it.
    Go(5);
    Grid->SelectRow();
    Go(5);
    Data->Delete();
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 2);
    EXPECT_TRUE(Grid->SelectedBookmarks()->Refresh());
    Go(2);
    Grid->InvertAll();
    EXPECT_EQ(Selected(), (Ids{1, 2, 4, 6, 7, 9, 10}));
}

TEST_F(SelectionTest, FailuresLeaveThePositionAndWhatWasDone) {
    // A pending edit that cannot be posted stops the operation before anything is selected or moved.
    Go(4);
    Data->Edit();
    Data->FieldByName("NAME")->SetAsString("changed");
    Data->FailNextPost();
    EXPECT_THROW(Grid->SelectAll(), host::EDatabaseError);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(Data->GetState(), host::dsEdit);
    Data->Cancel();

    // Refresh posts a pending edit first; when that fails, nothing is dropped, not even the entry of a record
    // that went away, and nothing is reported.
    Prepare({3, 5}, 0);
    Go(5);
    Data->Delete();
    Go(4);
    Events.clear();
    Data->Edit();
    Data->FieldByName("NAME")->SetAsString("changed");
    Data->FailNextPost();
    EXPECT_THROW(Grid->SelectedBookmarks()->Refresh(), host::EDatabaseError);
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 2);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(Data->GetState(), host::dsEdit);
    Data->Cancel();
    EXPECT_TRUE(Grid->SelectedBookmarks()->Refresh());
    EXPECT_EQ(Selected(), Ids{3});
    EXPECT_EQ(Events, std::vector<TSelectAction>{saRefresh});
    Grid->UnselectAll();

    // A handler that raises in the middle of a walk: the records done so far stay selected, the position returns.
    Prepare({}, 2);
    Go(8);
    Grid->OnRowSelect = [this](host::TObject*, TSelectAction) {
        if (Grid->SelectedBookmarks()->GetCount() == 3) throw host::Exception("stop");
    };
    EXPECT_THROW(Grid->SelectRows(), host::Exception);
    EXPECT_EQ(Selected(), (Ids{6, 7, 8}));
    EXPECT_EQ(Id(), 8);
    EXPECT_FALSE(Data->ControlsDisabled());
    EXPECT_FALSE(Grid->PositionDisabled());

    // The saved record cannot be reached again: controls are enabled all the same.
    Grid->OnRowSelect = nullptr;
    Data->FailNextBookmarkMove();
    EXPECT_THROW(Grid->InvertAll(), host::EDatabaseError);
    EXPECT_FALSE(Data->ControlsDisabled());
    EXPECT_FALSE(Grid->PositionDisabled());
}

TEST_F(GridTest, BulkOperationsKeepTheScreenAndRepaintTheSelection) {
    Bind(60);
    Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    Data->SetRecNo(30);
    orvtest::PaintPending();
    const int Top = Grid->GetTopRow(), Row = Grid->GetRow();
    ASSERT_GT(Row, Top) << "record 30 is not on the first row";
    const host::TBookmark Current = Data->GetBookmark();
    Grid->SetSelectionAnchor(Current);
    Data->MoveBy(2);
    Grid->SelectRows();
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 3);
    for (Op O : {SelectAll, InvertAll, InvertRows}) {
        Data->SetBookmark(Current);
        O(Grid);
        EXPECT_EQ(Data->GetBookmark(), Current);
        EXPECT_EQ(Grid->GetTopRow(), Top);
        EXPECT_EQ(Grid->GetRow(), Row);
    }
    // Now record 30 alone is selected (all, none, then 30 inverted): its row is highlighted, record 28's is not.
    ASSERT_EQ(Grid->SelectedBookmarks()->GetCount(), 1);
    ASSERT_GE(Row - 2, Top);
    const host::TColor Highlight = static_cast<host::TColor>(host::ColorToRGB(host::clHighlight));
    const host::TRect Sel = Grid->CellRect(2, Row), Other = Grid->CellRect(2, Row - 2);
    EXPECT_EQ(orvtest::Pixel(Grid, Sel.Right - 3, Sel.Top + 2), Highlight);
    EXPECT_NE(orvtest::Pixel(Grid, Other.Right - 3, Other.Top + 2), Highlight);
}

namespace {

// A SQLite table that counts the records it is asked to read.
class CountingTable : public host::TSQLiteTable {
public:
    using TSQLiteTable::TSQLiteTable;
    long long Fetched = 0;

protected:
    void InternalFetch(int First, int Count, TRecBuf* Buffers) override {
        Fetched += Count;
        TSQLiteTable::InternalFetch(First, Count, Buffers);
    }
};

} // namespace

TEST(SelectionSQLite, RangesReadOnlyTheirRecordsOnAHundredThousandRows) {
    constexpr int Rows = 100000;
    const std::string File = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/selection.db", Rows);
    orvtest::TestForm Form;
    auto* Table = new CountingTable(Form.Form());
    Table->SetFileName(File);
    Table->SetTableName("items");
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Table);
    auto* G = Form.Add<TOrvDBGrid>();
    G->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    Table->Open();
    G->SetDataSource(Source);
    long long Selects = 0;
    G->OnRowSelect = [&](host::TObject*, TSelectAction A) { Selects += A == saSelect; };

    Table->SetRecNo(50000);
    G->SetSelectionAnchor(Table->GetBookmark());
    Table->SetRecNo(50100);
    Table->Fetched = 0;
    G->SelectRows();
    EXPECT_EQ(G->SelectedBookmarks()->GetCount(), 101);
    EXPECT_LT(Table->Fetched, 400) << "the walk reads the range and the screen, not the table";
    EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), 50100);

    Selects = 0;
    Table->Fetched = 0;
    G->SelectAll();
    TOrvBookmarkList* List = G->SelectedBookmarks();
    ASSERT_EQ(List->GetCount(), Rows);
    EXPECT_EQ(Selects, Rows);
    EXPECT_LT(Table->Fetched, Rows + 400) << "every record is read once on the walk";
    for (int I = 1; I < Rows; ++I)
        ASSERT_LT(List->Compare(List->GetItem(I - 1), List->GetItem(I)), 0) << "at " << I;
    EXPECT_EQ(G->GetSelectionAnchor(), Table->GetBookmark());
    EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), 50100);

    Table->SetRecNo(99900);
    G->SetSelectionAnchor(Table->GetBookmark());
    Table->SetRecNo(99990);
    Table->Fetched = 0;
    G->UnselectRows();
    EXPECT_EQ(List->GetCount(), Rows - 91);
    EXPECT_LT(Table->Fetched, 400);
}
