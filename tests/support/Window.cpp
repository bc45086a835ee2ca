// Window test helpers: headless forms, scripted input through the host's input routing, clock, pixels.
#include "support/Window.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "host/controls/Input.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/User.h"

namespace orvtest {

using namespace host;

// Drives controls on a shown form by turning client coordinates and key codes into input for the
// host's routing, then handling the queued messages so that a test sees the effect on return. The
// mouse helpers map points to the screen and move the pointer before they press, release or turn
// the wheel. The key helpers send to whatever has the focus, so Focus or a click comes first. The
// pixel helpers paint what is pending and then read the surface of the top-level window.
// Application, its clock and the window tree are shared by the whole process.
TestForm::TestForm(int ClientWidth, int ClientHeight) {
    FForm = new TForm(nullptr);
    FForm->SetName("TestForm");
    FForm->SetBounds(100, 100, ClientWidth, ClientHeight);
    FForm->SetClientWidth(ClientWidth);
    FForm->SetClientHeight(ClientHeight);
    FForm->Show();
    Application->ProcessMessages();
}

TestForm::~TestForm() {
    // The hint goes before the form, while the controls it may refer to still exist.
    Application->CancelHint();
    delete FForm;
    Application->ProcessMessages();
}

void TestForm::Place(TControl* C, int Left, int Top, int Width, int Height) {
    // One zero is enough to replace both sizes: on a 400 by 300 form, Left 10, Top 20, Width 50,
    // Height 0 gives 390 by 280.
    if (Width == 0 || Height == 0) {
        Width = FForm->GetClientWidth() - Left;
        Height = FForm->GetClientHeight() - Top;
    }
    C->SetBounds(Left, Top, Width, Height);
    C->SetParent(FForm);
    Application->ProcessMessages();
}

static TPoint ScreenPt(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }

static TShiftState WithButton(TShiftState Shift, TMouseButton B) {
    return Shift + (B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle);
}

void MouseMove(TControl* C, int X, int Y, TShiftState Shift) {
    InputMouseMove(ScreenPt(C, X, Y), Shift);
    Application->ProcessMessages();
}

void MouseDown(TControl* C, int X, int Y, TMouseButton Button, TShiftState Shift) {
    TPoint p = ScreenPt(C, X, Y);
    InputMouseMove(p, Shift);
    // The press reports its own button as held, while the move before it does not.
    InputMouseButton(p, Button, true, WithButton(Shift, Button));
    Application->ProcessMessages();
}

void MouseUp(TControl* C, int X, int Y, TMouseButton Button, TShiftState Shift) {
    TPoint p = ScreenPt(C, X, Y);
    // The button is still held during the move and no longer held in the release itself.
    InputMouseMove(p, WithButton(Shift, Button));
    InputMouseButton(p, Button, false, Shift);
    Application->ProcessMessages();
}

void Click(TControl* C, int X, int Y, TMouseButton Button, TShiftState Shift) {
    // Clicks of a test are far apart in time unless the test says otherwise: no accidental double clicks.
    Application->AdvanceTime(static_cast<int>(GetDoubleClickTime()) + 1);
    MouseDown(C, X, Y, Button, Shift);
    MouseUp(C, X, Y, Button, Shift);
}

void DoubleClick(TControl* C, int X, int Y, TShiftState Shift) {
    // The clock moves only before the first press: that parts it from earlier clicks and leaves
    // the second press within the double-click time.
    Application->AdvanceTime(static_cast<int>(GetDoubleClickTime()) + 1);
    MouseDown(C, X, Y, mbLeft, Shift);
    MouseUp(C, X, Y, mbLeft, Shift);
    MouseDown(C, X, Y, mbLeft, Shift);
    MouseUp(C, X, Y, mbLeft, Shift);
}

void Drag(TControl* C, int X1, int Y1, int X2, int Y2, int Steps, TShiftState Shift) {
    MouseDown(C, X1, Y1, mbLeft, Shift);
    if (Steps < 1) Steps = 1;
    for (int i = 1; i <= Steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end point: from 10
        // to 20 in 4 steps x is 12, 15, 17, 20.
        int x = X1 + (X2 - X1) * i / Steps, y = Y1 + (Y2 - Y1) * i / Steps;
        MouseMove(C, x, y, Shift + ssLeft);
    }
    MouseUp(C, X2, Y2, mbLeft, Shift);
}

void Wheel(TControl* C, int X, int Y, int Notches, TShiftState Shift) {
    TPoint p = ScreenPt(C, X, Y);
    InputMouseMove(p, Shift);
    InputMouseWheel(p, Notches * WHEEL_DELTA, Shift);
    Application->ProcessMessages();
}

void Focus(TWinControl* C) {
    C->SetFocus();
    Application->ProcessMessages();
}

void KeyDown(WORD Key, TShiftState Shift) {
    InputKey(Key, true, Shift);
    Application->ProcessMessages();
}

void KeyUp(WORD Key, TShiftState Shift) {
    InputKey(Key, false, Shift);
    Application->ProcessMessages();
}

void Char(TChar Ch) {
    InputText(CharToUtf8(Ch));
    Application->ProcessMessages();
}

// The printable character a key types, or 0 (control characters come from the host's key translation).
static TChar PrintableOf(WORD Key, TShiftState Shift) {
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return 0;
    if (Key >= 'A' && Key <= 'Z') return Shift.Contains(ssShift) ? Key : static_cast<TChar>(Key - 'A' + 'a');
    // A digit with Shift falls through to 0, so PressKey sends its key events without text.
    if (Key >= '0' && Key <= '9' && !Shift.Contains(ssShift)) return Key;
    if (Key == VK_SPACE) return ' ';
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return static_cast<TChar>('0' + (Key - VK_NUMPAD0));
    if (Key == VK_ADD) return '+';
    if (Key == VK_SUBTRACT) return '-';
    if (Key == VK_MULTIPLY) return '*';
    if (Key == VK_DIVIDE) return '/';
    return 0;
}

// Presses Ctrl, Shift, Alt and releases them in the opposite order, each event carrying the
// modifiers held at that moment. Ctrl+Shift goes down as {Ctrl}, {Ctrl, Shift} and comes up as
// {Ctrl}, {}.
static void ModifierKeys(TShiftState Shift, bool Down) {
    TShiftState held;
    auto step = [&](TShiftStateFlag f, WORD vk) {
        if (!Shift.Contains(f)) return;
        if (Down) held.Include(f);
        InputKey(vk, Down, Down ? held : held);
        if (!Down) held.Exclude(f);
    };
    if (Down) {
        step(ssCtrl, VK_CONTROL);
        step(ssShift, VK_SHIFT);
        step(ssAlt, VK_MENU);
    } else {
        held = Shift;
        for (auto [f, vk] : {std::pair{ssAlt, VK_MENU}, {ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}}) {
            if (!Shift.Contains(f)) continue;
            held.Exclude(f);
            InputKey(vk, false, held);
        }
    }
}

void PressKey(WORD Key, TShiftState Shift) {
    ModifierKeys(Shift, true);
    InputKey(Key, true, Shift);
    if (TChar c = PrintableOf(Key, Shift)) InputText(CharToUtf8(c));
    InputKey(Key, false, Shift);
    ModifierKeys(Shift, false);
    Application->ProcessMessages();
}

void TypeText(const std::string& Text) {
    for (TChar c : Utf8ToChars(Text)) {
        WORD vk = 0;
        TShiftState s;
        if (c >= 'a' && c <= 'z') vk = static_cast<WORD>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') {
            vk = static_cast<WORD>(c);
            s.Include(ssShift);
        } else if (c >= '0' && c <= '9') vk = static_cast<WORD>(c);
        else if (c == ' ') vk = VK_SPACE;
        // Other characters, such as '!' or accented letters, have no key here and arrive as text
        // alone.
        if (vk) {
            ModifierKeys(s, true);
            InputKey(vk, true, s);
        }
        InputText(CharToUtf8(c));
        if (vk) {
            InputKey(vk, false, s);
            ModifierKeys(s, false);
        }
        Application->ProcessMessages();
    }
}

