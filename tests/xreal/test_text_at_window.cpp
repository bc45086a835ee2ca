// Text in every script as a person at a real window sees it: grid cells of Arabic, Devanagari, emoji and mixed
// directions read back from the X server's screen, and Arabic typed into a cell through the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/DB.h"
#include "runtime/OrvDBGrids.h"
#include "tests/xreal/RealForm.h"

using namespace host;
using xreal::PumpFor;
using xreal::PumpUntil;
using xreal::Session;
using xreal::TRealForm;

namespace {

const std::string Arabic = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF"; // four joining letters
const std::string Namaste = "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"; // Hindi
const std::string Emoji = "\xF0\x9F\x98\x80";                                                           // grinning face
const std::string Mixed = "abc \xD7\x90\xD7\x91\xD7\x92 def"; // Hebrew inside Latin

struct TextAtWindow : ::testing::Test {
    std::unique_ptr<TComponent> Data = std::make_unique<TComponent>(nullptr);
    TMemDataSet* Names = nullptr;
    std::unique_ptr<TRealForm> F;
    orv::TOrvDBGrid* Grid = nullptr;

    void SetUp() override {
        Names = new TMemDataSet(Data.get());
        Names->GetFieldDefs()->Add("name", ftString, 40);
        Names->CreateDataSet();
        for (const std::string& N : {std::string("first"), Arabic, Namaste, Emoji, Mixed})
            Names->AppendRecord({Variant(N)});
        Names->First();
        auto* Source = new TDataSource(Data.get());
        Source->SetDataSet(Names);
        F = std::make_unique<TRealForm>(xreal::TestCaption(), 300, 200);
        Grid = new orv::TOrvDBGrid(F->Form());
        Grid->SetParent(F->Form());
        Grid->SetAlign(alClient);
        orv::TOrvColumn* C = Grid->GetColumns()->Add();
        C->SetFieldName("name");
        C->SetWidth(150);
        Grid->SetDataSource(Source);
        Grid->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Session().FocusedWindow() == F->XWindow().Id; }));
        PumpFor(30);
    }
    void TearDown() override {
        F.reset();
        Data.reset();
    }
    TRect CellOnScreen(int Row) const {
        const TRect R = Grid->CellRect(Grid->DataToRawColumn(0), Grid->GetFixedRows() + Row);
        const TPoint P = F->ScreenOf(Grid, R.Left, R.Top);
        return Bounds(P.X, P.Y, R.Width(), R.Height());
    }
    // The screen's pixels of a cell, row by row.
    std::vector<TColor> Screen(const TRect& R) const {
        std::vector<TColor> Out;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Out.push_back(Session().Pixel(X, Y));
        return Out;
    }
    // The same cell as the canvas draws its text off screen: the window's brush, the grid's font, at (2, 2).
    std::vector<TColor> Drawn(const std::string& Text, int W, int H) const {
        TBitmap B(W, H);
        B.GetCanvas()->GetFont()->Assign(Grid->GetFont());
        B.GetCanvas()->GetBrush()->SetColor(clWindow);
        B.GetCanvas()->TextRect(Rect(0, 0, W, H), 2, 2, Text);
        std::vector<TColor> Out;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Out.push_back(ColorToRGB(B.GetCanvas()->GetPixel(X, Y)));
        return Out;
    }
    // Joined letters touch: no empty screen column from the cell's first ink to its last.
    void ExpectOneJoinedRun(const TRect& Cell) const {
        const TRect Word = Ink(Cell);
        ASSERT_LT(Word.Left, Word.Right);
        for (int X = Word.Left; X < Word.Right; ++X) {
            bool Inked = false;
            for (int Y = Word.Top; Y < Word.Bottom && !Inked; ++Y)
                Inked = Session().Pixel(X, Y) != static_cast<TColor>(ColorToRGB(clWindow));
            EXPECT_TRUE(Inked) << "gap at screen column " << X;
        }
    }
    TRect Ink(const TRect& R) const {
        const TColor Win = static_cast<TColor>(ColorToRGB(clWindow));
        TRect B{R.Right, R.Bottom, R.Left, R.Top};
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (Session().Pixel(X, Y) != Win) {
                    B.Left = std::min(B.Left, X);
                    B.Top = std::min(B.Top, Y);
                    B.Right = std::max(B.Right, X + 1);
                    B.Bottom = std::max(B.Bottom, Y + 1);
                }
        return B;
    }
};

} // namespace

TEST_F(TextAtWindow, CellsOfEveryScriptReachTheScreenAsTheCanvasShapesThem) {
    const std::vector<std::string> Rows = {Arabic, Namaste, Emoji, Mixed};
    for (size_t I = 0; I < Rows.size(); ++I) {
        const TRect R = CellOnScreen(static_cast<int>(I) + 1);
        EXPECT_TRUE(Screen(R) == Drawn(Rows[I], R.Width(), R.Height())) << "row " << I + 1;
    }
    // On the screen itself: the Arabic word is one joined run, the emoji keeps its colours.
    ExpectOneJoinedRun(CellOnScreen(1));
    const TRect Face = Ink(CellOnScreen(3));
    int Colourful = 0;
    for (int Y = Face.Top; Y < Face.Bottom; ++Y)
        for (int X = Face.Left; X < Face.Right; ++X) {
            const TColorRef C = ColorToRGB(Session().Pixel(X, Y));
            const int R = GetRValue(C), G = GetGValue(C), B = GetBValue(C);
            Colourful += std::max({R, G, B}) - std::min({R, G, B}) > 100;
        }
    EXPECT_GE(Colourful, (Face.Right - Face.Left) * (Face.Bottom - Face.Top) / 6);
}

TEST_F(TextAtWindow, ArabicTypedIntoACellIsStoredAndShownJoined) {
    const TRect Cell = CellOnScreen(0);
    Session().Click((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2);
    PumpFor(30);
    Session().Type(Arabic);
    ASSERT_TRUE(PumpUntil([&] { return Grid->InplaceEditor() && Grid->InplaceEditor()->GetText() == Arabic; }))
        << (Grid->InplaceEditor() ? Grid->InplaceEditor()->GetText() : "(no editor)");
    Session().Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return Names->FieldByName("name")->GetAsString() == Arabic; }));
    // Leaving the record posts it; the cell then shows the word as the canvas shapes it.
    Session().Key("Down");
    ASSERT_TRUE(PumpUntil([&] { return Names->GetState() == dsBrowse && Names->GetRecNo() == 2; }));
    PumpFor(50);
    const TRect R = CellOnScreen(0);
    EXPECT_TRUE(Screen(R) == Drawn(Arabic, R.Width(), R.Height()));
    ExpectOneJoinedRun(R);
}
