// Column widths changed in the base grid, by the user's sizing or by code, reach the columns.
#include "host/classes/ScopeGuard.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

std::vector<TOrvCustomDBGrid::TNewColWidth> TOrvCustomDBGrid::ChangedColWidths() const {
    std::vector<TNewColWidth> Changed;
    const int Count = GetColCount();
    for (int I = FIndicatorOffset; I < Count && RawToDataColumn(I) < FColumns->Count(); ++I) {
        const int W = GetColWidths(I);
        if (W >= 0 && W != FColumns->GetColumn(RawToDataColumn(I))->GetWidth())
            Changed.push_back({RawToDataColumn(I), W});
    }
    return Changed;
}

void TOrvCustomDBGrid::ColWidthsChanged() {
    host::TCustomGrid::ColWidthsChanged();
    // While the grid stretches or lays out, the widths come from the columns themselves: nothing to take back.
    const bool Bound =
        FDataLink != nullptr && FColumns != nullptr && (FDataLink->GetActive() || FColumns->GetState() == csCustomized);
    if (Bound && !FStretching && FUpdateLock == 0 && FLayoutLock == 0) {
        // Only the widths that differ, all read before the first is applied: in stretch mode one new width
        // redistributes the others, and their old base-grid widths must not be written back over that.
        const std::vector<TNewColWidth> Changed = ChangedColWidths();
        if (!Changed.empty()) {
            // No lock is held (checked above). The row count is left to the layout: a width alone never changes
            // it, and a horizontal bar that comes or goes resizes the grid, which counts the rows again anyway.
            TLayoutBracket Layout(this);
            for (const TNewColWidth& N : Changed)
                if (N.Index < FColumns->Count()) FColumns->GetColumn(N.Index)->SetWidth(N.Width);
            Layout.Commit();
        }
    }
    InvalidateEditor();
    if (OnColumnResize) OnColumnResize(this);
}

} // namespace orv
