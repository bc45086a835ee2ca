// The grid's option set: the base grid options each option derives, the corrections SetOptions makes and what a
// change of each option triggers.
#include "host/classes/ScopeGuard.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// Options whose change redoes the layout (L), runs the stretch distribution (S) or renumbers markers (M).
const TOrvDBGridOptions LayoutOptions{dgEditing,          dgAlwaysShowEditor, dgTitles,        dgIndicator,
                                      dgColLines,         dgRowLines,         dgRowSelect,     dgAlwaysShowSelection,
                                      dgMultiSelect,      dgTitleHeaders,     dgTitleWidthOff, dgMarkerAutoAlign,
                                      dgIndicatorMarkOff, dgInternalSelect,   dgForceSequence};
// Both options are in LayoutOptions as well, so a change of either lays out first and then
// redistributes the widths.
const TOrvDBGridOptions StretchOptions{dgIndicator, dgColLines};
const TOrvDBGridOptions MarkerOptions{dgMarkerAutoSwitch, dgMarkerAutoToggle, dgMarkerAscendOnly};

struct TBaseOptionRule {
    TOrvDBGridOption Option;
    host::TGridOptions Base;
};

// Options without a row here have no effect on the base grid. Column moving hangs on
// dgColumnResize alone; {dgColLines, dgTabs} gives {goFixedVertLine, goVertLine, goTabs}.
const TBaseOptionRule BaseOptionRules[] = {
    {dgEditing, {host::goEditing}},
    {dgAlwaysShowEditor, {host::goAlwaysShowEditor}},
    {dgColumnResize, {host::goColSizing, host::goColMoving}},
    {dgColLines, {host::goFixedVertLine, host::goVertLine}},
    {dgRowLines, {host::goFixedHorzLine, host::goHorzLine}},
    {dgTabs, {host::goTabs}},
    {dgRowSelect, {host::goRowSelect}},
    {dgRowResize, {host::goRowSizing}},
    {dgThumbTracking, {host::goThumbTracking}},
};

} // namespace

// One column that hides its editor or shows a check box is enough to refuse. With no columns, or
// before the collection exists, the answer is true.
bool TOrvCustomDBGrid::CanAlwaysShowEditor() const {
    const int Count = FColumns ? FColumns->Count() : 0;
    for (int I = 0; I < Count; ++I) {
        const TOrvColumn* Column = FColumns->GetColumn(I);
        if (!Column->GetShowEdit() || Column->GetCheckBox()) return false;
    }
    return true;
}

void TOrvCustomDBGrid::SetOptions(TOrvDBGridOptions Value) {
    if (Value.Raw() > 0xFFFFFFFFu) throw host::EInvalidArgument("Invalid value for property Options");
    if (Value == FOptions) return;
    // Row selection excludes cell editing; check box and non-editing columns exclude an always-shown editor.
    if (Value.Contains(dgRowSelect)) Value -= TOrvDBGridOptions{dgEditing, dgAlwaysShowEditor};
    if (Value.Contains(dgAlwaysShowEditor) && !CanAlwaysShowEditor()) Value.Exclude(dgAlwaysShowEditor);
    // The corrections can lead back to the current set: with dgRowSelect on, adding only dgEditing
    // ends here.
    if (Value == FOptions) return;

    host::TGridOptions Base;
    for (const TBaseOptionRule& Rule : BaseOptionRules)
        if (Value.Contains(Rule.Option)) Base += Rule.Base;
    host::TCustomGrid::SetOptions(Base);

    // Runs before FOptions is overwritten, so the selection is emptied while dgMultiSelect still
    // counts as on.
    if (!Value.Contains(dgMultiSelect) && FOptions.Contains(dgMultiSelect) && FBookmarks) FBookmarks->Clear();

    const TOrvDBGridOptions Old = FOptions;
    FOptions = Value;
    // True if at least one of Members was switched on or off. Going from {dgTitles} to {dgTitles,
    // dgTabs} leaves {dgTitles} on both sides for LayoutOptions, so no layout follows.
    const auto Changed = [&](TOrvDBGridOptions Members) { return !((Old * Members) == (Value * Members)); };
    // Keeps FRowCountHold raised through all the follow-up calls below, until the function
    // returns.
    host::TCounterHold<int> Hold(FRowCountHold);
    if (Changed({dgForceSequence})) UpdateSequence();
    if (Changed(LayoutOptions)) LayoutChanged();
    if (Changed(StretchOptions)) StretchGrid();
    if (Changed(MarkerOptions) && FColumns) FColumns->UpdateMarkers();
}

} // namespace orv
