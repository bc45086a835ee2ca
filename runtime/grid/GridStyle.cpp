// TOrvGridStyle: the grid's extra spacing and its presets.
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

struct TStyleSpaces {
    int DataRow, HeaderRow, TitleColMargin, TitleRow;
};
constexpr TStyleSpaces StandardSpaces{3, 4, 0, 4};
constexpr TStyleSpaces XPSpaces{4, 8, 1, 8};

} // namespace

TOrvGridStyle::TOrvGridStyle(TOrvCustomDBGrid* AGrid) : FGrid(AGrid) {}

void TOrvGridStyle::Assign(host::TPersistent* Source) {
    auto* Src = dynamic_cast<TOrvGridStyle*>(Source);
    if (Src == nullptr) {
        host::TPersistent::Assign(Source);
        return;
    }
    // The spaces first (each makes the style custom), then the style, which re-applies a preset when not custom.
    FDataRowSpace = Src->FDataRowSpace;
    FHeaderRowSpace = Src->FHeaderRowSpace;
    FTitleColMargin = Src->FTitleColMargin;
    FTitleRowSpace = Src->FTitleRowSpace;
    FVisualStyle = vsCustom;
    if (Src->FVisualStyle != vsCustom)
        SetVisualStyle(Src->FVisualStyle);
    else
        StyleChanged();
}

// A space is extra room: a negative one becomes 0 (it could squeeze a row to nothing).
void TOrvGridStyle::SetSpace(int& Field, int Value) {
    if (Value < 0) Value = 0;
    if (Field == Value) return;
    Field = Value;
    FVisualStyle = vsCustom;
    StyleChanged();
}

void TOrvGridStyle::SetDataRowSpace(int Value) {
    SetSpace(FDataRowSpace, Value);
}
void TOrvGridStyle::SetHeaderRowSpace(int Value) {
    SetSpace(FHeaderRowSpace, Value);
}
void TOrvGridStyle::SetTitleColMargin(int Value) {
    SetSpace(FTitleColMargin, Value);
}
void TOrvGridStyle::SetTitleRowSpace(int Value) {
    SetSpace(FTitleRowSpace, Value);
}

void TOrvGridStyle::SetVisualStyle(TVisualStyle Value) {
    CheckOrdinalProperty("VisualStyle", Value, vsXPStyle);
    if (Value == FVisualStyle && Value != vsDefault) return;
    FVisualStyle = Value;
    TVisualStyle Preset = Value;
    if (Preset == vsDefault) Preset = (FGrid != nullptr && FGrid->IsGridThemed()) ? vsXPStyle : vsStandard;
    if (Preset == vsCustom) return;
    const TStyleSpaces& S = Preset == vsXPStyle ? XPSpaces : StandardSpaces;
    FDataRowSpace = S.DataRow;
    FHeaderRowSpace = S.HeaderRow;
    FTitleColMargin = S.TitleColMargin;
    FTitleRowSpace = S.TitleRow;
    StyleChanged();
}

void TOrvGridStyle::StyleChanged() {
    if (FGrid != nullptr) FGrid->LayoutChanged();
}

} // namespace orv
