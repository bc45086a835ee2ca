// The lookup list: showing a window of the list dataset around the key value, choosing by keys, mouse and wheel
// (sent as the editor sends them while the list is dropped down), painting, geometry, the source's lifecycle,
// bad names, and reading only a window of a large SQLite table.
#include <gtest/gtest.h>

#include "host/DBCtrls.h"
#include "host/StdCtrls.h"
#include "host/win/User.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

using namespace host;
using namespace orvtest;

namespace host {
// Readable values in failure messages.
inline void PrintTo(const Variant& V, std::ostream* Os) {
    *Os << (V.IsNull() ? std::string("Null") : V.AsString());
}
} // namespace host

namespace {

// Turns a colour constant into the plain RGB value a painted pixel holds. System colours such as
// clHighlight are indexes until resolved, so comparing them with pixels directly would match
// nothing.
TColor RGB(TColor C) {
    return static_cast<TColor>(ColorToRGB(C));
}

// A form with an edit standing in for the cell editor: the list is its child, dropped down below it as a
// top-level popup while the edit keeps the focus.
class PopupDataListTest : public ::testing::Test {
protected:
    TestForm form{400, 300};
    TEdit* edit = nullptr;
    TPopupDataList* list = nullptr;
    // Declared last, so it is destroyed first, while the form and the list on it still exist.
    // Datasets local to a test body go even earlier, so the source also outlives the dataset it
    // points to.
    std::unique_ptr<TDataSource> source = std::make_unique<TDataSource>();

