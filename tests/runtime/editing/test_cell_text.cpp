// The text of a cell and the text written back: the pick list mapping under every pick option, automatic row
// numbers, the order of the two text events; and what the in-place editor is given (button style, length limit,
// edit mask) and refused (memo and blob fields), as a user meets them through keys on a focused grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/db/MemDataSet.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

using namespace orv;
using orvtest::PressKey;

namespace {

// Typed fields in a focused grid: ID integer, CODE string 4, NAME string 20, WIDE wide string 10, AMOUNT float,
// NOTES memo, PIC blob, CITYID integer and CITY, a lookup of CITYID in a table of cities. Three records.
class CellTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Cities = new host::TMemDataSet(Form.Form());
        Cities->GetFieldDefs()->Add("ID", host::ftInteger);
        Cities->GetFieldDefs()->Add("NAME", host::ftString, 20);
        Cities->CreateDataSet();
        Cities->AppendRecord({1, "Oslo"});
        Cities->AppendRecord({2, "Lima"});

        Data = new host::TMemDataSet(Form.Form());
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Add("ID", host::ftInteger);
        Defs->Add("CODE", host::ftString, 4);
        Defs->Add("NAME", host::ftString, 20);
        Defs->Add("WIDE", host::ftWideString, 10);
        Defs->Add("AMOUNT", host::ftFloat);
        Defs->Add("NOTES", host::ftMemo);
        Defs->Add("PIC", host::ftBlob);
        Defs->Add("CITYID", host::ftInteger);
        for (int I = 0; I < Defs->Count(); ++I)
            Defs->Items(I)->CreateField(Form.Form());
        auto* City = new host::TStringField(Form.Form());
        City->SetFieldName("CITY");
        City->SetSize(20);
        City->SetFieldKind(host::fkLookup);
        City->SetKeyFields("CITYID");
        City->SetLookupDataSet(Cities);
        City->SetLookupKeyFields("ID");
        City->SetLookupResultField("NAME");
        City->SetDataSet(Data);
        Data->CreateDataSet();
        for (int I = 1; I <= 3; ++I)
            Data->AppendRecord({I, "B", "Name" + std::to_string(I), "W", I * 1.5, "memo", host::Variant(), 1});
        Data->First();

        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid = Form.Add<TOrvDBGrid>();
        Grid->SetDataSource(Source);
        orvtest::Focus(Grid);
    }
    TOrvColumn* Col(const std::string& Field) { return Grid->FindColumn(Field); }
    // The current cell moved to Field's column, the editor opened with F2 and its text selected, so that typing
    // replaces it; nil when no editor showed.
    host::TInplaceEdit* Open(const std::string& Field) {
        Grid->SetSelectedIndex(Col(Field)->GetIndex());
        PressKey(host::VK_F2);
        host::TInplaceEdit* E = Grid->InplaceEditor();
        if (E == nullptr || !E->GetVisible()) return nullptr;
        E->SelectAll();
        return E;
    }
    void Close() { PressKey(host::VK_ESCAPE); }
    std::string Shown(TOrvColumn* C, const std::string& Value, TTextKind Kind = tkDisplay) {
        std::string Text;
        Grid->ColGetText(C, Value, Text, Kind);
        return Text;
    }
    std::string Stored(TOrvColumn* C, const std::string& Typed) {
        std::string Text;
        Grid->ColSetText(C, Typed, Text);
        return Text;
    }

    orvtest::TestForm Form{600, 300};
    host::TMemDataSet* Cities = nullptr;
    host::TMemDataSet* Data = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
};

void SetList(host::TStrings* List, const std::vector<std::string>& Items) {
    List->Clear();
    for (const std::string& S : Items)
        List->Add(S);
}

// One row of the pick table: the options on top of the defaults ([poSelectPickText, poAcceptPickList]) and
// those taken away, the lists, and a text in either direction.
struct PickCase {
    const char* Name;
    TOrvPickOptions Add, Remove;
    std::vector<std::string> List, Text;
    bool ToField; // true: typed -> stored (ColSetText); false: field value -> shown (ColGetText)
    const char* In;
    const char* Out;
};

