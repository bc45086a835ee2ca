// The designed form's mouse and keys: selection, grab handles, moving, sizing, dropping and pasting components.
#include "DesignSurface.h"

#include <algorithm>
#include <cstdio>

#include "host/Graphics.h"
#include "host/Messages.h"
#include "host/win/User.h"

namespace orvdesign {

using namespace host;

namespace {

constexpr int HandleSize = 6;
constexpr int IconSize = 28;
// Used for a dropped control whose own width or height is zero; each dimension is replaced
// separately.
constexpr TPoint DefaultSize{185, 120};

// A grab handle: a small black square of the surface's own.
class TGrabHandle : public TCustomControl {
public:
    HOST_CLASS_NAME(TGrabHandle)
    TGrabHandle(TComponent* Owner, int Index) : TCustomControl(Owner), FIndex(Index) {}
    int Index() const { return FIndex; }

protected:
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(clBlack);
        GetCanvas()->FillRect(GetClientRect());
    }

private:
    // Position round the selected rectangle, clockwise from the top left: 0, 2, 4 and 6 are the
    // corners, 1, 3, 5 and 7 the middles of the edges. HandleRects and Sized rely on the same
    // numbering.
    int FIndex;
};

// The cast to 16 signed bits brings negative positions back: 0xFFFB reads as -5.
int16_t Low(int32_t V) { return static_cast<int16_t>(V & 0xFFFF); }
int16_t High(int32_t V) { return static_cast<int16_t>((V >> 16) & 0xFFFF); }
// An icon's position packed into one number, left in the low half and top in the high half. Left
// goes through an unsigned 16-bit type so that its sign cannot spill into the top: (-5, 10)
// becomes 0x000AFFFB. Positions must fit in 16 signed bits.
int32_t DesignInfoOf(int Left, int Top) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(Top)) << 16) |
                                static_cast<uint16_t>(Left));
}

// A control's rectangle in the client coordinates of Form.
TRect FormRect(TForm* Form, TControl* C) {
    // A direct child's bounds are already in the form's client coordinates; a nested control's are
    // relative to its parent and go by way of the screen.
    if (C->GetParent() == nullptr || C->GetParent() == Form) return C->GetBoundsRect();
    const TPoint TopLeft = Form->ScreenToClient(C->GetParent()->ClientToScreen({C->GetLeft(), C->GetTop()}));
    return Bounds(TopLeft.X, TopLeft.Y, C->GetWidth(), C->GetHeight());
}

// The component the root owns that Control stands for: itself or the nearest parent the root owns.
TControl* OwnedControl(TComponent* Root, TControl* Control) {
    // A control may contain children that it made and owns itself. Climbing to the first one owned
    // by the root makes a click on such a child select the whole component; reaching the root
    // means that the form itself was hit.
    for (TControl* C = Control; C != nullptr && C != Root; C = C->GetParent())
        if (C->Owner() == Root) return C;
    return nullptr;
}

// A rectangle with a handle dragged by D: each handle moves its own edges.
TRect Sized(const TRect& R, int Handle, TPoint D) {
    TRect N = R;
    // The dragged edge stops one pixel short of the opposite one, so the rectangle never turns
    // inside out: with Left 10 and Right 50, a drag of handle 0 by 60 gives min(70, 49) = 49, a
    // width of 1.
    if (Handle == 0 || Handle == 6 || Handle == 7) N.Left = std::min(R.Left + D.X, R.Right - 1);
    if (Handle == 2 || Handle == 3 || Handle == 4) N.Right = std::max(R.Right + D.X, R.Left + 1);
    if (Handle == 0 || Handle == 1 || Handle == 2) N.Top = std::min(R.Top + D.Y, R.Bottom - 1);
    if (Handle == 4 || Handle == 5 || Handle == 6) N.Bottom = std::max(R.Bottom + D.Y, R.Top + 1);
    return N;
}

} // namespace