    void SetUp() override {
        edit = form.Add<TEdit>(20, 20, 150, 22);
        // The edit is given as both owner and parent. The fixture keeps only a plain pointer and
        // never deletes the list itself.
        list = new TPopupDataList(edit);
        list->SetName("LookupList");
        list->SetParent(edit);
        // The focus is put on the edit before any drop-down, so the later Focused() checks show
        // whether the list took it away.
        Focus(edit);
    }
    // The editor's order: names first, then the source, then the key value.
    void Connect(TDataSet* DataSet, const Variant& Key, int Rows = 5, const std::string& KeyField = "ID",
                 const std::string& ListField = "NAME") {
        source->SetDataSet(DataSet);
        list->SetRowCount(Rows);
        list->SetKeyField(KeyField);
        list->SetListField(ListField);
        // Attaching the source is the step that checks the names against an open dataset. With a
        // missing field it throws EDatabaseError, and the key value below is then never set.
        list->SetListSource(source.get());
        list->SetKeyValue(Key);
    }
    // Shows the list directly below the edit. The bounds are given in screen coordinates, although
    // the edit is the parent, because the list is a top-level popup.
    void DropDown() {
        TPoint c = edit->ClientToScreen(TPoint{0, edit->GetHeight()});
        // The height passed is 0 because the list works out its own from the row count; only left,
        // top and width matter here.
        list->SetBounds(c.X, c.Y, edit->GetWidth(), 0);
        list->HandleNeeded();
        // SWP_NOSIZE makes the two zero sizes ignored, so the computed height survives.
        // SWP_NOACTIVATE lets the window appear without taking the focus from the edit. The handle
        // has to exist by now, hence HandleNeeded first.
        SetWindowPos(list->GetHandle(), 0, c.X, c.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        list->SetVisible(true);
        ProcessMessages();
    }
    // Sends the key straight to the list's window, since the focused edit would receive a normally
    // typed one. SendMessage returns once the key is handled; the message loop then works off what
    // it left queued, such as repaints.
    void Key(WORD K) {
        SendMessage(list->GetHandle(), WM_KEYDOWN, K, 0);
        ProcessMessages();
    }
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, so the client point is
    // converted first. A positive count rolls up and a negative one down: -2 sends a delta of
    // -240.
    void WheelOverList(int Notches) {
        TPoint p = list->ClientToScreen(TPoint{5, 5});
        SendMessage(list->GetHandle(), WM_MOUSEWHEEL, MakeWParam(0, Notches * WHEEL_DELTA), PointToLParam(p));
        ProcessMessages();
    }
    // No selected row (-1) gives an empty string, so a failed lookup shows up as a text mismatch
    // rather than a read of row -1.
    std::string SelectedText() const {
        int r = list->GetSelectedRow();
        return r < 0 ? "" : list->GetRowText(r);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        // Runs to the shown count, not the row count, because a closed or short dataset fills
        // fewer rows than the list has room for.
        for (int i = 0; i < list->GetShownCount(); ++i) out.push_back(list->GetRowText(i));
        return out;
    }
};

} // namespace

TEST_F(PopupDataListTest, ShowsTheRowsAroundTheKeyValueAndKeysMoveTheSelection) {
    auto ds = MakeMemDataSet(20);
    Connect(ds.get(), 12);
    DropDown();
    // The key's record is placed in the middle of the window: with five rows and key 12, two
    // records go above it and two below, which makes the selected row 2.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Name 10", "Name 11", "Name 12", "Name 13", "Name 14"}));
    EXPECT_EQ(list->GetSelectedRow(), 2);
    EXPECT_EQ(ds->FieldByName("ID")->GetAsInteger(), 12) << "the list dataset is on the selected record";

    struct Step {
        WORD Key;
        int Expected;
    };
    // The steps form one chain, each starting where the last ended. A page is one row less than
    // the window, so VK_NEXT goes from 12 to 16 and VK_PRIOR back to 12. At the ends moves stop
    // instead of wrapping: VK_DOWN on 20 stays on 20, and VK_UP or VK_PRIOR on 1 stays on 1.
    const Step steps[] = {{VK_DOWN, 13}, {VK_UP, 12},  {VK_NEXT, 16}, {VK_PRIOR, 12}, {VK_END, 20},
                          {VK_DOWN, 20}, {VK_HOME, 1}, {VK_UP, 1},    {VK_PRIOR, 1},  {VK_NEXT, 5}};
    for (const Step& s : steps) {
        Key(s.Key);
        SCOPED_TRACE("key " + std::to_string(s.Key));
        EXPECT_EQ(list->GetKeyValue(), Variant(s.Expected));
        EXPECT_EQ(SelectedText(), "Name " + std::to_string(s.Expected));
        // The window stays full at both ends of the dataset too, rather than leaving blank rows
        // past the first or last record.
        EXPECT_EQ(list->GetShownCount(), 5);
        EXPECT_TRUE(edit->Focused()) << "the list never takes the focus";
    }
    // The chain ended on 5, so this jump has to move the window. It comes to rest on records 16 to
    // 20 with the last one in row 4.
    Key(VK_END);
    EXPECT_EQ(Rows().back(), "Name 20");
    EXPECT_EQ(list->GetSelectedRow(), 4);
}

TEST_F(PopupDataListTest, PressMoveAndReleaseChooseRowsAndReportTheRelease) {
    auto ds = MakeMemDataSet(20);
    Connect(ds.get(), 12);
    DropDown();
    std::vector<TPoint> releases;
    list->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int X, int Y) {
        if (B == mbLeft) releases.push_back(TPoint{X, Y});
    };
    // The window still shows 10 to 14, so row 4 is record 14. Choosing a row that is already
    // visible does not scroll, which is why the next press on row 0 finds record 10.
    TRect r4 = list->RowRect(4);
    Click(list, r4.Left + 10, r4.Top + 2);
    EXPECT_EQ(list->GetKeyValue(), Variant(14));
    EXPECT_EQ(list->GetSelectedRow(), 4);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_TRUE(PtInRect(list->GetClientRect(), releases[0])) << "released inside: the editor accepts";
    EXPECT_TRUE(edit->Focused());

