// The tool bar and its buttons, which run and follow their actions.
#include <algorithm>

#include "host/ComCtrls.h"

namespace host {

namespace {
// Lays out a row of tool buttons and keeps them in step with the actions they run. A button
// registers a listener on its action; a change there copies caption, hint, enabled and checked
// state to the button and may make the bar measure its captions again. ArrangeButtons is the one
// place that positions buttons, and size, style and caption changes lead to it. A click goes to
// the action if there is one, otherwise to the button's own click handling.
std::string WithoutAccelerators(std::string Text) {
    Text.erase(std::remove(Text.begin(), Text.end(), '&'), Text.end());
    return Text;
}
} // namespace

// A tool button knows no double click: the second press of a quick pair comes as a press, so it is a second click.
TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    TControlStyle S = GetControlStyle();
    S.Exclude(csDoubleClicks);
    SetControlStyle(S);
    SetWidth(23);
    SetHeight(22);
}

TToolButton::~TToolButton() {
    // The listener captures this button, so it must be gone before the button is.
    if (FAction != nullptr) FAction->RemoveChangeListener(FListener);
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // A separator keeps its own width in ArrangeButtons, so it is set here; a normal button gets
    // the bar's width from the call below.
    if (FStyle == tbsSeparator || FStyle == tbsDivider) SetWidth(8);
    if (auto* Bar = dynamic_cast<TToolBar*>(GetParent())) Bar->ArrangeButtons();
    Invalidate();
}

// Moves both the listener and the free notification from the old action to the new one. The direct
// ActionChanged call copies the current state, as the listener runs on later changes. Setting null
// leaves the last caption and state in place.
void TToolButton::SetAction(TAction* Value) {
    if (FAction == Value) return;
    if (FAction != nullptr) {
        FAction->RemoveChangeListener(FListener);
        FAction->RemoveFreeNotification(this);
    }
    FAction = Value;
    if (FAction != nullptr) {
        FAction->FreeNotification(this);
        FListener = FAction->AddChangeListener([this] { ActionChanged(); });
        ActionChanged();
    }
}

void TToolButton::ActionChanged() {
    // Compared before SetCaption overwrites the old text. A new layout is needed when captions
    // show, because the widest caption sets the button width.
    const bool Relabelled = GetCaption() != FAction->GetCaption();
    SetCaption(FAction->GetCaption());
    if (auto* Bar = dynamic_cast<TToolBar*>(GetParent()); Relabelled && Bar != nullptr && Bar->GetShowCaptions())
        Bar->ArrangeButtons();
    SetHint(FAction->GetHint());
    SetEnabled(FAction->GetEnabled());
    if (FStyle == tbsCheck) SetDown(FAction->GetChecked());
    Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Invalidate();
}

void TToolButton::SetDown(bool Value) {
    if (FDown == Value) return;
    FDown = Value;
    Invalidate();
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // After this Click and Paint treat the button as one without an action.
    if (Operation == opRemove && AComponent == FAction) FAction = nullptr;
}

void TToolButton::Click() {
    if (FStyle == tbsSeparator || FStyle == tbsDivider || !GetEnabled()) return;
    if (FAction != nullptr) {
        // With an action neither the toggle nor the base click below runs; a check button follows
        // the action's checked state through ActionChanged.
        FAction->Execute();
        return;
    }
    // A grouped button that is down stays down unless FAllowAllUp is set; in the other cases the
    // click toggles it.
    if (FStyle == tbsCheck && (!FDown || FAllowAllUp || !FGrouped)) SetDown(!FDown);
    TGraphicControl::Click();
}