// A field changed under the open editor (by code, another control) reaches the editor at once; under a Korean
// system locale, where the editor may be composing a syllable, only while Esc is the last key pressed: Esc's own
// reset brings the field back, the next character ends that.
TEST_F(CellTextTest, UnderAKoreanLocaleAChangedFieldReachesTheEditorOnlyAfterEsc) {
    const host::TSysLocale Saved = host::SysLocale;
    struct Restore {
        host::TSysLocale Locale;
        ~Restore() { host::SysLocale = Locale; }
    } RestoreLocale{Saved};
    Grid->SetOptions(Grid->GetOptions() + dgAlwaysShowEditor); // Esc leaves the editor up
    for (bool Korean : {false, true}) {
        host::SysLocale.PriLangID = Korean ? host::LANG_KOREAN : host::LANG_NEUTRAL;
        host::SysLocale.FarEast = Korean;
        const char* Locale = Korean ? "Korean" : "other";
        Data->First();
        host::TInplaceEdit* E = Open("NAME");
        ASSERT_NE(E, nullptr) << Locale;
        ASSERT_EQ(E->GetText(), "Name1");
        // Changed by code while the editor is up.
        Data->Edit();
        Data->FieldByName("NAME")->SetAsString("Two");
        EXPECT_EQ(E->GetText(), Korean ? "Name1" : "Two") << Locale;
        Data->Cancel();
        E->SelectAll();
        // A typed text thrown away by Esc: the field's text comes back under either locale.
        orvtest::TypeText("Hi");
        ASSERT_EQ(E->GetText(), "Hi") << Locale;
        PressKey(host::VK_ESCAPE);
        EXPECT_EQ(E->GetText(), "Name1") << Locale;
        // The next character ends the Esc: a later change waits again under the Korean locale.
        orvtest::Char('y');
        const std::string Typed = E->GetText();
        Data->Edit();
        Data->FieldByName("NAME")->SetAsString("Three");
        EXPECT_EQ(E->GetText(), Korean ? Typed : "Three") << Locale;
        Data->Cancel();
        Close();
    }
}

TEST_F(CellTextTest, PickListsMapStoredCodesAndShownTextsUnderEveryOption) {
    const std::vector<std::string> Abc{"A", "B", "C"}, Greek{"Alpha", "Beta", "Gamma"}, None;
    const TOrvPickOptions No;
    const TOrvPickOptions Only{poListItemsOnly}, Index{poStoreItemIndex}, ByNumber{poAcceptItemIndex};
    const TOrvPickOptions Select{poSelectPickText}, AcceptList{poAcceptPickList};
    const PickCase Cases[] = {
        {"a stored value shows its pick text", No, No, Abc, Greek, false, "B", "Beta"},
        {"a pick text stores its value", No, No, Abc, Greek, true, "Gamma", "C"},
        {"a typed value is accepted as itself", No, No, Abc, Greek, true, "C", "C"},
        {"a typed value needs poAcceptPickList", No, AcceptList, Abc, Greek, true, "C", "C"},
        {"a typed value without poAcceptPickList, items only", Only, AcceptList, Abc, Greek, true, "C", ""},
        {"another text is kept", No, No, Abc, Greek, true, "x", "x"},
        {"another text, items only", Only, No, Abc, Greek, true, "x", ""},
        {"another stored value, items only, shows nothing", Only, No, Abc, Greek, false, "x", ""},
        {"another stored value shows itself", No, No, Abc, Greek, false, "x", "x"},
        {"a stored value beyond the pick texts shows itself", No, No, Abc, {"Alpha"}, false, "C", "C"},
        {"a pick text beyond the values, items only", Only, No, {"A"}, Greek, true, "Beta", ""},
        {"a pick text beyond the values is kept", No, No, {"A"}, Greek, true, "Beta", "Beta"},
        {"item index: padded to the field size", Index, No, Abc, Greek, true, "Beta", "   2"},
        {"item index: blanks around the stored number", Index, No, Abc, Greek, false, " 3 ", "Gamma"},
        {"item index: a number beyond the list, items only", Index + Only, No, Abc, Greek, false, "9", ""},
        {"item index: a number beyond the list", Index, No, Abc, Greek, false, "9", "9"},
        {"item index: no number", Index, No, Abc, Greek, false, "B", "B"},
        {"typed entry number", ByNumber, No, Abc, Greek, true, "2", "B"},
        {"typed entry number 0 selects nothing", ByNumber, No, Abc, Greek, true, "0", "0"},
        {"typed entry number 0, items only", ByNumber + Only, No, Abc, Greek, true, "0", ""},
        {"typed entry number beyond the list", ByNumber, No, Abc, Greek, true, "4", "4"},
        {"typed text that is no number", ByNumber, No, Abc, Greek, true, "two", "two"},
        {"no pick text: the value shows itself", No, Select, Abc, Greek, false, "B", "B"},
        {"no pick text: the entry as the list holds it", No, Select, Abc, Greek, true, "b", "B"},
        {"empty pick text: the value shows itself", No, No, Abc, None, false, "B", "B"},
        {"pick list only, typed entry number", ByNumber, No, Abc, None, true, "3", "C"},
        {"pick list only, items only", Only, No, Abc, None, false, "x", ""},
        {"pick text only: the text is stored", No, No, None, Greek, true, "beta", "Beta"},
        {"pick text only: a stored text shows itself", No, No, None, Greek, false, "Gamma", "Gamma"},
    };
    TOrvColumn* Code = Col("CODE");
    for (const PickCase& C : Cases) {
        Code->SetPickOptions((TOrvPickOptions{poSelectPickText, poAcceptPickList} + C.Add) - C.Remove);
        SetList(Code->GetPickList(), C.List);
        SetList(Code->GetPickText(), C.Text);
        EXPECT_EQ(C.ToField ? Stored(Code, C.In) : Shown(Code, C.In), C.Out) << C.Name;
    }
    // A field that is no fixed-length string takes the bare number.
    TOrvColumn* Id = Col("ID");
    Id->SetPickOptions({poSelectPickText, poStoreItemIndex});
    SetList(Id->GetPickList(), Abc);
    SetList(Id->GetPickText(), Greek);
    EXPECT_EQ(Stored(Id, "Gamma"), "3");
}

