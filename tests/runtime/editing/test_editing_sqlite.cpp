// Editing a SQLite table in the grid end to end, as a user does it: F2 or typing opens the editor with the field's
// text, Enter, leaving the row or the grid write the text and the record reaches the file; Esc drops it; a value
// the field refuses keeps the editor and the text; a post the database refuses (NOT NULL, CHECK, UNIQUE) keeps the
// record in edit state with the user's values and the focus; an untouched new record goes when the grid is left;
// and the click that opens the editor is no mouse-down and no cell click of the grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/controls/Input.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

using namespace orv;
using orvtest::PressKey;
using orvtest::TypeText;

namespace {

// PEOPLE(ID, NAME NOT NULL, AGE CHECK (AGE >= 0), CODE UNIQUE) with three rows (Name1, 31, C1 ...) in a file;
// a form with the grid (focused, on NAME of the first row) and an edit box to move the focus to. Errors that
// reach the application are collected in Errors, as a message box would show them.
class EditingSQLite : public ::testing::Test {
protected:
    void SetUp() override {
        {
            host::TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL, "
                       "AGE INTEGER CHECK (AGE >= 0), CODE TEXT UNIQUE)");
            for (int I = 1; I <= 3; ++I)
                Db.ExecSQL("INSERT INTO PEOPLE VALUES (?, ?, ?, ?)",
                           {host::Variant(I), host::Variant("Name" + std::to_string(I)), host::Variant(30 + I),
                            host::Variant("C" + std::to_string(I))});
        }
        Table = new host::TSQLiteTable(Form.Form());
        Table->SetFileName(File);
        Table->SetTableName("PEOPLE");
        Table->Open();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Table);
        Grid = Form.Add<TOrvDBGrid>(0, 0, 500, 250);
        Grid->SetDataSource(Source);
        Other = Form.Add<host::TEdit>(0, 260, 200, 24);
        host::Application->OnException = [this](host::TObject*, const std::exception& E) {
            Errors.push_back(E.what());
        };
        orvtest::Focus(Grid);
        Go("NAME");
    }
    void TearDown() override { host::Application->OnException = nullptr; }

    void Go(const std::string& Field) { Grid->SetSelectedIndex(Grid->FindColumn(Field)->GetIndex()); }
    host::TInplaceEdit* Editor() const {
        host::TInplaceEdit* E = Grid->InplaceEditor();
        return E != nullptr && E->GetVisible() ? E : nullptr;
    }
    std::string EditorText() const { return Editor() ? Editor()->GetText() : "<no editor>"; }
    std::string Field(const std::string& Name) const { return Table->FieldByName(Name)->GetAsString(); }
    // What the file holds for record Id, read through a connection of its own.
    std::string InFile(int Id, const std::string& Column) const {
        host::TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        const host::Variant V = Db.QueryValue("SELECT " + Column + " FROM PEOPLE WHERE ID = ?", {host::Variant(Id)});
        return V.IsNull() ? "<null>" : V.AsString();
    }
    int RowsInFile() const {
        host::TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        return static_cast<int>(Db.QueryValue("SELECT COUNT(*) FROM PEOPLE").AsInt64());
    }
    bool GridHasFocus() const { return Grid->Focused() || (Editor() != nullptr && Editor()->Focused()); }

    class orvtest::TempDir Dir;
    std::string File = Dir.File("people.db");
    orvtest::TestForm Form{520, 300};
    host::TSQLiteTable* Table = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
    host::TEdit* Other = nullptr;
    std::vector<std::string> Errors;
};

