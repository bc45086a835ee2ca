// Persistent objects and components: assignment, ownership, names, states, free notification.
#include "host/classes/Persistent.h"

#include <algorithm>
#include <unordered_set>

#include "host/classes/ListErrors_p.h"
#include "host/classes/TypInfo.h"

namespace host {

// --- TPersistent ---------------------------------------------------------------------------------------------------

void TPersistent::Assign(TPersistent* Source) {
    // Source gets to write itself into this object through AssignTo. The base AssignTo hands
    // control back to AssignError on the destination, so a pair of classes that supports no copy
    // ends in EConvertError, as does a null Source.
    if (Source != nullptr) {
        Source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    // Raised on Dest, not on this, so that the message names the source first and the destination
    // second.
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
    std::string sourceName = Source != nullptr ? Source->ClassName() : "nil";
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

std::string TPersistent::GetNamePath() const {
    // The owner's path, then the name of the owner's published property that holds this object ("Title"), or
    // the class name when no property does.
    TPersistent* owner = GetOwner();
    std::string name = ClassName();
    if (owner == nullptr) return name;
    // An owner without class info, or with no matching object property, leaves the class name in
    // place.
    if (const TClassInfo* info = GetClassInfo(owner))
        for (const TPropInfo* p : info->Properties())
            if (p->Kind == TPropKind::Object && p->GetObject(owner) == this) {
                name = p->Name;
                break;
            }
    std::string path = owner->GetNamePath();
    // With an owner path of "Chart1" and a match on property "Title" the result is "Chart1.Title";
    // an empty owner path gives just "Title", with no leading dot.
    return path.empty() ? name : path + "." + name;
}

// --- TComponent ----------------------------------------------------------------------------------------------------

bool IsValidIdent(const std::string& Ident) {
    if (Ident.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(Ident[0])) return false;
    // ASCII only, whatever the locale: "Item_1" passes, "1Item" fails on its first character.
    return std::all_of(Ident.begin() + 1, Ident.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* AOwner) {
    // Derived constructors have not run yet, so whoever receives this opInsert sees only the
    // TComponent part.
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell every partner first (invariant 2), then free what we own (invariant 1).
    while (!FFreeNotifies.empty()) {
        // The last entry is read afresh on each pass because Notification can reach back and drop
        // further entries from this list. Popping first guarantees progress, and
        // RemoveNotification clears the partner's pointer to this object.
        TComponent* partner = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        partner->RemoveNotification(this);
        partner->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
    // The flag also ends the walk early when an owned component's destructor calls this again.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        // Detaching before the delete lets siblings hear opRemove while c is still whole, and
        // clears its FOwner so its destructor does not call back into this list.
        RemoveComponent(c);
        delete c;
    }
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount()) detail::RaiseListIndexError(Index);
    return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
    if (FOwner == nullptr) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) return nullptr;
    auto it = FNamed.find(AnsiUpperCase(AName));
    return it == FNamed.end() ? nullptr : it->second;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent->FOwner == this) return;
    if (!AComponent->FName.empty()) ValidateRename(AComponent, "", AComponent->FName);
    if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    if (!AComponent->FName.empty()) FNamed[AnsiUpperCase(AComponent->FName)] = AComponent;
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    // Searched from the back: the owner's destructor takes its components away last first.
    auto owned = [&] { return std::find(FComponents.rbegin(), FComponents.rend(), AComponent); };
    if (owned() == FComponents.rend()) return;
    Notification(AComponent, opRemove);
    if (auto it = owned(); it != FComponents.rend()) FComponents.erase(std::next(it).base());
    ++FRemovals;
    Unname(AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
    (void)CurName;
    if (NewName.empty()) return;
    if (TComponent* c = FindComponent(NewName); c != nullptr && c != AComponent)
        throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::Unname(TComponent* AComponent) {
    if (AComponent->FName.empty()) return;
    auto it = FNamed.find(AnsiUpperCase(AComponent->FName));
    if (it != FNamed.end() && it->second == AComponent) FNamed.erase(it);
}

void TComponent::SetName(const std::string& NewName) {
    if (FName == NewName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("\"" + NewName + "\" is not a valid component name");
    if (FOwner != nullptr) {
        FOwner->ValidateRename(this, FName, NewName);
        FOwner->Unname(this);
        if (!NewName.empty()) FOwner->FNamed[AnsiUpperCase(NewName)] = this;
    }
    FName = NewName;
}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) {
    if (On)
        FComponentState.Include(Flag);
    else
        FComponentState.Exclude(Flag);
}

void TComponent::SetDesigning(bool Value, bool Recurse) {
    SetComponentStateFlag(csDesigning, Value);
    if (Recurse)
        for (TComponent* c : FComponents)
            c->SetDesigning(Value, true);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    // A component listed as its own partner would notify itself from its destructor.
    if (AComponent == nullptr || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    // The link is recorded on both sides, so whichever is destroyed first can tell the other. The
    // searches keep each partner listed once, hence notified once.
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr) return;
    // Both halves must go, or one side would keep a pointer to a component that may be freed. A
    // missing entry is simply ignored.
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // The news passes down to every owned component, so that siblings on one owner learn of each other's
    // insertion and removal without asking for free notification.
    if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
    // A component read into an owner that is being read is not announced to the ones read before it: they are
    // all read before any of them is used (Loaded follows), and telling each of the others would make reading a
    // form of thousands of components quadratic in their number.
    if (Operation == opInsert && FComponentState.Contains(csLoading)) return;
    // The owned components as they were hear it, last first, but only those still owned: one of them may free or
    // take away others as it hears it. That is known from the count of removals, so the common case (nobody is
    // taken away) costs no search, and loading a form of many components stays linear in their number here.
    const std::vector<TComponent*> owned = FComponents;
    const uint64_t removals = FRemovals;
    std::unordered_set<TComponent*> still;
    uint64_t stillAt = removals;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        TComponent* c = *it;
        if (c == AComponent) continue;
        if (FRemovals != removals) {
            if (FRemovals != stillAt) {
                still = std::unordered_set<TComponent*>(FComponents.begin(), FComponents.end());
                stillAt = FRemovals;
            }
            if (still.count(c) == 0) continue;
        }
        c->Notification(AComponent, Operation);
    }
}

void TComponent::Loaded() {
    // Affects this component alone; owned components keep their own flag.
    FComponentState.Exclude(csLoading);
}

} // namespace host
