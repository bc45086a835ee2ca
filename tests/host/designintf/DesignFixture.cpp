// The published tables of the designer interface test classes.
#include "DesignFixture.h"

namespace designtest {

using namespace host;

// The names stand in the order of the enum, so a new element goes at the same place in both. As a
// local static the table is built on the first call, and later callers share it.
const TEnumInfo& WidgetPartInfo() {
    static const TEnumInfo Info("TWidgetPart", {"wpHead", "wpBody", "wpTail"});
    return Info;
}

namespace {
const TEnumInfo& WidgetModeInfo() {
    static const TEnumInfo Info("TWidgetMode", {"wmOff", "wmSlow", "wmFast"});
    return Info;
}
} // namespace

// Sub-rows come in the order of these lines: Size, then Parts.
HOST_PUBLISHED(TWidgetInner, TPersistent, P) {
    P.Int("Size", &TWidgetInner::GetSize, &TWidgetInner::SetSize);
    P.Set("Parts", &TWidgetInner::GetParts, &TWidgetInner::SetParts, WidgetPartInfo());
}

HOST_PUBLISHED(TWidget, TComponent, P) {
    P.Int("Count", &TWidget::GetCount, &TWidget::SetCount).Default(0);
    P.Int("Shade", &TWidget::GetShade, &TWidget::SetShade).Idents(ColorIdents());
    P.Set("Parts", &TWidget::GetParts, &TWidget::SetParts, WidgetPartInfo());
    P.Enum("Mode", &TWidget::GetMode, &TWidget::SetMode, WidgetModeInfo());
    P.Float("Ratio", &TWidget::GetRatio, &TWidget::SetRatio);
    P.String("Text", &TWidget::GetText, &TWidget::SetText);
    // Published with a getter alone: the inner object is edited through its own properties, not
    // replaced.
    P.Object("Inner", &TWidget::GetInner);
    P.Component("Buddy", &TWidget::GetBuddy, &TWidget::SetBuddy);
    P.Event("OnClick");
}

HOST_REGISTER_CLASS(TGadget, TWidget)

} // namespace designtest
