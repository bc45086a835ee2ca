// Tool bars as a user clicks them: one click runs a button's action once, a quick second click is a second click
// (tool buttons know no double click), check buttons toggle once per click.
#include <gtest/gtest.h>

#include "host/ComCtrls.h"
#include "support/Window.h"

using namespace host;

namespace {

class ToolBarTest : public ::testing::Test {
protected:
    ToolBarTest() : Form(300, 100) {
        Bar = new TToolBar(Form.Form());
        Bar->SetParent(Form.Form());
        Action = new TAction(Form.Form());
        Action->OnExecute = [this](TObject*) { ++Runs; };
        Plain = AddButton(tbsButton);
        Plain->SetAction(Action);
        Check = AddButton(tbsCheck);
        Check->SetGrouped(true);
        Check->SetAllowAllUp(true);
        Check->OnClick = [this](TObject*) { ++CheckClicks; };
        Bar->ArrangeButtons();
        orvtest::ProcessMessages();
    }
    TToolButton* AddButton(TToolButtonStyle Style) {
        auto* B = new TToolButton(Form.Form());
        B->SetParent(Bar);
        B->SetStyle(Style);
        return B;
    }
    orvtest::TestForm Form;
    TToolBar* Bar;
    TAction* Action;
    TToolButton* Plain;
    TToolButton* Check;
    int Runs = 0;
    int CheckClicks = 0;
};

TEST_F(ToolBarTest, EachClickRunsTheActionOnce) {
    orvtest::Click(Plain, 5, 5);
    EXPECT_EQ(Runs, 1);
    orvtest::AdvanceTime(1000);
    orvtest::Click(Plain, 5, 5);
    EXPECT_EQ(Runs, 2);
    // Two clicks in double-click time are two clicks.
    orvtest::DoubleClick(Plain, 5, 5);
    EXPECT_EQ(Runs, 4);
    // A press released outside the button runs nothing.
    orvtest::AdvanceTime(1000);
    orvtest::MouseDown(Plain, 5, 5);
    orvtest::MouseUp(Plain, Plain->GetWidth() + 40, 5);
    EXPECT_EQ(Runs, 4);
}

TEST_F(ToolBarTest, ACheckButtonTogglesOncePerClick) {
    orvtest::Click(Check, 5, 5);
    EXPECT_TRUE(Check->GetDown());
    EXPECT_EQ(CheckClicks, 1);
    orvtest::DoubleClick(Check, 5, 5);
    EXPECT_TRUE(Check->GetDown()); // down, up, down
    EXPECT_EQ(CheckClicks, 3);
}

} // namespace