TDesignSurface::TDesignSurface(TForm* Form, TFormDesigner* Designer)
    : TComponent(nullptr), FForm(Form), FDesigner(Designer) {
    // Asks the form to report its destruction, so that Notification can clear FForm before
    // anything here uses a dead pointer.
    FForm->FreeNotification(this);
    for (int I = 0; I < 8; ++I) {
        // The surface owns the handles although the form is their parent. They are therefore
        // absent from the form's component list, and so from the selection and the icons.
        auto* H = new TGrabHandle(this, I);
        H->SetVisible(false);
        H->SetBounds(0, 0, HandleSize, HandleSize);
        H->SetParent(FForm);
        FHandles.push_back(H);
    }
    FMenu = new TPopupMenu(this);
    FMenu->SetAutoPopup(false);
    FForm->OnPaint = [this](TObject*) { PaintIcons(); };
    FChained = Application->OnMessage;
    // The surface sees each message first and passes on what it does not take to the handler that
    // was there before. The destructor puts that handler back, so surfaces that overlap in time
    // must go in the reverse order of their creation.
    Application->OnMessage = [this](TMsg& Msg, bool& Handled) {
        if (FilterMessage(Msg)) Handled = true;
        else if (FChained) FChained(Msg, Handled);
    };
}

TDesignSurface::~TDesignSurface() {
    Application->OnMessage = FChained;
    // FForm is null here if the form went first; its handles are then gone too and FHandles is
    // empty. Otherwise the paint handler must be taken off, since it refers to this surface.
    if (FForm != nullptr) {
        FForm->OnPaint = nullptr;
        FForm->RemoveFreeNotification(this);
    }
    for (TWinControl* H : FHandles) delete H;
}

void TDesignSurface::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FForm) {
        FForm = nullptr;
        FHandles.clear(); // the form freed them as its children
    }
    // A component can be freed in the middle of a drag; dropping it from the list keeps MouseMove
    // from writing to it.
    auto& Items = FDrag.Items;
    Items.erase(std::remove_if(Items.begin(), Items.end(), [&](const auto& I) { return I.first == AComponent; }),
                Items.end());
}

// The designer's selection cut down to components the form owns. The form itself is left out, so
// the result is empty when only the form is selected, and callers take that as nothing to move,
// size or cut.
std::vector<TComponent*> TDesignSurface::Selection() const {
    TDesignerSelections List;
    FDesigner->GetSelections(List);
    std::vector<TComponent*> Out;
    for (int I = 0; I < List.Count(); ++I)
        if (auto* C = dynamic_cast<TComponent*>(List.Get(I)); C != nullptr && C != FForm && C->Owner() == FForm)
            Out.push_back(C);
    return Out;
}

TRect TDesignSurface::IconRect(const TComponent* C) {
    const int32_t Info = C->GetDesignInfo();
    return Bounds(Low(Info), High(Info), IconSize, IconSize);
}

// P is in the form's client coordinates. Controls are tried before icons, so a control lying over
// an icon gets the click. Null means that the point is on the bare form.
TComponent* TDesignSurface::ComponentAt(TPoint P) const {
    if (FForm == nullptr) return nullptr;
    // Controls from the top of the z-order down (the last child is in front).
    std::function<TControl*(TWinControl*, TPoint)> Deepest = [&](TWinControl* Parent, TPoint At) -> TControl* {
        for (int I = Parent->ControlCount() - 1; I >= 0; --I) {
            TControl* C = Parent->Controls(I);
            if (!C->GetVisible() || !PtInRect(C->GetBoundsRect(), At)) continue;
            // Handles are children of the form as well, and would otherwise hide the component
            // beneath them.
            if (std::find(FHandles.begin(), FHandles.end(), C) != FHandles.end()) continue;
            // The search goes into the container with the point made relative to it; only when no
            // child is hit does the container itself count.
            if (auto* W = dynamic_cast<TWinControl*>(C))
                if (TControl* Inner = Deepest(W, {At.X - C->GetLeft(), At.Y - C->GetTop()})) return Inner;
            return C;
        }
        return nullptr;
    };
    if (TControl* C = OwnedControl(FForm, Deepest(FForm, P))) return C;
    for (int I = FForm->ComponentCount() - 1; I >= 0; --I) {
        TComponent* C = FForm->Components(I);
        if (dynamic_cast<TControl*>(C) == nullptr && PtInRect(IconRect(C), P)) return C;
    }
    return nullptr;
}

