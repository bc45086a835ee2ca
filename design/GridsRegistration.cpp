// What the grid brings to the designer, registered in the order the designer shows it.
#include "design/IDEGridsDlg.h"
#include "design/IDELinesDlg.h"
#include "design/OrvDBGridsReg.h"
#include "host/Dialogs.h"
#include "runtime/OrvDBGrids.h"

namespace orv {

using namespace host;

// Gives the grid its design-time menu and tells the designer which editors and categories its
// properties use. The menu methods share one set of indices, so a new entry means changing the
// count, the text and the execution together. Register makes the component known first, then its
// component editor, the property editors and finally the categories. Classes and properties are
// named by plain strings that the C++ compiler does not check, so a renamed property must be
// renamed here as well.
int TOrvDBGridEditor::GetVerbCount() { return 3; }

// Entry 1 is a separator line, and an index outside 0 to 2 gives an empty text.
std::string TOrvDBGridEditor::GetVerb(int Index) {
    switch (Index) {
    case 0: return "Orv-DBGrid Component";
    case 1: return "-";
    case 2: return "Co&lumns Editor...";
    default: return "";
    }
}

// Index 1, the separator, and unknown indices do nothing.
void TOrvDBGridEditor::ExecuteVerb(int Index) {
    if (Index == 0) About();
    else if (Index == 2) Edit();
}

// Opens the editor of the Columns property, whatever the case of the name. Clearing Continue says
// that the search is over; for other properties it is left as the caller set it.
void TOrvDBGridEditor::EditProperty(TPropertyEditor* Prop, bool& Continue) {
    if (Prop != nullptr && SameText(Prop->GetName(), "Columns")) {
        Prop->Edit();
        Continue = false;
    }
}

void TOrvDBGridEditor::About() {
    MessageDlg("Orv-DBGrid Component\nTOrvDBGrid, TOrvDBColumnsDialog\nVersion 7.0", mtInformation, {mbOK}, 0);
}

namespace OrvDBGridsReg {
// Adding a published property usually means two entries: a property editor if the default one will
// not do, and the categories it belongs to.
void Register() {
    RegisterComponents("Data Controls", {"TOrvDBGrid"});
    RegisterComponentEditor("TOrvDBGrid", ComponentEditorOf<TOrvDBGridEditor>());

    // Binds by property type, owning class and property name together, so the editor serves just
    // the grid's Columns.
    RegisterPropertyEditor(TPropertyType::Class("TOrvDBGridColumns"), "TOrvDBGrid", "Columns",
                           PropertyEditorOf<TOrvDBGridColumnsProperty>());
    // The type named is the base grid class that the property refers to, while the owner is
    // TOrvDBGrid.
    RegisterPropertyEditor(TPropertyType::Component("TOrvCustomDBGrid"), "TOrvDBGrid", "MasterGrid",
                           PropertyEditorOf<TOrvDBGridMasterGridProperty>());
    RegisterPropertyEditor(TPropertyType::String(), "TOrvColumn", "FieldName",
                           PropertyEditorOf<TOrvDBGridFieldNameProperty>());
    // Three integer properties on two classes share the image index editor; the class and name
    // given here are what tell them apart.
    RegisterPropertyEditor(TPropertyType::Integer(), "TOrvDBGrid", "FillerIndex",
                           PropertyEditorOf<TOrvDBGridImageIndexProperty>());
    RegisterPropertyEditor(TPropertyType::Integer(), "TOrvColumnTitle", "ImageIndex",
                           PropertyEditorOf<TOrvDBGridImageIndexProperty>());
    RegisterPropertyEditor(TPropertyType::Integer(), "TOrvColumnTitle", "MarkerIndex",
                           PropertyEditorOf<TOrvDBGridImageIndexProperty>());
    // Table of the string properties with their own editor. Header picks the editor: true for
    // Header and HeaderHint of the title, which get TOrvHeaderProperty, false for the rest, which
    // get TOrvStringProperty.
    struct {
        const char* Class;
        const char* Property;
        bool Header;
    } const Strings[] = {
        {"TOrvDBGrid", "Hint", false},          {"TOrvDBGrid", "FillerHint", false},
        {"TOrvDBGrid", "IndicatorHint", false}, {"TOrvColumn", "EditorHint", false},
        {"TOrvColumn", "Hint", false},          {"TOrvColumnTitle", "Hint", false},
        {"TOrvColumnTitle", "Caption", false},  {"TOrvColumnTitle", "Header", true},
        {"TOrvColumnTitle", "HeaderHint", true},
    };
    for (const auto& S : Strings)
        RegisterPropertyEditor(TPropertyType::String(), S.Class, S.Property,
                               S.Header ? PropertyEditorOf<TOrvHeaderProperty>()
                                        : PropertyEditorOf<TOrvStringProperty>());

    // A property may sit in several categories. WidthBase, for example, is listed under Layout,
    // Visual and OrvDBGrid, so removing or renaming it means touching three lists.
    const char* Column = "TOrvColumn";
    RegisterPropertiesInCategory("Database", Column, {"FieldName"});
    RegisterPropertiesInCategory("Help and Hints", Column, {"ToolTips", "ToolTipsWidth"});
    RegisterPropertiesInCategory("Image", Column,
                                 {"Alignment", "CheckBox", "CheckBoxToggle", "CheckBoxValues", "ImageDraw",
                                  "ImageOffsetX", "ImageOffsetY", "Images", "QuickDraw", "Transparent",
                                  "TransparentColor", "VAlignment", "Wallpaper"});
    RegisterPropertiesInCategory("Input", Column, {"ShowEdit"});
    RegisterPropertiesInCategory("Layout", Column, {"WidthBase", "WidthMax", "WidthMin"});
    RegisterPropertiesInCategory("Localizable", Column, {"EditorHint", "PickList", "PickText", "Title"});
    RegisterPropertiesInCategory("Visual", Column, {"Ellipsis", "ShowBlob", "VAlignment", "WidthBase", "WordWrap"});
    // The component's own category repeats much of the lists above but not all of it: FieldName,
    // Alignment, PickList and Title are left out, while Hint, ListOptions, PickOptions and Report
    // appear here alone.
    RegisterPropertiesInCategory("OrvDBGrid", Column,
                                 {"CheckBox",     "CheckBoxToggle",   "CheckBoxValues", "EditorHint", "Ellipsis",
                                  "Hint",         "ImageDraw",        "ImageOffsetX",   "ImageOffsetY", "Images",
                                  "ListOptions",  "PickOptions",      "PickText",       "QuickDraw",  "Report",
                                  "ShowBlob",     "ShowEdit",         "ToolTips",       "ToolTipsWidth",
                                  "Transparent",  "TransparentColor", "VAlignment",     "Wallpaper",  "WidthBase",
                                  "WidthMax",     "WidthMin",         "WordWrap"});

    // Grid categories are registered for TOrvCustomDBGrid, whereas the property editors above are
    // registered for TOrvDBGrid. Keep the two names apart when adding an entry.
    const char* Grid = "TOrvCustomDBGrid";
    // StretchMode is listed again under Visual and OrvDBGrid.
    RegisterPropertiesInCategory("Action", Grid, {"StretchMode"});
    RegisterPropertiesInCategory("Database", Grid, {"Columns", "OrderFields", "OnOrderChanged"});
    RegisterPropertiesInCategory("Image", Grid,
                                 {"FillerIndex", "IndicatorImages", "TitleImages", "TitleMarkers", "OnCalcImageIndex"});
    RegisterPropertiesInCategory("Layout", Grid,
                                 {"GridStyle", "HeaderLinesCount", "IndicatorWidth", "LinesCount", "LinesCountMax",
                                  "LinesCountMin", "StretchWidthMax", "StretchWidthMin", "TitleLinesCount"});
    RegisterPropertiesInCategory("Localizable", Grid, {"FillerHint"});
    RegisterPropertiesInCategory("Visual", Grid,
                                 {"FillerColor", "FixedCols", "FixedStyle", "FixedTheme", "HeaderLinesCount",
                                  "LinesCount", "ScrollBars", "StretchMode", "TitleLinesCount"});
    // Holds the grid's properties, with its events in the next call under the same category name.
    // Columns is absent here and is found under Database.
    RegisterPropertiesInCategory(
        "OrvDBGrid", Grid,
        {"DragRows",        "FillerButton",    "FillerColor",     "FillerHint",         "FillerIndex",
         "FillerPopupMenu", "FixedCols",       "FixedStyle",      "FixedTheme",         "GridStyle",
         "HeaderColor",     "HeaderFont",      "HeaderLinesCount", "HintOptions",       "IndicatorHint",
         "IndicatorImages", "IndicatorPopupMenu", "IndicatorWidth", "LinesCount",       "LinesCountMax",
         "LinesCountMin",   "MasterGrid",      "OrderFields",     "ScrollBars",         "StretchMode",
         "StretchWidthMax", "StretchWidthMin", "TitleImages",     "TitleLinesCount",    "TitleMarkers"});
    // OnCalcImageIndex and OnOrderChanged also appear above, under Image and Database; the other
    // events are listed only here.
    RegisterPropertiesInCategory(
        "OrvDBGrid", Grid,
        {"OnCalcImageIndex", "OnCellHint", "OnColExpand", "OnColGetText", "OnColSetText", "OnColumnMoving",
         "OnColumnResize", "OnColumnScroll", "OnFillerClick", "OnHeaderClick", "OnOrderChanged",
         "OnPaintColumnCell", "OnRowResize", "OnRowSelect"});
}
} // namespace OrvDBGridsReg

} // namespace orv
