// A small published class for the designer interface tests: one property of every kind the inspector edits, a
// nested object and a derived class, so editors, registrations and the clipboard can be tried without the grid.
#pragma once

#include <string>

#include "host/Classes.h"
#include "host/Graphics.h"

namespace designtest {

enum TWidgetPart { wpHead, wpBody, wpTail };
using TWidgetParts = host::TSet<TWidgetPart>;
enum TWidgetMode { wmOff, wmSlow, wmFast };

class TWidgetInner : public host::TPersistent {
public:
    HOST_CLASS_NAME(TWidgetInner)
    int GetSize() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    TWidgetParts GetParts() const { return FParts; }
    void SetParts(TWidgetParts Value) { FParts = Value; }

private:
    int FSize = 8;
    TWidgetParts FParts{wpBody};
};

class TWidget : public host::TComponent {
public:
    HOST_CLASS_NAME(TWidget)
    explicit TWidget(host::TComponent* AOwner) : host::TComponent(AOwner) {}
    int GetCount() const { return FCount; }
    // The check comes before the assignment, so a refused value leaves FCount as it was: with 5
    // stored, SetCount(-4) throws and GetCount still gives 5. The multi-selection test relies on
    // this refusal.
    void SetCount(int Value) {
        if (Value < 0) throw host::EInvalidArgument("Count cannot be negative");
        FCount = Value;
    }
    host::TColor GetShade() const { return FShade; }
    void SetShade(host::TColor Value) { FShade = Value; }
    TWidgetParts GetParts() const { return FParts; }
    void SetParts(TWidgetParts Value) { FParts = Value; }
    TWidgetMode GetMode() const { return FMode; }
    void SetMode(TWidgetMode Value) { FMode = Value; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double Value) { FRatio = Value; }
    std::string GetText() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    // Hands out the widget's own member from a const getter, which is why FInner is mutable. The
    // pointer lasts as long as the widget, and callers must not delete it.
    TWidgetInner* GetInner() const { return &FInner; }
    TWidget* GetBuddy() const { return FBuddy; }
    void SetBuddy(TWidget* Value) { FBuddy = Value; }

private:
    // The editor tests expect these starting values as text (0, clWindow, [wpHead], wmOff, 1.5),
    // so a change here needs the same change there.
    int FCount = 0;
    host::TColor FShade = host::clWindow;
    TWidgetParts FParts{wpHead};
    TWidgetMode FMode = wmOff;
    double FRatio = 1.5;
    std::string FText;
    mutable TWidgetInner FInner;
    // Refers to another widget without owning it; null shows as empty text.
    TWidget* FBuddy = nullptr;
};

// Differs from TWidget only in its class name, which is enough to try a lookup by class.
class TGadget : public TWidget {
public:
    HOST_CLASS_NAME(TGadget)
    using TWidget::TWidget;
};

const host::TEnumInfo& WidgetPartInfo();

} // namespace designtest
