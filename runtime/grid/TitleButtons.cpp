// Title buttons and the title click: a left press on a title of a grid with dgTitleButtons is held with the mouse
// capture and drawn pressed while the pointer stays on it; its release there is a title click. Without title
// buttons a release over a title is one. A title click runs the title's marker step (dgMarkerAutoToggle and the
// title's AutoToggle; Ctrl adds to the order instead of replacing it) and then TitleClick.
//
// The press handler sits at the message level so that a held press never reaches MouseDown (so no OnMouseDown
// for it); every other press goes on to MouseDown. The release and its clicks are in Mouse.cpp.
#include <cstdlib>

#include "host/Controls.h"
#include "host/Messages.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

void TOrvCustomDBGrid::WMLButtonDown(host::TMessage& Message) {
    const host::TWMMouse Mouse(Message);
    const int X = Mouse.XPos(), Y = Mouse.YPos();
    const host::TGridCoord Cell = MouseCoord(X, Y);
    // A press outside the title rows forgets the last title press: its release is no click of that title.
    FHeldCol = -1;
    // Sizing borders, the docking corner and expand buttons come before the buttons (MouseDown takes them).
    TOrvColumn* Expand = nullptr;
    const bool TitlePress = FOptions.Contains(dgTitleButtons) && !IsDesigning() && !Sizing(X, Y) && Cell.X >= 0 &&
                            Cell.Y >= 0 && Cell.Y < FTitleOffset &&
                            !(Cell.X < FIndicatorOffset && GetDragKind() == host::dkDock) &&
                            !PtInExpandButton(X, Y, Expand);
    if (TitlePress) {
        TOrvColumn* Column = nullptr;
        bool Valid = Cell.X < FIndicatorOffset; // the filler
        if (!Valid && RawToDataColumn(Cell.X) < FColumns->Count()) {
            Column = FColumns->GetColumn(RawToDataColumn(Cell.X));
            Valid = true;
        }
        const bool Holds =
            Valid && (Column ? Column->GetTitle()->GetButton() && HeaderRow(Y, Column) < 0 : FFillerButton);
        if (Valid) {
            FHeldCol = Cell.X;
            FHeldColumn = Column;
        }
        if (Holds) {
            if (!AcquireFocus()) return;
            PressStarts();
            SendCancelMode(this);
            SetMouseCapture(true);
            FTitleHeld = true;
            FHeldPoint = host::TPoint{X, Y};
            TrackButton(X, Y);
            return;
        }
        // A title that is no button does nothing when the right button moves the columns.
        if (Valid && FOptions.Contains(dgRightMoving)) return;
    }
    host::TCustomGrid::WMLButtonDown(Message);
}

void TOrvCustomDBGrid::WMMouseMove(host::TMessage& Message) {
    const host::TWMMouse Mouse(Message);
    if (FTitleHeld) TrackButton(Mouse.XPos(), Mouse.YPos());
    UpdateHotButtons(Mouse.XPos(), Mouse.YPos());
    host::TCustomGrid::WMMouseMove(Message);
}

bool TOrvCustomDBGrid::HasColumn(const TOrvColumn* Column) const {
    for (int I = 0; I < FColumns->Count(); ++I)
        if (FColumns->GetColumn(I) == Column) return true;
    return false;
}

void TOrvCustomDBGrid::WMCancelMode(host::TMessage& Message) {
    StopTracking();
    host::TCustomGrid::WMCancelMode(Message);
}

void TOrvCustomDBGrid::TrackButton(int X, int Y) {
    if (FOptions.Contains(dgColumnResize) && !FOptions.Contains(dgRightMoving) && X >= 0 && Y >= 0 &&
        FHeldCol >= FIndicatorOffset + FFixedCols && std::abs(X - FHeldPoint.X) > host::Mouse->GetDragThreshold()) {
        StopTracking();
        host::TCustomGrid::MouseDown(host::mbLeft, {}, FHeldPoint.X, FHeldPoint.Y);
        return;
    }
    bool Pressed = false;
    if (X >= 0 && Y >= 0) {
        const host::TGridCoord Cell = MouseCoord(X, Y);
        Pressed = Cell.X == FHeldCol && Cell.Y >= 0 && Cell.Y < FTitleOffset && HeaderRow(Y, FHeldColumn) < 0;
    }
    if (Pressed != FHeldDown) {
        FHeldDown = Pressed;
        InvalidateTitles();
    }
}

void TOrvCustomDBGrid::StopTracking() {
    if (!FTitleHeld) return;
    TrackButton(-1, -1);
    FTitleHeld = false;
    SetMouseCapture(false);
}

} // namespace orv
