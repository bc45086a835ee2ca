// The grid in the host's form streams: the published property tables of TOrvGridStyle and TOrvDBGrid, and the
// grid's defined properties Columns and OrderFields.
#include "host/classes/Filer.h"
#include "host/classes/TypInfo.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// ---------------------------------------------------------------------------------------------------------------
// Identifier tables of the grid's types
// ---------------------------------------------------------------------------------------------------------------

const host::TEnumInfo& OrvDBGridOptionInfo() {
    // A name's position is the option's ordinal, so the list must keep the order of the
    // enumeration. Its 32 names match the 32 bits SetOptions accepts. Being a local static, the
    // table is built on first use and is ready even for code that runs while the library is still
    // loading.
    static const host::TEnumInfo Info("TOrvDBGridOption", {"dgEditing",          "dgAlwaysShowEditor",
                                                           "dgTitles",           "dgIndicator",
                                                           "dgColumnResize",     "dgColLines",
                                                           "dgRowLines",         "dgTabs",
                                                           "dgRowSelect",        "dgAlwaysShowSelection",
                                                           "dgConfirmDelete",    "dgCancelOnExit",
                                                           "dgMultiSelect",      "dgRightMoving",
                                                           "dgTitleButtons",     "dgTitleHeaders",
                                                           "dgTitleWidthOff",    "dgMarkerAutoAlign",
                                                           "dgMarkerAutoSwitch", "dgRowResize",
                                                           "dgRowScroll",        "dgIndicatorMarkOff",
                                                           "dgAllowDeleteOff",   "dgAllowInsertOff",
                                                           "dgMarkerAutoToggle", "dgMarkerAscendOnly",
                                                           "dgAutoUnselectOff",  "dgExtendedSelect",
                                                           "dgInternalSelect",   "dgForceSequence",
                                                           "dgThumbTracking",    "dgHotButtons"});
    return Info;
}

const host::TEnumInfo& FixedStyleInfo() {
    // The last name belongs to the upper limit SetFixedStyle checks against; a new style has to be
    // added in both places.
    static const host::TEnumInfo Info("TFixedStyle", {"fsDefault", "fsSoft", "fsNice", "fsFlat", "fsFine", "fsMild"});
    return Info;
}

const host::TEnumInfo& FixedThemeInfo() {
    // ftTabs, the last name, is also the limit in SetFixedTheme, so the list and that check must
    // grow together.
    static const host::TEnumInfo Info("TFixedTheme", {"ftNone", "ftDefault", "ftButtons", "ftTabs"});
    return Info;
}

const host::TEnumInfo& OrvHintOptionInfo() {
    // The last entry, hoShowDataHints, also fixes the mask in SetHintOptions. An option appended
    // here alone would have a name in the stream but be refused by the setter.
    static const host::TEnumInfo Info("TOrvHintOption", {"hoTitleHints", "hoShowTitleHints", "hoEditorHints",
                                                         "hoShowEditorHints", "hoShowToolTips", "hoKeepShowToolTips",
                                                         "hoAlwaysShowToolTips", "hoDataHints", "hoShowDataHints"});
    return Info;
}

const host::TEnumInfo& VisualStyleInfo() {
    static const host::TEnumInfo Info("TVisualStyle", {"vsCustom", "vsDefault", "vsStandard", "vsXPStyle"});
    return Info;
}

