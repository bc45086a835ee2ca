// Theme services: whether themed drawing is on, and the themed elements (buttons, check boxes, headers, tool bar
// buttons, tabs, scroll-bar arrows, combo buttons) drawn in one consistent flat look.
//
// The enumerations keep the host's ordinals (callers store and compare them as numbers): tbPushButtonNormal 2,
// thHeaderItemHot 3, ttbButtonPressed 4, ttbSplitButtonHot 15, ttTabItemSelected 4, tsArrowBtnLeftNormal 10, ...
#pragma once

#include "host/Graphics.h"

namespace host {

enum TThemedElement { teButton, teComboBox, teHeader, teScrollBar, teTab, teToolBar };

enum TThemedButton {
    tbButtonDontCare,
    tbButtonRoot,
    tbPushButtonNormal,
    tbPushButtonHot,
    tbPushButtonPressed,
    tbPushButtonDisabled,
    tbPushButtonDefaulted,
    tbRadioButtonUncheckedNormal,
    tbRadioButtonUncheckedHot,
    tbRadioButtonUncheckedPressed,
    tbRadioButtonUncheckedDisabled,
    tbRadioButtonCheckedNormal,
    tbRadioButtonCheckedHot,
    tbRadioButtonCheckedPressed,
    tbRadioButtonCheckedDisabled,
    tbCheckBoxUncheckedNormal,
    tbCheckBoxUncheckedHot,
    tbCheckBoxUncheckedPressed,
    tbCheckBoxUncheckedDisabled,
    tbCheckBoxCheckedNormal,
    tbCheckBoxCheckedHot,
    tbCheckBoxCheckedPressed,
    tbCheckBoxCheckedDisabled,
    tbCheckBoxMixedNormal,
    tbCheckBoxMixedHot,
    tbCheckBoxMixedPressed,
    tbCheckBoxMixedDisabled,
    tbGroupBoxNormal,
    tbGroupBoxDisabled,
    tbUserButton
};

enum TThemedComboBox {
    tcComboBoxDontCare,
    tcComboBoxRoot,
    tcDropDownButtonNormal,
    tcDropDownButtonHot,
    tcDropDownButtonPressed,
    tcDropDownButtonDisabled
};

enum TThemedHeader {
    thHeaderDontCare,
    thHeaderRoot,
    thHeaderItemNormal,
    thHeaderItemHot,
    thHeaderItemPressed,
    thHeaderItemLeftNormal,
    thHeaderItemLeftHot,
    thHeaderItemLeftPressed,
    thHeaderItemRightNormal,
    thHeaderItemRightHot,
    thHeaderItemRightPressed,
    thHeaderSortArrowSortedUp,
    thHeaderSortArrowSortedDown
};

enum TThemedScrollBar {
    tsScrollBarDontCare,
    tsScrollBarRoot,
    tsArrowBtnUpNormal,
    tsArrowBtnUpHot,
    tsArrowBtnUpPressed,
    tsArrowBtnUpDisabled,
    tsArrowBtnDownNormal,
    tsArrowBtnDownHot,
    tsArrowBtnDownPressed,
    tsArrowBtnDownDisabled,
    tsArrowBtnLeftNormal,
    tsArrowBtnLeftHot,
    tsArrowBtnLeftPressed,
    tsArrowBtnLeftDisabled,
    tsArrowBtnRightNormal,
    tsArrowBtnRightHot,
    tsArrowBtnRightPressed,
    tsArrowBtnRightDisabled
};

enum TThemedTab {
    ttTabDontCare,
    ttTabRoot,
    ttTabItemNormal,
    ttTabItemHot,
    ttTabItemSelected,
    ttTabItemDisabled,
    ttTabItemFocused,
    ttPane,
    ttBody
};

enum TThemedToolBar {
    ttbToolBarDontCare,
    ttbToolBarRoot,
    ttbButtonNormal,
    ttbButtonHot,
    ttbButtonPressed,
    ttbButtonDisabled,
    ttbButtonChecked,
    ttbButtonCheckedHot,
    ttbDropDownButtonNormal,
    ttbDropDownButtonHot,
    ttbDropDownButtonPressed,
    ttbDropDownButtonDisabled,
    ttbDropDownButtonChecked,
    ttbDropDownButtonCheckedHot,
    ttbSplitButtonNormal,
    ttbSplitButtonHot,
    ttbSplitButtonPressed,
    ttbSplitButtonDisabled,
    ttbSplitButtonChecked,
    ttbSplitButtonCheckedHot,
    ttbSeparatorNormal
};

// Which element, and which of its parts and states (the host's part/state numbers, kept for callers that look).
struct TThemedElementDetails {
    TThemedElement Element = teButton;
    int Part = 0;
    int State = 0;
    int Ordinal = 0; // the enumeration value the details were made from
    friend bool operator==(const TThemedElementDetails&, const TThemedElementDetails&) = default;
};

// The theme drawing of buttons, headers and grid cells, by part and state.
class TThemeServices {
public:
    // On by default; tests and the v5 profile switch it off. Drawing works either way (callers decide).
    bool ThemesEnabled() const { return FEnabled; }
    void SetThemesEnabled(bool Value) { FEnabled = Value; }
    bool ThemesAvailable() const { return true; }

    TThemedElementDetails GetElementDetails(TThemedButton Detail) const;
    TThemedElementDetails GetElementDetails(TThemedComboBox Detail) const;
    TThemedElementDetails GetElementDetails(TThemedHeader Detail) const;
    TThemedElementDetails GetElementDetails(TThemedScrollBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTab Detail) const;
    TThemedElementDetails GetElementDetails(TThemedToolBar Detail) const;

    // Draws the element into R on DC, clipped to ClipRect when given. Empty rectangles draw nothing.
    void DrawElement(TCanvas* DC, const TThemedElementDetails& Details, const TRect& R,
                     const TRect* ClipRect = nullptr) const;
    // The part of BoundingRect left for content (text, glyph) inside the element's border.
    TRect ContentRect(TCanvas* DC, const TThemedElementDetails& Details, const TRect& BoundingRect) const;
    // Draws Text into R the way the element shows its caption (grey when disabled), with DrawText flags.
    void DrawText(TCanvas* DC, const TThemedElementDetails& Details, const std::string& Text, const TRect& R,
                  unsigned Flags) const;
    // True when the element leaves parts of its rectangle undrawn (check boxes, arrows): the caller should paint
    // the background first.
    bool HasTransparentParts(const TThemedElementDetails& Details) const;
    // The natural size of fixed-size parts (a check box is 13 x 13); {0,0} for stretchable parts.
    TSize GetPartSize(const TThemedElementDetails& Details) const;

private:
    bool FEnabled = true;
};

// The process-wide theme services object.
TThemeServices* ThemeServices();

} // namespace host
