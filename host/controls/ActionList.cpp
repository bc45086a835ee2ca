// Actions with caption, image, shortcut and state, their lists, and menu items bound to them.
#include <algorithm>

#include "host/ComCtrls.h"

namespace host {

// Walks a copy of the listener list, so a listener may add or remove listeners without
// invalidating the loop. One added during the round is first called at the next change.
void TAction::Changed() {
    const auto Listeners = FListeners;
    for (const auto& L : Listeners) L.second();
}

// Like the other setters, returns before Changed when the value is equal, so a listener that
// writes the same value back causes no further round of calls.
void TAction::SetCaption(const std::string& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Changed();
}
void TAction::SetHint(const std::string& Value) {
    if (FHint == Value) return;
    FHint = Value;
    Changed();
}
void TAction::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Changed();
}
void TAction::SetShortCut(TShortCut Value) {
    if (FShortCut == Value) return;
    FShortCut = Value;
    Changed();
}
void TAction::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    Changed();
}
void TAction::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Changed();
}

// Membership is kept on both sides: the list holds a plain pointer in FActions, and the free
// notification tells the list when this action dies. The old list is left before the new one is
// joined, so an action is in at most one list; null just leaves.
void TAction::SetActionList(TActionList* Value) {
    if (FActionList == Value) return;
    if (FActionList != nullptr) {
        auto& L = FActionList->FActions;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
        FActionList->RemoveFreeNotification(this);
    }
    FActionList = Value;
    if (FActionList != nullptr) {
        FActionList->FActions.push_back(this);
        FActionList->FreeNotification(this);
    }
}

// Returns true only when the handler ran. A disabled action or one without OnExecute does nothing
// and returns false.
bool TAction::Execute() {
    if (!FEnabled || !OnExecute) return false;
    OnExecute(this);
    return true;
}

// The returned id is the key for RemoveChangeListener. The counter only grows, so removing a
// listener does not free its id for a later one.
int TAction::AddChangeListener(std::function<void()> Fn) {
    FListeners.emplace_back(++FNextListener, std::move(Fn));
    return FNextListener;
}

// An id that is not in the list removes nothing.
void TAction::RemoveChangeListener(int Id) {
    FListeners.erase(std::remove_if(FListeners.begin(), FListeners.end(), [Id](const auto& L) { return L.first == Id; }),
                     FListeners.end());
}

TActionList::~TActionList() {
    // SetActionList(nullptr) erases each action from FActions, so the loop needs its own copy.
    const auto Actions = FActions;
    for (TAction* A : Actions) A->SetActionList(nullptr);
}

TAction* TActionList::Actions(int Index) const {
    if (Index < 0 || Index >= ActionCount()) throw EListError("Action index out of bounds (" + std::to_string(Index) + ")");
    return FActions[static_cast<size_t>(Index)];
}

// The image list is not owned; the free notification lets Notification clear FImages when it is
// destroyed.
void TActionList::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages != nullptr) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages != nullptr) FImages->FreeNotification(this);
}

// Runs the first enabled action whose shortcut matches and ignores later ones. The result says
// that the key was taken, so it is true even if that action has no OnExecute. Shortcut 0 means
// none and is excluded from matching.
bool TActionList::IsShortCut(WORD Key, TShiftState Shift) {
    const TShortCut S = ShortCut(Key, Shift);
    for (TAction* A : FActions)
        if (A->GetShortCut() != 0 && A->GetShortCut() == S && A->GetEnabled()) {
            A->Execute();
            return true;
        }
    return false;
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    // For a component that is not one of the actions, remove finds nothing and the erase is empty.
    FActions.erase(std::remove(FActions.begin(), FActions.end(), AComponent), FActions.end());
}

namespace {
// Ties a menu item to an action for as long as both live.
class TMenuActionLink : public TComponent {
public:
    HOST_CLASS_NAME(TMenuActionLink)
    TMenuActionLink(TMenuItem* Item, TAction* Action) : TComponent(Item), FItem(Item), FAction(Action) {
        FAction->FreeNotification(this);
        // The id is kept because the destructor needs it to withdraw this callback, which captures
        // the link itself.
        FListener = FAction->AddChangeListener([this] { Update(); });
        // Replaces the OnClick handler the item had before.
        FItem->OnClick = [this](TObject*) {
            if (FAction != nullptr) FAction->Execute();
        };
        Update();
    }
    // The item owns the link, so the link can go while the action lives on. The callback must be
    // withdrawn then, or the action's next change would call a destroyed object.
    ~TMenuActionLink() override {
        if (FAction != nullptr) FAction->RemoveChangeListener(FListener);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Once this is null, neither a click nor the destructor touches the dead action.
        if (Operation == opRemove && AComponent == FAction) FAction = nullptr;
    }

private:
    // Copies one way, from action to item. A caption set directly on the item lasts until the
    // action next changes.
    void Update() {
        FItem->SetCaption(FAction->GetCaption());
        FItem->SetShortCut(FAction->GetShortCut());
        FItem->SetEnabled(FAction->GetEnabled());
        FItem->SetChecked(FAction->GetChecked());
        FItem->SetImageIndex(FAction->GetImageIndex());
        FItem->SetHint(FAction->GetHint());
    }
    TMenuItem* FItem;
    TAction* FAction;
    int FListener = -1;
};
} // namespace

void BindMenuItem(TMenuItem* Item, TAction* Action) {
    if (Item == nullptr || Action == nullptr) throw EInvalidArgument("BindMenuItem needs an item and an action");
    // The item passed as owner keeps the link, so the pointer is not stored here.
    new TMenuActionLink(Item, Action);
}

} // namespace host
