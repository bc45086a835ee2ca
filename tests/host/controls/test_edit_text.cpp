// The edit control's text as the user changes it: edits anywhere in text of every UTF-8 length keep Text exact and
// valid, and a long line shows the same pixels whether its caret was reached by typing or measured afresh (the
// edit measures and draws only what shows, from where the caret was last measured).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/controls/Input.h"
#include "support/Window.h"

using namespace host;

TEST(EditText, EditsAnywhereKeepTheTextExactAndValid) {
    orvtest::TestForm Form(300, 60);
    auto* Edit = Form.Add<TEdit>(10, 10, 200, 24);
    orvtest::Focus(Edit);
    Edit->SetText("a\xC3\xA9\xF0\x9F\x98\x80"
                  "b"); // a, é, an emoji, b
    Edit->SetSelStart(2);
    orvtest::TypeText("x");
    EXPECT_EQ(Edit->GetText(), "a\xC3\xA9x\xF0\x9F\x98\x80"
                               "b");
    orvtest::PressKey(VK_BACK);
    orvtest::PressKey(VK_BACK);
    EXPECT_EQ(Edit->GetText(), "a\xF0\x9F\x98\x80"
                               "b");
    orvtest::PressKey(VK_DELETE);
    EXPECT_EQ(Edit->GetText(), "ab");
    Edit->SetSelStart(1);
    Edit->SetSelLength(1);
    Edit->SetSelText("\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(Edit->GetText(), "a\xE2\x82\xAC\xE2\x82\xAC");

    // Text set with ill-formed bytes is shown with U+FFFD, and the first edit writes it out valid.
    Edit->SetText("x\xC0y");
    EXPECT_EQ(Edit->GetLength(), 3); // x, U+FFFD, y
    Edit->SetSelStart(Edit->GetLength());
    orvtest::TypeText("z");
    EXPECT_EQ(Edit->GetText(), "x\xEF\xBF\xBDyz");
}

TEST(EditText, ALongLineShowsTheSameWhetherTypedOrMeasuredAfresh) {
    orvtest::TestForm Form(320, 40);
    auto* Edit = Form.Add<TEdit>(10, 8, 300, 24);
    std::string Text;
    for (int I = 0; I < 3000; ++I)
        Text += static_cast<char>('a' + I % 26), Text += I % 7 ? "" : " \xC3\xA9";
    orvtest::Focus(Edit);
    InputText(Text);
    orvtest::ProcessMessages();
    ASSERT_EQ(Edit->GetText(), Text);
    auto Shot = [&] {
        std::vector<TColor> Pixels;
        for (int Y = 2; Y < 22; ++Y)
            for (int X = 2; X < 298; ++X)
                Pixels.push_back(orvtest::Pixel(Edit, X, Y));
        return Pixels;
    };
    const std::vector<TColor> Typed = Shot();
    EXPECT_GT(std::count(Typed.begin(), Typed.end(), Typed.front()), 0);
    EXPECT_LT(std::count(Typed.begin(), Typed.end(), Typed.front()), static_cast<long>(Typed.size()) - 200)
        << "the end of the line shows";
    // Another font and back: the caret's place is measured afresh, over the whole line, where it is.
    Edit->GetFont()->SetSize(12);
    orvtest::PaintPending();
    Edit->GetFont()->SetSize(8);
    EXPECT_EQ(Shot(), Typed);
}
