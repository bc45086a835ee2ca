// Colours: the default system colour scheme, conversion to plain RGB and the colour names the host streams.
#include <cstdio>

#include "host/Graphics.h"
#include "host/classes/TypInfo.h"

namespace host {

namespace {

// The one default scheme every system colour resolves through (a light, flat desktop look).
constexpr TColorRef Scheme[COLOR_ENDCOLORS + 1] = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(0, 0, 0),       // COLOR_BACKGROUND
    RGB(153, 180, 209), // COLOR_ACTIVECAPTION
    RGB(191, 205, 219), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
    RGB(180, 180, 180), // COLOR_ACTIVEBORDER
    RGB(244, 247, 252), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(0, 120, 215),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0),       // 25: unused
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),  // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};

// Pairs a colour value with its identifier. The one table serves both directions, so writing and
// reading a name cannot disagree.
struct ColorName {
    TColor Color;
    const char* Name;
};

// Searched from the top, first match wins: should two constants share a value, the earlier name is
// the one written out. ColorIdents is built from the same rows, so a colour added here reaches
// every lookup below.
constexpr ColorName Names[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clHotLight, "clHotLight"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
};

} // namespace

TColorRef GetSysColorRef(int Index) {
    // An index outside the table yields black, not an error. The upper bound is inclusive because
    // Scheme has COLOR_ENDCOLORS + 1 entries.
    if (Index < 0 || Index > COLOR_ENDCOLORS) return 0;
    return Scheme[Index];
}

TColorRef ColorToRGB(TColor Color) {
    const uint32_t raw = static_cast<uint32_t>(Color);
    // A top byte of 0xFF marks a system colour whose low byte is the scheme index: 0xFF00000F
    // gives index 15, COLOR_BTNFACE, hence 240, 240, 240.
    if ((raw & 0xFF000000u) == 0xFF000000u) return GetSysColorRef(static_cast<int>(raw & 0xFF));
    // Another top byte is simply dropped: 0x02123456 becomes 0x123456.
    return raw & 0x00FFFFFFu;
}

const TIdentMap& ColorIdents() {
    // Built on the first call. C++ makes the initialisation of a local static thread-safe, and the
    // returned reference stays valid afterwards.
    static const TIdentMap Map = [] {
        std::vector<TIdentMapEntry> Entries;
        for (const ColorName& n : Names)
            Entries.push_back({n.Color, n.Name});
        return TIdentMap(Entries);
    }();
    return Map;
}

bool ColorToIdent(TColor Color, std::string& Ident) {
    // Values are compared unresolved, so a system colour and a plain colour that look the same are
    // still told apart. Ident is left untouched when nothing matches.
    for (const ColorName& n : Names)
        if (n.Color == Color) {
            Ident = n.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const std::string& Ident, TColor& Color) {
    // SameText ignores case, so "CLRED" finds clRed. Color is written only on a match.
    for (const ColorName& n : Names)
        if (SameText(Ident, n.Name)) {
            Color = n.Color;
            return true;
        }
    return false;
}

std::string ColorToString(TColor Color) {
    std::string ident;
    if (ColorToIdent(Color, ident)) return ident;
    char buf[16];
    // An unnamed colour becomes a dollar sign and eight hex digits, such as $00123456, the
    // notation StrToInt reads back in StringToColor. With the terminator that takes 10 of the 16
    // bytes.
    std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(Color));
    return buf;
}

TColor StringToColor(const std::string& S) {
    TColor c = 0;
    if (IdentToColor(Trim(S), c)) return c;
    const int64_t v = StrToInt(Trim(S)); // EConvertError names the text
    // Both the signed and the unsigned reading of 32 bits are accepted: -1 and 4294967295 end as
    // the same colour. The 64-bit variable lets the two ranges be checked together before the
    // value is narrowed.
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
        throw EConvertError(Format("'%s' is not a valid colour value", S.c_str()));
    return static_cast<TColor>(static_cast<uint32_t>(v));
}

} // namespace host
