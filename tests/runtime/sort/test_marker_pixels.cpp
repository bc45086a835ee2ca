// The marker images on screen: after clicks the title shows exactly the image of the grid's marker list that its
// MarkerIndex names, at the right edge or after the caption (dgMarkerAutoAlign), and nothing for an index the list
// does not hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SortFixture.h"
#include "host/Themes.h"

using namespace orv;

namespace {

const host::TColor Face = static_cast<host::TColor>(host::ColorToRGB(host::clBtnFace));

class MarkerPixels : public orvtest::SortTest {
protected:
    void SetUp() override {
        host::ThemeServices()->SetThemesEnabled(false); // the classic title face
        SortTest::SetUp();
        Grid->SetOptions(Grid->GetOptions() - dgMarkerAutoAlign);
    }
    void TearDown() override { host::ThemeServices()->SetThemesEnabled(true); }

    struct Shown {
        int Index = -1; // the marker image found in the title, -1 for none
        int Left = -1;  // its client X
    };
    // Searches the title of column Name for the images of the grid's marker list: the image found is the one with
    // the most ink whose every ink pixel shows in the title (the title's edges may cover the images' blank rows).
    Shown MarkerShown(const std::string& Name) {
        const host::TRect R = TitleRect(Name);
        const int W = R.Right - R.Left, H = R.Bottom - R.Top;
        std::vector<host::TColor> Screen(static_cast<size_t>(W * H));
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Screen[static_cast<size_t>(Y * W + X)] = orvtest::Pixel(Grid, R.Left + X, R.Top + Y);
        host::TImageList* Markers = Grid->GetMarkers();
        const int IW = Markers->GetWidth(), IH = Markers->GetHeight();
        Shown Best;
        size_t BestInk = 0;
        for (int K = 0; K < Markers->GetCount(); ++K) {
            host::TBitmap Image(IW, IH);
            Image.GetCanvas()->GetBrush()->SetColor(Face);
            Image.GetCanvas()->FillRect({0, 0, IW, IH});
            Markers->Draw(Image.GetCanvas(), 0, 0, K);
            struct Ink {
                int X, Y;
                host::TColor C;
            };
            std::vector<Ink> Inks;
            for (int Y = 0; Y < IH; ++Y)
                for (int X = 0; X < IW; ++X)
                    if (Image.GetCanvas()->GetPixel(X, Y) != Face)
                        Inks.push_back({X, Y, Image.GetCanvas()->GetPixel(X, Y)});
            if (Inks.size() <= BestInk) continue;
            for (int OY = -IH / 2; OY + IH / 2 <= H; ++OY)
                for (int OX = 0; OX + IW <= W; ++OX) {
                    bool Same = true;
                    for (const Ink& I : Inks) {
                        const int Y = OY + I.Y;
                        Same = Same && Y >= 0 && Y < H && Screen[static_cast<size_t>(Y * W + OX + I.X)] == I.C;
                        if (!Same) break;
                    }
                    if (Same && Inks.size() > BestInk) {
                        Best = {K, R.Left + OX};
                        BestInk = Inks.size();
                    }
                }
        }
        return Best;
    }
};

} // namespace

TEST_F(MarkerPixels, TitlesShowTheImageTheirMarkerIndexNames) {
    EXPECT_EQ(MarkerShown("NAME").Index, -1);
    ClickTitle("NAME");
    EXPECT_EQ(MarkerShown("NAME").Index, 2) << "ascending, number 1";
    ClickTitle("NAME");
    EXPECT_EQ(MarkerShown("NAME").Index, 3) << "descending, number 1";
    ClickTitle("^CITY");
    EXPECT_EQ(MarkerShown("NAME").Index, 3);
    EXPECT_EQ(MarkerShown("CITY").Index, 4) << "ascending, number 2";
    EXPECT_EQ(MarkerShown("ID").Index, -1);

    Grid->SetOptions(Grid->GetOptions() + dgMarkerAutoSwitch);
    EXPECT_EQ(MarkerShown("NAME").Index, 1) << "the plain descending arrow";
    EXPECT_EQ(MarkerShown("CITY").Index, -1);
}

TEST_F(MarkerPixels, TheMarkerFollowsTheCaptionWithAutoAlign) {
    ClickTitle("CITY");
    const Shown AtEdge = MarkerShown("CITY");
    ASSERT_EQ(AtEdge.Index, 2);
    EXPECT_GT(AtEdge.Left, TitleRect("CITY").Right - 24);
    Grid->SetOptions(Grid->GetOptions() + dgMarkerAutoAlign);
    const Shown AfterCaption = MarkerShown("CITY");
    EXPECT_EQ(AfterCaption.Index, 2);
    EXPECT_LT(AfterCaption.Left, AtEdge.Left - 20);
}

TEST_F(MarkerPixels, AnIndexBeyondTheListIsStoredButNotDrawn) {
    Grid->SetOptions(Grid->GetOptions() - dgMarkerAutoToggle);
    Col("NAME")->GetTitle()->SetMarkerIndex(25);
    EXPECT_EQ(Col("NAME")->GetTitle()->GetMarkerIndex(), 25);
    EXPECT_EQ(MarkerShown("NAME").Index, -1);
    Col("NAME")->GetTitle()->SetMarkerIndex(19);
    EXPECT_EQ(MarkerShown("NAME").Index, 19);
}