    // A press on row 0, dragged over row 1, then past the bottom edge: every move past it goes one record on.
    AdvanceTime(1000);
    TRect r0 = list->RowRect(0), r1 = list->RowRect(1);
    MouseDown(list, r0.Left + 10, r0.Top + 2);
    EXPECT_EQ(list->GetKeyValue(), Variant(10));
    MouseMove(list, r1.Left + 10, r1.Top + 2, {ssLeft});
    EXPECT_EQ(list->GetKeyValue(), Variant(11));
    // Five pixels under the client area, so no row lies there and the drag has to scroll. The two
    // moves below take the selection from 11 to 12 and then to 13.
    const int below = list->GetClientHeight() + 5;
    MouseMove(list, 10, below, {ssLeft});
    MouseMove(list, 10, below + 1, {ssLeft});
    EXPECT_EQ(list->GetKeyValue(), Variant(13));
    MouseUp(list, 10, below + 1);
    // The release arrives although the pointer is outside the list, and its coordinates are still
    // relative to the list. That lets the handler's receiver tell inside from outside.
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_FALSE(PtInRect(list->GetClientRect(), releases[1])) << "released outside: the editor cancels";
    // Moving without a button held chooses nothing.
    MouseMove(list, r0.Left + 10, r0.Top + 2);
    EXPECT_EQ(list->GetKeyValue(), Variant(13));

    // The wheel moves the selection a record per notch.
    WheelOverList(-2);
    // Two notches down go from 13 to 15, and the single notch up that follows goes back to 14.
    EXPECT_EQ(list->GetKeyValue(), Variant(15));
    WheelOverList(1);
    EXPECT_EQ(list->GetKeyValue(), Variant(14));
    EXPECT_EQ(SelectedText(), "Name 14");
}

TEST_F(PopupDataListTest, IsATopLevelPopupWhoseHeightFollowsTheRowCount) {
    auto ds = MakeMemDataSet(20);
    Connect(ds.get(), 3);
    DropDown();
    const int h = list->GetRowHeight();
    // The two extra pixels are the top and bottom border; the client area holds exactly the five
    // rows.
    EXPECT_EQ(list->GetHeight(), 5 * h + 2);
    EXPECT_EQ(list->GetClientHeight(), 5 * h);
    EXPECT_EQ(list->GetParent(), edit);
    EXPECT_TRUE(list->IsShowing());
    TPoint below = edit->ClientToScreen(TPoint{0, edit->GetHeight()});
    EXPECT_EQ(list->ClientToScreen(TPoint{0, 0}), (TPoint{below.X + 1, below.Y + 1}))
        << "bounds are screen coordinates, inside a one-pixel border";
    EXPECT_TRUE(edit->Focused());

    struct Case {
        int Asked, Kept;
    };
    // The row count is held between 1 and MaxRowCount, and the height follows at once, for example
    // 3 * h + 2 for three rows. The case of 7 comes last because the checks after the loop build
    // on it.
    for (Case c : {Case{3, 3}, Case{0, 1}, Case{-4, 1}, Case{1000, TPopupDataList::MaxRowCount}, Case{7, 7}}) {
        list->SetRowCount(c.Asked);
        EXPECT_EQ(list->GetRowCount(), c.Kept);
        EXPECT_EQ(list->GetHeight(), c.Kept * h + 2);
    }
    EXPECT_EQ(list->GetShownCount(), 7);
    list->SetHeight(500);
    EXPECT_EQ(list->GetHeight(), 7 * h + 2) << "the height stays the rows' height";
    // A larger font makes the rows taller, and the list must resize itself without being asked.
    // The earlier h is stale from here on, so the row height is read again.
    list->GetFont()->SetSize(list->GetFont()->GetSize() * 2);
    EXPECT_GT(list->GetRowHeight(), h);
    EXPECT_EQ(list->GetHeight(), 7 * list->GetRowHeight() + 2);
    list->Hide();
    EXPECT_FALSE(list->IsShowing());
}

TEST_F(PopupDataListTest, PaintsTheSelectedRowInTheHighlightColours) {
    auto ds = MakeMemDataSet(20);
    Connect(ds.get(), 12);
    list->SetColor(clYellow);
    DropDown();
    const int w = list->GetClientWidth();
    // Counts the pixels of exactly one colour within a row. The lambda repaints nothing itself, so
    // it reflects the list's state at the moment of the call.
    auto rowPixels = [&](int Row, TColor C) { return CountPixels(list, list->RowRect(Row), RGB(C)); };
    const int area = w * list->GetRowHeight();
    // Half the area is enough: the glyphs and their smoothed edges cover part of the highlight, so
    // an exact count would depend on the font.
    EXPECT_GT(rowPixels(2, clHighlight), area / 2);
    EXPECT_GT(rowPixels(2, clHighlightText), 0) << "the text in the highlight text colour";
    for (int row : {0, 1, 3, 4}) {
        EXPECT_EQ(rowPixels(row, clHighlight), 0) << row;
        // The probe sits at the far right of the row, clear of the short text, so it sees only the
        // background, which must be the list's own colour.
        EXPECT_EQ(Pixel(list, w - 1, list->RowRect(row).Top + 1), RGB(clYellow)) << row;
    }
    // Record 13 is already visible, so the window stays put and only the highlight moves, from row
    // 2 to row 3.
    Key(VK_DOWN);
    EXPECT_EQ(rowPixels(2, clHighlight), 0);
    EXPECT_GT(rowPixels(3, clHighlight), area / 2);
    // A key of no record highlights nothing.
    list->SetKeyValue(999);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(rowPixels(row, clHighlight), 0) << row;
}