TEST_F(CellTextTest, TypingAPickTextStoresTheCodeAndTheCellShowsTheText) {
    TOrvColumn* Code = Col("CODE");
    SetList(Code->GetPickList(), {"A", "B", "C"});
    SetList(Code->GetPickText(), {"Alpha", "Beta", "Gamma"});
    host::TInplaceEdit* Editor = Open("CODE");
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->GetText(), "Beta"); // the stored B
    EXPECT_EQ(Editor->GetMaxLength(), 0) << "a pick text may be longer than the field";
    orvtest::TypeText("Gamma");
    PressKey(host::VK_RETURN);
    EXPECT_EQ(Data->FieldByName("CODE")->GetAsString(), "C");
    EXPECT_EQ(Grid->GetFieldValue(Code->GetIndex()), "Gamma");
    PressKey(host::VK_DOWN);
    Data->First();
    EXPECT_EQ(Data->FieldByName("CODE")->GetAsString(), "C");
}

TEST_F(CellTextTest, AutoNumberColumnsShowTheRecordNumberAndNeverOpenTheEditor) {
    TOrvColumn* Name = Col("NAME");
    Name->SetAutoNumber(true);
    Data->SetRecNo(2);
    EXPECT_EQ(Shown(Name, "Name2", tkDisplay), "2.");
    EXPECT_EQ(Shown(Name, "Name2", tkEdit), "2.");
    EXPECT_EQ(Shown(Name, "Name2", tkReport), "Name2");
    // A row of an insert has no number yet.
    Data->Insert();
    EXPECT_EQ(Shown(Name, "", tkDisplay), "");
    Data->Cancel();
    EXPECT_EQ(Open("NAME"), nullptr);
    std::vector<host::TChar> Keys;
    Grid->OnKeyPress = [&](host::TObject*, host::TChar& Key) { Keys.push_back(Key); };
    orvtest::TypeText("z");
    EXPECT_EQ(Open("NAME"), nullptr) << "typing opens no editor either";
    EXPECT_EQ(Keys, std::vector<host::TChar>{'z'});
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
}