std::vector<TRect> TDesignSurface::HandleRects() const {
    const std::vector<TComponent*> List = Selection();
    // Handles are shown for exactly one selected component; with several there are none, though
    // these can still be dragged together.
    if (List.size() != 1 || FForm == nullptr) return {};
    const TRect R = dynamic_cast<TControl*>(List[0]) ? FormRect(FForm, static_cast<TControl*>(List[0]))
                                                     : IconRect(List[0]);
    // For a control at (10, 20) sized 100 by 40 the middles are 60 and 40, and handle 4 is centred
    // on (110, 60), giving the square from (107, 57) to (113, 63).
    const int H = HandleSize / 2, MX = (R.Left + R.Right) / 2, MY = (R.Top + R.Bottom) / 2;
    const TPoint Centres[8] = {{R.Left, R.Top},     {MX, R.Top},    {R.Right, R.Top},   {R.Right, MY},
                               {R.Right, R.Bottom}, {MX, R.Bottom}, {R.Left, R.Bottom}, {R.Left, MY}};
    std::vector<TRect> Out;
    for (const TPoint& C : Centres) Out.push_back(Rect(C.X - H, C.Y - H, C.X + H, C.Y + H));
    return Out;
}

void TDesignSurface::SelectionChanged() {
    if (FForm == nullptr) return;
    const std::vector<TRect> Rects = HandleRects();
    const std::vector<TComponent*> List = Selection();
    // An icon is moved, never sized: it shows its corners only.
    const bool Icon = List.size() == 1 && dynamic_cast<TControl*>(List[0]) == nullptr;
    for (size_t I = 0; I < FHandles.size(); ++I) {
        // Even numbers are the corners, which is all that an icon shows.
        const bool Show = !Rects.empty() && (!Icon || I % 2 == 0);
        if (Show) {
            FHandles[I]->SetBounds(Rects[I].Left, Rects[I].Top, HandleSize, HandleSize);
            // A component may have been raised since the last call, so the handles are put above
            // it again each time.
            FHandles[I]->BringToFront();
        }
        FHandles[I]->SetVisible(Show);
    }
    // Icons are painted on the form and are not windows, so one that moved shows in its new place
    // only after a repaint.
    FForm->Invalidate();
}

TComponent* TDesignSurface::CreateComponent(const std::string& ClassName, TPoint At) {
    TComponent* C = nullptr;
    try {
        // The form becomes the owner here, which is what later makes the component selectable and
        // gives it an icon if it is not a control.
        C = dynamic_cast<TComponent*>(FindClass(ClassName).CreateInstance(FForm));
        if (C == nullptr) throw EDesignError(ClassName + " is not a component");
        C->SetName(FDesigner->UniqueName(ClassName));
        C->SetDesigning(true);
        if (auto* Control = dynamic_cast<TControl*>(C)) {
            const int W = Control->GetWidth() > 0 ? Control->GetWidth() : DefaultSize.X;
            const int H = Control->GetHeight() > 0 ? Control->GetHeight() : DefaultSize.Y;
            Control->SetBounds(At.X, At.Y, W, H);
            Control->SetParent(FForm);
            Control->BringToFront();
        } else {
            C->SetDesignInfo(DesignInfoOf(At.X, At.Y));
        }
    } catch (...) {
        // A failure at any step after creation removes the component again, so that a failed drop
        // leaves nothing half made on the form. Selecting it and marking the design as changed
        // wait until all steps have succeeded.
        delete C;
        throw;
    }
    FDesigner->WatchComponents();
    FDesigner->SelectComponent(C);
    FDesigner->Modified();
    FForm->Invalidate();
    return C;
}

void TDesignSurface::Paste() {
    FDesigner->PasteSelection();
    FDesigner->WatchComponents();
    // The loop relies on PasteSelection leaving the pasted components selected.
    for (TComponent* C : Selection()) {
        C->SetDesigning(true);
        auto* Control = dynamic_cast<TControl*>(C);
        // Where the copy came from something may stand (the original): the paste goes a little aside.
        const TRect R = Control ? Control->GetBoundsRect() : IconRect(C);
        bool Taken = false;
        for (int I = 0; I < FForm->ComponentCount(); ++I) {
            TComponent* O = FForm->Components(I);
            if (O == C) continue;
            auto* OC = dynamic_cast<TControl*>(O);
            // Only like is compared with like, controls with controls and icons with icons, and
            // only by the top left corner; sizes do not matter.
            if ((OC != nullptr) == (Control != nullptr) &&
                (OC ? OC->GetBoundsRect() : IconRect(O)).Left == R.Left && (OC ? OC->GetBoundsRect() : IconRect(O)).Top == R.Top)
                Taken = true;
        }
        if (Control) {
            if (Control->GetParent() == nullptr) Control->SetParent(FForm);
            // A copy at (40, 40) on top of its original moves to (48, 48) and keeps its size.
            if (Taken) Control->SetBounds(R.Left + 8, R.Top + 8, R.Width(), R.Height());
            Control->BringToFront();
        } else if (Taken) {
            C->SetDesignInfo(DesignInfoOf(R.Left + 8, R.Top + 8));
        }
    }
    SelectionChanged();
}

