// The grid's input method (IME) handling: the current column's input method on the grid and its editor, and the
// steps of focus changes and compositions. All of it is for locales that compose text through an input method;
// elsewhere the grid behaves as the base grid does.
#include "host/Forms.h"
#include "host/Grids.h"
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// True when the focus moves between the grid and its own in-place editor (Other: the window on the other side).
bool IsOwnEditor(const host::TCustomGrid& Grid, host::HWND Other) {
    host::TInplaceEdit* Editor = Grid.InplaceEditor();
    return Other != 0 && Editor != nullptr && Editor->HandleAllocated() && Editor->GetHandle() == Other;
}

} // namespace

void TOrvCustomDBGrid::SetIme() {
    if (!host::SysLocale.FarEast || FColumns->Count() == 0) return;
    // The grid's own settings first, so that a column without its own keeps none of the previous column's.
    SetImeName(FSavedImeName);
    SetImeMode(static_cast<host::TImeMode>(FSavedImeMode));
    const int Index = GetSelectedIndex();
    if (Index >= 0 && Index < FColumns->Count()) {
        TOrvColumn* Column = FColumns->GetColumn(Index);
        if (Column->IsImeNameStored()) SetImeName(Column->GetImeName());
        if (Column->IsImeModeStored()) SetImeMode(Column->GetImeMode());
    }
    if (host::TInplaceEdit* Editor = InplaceEditor()) {
        Editor->SetImeName(GetImeName());
        Editor->SetImeMode(GetImeMode());
    }
}

void TOrvCustomDBGrid::UpdateIme() {
    if (!host::SysLocale.FarEast) return;
    SetIme();
    if (!HandleAllocated()) return;
    host::SetImeName(GetImeName());
    host::SetImeMode(GetHandle(), GetImeMode());
}

void TOrvCustomDBGrid::WMSetFocus(host::TMessage& Message) {
    if (host::SysLocale.FarEast && !IsOwnEditor(*this, host::TWMSetFocus(Message).FocusedWnd())) SetIme();
    host::TCustomGrid::WMSetFocus(Message);
}

void TOrvCustomDBGrid::WMKillFocus(host::TMessage& Message) {
    if (!host::SysLocale.FarEast) {
        host::TCustomGrid::WMKillFocus(Message);
        return;
    }
    SetImeName(host::Screen->GetDefaultIme());
    SetImeMode(host::imDontCare);
    host::TCustomGrid::WMKillFocus(Message);
    if (!IsOwnEditor(*this, host::TWMKillFocus(Message).FocusedWnd()))
        host::ActivateKeyboardLayout(host::Screen->GetDefaultKbLayout(), host::KLF_ACTIVATE);
}

void TOrvCustomDBGrid::WMIMEStartComposition(host::TMessage& Message) {
    host::TCustomGrid::WMIMEStartComposition(Message);
    // What the user composes belongs in a cell: the editor takes it.
    ShowEditor();
}

} // namespace orv
