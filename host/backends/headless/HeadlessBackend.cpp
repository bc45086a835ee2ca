// The headless window backend: windows are off-screen surfaces, the clock is virtual, the clipboard is local, text
// input is only remembered.
#include "host/controls/WindowTree_p.h"

namespace host::detail {

namespace {
class HeadlessBackend : public Backend {
public:
    bool IsHeadless() const override { return true; }
    void CreateNative(Window&, const std::string&) override {}
    void DestroyNative(Window&) override {}
    void ShowNative(Window&, bool) override {}
    void MoveNative(Window&) override {}
    void SetCaption(Window&, const std::string&) override {}
    void Present(Window&, const TRect&) override {}
    void SetCursorShape(HCURSOR) override {}
    std::string GetClipboard() override { return FClipboard; }
    void SetClipboard(const std::string& Text) override {
        FClipboard = Text;
        FClipboardHtml.clear();
    }
    void SetClipboardWithHtml(const std::string& Text, const std::string& Html) override {
        FClipboard = Text;
        FClipboardHtml = Html;
    }
    std::string GetClipboardHtml() override { return FClipboardHtml; }
    void Beep() override {}
    TSize ScreenSize() override { return {1280, 1024}; }
    DWORD Ticks() override { return FClock; }
    void AdvanceClock(DWORD Ms) override { FClock += Ms; }
    bool Pump(int) override { return false; }
    // Nothing to show: what was asked is kept so that tests see where the composition window would go.
    void StartTextInput(Window& TopLevel, const TRect& Caret, TImeMode Mode) override {
        FTextInput.Active = true;
        FTextInput.Window = TopLevel.Handle;
        FTextInput.Caret = Caret;
        FTextInput.Mode = Mode;
    }
    void StopTextInput() override { FTextInput = {}; }
    TTextInput TextInputState() const override { return FTextInput; }

private:
    std::string FClipboard;
    std::string FClipboardHtml;
    TTextInput FTextInput;
    DWORD FClock = 100000; // far from 0, so "long ago" arithmetic never wraps in tests
};
} // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

} // namespace host::detail