void TDesignSurface::PopupMenu(TPoint At) {
    if (FForm == nullptr) return;
    TMenuItem* Root = FMenu->GetItems();
    // The menu is built anew each time, because its verbs and enabled items depend on the
    // selection. Each item is taken out of the menu before it is deleted.
    while (Root->Count() > 0) {
        TMenuItem* Item = Root->Items(Root->Count() - 1);
        Root->Remove(Item);
        delete Item;
    }
    auto Add = [&](const std::string& Caption, bool Enabled, std::function<void()> Run) {
        auto* Item = new TMenuItem(FMenu);
        Item->SetCaption(Caption);
        Item->SetEnabled(Enabled);
        if (Run)
            Item->OnClick = [Run](TObject*) {
                // An error from a menu command is printed here and does not leave the click
                // handler.
                try {
                    Run();
                } catch (const Exception& E) {
                    std::fprintf(stderr, "orvdesign: %s\n", E.Message().c_str());
                }
            };
        Root->Add(Item);
    };
    TDesignerSelections List;
    FDesigner->GetSelections(List);
    // Unlike Selection, this list includes the form, so a form selected alone offers its own verbs
    // too.
    auto* Single = List.Count() == 1 ? dynamic_cast<TComponent*>(List.Get(0)) : nullptr;
    if (Single != nullptr) {
        auto Editor = GetComponentEditor(Single, FDesigner);
        for (int I = 0; I < Editor->GetVerbCount(); ++I) {
            const std::string Verb = Editor->GetVerb(I);
            // The editor above is local to this block, so a click asks for a fresh one and runs
            // the verb by its number. A "-" is a separator and gets no handler.
            Add(Verb, true, Verb == "-" ? std::function<void()>() : [this, Single, I] {
                GetComponentEditor(Single, FDesigner)->ExecuteVerb(I);
            });
        }
        if (Editor->GetVerbCount() > 0) Add("-", true, nullptr);
    }
    // False when only the form is selected, which disables the commands that act on components.
    const bool Owned = !Selection().empty();
    Add("Cu&t", Owned, [this] { FDesigner->CutSelection(); });
    Add("&Copy", Owned, [this] { FDesigner->CopySelection(); });
    Add("&Paste", FDesigner->CanPaste(), [this] { Paste(); });
    Add("&Delete", Owned, [this] { FDesigner->DeleteSelection(); });
    Add("-", true, nullptr);
    auto ZOrder = [this](bool Front) {
        for (TComponent* C : Selection())
            if (auto* Control = dynamic_cast<TControl*>(C)) Front ? Control->BringToFront() : Control->SendToBack();
        FDesigner->Modified();
        // Bringing a control to the front covers the handles; this raises them again.
        SelectionChanged();
    };
    Add("Bring to &Front", Owned, [ZOrder] { ZOrder(true); });
    Add("Send to &Back", Owned, [ZOrder] { ZOrder(false); });
    const TPoint Screen = FForm->ClientToScreen(At);
    FMenu->Popup(Screen.X, Screen.Y);
}

// Moves the selected components by (DX, DY), or with Resize grows them by that much from a fixed
// top left corner. A size never falls below one pixel: width 3 with DX -8 gives 1. Icons only
// move.
void TDesignSurface::Nudge(int DX, int DY, bool Resize) {
    const std::vector<TComponent*> List = Selection();
    if (List.empty()) return;
    for (TComponent* C : List) {
        if (auto* Control = dynamic_cast<TControl*>(C)) {
            const TRect R = Control->GetBoundsRect();
            if (Resize)
                Control->SetBounds(R.Left, R.Top, std::max(1, R.Width() + DX), std::max(1, R.Height() + DY));
            else
                Control->SetBounds(R.Left + DX, R.Top + DY, R.Width(), R.Height());
        } else if (!Resize) {
            const TRect R = IconRect(C);
            C->SetDesignInfo(DesignInfoOf(R.Left + DX, R.Top + DY));
        }
    }
    FDesigner->Modified();
    SelectionChanged();
}

