// Fonts, brushes and pens: properties, change notification and the font handle's identity.
#include <algorithm>
#include <climits>

#include "host/Graphics.h"
#include "host/graphics/Graphics_p.h"

namespace host {

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// --- TFont ------------------------------------------------------------------------------------------------------

TFont::TFont() : FName("MS Sans Serif") {}
TFont::~TFont() = default;

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this) return;
        FName = f->FName;
        FHeight = f->FHeight;
        FStyle = f->FStyle;
        FColor = f->FColor;
        FPitch = f->FPitch;
        FCharset = f->FCharset;
        FPixelsPerInch = f->FPixelsPerInch;
        FResource = f->FResource;
        // The host fires the change handler on every assignment; grids rely on it to refresh.
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TFont::FontChanged() {
    FResource = nullptr;
    Changed();
}

void TFont::SetName(const std::string& Value) {
    if (Value == FName) return;
    // An empty name keeps the current face, as the host ignores it.
    if (Value.empty()) return;
    FName = Value;
    FontChanged();
}

void TFont::SetHeight(int Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    FontChanged();
}

int TFont::GetSize() const {
    const int64_t num = -static_cast<int64_t>(FHeight) * 72;
    const int ppi = FPixelsPerInch > 0 ? FPixelsPerInch : ScreenPixelsPerInch;
    return static_cast<int>((num >= 0 ? num + ppi / 2 : num - ppi / 2) / ppi);
}

void TFont::SetSize(int Value) {
    const int ppi = FPixelsPerInch > 0 ? FPixelsPerInch : ScreenPixelsPerInch;
    const int64_t num = static_cast<int64_t>(Value) * ppi;
    // Sizes whose pixel height leaves the int range keep the largest height of their sign.
    const int64_t height = -((num >= 0 ? num + 36 : num - 36) / 72);
    SetHeight(static_cast<int>(std::clamp<int64_t>(height, -INT_MAX, INT_MAX)));
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    FontChanged();
}

void TFont::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed(); // colour is not part of the handle
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value == FPitch) return;
    FPitch = Value;
    FontChanged();
}

void TFont::SetCharset(TFontCharset Value) {
    if (Value == FCharset) return;
    FCharset = Value;
    FontChanged();
}

void TFont::SetPixelsPerInch(int Value) {
    if (Value <= 0 || Value == FPixelsPerInch) return;
    FPixelsPerInch = Value;
    Changed(); // only Size's reading changes; the pixel height stays
}

TFontHandle TFont::GetHandle() const {
    if (!FResource) FResource = detail::ResolveFont(FName, FHeight, FStyle, FPitch, FCharset, FPixelsPerInch);
    return TFontHandle(FResource);
}

const TTextMetric& TFont::Metrics() const {
    return detail::FontMetrics(GetHandle().Resource());
}

int TFont::TextWidth(const std::string& Text) const {
    return detail::TextWidth(GetHandle().Resource(), Text);
}

// --- TBrush, TPen -----------------------------------------------------------------------------------------------

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b == this) return;
        FColor = b->FColor;
        FStyle = b->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
    // As the host's brush: giving a clear brush a colour makes it solid again, even the colour it had.
    if (Value == FColor && FStyle != bsClear) return;
    FColor = Value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this) return;
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TPen::SetWidth(int Value) {
    if (Value == FWidth) return;
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value) {
    if (Value == FMode) return;
    FMode = Value;
    Changed();
}

} // namespace host