TEST_F(CellTextTest, OnColSetTextRunsBeforeThePickMappingAndOnColGetTextAfterIt) {
    TOrvColumn* Code = Col("CODE");
    SetList(Code->GetPickList(), {"A", "B", "C"});
    SetList(Code->GetPickText(), {"Alpha", "Beta", "Gamma"});
    std::vector<std::string> Seen;
    Grid->OnColSetText = [&](TOrvColumn*, std::string& Text) {
        Seen.push_back("set " + Text);
        if (Text == "g") Text = "Gamma"; // a shortcut the application accepts
    };
    Grid->OnColGetText = [&](TOrvColumn*, std::string& Text, TTextKind Kind) {
        Seen.push_back("get " + Text + " " + std::to_string(Kind));
        Text += "!";
    };
    EXPECT_EQ(Stored(Code, "g"), "C");
    EXPECT_EQ(Shown(Code, "B", tkReport), "Beta!");
    EXPECT_EQ(Seen, (std::vector<std::string>{"set g", "get Beta 2"}));
}

TEST_F(CellTextTest, TheEditorButtonFollowsTheColumnAndItsField) {
    Col("CODE")->SetButtonStyle(cbsEllipsis);
    TOrvColumn* Name = Col("NAME");
    SetList(Name->GetPickList(), {"x", "y"});
    TOrvColumn* Wide = Col("WIDE");
    SetList(Wide->GetPickList(), {"x", "y"});
    Wide->SetButtonStyle(cbsNone);
    TOrvColumn* Amount = Col("AMOUNT");
    SetList(Amount->GetPickText(), {"one"});
    struct Case {
        const char* Field;
        host::TEditStyle Want;
    } Cases[] = {
        {"CODE", host::esEllipsis},   // ellipsis whatever the field
        {"NAME", host::esPickList},   // a pick list
        {"WIDE", host::esSimple},     // no button asked for
        {"AMOUNT", host::esPickList}, // pick texts alone
        {"ID", host::esSimple},       // a plain field
        {"CITY", host::esPickList},   // a lookup whose key can be written
    };
    for (const Case& C : Cases) {
        auto* Editor = dynamic_cast<host::TInplaceEditList*>(Open(C.Field));
        ASSERT_NE(Editor, nullptr) << C.Field;
        EXPECT_EQ(Editor->GetEditStyle(), C.Want) << C.Field;
        Close();
    }
    auto StyleOf = [&](const char* Field) {
        auto* Editor = dynamic_cast<host::TInplaceEditList*>(Open(Field));
        const host::TEditStyle Style = Editor ? Editor->GetEditStyle() : host::esEllipsis;
        Close();
        return Style;
    };
    // A pick list of a read-only column offers no list.
    Name->SetReadOnly(true);
    EXPECT_EQ(StyleOf("NAME"), host::esSimple);
    // A lookup column set read-only, or whose key field cannot be written, has no list.
    Col("CITY")->SetReadOnly(true);
    EXPECT_EQ(StyleOf("CITY"), host::esSimple);
    Col("CITY")->SetReadOnly(false);
    Data->FieldByName("CITYID")->SetReadOnly(true);
    EXPECT_EQ(StyleOf("CITY"), host::esSimple);
}

TEST_F(CellTextTest, StringFieldsLimitTheTextAndEditMasksReachTheEditor) {
    struct Case {
        const char* Field;
        int Limit;
    } Cases[] = {{"CODE", 4}, {"NAME", 20}, {"WIDE", 10}, {"AMOUNT", 0}};
    for (const Case& C : Cases) {
        host::TInplaceEdit* Editor = Open(C.Field);
        ASSERT_NE(Editor, nullptr) << C.Field;
        EXPECT_EQ(Editor->GetMaxLength(), C.Limit) << C.Field;
        Close();
    }
    // Typing past the limit is cut at the field's size.
    host::TInplaceEdit* Editor = Open("CODE");
    orvtest::TypeText("ABCDEF");
    EXPECT_EQ(Editor->GetText(), "ABCD");
    Close();

    Data->FieldByName("CODE")->SetEditMask("00-0;0;_");
    Editor = Open("CODE");
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->GetEditMask(), "00-0;0;_");
    orvtest::TypeText("123");
    PressKey(host::VK_RETURN);
    EXPECT_EQ(Data->FieldByName("CODE")->GetAsString(), "123");
    Close();
    // A column showing pick texts edits texts, not the field's mask.
    SetList(Col("CODE")->GetPickText(), {"Alpha"});
    Editor = Open("CODE");
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->GetEditMask(), "");
}

