// The grid's in-place editor: TDBGridInplaceEdit with its edge button, pick list and data list, the grid's
// CreateEditor and the popup editor of nested dataset fields.
#include "runtime/grid/DBGridInplaceEdit.h"

#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

host::TInplaceEdit* TOrvCustomDBGrid::CreateEditor() {
    return host::TCustomGrid::CreateEditor();
}

void TOrvCustomDBGrid::ShowPopupEditor(TOrvColumn* Column, int X, int Y) {
    (void)Column, (void)X, (void)Y;
}

} // namespace orv

namespace orv {

TDBGridInplaceEdit::TDBGridInplaceEdit(host::TComponent* AOwner) : TDBGridInplaceEditBase(AOwner) {}

} // namespace orv
