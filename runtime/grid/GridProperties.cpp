// Setters of the grid's published properties that are not layout line counts or options: the fixed area, hints,
// scroll bars, and the events the column model and the selection fire.
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// Stores a reference to a component the grid does not own and asks to be told of its destruction. The old
// component keeps its notification link: another property of the grid or a column may still refer to it.
template <typename T> bool SetReference(host::TComponent* Self, T*& Field, T* Value) {
    // The result tells callers whether the reference really changed, so that assigning the same
    // component again costs no layout.
    if (Field == Value) return false;
    Field = Value;
    // When the component is destroyed, the grid's Notification passes null to the property's
    // setter, which comes back here and skips this request.
    if (Value != nullptr) Value->FreeNotification(Self);
    return true;
}

} // namespace

// For enumeration values that may have been cast from an arbitrary integer. Last is the highest
// valid ordinal and is itself accepted.
void CheckOrdinalProperty(const char* Property, int Value, int Last) {
    if (Value < 0 || Value > Last)
        throw host::EInvalidArgument(host::Format("Invalid value %d for property %s", Value, Property));
}

// ---------------------------------------------------------------------------------------------------------------
// Fixed area
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::SetFixedCols(int Value) {
    // Clamped before the comparison, so -3 on a grid without fixed columns counts as no change.
    if (Value < 0) Value = 0;
    if (Value == FFixedCols) return;
    FFixedCols = Value;
    LayoutChanged();
    Synchronize();
}

void TOrvCustomDBGrid::SetFixedColor(host::TColor Value) {
    if (Value == GetFixedColor()) return;
    // The filler and header colours follow the fixed colour until their own setters have marked
    // them as set. After SetHeaderColor has changed the header colour, a new FixedColor moves only
    // the filler.
    if (!FFillerColorSet) FFillerColor = Value;
    if (!FHeaderColorSet) FHeaderColor = Value;
    host::TCustomGrid::SetFixedColor(Value);
}

void TOrvCustomDBGrid::InvalidateFiller() {
    // The filler is the cell where the title row meets the indicator column, so it exists only
    // while both are shown.
    if (FOptions.Contains(dgTitles) && FOptions.Contains(dgIndicator)) InvalidateCell(0, 0);
}

void TOrvCustomDBGrid::SetFillerColor(host::TColor Value) {
    if (Value == FFillerColor) return;
    FFillerColor = Value;
    FFillerColorSet = true;
    InvalidateFiller();
}

void TOrvCustomDBGrid::SetFillerIndex(int Value) {
    if (Value == FFillerIndex) return;
    FFillerIndex = Value;
    InvalidateFiller();
}

void TOrvCustomDBGrid::SetHeaderColor(host::TColor Value) {
    if (Value == FHeaderColor) return;
    FHeaderColor = Value;
    FHeaderColorSet = true;
    if (FOptions.Contains(dgTitles) && FOptions.Contains(dgTitleHeaders)) LayoutChanged();
}

void TOrvCustomDBGrid::SetFillerPopupMenu(host::TPopupMenu* Value) {
    SetReference(this, FFillerPopupMenu, Value);
}

void TOrvCustomDBGrid::SetIndicatorPopupMenu(host::TPopupMenu* Value) {
    SetReference(this, FIndicatorPopupMenu, Value);
}

void TOrvCustomDBGrid::SetFixedStyle(TFixedStyle Value) {
    CheckOrdinalProperty("FixedStyle", Value, fsMild);
    if (Value == FFixedStyle) return;
    FFixedStyle = Value;
    LayoutChanged();
}

void TOrvCustomDBGrid::SetFixedTheme(TFixedTheme Value) {
    CheckOrdinalProperty("FixedTheme", Value, ftTabs);
    if (Value == FFixedTheme) return;
    // Must be read before FFixedTheme is overwritten, because only a switch between ftNone and a
    // themed value affects the spacing. Going from ftButtons to ftTabs leaves the style alone.
    const bool WasThemed = FFixedTheme != ftNone;
    FFixedTheme = Value;
    // The spacing of vsDefault differs with and without themes.
    if (WasThemed != (Value != ftNone) && FGridStyle && FGridStyle->GetVisualStyle() == vsDefault)
        FGridStyle->SetVisualStyle(vsDefault);
    LayoutChanged();
}

