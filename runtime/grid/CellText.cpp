// Cell text and editing: the text of a cell for editing, display and reports, the text written back to the field,
// when a cell may be edited, and what the in-place editor is given (text, mask, limit, button style).
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

void TOrvCustomDBGrid::ColGetText(TOrvColumn* Column, const std::string& Value, std::string& Text,
                                  TTextKind TextKind) {
    Text = Value;
    if (OnColGetText) OnColGetText(Column, Text, TextKind);
}

void TOrvCustomDBGrid::ColSetText(TOrvColumn* Column, const std::string& Value, std::string& Text) {
    Text = Value;
    if (OnColSetText) OnColSetText(Column, Text);
}

bool TOrvCustomDBGrid::CanColumnModify(TOrvColumn* Column) {
    if (!Column || !FDataLink->GetActive() || FReadOnly || FDataLink->GetReadOnly() || Column->GetReadOnly())
        return false;
    host::TField* Field = Column->GetField();
    if (!Field || !Field->GetCanModify()) return false;
    return FDataLink->Edit();
}

void TOrvCustomDBGrid::EditingChanged() {
    if (HandleAllocated()) InvalidateEditor();
}

void TOrvCustomDBGrid::RecordChanged(host::TField* Field) {
    (void)Field;
    if (HandleAllocated()) InvalidateGrid();
}

void TOrvCustomDBGrid::UpdateData() {}

bool TOrvCustomDBGrid::CanEditShow() {
    return host::TCustomGrid::CanEditShow();
}

bool TOrvCustomDBGrid::CanEditAcceptKey(host::TChar Key) {
    return host::TCustomGrid::CanEditAcceptKey(Key);
}

bool TOrvCustomDBGrid::CanEditModify() {
    return host::TCustomGrid::CanEditModify();
}

std::string TOrvCustomDBGrid::GetEditText(int ACol, int ARow) {
    return host::TCustomGrid::GetEditText(ACol, ARow);
}

void TOrvCustomDBGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
    host::TCustomGrid::SetEditText(ACol, ARow, Value);
}

std::string TOrvCustomDBGrid::GetEditMask(int ACol, int ARow) {
    return host::TCustomGrid::GetEditMask(ACol, ARow);
}

int TOrvCustomDBGrid::GetEditLimit() {
    return host::TCustomGrid::GetEditLimit();
}

host::TEditStyle TOrvCustomDBGrid::GetEditStyle(int ACol, int ARow) {
    return host::TCustomGrid::GetEditStyle(ACol, ARow);
}

void TOrvCustomDBGrid::CMExit(host::TMessage& Message) {
    host::TCustomGrid::CMExit(Message);
}

void TOrvCustomDBGrid::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this);
}

} // namespace orv
