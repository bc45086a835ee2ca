// Placement of the designer's windows and the picture of the whole desktop.
#include "Desktop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "host/Graphics.h"

namespace orvdesign {

using namespace host;

namespace {
constexpr int Gap = 8;

// The comparisons are strict, so rectangles that only touch do not overlap: one ending at Right
// 100 and one starting at Left 100 stand clear of each other.
bool Overlaps(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
// The window with the room of its caption above it.
TRect Framed(const TCustomForm* F) {
    TRect R = F->GetBoundsRect();
    R.Top -= CaptionRoom;
    return R;
}
} // namespace

void PlaceWindows(TCustomForm* Palette, TCustomForm* Inspector, TCustomForm* Form) {
    Palette->SetBounds(Gap, Gap + CaptionRoom, Palette->GetWidth(), Palette->GetHeight());
    // The inspector's own caption has to fit between the two windows: a palette at top 32 and 100
    // high gives 32 + 100 + 8 + 24 = 164.
    const int Below = Palette->GetTop() + Palette->GetHeight() + Gap + CaptionRoom;
    Inspector->SetBounds(Gap, Below, Inspector->GetWidth(), Inspector->GetHeight());
    if (Form == nullptr) return;
    // The form keeps its place only when its caption strip is clear as well, and when the strip is
    // on the screen: a top below CaptionRoom would push it past the upper edge.
    if (!Overlaps(Framed(Form), Framed(Palette)) && !Overlaps(Framed(Form), Framed(Inspector)) && Form->GetLeft() >= 0 &&
        Form->GetTop() >= CaptionRoom)
        return;
    Form->SetBounds(Inspector->GetLeft() + Inspector->GetWidth() + Gap, Below, Form->GetWidth(), Form->GetHeight());
}

bool ClampFormSize(TCustomForm* Form) {
    const int W = std::clamp(Form->GetWidth(), 0, MaxWindowSide), H = std::clamp(Form->GetHeight(), 0, MaxWindowSide);
    if (W == Form->GetWidth() && H == Form->GetHeight()) return false;
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), W, H);
    return true;
}

void SaveDesktopPNG(const std::string& FileName) {
    std::vector<TCustomForm*> Shown;
    for (int I = 0; I < Screen->FormCount(); ++I)
        if (Screen->Forms(I)->GetVisible()) Shown.push_back(Screen->Forms(I));
    // The active window on top, a modal one above everything.
    auto Rank = [](TCustomForm* F) {
        // Modal is tested first, so a modal window that is also the active one ranks 2. The stable
        // sort below keeps the Screen's order among windows of equal rank.
        return F->GetFormState().Contains(fsModal) ? 2 : F == Screen->GetActiveForm() ? 1 : 0;
    };
    std::stable_sort(Shown.begin(), Shown.end(), [&](TCustomForm* A, TCustomForm* B) { return Rank(A) < Rank(B); });
    // Starting at the origin keeps point 0,0 in the picture. A leftmost window at Left -50 moves
    // All.Left to -50, and its X below then comes out as 0.
    TRect All = Rect(0, 0, 0, 0);
    for (TCustomForm* F : Shown) {
        const TRect R = Framed(F);
        All = Rect(std::min(All.Left, R.Left), std::min(All.Top, R.Top), std::max(All.Right, R.Right + Gap),
                   std::max(All.Bottom, R.Bottom + Gap));
    }
    TBitmap Desktop;
    Desktop.SetSize(std::min(All.Width(), MaxWindowSide), std::min(All.Height(), MaxWindowSide));
    TCanvas* C = Desktop.GetCanvas();
    C->GetBrush()->SetColor(RGB(58, 110, 165));
    C->FillRect(Rect(0, 0, Desktop.GetWidth(), Desktop.GetHeight()));
    // Each window paints itself onto its own surface; its pixels come over through a PNG of it.
    namespace fs = std::filesystem;
    // The process id keeps two running designers from writing over each other's scratch file.
    const fs::path Scratch = fs::temp_directory_path() / ("orvdesign-" + std::to_string(getpid()) + ".png");
    for (TCustomForm* F : Shown) {
        const TRect R = Framed(F);
        const int X = R.Left - All.Left, Y = R.Top - All.Top;
        C->GetBrush()->SetColor(F == Screen->GetActiveForm() ? clActiveCaption : clInactiveCaption);
        C->FillRect(Rect(X, Y, X + R.Width(), Y + CaptionRoom));
        C->GetFont()->SetColor(F == Screen->GetActiveForm() ? clCaptionText : clInactiveCaptionText);
        C->GetFont()->SetStyle({fsBold});
        // The clear brush lets the caption text stand on the strip just filled; it has to be solid
        // again before the next strip is filled.
        C->GetBrush()->SetStyle(bsClear);
        C->TextRect(Rect(X, Y, X + R.Width(), Y + CaptionRoom), X + 6, Y + 5, F->GetCaption());
        C->GetBrush()->SetStyle(bsSolid);
        F->SaveToPNG(Scratch.string());
        TBitmap Window;
        Window.LoadFromFile(Scratch.string());
        C->Draw(X, Y + CaptionRoom, &Window);
    }
    // This form of remove reports through Ec instead of throwing, so a scratch file that cannot be
    // deleted does not cost the picture.
    std::error_code Ec;
    fs::remove(Scratch, Ec);
    try {
        Desktop.SaveToPNG(FileName);
    } catch (const Exception& E) {
        throw EWriteError(FileName + ": " + E.Message());
    }
}

} // namespace orvdesign