namespace {

const host::TEnumInfo& ScrollStyleInfo() {
    // The order matters beyond the names: SetScrollBars takes ssBoth as the highest valid value.
    static const host::TEnumInfo Info("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return Info;
}
const host::TEnumInfo& AlignInfo() {
    static const host::TEnumInfo Info("TAlign",
                                      {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return Info;
}
const host::TEnumInfo& AnchorsInfo() {
    // Describes the elements of the anchor set, not the set itself, which is why the type name is
    // that of a single anchor.
    static const host::TEnumInfo Info("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
    return Info;
}
const host::TEnumInfo& BiDiModeInfo() {
    static const host::TEnumInfo Info(
        "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
    return Info;
}
const host::TEnumInfo& DragModeInfo() {
    static const host::TEnumInfo Info("TDragMode", {"dmManual", "dmAutomatic"});
    return Info;
}
const host::TEnumInfo& BorderStyleInfo() {
    static const host::TEnumInfo Info("TBorderStyle", {"bsNone", "bsSingle"});
    return Info;
}
const host::TEnumInfo& ImeModeInfo() {
    static const host::TEnumInfo Info("TImeMode",
                                      {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira",
                                       "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"});
    return Info;
}
const host::TEnumInfo& DragKindInfo() {
    static const host::TEnumInfo Info("TDragKind", {"dkDrag", "dkDock"});
    return Info;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Defined properties
// ---------------------------------------------------------------------------------------------------------------

bool TOrvCustomDBGrid::StoreColumns() const {
    // Columns in any other state are not worth storing for their own sake; DefineProperties can
    // still decide to write them when an ancestor differs.
    return FColumns->GetState() == csCustomized;
}

void TOrvCustomDBGrid::DefineProperties(host::TFiler* Filer) {
    host::TCustomGrid::DefineProperties(Filer);
    bool WriteCols = StoreColumns();
    // In an inherited form the columns are compared with those of the ancestor grid. Without an
    // ancestor, or with one of another class, the cast gives null and StoreColumns alone decides.
    if (auto* Ancestor = dynamic_cast<TOrvCustomDBGrid*>(Filer->Ancestor())) {
        const TDBGridColumnsState Mine = FColumns->GetState();
        const TDBGridColumnsState Theirs = Ancestor->FColumns->GetState();
        // Different states always have to be written. If the ancestor is customized and this grid
        // is not, an empty collection goes out, which removes the inherited columns on loading.
        // Two customized grids are written only if their columns differ, and two uncustomized ones
        // not at all.
        WriteCols = Mine != Theirs ||
                    (Mine == csCustomized && !host::CollectionsEqual(FColumns.get(), Ancestor->FColumns.get()));
    }
    // WriteCols governs writing only. The reader is registered in either case, so a stream that
    // contains Columns loads whatever state the grid is in.
    Filer->DefineProperty(
        "Columns", [this](host::TReader* R) { ReadColumns(R); }, [this](host::TWriter* W) { WriteColumns(W); },
        WriteCols);
    // An empty order is left out of the stream. Unlike Columns, the text is not compared with the
    // ancestor's.
    Filer->DefineProperty(
        "OrderFields", [this](host::TReader* R) { ReadOrderFields(R); },
        [this](host::TWriter* W) { WriteOrderFields(W); }, !GetOrderFields().empty());
}

void TOrvCustomDBGrid::ReadColumns(host::TReader* Reader) {
    // The streamed columns replace the present ones, inherited ones included. Clearing here makes
    // an empty streamed collection leave the grid without columns.
    FColumns->Clear();
    Reader->ReadValue(); // the collection marker
    Reader->ReadCollection(FColumns.get());
}

void TOrvCustomDBGrid::WriteColumns(host::TWriter* Writer) {
    if (FColumns->GetState() == csCustomized) {
        Writer->WriteCollection(FColumns.get());
    } else {
        // Writes a collection without items: the marker that ReadColumns consumes, followed at
        // once by the end of the list. Columns the grid holds in an uncustomized state are thus
        // not written, even when another state in the ancestor forces the property out.
        Writer->WriteValue(host::vaCollection);
        Writer->WriteListEnd();
    }
}

// The text is applied through the setter, so that a stream whose OrderFields reaches the grid as this defined
// property restores the order exactly as the published property's setter would.
void TOrvCustomDBGrid::ReadOrderFields(host::TReader* Reader) {
    SetOrderFields(Reader->ReadString());
}

void TOrvCustomDBGrid::WriteOrderFields(host::TWriter* Writer) {
    // Must stay the counterpart of ReadOrderFields: one string, in the form SetOrderFields
    // accepts.
    Writer->WriteString(GetOrderFields());
}

// ---------------------------------------------------------------------------------------------------------------
// Published tables
// ---------------------------------------------------------------------------------------------------------------

HOST_PUBLISHED(TOrvGridStyle, TPersistent, P) {
    using S = TOrvGridStyle;
    // The four spacing values share one stored test, so they are kept or left out together.
    P.Int("DataRowSpace", &S::GetDataRowSpace, &S::SetDataRowSpace).Stored(&S::IsStyleStored);
    P.Int("HeaderRowSpace", &S::GetHeaderRowSpace, &S::SetHeaderRowSpace).Stored(&S::IsStyleStored);
    P.Int("TitleColMargin", &S::GetTitleColMargin, &S::SetTitleColMargin).Stored(&S::IsStyleStored);
    P.Int("TitleRowSpace", &S::GetTitleRowSpace, &S::SetTitleRowSpace).Stored(&S::IsStyleStored);
    // Has neither a default nor a stored test, unlike the spacings above, so the style itself is
    // not made to depend on IsStyleStored.
    P.Enum("VisualStyle", &S::GetVisualStyle, &S::SetVisualStyle, VisualStyleInfo());
}

// Gives the published class below its registered parent. The properties are published only by
// TOrvDBGrid, so another descendant can choose its own set.
HOST_REGISTER_CLASS(TOrvCustomDBGrid, TCustomGrid)

HOST_PUBLISHED(TOrvDBGrid, TOrvCustomDBGrid, P) {
    using G = TOrvDBGrid;
    // The control's bounds, as every control writes them first.
    P.Int("Left", &G::GetLeft, &G::SetLeft);
    P.Int("Top", &G::GetTop, &G::SetTop);
    P.Int("Width", &G::GetWidth, &G::SetWidth);
    P.Int("Height", &G::GetHeight, &G::SetHeight);
    // A value equal to its Default is left out of the stream, and loading then relies on what the
    // constructor set. Each Default in this table therefore has to match the constructed state;
    // change one and the other must follow.
    P.Enum("Align", &G::GetAlign, &G::SetAlign, AlignInfo()).Default(host::alNone);
    P.Set("Anchors", &G::GetAnchors, &G::SetAnchors, AnchorsInfo()).Default(host::TAnchors{host::akLeft, host::akTop});
    // While the grid takes the reading direction from its parent, the value is not its own and is
    // not stored. Color, Ctl3D, Font and ShowHint follow the same pattern with their own parent
    // flags.
    P.Enum("BiDiMode", &G::GetBiDiMode, &G::SetBiDiMode, BiDiModeInfo()).Stored([](const G& g) {
        return !g.GetParentBiDiMode();
    });
    P.Enum("BorderStyle", &G::GetBorderStyle, &G::SetBorderStyle, BorderStyleInfo()).Default(host::bsSingle);
    // Both conditions apply: the colour is written only if it is the grid's own and is not
    // clWindow.
    P.Int("Color", &G::GetColor, &G::SetColor)
        .Default(host::clWindow)
        .Idents(host::ColorIdents())
        .Stored([](const G& g) { return !g.GetParentColor(); });
    // Published for access by name only. DefineProperties writes the columns under the same name,
    // and storing them here too would put them in the stream twice.
    P.Object("Columns", &G::GetColumns).Stored(false);
    P.Object("Constraints", &G::GetConstraints);
    P.Bool("Ctl3D", &G::GetCtl3D, &G::SetCtl3D).Stored([](const G& g) { return !g.GetParentCtl3D(); });
    P.Component("DataSource", &G::GetDataSource, &G::SetDataSource);
    // True is the value the constructor gives FDefaultDrawing. The base grid's own default drawing
    // is switched off there, because this grid paints its cells itself.
    P.Bool("DefaultDrawing", &G::GetDefaultDrawing, &G::SetDefaultDrawing).Default(true);
    P.Int("DragCursor", &G::GetDragCursor, &G::SetDragCursor).Default(host::crDrag);
    P.Enum("DragKind", &G::GetDragKind, &G::SetDragKind, DragKindInfo()).Default(host::dkDrag);
    P.Enum("DragMode", &G::GetDragMode, &G::SetDragMode, DragModeInfo()).Default(host::dmManual);
    P.Bool("DragRows", &G::GetDragRows, &G::SetDragRows).Default(false);
    P.Bool("Enabled", &G::GetEnabled, &G::SetEnabled).Default(true);
    P.Bool("FillerButton", &G::GetFillerButton, &G::SetFillerButton).Default(true);
    // No fixed default would fit, since the colour follows FixedColor until it is set; a stored
    // test decides instead.
    P.Int("FillerColor", &G::GetFillerColor, &G::SetFillerColor)
        .Idents(host::ColorIdents())
        .Stored(&G::IsFillerColorStored);
    P.String("FillerHint", &G::GetFillerHint, &G::SetFillerHint);
    P.Int("FillerIndex", &G::GetFillerIndex, &G::SetFillerIndex).Default(-7);
    P.Component("FillerPopupMenu", &G::GetFillerPopupMenu, &G::SetFillerPopupMenu);
    // Comes after FillerColor and before HeaderColor. Either order works on loading: a filler
    // colour already set keeps its value when FixedColor arrives, and a header colour that follows
    // replaces the one taken from it.
    P.Int("FixedColor", &G::GetFixedColor, &G::SetFixedColor).Default(host::clBtnFace).Idents(host::ColorIdents());
    P.Int("FixedCols", &G::GetFixedCols, &G::SetFixedCols).Default(0);
    P.Enum("FixedStyle", &G::GetFixedStyle, &G::SetFixedStyle, FixedStyleInfo()).Default(fsDefault);
    P.Enum("FixedTheme", &G::GetFixedTheme, &G::SetFixedTheme, FixedThemeInfo()).Default(ftDefault);
    P.Object("Font", &G::GetFont).Stored([](const G& g) { return !g.GetParentFont(); });
    P.Object("GridStyle", &G::GetGridStyle);
    // Like FillerColor, this follows FixedColor until it is set, so a stored test takes the place
    // of a default.
    P.Int("HeaderColor", &G::GetHeaderColor, &G::SetHeaderColor)
        .Idents(host::ColorIdents())
        .Stored(&G::IsHeaderColorStored);
    P.Object("HeaderFont", &G::GetHeaderFont);
    P.Int("HeaderLinesCount", &G::GetHeaderLinesCount, &G::SetHeaderLinesCount).Default(1);
    P.String("Hint", &G::GetHint, &G::SetHint);
    // Uses the same constant as the constructor, so the two cannot drift apart.
    P.Set("HintOptions", &G::GetHintOptions, &G::SetHintOptions, OrvHintOptionInfo()).Default(OrvDefaultHintOptions);
    P.Enum("ImeMode", &G::GetImeMode, &G::SetImeMode, ImeModeInfo()).Default(host::imDontCare);
    P.String("ImeName", &G::GetImeName, &G::SetImeName);
    P.String("IndicatorHint", &G::GetIndicatorHint, &G::SetIndicatorHint);
    P.Component("IndicatorImages", &G::GetIndicatorImages, &G::SetIndicatorImages);
    P.Component("IndicatorPopupMenu", &G::GetIndicatorPopupMenu, &G::SetIndicatorPopupMenu);
    // 11 is the constructor's value and also the minimum in SetIndicatorWidth; all three places
    // have to change together.
    P.Int("IndicatorWidth", &G::GetIndicatorWidth, &G::SetIndicatorWidth).Default(11);
    P.Int("LinesCount", &G::GetLinesCount, &G::SetLinesCount).Default(1);
    P.Int("LinesCountMax", &G::GetLinesCountMax, &G::SetLinesCountMax).Default(-1);
    P.Int("LinesCountMin", &G::GetLinesCountMin, &G::SetLinesCountMin).Default(1);
    P.Component("MasterGrid", &G::GetMasterGrid, &G::SetMasterGrid);
    P.Set("Options", &G::GetOptions, &G::SetOptions, OrvDBGridOptionInfo()).Default(OrvDBGridDefaultOptions);
    // Not stored here because DefineProperties writes the text itself. Both ways of reading it end
    // in SetOrderFields.
    P.String("OrderFields", &G::GetOrderFields, &G::SetOrderFields).Stored(false);
    P.Bool("ParentBiDiMode", &G::GetParentBiDiMode, &G::SetParentBiDiMode).Default(true);
    // False because the constructor gives the grid clWindow as a colour of its own.
    P.Bool("ParentColor", &G::GetParentColor, &G::SetParentColor).Default(false);
    P.Bool("ParentCtl3D", &G::GetParentCtl3D, &G::SetParentCtl3D).Default(true);
    P.Bool("ParentFont", &G::GetParentFont, &G::SetParentFont).Default(true);
    P.Bool("ParentShowHint", &G::GetParentShowHint, &G::SetParentShowHint).Default(true);
    P.Component("PopupMenu", &G::GetPopupMenu, &G::SetPopupMenu);
    P.Bool("ReadOnly", &G::GetReadOnly, &G::SetReadOnly).Default(false);
    // The default is that of FScrollBars. The base grid's setting differs from it, as the
    // constructor gives the base only the horizontal bar.
    P.Enum("ScrollBars", &G::GetScrollBars, &G::SetScrollBars, ScrollStyleInfo()).Default(host::ssBoth);
    P.Bool("ShowHint", &G::GetShowHint, &G::SetShowHint).Stored([](const G& g) { return !g.GetParentShowHint(); });
    P.Bool("StretchMode", &G::GetStretchMode, &G::SetStretchMode).Default(false);
    P.Int("StretchWidthMax", &G::GetStretchWidthMax, &G::SetStretchWidthMax).Default(-1);
    P.Int("StretchWidthMin", &G::GetStretchWidthMin, &G::SetStretchWidthMin).Default(-1);
    P.Int("TabOrder", &G::GetTabOrder, &G::SetTabOrder).Default(-1);
    P.Bool("TabStop", &G::GetTabStop, &G::SetTabStop).Default(true);
    // Like HeaderFont, it has no parent flag of its own and so no stored test. A change to either
    // font outside loading turns ParentFont off, unless the change is itself the copy of the
    // parent's font.
    P.Object("TitleFont", &G::GetTitleFont);
    P.Component("TitleImages", &G::GetTitleImages, &G::SetTitleImages);
    P.Int("TitleLinesCount", &G::GetTitleLinesCount, &G::SetTitleLinesCount).Default(1);
    P.Component("TitleMarkers", &G::GetTitleMarkers, &G::SetTitleMarkers);
    P.Bool("Visible", &G::GetVisible, &G::SetVisible).Default(true);
    // Events are registered by name alone, with no member pointer beside them, so the compiler
    // does not catch a misspelt entry. A new event has to be added to this list by hand.
    for (const char* Event :
         {"OnCalcImageIndex", "OnCellClick",    "OnCellHint",        "OnColEnter",    "OnColExit",
          "OnColExpand",      "OnColGetText",   "OnColSetText",      "OnColumnMoved", "OnColumnMoving",
          "OnColumnResize",   "OnColumnScroll", "OnDblClick",        "OnDragDrop",    "OnDragOver",
          "OnDrawColumnCell", "OnDrawDataCell", "OnEditButtonClick", "OnEndDock",     "OnEndDrag",
          "OnEnter",          "OnExit",         "OnFillerClick",     "OnHeaderClick", "OnIndicatorClick",
          "OnKeyDown",        "OnKeyPress",     "OnKeyUp",           "OnMouseDown",   "OnMouseMove",
          "OnMouseUp",        "OnOrderChanged", "OnPaintColumnCell", "OnRowResize",   "OnRowSelect",
          "OnStartDock",      "OnStartDrag",    "OnTitleClick"})
        P.Event(Event);
}

void RegisterOrvDBGridClasses() {
    // The tables register themselves when the library loads; naming them here keeps the linker from dropping them
    // in static builds.
    (void)host::GetClass("TOrvDBGrid");
    (void)host::GetClass("TOrvGridStyle");
}

} // namespace orv