// Returning true keeps the message from the designed controls, so they do not react to the mouse
// as they would in a running program. Messages that are not from the mouse, or belong to windows
// outside the designed form, are passed on.
bool TDesignSurface::FilterMessage(TMsg& Msg) {
    if (FForm == nullptr || Msg.message < WM_MOUSEFIRST || Msg.message > WM_MOUSELAST) return false;
    TWinControl* Window = FindControl(Msg.hwnd);
    if (Window == nullptr) return false;
    const auto Handle = std::find(FHandles.begin(), FHandles.end(), Window);
    if (Handle == FHandles.end() && GetParentForm(Window) != FForm) return false;
    // The pointer's screen position when the event came: input arrives in batches, and a window the drag has
    // moved since is not where the event's client point was measured from.
    const TPoint At = FForm->ScreenToClient(Msg.pt);
    TShiftState Shift;
    if (Msg.wParam & MK_SHIFT) Shift.Include(ssShift);
    if (Msg.wParam & MK_CONTROL) Shift.Include(ssCtrl);
    // Invariant 1: a component may take the mouse for itself at design time (a grid's column titles).
    if (!FDrag.Active && Handle == FHandles.end() && FPending.empty()) {
        // The control is asked with the point in its own client coordinates, x in the low half and
        // y in the high half; an answer other than zero lets the message through to it. It is not
        // asked during a drag, on a handle or while a new component waits to be dropped, as the
        // surface needs the mouse then.
        if (auto* C = dynamic_cast<TControl*>(ComponentAt(At))) {
            const TPoint Local = C->ScreenToClient(FForm->ClientToScreen(At));
            if (C->Perform(CM_DESIGNHITTEST, Msg.wParam,
                           static_cast<LPARAM>((static_cast<uint16_t>(Local.Y) << 16) | static_cast<uint16_t>(Local.X))) != 0)
                return false;
        }
    }
    switch (Msg.message) {
    case WM_MOUSEWHEEL: break; // the live dataset under a grid stays where it is
    case WM_LBUTTONDOWN:
        // A handle is passed on by its position in FHandles, and -1 stands for a press that is not
        // on a handle.
        MouseDown(At, Shift, Handle == FHandles.end() ? -1 : static_cast<int>(Handle - FHandles.begin()));
        break;
    case WM_MOUSEMOVE: MouseMove(At); break;
    case WM_LBUTTONUP: MouseUp(); break;
    case WM_LBUTTONDBLCLK:
        if (TComponent* C = ComponentAt(At)) {
            FDesigner->SelectComponent(C);
            GetComponentEditor(C, FDesigner)->Edit();
        }
        break;
    case WM_RBUTTONDOWN: {
        // A right click on something not selected selects it first, as a left click would.
        TComponent* C = ComponentAt(At);
        TDesignerSelections List;
        FDesigner->GetSelections(List);
        // A click on a member of a larger selection leaves that selection alone, so the menu then
        // works on all of it. Where no component is hit, the form is selected.
        if (!List.Contains(C != nullptr ? C : FForm)) FDesigner->SelectComponent(C != nullptr ? C : FForm);
        break;
    }
    // The menu opens on release, when the press has already settled the selection it is built
    // from.
    case WM_RBUTTONUP: PopupMenu(At); break;
    default: break;
    }
    // Mouse messages without a case of their own are swallowed as well.
    return true;
}

void TDesignSurface::MouseDown(TPoint P, TShiftState Shift, int Handle) {
    FForm->SetFocus();
    if (!FPending.empty()) {
        const std::string ClassName = FPending;
        // The pending class is cleared before the attempt, so a drop that throws is not repeated
        // by the next click. OnDropped is called either way, and no drag begins.
        FPending.clear();
        try {
            CreateComponent(ClassName, P);
        } catch (...) {
            if (OnDropped) OnDropped();
            throw;
        }
        if (OnDropped) OnDropped();
        return;
    }
    // Handles are visible only while exactly one component is selected, so the first of the
    // selection is the one they belong to.
    TComponent* Hit = Handle >= 0 ? Selection().front() : ComponentAt(P);
    if (Handle < 0) {
        TDesignerSelections List;
        FDesigner->GetSelections(List);
        if (Hit == nullptr) {
            FDesigner->SelectComponent(FForm);
        } else if (Shift.Contains(ssShift)) {
            // Shift toggles the component that was hit. The new list starts from Selection, which
            // leaves out the form, so adding a first component this way also deselects the form.
            TDesignerSelections Next;
            for (TComponent* C : Selection())
                if (C != Hit) Next.Add(C);
            if (!List.Contains(Hit)) Next.Add(Hit);
            FDesigner->SetSelections(Next);
        } else if (!List.Contains(Hit)) {
            FDesigner->SelectComponent(Hit);
        }
    }
    FDrag = TDrag();
    // A Shift click that removed the last selected component leaves nothing to drag.
    if (Hit == nullptr || !Selection().size()) return;
    FDrag.Active = true;
    FDrag.Handle = Handle;
    FDrag.Start = P;
    for (TComponent* C : Selection()) {
        auto* Control = dynamic_cast<TControl*>(C);
        if (Handle >= 0 && Control == nullptr) continue;
        // The rectangles at the start of the drag are kept; each later move is worked out from
        // them.
        FDrag.Items.emplace_back(C, Control ? Control->GetBoundsRect() : IconRect(C));
    }
    // With the capture the form goes on getting moves and the release when the pointer leaves it.
    SetCapture(FForm->GetHandle());
}