TEST_F(CellTextTest, MemoAndBlobFieldsAreNotEditedInPlaceUnlessTheFieldConvertsText) {
    for (const char* Field : {"NOTES", "PIC"}) {
        Open(Field);
        orvtest::TypeText("new");
        PressKey(host::VK_RETURN);
        EXPECT_EQ(Data->GetState(), host::dsBrowse) << Field;
        EXPECT_FALSE(Grid->CanColumnModify(Col(Field))) << Field;
        Close();
    }
    EXPECT_EQ(Data->FieldByName("NOTES")->GetAsString(), "memo");
    // With its own text conversion the memo takes typed text.
    host::TField* Notes = Data->FieldByName("NOTES");
    Notes->SetOnSetText([](host::TField* Sender, const std::string& Text) { Sender->SetAsString("[" + Text + "]"); });
    Open("NOTES");
    orvtest::TypeText("new");
    PressKey(host::VK_RETURN);
    EXPECT_EQ(Notes->GetAsString(), "[new]");
    EXPECT_EQ(Data->GetState(), host::dsEdit);
}

TEST_F(CellTextTest, ReadOnlyGridsColumnsFieldsAndLinksRefuseTheFirstChange) {
    TOrvColumn* Name = Col("NAME");
    struct Case {
        const char* Name;
        std::function<void(bool)> Set;
    } Cases[] = {
        {"grid", [&](bool On) { Grid->SetReadOnly(On); }},
        {"column", [&](bool On) { Name->SetReadOnly(On); }},
        {"field", [&](bool On) { Data->FieldByName("NAME")->SetReadOnly(On); }},
        {"source without auto edit", [&](bool On) { Source->SetAutoEdit(!On); }},
    };
    for (const Case& C : Cases) {
        C.Set(true);
        EXPECT_FALSE(Grid->CanColumnModify(Name)) << C.Name;
        host::TInplaceEdit* Editor = Open("NAME");
        if (Editor != nullptr) orvtest::TypeText("Zed");
        EXPECT_EQ(Data->GetState(), host::dsBrowse) << C.Name;
        EXPECT_EQ(Data->FieldByName("NAME")->GetAsString(), "Name1") << C.Name;
        Close();
        C.Set(false);
    }
    EXPECT_FALSE(Grid->CanColumnModify(nullptr));
    // Allowed: the dataset is in edit state and the link will write the text.
    EXPECT_TRUE(Grid->CanColumnModify(Name));
    EXPECT_EQ(Data->GetState(), host::dsEdit);
}

} // namespace

// The key filter stays, and no refused key goes unnoticed: each one beeps and flashes the editor for a moment,
// so "12.5" typed into an integer column cannot become 125 unseen.
TEST_F(CellTextTest, EveryRefusedKeyBeepsAndFlashesTheEditor) {
    host::TInplaceEdit* E = Open("ID");
    ASSERT_NE(E, nullptr);
    const host::TColor Normal = E->GetColor();
    const int Before = host::MessageBeepCount();
    orvtest::TypeText("12");
    EXPECT_EQ(host::MessageBeepCount(), Before); // accepted keys make no sound
    EXPECT_EQ(E->GetColor(), Normal);
    orvtest::TypeText(".5e");
    EXPECT_EQ(E->GetText(), "125");
    EXPECT_EQ(host::MessageBeepCount(), Before + 2); // "." and "e"
    EXPECT_EQ(E->GetColor(), host::clHighlight);
    orvtest::PaintPending();
    const host::TRect Face = host::Rect(0, 0, E->GetClientWidth(), E->GetClientHeight());
    const auto Shown = static_cast<host::TColor>(host::ColorToRGB(host::clHighlight));
    EXPECT_GT(orvtest::CountPixels(E, Face, Shown), Face.Width() * Face.Height() / 2); // what the user sees
    orvtest::AdvanceTime(200);
    EXPECT_EQ(E->GetColor(), Normal); // the flash ends by itself
    orvtest::PressKey(host::VK_RETURN);
    EXPECT_EQ(Data->FieldByName("ID")->GetAsInteger(), 125);
}