TEST_F(EditingSQLite, F2OpensTheFieldsTextToAppendToAndTypingReplacesIt) {
    PressKey(host::VK_F2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(EditorText(), "Name1");
    EXPECT_EQ(Table->GetState(), host::dsBrowse) << "showing the editor edits nothing";
    TypeText("x");
    EXPECT_EQ(EditorText(), "Name1x");
    EXPECT_EQ(Table->GetState(), host::dsEdit) << "the first change puts the record in edit state";
    PressKey(host::VK_RETURN);
    EXPECT_EQ(Field("NAME"), "Name1x");
    EXPECT_EQ(Editor(), nullptr);
    PressKey(host::VK_DOWN);
    // A typed character opens the editor in place of the text.
    TypeText("Zed");
    EXPECT_EQ(EditorText(), "Zed");
    PressKey(host::VK_RETURN);
    PressKey(host::VK_UP);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(InFile(1, "NAME"), "Name1x");
    EXPECT_EQ(InFile(2, "NAME"), "Zed");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(EditingSQLite, TheTypedTextReachesTheFileHoweverTheCellIsLeft) {
    const host::TRect Row3 = Grid->CellRect(Grid->GetCol(), Grid->TitleOffset() + 2);
    struct Case {
        const char* Text; // typed over the first row's name
        std::function<void()> Leave;
    } Cases[] = {
        {"Enter then Down", [] { PressKey(host::VK_RETURN), PressKey(host::VK_DOWN); }},
        {"Down", [] { PressKey(host::VK_DOWN); }},
        {"Right then Down", [] { PressKey(host::VK_RIGHT), PressKey(host::VK_DOWN); }},
        {"Clicked away", [&] { orvtest::Click(Grid, Row3.Left + 5, (Row3.Top + Row3.Bottom) / 2); }},
        {"Focus moved",
         [&] {
             orvtest::Focus(Other);
             EXPECT_EQ(Table->GetState(), host::dsEdit) << "leaving the grid writes the field, not the record";
             EXPECT_EQ(Field("NAME"), "Focus moved");
             Table->Post(); // the application's save
         }},
    };
    for (const Case& C : Cases) {
        Table->First();
        orvtest::Focus(Grid);
        Go("NAME");
        PressKey(host::VK_F2);
        ASSERT_NE(Editor(), nullptr) << C.Text;
        Editor()->SelectAll();
        TypeText(C.Text);
        C.Leave();
        EXPECT_EQ(Table->GetState(), host::dsBrowse) << C.Text;
        EXPECT_EQ(InFile(1, "NAME"), C.Text);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(EditingSQLite, EscDropsTheTypedTextThenTheEdit) {
    TypeText("Zed");
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Field("NAME"), "Name1");
    EXPECT_EQ(Editor(), nullptr);
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    // The text once written into the field goes the same way.
    TypeText("Zed");
    PressKey(host::VK_RETURN);
    EXPECT_EQ(Field("NAME"), "Zed");
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(Field("NAME"), "Name1");
    PressKey(host::VK_DOWN);
    EXPECT_EQ(InFile(1, "NAME"), "Name1");
}

TEST_F(EditingSQLite, AValueTheFieldRefusesKeepsTheEditorAndTheText) {
    Go("AGE");
    TypeText("1-2");
    ASSERT_EQ(EditorText(), "1-2");
    // Each way of writing it is refused with the field's error; nothing moves and nothing is lost.
    const std::vector<std::function<void()>> Tries = {
        [] { PressKey(host::VK_RETURN); },
        [] { PressKey(host::VK_DOWN); },
        [&] { orvtest::Click(Other, 5, 5); }, // the user clicks into another control
    };
    for (const auto& Try : Tries) {
        Errors.clear();
        Try();
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_NE(Errors[0].find("1-2"), std::string::npos) << Errors[0];
        EXPECT_EQ(EditorText(), "1-2");
        EXPECT_TRUE(GridHasFocus());
        EXPECT_EQ(Table->GetRecNo(), 1);
        EXPECT_EQ(Field("AGE"), "31");
    }
    // Corrected, it goes in.
    Errors.clear();
    Editor()->SelectAll();
    TypeText("42");
    PressKey(host::VK_DOWN);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(InFile(1, "AGE"), "42");
}

TEST_F(EditingSQLite, APostTheDatabaseRefusesKeepsTheEditTheValuesAndTheFocus) {
    struct Case {
        const char* Name;
        std::function<void()> Type; // on the first row, or on a new one
        const char* Field;
        const char* Typed;
    } Cases[] = {
        {"CHECK", [&] { Go("AGE"), TypeText("-5"); }, "AGE", "-5"},
        {"UNIQUE", [&] { Go("CODE"), TypeText("C2"); }, "CODE", "C2"},
        {"NOT NULL", [&] { PressKey(host::VK_INSERT), Go("AGE"), TypeText("7"); }, "AGE", "7"},
    };
    for (const Case& C : Cases) {
        Table->First();
        Errors.clear();
        C.Type();
        PressKey(host::VK_DOWN);
        ASSERT_EQ(Errors.size(), 1u) << C.Name;
        EXPECT_NE(Errors[0].find(C.Name), std::string::npos) << Errors[0];
        EXPECT_TRUE(Table->GetState() == host::dsEdit || Table->GetState() == host::dsInsert) << C.Name;
        EXPECT_EQ(Field(C.Field), C.Typed) << C.Name;
        EXPECT_TRUE(GridHasFocus()) << C.Name;
        // Esc gives up the record: the file has what it had.
        PressKey(host::VK_ESCAPE);
        PressKey(host::VK_ESCAPE);
        EXPECT_EQ(Table->GetState(), host::dsBrowse) << C.Name;
        EXPECT_EQ(RowsInFile(), 3) << C.Name;
        EXPECT_EQ(InFile(1, "AGE"), "31") << C.Name;
        EXPECT_EQ(InFile(1, "CODE"), "C1") << C.Name;
    }
}

TEST_F(EditingSQLite, LeavingTheGridDropsAnUntouchedNewRecordAndKeepsAChangedOne) {
    ASSERT_TRUE(Grid->GetOptions().Contains(dgCancelOnExit));
    PressKey(host::VK_INSERT);
    ASSERT_EQ(Table->GetState(), host::dsInsert);
    orvtest::Focus(Other);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(Table->GetRecordCount(), 3);

    orvtest::Focus(Grid);
    PressKey(host::VK_INSERT);
    TypeText("New");
    orvtest::Focus(Other);
    EXPECT_EQ(Table->GetState(), host::dsInsert);
    EXPECT_EQ(Field("NAME"), "New");
    Table->Post();
    EXPECT_EQ(RowsInFile(), 4);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(EditingSQLite, AValueChangedUnderTheOpenEditorShowsInIt) {
    PressKey(host::VK_F2);
    Table->Edit();
    Table->FieldByName("NAME")->SetAsString("By code");
    EXPECT_EQ(EditorText(), "By code");
}

TEST_F(EditingSQLite, TheClickThatOpensTheEditorIsNoMouseDownAndNoCellClick) {
    std::vector<std::string> Events;
    Grid->OnMouseDown = [&](host::TObject*, host::TMouseButton, host::TShiftState, int, int) {
        Events.push_back("down");
    };
    Grid->OnCellClick = [&](TOrvColumn*) { Events.push_back("cell"); };
    const host::TRect Next = Grid->CellRect(Grid->GetCol(), Grid->GetRow() + 1);
    orvtest::Click(Grid, Next.Left + 5, (Next.Top + Next.Bottom) / 2);
    EXPECT_EQ(Events, (std::vector<std::string>{"down", "cell"})) << "a click that only moves";
    EXPECT_EQ(Editor(), nullptr);
    Events.clear();
    orvtest::Click(Grid, Next.Left + 5, (Next.Top + Next.Bottom) / 2);
    EXPECT_TRUE(Events.empty());
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(EditorText(), "Name2");
}

} // namespace

// Only valid UTF-8 reaches the file: a lone surrogate typed into the cell (an input method can send one) and
// ill-formed bytes a program puts into the field are stored as U+FFFD, never as the bytes SQLite would keep.
TEST_F(EditingSQLite, TextReachesTheFileAsValidUtf8Only) {
    PressKey(host::VK_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->SelectAll();
    TypeText("A");
    orvtest::Char(0xD800);
    TypeText("B");
    PressKey(host::VK_RETURN);
    PressKey(host::VK_DOWN);
    EXPECT_EQ(InFile(1, "hex(NAME)"), "41EFBFBD42");

    Table->First();
    Table->Edit();
    Table->FieldByName("NAME")->SetAsString("x\xC0\xAF\xED\xA0\x80y");
    Table->Post();
    EXPECT_EQ(InFile(1, "hex(NAME)"), "78EFBFBDEFBFBDEFBFBDEFBFBDEFBFBD79");
    EXPECT_TRUE(Errors.empty());
}

// Text that arrives as one burst of characters (an input method's result, a pasted-in script) reaches the field
// whole, whatever ends it: an Enter in the same burst, a key after it; Esc after it drops it. (The grid hears of the text once per burst, so this is where a late update would show.)
TEST_F(EditingSQLite, ABurstOfTypedTextReachesTheFieldWhole) {
    const std::string Long(40000, 'q');
    const struct {
        const char* Name;
        std::string Burst;
        std::function<void()> After;
        std::string Field;
    } Cases[] = {
        {"Enter inside the burst", "Zed\r", [] {}, "Zed"},
        {"a long text, then Enter", Long + "\r", [] {}, Long},
        {"Down after it", "Quux", [] { PressKey(host::VK_DOWN); }, "Quux"},
        {"Esc after it", "Nope", [] { PressKey(host::VK_ESCAPE), PressKey(host::VK_ESCAPE); }, "Quux"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->First();
        orvtest::Focus(Grid);
        Go("NAME");
        PressKey(host::VK_F2);
        ASSERT_NE(Editor(), nullptr);
        Editor()->SelectAll();
        host::InputText(C.Burst);
        orvtest::ProcessMessages();
        C.After();
        Table->First();
        EXPECT_EQ(Field("NAME"), C.Field);
        if (Table->GetState() != host::dsBrowse) Table->Post();
        EXPECT_EQ(InFile(1, "NAME"), C.Field);
    }
    EXPECT_TRUE(Errors.empty());
}
