// TCollection and TCollectionItem.
#include "host/classes/Collections.h"

#include "host/classes/ScopeGuard.h"
#include "host/classes/ListErrors_p.h"

#include <algorithm>

#include "host/classes/Filer.h"

namespace host {

// --- TCollectionItem -----------------------------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // Only links the item in. Announcing waits for Add or Insert, because the derived constructor
    // has not run yet.
    if (Collection != nullptr) Collection->InsertItem(this);
}

// The destructor unlinks the item itself, so Delete, Clear and a plain delete all leave no stale
// pointer in FItems.
TCollectionItem::~TCollectionItem() {
    if (FCollection != nullptr) FCollection->RemoveItem(this);
}

// The new collection appends the item and gives it a fresh ID, so its old position and ID are
// lost. The item is already fully built here, so it can be announced at once.
void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    if (FCollection != nullptr) FCollection->RemoveItem(this);
    if (Value != nullptr) {
        Value->InsertItem(this);
        Value->Announce(this);
    }
}

// The position is searched for on each call instead of being stored, so moving or erasing items
// needs no renumbering. An item in no collection gives -1.
int TCollectionItem::GetIndex() const {
    if (FCollection == nullptr) return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    if (FCollection == nullptr) return;
    int cur = GetIndex();
    int last = FCollection->Count() - 1;
    Value = std::clamp(Value, 0, last);
    if (cur == Value || cur < 0) return;
    auto& items = FCollection->FItems;
    // Value is the position after the move. In A B C D, moving A to 2 first leaves B C D and then
    // inserts before D, giving B C A D.
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

std::string TCollectionItem::GetNamePath() const {
    if (FCollection == nullptr) return ClassName();
    return FCollection->GetNamePath() + "[" + IntToStr(GetIndex()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

void TCollectionItem::Changed(bool AllItems) {
    // A change inside an update bracket is dropped here; the outermost EndUpdate reports it as a
    // change of all items.
    if (FCollection == nullptr || FCollection->FUpdateCount != 0) return;
    FCollection->Update(AllItems ? nullptr : this);
}

// --- TCollection ---------------------------------------------------------------------------------------------------

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
    FUpdateCount = 1; // no Update calls while the items go
    // Each delete reaches RemoveItem through the item's destructor, which shortens FItems and so
    // ends the loop.
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::GetItem(int Index) const {
    if (Index < 0 || Index >= Count()) detail::RaiseListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(int Index, TCollectionItem* Value) {
    GetItem(Index)->Assign(Value);
}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    // IDs only count up and are not handed out again after a removal, unlike positions.
    Item->FID = FNextID++;
}

void TCollection::Announce(TCollectionItem* Item) {
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) return;
    // Notify is virtual and may change the list, so the position found before it is looked up
    // again before erasing.
    Notify(Item, cnExtracting);
    it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end()) FItems.erase(it);
    Item->FCollection = nullptr;
    Changed();
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = FItemClass(this); // the item's constructor put it into FItems (invariant 3)
    Announce(item);
    return item;
}

TCollectionItem* TCollection::Insert(int Index) {
    // Index equal to Count() is accepted and appends.
    if (Index < 0 || Index > Count()) detail::RaiseListIndexError(Index);
    return WithUpdate(*this, [&] {
        TCollectionItem* item = FItemClass(this);
        // The item's constructor put it at the end of the list; it is taken off there and placed
        // at Index before anyone is notified.
        FItems.pop_back();
        FItems.insert(FItems.begin() + Index, item);
        Notify(item, cnAdded);
        return item;
    });
}

void TCollection::Delete(int Index) {
    TCollectionItem* item = GetItem(Index);
    // A deleted item is notified twice: cnDeleting here while it is still whole, then cnExtracting
    // from RemoveItem as its destructor runs.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    WithUpdate(*this, [&] {
        while (!FItems.empty())
            delete FItems.back();
    });
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == ID) return item;
    return nullptr;
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count can't go negative.
    if (FUpdateCount == 0) return;
    --FUpdateCount;
    Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TCollection*>(Source)) {
        // Assigning a collection to itself must stop here, since Clear would delete the very items
        // to be copied.
        if (src == this) return;
        WithUpdate(*this, [&] {
            Clear();
            for (TCollectionItem* item : src->FItems)
                Add()->Assign(item);
        });
        return;
    }
    TPersistent::Assign(Source);
}

std::string TCollection::GetNamePath() const {
    TPersistent* owner = GetOwner();
    if (owner == nullptr) return ClassName();
    std::string path = owner->GetNamePath();
    if (path.empty()) return ClassName();
    std::string prop = FPropName;
    if (prop.empty()) {
        // The owner's published property that holds this collection names it.
        if (const TClassInfo* info = GetClassInfo(owner))
            for (const TPropInfo* p : info->Properties())
                if (p->Kind == TPropKind::Object && p->GetObject(owner) == this) {
                    prop = p->Name;
                    break;
                }
    }
    return path + "." + (prop.empty() ? std::string("Items") : prop);
}

bool CollectionsEqual(TCollection* C1, TCollection* C2, TComponent* Owner1, TComponent* Owner2) {
    if (C1 == C2) return true;
    if (C1 == nullptr || C2 == nullptr) return false;
    if (std::string_view(C1->ClassName()) != C2->ClassName() || C1->Count() != C2->Count()) return false;
    // Both collections are written to memory and their bytes compared, so a difference that the
    // writer leaves out does not count.
    auto bytes = [](TCollection* c, TComponent* owner) {
        TMemoryStream m;
        TWriter w(&m);
        w.SetRoot(owner);
        w.WriteCollection(c);
        return m.Bytes();
    };
    return bytes(C1, Owner1) == bytes(C2, Owner2);
}

} // namespace host
