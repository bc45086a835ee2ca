// The grid's input method in a Far East locale, driven through window messages: the current column's input method
// on focus and column changes, the screen's default back when the focus leaves, and a composition that opens the
// in-place editor with the text input at the editor.
#include <gtest/gtest.h>

#include <string>

#include "host/StdCtrls.h"
#include "host/controls/Input.h"
#include "host/win/User.h"
#include "runtime/grid/GridFixture.h"

using namespace orv;
using host::TImeMode;

namespace {

// The process's locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(bool FarEast) : FOld(host::SysLocale) {
        host::SysLocale.FarEast = FarEast;
        host::SysLocale.PriLangID = FarEast ? host::LANG_JAPANESE : host::LANG_NEUTRAL;
    }
    ~LocaleScope() { host::SysLocale = FOld; }

private:
    host::TSysLocale FOld;
};

// A grid with its own input method ("Grid IME", closed) over ID (no input method of its own), NAME ("Kana Input",
// hiragana) and CITY (disabled, the grid's name), and an edit box to take the focus away.
class ImeTest : public ::testing::Test {
protected:
    explicit ImeTest(bool FarEast = true) : Locale(FarEast), Form(500, 300) {
        Data = new host::TMemDataSet(Form.Form());
        orvtest::FillPeople(Data, 5);
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid = new TOrvDBGrid(Form.Form());
        Grid->SetImeName("Grid IME");
        Grid->SetImeMode(host::imClose);
        Grid->SetParent(Form.Form()); // its window saves the grid's own input method when it is made
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetDataSource(Source);
        Grid->GetColumns()->Add()->SetFieldName("ID");
        TOrvColumn* Name = Grid->GetColumns()->Add();
        Name->SetFieldName("NAME");
        Name->SetImeName("Kana Input");
        Name->SetImeMode(host::imHira);
        TOrvColumn* City = Grid->GetColumns()->Add();
        City->SetFieldName("CITY");
        City->SetImeMode(host::imDisable);
        Other = Form.Add<host::TEdit>(0, 220, 100, 24);
        orvtest::ProcessMessages();
    }

    void ExpectIme(const std::string& Name, TImeMode Mode, const char* Where) {
        EXPECT_EQ(Grid->GetImeName(), Name) << Where;
        EXPECT_EQ(Grid->GetImeMode(), Mode) << Where;
        EXPECT_EQ(host::GetActiveImeName(), Name) << Where;
        EXPECT_EQ(host::GetWindowImeMode(Grid->GetHandle()), Mode) << Where;
    }

    LocaleScope Locale;
    orvtest::TestForm Form;
    host::TMemDataSet* Data = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
    host::TEdit* Other = nullptr;
};

class ImeOutsideFarEastTest : public ImeTest {
protected:
    ImeOutsideFarEastTest() : ImeTest(false) {}
};

TEST_F(ImeTest, TheCurrentColumnsInputMethodFollowsFocusAndColumnChanges) {
    orvtest::Focus(Grid);
    ExpectIme("Grid IME", host::imClose, "ID: the grid's own");
    orvtest::PressKey(host::VK_RIGHT);
    ExpectIme("Kana Input", host::imHira, "NAME: the column's own");
    orvtest::PressKey(host::VK_RIGHT);
    ExpectIme("Grid IME", host::imDisable, "CITY: the grid's name, the column's mode");
    orvtest::PressKey(host::VK_LEFT);
    orvtest::PressKey(host::VK_LEFT);
    ExpectIme("Grid IME", host::imClose, "back on ID");
    // The columns keep what they were given.
    EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetImeMode(), host::imHira);
    EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetImeName(), "Kana Input");
}

TEST_F(ImeTest, LeavingTheGridRestoresTheScreensDefaultAndComingBackTheColumns) {
    Grid->SetSelectedIndex(1);
    orvtest::Focus(Grid);
    ExpectIme("Kana Input", host::imHira, "on NAME");
    const host::HKL Default = host::Screen->GetDefaultKbLayout();
    host::ActivateKeyboardLayout(Default + 3, host::KLF_ACTIVATE); // the input method switched layouts
    orvtest::Focus(Other);
    EXPECT_EQ(Grid->GetImeName(), host::Screen->GetDefaultIme());
    EXPECT_EQ(Grid->GetImeMode(), host::imDontCare);
    EXPECT_EQ(host::GetActiveImeName(), host::Screen->GetDefaultIme());
    EXPECT_EQ(host::GetWindowImeMode(Grid->GetHandle()), host::imDontCare);
    EXPECT_EQ(host::GetKeyboardLayout(0), Default);
    orvtest::Focus(Grid);
    ExpectIme("Kana Input", host::imHira, "focused again");
}

