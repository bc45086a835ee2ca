// The splitter: resizes the control before it on its edge.
#include "host/ComCtrls.h"

namespace host {

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetWidth(3);
    SetCursor(crHSplit);
}

TControl* TSplitter::FindControl() const {
    TWinControl* P = GetParent();
    if (P == nullptr) return nullptr;
    TControl* Best = nullptr;
    for (int I = 0; I < P->ControlCount(); ++I) {
        TControl* C = P->Controls(I);
        // Candidates must share the splitter's alignment and be visible. Among those wholly on its
        // outer side, the nearest wins: for a left splitter at 100 and siblings at 0 to 50 and 50
        // to 100, the second is chosen.
        if (C == this || !C->GetVisible() || C->GetAlign() != GetAlign()) continue;
        switch (GetAlign()) {
        case alTop:
            if (C->GetTop() + C->GetHeight() <= GetTop() && (Best == nullptr || C->GetTop() > Best->GetTop())) Best = C;
            break;
        case alBottom:
            if (C->GetTop() >= GetTop() + GetHeight() && (Best == nullptr || C->GetTop() < Best->GetTop())) Best = C;
            break;
        case alLeft:
            if (C->GetLeft() + C->GetWidth() <= GetLeft() && (Best == nullptr || C->GetLeft() > Best->GetLeft()))
                Best = C;
            break;
        case alRight:
            if (C->GetLeft() >= GetLeft() + GetWidth() && (Best == nullptr || C->GetLeft() < Best->GetLeft())) Best = C;
            break;
        default:
            break;
        }
    }
    return Best;
}

void TSplitter::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(GetClientRect());
}

namespace {
// True when a drag changes height; the splitter bar itself then lies horizontally.
bool Vertical(TAlign A) { return A == alTop || A == alBottom; }
int SizeOf(TControl* C, TAlign A) { return Vertical(A) ? C->GetHeight() : C->GetWidth(); }
} // namespace

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FControl = FindControl();
    if (FControl == nullptr) return;
    FSizing = true;
    // Screen coordinates are needed because the splitter moves along with the resized control,
    // which would shift client coordinates during the drag.
    const TPoint P = ClientToScreen(Point(X, Y));
    FDownPos = Vertical(GetAlign()) ? P.Y : P.X;
    // Starting FNewSize at the current size means a click without a move resizes nothing.
    FStartSize = FNewSize = SizeOf(FControl, GetAlign());
}

bool TSplitter::ProposeSize(int NewSize) {
    // The minimum is applied before the handler is asked. If it refuses, FNewSize keeps the last
    // accepted size.
    if (NewSize < FMinSize) NewSize = FMinSize;
    bool Accept = true;
    if (OnCanResize) OnCanResize(this, NewSize, Accept);
    if (Accept) FNewSize = NewSize;
    return Accept;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FSizing || FControl == nullptr) return;
    const TPoint P = ClientToScreen(Point(X, Y));
    int Delta = (Vertical(GetAlign()) ? P.Y : P.X) - FDownPos;
    // Controls on the bottom or right grow as the mouse moves up or left. For a right control of
    // 200, moving 30 pixels right gives 170.
    if (GetAlign() == alBottom || GetAlign() == alRight) Delta = -Delta;
    // Without live resizing, the accepted size is just remembered and applied in MouseUp.
    if (ProposeSize(FStartSize + Delta) && FResizeLive) {
        if (Vertical(GetAlign())) FControl->SetHeight(FNewSize);
        else FControl->SetWidth(FNewSize);
    }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FSizing) return;
    FSizing = false;
    // After live resizing the sizes normally match already and nothing is set.
    if (FControl != nullptr && FNewSize != SizeOf(FControl, GetAlign())) {
        if (Vertical(GetAlign())) FControl->SetHeight(FNewSize);
        else FControl->SetWidth(FNewSize);
    }
    FControl = nullptr;
}

} // namespace host