TEST_F(PopupDataListTest, SourceLifecycleLocatesOnOpenAndDisconnectsOnNilOrFree) {
    auto ds = MakeMemDataSet(20);
    // Closed before connecting, so neither the names nor the key can be resolved yet. The list has
    // to keep the key until the dataset opens.
    ds->Close();
    Connect(ds.get(), 12);
    DropDown();
    EXPECT_EQ(list->GetShownCount(), 0);
    Key(VK_DOWN); // nothing to move in
    EXPECT_EQ(list->GetKeyValue(), Variant(12));
    ds->Open();
    EXPECT_EQ(SelectedText(), "Name 12") << "opening the dataset locates the key value";
    // While connected, the dataset buffers one record for each of the list's five rows. After
    // disconnecting this falls back to 1.
    EXPECT_EQ(ds->GetBufferCount(), 5);
    ds->Close();
    EXPECT_EQ(list->GetShownCount(), 0);
    ds->Open();
    list->SetListSource(nullptr);
    EXPECT_EQ(list->GetShownCount(), 0);
    EXPECT_EQ(ds->GetBufferCount(), 1) << "disconnected: the list's rows are no longer read";
    // The key value outlives the disconnection, so attaching the source again finds record 12
    // without a new SetKeyValue.
    list->SetListSource(source.get());
    EXPECT_EQ(SelectedText(), "Name 12");
    // Destroys the source while the list still refers to it. The list must drop its pointer, and
    // the paint and key press after this would otherwise reach a dead object.
    source.reset();
    EXPECT_EQ(list->GetListSource(), nullptr);
    EXPECT_EQ(list->GetShownCount(), 0);
    PaintPending();
    Key(VK_UP);
    EXPECT_EQ(list->GetKeyValue(), Variant(12));

    // An empty dataset shows nothing and moves nowhere.
    auto empty = MakeMemDataSet(0);
    TDataSource src2;
    src2.SetDataSet(empty.get());
    list->SetListSource(&src2);
    Key(VK_DOWN);
    Key(VK_END);
    Click(list, 5, 3);
    EXPECT_EQ(list->GetShownCount(), 0);
    EXPECT_EQ(list->GetKeyValue(), Variant(12));
    // The list belongs to the fixture and lives longer than src2 and its dataset, so it is
    // detached before they leave scope.
    list->SetListSource(nullptr);
}

