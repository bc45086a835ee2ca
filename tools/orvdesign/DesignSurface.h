// The designed form as a person edits it: a click selects the component under the pointer (Shift adds to the
// selection) and shows grab handles around it; dragging moves the selection, dragging a handle resizes; a double
// click runs the component's editor; a palette class waiting to be dropped lands where the form is clicked.
// Components without a window of their own (datasets, data sources) show as icons on the form at their design
// position. Ctrl+arrows move the selection by a pixel, Shift+arrows resize it, Ctrl+Shift+arrows move by 8. A right
// click (or the Apps key) pops up the component editor's verbs with Cut, Copy, Paste, Delete and the z-order.
//
// Invariants:
//  1. Mouse input over the form reaches a component only when its design hit test (CM_DESIGNHITTEST) asks for it;
//     everything else is the designer's.
//  2. The handles follow the single selected control (none for several or for the form); they are the surface's
//     own windows, owned by it and never by the form, so they are not saved.
//  3. A drag changes nothing before the pointer has moved; the form is marked modified once, when it ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/DesignIntf.h"
#include "host/Forms.h"
#include "host/Menus.h"

namespace orvdesign {

class TDesignSurface : public host::TComponent {
public:
    HOST_CLASS_NAME(TDesignSurface)
    TDesignSurface(host::TForm* Form, host::TFormDesigner* Designer);
    ~TDesignSurface() override;

    // The class the next click on the form creates ("" = none, a click selects).
    const std::string& PendingClass() const { return FPending; }
    void SetPendingClass(const std::string& ClassName) { FPending = ClassName; }
    // Called when a pending class was dropped or the drop was given up.
    std::function<void()> OnDropped;

    // Creates a component of ClassName at form client point At (its top left), named uniquely, and selects it.
    // Raises EDesignError for a class that is not a component; nothing is left behind.
    host::TComponent* CreateComponent(const std::string& ClassName, host::TPoint At);
    // Pastes the designer's clipboard onto the form, the pasted controls a little below and right of where they
    // were copied from when something stands there.
    void Paste();
    // The context menu of the selection at form client point At: the single selected component's verbs, then the
    // edit commands and Bring to Front / Send to Back.
    void PopupMenu(host::TPoint At);
    host::TPopupMenu* Menu() const { return FMenu; }
    // Moves (or, with Resize, sizes) the selection by DX, DY.
    void Nudge(int DX, int DY, bool Resize);
    // The component of the form at client point P: the topmost control, else a non-visual icon, else nil.
    host::TComponent* ComponentAt(host::TPoint P) const;
    // A non-visual component's icon rectangle on the form.
    static host::TRect IconRect(const host::TComponent* C);
    // The selected control's handle rectangles (form client coordinates), empty when none shows.
    std::vector<host::TRect> HandleRects() const;

    // Keeps the handles on the selection (the inspector's owner calls it on selection and modification).
    void SelectionChanged();
    void Notification(host::TComponent* AComponent, host::TOperation Operation) override;

private:
    bool FilterMessage(host::TMsg& Msg);
    void MouseDown(host::TPoint P, host::TShiftState Shift, int Handle);
    void MouseMove(host::TPoint P);
    void MouseUp();
    void PaintIcons();
    std::vector<host::TComponent*> Selection() const;

    host::TForm* FForm;
    host::TFormDesigner* FDesigner;
    std::string FPending;
    std::vector<host::TWinControl*> FHandles;
    host::TPopupMenu* FMenu;
    host::TMessageEvent FChained;
    // Drag state: what is being moved or sized from where.
    struct TDrag {
        bool Active = false, Moved = false;
        int Handle = -1; // 0..7 clockwise from top left when sizing, -1 when moving
        host::TPoint Start;
        std::vector<std::pair<host::TComponent*, host::TRect>> Items; // the bounds each had when it began
    } FDrag;
};

} // namespace orvdesign
