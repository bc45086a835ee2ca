// Published properties of the title, the column, the collection and the wrapper, in declaration order, with their
// defaults and stored rules: what the form stream and the column stream carry.
#include "runtime/columns/OrvColumns.h"

#include "host/Controls.h"
#include "host/ImgList.h"
#include "host/Menus.h"

namespace orv {

namespace {

// The strings are what a saved form holds, and with no values beside them each is tied to its
// enumerator by position alone. Insert a name in the middle and every later one shifts, so
// taCenter must stay third, as in the enum. The function-local static is built on first use, so
// the tables below can ask for it while they register at load, whatever the order of
// initialisation. The other name lists here work the same way.
const host::TEnumInfo& AlignmentInfo() {
    static const host::TEnumInfo Info("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return Info;
}
const host::TEnumInfo& MarkerInfo() {
    static const host::TEnumInfo Info("TMarker", {"tmNone", "tmAscend", "tmDescend"});
    return Info;
}
// Position 2, tvCenter, is the default of both VAlignment properties below, while a zero value
// would read as tvTopJustify. The default therefore has to be set by the objects themselves.
const host::TEnumInfo& VAlignmentInfo() {
    static const host::TEnumInfo Info("TVAlignment", {"tvTopJustify", "tvBottomJustify", "tvCenter"});
    return Info;
}
const host::TEnumInfo& ButtonStyleInfo() {
    static const host::TEnumInfo Info("TColumnButtonStyle", {"cbsAuto", "cbsEllipsis", "cbsNone"});
    return Info;
}
// ctOnCellClick, at position 2, is the default for a column, so an unset zero value would mean
// ctCustomToggle instead.
const host::TEnumInfo& CheckBoxToggleInfo() {
    static const host::TEnumInfo Info("TCheckBoxToggle",
                                      {"ctCustomToggle", "ctKeyPressOnly", "ctOnCellClick", "ctSelectClick"});
    return Info;
}
const host::TEnumInfo& ImageDrawInfo() {
    static const host::TEnumInfo Info("TImageDraw", {"idAlignment", "idOpposite", "idCenter", "idScaled", "idStretch",
                                                     "idTileCell", "idTileGrid", "idTileCol", "idTileRow"});
    return Info;
}
const host::TEnumInfo& ToolTipsWidthInfo() {
    static const host::TEnumInfo Info("TToolTipsWidth", {"ttAutoWidth", "ttFixedWidth"});
    return Info;
}
// These names label the members of a set, not a single value. The default of ListOptions is
// positions 1 and 2, which leaves loAutoDropDown at 0 switched off.
const host::TEnumInfo& ListOptionInfo() {
    static const host::TEnumInfo Info("TOrvListOption", {"loAutoDropDown", "loSelectNextValue", "loAllowClearValue"});
    return Info;
}
const host::TEnumInfo& PickOptionInfo() {
    static const host::TEnumInfo Info("TOrvPickOption", {"poDropDownList", "poListItemsOnly", "poSelectPickText",
                                                         "poStoreItemIndex", "poAcceptPickList", "poAcceptItemIndex"});
    return Info;
}

// Twelve names in enum order, from imDisable at 0 to imHanguel at 11. ImeMode has no fixed default
// among them; the column's IsImeModeStored decides whether one is written.
const host::TEnumInfo& ImeModeInfo() {
    static const host::TEnumInfo Info("TImeMode",
                                      {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira",
                                       "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"});
    return Info;
}

} // namespace

// Three kinds of rule decide what is written: Default leaves out a value equal to the constant,
// Stored with a method asks the object at write time, and Stored(false) keeps the property out
// altogether. A Default does not set anything, so it must equal what a newly made title holds;
// otherwise a value left out on saving comes back different on loading.
HOST_PUBLISHED(TOrvColumnTitle, host::TPersistent, P) {
    P.Enum("Alignment", &TOrvColumnTitle::GetAlignment, &TOrvColumnTitle::SetAlignment, AlignmentInfo())
        .Stored(&TOrvColumnTitle::IsAlignmentStored);
    P.Bool("AutoToggle", &TOrvColumnTitle::GetAutoToggle, &TOrvColumnTitle::SetAutoToggle).Default(true);
    P.Bool("Button", &TOrvColumnTitle::GetButton, &TOrvColumnTitle::SetButton).Default(true);
    P.String("Caption", &TOrvColumnTitle::GetCaption, &TOrvColumnTitle::SetCaption)
        .Stored(&TOrvColumnTitle::IsCaptionStored);
    P.Int("Color", &TOrvColumnTitle::GetColor, &TOrvColumnTitle::SetColor)
        .Idents(host::ColorIdents())
        .Stored(&TOrvColumnTitle::IsColorStored);
    P.Bool("Ellipsis", &TOrvColumnTitle::GetEllipsis, &TOrvColumnTitle::SetEllipsis).Default(true);
    // There is no setter: the stream fills in the font the title already owns. IsFontStored guards
    // the whole nested object, not its single properties.
    P.Object("Font", &TOrvColumnTitle::GetFont).Stored(&TOrvColumnTitle::IsFontStored);
    P.String("Header", &TOrvColumnTitle::GetHeader, &TOrvColumnTitle::SetHeader);
    P.String("HeaderHint", &TOrvColumnTitle::GetHeaderHint, &TOrvColumnTitle::SetHeaderHint);
    P.String("Hint", &TOrvColumnTitle::GetHint, &TOrvColumnTitle::SetHint);
    // -1 is the value left out, so index 0 is an ordinary one and does get written.
    P.Int("ImageIndex", &TOrvColumnTitle::GetImageIndex, &TOrvColumnTitle::SetImageIndex).Default(-1);
    P.Enum("Marker", &TOrvColumnTitle::GetMarker, &TOrvColumnTitle::SetMarker, MarkerInfo()).Default(tmNone);
    // UpdateMarkers sets indexes from 0 up, which keeps -1 apart from them. With
    // dgMarkerAutoToggle, for example, the second column in the order (P = 1) gets 2 * 1 + 2 = 4
    // when ascending and 5 when descending.
    P.Int("MarkerIndex", &TOrvColumnTitle::GetMarkerIndex, &TOrvColumnTitle::SetMarkerIndex).Default(-1);
    // Can be read and set by name, but is not saved with the title.
    P.Int("OrderIndex", &TOrvColumnTitle::GetOrderIndex, &TOrvColumnTitle::SetOrderIndex).Stored(false);
    P.Component("PopupMenu", &TOrvColumnTitle::GetPopupMenu, &TOrvColumnTitle::SetPopupMenu);
    P.Enum("VAlignment", &TOrvColumnTitle::GetVAlignment, &TOrvColumnTitle::SetVAlignment, VAlignmentInfo())
        .Default(tvCenter);
    P.Bool("WordWrap", &TOrvColumnTitle::GetWordWrap, &TOrvColumnTitle::SetWordWrap).Default(true);
}

// The same rules as for the title apply, and each Default has to match the state of a new column.
// Renaming a property here makes forms saved under the old name unreadable for it.
HOST_PUBLISHED(TOrvColumn, host::TCollectionItem, P) {
    P.Enum("Alignment", &TOrvColumn::GetAlignment, &TOrvColumn::SetAlignment, AlignmentInfo())
        .Stored(&TOrvColumn::IsAlignmentStored);
    P.Bool("AutoNumber", &TOrvColumn::GetAutoNumber, &TOrvColumn::SetAutoNumber).Default(false);
    P.Enum("ButtonStyle", &TOrvColumn::GetButtonStyle, &TOrvColumn::SetButtonStyle, ButtonStyleInfo()).Default(cbsAuto);
    P.Bool("CheckBox", &TOrvColumn::GetCheckBox, &TOrvColumn::SetCheckBox).Default(false);
    P.Enum("CheckBoxToggle", &TOrvColumn::GetCheckBoxToggle, &TOrvColumn::SetCheckBoxToggle, CheckBoxToggleInfo())
        .Default(ctOnCellClick);
    // No constant can stand for the default here, so the column itself says whether its text is
    // worth saving.
    P.String("CheckBoxValues", &TOrvColumn::GetCheckBoxValues, &TOrvColumn::SetCheckBoxValues)
        .Stored(&TOrvColumn::IsCheckBoxValuesStored);
    P.Int("Color", &TOrvColumn::GetColor, &TOrvColumn::SetColor)
        .Idents(host::ColorIdents())
        .Stored(&TOrvColumn::IsColorStored);
    // A column with 7 rows writes nothing, one with 8 writes the number.
    P.Int("DropDownRows", &TOrvColumn::GetDropDownRows, &TOrvColumn::SetDropDownRows).Default(7);
    P.String("EditorHint", &TOrvColumn::GetEditorHint, &TOrvColumn::SetEditorHint);
    P.Bool("Ellipsis", &TOrvColumn::GetEllipsis, &TOrvColumn::SetEllipsis).Default(true);
    // The own flag, as for Visible: the read value is false for any column whose field is not bound (a closed
    // dataset), which would bring object columns back collapsed.
    P.Bool("Expanded", &TOrvColumn::GetOwnExpanded, &TOrvColumn::SetExpanded).Default(true);
    P.String("FieldName", &TOrvColumn::GetFieldName, &TOrvColumn::SetFieldName);
    P.Object("Font", &TOrvColumn::GetFont).Stored(&TOrvColumn::IsFontStored);
    P.String("Hint", &TOrvColumn::GetHint, &TOrvColumn::SetHint);
    P.Enum("ImageDraw", &TOrvColumn::GetImageDraw, &TOrvColumn::SetImageDraw, ImageDrawInfo()).Default(idCenter);
    P.Int("ImageOffsetX", &TOrvColumn::GetImageOffsetX, &TOrvColumn::SetImageOffsetX).Default(0);
    P.Int("ImageOffsetY", &TOrvColumn::GetImageOffsetY, &TOrvColumn::SetImageOffsetY).Default(0);
    // A reference to another component, unlike PickList or Title, whose contents are saved inside
    // the column.
    P.Component("Images", &TOrvColumn::GetImages, &TOrvColumn::SetImages);
    P.Enum("ImeMode", &TOrvColumn::GetImeMode, &TOrvColumn::SetImeMode, ImeModeInfo())
        .Stored(&TOrvColumn::IsImeModeStored);
    P.String("ImeName", &TOrvColumn::GetImeName, &TOrvColumn::SetImeName).Stored(&TOrvColumn::IsImeNameStored);
    // The set is compared as a whole. Clearing both options gives an empty set, which differs from
    // the default and so is written.
    P.Set("ListOptions", &TOrvColumn::GetListOptions, &TOrvColumn::SetListOptions, ListOptionInfo())
        .Default(TOrvListOptions{loSelectNextValue, loAllowClearValue});
    P.Object("PickList", &TOrvColumn::GetPickList);
    P.Set("PickOptions", &TOrvColumn::GetPickOptions, &TOrvColumn::SetPickOptions, PickOptionInfo())
        .Default(TOrvPickOptions{poSelectPickText, poAcceptPickList});
    P.Object("PickText", &TOrvColumn::GetPickText);
    P.Component("PopupMenu", &TOrvColumn::GetPopupMenu, &TOrvColumn::SetPopupMenu);
    P.Bool("QuickDraw", &TOrvColumn::GetQuickDraw, &TOrvColumn::SetQuickDraw).Default(true);
    P.Bool("ReadOnly", &TOrvColumn::GetReadOnly, &TOrvColumn::SetReadOnly).Stored(&TOrvColumn::IsReadOnlyStored);
    P.Bool("ShowBlob", &TOrvColumn::GetShowBlob, &TOrvColumn::SetShowBlob).Default(true);
    P.Bool("ShowEdit", &TOrvColumn::GetShowEdit, &TOrvColumn::SetShowEdit).Default(true);
    P.Bool("SuppressRTL", &TOrvColumn::GetSuppressRTL, &TOrvColumn::SetSuppressRTL).Default(false);
    // Nests the title's table inside the column's, which is how names such as Title.Caption arise.
    // With no setter, the column's existing title is filled in place.
    P.Object("Title", &TOrvColumn::GetTitle);
    P.Bool("ToolTips", &TOrvColumn::GetToolTips, &TOrvColumn::SetToolTips).Default(true);
    P.Enum("ToolTipsWidth", &TOrvColumn::GetToolTipsWidth, &TOrvColumn::SetToolTipsWidth, ToolTipsWidthInfo())
        .Default(ttAutoWidth);
    P.Bool("Transparent", &TOrvColumn::GetTransparent, &TOrvColumn::SetTransparent).Default(false);
    P.Int("TransparentColor", &TOrvColumn::GetTransparentColor, &TOrvColumn::SetTransparentColor)
        .Idents(host::ColorIdents())
        .Default(host::clNone);
    P.Enum("VAlignment", &TOrvColumn::GetVAlignment, &TOrvColumn::SetVAlignment, VAlignmentInfo()).Default(tvCenter);
    // The own flag, not the one inherited from a hidden parent: a hidden object column written with its
    // children's inherited state would come back with them hidden for good. Always written (no default).
    P.Bool("Visible", &TOrvColumn::GetOwnVisible, &TOrvColumn::SetVisible);
    P.Bool("Wallpaper", &TOrvColumn::GetWallpaper, &TOrvColumn::SetWallpaper).Default(false);
    // Width stands ahead of WidthMax and WidthMin, so when values are applied in this order its
    // setter runs before the saved limits arrive. Keep that in mind when changing any of the three
    // setters.
    P.Int("Width", &TOrvColumn::GetWidth, &TOrvColumn::SetWidth).Stored(&TOrvColumn::IsWidthStored);
    P.Int("WidthBase", &TOrvColumn::GetWidthBase, &TOrvColumn::SetWidthBase).Stored(false);
    // -1 is the unsaved value for both limits, so a limit of 0 is written as such.
    P.Int("WidthMax", &TOrvColumn::GetWidthMax, &TOrvColumn::SetWidthMax).Default(-1);
    P.Int("WidthMin", &TOrvColumn::GetWidthMin, &TOrvColumn::SetWidthMin).Default(-1);
    P.Bool("WordWrap", &TOrvColumn::GetWordWrap, &TOrvColumn::SetWordWrap).Default(true);
}

// Registers the collection under its base class with no properties of its own.
HOST_REGISTER_CLASS(TOrvDBGridColumns, host::TCollection)

HOST_PUBLISHED(TColumnsWrapper, host::TComponent, P) {
    // Placed ahead of OrderFields so that, read in this order, the columns are there before the
    // list of order fields is applied.
    P.Object("Columns", &TColumnsWrapper::GetColumns);
    P.String("OrderFields", &TColumnsWrapper::GetOrderFields, &TColumnsWrapper::SetOrderFields);
}

// Calling this registers nothing by itself; what counts is that the flags are named. The font
// tables further down need no line here, since they belong to the same source and are linked in
// along with it.
void RegisterColumnClasses() {
    // The tables register themselves when this source is loaded; naming them here keeps the linker from
    // dropping them from a static build.
    (void)HostRegistered_TOrvColumnTitle;
    (void)HostRegistered_TOrvColumn;
    (void)HostRegistered_TOrvDBGridColumns;
    (void)HostRegistered_TColumnsWrapper;
}

} // namespace orv

// ---- fonts ------------------------------------------------------------------------------------------------------
// Column and title fonts stream as nested properties ("Title.Font.Height"). Registering a class twice keeps the
// first registration, so a table the graphics library publishes for TFont takes precedence over this one.
namespace host {

namespace {

const TEnumInfo& FontPitchInfo() {
    static const TEnumInfo Info("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
    return Info;
}
const TEnumInfo& FontStyleInfo() {
    static const TEnumInfo Info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return Info;
}
// Pairs the Windows character set numbers with their names, one name for each number. The numbers
// have gaps, which is why this is a map and not a list by position like the enums above.
const TIdentMap& CharsetIdents() {
    static const TIdentMap Map{
        {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
        {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
        {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
        {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
        {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
        {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
        {255, "OEM_CHARSET"},
    };
    return Map;
}

} // namespace

// TFont's table names this class as its base, so it is registered too, though it publishes nothing
// itself.
HOST_REGISTER_CLASS(TGraphicsObject, TPersistent)

HOST_PUBLISHED(TFont, TGraphicsObject, P) {
    // Charset, Color, Height and Style have no default, so a font that is saved at all carries
    // them in full, not just its differences from the grid's font.
    P.Int("Charset", &TFont::GetCharset, &TFont::SetCharset).Idents(CharsetIdents());
    P.Int("Color", &TFont::GetColor, &TFont::SetColor).Idents(host::ColorIdents());
    P.Int("Height", &TFont::GetHeight, &TFont::SetHeight);
    P.String("Name", &TFont::GetName, &TFont::SetName);
    P.Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch, FontPitchInfo()).Default(fpDefault);
    // Height already carries the size in the stream. Saving Size as well would give two properties
    // setting the same thing on loading, the later one winning.
    P.Int("Size", &TFont::GetSize, &TFont::SetSize).Stored(false);
    P.Set("Style", &TFont::GetStyle, &TFont::SetStyle, FontStyleInfo());
}

} // namespace host