TEST_F(PopupDataListTest, BadNamesRaiseAndLeaveTheListAsItWas) {
    auto ds = MakeMemDataSet(20);
    Connect(ds.get(), 12);
    DropDown();
    const auto rowsBefore = Rows();
    // Run after each failing call. It compares names, source, key and rows together, so a setter
    // that changes one of them before throwing is noticed.
    auto expectUnchanged = [&](const char* What) {
        SCOPED_TRACE(What);
        EXPECT_EQ(list->GetKeyField(), "ID");
        EXPECT_EQ(list->GetListField(), "NAME");
        EXPECT_EQ(list->GetListSource(), source.get());
        EXPECT_EQ(list->GetKeyValue(), Variant(12));
        EXPECT_EQ(Rows(), rowsBefore);
        EXPECT_EQ(SelectedText(), "Name 12");
    };
    struct Case {
        const char* What;
        std::function<void()> Act;
        const char* MessagePart;
    };
    auto other = MakeObjectDataSet(3); // has ID, no NAME
    TDataSource otherSource;
    otherSource.SetDataSet(other.get());
    const Case cases[] = {
        {"unknown key field", [&] { list->SetKeyField("NOPE"); }, "Field 'NOPE' not found"},
        {"unknown list field", [&] { list->SetListField("NOPE"); }, "Field 'NOPE' not found"},
        {"several key fields", [&] { list->SetKeyField("ID;NAME"); }, "one key field"},
        {"source lacking the list field", [&] { list->SetListSource(&otherSource); }, "Field 'NAME' not found"},
    };
    for (const Case& c : cases) {
        // A try block instead of EXPECT_THROW, because the message is checked as well. A case that
        // does not throw is reported and the loop goes on to the next one.
        try {
            c.Act();
            ADD_FAILURE() << c.What << ": no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.MessagePart), std::string::npos) << c.What << ": " << e.what();
        }
        expectUnchanged(c.What);
    }
    // A key of no record is kept and selects nothing; the first key then selects the current record.
    list->SetKeyValue(999);
    EXPECT_EQ(list->GetKeyValue(), Variant(999));
    EXPECT_EQ(list->GetSelectedRow(), -1);
    // The failed lookup left the dataset on record 12. The key press selects that record instead
    // of moving on from it, so the result is 12 and not 13.
    Key(VK_DOWN);
    EXPECT_EQ(list->GetKeyValue(), Variant(12));
    // Null selects nothing.
    list->SetKeyValue(Variant());
    EXPECT_EQ(list->GetSelectedRow(), -1);
    // Names set while closed are checked when the dataset can answer; one it lacks just shows nothing.
    list->SetListSource(nullptr);
    list->SetListField("NOPE");
    EXPECT_EQ(list->GetListField(), "NOPE");
    EXPECT_THROW(list->SetListSource(source.get()), EDatabaseError);
    EXPECT_EQ(list->GetListSource(), nullptr);
}

namespace {
// A SQLite table that counts the records the dataset asks it for.
class CountingTable : public TSQLiteTable {
public:
    using TSQLiteTable::TSQLiteTable;
    int Fetched = 0;

protected:
    // Adds the number of records asked for before passing the call on, so repeated reads of the
    // same record count each time.
    void InternalFetch(int First, int Count, TRecBuf* Buffers) override {
        Fetched += Count;
        TSQLiteTable::InternalFetch(First, Count, Buffers);
    }
};
} // namespace

TEST_F(PopupDataListTest, ReadsOnlyAWindowOfALargeSQLiteTable) {
    CountingTable table;
    table.SetFileName(MakeSQLiteFile(orvtest::TempDir() + "/popup_data_list_big.db", 100000));
    table.SetTableName("items");
    table.Open();
    // Reset after opening, so that only the reads caused by the list are counted.
    table.Fetched = 0;
    Connect(&table, 99000, 7, "id", "name");
    DropDown();
    EXPECT_EQ(SelectedText(), "Name 99000");
    EXPECT_EQ(list->GetShownCount(), 7);
    // Allows two windows of seven records. Reaching record 99000 by reading from the start would
    // exceed this by far.
    EXPECT_LE(table.Fetched, 2 * 7) << "far down without reading the records before it";
    const int afterOpen = table.Fetched;
    Key(VK_DOWN);
    Key(VK_NEXT);
    // One down gives 99001, and a page of six, one less than the seven rows, gives 99007.
    EXPECT_EQ(list->GetKeyValue(), Variant(99007));
    Key(VK_END);
    EXPECT_EQ(SelectedText(), "Name 100000");
    Key(VK_HOME);
    EXPECT_EQ(SelectedText(), "Name 1");
    TRect r3 = list->RowRect(3);
    Click(list, r3.Left + 5, r3.Top + 2);
    EXPECT_EQ(list->GetKeyValue(), Variant(4));
    // Four key presses at seven records each allow 28. The click on row 3 picks record 4, already
    // in the window, so it has no allowance of its own.
    EXPECT_LE(table.Fetched - afterOpen, 4 * 7) << "each move reads at most a window";
    // The table is local to this test while the list lives on in the fixture, so the list lets go
    // of it first.
    list->SetListSource(nullptr);
}
