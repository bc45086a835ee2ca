// What the fault tests share: the keys that select rows, and the grid and records as text to compare before and
// after a failure.
#pragma once

#include <functional>
#include <string>

#include "host/DB.h"
#include "host/Messages.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

namespace orvtest {

// From the current row, two rows down and two back up with Shift: three rows selected and the user on the first of
// them, so that a delete of the selection, which starts at the last selected row, has to move away from the user.
inline void SelectThreeUpwards() {
    PressKey(host::VK_DOWN);
    PressKey(host::VK_DOWN);
    PressKey(host::VK_UP, {host::ssShift});
    PressKey(host::VK_UP, {host::ssShift});
}

// Row(), for each record of Data in order, joined by spaces; the user is put back on the record they were on and the
// controls see nothing of the walk. Browse state only.
inline std::string EachRecord(host::TDataSet* Data, const std::function<std::string()>& Row) {
    std::string S;
    const host::TBookmark Here = Data->GetBookmark();
    Data->DisableControls();
    for (Data->First(); !Data->GetEOF(); Data->Next()) S += (S.empty() ? "" : " ") + Row();
    Data->SetBookmark(Here);
    Data->EnableControls();
    return S;
}

// What the user sees of a grid on ID and NAME: the columns ("-" before a hidden one) with their widths, the cell,
// the current record, the dataset's state, the selected rows and the open editor's text.
inline std::string Screen(orv::TOrvDBGrid* Grid) {
    host::TDataSet* Data = Grid->GetDataSource()->GetDataSet();
    std::string S;
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
        orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I);
        S += (C->GetVisible() ? "" : "-") + C->GetFieldName() + ":" + std::to_string(C->GetWidth()) + " ";
    }
    S += "cell " + std::to_string(Grid->GetCol()) + "," + std::to_string(Grid->GetRow()) + " id " +
         Data->FieldByName("ID")->GetAsString() + " name " + Data->FieldByName("NAME")->GetAsString() + " state " +
         std::to_string(Data->GetState()) + " selected " + std::to_string(Grid->SelectedBookmarks()->GetCount());
    host::TInplaceEdit* E = Grid->InplaceEditor();
    if (E != nullptr && E->GetVisible()) S += " editor " + E->GetText();
    return S;
}

} // namespace orvtest
