// Painting: only the invalid region is painted, children over parents with clipping, ScrollWindow moves pixels and
// exposes a strip, host-drawn scroll bars change the client area and send scroll codes.
#include <gtest/gtest.h>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"
#include "support/Window.h"

using namespace host;

namespace {

// Paints its client area in one colour and remembers the clip boxes it was given.
class TPainter : public TCustomControl {
public:
    explicit TPainter(TComponent* O) : TCustomControl(O) {}
    TColor Fill = clRed;
    std::vector<TRect> Clips;
    std::vector<std::pair<int, int>> Scrolls; // (code, pos) of WM_VSCROLL

protected:
    void Paint() override {
        TRect c;
        GetClipBox(GetCanvas(), c);
        Clips.push_back(c);
        GetCanvas()->GetBrush()->SetColor(Fill);
        GetCanvas()->FillRect(GetClientRect());
    }
    void WMVScroll(TMessage& M) override {
        TWMScroll s(M);
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(GetHandle(), SB_VERT, si);
        Scrolls.push_back({s.ScrollCode(), si.nTrackPos});
    }
};

TEST(Paint, OnlyTheInvalidRegionIsPaintedAndClipped) {
    orvtest::TestForm form(300, 200);
    auto* p = form.Add<TPainter>(20, 30, 100, 80);
    orvtest::PaintPending();
    EXPECT_EQ(orvtest::Pixel(p, 0, 0), clRed);
    EXPECT_EQ(orvtest::Pixel(p, 99, 79), clRed);
    EXPECT_EQ(orvtest::Pixel(form.Form(), 19, 30), ColorToRGB(clBtnFace)) << "the form around it";
    p->Clips.clear();
    p->Fill = clBlue;
    TRect r = Rect(10, 10, 20, 20);
    InvalidateRect(p->GetHandle(), &r, false);
    orvtest::PaintPending();
    ASSERT_EQ(p->Clips.size(), 1u);
    EXPECT_EQ(p->Clips[0], r);
    EXPECT_EQ(orvtest::Pixel(p, 10, 10), clBlue);
    EXPECT_EQ(orvtest::Pixel(p, 9, 10), clRed) << "outside the invalid region nothing changes";
    // Validating takes a rectangle back out: nothing is painted.
    p->Clips.clear();
    InvalidateRect(p->GetHandle(), &r, false);
    ValidateRect(p->GetHandle(), nullptr);
    orvtest::PaintPending();
    EXPECT_TRUE(p->Clips.empty());
    // Update paints now without the queue.
    InvalidateRect(p->GetHandle(), nullptr, false);
    p->Update();
    EXPECT_EQ(p->Clips.size(), 1u);
}

TEST(Paint, ChildrenAreClippedToTheirParentsAndPaintOverThem) {
    orvtest::TestForm form(300, 200);
    auto* outer = form.Add<TPainter>(10, 10, 100, 100);
    outer->Fill = clYellow;
    auto* inner = new TPainter(form.Form());
    inner->Fill = clGreen;
    inner->SetBounds(80, 80, 50, 50); // sticks out of outer
    inner->SetParent(outer);
    outer->Invalidate();
    orvtest::PaintPending();
    EXPECT_EQ(orvtest::Pixel(outer, 79, 79), clYellow);
    EXPECT_EQ(orvtest::Pixel(outer, 85, 85), clGreen);
    EXPECT_EQ(orvtest::Pixel(form.Form(), 10 + 105, 10 + 85), ColorToRGB(clBtnFace)) << "clipped by outer";
    // Repainting the parent under the child repaints the child too.
    outer->Invalidate();
    orvtest::PaintPending();
    EXPECT_EQ(orvtest::Pixel(outer, 85, 85), clGreen);
}

TEST(Paint, ScrollWindowMovesPixelsAndInvalidatesOnlyTheExposedStrip) {
    orvtest::TestForm form(300, 200);
    auto* p = form.Add<TPainter>(0, 0, 100, 100);
    orvtest::PaintPending();
    // Mark a row of pixels, scroll up by 10 inside rows 20..100, and look where it went.
    TCanvas* C = p->GetCanvas();
    C->GetBrush()->SetColor(clBlack);
    C->FillRect(Rect(0, 50, 100, 51));
    TRect area = Rect(0, 20, 100, 100);
    TRect exposed;
    ScrollWindowEx(p->GetHandle(), 0, -10, &area, &area, nullptr, &exposed, SW_INVALIDATE);
    EXPECT_EQ(exposed, Rect(0, 90, 100, 100));
    TRect pending;
    ASSERT_TRUE(GetUpdateRect(p->GetHandle(), pending));
    EXPECT_EQ(pending, exposed);
    p->Clips.clear();
    orvtest::PaintPending();
    ASSERT_EQ(p->Clips.size(), 1u);
    EXPECT_EQ(p->Clips[0], exposed);
    EXPECT_EQ(orvtest::Pixel(p, 5, 40), clBlack) << "the moved pixels are not repainted";
}

TEST(ScrollBars, RangeShowsAndHidesTheBarAndClicksSendScrollCodes) {
    orvtest::TestForm form(300, 200);
    auto* p = form.Add<TPainter>(0, 0, 200, 150);
    HWND h = p->GetHandle();
    int resizes = 0;
    p->OnResize = [&](TObject*) { ++resizes; };
    TScrollInfo si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 500;
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, si, true), 90) << "the position is clamped to max - page + 1";
    EXPECT_TRUE(IsScrollBarVisible(h, SB_VERT));
    EXPECT_EQ(p->GetClientWidth(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(resizes, 1);
    SetScrollPos(h, SB_VERT, 0, true);
    // Arrow, page area and thumb drag of the host-drawn bar.
    int x = p->GetClientWidth() + 8;
    orvtest::PaintPending();
    auto clickAt = [&](int y) {
        TPoint s = p->ClientToScreen({x, y});
        TPoint c = form->ScreenToClient(s);
        orvtest::Click(form.Form(), c.X, c.Y);
    };
    clickAt(5);
    clickAt(145);
    clickAt(100);
    ASSERT_GE(p->Scrolls.size(), 6u);
    EXPECT_EQ(p->Scrolls[0].first, SB_LINEUP);
    EXPECT_EQ(p->Scrolls[1].first, SB_ENDSCROLL);
    EXPECT_EQ(p->Scrolls[2].first, SB_LINEDOWN);
    EXPECT_EQ(p->Scrolls[4].first, SB_PAGEDOWN);
    // A held arrow repeats on the clock.
    p->Scrolls.clear();
    TPoint arrow = form->ScreenToClient(p->ClientToScreen({x, 145}));
    orvtest::MouseDown(form.Form(), arrow.X, arrow.Y);
    orvtest::AdvanceTime(400 + 50 * 3);
    orvtest::MouseUp(form.Form(), arrow.X, arrow.Y);
    EXPECT_EQ(std::count(p->Scrolls.begin(), p->Scrolls.end(), std::pair{SB_LINEDOWN, 0}), 5);
    // Dragging the thumb to the bottom tracks and then sets the last position.
    p->Scrolls.clear();
    TPoint thumb = form->ScreenToClient(p->ClientToScreen({x, 17 + 3}));
    TPoint bottom = form->ScreenToClient(p->ClientToScreen({x, 200}));
    orvtest::Drag(form.Form(), thumb.X, thumb.Y, bottom.X, bottom.Y);
    ASSERT_GE(p->Scrolls.size(), 3u);
    EXPECT_EQ(p->Scrolls[p->Scrolls.size() - 3].first, SB_THUMBTRACK);
    EXPECT_EQ(p->Scrolls[p->Scrolls.size() - 2], std::pair(SB_THUMBPOSITION, 90));
    EXPECT_EQ(p->Scrolls.back().first, SB_ENDSCROLL);
    // An empty range hides the bar again and gives the width back.
    SetScrollRange(h, SB_VERT, 0, 0, true);
    EXPECT_FALSE(IsScrollBarVisible(h, SB_VERT));
    EXPECT_EQ(p->GetClientWidth(), 200);
}

} // namespace
