// The designer as a person at a real window meets it: its windows through SDL2 on a private X server (bare or
// under a window manager), every input an XTest event, every check read from the server or from what the designer
// made: components dropped from the palette where the form is clicked, moved by dragging, linked through the
// inspector's drop-down, a grid's columns editor opened by a double click, and the form saved with Ctrl+S.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Session.h"
#include "host/DB.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "tests/xreal/XSession.h"

using namespace host;
using xreal::PumpFor;
using xreal::PumpUntil;
using xreal::Session;
using xreal::TXWindowInfo;

namespace {

struct DesignerAtWindow : ::testing::Test {
    orvtest::TempDir Dir;
    std::unique_ptr<orvdesign::TDesignSession> Designer;
    TDataSource* Source = nullptr;

    void SetUp() override {
        Session();
        setenv("XDG_CONFIG_HOME", Dir.Path().c_str(), 1);
        ASSERT_FALSE(Application->IsHeadless());
        Designer = std::make_unique<orvdesign::TDesignSession>();
        Designer->LoadPackage(DCL_PACKAGE_PATH);
        auto* Form = new TForm(Application);
        Form->SetName("Form1");
        Form->SetCaption("Designed form");
        Form->SetClientWidth(480);
        Form->SetClientHeight(320);
        TDataSet* Data = orvtest::MakeMemDataSet(3, Form).release();
        Data->SetName("Data1");
        Source = new TDataSource(Form);
        Source->SetName("DataSource1");
        Source->SetDataSet(Data);
        Source->SetDesignInfo(400 | (260 << 16));
        Designer->Design(Form, "");
        Designer->Start();
        for (TCustomForm* F : {static_cast<TCustomForm*>(Designer->Palette()), static_cast<TCustomForm*>(Designer->Inspector()),
                               static_cast<TCustomForm*>(Designer->Form())})
            ASSERT_TRUE(PumpUntil([&] { return Mapped(F).Id != 0; })) << F->GetCaption() << " was never mapped";
        PumpFor(50);
    }
    void TearDown() override {
        Application->OnModalShow = nullptr;
        Designer.reset();
        PumpFor(20);
    }
    static TXWindowInfo Mapped(const TCustomForm* F) { return Session().FindWindow(F->GetCaption()); }
    // The screen point of client point P of control C, wherever the server put C's window.
    static TPoint ScreenOf(const TControl* C, TPoint P) {
        TCustomForm* F = GetParentForm(const_cast<TControl*>(C));
        const TXWindowInfo W = Mapped(F);
        const TPoint InForm = C->ClientToScreen(P);
        return {W.Bounds.Left + InForm.X - F->GetLeft(), W.Bounds.Top + InForm.Y - F->GetTop()};
    }
    void Click(const TControl* C, TPoint P) {
        const TPoint S = ScreenOf(C, P);
        Session().Click(S.X, S.Y);
        PumpFor(30);
    }
};

TEST_F(DesignerAtWindow, APaletteClickAndAFormClickDropAGridADragMovesItAndItsDataSourceComesFromTheList) {
    // The windows stand beside each other, none over another.
    const TRect Palette = Mapped(Designer->Palette()).Bounds, Inspector = Mapped(Designer->Inspector()).Bounds,
                Form = Mapped(Designer->Form()).Bounds;
    auto Apart = [](const TRect& A, const TRect& B) {
        return A.Right <= B.Left || B.Right <= A.Left || A.Bottom <= B.Top || B.Bottom <= A.Top;
    };
    EXPECT_TRUE(Apart(Palette, Inspector) && Apart(Palette, Form) && Apart(Inspector, Form));

    Click(Designer->PaletteButton("TOrvDBGrid"), {10, 10});
    Click(Designer->Form(), {40, 30});
    auto* Grid = dynamic_cast<orv::TOrvDBGrid*>(Designer->Form()->FindComponent("OrvDBGrid1"));
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(Grid->GetLeft(), 40);
    EXPECT_EQ(Grid->GetTop(), 30);

    PumpFor(600); // past the double-click time
    const TPoint From = ScreenOf(Designer->Form(), {100, 80});
    Session().Drag(From.X, From.Y, From.X + 60, From.Y + 40);
    ASSERT_TRUE(PumpUntil([&] { return Grid->GetLeft() == 100 && Grid->GetTop() == 70; }))
        << Grid->GetLeft() << "," << Grid->GetTop();

    // The inspector: the DataSource row's list dropped down with Alt+Down, its item chosen with Return.
    orvdesign::TObjectInspector* I = Designer->Inspector();
    ASSERT_TRUE(I->SelectRow("DataSource"));
    Click(I->ValueLine(), {20, 5});
    Session().Key("Down", {"Alt"});
    ASSERT_TRUE(PumpUntil([&] { return I->DroppedDown(); }));
    Session().Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return Grid->GetDataSource() == Source; }));

    // A double click on the grid opens its columns editor.
    PumpFor(600);
    const TPoint On = ScreenOf(Designer->Form(), {160, 120});
    Session().DoubleClick(On.X, On.Y);
    EXPECT_TRUE(PumpUntil([&] { return Session().FindWindow("Editing OrvDBGrid1.Columns").Id != 0; }));
}

TEST_F(DesignerAtWindow, CtrlSSavesThroughTheFileDialog) {
    const std::string File = Dir.File("real.dfm");
    std::filesystem::remove(File);
    Click(Designer->Form(), {200, 200});
    // The file dialog runs its own loop: the keys are typed once it shows, into the server, which that loop reads.
    std::string Shown;
    Application->OnModalShow = [&](TCustomForm* Dialog) {
        Shown = Dialog->GetCaption();
        Session().Type(File);
        Session().Key("Return");
    };
    Session().Key("s", {"Control"});
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(File); }));
    EXPECT_FALSE(Shown.empty());
    EXPECT_EQ(Designer->FileName(), File);
}

} // namespace
