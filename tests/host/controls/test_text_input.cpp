// Text input and the input method: the locale read from the environment, the backend's text input following the
// focus with the focused window's client area as the composition window, compositions as window messages, and a
// control's input-method name and mode reaching its window in Far East locales only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/controls/Input.h"
#include "host/win/User.h"
#include "support/Window.h"

using namespace host;

namespace {

// Sets the locale variables for one scope and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* LcAll, const char* LcCtype, const char* Lang) {
        Set("LC_ALL", LcAll);
        Set("LC_CTYPE", LcCtype);
        Set("LANG", Lang);
    }
    ~LocaleEnvironment() {
        for (auto& [Name, Old] : FSaved) {
            if (Old) setenv(Name.c_str(), Old->c_str(), 1);
            else unsetenv(Name.c_str());
        }
    }

private:
    void Set(const char* Name, const char* Value) {
        const char* Old = std::getenv(Name);
        FSaved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
        if (Value) setenv(Name, Value, 1);
        else unsetenv(Name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// The process's locale for one scope.
class FarEastLocale {
public:
    explicit FarEastLocale(bool FarEast, int Lang = LANG_JAPANESE) : FOld(SysLocale) {
        SysLocale.FarEast = FarEast;
        SysLocale.PriLangID = FarEast ? Lang : LANG_NEUTRAL;
    }
    ~FarEastLocale() { SysLocale = FOld; }

private:
    TSysLocale FOld;
};

TRect ScreenClientRect(TControl* C) {
    const TPoint P = C->ClientToScreen({0, 0});
    return Bounds(P.X, P.Y, C->GetClientWidth(), C->GetClientHeight());
}

// Records the input-method messages it receives; OnStart runs on WM_IME_STARTCOMPOSITION.
class TComposingEdit : public TEdit {
public:
    using TEdit::TEdit;
    std::vector<std::string> Log;
    std::function<void()> OnStart;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_IME_STARTCOMPOSITION) Log.push_back("start");
        if (M.Msg == WM_IME_COMPOSITION) Log.push_back("compose");
        if (M.Msg == WM_IME_ENDCOMPOSITION) Log.push_back("end");
        if (M.Msg == WM_CHAR) Log.push_back("char");
        TEdit::WndProc(M);
        if (M.Msg == WM_IME_STARTCOMPOSITION && OnStart) OnStart();
    }
};

class TextInputTest : public ::testing::Test {
protected:
    orvtest::TestForm Form{300, 200};
    TComposingEdit* A = Form.Add<TComposingEdit>(10, 10, 120, 24);
    TComposingEdit* B = Form.Add<TComposingEdit>(10, 60, 120, 24);
};

TEST(SysLocaleFromEnvironment, TheCharacterTypeLocaleDecidesFarEast) {
    struct Case {
        const char *LcAll, *LcCtype, *Lang;
        int PriLangID;
        bool FarEast;
    } Cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", LANG_JAPANESE, true},
        {nullptr, nullptr, "zh_TW.Big5", LANG_CHINESE, true},
        {nullptr, nullptr, "ko", LANG_KOREAN, true},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", LANG_CHINESE, true}, // LC_CTYPE is over LANG
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", LANG_NEUTRAL, false},   // and LC_ALL over both
        {"", "", "ko_KR@euro", LANG_KOREAN, true},                   // empty variables do not count
        {nullptr, nullptr, "kok_IN", LANG_NEUTRAL, false},           // Konkani only starts like Korean
        {nullptr, nullptr, "en_GB.UTF-8", LANG_NEUTRAL, false},
        {nullptr, nullptr, nullptr, LANG_NEUTRAL, false},
    };
    for (const Case& C : Cases) {
        LocaleEnvironment Env(C.LcAll, C.LcCtype, C.Lang);
        const TSysLocale L = SysLocaleFromEnvironment();
        EXPECT_EQ(L.PriLangID, C.PriLangID) << (C.Lang ? C.Lang : "-");
        EXPECT_EQ(L.FarEast, C.FarEast) << (C.Lang ? C.Lang : "-");
    }
}