void AdvanceTime(int Ms) { Application->AdvanceTime(Ms); }
void AdvanceClockOnly(int Ms) {
    // The check must precede the cast, since DWORD is unsigned and -1 would become a jump of
    // 4294967295 ms.
    if (Ms < 0) throw Exception("AdvanceClockOnly: time cannot go backwards");
    detail::TheBackend().AdvanceClock(static_cast<DWORD>(Ms));
}
void ProcessMessages() { Application->ProcessMessages(); }

void PaintPending() {
    // Handling messages first lets the repaints they ask for join this paint.
    Application->ProcessMessages();
    detail::ReleaseOutOfPaintCanvases();
    detail::Tree().PaintAll();
}

static TColor RawPixel(TControl* C, int X, int Y) {
    HWND h = C->GetDeviceWindow();
    auto& T = detail::Tree();
    detail::Window* W = T.Find(h);
    if (!W) return clNone;
    int x = X, y = Y;
    // A control without a window of its own is drawn in its parent's, so its position is added:
    // (5, 5) in a control at (20, 10) is (25, 15) there.
    if (!dynamic_cast<TWinControl*>(C)) {
        x += C->GetLeft();
        y += C->GetTop();
    }
    TRect vis = T.VisibleClient(*W);
    if (!PtInRect(vis, {x, y})) return clNone;
    // Child windows share the surface of their top-level window, hence the offset of this client
    // area within it.
    TPoint o = T.ClientInSurface(*W);
    return T.TopLevelOf(W)->Surface->GetPixel(o.X + x, o.Y + y);
}

TColor Pixel(TControl* C, int X, int Y) {
    PaintPending();
    return RawPixel(C, X, Y);
}

bool AllPixels(TControl* C, const TRect& R, TColor Color) {
    // Clipped pixels read as clNone, so a partly hidden rectangle fails for a real colour; a
    // rectangle of zero width or height passes.
    return CountPixels(C, R, Color) == R.Width() * R.Height();
}

int CountPixels(TControl* C, const TRect& R, TColor Color) {
    // Painting once here and reading with RawPixel avoids a paint pass per pixel.
    PaintPending();
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (RawPixel(C, x, y) == Color) ++n;
    return n;
}

void SavePNG(TControl* C, const std::string& Path) {
    PaintPending();
    auto& T = detail::Tree();
    detail::Window* W = T.Find(C->GetDeviceWindow());
    if (!W) throw Exception("SavePNG: the control has no window");
    T.TopLevelOf(W)->Surface->SaveToPNG(Path);
}

std::string TempDir() {
    static std::string dir = [] {
        namespace fs = std::filesystem;
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        fs::path p = fs::temp_directory_path() / ("orvtest-" + std::to_string(getpid()));
        fs::create_directories(p);
        static struct Cleanup {
            fs::path P;
            ~Cleanup() {
                std::error_code ec;
                // The error_code form does not throw on a file system error, which would end the
                // process from a destructor.
                fs::remove_all(P, ec);
            }
        } cleanup{p};
        return p.string();
    }();
    return dir;
}

} // namespace orvtest