TEST_F(ImeTest, ACompositionOpensTheEditorWithTheTextInputAtIt) {
    Grid->SetSelectedIndex(1);
    orvtest::Focus(Grid);
    ASSERT_FALSE(Grid->GetEditorMode());
    host::InputComposition(true, "か");
    orvtest::ProcessMessages();
    ASSERT_TRUE(Grid->GetEditorMode());
    host::TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_TRUE(Editor != nullptr && Editor->Focused());
    const host::TTextInput T = host::CurrentTextInput();
    EXPECT_TRUE(T.Active);
    EXPECT_EQ(T.Window, Editor->GetHandle());
    const host::TPoint P = Editor->ClientToScreen({0, 0});
#ifdef ORV_HOST_V5
    // The version-5 editor puts the composition on its text rectangle.
    EXPECT_EQ(T.Caret, host::Rect(P.X + 2, P.Y + 2, P.X + Editor->GetWidth() - 2, P.Y + Editor->GetHeight()));
#else
    EXPECT_EQ(T.Caret, host::Bounds(P.X, P.Y, Editor->GetClientWidth(), Editor->GetClientHeight()));
#endif
    // Focus between the grid and its editor keeps the layout the input method chose.
    EXPECT_EQ(host::GetActiveImeName(), "Kana Input");
    // The composed text lands in the editor.
    host::InputComposition(true, "かん");
    host::InputText("漢");
    orvtest::ProcessMessages();
    EXPECT_NE(Editor->GetText().find("漢"), std::string::npos) << Editor->GetText();
}

TEST_F(ImeOutsideFarEastTest, TheGridKeepsItsOwnInputMethod) {
    Grid->SetSelectedIndex(1);
    orvtest::Focus(Grid);
    EXPECT_EQ(Grid->GetImeName(), "Grid IME");
    EXPECT_EQ(Grid->GetImeMode(), host::imClose);
    EXPECT_EQ(host::GetWindowImeMode(Grid->GetHandle()), host::imDontCare);
    orvtest::Focus(Other);
    EXPECT_EQ(Grid->GetImeName(), "Grid IME");
    EXPECT_EQ(Grid->GetImeMode(), host::imClose);
    // Text input is not a matter of locale: the focused window takes the characters.
    EXPECT_EQ(host::CurrentTextInput().Window, Other->GetHandle());
}

#ifdef ORV_HOST_V5
// The version-5 editor is the grid's own: it hands the column's input method back when the focus leaves it, and
// keeps the composition window on its text rectangle, clear of its button, as it is resized.
TEST_F(ImeTest, TheEditorHandsTheInputMethodBackAndComposesInItsTextRectangle) {
    Grid->GetColumns()->GetColumn(1)->GetPickList()->Add("Anna"); // a drop-down button at the right edge
    Grid->SetSelectedIndex(1);
    orvtest::Focus(Grid);
    orvtest::PressKey(host::VK_F2);
    host::TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_TRUE(Editor != nullptr && Editor->Focused());
    ASSERT_EQ(Editor->GetImeName(), "Kana Input");
    auto ExpectTextRectangle = [&](const char* When) {
        const int Button = host::GetSystemMetrics(host::SM_CXVSCROLL);
        const host::TPoint P = Editor->ClientToScreen({0, 0});
        EXPECT_EQ(host::CurrentTextInput().Caret,
                  host::Rect(P.X + 2, P.Y + 2, P.X + Editor->GetWidth() - 2 - Button, P.Y + Editor->GetHeight()))
            << When;
    };
    ExpectTextRectangle("opened");
    Grid->GetColumns()->GetColumn(1)->SetWidth(Grid->GetColumns()->GetColumn(1)->GetWidth() + 40);
    orvtest::ProcessMessages();
    ExpectTextRectangle("resized");

    orvtest::Focus(Other);
    EXPECT_EQ(Editor->GetImeName(), host::Screen->GetDefaultIme());
    EXPECT_EQ(Editor->GetImeMode(), host::imDontCare);
    EXPECT_EQ(host::GetKeyboardLayout(0), host::Screen->GetDefaultKbLayout());
}
#endif

} // namespace
