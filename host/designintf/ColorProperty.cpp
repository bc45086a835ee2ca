// Colour properties: colour names or "$00BBGGRR" as text, every named and system colour as the value list, each
// drawn with a swatch of its colour.
#include <algorithm>

#include "host/DesignIntf.h"

namespace host {

namespace {
// The swatch is a square as high as the row, less a margin; the text follows it.
int SwatchWidth(const TRect& R) { return std::max(0, R.Height() - 2); }

bool ColorOfText(const std::string& Value, TColor& Color) {
    try {
        Color = StringToColor(Value);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}
} // namespace

TPropertyAttributes TColorProperty::GetAttributes() { return {paMultiSelect, paValueList, paRevertable}; }

std::string TColorProperty::GetValue() { return ColorToString(static_cast<TColor>(GetOrdValue())); }

void TColorProperty::SetValue(const std::string& Value) {
    TColor Color = 0;
    if (!ColorOfText(Value, Color))
        throw EPropertyError("'" + Value + "' is not a colour (a name such as clRed, $00BBGGRR or a number) for " +
                             GetName());
    SetOrdValue(static_cast<int64_t>(Color));
}

void TColorProperty::GetValues(const TGetStrProc& Proc) {
    for (const TIdentMapEntry& E : ColorIdents().Entries()) Proc(E.Name);
}

void TColorProperty::ListMeasureWidth(const std::string&, TCanvas* ACanvas, int& AWidth) {
    const int H = ACanvas != nullptr ? ACanvas->TextHeight("Wg") : 13;
    AWidth += H + 4;
}

void TColorProperty::ListMeasureHeight(const std::string&, TCanvas*, int&) {}

void TColorProperty::ListDrawValue(const std::string& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
    if (ACanvas == nullptr) return;
    TColor Color = 0;
    const int W = SwatchWidth(ARect);
    if (!ColorOfText(Value, Color) || W < 4 || ARect.Width() < W + 4) {
        DefaultPropertyListDrawValue(Value, ACanvas, ARect, ASelected);
        return;
    }
    const TColor Brush = ACanvas->GetBrush()->GetColor();
    const TRect Swatch = Rect(ARect.Left + 1, ARect.Top + 1, ARect.Left + 1 + W, ARect.Bottom - 1);
    // clNone and clDefault have no colour of their own: they show as the background they leave.
    ACanvas->GetBrush()->SetColor(Color == clNone || Color == clDefault ? Brush : Color);
    ACanvas->FillRect(Swatch);
    ACanvas->GetBrush()->SetColor(clBlack);
    ACanvas->FrameRect(Swatch);
    ACanvas->GetBrush()->SetColor(Brush);
    DefaultPropertyListDrawValue(Value, ACanvas, Rect(Swatch.Right + 3, ARect.Top, ARect.Right, ARect.Bottom),
                                 ASelected);
}

void TColorProperty::PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool) {
    DefaultPropertyDrawName(this, ACanvas, ARect);
}

void TColorProperty::PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
    PropertyDrawValueAsListItem(this, this, ACanvas, ARect, ASelected);
}

} // namespace host
