// The version-5 editor's drop-down list box: a focus-less top-level popup with an incremental search.
#ifdef ORV_HOST_V5

#include "runtime/grid/PopupListbox.h"

#include "host/win/User.h"

namespace orv {

void TPopupListbox::CreateParams(host::TCreateParams& Params) {
    host::TCustomListBox::CreateParams(Params);
    Params.Style = (Params.Style & ~host::WS_CHILD) | host::WS_POPUP | host::WS_BORDER;
    const host::DWORD RightToLeft = host::WS_EX_RIGHT | host::WS_EX_RTLREADING | host::WS_EX_LEFTSCROLLBAR;
    Params.ExStyle = host::WS_EX_TOOLWINDOW | host::WS_EX_TOPMOST | (Params.ExStyle & RightToLeft);
    Params.WindowClassStyle = host::CS_SAVEBITS;
    Params.WndParent = 0;
}

void TPopupListbox::CreateWnd() {
    host::TCustomListBox::CreateWnd();
    // A list that floats over everything, not clipped by the editor, and that draws its selection as a focused
    // list would while the editor keeps the real focus.
    host::SetParent(GetHandle(), 0);
    host::TMessage Focus{host::WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(Focus);
}

void TPopupListbox::KeyPress(host::TChar& Key) {
    switch (Key) {
    case 8:
    case 27:
        FTypedText.clear();
        break;
    default:
        if (Key >= 32 && Key <= 255) {
            const host::DWORD Now = host::GetTickCount();
            if (Now - FTypedTime > SearchRestartMs) FTypedText.clear();
            FTypedTime = Now;
            if (FTypedText.size() < SearchTextMax) FTypedText += host::CharToUtf8(Key);
            host::SendMessage(GetHandle(), host::LB_SELECTSTRING, static_cast<host::WPARAM>(-1),
                              reinterpret_cast<host::LPARAM>(FTypedText.c_str()));
            Key = 0;
            return;
        }
        break;
    }
    host::TCustomListBox::KeyPress(Key);
}

void TPopupListbox::MouseUp(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) {
    host::TCustomListBox::MouseUp(Button, Shift, X, Y);
    if (OnCloseUp) OnCloseUp(X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight());
}

} // namespace orv

#endif