TEST_F(TextInputTest, TextInputFollowsTheFocusWithTheWindowsClientAreaAsCompositionWindow) {
    orvtest::Focus(A);
    TTextInput T = CurrentTextInput();
    EXPECT_TRUE(T.Active);
    EXPECT_EQ(T.Window, A->GetHandle());
    EXPECT_EQ(T.Caret, ScreenClientRect(A));

    orvtest::Focus(B);
    T = CurrentTextInput();
    EXPECT_TRUE(T.Active);
    EXPECT_EQ(T.Window, B->GetHandle());
    EXPECT_EQ(T.Caret, ScreenClientRect(B));

    // The focused window moves (an in-place editor going to another cell) and so does the composition window,
    // also when it is the form that moves.
    B->SetBounds(40, 100, 200, 30);
    EXPECT_EQ(CurrentTextInput().Caret, ScreenClientRect(B));
    Form->SetBounds(Form->GetLeft() + 25, Form->GetTop() + 5, Form->GetWidth(), Form->GetHeight());
    orvtest::ProcessMessages();
    EXPECT_EQ(CurrentTextInput().Caret, ScreenClientRect(B));

    // Nothing focused: nothing takes text.
    host::SetFocus(0);
    orvtest::ProcessMessages();
    EXPECT_FALSE(CurrentTextInput().Active);
    orvtest::Focus(A);
    EXPECT_TRUE(CurrentTextInput().Active);
    // The focused window goes: the text input goes with it, or to where the focus went.
    const HWND Gone = A->GetHandle();
    delete A;
    A = nullptr;
    T = CurrentTextInput();
    EXPECT_NE(T.Window, Gone);
    EXPECT_EQ(T.Active ? T.Window : 0, host::GetFocus());
}

TEST_F(TextInputTest, ACompositionArrivesAsStartComposeCharactersEnd) {
    orvtest::Focus(A);
    InputComposition(true, "か");
    InputComposition(true, "かん");
    orvtest::ProcessMessages();
    EXPECT_TRUE(CurrentTextInput().Composing);
    // The input method commits without telling the end first: the characters end the composition.
    InputText("漢");
    orvtest::ProcessMessages();
    EXPECT_EQ(A->Log, (std::vector<std::string>{"start", "compose", "compose", "char", "end"}));
    EXPECT_EQ(A->GetText(), "漢");
    EXPECT_FALSE(CurrentTextInput().Composing);
    // An end reported after that is not a second end.
    InputComposition(false, "");
    orvtest::ProcessMessages();
    EXPECT_EQ(A->Log.size(), 5u);
}

TEST_F(TextInputTest, ACompositionHandedToAnotherWindowEndsInTheFirstAndStartsInTheOther) {
    A->OnStart = [this] { B->SetFocus(); };
    orvtest::Focus(A);
    InputComposition(true, "か");
    orvtest::ProcessMessages();
    InputComposition(true, "かん");
    InputText("漢");
    orvtest::ProcessMessages();
    EXPECT_EQ(A->Log, (std::vector<std::string>{"start", "compose", "end"}));
    EXPECT_EQ(B->Log, (std::vector<std::string>{"start", "compose", "char", "end"}));
    EXPECT_EQ(B->GetText(), "漢");
    // The text input went over without stopping in between (a stop would drop what is being composed).
    EXPECT_EQ(CurrentTextInput().Window, B->GetHandle());
}

TEST_F(TextInputTest, TheControlsInputMethodReachesItsWindowOnlyInFarEastLocales) {
    A->SetImeName("Kana Input");
    A->SetImeMode(imHira);
    const HKL Default = Screen->GetDefaultKbLayout();
    {
        FarEastLocale Locale(false);
        orvtest::Focus(A);
        EXPECT_EQ(GetWindowImeMode(A->GetHandle()), imDontCare);
        EXPECT_EQ(GetActiveImeName(), Screen->GetDefaultIme());
        EXPECT_TRUE(CurrentTextInput().Active) << "characters come through the text input in every locale";
        orvtest::Focus(B);
    }
    FarEastLocale Locale(true);
    orvtest::Focus(A);
    EXPECT_EQ(GetWindowImeMode(A->GetHandle()), imHira);
    EXPECT_EQ(GetActiveImeName(), "Kana Input");
    EXPECT_EQ(CurrentTextInput().Mode, imHira);
    // A mode set on the focused window goes to the text input at once.
    SetImeMode(A->GetHandle(), imKata);
    EXPECT_EQ(CurrentTextInput().Mode, imKata);

    ActivateKeyboardLayout(Default + 7, KLF_ACTIVATE);
    orvtest::Focus(B);
    EXPECT_EQ(GetWindowImeMode(A->GetHandle()), imDontCare);
    EXPECT_EQ(GetActiveImeName(), Screen->GetDefaultIme());
    EXPECT_EQ(GetKeyboardLayout(0), Default) << "the screen's default layout is back";
    EXPECT_EQ(CurrentTextInput().Mode, imDontCare) << "B has no input method of its own";
}

} // namespace