void TDesignSurface::MouseMove(TPoint P) {
    if (!FDrag.Active) return;
    // The distance is measured from the press, not from the last move, so steps do not add up and
    // an edge stopped by the size limit follows the pointer again once it comes back.
    const TPoint D{P.X - FDrag.Start.X, P.Y - FDrag.Start.Y};
    // No movement is ignored only before the first real move. Later a distance of zero must be
    // applied, as it puts the components back where they started.
    if (!FDrag.Moved && D.X == 0 && D.Y == 0) return;
    FDrag.Moved = true;
    for (auto& [C, R] : FDrag.Items) {
        const TRect N = FDrag.Handle >= 0 ? Sized(R, FDrag.Handle, D) : Bounds(R.Left + D.X, R.Top + D.Y, R.Width(), R.Height());
        if (auto* Control = dynamic_cast<TControl*>(C)) Control->SetBounds(N.Left, N.Top, N.Width(), N.Height());
        else C->SetDesignInfo(DesignInfoOf(N.Left, N.Top));
    }
    SelectionChanged();
}

void TDesignSurface::MouseUp() {
    // Read before the drag is reset. The design is marked as changed once per drag, and not at all
    // after a plain click.
    const bool Moved = FDrag.Active && FDrag.Moved;
    FDrag = TDrag();
    // The capture is released only if the form still holds it, so another window's capture is left
    // alone.
    if (GetCapture() == FForm->GetHandle()) ReleaseCapture();
    if (Moved) FDesigner->Modified();
}

void TDesignSurface::PaintIcons() {
    TCanvas* C = FForm->GetCanvas();
    for (int I = 0; I < FForm->ComponentCount(); ++I) {
        TComponent* Comp = FForm->Components(I);
        // Controls show themselves; only the other components need an icon.
        if (dynamic_cast<TControl*>(Comp) != nullptr) continue;
        const TRect R = IconRect(Comp);
        C->GetBrush()->SetColor(clBtnFace);
        C->GetPen()->SetColor(clBtnShadow);
        C->Rectangle(R);
        // The class's capitals stand for its picture: SQLiteTable -> SQLT, DataSource -> DS.
        std::string Short;
        const std::string Name = Comp->ClassName();
        // Counting from 1 skips the leading T of the class name, and at most four capitals are
        // taken: TSQLiteQuery gives SQLQ.
        for (size_t K = 1; K < Name.size() && Short.size() < 4; ++K)
            if (std::isupper(static_cast<unsigned char>(Name[K]))) Short += Name[K];
        C->GetFont()->SetColor(clBtnText);
        // A clear brush lets the text lie on what is already painted. The solid style is set again
        // at the end of the loop, so that the next icon's box is filled.
        C->GetBrush()->SetStyle(bsClear);
        C->TextRect(Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), R.Left + 3, R.Top + 8, Short);
        // The name under the icon, centred and cut at the room between neighbouring icons.
        const std::string Label = Comp->GetName();
        const int Mid = (R.Left + R.Right) / 2, W = C->TextWidth(Label);
        const TRect Room = Rect(Mid - 38, R.Bottom + 1, Mid + 38, R.Bottom + 16);
        // With the middle at 50 the room runs from 12 to 88. A label 40 wide starts at 30 and is
        // centred; one 100 wide would start at 0, so it starts at 12 and loses its end, not its
        // beginning.
        C->TextRect(Room, std::max(Room.Left, Mid - W / 2), R.Bottom + 2, Label);
        C->GetBrush()->SetStyle(bsSolid);
    }
}

} // namespace orvdesign