void TToolButton::Paint() {
    TCanvas* C = GetCanvas();
    const TRect R = GetClientRect();
    if (FStyle == tbsSeparator || FStyle == tbsDivider) return;
    C->GetBrush()->SetColor(FDown ? clBtnHighlight : clBtnFace);
    C->FillRect(R);
    auto* Bar = dynamic_cast<TToolBar*>(GetParent());
    TCustomImageList* Images = Bar != nullptr ? Bar->GetImages() : nullptr;
    // The button's own image index wins over that of its action; -1 means no image.
    const int Image = FImageIndex >= 0 ? FImageIndex : (FAction != nullptr ? FAction->GetImageIndex() : -1);
    int Y = 3;
    if (Images != nullptr && Image >= 0 && Image < Images->GetCount()) {
        Images->Draw(C, (R.Width() - Images->GetWidth()) / 2, Y, Image, GetEnabled());
        // Moves the caption below the glyph: a 16-pixel image puts it at 3 + 16 + 1 = 20. Without
        // an image it stays at 3.
        Y += Images->GetHeight() + 1;
    }
    if (Bar != nullptr && Bar->GetShowCaptions()) {
        const std::string Text = WithoutAccelerators(GetCaption());
        C->SetFont(GetFont());
        C->GetFont()->SetColor(GetEnabled() ? clBtnText : clGrayText);
        // The caption's own strip under the glyph: an opaque text rectangle over the whole button would wipe it.
        C->TextRect(Rect(R.Left, Y, R.Right, R.Bottom), std::max(0, (R.Width() - C->TextWidth(Text)) / 2), Y,
                    Text);
    }
    if (FDown) {
        C->GetBrush()->SetColor(clBtnShadow);
        C->FrameRect(R);
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetAlign(alTop);
    SetHeight(29);
    SetColor(clBtnFace);
    TControlStyle S = GetControlStyle();
    S.Include(csAcceptsControls);
    SetControlStyle(S);
}

void TToolBar::SetShowCaptions(bool Value) {
    if (FShowCaptions == Value) return;
    FShowCaptions = Value;
    if (FShowCaptions) {
        // Raises the size to a minimum that fits captions but keeps larger values. Turning
        // captions off does not restore the earlier size.
        FButtonWidth = std::max(FButtonWidth, 60);
        FButtonHeight = std::max(FButtonHeight, 36);
    }
    ArrangeButtons();
}

void TToolBar::SetButtonWidth(int Value) {
    // Sizes below 1 are ignored, not clamped.
    if (Value < 1 || FButtonWidth == Value) return;
    FButtonWidth = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value) {
    if (Value < 1 || FButtonHeight == Value) return;
    FButtonHeight = Value;
    ArrangeButtons();
}

void TToolBar::SetIndent(int Value) {
    if (FIndent == Value) return;
    FIndent = std::max(0, Value);
    ArrangeButtons();
}

void TToolBar::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages != nullptr) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages != nullptr) FImages->FreeNotification(this);
    Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

int TToolBar::ButtonCount() const {
    int N = 0;
    for (int I = 0; I < ControlCount(); ++I)
        if (dynamic_cast<TToolButton*>(Controls(I)) != nullptr) ++N;
    return N;
}

// Index counts the tool buttons among the controls and passes over other children. An index that
// matches none, negative ones included, throws.
TToolButton* TToolBar::Buttons(int Index) const {
    for (int I = 0, N = 0; I < ControlCount(); ++I)
        if (auto* B = dynamic_cast<TToolButton*>(Controls(I))) {
            if (N++ == Index) return B;
        }
    throw EListError("Tool button index out of bounds (" + std::to_string(Index) + ")");
}

// The result is at least FButtonWidth: with 60 set, a caption 70 pixels wide gives 78. Separators
// and hidden buttons do not count.
int TToolBar::CaptionedButtonWidth() const {
    int W = FButtonWidth;
    for (int I = 0; I < ButtonCount(); ++I) {
        TToolButton* B = Buttons(I);
        if (B->GetStyle() != tbsSeparator && B->GetStyle() != tbsDivider && B->GetVisible())
            W = std::max(W, GetFont()->TextWidth(WithoutAccelerators(B->GetCaption())) + 8);
    }
    return W;
}

// Places the visible buttons in one row, without wrapping. With indent 0 and width 23, a button,
// an 8-pixel separator and a button start at 0, 23 and 31. Hidden buttons take no room.
void TToolBar::ArrangeButtons() {
    // Placing buttons can lead back here through a layout request; the flag drops such calls.
    if (FArranging) return;
    FArranging = true;
    // With captions every button is as wide as the widest caption needs, so no caption runs into the next.
    const int ButtonWidth = FShowCaptions ? CaptionedButtonWidth() : FButtonWidth;
    int X = FIndent;
    for (int I = 0; I < ButtonCount(); ++I) {
        TToolButton* B = Buttons(I);
        const bool Separator = B->GetStyle() == tbsSeparator || B->GetStyle() == tbsDivider;
        const int W = Separator ? B->GetWidth() : ButtonWidth;
        if (B->GetVisible()) {
            B->SetBounds(X, 2, W, FButtonHeight);
            X += W;
        }
    }
    FArranging = false;
    Invalidate();
}

// Replaces the base layout, so child alignment and anchors have no effect inside a tool bar.
// Realign ends up here, which covers a resize of the bar.
void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
    (void)AControl;
    (void)Rect;
    ArrangeButtons();
}

void TToolBar::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(GetClientRect());
}

} // namespace host
