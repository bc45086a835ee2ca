// Copy and paste with the clipboard helper bound to a grid on a SQLite table, through the keys a user presses:
// Ctrl+C copies the selected rows (or the current cell) as tab-separated text and as an HTML table, with the texts
// the cells show, in the grid's column order; Ctrl+V puts the clipboard's first value into the current cell's
// editor, which writes it as typed text is written, and leaves a read-only cell alone.
#include <gtest/gtest.h>

#include <string>

#include "host/DB.h"
#include "host/db/SQLite.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

using namespace orv;
using orvtest::PressKey;

namespace {

class GridClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        {
            host::TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, NAME TEXT, NOTE TEXT, CODE TEXT)");
            Db.ExecSQL("INSERT INTO NOTES VALUES (1, 'Zoë', 'plain', 'A'), (2, 'Tab\tbed', 'two\nlines', 'B'), "
                       "(3, 'Quote \"q\" <b>', 'x & y', 'C')");
        }
        Table = new host::TSQLiteTable(Form.Form());
        Table->SetFileName(File);
        Table->SetTableName("NOTES");
        Table->Open();
        auto* Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Table);
        Grid = Form.Add<TOrvDBGrid>(0, 0, 600, 250);
        Grid->SetDataSource(Source);
        // The grid's own order: CODE shown as its pick text, moved before NOTE; ID left out.
        for (const char* Name : {"NAME", "CODE", "NOTE"}) Grid->GetColumns()->Add()->SetFieldName(Name);
        TOrvColumn* Code = Grid->FindColumn("CODE");
        for (const char* Item : {"A", "B", "C"}) Code->GetPickList()->Add(Item);
        for (const char* Text : {"Alpha", "Beta", "Gamma"}) Code->GetPickText()->Add(Text);
        ConnectGridClipboard(Grid);
        orvtest::Focus(Grid);
        host::SetClipboardText("");
    }
    void SelectRow(int RecNo) {
        Table->SetRecNo(RecNo);
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    void Go(const std::string& Field) { Grid->SetSelectedIndex(Grid->FindColumn(Field)->GetIndex()); }
    std::string InFile(int Id, const std::string& Column) const {
        host::TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        return Db.QueryValue("SELECT " + Column + " FROM NOTES WHERE ID = ?", {host::Variant(Id)}).AsString();
    }

    class orvtest::TempDir Dir;
    std::string File = Dir.File("notes.db");
    orvtest::TestForm Form{640, 300};
    host::TSQLiteTable* Table = nullptr;
    TOrvDBGrid* Grid = nullptr;
};

TEST_F(GridClipboard, CtrlCCopiesSelectedRowsAsTheCellsShowThem) {
    SelectRow(3);
    SelectRow(2);
    Table->SetRecNo(1); // the user's record is not among them and stays current
    PressKey('C', {host::ssCtrl});
    EXPECT_EQ(host::GetClipboardText(), "\"Tab\tbed\"\tBeta\t\"two\nlines\"\r\n"
                                        "\"Quote \"\"q\"\" <b>\"\tGamma\tx & y\r\n");
    EXPECT_EQ(host::GetClipboardHtml(), "<meta charset=\"utf-8\"><table>"
                                        "<tr><td>Tab\tbed</td><td>Beta</td><td>two<br>lines</td></tr>"
                                        "<tr><td>Quote &quot;q&quot; &lt;b&gt;</td><td>Gamma</td><td>x &amp; y</td></tr>"
                                        "</table>");
    EXPECT_EQ(Table->GetRecNo(), 1);
    EXPECT_EQ(Grid->SelectedRows()->GetCount(), 2);

    // The same copy with titles, and what the first value of it reads back as.
    const TGridCopy WithTitles = GridCopy(Grid, true);
    EXPECT_EQ(WithTitles.Rows, 2);
    EXPECT_EQ(WithTitles.Text.substr(0, WithTitles.Text.find('\r')), "NAME\tCODE\tNOTE");
    EXPECT_EQ(FirstClipboardValue(host::GetClipboardText()), "Tab\tbed");
}

TEST_F(GridClipboard, WithoutASelectionCtrlInsertCopiesTheCurrentCell) {
    Go("NAME");
    PressKey(host::VK_INSERT, {host::ssCtrl});
    EXPECT_EQ(host::GetClipboardText(), "Zoë\r\n");
    Go("CODE");
    PressKey('C', {host::ssCtrl});
    EXPECT_EQ(host::GetClipboardText(), "Alpha\r\n");
}

TEST_F(GridClipboard, CtrlVPastesTheFirstValueIntoTheCellAndEnterPostsIt) {
    Go("NAME");
    host::SetClipboardText("\"New \"\"name\"\"\tignored\"\tsecond cell\r\nnext row\r\n");
    PressKey('V', {host::ssCtrl});
    host::TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_TRUE(Editor != nullptr && Editor->GetVisible());
    EXPECT_EQ(Editor->GetText(), "New \"name\"\tignored");
    PressKey(host::VK_RETURN);
    EXPECT_EQ(Table->FieldByName("NAME")->GetAsString(), "New \"name\"\tignored");

    // A pasted pick text is stored as its code, as typed text is.
    Go("CODE");
    host::SetClipboardText("Gamma");
    PressKey(host::VK_INSERT, {host::ssShift});
    PressKey(host::VK_RETURN);
    PressKey(host::VK_DOWN); // leaving the row posts it
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(InFile(1, "NAME"), "New \"name\"\tignored");
    EXPECT_EQ(InFile(1, "CODE"), "C");
}

TEST_F(GridClipboard, PasteLeavesAReadOnlyCellAndAnEmptyClipboardAlone) {
    Go("NAME");
    Grid->FindColumn("NAME")->SetReadOnly(true);
    host::SetClipboardText("Other");
    EXPECT_FALSE(PasteIntoGridCell(Grid));
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    Grid->FindColumn("NAME")->SetReadOnly(false);
    host::SetClipboardText("");
    EXPECT_FALSE(PasteIntoGridCell(Grid));
    EXPECT_EQ(InFile(1, "NAME"), "Zoë");
}

} // namespace