void TOrvCustomDBGrid::SetIndicatorImages(host::TImageList* Value) {
    // SetReference has to stand on the left of the condition: the image list must be stored even
    // while the indicator is hidden and no layout is needed.
    if (SetReference(this, FIndicatorImages, Value) && FOptions.Contains(dgIndicator)) LayoutChanged();
}

void TOrvCustomDBGrid::SetTitleImages(host::TImageList* Value) {
    if (SetReference(this, FTitleImages, Value) && FOptions.Contains(dgTitles)) LayoutChanged();
}

void TOrvCustomDBGrid::SetTitleMarkers(host::TImageList* Value) {
    if (SetReference(this, FTitleMarkers, Value) && FOptions.Contains(dgTitles)) LayoutChanged();
}

void TOrvCustomDBGrid::SetIndicatorWidth(int Value) {
    // 11 is the smallest width and also the one the constructor sets. Asking for 5 on a new grid
    // therefore changes nothing.
    if (Value < 11) Value = 11;
    if (Value == FIndicatorWidth) return;
    FIndicatorWidth = Value;
    Synchronize();
    if (FOptions.Contains(dgIndicator)) LayoutChanged();
}

void TOrvCustomDBGrid::SetGridStyle(TOrvGridStyle* Value) {
    FGridStyle->Assign(Value);
    LayoutChanged();
}

void TOrvCustomDBGrid::SetHintOptions(TOrvHintOptions Value) {
    // The mask holds one bit for each option up to hoShowDataHints. With that option at ordinal 8
    // it is (1 << 9) - 1 = 511, so a raw value of 512 leaves a bit over and is refused.
    if ((Value - TOrvHintOptions::FromRaw((1u << (hoShowDataHints + 1)) - 1)).Raw() != 0)
        throw host::EInvalidArgument("Invalid value for property HintOptions");
    FHintOptions = Value;
}

void TOrvCustomDBGrid::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    InvalidateEditor();
}

// ---------------------------------------------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------------------------------------------

namespace {
bool HasHorizontal(host::TScrollStyle S) {
    return S == host::ssHorizontal || S == host::ssBoth;
}
} // namespace

void TOrvCustomDBGrid::ApplyBaseScrollBars() {
    // The base grid is only ever given the horizontal bar or none here, since the grid runs the
    // vertical one itself. In stretch mode the horizontal bar stays off whatever FScrollBars says.
    host::TCustomGrid::SetScrollBars(HasHorizontal(FScrollBars) && !FStretchMode ? host::ssHorizontal : host::ssNone);
}

void TOrvCustomDBGrid::SetScrollBars(host::TScrollStyle Value) {
    CheckOrdinalProperty("ScrollBars", Value, host::ssBoth);
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    const host::TScrollStyle Base = host::TCustomGrid::GetScrollBars();
    // Flip first, so that the assignment below really re-creates the window's scroll bars.
    if (HasHorizontal(Value) == HasHorizontal(Base))
        host::TCustomGrid::SetScrollBars(Base == host::ssNone ? host::ssHorizontal : host::ssNone);
    // Without stretching, a change from ssBoth to ssHorizontal takes the base through
    // ssHorizontal, ssNone and ssHorizontal again. From ssBoth to ssVertical the flip is skipped,
    // and this call alone moves the base to ssNone.
    ApplyBaseScrollBars();
    // The base setting does not cover the vertical bar, so it is hidden on the window directly.
    // Without a window there is nothing to hide yet, and CreateWnd updates the bar later.
    if (FHandle != 0 && Value != host::ssVertical && Value != host::ssBoth)
        host::ShowScrollBar(FHandle, host::SB_VERT, false);
    UpdateScrollBar();
    StretchGrid();
}

// ---------------------------------------------------------------------------------------------------------------
// Events of the column model and the selection
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::ColExpand(TOrvColumn* Column) {
    if (OnColExpand) OnColExpand(Column);
}

void TOrvCustomDBGrid::SelectionChanged(TSelectAction Action) {
    // The destructor calls Destroying() before it takes anything apart, so a selection change
    // during teardown does not reach the event handler.
    if (IsDestroying()) return;
    if (OnRowSelect) OnRowSelect(this, Action);
}

} // namespace orv
