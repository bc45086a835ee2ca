// TCollection / TCollectionItem: owned, ordered items that report their changes to the collection.
//
// Invariants:
//  1. Every item is in exactly one collection's item list, at position Index; the collection owns and frees it.
//  2. Item changes reach Update() only outside update brackets: Changed(false) -> Update(item), Changed(true) ->
//     Update(nil). Brackets nest by FUpdateCount; the outermost EndUpdate calls Update(nil) exactly once.
//  3. An item constructed with a collection is in the list before its own constructor body runs, but the
//     collection is told (Notify cnAdded, then Changed) only by Add/Insert, after the item is fully constructed,
//     so Update never sees a half-built item. Items built directly with `new T(Collection)` arrive silently.
#pragma once

#include <string>
#include <vector>

#include "host/classes/Persistent.h"

namespace host {

class TCollection;

// One item of a collection, which owns it.
class TCollectionItem : public TPersistent {
public:
    HOST_CLASS_NAME(TCollectionItem)
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* GetCollection() const { return FCollection; }
    // Moves the item into another collection (or out of any, with nil).
    virtual void SetCollection(TCollection* Value);
    int GetIndex() const;
    // Moves the item to a new position (clamped into range); reports Changed(true) when it moved.
    virtual void SetIndex(int Value);
    int ID() const { return FID; }
    // Name shown by the designer; the class name at the base.
    virtual std::string GetDisplayName() const { return ClassName(); }
    virtual void SetDisplayName(const std::string& Value) { (void)Value; }
    std::string GetNamePath() const override;
    TPersistent* GetOwner() const override;

protected:
    // Reports a change of this item (AllItems false) or of all items (true) to the collection.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

// Creates one item of a collection's item class; the "class reference" the collection is built with.
using TCollectionItemClass = TCollectionItem* (*)(TCollection* Collection);
template <typename T> TCollectionItem* CollectionItemFactory(TCollection* Collection) {
    return new T(Collection);
}

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// A list of items of one class that owns them, with update brackets and change notification.
class TCollection : public TPersistent {
public:
    HOST_CLASS_NAME(TCollection)
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* GetItem(int Index) const;
    // Writing an item copies Value into it (Assign).
    void SetItem(int Index, TCollectionItem* Value);
    TCollectionItemClass ItemClass() const { return FItemClass; }

    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    TCollectionItem* FindItemID(int ID) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Clear, then add and assign one item per source item, inside an update bracket.
    void Assign(TPersistent* Source) override;
    std::string GetNamePath() const override;
    // Name of the owner's property that holds this collection ("Columns"), for name paths.
    const std::string& GetPropName() const { return FPropName; }
    void SetPropName(const std::string& Value) { FPropName = Value; }

    // Called with an item or nil (all items) when items changed outside an update bracket.
    virtual void Update(TCollectionItem* Item) { (void)Item; }

protected:
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {
        (void)Item;
        (void)Action;
    }
    // Update(nil) unless updating.
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);
    void Announce(TCollectionItem* Item);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
    std::string FPropName;
};

// True when both collections are nil, or are of the same class with the same items writing the same properties
// (compared through the component writer, as the host does for inherited forms).
bool CollectionsEqual(TCollection* C1, TCollection* C2, TComponent* Owner1 = nullptr, TComponent* Owner2 = nullptr);

} // namespace host
