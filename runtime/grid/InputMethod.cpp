// The grid's input method (IME) handling: the current column's input method on the grid and its editor, and the
// steps of focus changes and compositions.
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

void TOrvCustomDBGrid::SetIme() {}

void TOrvCustomDBGrid::UpdateIme() {}

void TOrvCustomDBGrid::WMSetFocus(host::TMessage& Message) {
    host::TCustomGrid::WMSetFocus(Message);
}

void TOrvCustomDBGrid::WMKillFocus(host::TMessage& Message) {
    host::TCustomGrid::WMKillFocus(Message);
}

void TOrvCustomDBGrid::WMIMEStartComposition(host::TMessage& Message) {
    host::TCustomGrid::WMIMEStartComposition(Message);
}

} // namespace orv
