// TPopupListbox: the drop-down pick list of the version-5 host's cell editor (that host's base editor has no list
// of its own). A bordered top-level popup that shows its selection as focused without ever taking the focus, and
// searches incrementally as the user types: characters typed within 2000 ms of each other extend the search text
// (at most 32 characters), and the first item that begins with it is selected.
#pragma once

#ifdef ORV_HOST_V5

#include <functional>
#include <string>

#include "host/StdCtrls.h"

namespace orv {

class TPopupListbox : public host::TCustomListBox {
public:
    HOST_CLASS_NAME(TPopupListbox)
    explicit TPopupListbox(host::TComponent* AOwner) : host::TCustomListBox(AOwner) { FPointerSelects = true; }

    static constexpr host::DWORD SearchRestartMs = 2000;
    static constexpr std::size_t SearchTextMax = 32;
    const std::string& GetTypedText() const { return FTypedText; }

    // Fired after every button release over the list (after OnMouseUp): Accept when the point lies within the
    // list's width and height.
    std::function<void(bool Accept)> OnCloseUp;

protected:
    void CreateParams(host::TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyPress(host::TChar& Key) override;
    void MouseUp(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) override;

    std::string FTypedText;
    host::DWORD FTypedTime = 0;
};

} // namespace orv

#endif
