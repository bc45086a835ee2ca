// The SDL2 backend on a real X display: a form shown through it reaches the screen's pixels and leaves them when it
// hides. The test runs itself again under a private Xvfb whose frame buffer is a file (XWD format), so the pixels
// are read from the display server itself, not from our own surface. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "host/Forms.h"
#include "host/win/User.h"
#include "support/Window.h"

using namespace host;

namespace {

const char* const ChildVar = "ORV_SDL_CHILD_FBDIR";

// The colour at (X, Y) of the first screen of an Xvfb frame buffer file (32 bits per pixel, as the test's server
// is started), or clNone when the file cannot be read.
TColor ScreenPixel(const std::string& FbDir, int X, int Y) {
    std::ifstream f(FbDir + "/Xvfb_screen0", std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto card = [&](size_t Field) -> uint32_t {
        size_t o = Field * 4;
        return o + 4 > b.size() ? 0
                                : uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3];
    };
    const uint32_t headerSize = card(0), width = card(4), height = card(5), byteOrder = card(7), bpp = card(11),
                   bytesPerLine = card(12), redMask = card(14), colours = card(19);
    if (bpp != 32 || X < 0 || Y < 0 || uint32_t(X) >= width || uint32_t(Y) >= height) return clNone;
    size_t o = size_t(headerSize) + size_t(colours) * 12 + size_t(Y) * bytesPerLine + size_t(X) * 4;
    if (o + 4 > b.size()) return clNone;
    uint32_t v = byteOrder == 0 ? uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24
                                : uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3];
    if (redMask != 0xFF0000) return clNone;
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Pumps the real event loop until the pixel has the colour, for at most two seconds of real time.
bool WaitForPixel(const std::string& FbDir, int X, int Y, TColor Want) {
    for (int i = 0; i < 100; ++i) {
        Application->ProcessMessages();
        if (ScreenPixel(FbDir, X, Y) == Want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The part that runs under the display.
void ShowAFormOnTheDisplay(const std::string& FbDir) {
    ASSERT_FALSE(Application->IsHeadless()) << "a display is there: the SDL2 backend should be in use";
    TForm form(nullptr);
    form.SetCaption("SDL window check");
    form.SetColor(clFuchsia);
    form.SetBounds(40, 30, 200, 120);
    const int x = 40 + 100, y = 30 + 60;
    const TColor before = ScreenPixel(FbDir, x, y);
    ASSERT_NE(before, clNone) << "the frame buffer file cannot be read";
    ASSERT_NE(before, clFuchsia);
    form.Show();
    EXPECT_TRUE(WaitForPixel(FbDir, x, y, clFuchsia)) << "the form's colour never reached the screen";
    // What the form paints later reaches the screen too.
    form.SetColor(clTeal);
    EXPECT_TRUE(WaitForPixel(FbDir, x, y, clTeal));
    form.Hide();
    EXPECT_TRUE(WaitForPixel(FbDir, x, y, before)) << "the hidden form is still on the screen";
}

// A popup as the grid's drop-down lists are: a top-level window over everything, its handle made (at the screen's
// corner) before it is placed at a screen point and shown there.
class TPopup : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        Params.WndParent = 0;
    }
};

void ShowAPopupAtAScreenPoint(const std::string& FbDir) {
    ASSERT_FALSE(Application->IsHeadless());
    TForm form(nullptr);
    form.SetColor(clFuchsia);
    form.SetBounds(40, 30, 200, 120);
    form.Show();
    ASSERT_TRUE(WaitForPixel(FbDir, 150, 100, clFuchsia));
    auto* popup = new TPopup(&form);
    popup->SetVisible(false);
    popup->SetParent(&form);
    popup->SetColor(clLime);
    popup->HandleNeeded();
    // Shown twice, as a list drops down again, the second time elsewhere.
    for (const TPoint& At : {TPoint{130, 90}, TPoint{60, 50}}) {
        popup->SetBounds(At.X, At.Y, 60, 40);
        SetWindowPos(popup->GetHandle(), 0, At.X, At.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        popup->SetVisible(true);
        EXPECT_TRUE(WaitForPixel(FbDir, At.X + 30, At.Y + 20, clLime))
            << "the popup is not at " << At.X << "," << At.Y;
        EXPECT_NE(ScreenPixel(FbDir, 5, 5), clLime) << "the popup shows at the screen's corner";
        popup->SetVisible(false);
        EXPECT_TRUE(WaitForPixel(FbDir, At.X + 30, At.Y + 20, clFuchsia));
    }
}

// Runs this program again under a private Xvfb with only Test; the child runs Body with the frame buffer's dir.
void RunUnderXvfb(const std::string& Test, void (*Body)(const std::string&)) {
    if (const char* dir = std::getenv(ChildVar)) {
        Body(dir);
        return;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(orvtest::TempDir()) / ("xvfb-" + Test);
    fs::create_directories(dir);
    const fs::path log = dir / "child.log";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The child leaves leak checks out: SDL loads and unloads the X client libraries at run time, so what they keep
    // for the process cannot be told apart from a leak of ours there.
    const std::string cmd = "xvfb-run -a -s '-screen 0 320x240x24 -br -fbdir " + dir.string() +
                            "' env ORV_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " +
                            ChildVar + "='" + dir.string() + "' '" + self + "' --gtest_filter=SdlWindow." + Test +
                            " > '" + log.string() + "' 2>&1 < /dev/null";
    int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(SdlWindow, AFormShownThroughTheSdlBackendReachesTheDisplay) {
    RunUnderXvfb("AFormShownThroughTheSdlBackendReachesTheDisplay", ShowAFormOnTheDisplay);
}

TEST(SdlWindow, APopupShowsAtTheScreenPointItWasPlacedAt) {
    RunUnderXvfb("APopupShowsAtTheScreenPointItWasPlacedAt", ShowAPopupAtAScreenPoint);
}

} // namespace
