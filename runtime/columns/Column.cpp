// TOrvColumn: one grid column: field binding, assigned-versus-default appearance, widths and their bounds, the
// object-field tree, moves, check box values and cell images.
//
// Index of sections: construction and restore; defaults and assigned values; plain setters; field binding;
// object-field tree; widths; moving; check boxes and images.
#include <algorithm>
#include <vector>

#include "runtime/columns/ColumnSupport_p.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

#include "host/Forms.h"
#include "host/ImgList.h"
#include "host/Menus.h"
#include "host/Themes.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"
#include "host/db/Fields.h"

namespace orv {

namespace {

// The digit metrics of the width formulas. Fonts measure themselves here with the same glyph advances the grid's
// canvas uses, so no device context is needed before the window exists.
struct Measure {
    int ZeroWidth = 0; // width of "0" minus the overhang
    int Overhang = 0;
    // Stands in for ZeroWidth in SetWidth when the font measures "0" as no wider than its
    // overhang, which would otherwise mean a division by zero.
    int AveCharWidth = 0;
};

// The overhang is taken out of the digit width so that a text of several digits counts it once:
// ten digits are 10 * ZeroWidth + Overhang. DefaultWidth computes a width from these numbers and
// SetWidth turns one back into a character count, so both must use the same measure.
Measure MeasureDigit(const host::TFont& Font) {
    const host::TTextMetric& TM = Font.Metrics();
    Measure M;
    M.Overhang = TM.tmOverhang;
    M.AveCharWidth = TM.tmAveCharWidth;
    M.ZeroWidth = Font.TextWidth("0") - TM.tmOverhang;
    return M;
}

// The widest line of a text broken at CR, LF or CR LF.
int WidestLine(const host::TFont& Font, const std::string& Text) {
    int Widest = 0;
    size_t Start = 0;
    // Start may equal the text's size: an empty text, or one that ends in a break, still measures
    // one empty line and then leaves through the test below.
    while (Start <= Text.size()) {
        size_t End = Text.find_first_of("\r\n", Start);
        if (End == std::string::npos) End = Text.size();
        Widest = std::max(Widest, Font.TextWidth(Text.substr(Start, End - Start)));
        if (End == Text.size()) break;
        // CR LF counts as one break. In "A\r\nB" the first line ends at 1 and the next starts at
        // 3; with a lone CR it would start at 2.
        Start = End + ((Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n') ? 2 : 1);
    }
    return Widest;
}

// Image Index of List as a disabled grid shows it: drawn selected, blended with Color; the list's settings are
// restored in every case.
void CopyBlended(host::TCustomImageList& List, int Index, host::TColor Color, host::TBitmap& Dest) {
    // Both settings are read before either is changed, because the list is shared with whoever
    // else draws from it and must get its own values back.
    const host::TDrawingStyle Style = List.GetDrawingStyle();
    const host::TColor Blend = List.GetBlendColor();
    // The settings' change events may raise.
    auto Restore = [&List, Style, Blend] {
        List.SetDrawingStyle(Style);
        List.SetBlendColor(Blend);
    };
    List.SetDrawingStyle(host::dsSelected);
    List.SetBlendColor(Color);
    {
        auto RestoreOnFailure = host::CloseOnFailure(Restore);
        List.GetBitmap(Index, &Dest);
    }
    // The successful path restores by a plain call, so an exception raised by a change event here
    // reaches the caller in the usual way; the guard above covers a failing GetBitmap.
    Restore();
}

// A null field counts as no object field, so an unbound column is neither expandable nor expanded.
bool IsObjectField(const host::TField* Field) {
    return Field && (Field->GetDataType() == host::ftADT || Field->GetDataType() == host::ftArray);
}

} // namespace

// =================================================================================================================
// Construction and restore
// =================================================================================================================

TOrvColumn::TOrvColumn(host::TCollection* Collection)
    : host::TCollectionItem(Collection), FColor(host::clWindow), FFont(std::make_unique<host::TFont>()),
      FImeMode(host::imDontCare), FAlignment(host::taLeftJustify), FCheckBoxValues(DefaultCheckBoxValues()),
      FTransparentColor(host::clNone) {
    // Adding a column re-lays the grid out once, at the end of construction.
    TLayoutBracket Layout(GetGrid(), TLayoutBracket::lfCancel);
    // The default font is copied before OnChange is connected. Later the copy would run
    // FontChanged, which marks the font as assigned and uses FTitle, and the title does not exist
    // yet at this point.
    FFont->Assign(DefaultFont());
    FFont->OnChange = [this](host::TObject* Sender) { FontChanged(Sender); };
    FImeName = host::Screen ? host::Screen->GetDefaultIme() : TImeName();
    FTitle.reset(CreateTitle());
    Layout.Commit();
}

// Grid and collection are told while the column is still whole; then the column's pointer is taken
// out of the order lists, which would otherwise keep a dangling entry.
TOrvColumn::~TOrvColumn() {
    if (TOrvDBGridColumns* Own = Columns()) {
        if (TOrvCustomDBGrid* Grid = Own->Grid()) Grid->ColumnGoing(this);
        Own->ColumnGoing(this);
        // A collection that is being destroyed has dropped its order list already.
        if (host::TList* Order = Own->OrderList()) {
            Order->Remove(this);
            // A column of a collection read from a stream may have entered the grid's own order list.
            TOrvCustomDBGrid* Grid = Own->Grid();
            if (Grid && !Grid->ComponentState().Contains(host::csDestroying) && Grid->GetColumns() &&
                Grid->GetColumns() != Own)
                if (host::TList* GridOrder = Grid->GetColumns()->OrderList()) GridOrder->Remove(this);
        }
    }
    // The title was built with a pointer to this column, so it is destroyed here, while the
    // column's other members still exist.
    FTitle.reset();
}

TOrvColumnTitle* TOrvColumn::CreateTitle() {
    return new TOrvColumnTitle(this);
}

// Null for a column without a collection and also for one in a collection of another class, so
// callers have to test the result. GetGrid passes the null on.
TOrvDBGridColumns* TOrvColumn::Columns() const {
    return dynamic_cast<TOrvDBGridColumns*>(GetCollection());
}

TOrvCustomDBGrid* TOrvColumn::GetGrid() const {
    TOrvDBGridColumns* Own = Columns();
    return Own ? Own->Grid() : nullptr;
}

std::string TOrvColumn::GetDisplayName() const {
    return FFieldName.empty() ? host::TCollectionItem::GetDisplayName() : FFieldName;
}

bool TOrvColumn::GridLinkActive() const {
    TOrvCustomDBGrid* Grid = GetGrid();
    return Grid && Grid->DataLink() && Grid->DataLink()->GetActive();
}

bool TOrvColumn::GridLoading() const {
    TOrvCustomDBGrid* Grid = GetGrid();
    return Grid && Grid->ComponentState().Contains(host::csLoading);
}

bool TOrvColumn::GridWriting() const {
    TOrvCustomDBGrid* Grid = GetGrid();
    return Grid && Grid->ComponentState().Contains(host::csWriting);
}

// In stretch mode FWidth holds the width shown and FWidthBase the share that the column asks for.
// The width methods use this test to choose between the two.
bool TOrvColumn::GridStretching() const {
    TOrvCustomDBGrid* Grid = GetGrid();
    return Grid && Grid->GetStretchActive();
}

void TOrvColumn::RestoreDefaults() {
    // Read before the assigned set is cleared below; it decides whether the final change report
    // covers all items or this column alone.
    const bool FontAssigned = FAssignedValues.Contains(cvFont);
    FTitle->RestoreDefaults();
    // Emptying the set is what brings back colour, width, alignment, read-only state and input
    // method: their fields keep the old values, but the getters now go to the defaults.
    // Visibility, expansion, images, popup menu, drop-down rows and the field name are left as
    // they are.
    FAssignedValues = TColumnValues();
    // Must follow the clearing of the set, since RefreshDefaultFont returns at once while the font
    // counts as assigned.
    RefreshDefaultFont();
    FPickList.reset();
    SetButtonStyle(cbsAuto);
    FEllipsis = true;
    FShowBlob = true;
    FShowEdit = true;
    FWordWrap = true;
    FVAlignment = tvCenter;
    FImageDraw = idCenter;
    FQuickDraw = true;
    FTransparent = false;
    FWallpaper = false;
    FWidthMax = -1;
    FWidthMin = -1;
    FImageOffsetX = 0;
    FImageOffsetY = 0;
    FCheckBox = false;
    FCheckBoxValues = DefaultCheckBoxValues();
    FCheckBoxToggle = ctOnCellClick;
    FHint.clear();
    FEditorHint.clear();
    FToolTips = true;
    FToolTipsWidth = ttAutoWidth;
    FTransparentColor = host::clNone;
    // Dropped rather than emptied; GetPickText makes a new list when one is next asked for, as
    // GetPickList does for the pick list.
    FPickText.reset();
    FPickOptions = TOrvPickOptions{poSelectPickText, poAcceptPickList};
    FListOptions = TOrvListOptions{loSelectNextValue, loAllowClearValue};
    FSuppressRTL = false;
    FAutoNumber = false;
    Changed(FontAssigned);
}

void TOrvColumn::Assign(host::TPersistent* Source) {
    auto* Src = dynamic_cast<TOrvColumn*>(Source);
    if (!Src) {
        host::TCollectionItem::Assign(Source);
        return;
    }
    // The copy starts by restoring this column's defaults: from itself it would copy those and lose the rest.
    if (Src == this) return;
    host::TCollection* Own = GetCollection();
    detail::WithCollectionUpdate(Own, [&] {
        RestoreDefaults();
        // The field comes first. SetField restores the defaults of a default column and would wipe
        // out values copied earlier, and the setters that follow compare with defaults that depend
        // on the bound field.
        SetFieldName(Src->FFieldName);
        const TColumnValues Have = Src->FAssignedValues;
        if (Have.Contains(cvColor)) SetColor(Src->GetColor());
        if (Have.Contains(cvWidth)) {
            // A width the source was given stays given, even when it equals this grid's default of the moment:
            // the default changes when the dataset opens, the saved width must not.
            FAssignedValues.Include(cvWidth);
            // GetTrueWidth is used because GetWidth gives -1 for a source column that is not
            // showing. This column's limits are still -1 from the restore, so the width arrives
            // unclamped; the source's limits are copied further down.
            SetWidth(Src->GetTrueWidth());
        }
        if (Have.Contains(cvFont)) SetFont(Src->GetFont());
        if (Have.Contains(cvImeMode)) SetImeMode(Src->GetImeMode());
        if (Have.Contains(cvImeName)) SetImeName(Src->GetImeName());
        if (Have.Contains(cvAlignment)) SetAlignment(Src->GetAlignment());
        if (Have.Contains(cvReadOnly)) SetReadOnly(Src->GetReadOnly());
        SetTitle(Src->GetTitle());
        FDropDownRows = Src->FDropDownRows;
        SetButtonStyle(Src->FButtonStyle);
        // GetPickList creates an empty list in a source that has none, so the setter gets a list
        // here and not null, which would mean dropping it.
        SetPickList(Src->GetPickList());
        SetPopupMenu(Src->FPopupMenu);
        // Copied as plain fields, without the synchronizing and re-stretching that SetVisible and
        // SetExpanded do for a single change.
        FVisible = Src->FVisible;
        FExpanded = Src->FExpanded;
        FEllipsis = Src->FEllipsis;
        FShowBlob = Src->FShowBlob;
        FShowEdit = Src->FShowEdit;
        FWordWrap = Src->FWordWrap;
        FVAlignment = Src->FVAlignment;
        FImageDraw = Src->FImageDraw;
        FQuickDraw = Src->FQuickDraw;
        FTransparent = Src->FTransparent;
        FWallpaper = Src->FWallpaper;
        FWidthMax = Src->FWidthMax;
        FWidthMin = Src->FWidthMin;
        FImageOffsetX = Src->FImageOffsetX;
        FImageOffsetY = Src->FImageOffsetY;
        FCheckBox = Src->FCheckBox;
        FCheckBoxValues = Src->FCheckBoxValues;
        FCheckBoxToggle = Src->FCheckBoxToggle;
        FHint = Src->FHint;
        FEditorHint = Src->FEditorHint;
        FToolTips = Src->FToolTips;
        FToolTipsWidth = Src->FToolTipsWidth;
        // The setter is needed here, as for the popup menu above: it asks the grid for notice of
        // the list's destruction, which a plain copy of the pointer would not do.
        SetImages(Src->FImages);
        FTransparentColor = Src->FTransparentColor;
        SetPickText(Src->GetPickText());
        FPickOptions = Src->FPickOptions;
        FListOptions = Src->FListOptions;
        FSuppressRTL = Src->FSuppressRTL;
        FAutoNumber = Src->FAutoNumber;
    });
}

// =================================================================================================================
// Defaults and assigned values
// =================================================================================================================

host::TAlignment TOrvColumn::DefaultAlignment() const {
    if (host::TField* Field = GetField()) return Field->GetAlignment();
    return host::taLeftJustify;
}

host::TColor TOrvColumn::DefaultColor() const {
    if (TOrvCustomDBGrid* Grid = GetGrid()) return Grid->GetColor();
    return host::clWindow;
}

// Without a grid this is the column's own font. Callers that copy the default into FFont therefore
// compare the pointers first, so as not to copy the font onto itself.
host::TFont* TOrvColumn::DefaultFont() const {
    if (TOrvCustomDBGrid* Grid = GetGrid()) return Grid->GetFont();
    return FFont.get();
}

// Without a grid the column's own value is its default, so SetImeMode then records just a value
// that differs from the present one. DefaultImeName works the same way.
host::TImeMode TOrvColumn::DefaultImeMode() const {
    if (TOrvCustomDBGrid* Grid = GetGrid()) return Grid->GetImeMode();
    return FImeMode;
}

TImeName TOrvColumn::DefaultImeName() const {
    if (TOrvCustomDBGrid* Grid = GetGrid()) return Grid->GetImeName();
    return FImeName;
}

// Either side is enough: a read-only field in an editable grid gives a read-only column, and so
// does an editable field in a read-only grid.
bool TOrvColumn::DefaultReadOnly() const {
    TOrvCustomDBGrid* Grid = GetGrid();
    host::TField* Field = GetField();
    return (Grid && Grid->GetReadOnly()) || (Field && Field->GetReadOnly());
}

host::TAlignment TOrvColumn::GetAlignment() const {
    return FAssignedValues.Contains(cvAlignment) ? FAlignment : DefaultAlignment();
}

void TOrvColumn::SetAlignment(host::TAlignment Value) {
    if (IsDefaultColumn()) {
        // The field's own setting stays the single source of a default column.
        if (GridLinkActive())
            if (host::TField* Field = GetField()) Field->SetAlignment(Value);
        // Without an active link or a field the value is dropped, because a default column records
        // no alignment of its own.
        return;
    }
    if (FAssignedValues.Contains(cvAlignment) && Value == FAlignment) return;
    FAlignment = Value;
    FAssignedValues.Include(cvAlignment);
    Changed(false);
}

host::TColor TOrvColumn::GetColor() const {
    return FAssignedValues.Contains(cvColor) ? FColor : DefaultColor();
}

void TOrvColumn::SetColor(host::TColor Value) {
    // An equal value is skipped only if it is already assigned. Otherwise even the default of the
    // moment is recorded, and from then on the column no longer follows the grid's colour.
    if (FAssignedValues.Contains(cvColor) && Value == FColor) return;
    FColor = Value;
    FAssignedValues.Include(cvColor);
    Changed(false);
}

host::TFont* TOrvColumn::GetFont() const {
    // While the font is unassigned, FFont is a cached copy of the default, brought up to date on
    // each call. The copy has to bypass FontChanged, or reading the font would mark it as
    // assigned. The column keeps ownership of the font returned.
    if (!FAssignedValues.Contains(cvFont)) {
        host::TFont* Default = DefaultFont();
        if (Default != FFont.get() && !detail::SameFont(*FFont, *Default, false))
            detail::CopyFontQuietly(*FFont, *Default);
    }
    return FFont.get();
}

void TOrvColumn::SetFont(host::TFont* Value) {
    FFont->Assign(Value);
    // Copying an equal font is an assignment too.
    FAssignedValues.Include(cvFont);
    Changed(false);
}

// Also runs when a caller edits the font it got from GetFont, so changing just its size or style
// cuts the column off from the grid's font.
void TOrvColumn::FontChanged(host::TObject*) {
    FAssignedValues.Include(cvFont);
    // An unassigned title font without grid follows the column font.
    FTitle->RefreshDefaultFont();
    Changed(false);
}

// Leaves an assigned font alone. RestoreDefaults relies on this after it has cleared the assigned
// set.
void TOrvColumn::RefreshDefaultFont() {
    if (FAssignedValues.Contains(cvFont)) return;
    host::TFont* Default = DefaultFont();
    if (Default != FFont.get()) detail::CopyFontQuietly(*FFont, *Default);
}

host::TImeMode TOrvColumn::GetImeMode() const {
    return FAssignedValues.Contains(cvImeMode) ? FImeMode : DefaultImeMode();
}

void TOrvColumn::SetImeMode(host::TImeMode Value) {
    // Unlike the colour, a value equal to the default is not recorded on an unassigned column,
    // which goes on following the grid. Once a value has been assigned, a later one is recorded
    // even if it equals the default.
    if (FAssignedValues.Contains(cvImeMode) || Value != DefaultImeMode()) {
        FImeMode = Value;
        FAssignedValues.Include(cvImeMode);
    }
    Changed(false);
}

TImeName TOrvColumn::GetImeName() const {
    return FAssignedValues.Contains(cvImeName) ? FImeName : DefaultImeName();
}

void TOrvColumn::SetImeName(const TImeName& Value) {
    if (FAssignedValues.Contains(cvImeName) || Value != DefaultImeName()) {
        FImeName = Value;
        FAssignedValues.Include(cvImeName);
    }
    Changed(false);
}

bool TOrvColumn::GetReadOnly() const {
    return FAssignedValues.Contains(cvReadOnly) ? FReadOnly : DefaultReadOnly();
}

void TOrvColumn::SetReadOnly(bool Value) {
    // A default column passes the value to its field. Unlike SetAlignment, it does not drop the
    // value when the link is closed or no field is bound, but falls through and records it in the
    // column.
    if (IsDefaultColumn() && GridLinkActive())
        if (host::TField* Field = GetField()) {
            Field->SetReadOnly(Value);
            return;
        }
    if (FAssignedValues.Contains(cvReadOnly) && Value == FReadOnly) return;
    FReadOnly = Value;
    FAssignedValues.Include(cvReadOnly);
    Changed(false);
}

// Alignment and ReadOnly default to the field's: only a bound column can tell an assigned value that equals the
// default from one that does not. Unbound (dataset closed, default fields), an assigned value is always written,
// or a reader bound to the field would take the field's value instead.
bool TOrvColumn::IsAlignmentStored() const {
    return FAssignedValues.Contains(cvAlignment) && (!GetField() || FAlignment != DefaultAlignment());
}
// An assigned colour equal to the default is not written, so a column read back from the stream
// has it unassigned and follows the grid again.
bool TOrvColumn::IsColorStored() const {
    return FAssignedValues.Contains(cvColor) && FColor != DefaultColor();
}
bool TOrvColumn::IsFontStored() const {
    // The font has no comparison with the default: once assigned it is written, even if it looks
    // the same as the grid's.
    return FAssignedValues.Contains(cvFont);
}
bool TOrvColumn::IsImeModeStored() const {
    return FAssignedValues.Contains(cvImeMode) && FImeMode != DefaultImeMode();
}
bool TOrvColumn::IsImeNameStored() const {
    return FAssignedValues.Contains(cvImeName) && FImeName != DefaultImeName();
}
bool TOrvColumn::IsReadOnlyStored() const {
    return FAssignedValues.Contains(cvReadOnly) && (!GetField() || FReadOnly != DefaultReadOnly());
}
bool TOrvColumn::IsCheckBoxValuesStored() const {
    return FCheckBoxValues != DefaultCheckBoxValues();
}

bool TOrvColumn::IsWidthStored() const {
    if (!FAssignedValues.Contains(cvWidth)) return false;
    // In stretch mode FWidth is the result of the last distribution, so the base is what gets
    // compared. GetWidth returns the same base while the grid is being written, which keeps the
    // test and the written value in step.
    const int W = GridStretching() ? FWidthBase : FWidth;
    // 64 is written even when it is the default: a reader without the grid's metrics would take 64 anyway, but a
    // reader with other metrics must keep it.
    return W != DefaultWidth() || W == 64;
}

// =================================================================================================================
// Plain setters
// =================================================================================================================

#define ORV_PLAIN_SETTER(Name, Type, Member)                                                                           \
    void TOrvColumn::Set##Name(Type Value) {                                                                           \
        if (Value == Member) return;                                                                                   \
        Member = Value;                                                                                                \
        Changed(false);                                                                                                \
    }

// The properties set through this macro need no more than a comparison and a change report for
// this one column. Those with side effects, such as SetCheckBox or SetImages, have setters of
// their own.
ORV_PLAIN_SETTER(ButtonStyle, TColumnButtonStyle, FButtonStyle)
ORV_PLAIN_SETTER(Ellipsis, bool, FEllipsis)

// Image offsets beyond a cell's largest size would only push the image out of sight, and past the int range
// when the painting adds them to a cell's edge.
namespace {
int ClampImageOffset(int Value) {
    return std::clamp(Value, -host::TCustomGrid::MaxCellSize, host::TCustomGrid::MaxCellSize);
}
} // namespace

void TOrvColumn::SetImageOffsetX(int Value) {
    // Clamped before the comparison, so setting the same out-of-range value twice reports one
    // change and not two.
    Value = ClampImageOffset(Value);
    if (Value == FImageOffsetX) return;
    FImageOffsetX = Value;
    Changed(false);
}

void TOrvColumn::SetImageOffsetY(int Value) {
    Value = ClampImageOffset(Value);
    if (Value == FImageOffsetY) return;
    FImageOffsetY = Value;
    Changed(false);
}
ORV_PLAIN_SETTER(PickOptions, TOrvPickOptions, FPickOptions)
ORV_PLAIN_SETTER(QuickDraw, bool, FQuickDraw)
ORV_PLAIN_SETTER(ShowBlob, bool, FShowBlob)
ORV_PLAIN_SETTER(SuppressRTL, bool, FSuppressRTL)
ORV_PLAIN_SETTER(ToolTips, bool, FToolTips)
ORV_PLAIN_SETTER(ToolTipsWidth, TToolTipsWidth, FToolTipsWidth)
ORV_PLAIN_SETTER(Transparent, bool, FTransparent)
ORV_PLAIN_SETTER(TransparentColor, host::TColor, FTransparentColor)
ORV_PLAIN_SETTER(VAlignment, TVAlignment, FVAlignment)
ORV_PLAIN_SETTER(Wallpaper, bool, FWallpaper)
ORV_PLAIN_SETTER(WordWrap, bool, FWordWrap)

#undef ORV_PLAIN_SETTER

void TOrvColumn::RemoveAlwaysShowEditor() {
    // The option belongs to the whole grid, so one check box, auto-number or no-edit column turns
    // it off for all columns. Clearing the column's flag later does not bring it back.
    if (TOrvCustomDBGrid* Grid = GetGrid()) Grid->SetOptions(Grid->GetOptions() - dgAlwaysShowEditor);
}

void TOrvColumn::SetImageDraw(TImageDraw Value) {
    // A check box column accepts the draw modes up to idCenter in the order of the enumeration; a
    // higher one is replaced by idCenter.
    if (FCheckBox && Value > idCenter) Value = idCenter;
    if (Value == FImageDraw) return;
    FImageDraw = Value;
    Changed(false);
}

void TOrvColumn::SetCheckBox(bool Value) {
    if (Value == FCheckBox) return;
    FCheckBox = Value;
    // Passes the present mode through its setter again, which now sees FCheckBox set and lowers a
    // mode that check boxes do not accept. FCheckBox therefore has to be stored first.
    if (Value) SetImageDraw(FImageDraw);
    if (FCheckBox) RemoveAlwaysShowEditor();
    Changed(false);
}

void TOrvColumn::SetAutoNumber(bool Value) {
    if (Value == FAutoNumber) return;
    FAutoNumber = Value;
    if (Value) RemoveAlwaysShowEditor();
    Changed(false);
}

void TOrvColumn::SetShowEdit(bool Value) {
    if (Value == FShowEdit) return;
    FShowEdit = Value;
    if (!Value) RemoveAlwaysShowEditor();
    Changed(false);
}

void TOrvColumn::SetCheckBoxValues(const std::string& Value) {
    // An empty text stands for the default pair, so FCheckBoxValues does not become empty through
    // this setter.
    const std::string Text = Value.empty() ? DefaultCheckBoxValues() : Value;
    if (Text == FCheckBoxValues) return;
    FCheckBoxValues = Text;
    Changed(false);
}

void TOrvColumn::SetImages(host::TImageList* Value) {
    if (Value == FImages) return;
    // The column keeps a bare pointer and does not own the list, which is why the grid is asked
    // below for notice of its destruction.
    FImages = Value;
    if (Value)
        if (TOrvCustomDBGrid* Grid = GetGrid()) {
            Grid->FreeNotification(Value);
            const host::TComponentState State = Grid->ComponentState();
            // At design time an image list without background colour is meant to draw transparently.
            if (State.Contains(host::csDesigning) && !State.Contains(host::csLoading) && !FTransparent &&
                Value->GetBkColor() == host::clNone)
                FTransparent = true;
        }
    Changed(false);
}

host::TStrings* TOrvColumn::GetPickList() const {
    // Made on first use, so columns without a pick list carry none. The column owns the list, and
    // the pointer goes stale when SetPickList gets null or RestoreDefaults runs.
    if (!FPickList) FPickList = std::make_unique<host::TStringList>();
    return FPickList.get();
}

void TOrvColumn::SetPickList(host::TStrings* Value) {
    if (!Value) {
        FPickList.reset();
        return;
    }
    GetPickList()->Assign(Value);
    // The change is reported only under one of these options. RestoreDefaults sets
    // poSelectPickText, so a column with default options does report it.
    if (FPickOptions.Intersects(TOrvPickOptions{poListItemsOnly, poSelectPickText, poStoreItemIndex})) Changed(false);
}

host::TStrings* TOrvColumn::GetPickText() const {
    if (!FPickText) FPickText = std::make_unique<host::TStringList>();
    return FPickText.get();
}

void TOrvColumn::SetPickText(host::TStrings* Value) {
    // Null drops the column's own list and returns without a change report; any other list is
    // copied, so the caller keeps its own.
    if (!Value) {
        FPickText.reset();
        return;
    }
    GetPickText()->Assign(Value);
    if (FPickOptions.Intersects(TOrvPickOptions{poListItemsOnly, poSelectPickText, poStoreItemIndex})) Changed(false);
}

void TOrvColumn::SetPopupMenu(host::TPopupMenu* Value) {
    FPopupMenu = Value;
    if (Value)
        if (TOrvCustomDBGrid* Grid = GetGrid()) Grid->FreeNotification(Value);
}

void TOrvColumn::SetTitle(TOrvColumnTitle* Value) {
    // Copies the contents; the column keeps its own title object and the caller keeps the one
    // passed in.
    FTitle->Assign(Value);
}

void TOrvColumn::Synchronize() {
    if (TOrvCustomDBGrid* Grid = GetGrid()) Grid->SynchronizeColumn(this);
}

// A hidden ancestor hides its whole subtree, while each child keeps its own FVisible and so
// reappears as it was when the ancestor is shown again.
bool TOrvColumn::GetVisible() const {
    if (!FVisible) return false;
    TOrvColumn* Parent = GetParentColumn();
    return !Parent || Parent->GetVisible();
}

void TOrvColumn::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    TOrvCustomDBGrid* Grid = GetGrid();
    // The ring of linked grids follows without re-stretching each other.
    const bool HoldStretch = Grid && Grid->GetStretchActive() && !Grid->GetStretching();
    if (HoldStretch) Grid->SetStretching(true);
    {
        // The guard lowers the flag even if Synchronize raises. Its block closes before the
        // StretchGrid call at the end, which must not run with the flag still raised by this
        // method.
        host::TScopeGuard Release([&] {
            if (HoldStretch) Grid->SetStretching(false);
        });
        Synchronize();
    }
    Changed(true);
    if (Grid) Grid->StretchGrid();
}

// =================================================================================================================
// Field binding
// =================================================================================================================

host::TField* TOrvColumn::GetField() const {
    // Binds late: a column that knows only its name looks the field up here until it is found.
    // Since SetField reports a change, and resets a default column, even this const getter can
    // have these effects on its first successful call.
    if (!FField && !FFieldName.empty()) {
        TOrvCustomDBGrid* Grid = GetGrid();
        host::TDataSet* DataSet = Grid && Grid->DataLink() ? Grid->DataLink()->GetDataSet() : nullptr;
        // A closed dataset can be searched only if its fields are persistent; default fields exist
        // just while the dataset is open.
        if (DataSet && (DataSet->GetActive() || !DataSet->GetDefaultFields()))
            const_cast<TOrvColumn*>(this)->SetField(DataSet->FindField(FFieldName));
    }
    return FField;
}

void TOrvColumn::SetFieldName(const std::string& Value) {
    host::TField* Found = nullptr;
    TOrvCustomDBGrid* Grid = GetGrid();
    host::TDataSet* DataSet = Grid && Grid->DataLink() ? Grid->DataLink()->GetDataSet() : nullptr;
    // Nothing is looked up while the grid is loading, as the dataset may not be ready; GetField
    // binds by the stored name later. An empty name unbinds the column.
    if (DataSet && !GridLoading() && !Value.empty()) Found = DataSet->FindField(Value);
    // Stored before SetField is called, which may replace it with the field's full name, or clear
    // it for a default column that loses its field.
    FFieldName = Value;
    SetField(Found);
    Changed(false);
}

void TOrvColumn::SetField(host::TField* Value) {
    if (Value == FField) return;
    TOrvCustomDBGrid* Grid = GetGrid();
    TOrvDBGridColumns* Own = Columns();
    if (FField) {
        // The notifications stay while another column still shows the old field.
        bool Shared = false;
        // Compares the FField members directly, because GetField could bind other columns in the
        // middle of this search.
        for (int I = 0; Own && I < Own->Count() && !Shared; ++I)
            Shared = Own->GetColumn(I) != this && Own->GetColumn(I)->FField == FField;
        if (!Shared) {
            if (Grid) Grid->RemoveFreeNotification(FField);
            if (Own) Own->UnwatchField(FField);
        }
    }
    // A field already being destroyed counts as no field, so that no new watch or notification is
    // set up on a dying object.
    if (Value && Value->ComponentState().Contains(host::csDestroying)) Value = nullptr;
    FField = Value;
    if (Value) {
        if (Own) Own->WatchField(Value);
        if (Grid) Grid->FreeNotification(Value);
        // The name outlives the binding: when the field goes, a column that is not a default one
        // keeps it and GetField can bind again.
        FFieldName = Value->GetFullName();
    }
    // A default column takes its settings from its field, so a change of field throws away
    // whatever was set on the column before.
    if (IsDefaultColumn()) {
        if (!FField) FFieldName.clear();
        RestoreDefaults();
    }
    Changed(false);
}

void TOrvColumn::FieldDestroyed() {
    // Cleared before anything else, because the restore and the change report below ask for the
    // field and must not reach the one being destroyed. For a default column the name goes too, so
    // GetField does not look it up again.
    FField = nullptr;
    if (IsDefaultColumn()) {
        FFieldName.clear();
        RestoreDefaults();
    }
    Changed(false);
}

// =================================================================================================================
// Object-field tree
// =================================================================================================================

bool TOrvColumn::GetExpandable() const {
    return IsObjectField(GetField());
}

bool TOrvColumn::GetExpanded() const {
    // FExpanded keeps its value while the column is unbound or has an ordinary field, and takes
    // effect once an object field is bound.
    return FExpanded && GetExpandable();
}

TOrvColumn* TOrvColumn::GetParentColumn() const {
    host::TField* Field = GetField();
    TOrvDBGridColumns* Own = Columns();
    if (!Field || !Field->GetParentField() || !Own) return nullptr;
    host::TField* Parent = Field->GetParentField();
    // The nearest earlier column bound to the parent field is the parent. Children must therefore
    // stand after it: with the parent field in column 2, a child in column 3 finds it, but a child
    // in column 1 has no parent column.
    for (int I = GetIndex() - 1; I >= 0; --I)
        if (Own->GetColumn(I)->GetField() == Parent) return Own->GetColumn(I);
    return nullptr;
}

int TOrvColumn::Depth() const {
    int D = 0;
    // Ends because each parent has a lower index than its child. A top-level column has depth 0.
    for (TOrvColumn* P = GetParentColumn(); P; P = P->GetParentColumn())
        ++D;
    return D;
}

bool TOrvColumn::GetShowing() const {
    // An expanded column gives up its own place to its children, so it does not show itself.
    // Hidden ancestors are covered by GetVisible; the loop below adds the collapsed ones.
    if (!GetVisible() || GetExpanded()) return false;
    for (TOrvColumn* P = GetParentColumn(); P; P = P->GetParentColumn())
        if (!P->GetExpanded()) return false;
    return true;
}

// Gives the last index of the expanded subtree. If column 2 is expanded over 3 and 4, and 4 is
// expanded over 5, the result is 5; if 4 is collapsed, it is 4, since the children of a collapsed
// column do not count.
int TOrvColumn::GetExpandIndex() const {
    const int Own = GetIndex();
    if (!GetExpanded()) return Own;
    int Result = Own;
    TOrvDBGridColumns* Coll = Columns();
    for (int I = Own + 1; Coll && I < Coll->Count(); ++I) {
        TOrvColumn* C = Coll->GetColumn(I);
        if (C->GetParentColumn() == this) Result = std::max(Result, C->GetExpandIndex());
    }
    return Result;
}

// Gives the room that the column and its open subtree take up, grid lines included. An expanded
// column adds nothing itself: with children 50 and 30 wide and a line of 1, the sum is 51 + 31 =
// 82. A hidden column counts 0.
int TOrvColumn::GetExpandWidth() const {
    if (!GetVisible()) return 0;
    TOrvCustomDBGrid* Grid = GetGrid();
    if (!GetExpanded()) return GetWidth() + (Grid ? Grid->GetColLineWidth() : 0);
    int Sum = 0;
    TOrvDBGridColumns* Coll = Columns();
    for (int I = GetIndex() + 1; Coll && I < Coll->Count(); ++I) {
        TOrvColumn* C = Coll->GetColumn(I);
        if (C->GetParentColumn() == this) Sum += C->GetExpandWidth();
    }
    return Sum;
}

void TOrvColumn::SetExpanded(bool Value) {
    if (Value == FExpanded) return;
    TOrvCustomDBGrid* Grid = GetGrid();
    TOrvDBGridColumns* Own = Columns();
    // Applies only if this collection is the grid's own, because the selected index means nothing
    // in another set, such as one being read from a stream.
    auto SelectedShowing = [&]() {
        if (!Grid || !Own || Grid->GetColumns() != Own) return false;
        const int Sel = Grid->GetSelectedIndex();
        return Sel >= 0 && Sel < Own->Count() && Own->GetColumn(Sel)->GetShowing();
    };
    // Taken before the flag changes, so that the cursor moves only if this very change made the
    // selected column disappear.
    const bool WasShowing = SelectedShowing();
    FExpanded = Value;
    Synchronize();
    Changed(true);
    if (Grid && Grid->GetColumns() == Own) {
        // The cursor leaves a column that stopped showing towards the side the tree opened to.
        if (WasShowing && !SelectedShowing())
            Grid->MoveCol(Grid->DataToRawColumn(Grid->GetSelectedIndex()) + (Value ? 1 : -1), Value ? 1 : -1);
        Grid->StretchGrid();
        // On a column without an object field the flag is still stored and synchronized, but no
        // expansion is reported.
        if (GetExpandable()) Grid->ColExpand(this);
    }
}

// =================================================================================================================
// Widths
// =================================================================================================================

int TOrvColumn::DefaultWidth() const {
    TOrvCustomDBGrid* Grid = GetGrid();
    if (!Grid) return 64;
    host::TField* Field = GetField();
    if (!Field) return Grid->GetDefaultColWidth();
    const Measure M = MeasureDigit(*GetFont());
    // Room for the field's display width in digits, plus 4 pixels. With a digit width of 7, no
    // overhang and a display width of 10 this gives 74.
    int Width = M.ZeroWidth * Field->GetDisplayWidth() + M.Overhang + 4;
    // The widest title line can raise the result: at 90 pixels it turns 74 into 94. A title broken
    // into several lines asks only for its longest one.
    if (Grid->GetOptions().Contains(dgTitles) && !Grid->GetOptions().Contains(dgTitleWidthOff))
        Width = std::max(Width, WidestLine(*FTitle->GetFont(), FTitle->GetCaption()) + 4);
    return Width;
}

// The width whether or not the column is showing. Use this where GetWidth's -1 for a column out of
// view would do harm, as in copying or checking limits.
int TOrvColumn::GetTrueWidth() const {
    return FAssignedValues.Contains(cvWidth) ? FWidth : DefaultWidth();
}

int TOrvColumn::GetWidth() const {
    // -1 marks a column that takes no place in the grid. While the grid is being written the test
    // is skipped, so hidden columns save their real width.
    if (!GetShowing() && !GridWriting()) return -1;
    if (!FAssignedValues.Contains(cvWidth)) return DefaultWidth();
    if (GridStretching() && GridWriting()) return FWidthBase;
    return FWidth;
}

void TOrvColumn::ApplyWidth(int Value) {
    TOrvCustomDBGrid* Grid = GetGrid();
    if (Grid && Grid->GetStretchActive() && !Grid->GetStretching() && Value != FWidth) {
        // Keep the base in proportion to the last distribution, so that the next stretch honours this width.
        const int RemainingBase = Grid->GetStretchRemainBase();
        const int RemainingWidth = Grid->GetStretchRemainWidth();
        // If the last distribution spread a base of 300 over 600 pixels, a new width of 200 gives
        // a base of 100. The product is taken in 64 bits because two large widths could overflow
        // an int.
        if (RemainingBase > 0 && RemainingWidth > 0)
            FWidthBase = static_cast<int>(static_cast<int64_t>(Value) * RemainingBase / RemainingWidth);
    }
    FWidth = Value;
    FAssignedValues.Include(cvWidth);
    // The grid distributes widths anew once FWidth and the assigned mark are in place;
    // synchronizing comes last, after that distribution.
    if (Grid) Grid->StretchGrid();
    Synchronize();
}

void TOrvColumn::SetWidth(int Value) {
    TOrvCustomDBGrid* Grid = GetGrid();
    if (IsDefaultColumn() && Grid) {
        host::TField* Field = FField ? FField : GetField();
        if (Grid->HandleAllocated() && Field && Value >= 0) {
            const Measure M = MeasureDigit(*GetFont());
            int Chars;
            if (M.ZeroWidth != 0)
                Chars = (Value - M.Overhang - 4 + M.ZeroWidth / 2) / M.ZeroWidth;
            else
                Chars = M.AveCharWidth ? (Value + M.AveCharWidth / 2 - M.Overhang - 3) / M.AveCharWidth : 0;
            // A small width less a large overhang can come out negative, hence the floor of 0.
            Field->SetDisplayWidth(std::max(0, Chars));
        }
    }
    // The base grid lays out no wider cell; the width kept here is the one it shows.
    Value = std::min(Value, host::TCustomGrid::MaxCellSize);
    // A negative width changes nothing here, so the -1 that GetWidth returns for a column out of
    // view can be passed in without spoiling the stored width.
    if (Value >= 0) {
        if (FWidthMin != -1 && Value < FWidthMin)
            Value = FWidthMin;
        else if (FWidthMax != -1 && Value > FWidthMax)
            Value = FWidthMax;
        const bool Reading = Grid && Grid->ComponentState().Contains(host::csLoading) &&
                             Grid->ComponentState().Contains(host::csReading);
        // A set of the grid's column class that is not its own (one being read from a stream) has no default worth
        // comparing with: the width given is the one saved, even when it equals the default of the moment.
        const bool Detached = Grid && Columns() != Grid->GetColumns();
        // An unassigned column records only a width that differs from the default. For a default
        // column that default already follows the display width set above: if the title is no
        // wider, 74 matches again and is not recorded, while 77 is.
        if (FAssignedValues.Contains(cvWidth) || Value != DefaultWidth() || Reading || Detached) ApplyWidth(Value);
    }
    Changed(false);
}

void TOrvColumn::SetWidthMin(int Value) {
    // -1 means no limit and anything lower is ignored. A minimum above the maximum is lowered to
    // it, so the two limits stay in order.
    if (Value < -1) return;
    if (FWidthMax != -1 && Value > FWidthMax) Value = FWidthMax;
    if (Value == FWidthMin) return;
    // Stored before SetWidth is called, which checks against the limits and has to see the new
    // one.
    FWidthMin = Value;
    if (Value != -1 && GetTrueWidth() < Value) SetWidth(Value);
    Changed(false);
}

void TOrvColumn::SetWidthMax(int Value) {
    if (Value < -1) return;
    // With a minimum of 40, a maximum of 30 becomes 40. An unset minimum is -1 and so does not
    // raise any maximum.
    if (Value != -1 && Value < FWidthMin) Value = FWidthMin;
    if (Value == FWidthMax) return;
    FWidthMax = Value;
    if (Value != -1 && GetTrueWidth() > Value) SetWidth(Value);
    Changed(false);
}

int TOrvColumn::GetWidthBase() const {
    return GridStretching() ? FWidthBase : GetTrueWidth();
}

void TOrvColumn::SetWidthBase(int Value) {
    TOrvCustomDBGrid* Grid = GetGrid();
    // Outside stretch mode there is no separate base, so this sets the plain width, just as
    // GetWidthBase then returns the true one.
    if (!Grid || !Grid->GetStretchActive()) {
        SetWidth(Value);
        return;
    }
    Value = std::min(Value, host::TCustomGrid::MaxCellSize);
    if (Value >= 0 && Value != FWidthBase) {
        // Only the share changes here; the width shown comes out of the distribution that follows.
        FWidthBase = Value;
        Grid->StretchGrid();
    }
}

// =================================================================================================================
// Moving
// =================================================================================================================

void TOrvColumn::MoveDefaultField(int Value) {
    TOrvCustomDBGrid* Grid = GetGrid();
    TOrvDBGridColumns* Own = Columns();
    if (!Grid || !Own || !GridLinkActive() || Value >= Own->Count()) return;
    // Only when no lock is held, as AcquireLayoutLock takes it.
    if (Grid->UpdateLock() != 0 || Grid->LayoutLock() != 0) return;
    TLayoutBracket Layout(Grid);
    // The dataset's field order is the single source of default columns' order.
    TOrvColumn* Target = Grid->ColumnAtDepth(Own->GetColumn(Value), Depth());
    host::TField* Mine = GetField();
    if (Target && Mine && Target->GetField()) Mine->SetIndex(Target->GetField()->GetIndex());
    Layout.Commit();
}

void TOrvColumn::SetIndex(int Value) {
    const int Old = GetIndex();
    // A negative index is ignored, while one past the end is later lowered to the last position.
    if (Value < 0 || Value == Old) return;
    TOrvDBGridColumns* Own = Columns();
    if (!Own) {
        host::TCollectionItem::SetIndex(Value);
        return;
    }
    if (Value >= Own->Count()) Value = Own->Count() - 1;
    if (IsDefaultColumn()) {
        // The field moves first, since its place in the dataset decides the order of default
        // columns; the item then moves to match.
        MoveDefaultField(Value);
        host::TCollectionItem::SetIndex(Value);
        return;
    }
    // A column moves with its whole subtree of child columns, which follow it depth-first.
    int Block = 0;
    // Counts the descendants that follow this column and stops at the first column outside the
    // subtree. In A, A1, A2, B, where A1 and A2 are children of A, the block of A is 2.
    for (int I = Old + 1; I < Own->Count(); ++I) {
        TOrvColumn* P = Own->GetColumn(I)->GetParentColumn();
        while (P && P != this)
            P = P->GetParentColumn();
        if (!P) break;
        ++Block;
    }
    // A target inside its own subtree would put the column after one of its children.
    if (Value == Old || (Value > Old && Value <= Old + Block)) return;
    // The direct children move through the virtual SetIndex, each taking its own subtree along, so that a
    // descendant column class sees every move; the column itself makes the plain move.
    std::vector<TOrvColumn*> Children;
    // The children are gathered before anything moves, because GetParentColumn goes by position
    // and may give other answers halfway through.
    for (int I = Old + 1; I <= Old + Block; ++I)
        if (Own->GetColumn(I)->GetParentColumn() == this) Children.push_back(Own->GetColumn(I));
    TLayoutBracket Layout(GetGrid());
    if (Value < Old) {
        // Moving left, the children go in reverse order and the column last. From X, A, A1, A2
        // with target 0: A2 X A A1, then A1 A2 X A, then A A1 A2 X.
        for (auto Child = Children.rbegin(); Child != Children.rend(); ++Child)
            (*Child)->SetIndex(Value);
        host::TCollectionItem::SetIndex(Value);
    } else {
        // Moving right, the column goes first and each next child then stands at its old index.
        // From A, A1, A2, X with target 3: A1 A2 X A, then A2 X A A1, then X A A1 A2. The target
        // is thus where the last of the block ends up, not the column itself.
        host::TCollectionItem::SetIndex(Value);
        for (size_t K = 0; K < Children.size(); ++K)
            Own->GetColumn(Old)->SetIndex(Value);
    }
    Layout.Commit();
}

// =================================================================================================================
// Check boxes and images
// =================================================================================================================

std::string TOrvColumn::DefaultCheckBoxValues() {
    // The text for true stands before the semicolon and the text for false after it;
    // CheckBoxTrueText and CheckBoxFalseText split it the same way.
    return std::string(host::STextTrue) + ";" + host::STextFalse;
}

std::string TOrvColumn::CheckBoxTrueText() const {
    const size_t P = FCheckBoxValues.find(';');
    // "Y;N" gives "Y". Without a semicolon the first 255 characters are the text for true.
    return FCheckBoxValues.substr(0, P == std::string::npos ? 255 : P);
}

std::string TOrvColumn::CheckBoxFalseText() const {
    size_t P = FCheckBoxValues.find(';');
    if (P == std::string::npos) P = 255; // 0-based position of a separator taken as standing at 256
    // "Y;N" gives "N". "Y;" and a short text without a semicolon, such as "Yes", give an empty
    // text; the size test keeps substr from raising when the start lies past the end.
    return P + 1 < FCheckBoxValues.size() ? FCheckBoxValues.substr(P + 1, 255) : std::string();
}

// Needs a bound field, which the callers check first. The grid's ColGetText may change the text
// before it is compared, so the box follows the text as the grid presents it and not the raw field
// value.
std::string TOrvColumn::DisplayedCheckText() const {
    host::TField* Field = GetField();
    std::string Text = Field->GetAsString();
    if (TOrvCustomDBGrid* Grid = GetGrid()) Grid->ColGetText(const_cast<TOrvColumn*>(this), Text, Text, tkEdit);
    return Text;
}

// The comparison ignores case. With a field both questions can be answered no, which is the grayed
// state; without one exactly one of them is answered yes.
bool TOrvColumn::IsCheckBoxValue(bool Value) const {
    if (GetField())
        return host::AnsiCompareText(DisplayedCheckText(), Value ? CheckBoxTrueText() : CheckBoxFalseText()) == 0;
    // Without a field the check box shows the current row's selection.
    TOrvCustomDBGrid* Grid = GetGrid();
    const bool Selected = Grid && GridLinkActive() && Grid->SelectedRows()->GetCurrentRowSelected();
    return Selected == Value;
}

int TOrvColumn::GetCheckBoxImageIndex() const {
    // True is tested first, so two equal texts give 1. The 2 arises only with a field: for "Y;N" a
    // field text of "?" matches neither.
    if (IsCheckBoxValue(true)) return 1;
    if (IsCheckBoxValue(false)) return 0;
    return 2;
}

void TOrvColumn::ToggleCheckBoxValue() {
    TOrvCustomDBGrid* Grid = GetGrid();
    if (!FCheckBox || !Grid) return;
    if (host::TField* Field = GetField()) {
        // A column that may not be modified is left as it is, without an error.
        if (!Grid->CanColumnModify(this)) return;
        // A grayed value toggles to true.
        const bool IsTrue = host::AnsiCompareText(DisplayedCheckText(), CheckBoxTrueText()) == 0;
        std::string Text = IsTrue ? CheckBoxFalseText() : CheckBoxTrueText();
        // The counterpart of ColGetText in DisplayedCheckText: the grid may change the text before
        // it is stored in the field.
        Grid->ColSetText(this, Text, Text);
        Field->SetAsString(Text);
        return;
    }
    // Without a field the box stands for the selection of the current row, the same state that
    // IsCheckBoxValue reads.
    if (GridLinkActive() && !Grid->GetOptions().Contains(dgMultiSelect)) {
        TOrvBookmarkList* Rows = Grid->SelectedRows();
        Rows->SetCurrentRowSelected(!Rows->GetCurrentRowSelected());
    }
}

int TOrvColumn::GetImageIndex() const {
    if (FCheckBox) return GetCheckBoxImageIndex();
    host::TField* Field = GetField();
    if (!Field) return -1;
    if (Field->GetDataType() == host::ftBoolean) return Field->GetAsBoolean() ? 1 : 0;
    // For other fields the text itself is the image number: "7" gives 7 and "abc" gives -1. A
    // number beyond the int range also becomes -1, since cutting it down could hit a valid index
    // by accident.
    const int64_t N = host::StrToIntDef(Field->GetAsString(), -1);
    return (N < INT32_MIN || N > INT32_MAX) ? -1 : static_cast<int>(N);
}

void TOrvColumn::GetCheckBoxImage(host::TBitmap*& Bitmap) const {
    Bitmap = nullptr;
    TOrvCustomDBGrid* Grid = GetGrid();
    if (!Grid) return;
    host::TImageList* Boxes = Grid->CheckBoxesList();
    const int Index = GetCheckBoxImageIndex();
    // Held by a smart pointer while drawing, so an exception frees the bitmap and leaves the
    // caller's pointer null.
    auto Result = std::make_unique<host::TBitmap>(Boxes->GetWidth(), Boxes->GetHeight());
    if (Grid->IsGridThemed()) {
        // The rows are enabled and disabled; the columns follow GetCheckBoxImageIndex, 0
        // unchecked, 1 checked and 2 mixed, so the two orders must be kept alike.
        static const host::TThemedButton States[2][3] = {
            {host::tbCheckBoxUncheckedNormal, host::tbCheckBoxCheckedNormal, host::tbCheckBoxMixedNormal},
            {host::tbCheckBoxUncheckedDisabled, host::tbCheckBoxCheckedDisabled, host::tbCheckBoxMixedDisabled}};
        host::TThemeServices* Themes = host::ThemeServices();
        Themes->DrawElement(Result->GetCanvas(), Themes->GetElementDetails(States[Grid->GetEnabled() ? 0 : 1][Index]),
                            host::Rect(0, 0, Result->GetWidth(), Result->GetHeight()));
    } else if (Grid->GetEnabled()) {
        Boxes->GetBitmap(Index, Result.get());
    } else {
        CopyBlended(*Boxes, Index, Grid->GetFixedColor(), *Result);
    }
    Result->SetTransparentColor(host::clWhite);
    Result->SetTransparent(true);
    // Ownership passes to the caller, who has to delete the bitmap. Without a grid the result is
    // null.
    Bitmap = Result.release();
}

void TOrvColumn::GetImage(int Index, host::TBitmap*& Bitmap) const {
    Bitmap = nullptr;
    TOrvCustomDBGrid* Grid = GetGrid();
    // Turns away the -1 that GetImageIndex gives for a missing or non-numeric value, as well as
    // numbers past the end of the list. The result is then null and there is nothing to free.
    if (!Grid || !FImages || Index < 0 || Index >= FImages->GetCount()) return;
    auto Result = std::make_unique<host::TBitmap>();
    if (Grid->GetEnabled())
        FImages->GetBitmap(Index, Result.get());
    else
        CopyBlended(*FImages, Index, Grid->GetFixedColor(), *Result);
    // The bitmap is made transparent here only if the column names a colour for it; clNone leaves
    // it as the list delivered it.
    if (FTransparentColor != host::clNone) {
        Result->SetTransparentColor(FTransparentColor);
        Result->SetTransparent(true);
    }
    Bitmap = Result.release();
}

} // namespace orv
