// Ctrl+End on a SQLite table whose keys are still being listed: the last screen shows at once with its record
// numbers estimated, and keys, the scroll bar, bookmarks, Locate, selection and editing work from there; once the
// listing reaches the end the numbers are exact and the grid shows them. Driven through the grid's messages.
#include "ScrollFixture.h"

namespace orvtest {
namespace {

constexpr host::TShiftState Ctrl{host::ssCtrl};
constexpr host::TShiftState Shift{host::ssShift};

class ScrollEnd : public ScrollTest {
protected:
    // The fixture's table of Rows rows (id = rowid, name), every Gap-th deleted when Gap > 0 and read again.
    void BindTable(int Rows, int Gap) {
        BindSQLite(Rows);
        if (Gap == 0) return;
        host::TSQLiteDatabase Db;
        Db.SetFileName(Table->GetFileName());
        Db.Open();
        Db.ExecSQL("DELETE FROM big WHERE id % ? = 0", {host::Variant(Gap)});
        Table->Refresh();
        PaintPending();
    }
    int Id() const { return static_cast<int>(Table->FieldByName("id")->GetAsInteger()); }
    // The grid shows the record number and count the dataset has, on its bar too.
    void ExpectShown(const std::string& Step) {
        SCOPED_TRACE(Step);
        Table->CheckConsistency();
        EXPECT_EQ(Grid->GetRecNumber(), RecNo());
        EXPECT_EQ(Grid->GetRecCount(), Table->GetRecordCount());
        EXPECT_EQ(VertBar().nPos, RecNo());
    }
};

TEST_F(ScrollEnd, CtrlEndShowsTheLastScreenAtOnceAndEveryKeyWorksFromThere) {
    constexpr int Rows = 300000;
    BindTable(Rows, 0);
    ASSERT_FALSE(Table->GetRecordCountKnown());
    PressKey(host::VK_END, Ctrl);
    EXPECT_EQ(Id(), Rows);
    EXPECT_EQ(RecNo(), Rows);
    EXPECT_FALSE(Table->GetRecNoKnown()) << "the end is numbered from the estimate";
    EXPECT_FALSE(Table->GetRecordCountKnown()) << "Ctrl+End did not wait for the count";
    EXPECT_EQ(Grid->DataLink()->GetActiveRecord(), Grid->DataLink()->GetRecordCount() - 1);
    ExpectShown("ctrl+end");

    PressKey(host::VK_UP);
    PressKey(host::VK_UP);
    EXPECT_EQ(Id(), Rows - 2);
    const int Page = VisibleRows();
    PressKey(host::VK_PRIOR);
    EXPECT_EQ(Id(), Rows - 2 - Page);
    for (int I = 0; I < 200; ++I)
        PressKey(host::VK_PRIOR);
    EXPECT_EQ(Id(), Rows - 2 - 201 * Page) << "pages back from the end are read from the end";
    EXPECT_EQ(RecNo(), Id());
    ExpectShown("page up");
    EXPECT_FALSE(Table->GetRecordCountKnown());

    // A bookmark of the end is found again from the first record.
    PressKey(host::VK_END, Ctrl);
    const host::TBookmark End = Table->GetBookmark();
    PressKey(host::VK_HOME, Ctrl);
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(RecNo(), 1);
    Table->SetBookmark(End);
    EXPECT_EQ(Id(), Rows);
    EXPECT_TRUE(Table->Locate("id", host::Variant(Rows - 10)));
    EXPECT_EQ(Id(), Rows - 10);
    ExpectShown("locate");

    // Shift+Up from the end selects the records it passes.
    orv::TOrvDBGridOptions O = Grid->GetOptions();
    O.Include(orv::dgMultiSelect);
    Grid->SetOptions(O);
    PressKey(host::VK_END, Ctrl);
    PressKey(host::VK_UP, Shift);
    PressKey(host::VK_UP, Shift);
    EXPECT_EQ(Grid->SelectedRows()->GetCount(), 3);
    EXPECT_TRUE(Grid->SelectedRows()->GetCurrentRowSelected());

    // A thumb drag to the middle of the bar lists forward to there; numbers there are exact.
    const int ArrowH = host::GetSystemMetrics(host::SM_CYVSCROLL);
    const host::TScrollInfo Bar = VertBar();
    const int Travel = Grid->GetClientHeight() - 2 * ArrowH - 8;
    const int ThumbY = ArrowH + 4 + static_cast<int>(static_cast<int64_t>(Travel) * (Bar.nPos - 1) / Rows);
    MouseDown(Grid, BarX(), ThumbY);
    MouseMove(Grid, BarX(), ThumbY - Travel / 2, {host::ssLeft});
    MouseUp(Grid, BarX(), ThumbY - Travel / 2);
    EXPECT_NEAR(RecNo(), Rows / 2, 3 * (Rows / Travel + 1));
    EXPECT_TRUE(Table->GetRecNoKnown());
    EXPECT_EQ(Id(), RecNo());
    ExpectShown("thumb drag");

    // Typing into a cell at the end and posting it: the write lists every key first, the numbers are exact.
    PressKey(host::VK_END, Ctrl);
    Grid->SetSelectedIndex(1);
    TypeText("Edited");
    PressKey(host::VK_RETURN);
    PressKey(host::VK_UP);
    EXPECT_TRUE(Table->GetRecordCountKnown());
    EXPECT_TRUE(Table->GetRecNoKnown());
    EXPECT_EQ(Id(), Rows - 1);
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Table->FieldByName("name")->GetAsString(), "Edited");
    EXPECT_EQ(RecNo(), Rows);
    ExpectShown("edited");
}

// Rows deleted from the table: the estimate counts them, so the end is numbered too high until the listing
// reaches it; then the numbers drop to the exact ones, the current record stays, and the grid and its bar show it.
TEST_F(ScrollEnd, TheExactNumbersReplaceTheEstimatedOnesOnceTheListingIsDone) {
    constexpr int Rows = 210000, Gap = 7;
    constexpr int Real = Rows - Rows / Gap, LastId = Rows - 1; // id 210000 is one of those deleted
    BindTable(Rows, Gap);
    PressKey(host::VK_END, Ctrl);
    EXPECT_EQ(Id(), LastId);
    const int Estimated = Table->GetRecordCount(); // the rows listed and the rowid span after them
    EXPECT_GT(Estimated, Real + 20000);
    EXPECT_EQ(RecNo(), Estimated);
    PressKey(host::VK_UP);
    EXPECT_EQ(Id(), LastId - 1);
    EXPECT_EQ(RecNo(), Estimated - 1);
    EXPECT_FALSE(Table->GetRecNoKnown());
    ExpectShown("estimated");
    while (Table->ContinueBackgroundWork(5))
        ProcessMessages();
    ProcessMessages();
    EXPECT_TRUE(Table->GetRecordCountKnown());
    EXPECT_TRUE(Table->GetRecNoKnown());
    EXPECT_EQ(Id(), LastId - 1) << "the current record stays";
    EXPECT_EQ(RecNo(), Real - 1);
    EXPECT_EQ(Table->GetRecordCount(), Real);
    ExpectShown("exact");
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Id(), LastId);
    EXPECT_EQ(RecNo(), Real);
    EXPECT_TRUE(Table->GetEOF() || RecNo() == Real);
}

} // namespace
} // namespace orvtest
