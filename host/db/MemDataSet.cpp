// TMemDataSet: records in memory keyed by creation ids, nested detail stores per record, injected failures.
#include "host/db/MemDataSet.h"

#include <algorithm>
#include <unordered_map>

namespace host {

// Records of one dataset in order. Keys are ids handed out in creation order and never reused, so a bookmark
// names one record for the store's whole life.
struct TMemDataSet::TStore {
    struct TRow {
        std::vector<Variant> Values;
        std::vector<std::shared_ptr<TStore>> Nested; // by slot; only nested dataset slots are set
    };
    // Keys and Rows run in parallel: index i in both is the same record, so whatever adds, removes
    // or clears must treat the two alike.
    std::vector<int64_t> Keys;
    std::vector<TRow> Rows;
    // Moves forward only when a new record is posted. EmptyDataSet leaves it alone on an open
    // dataset, so a key from before the emptying cannot match a later record.
    int64_t NextKey = 1;
    mutable std::unordered_map<int64_t, int> Pos; // key -> index, rebuilt after inserts and deletes mid-list
    mutable bool PosValid = true;

    // Returns the record's index, or -1 for an unknown key. The map is rebuilt here on demand, so
    // a run of inserts mid-list costs one rebuild at the next lookup.
    int Find(int64_t Key) const {
        if (!PosValid) {
            Pos.clear();
            Pos.reserve(Keys.size());
            for (size_t i = 0; i < Keys.size(); ++i)
                Pos.emplace(Keys[i], static_cast<int>(i));
            PosValid = true;
        }
        auto it = Pos.find(Key);
        return it == Pos.end() ? -1 : it->second;
    }
    void InsertAt(int Index, int64_t Key, TRow Row) {
        Keys.insert(Keys.begin() + Index, Key);
        Rows.insert(Rows.begin() + Index, std::move(Row));
        // Keys has already grown, so this is true only for an append, which shifts no other
        // record. With 3 records, inserting at 3 just adds a map entry, while inserting at 1 moves
        // two records and makes the map stale.
        if (PosValid && Index == static_cast<int>(Keys.size()) - 1)
            Pos.emplace(Key, Index);
        else
            PosValid = false;
    }
    void EraseAt(int Index) {
        // Read before the erase, since the map entry is removed by key afterwards.
        const int64_t key = Keys[static_cast<size_t>(Index)];
        Keys.erase(Keys.begin() + Index);
        Rows.erase(Rows.begin() + Index);
        // Keys has already shrunk, so equality means the last record went and all other positions
        // still hold.
        if (PosValid && Index == static_cast<int>(Keys.size()))
            Pos.erase(key);
        else
            PosValid = false;
    }
};

namespace {

// Flattens the defs to text for InternalOpen to compare. A field Id of type 3 and size 0 gives
// "ID:3:0;", with child defs in parentheses before the semicolon. Order counts; letter case and
// the required flag do not.
std::string DefsSignature(TFieldDefs* Defs) {
    std::string s;
    for (int i = 0; i < Defs->Count(); ++i) {
        TFieldDef* d = Defs->Items(i);
        s += UpperCase(d->GetName()) + ":" + IntToStr(d->GetDataType()) + ":" + IntToStr(d->GetSize());
        if (d->HasChildDefs()) { // appended piece by piece: "(" + string gives GCC 12 a false -Wrestrict
            s += '(';
            s += DefsSignature(d->GetChildDefs());
            s += ')';
        }
        s += ";";
    }
    return s;
}

// Field defs from persistent fields, for a dataset set up with fields only.
void DefsFromFields(const TFields* Fields, TFieldDefs* Defs) {
    for (TField* f : *Fields) {
        if (f->GetFieldKind() != fkData) continue;
        const TFieldType t = f->GetDataType();
        if (auto* a = dynamic_cast<TArrayField*>(f)) {
            // Without elements there is no field 0 to model the child def on, so the array gets no
            // def.
            if (a->GetFieldCount() == 0) continue;
            // The size of an array def is its element count, and a single child def taken from
            // element 0 describes every element.
            TFieldDef* d = Defs->Add(f->GetFieldName(), t, a->GetFieldCount(), f->GetRequired());
            TField* e = a->GetFields()->Fields(0);
            TFieldDef* ed = d->GetChildDefs()->Add(e->GetFieldName(), e->GetDataType(), e->GetSize());
            if (auto* eo = dynamic_cast<TObjectField*>(e)) DefsFromFields(eo->GetFields(), ed->GetChildDefs());
        } else if (auto* o = dynamic_cast<TObjectField*>(f)) {
            TFieldDef* d = Defs->Add(f->GetFieldName(), t, 0, f->GetRequired());
            DefsFromFields(o->GetFields(), d->GetChildDefs());
        } else {
            Defs->Add(f->GetFieldName(), t, f->GetSize(), f->GetRequired());
        }
    }
}

} // namespace

TMemDataSet::TMemDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TMemDataSet::~TMemDataSet() {
    // Closing here, not in the base destructor, lets the virtual calls still reach this class's
    // overrides.
    Destroying();
    Close();
}

void TMemDataSet::CreateDataSet() {
    Close();
    // Dropping the store makes InternalOpen build a new one even when the field defs are
    // unchanged.
    FStore.reset();
    Open();
}

void TMemDataSet::EmptyDataSet() {
    if (!FStore) return;
    if (GetActive()) {
        CheckBrowseMode();
        // Cleared in place instead of replaced, because a nested dataset shares this store with
        // its master's row.
        FStore->Keys.clear();
        FStore->Rows.clear();
        FStore->Pos.clear();
        FStore->PosValid = true;
        Resync({});
    } else {
        FStore.reset();
    }
}

// An empty Message arms nothing, as the check in InternalPost tests for a non-empty string. Arming
// again before it fires replaces the text.
void TMemDataSet::FailNextPost(const std::string& Message) {
    FFailPost = Message;
}
void TMemDataSet::FailNextDelete(const std::string& Message) {
    FFailDelete = Message;
}
void TMemDataSet::FailNextEdit(const std::string& Message) {
    FFailEdit = Message;
}
void TMemDataSet::FailNextBookmarkMove(const std::string& Message) {
    FFailBookmark = Message;
}

namespace {
[[noreturn]] void RaiseInjected(std::string& Armed, const TComponent* Component) {
    std::string msg;
    // The swap disarms the failure before the exception leaves, so a retry goes through.
    msg.swap(Armed);
    DatabaseError(msg, Component);
}
} // namespace

void TMemDataSet::InternalInitFieldDefs() {
    if (GetFieldDefs()->Count() == 0 && GetFields()->Count() > 0) DefsFromFields(GetFields(), GetFieldDefs());
}

void TMemDataSet::InternalOpen() {
    InternalInitFieldDefs();
    if (GetFieldDefs()->Count() == 0) DatabaseError(SNoFieldDefs, this);
    // A nested dataset normally gets its store from NestedDataSetScrolled before it opens, so no
    // signature is compared and an assigned store is kept.
    if (FNested) {
        if (!FStore) FStore = std::make_shared<TStore>();
        return;
    }
    const std::string sig = DefsSignature(GetFieldDefs());
    // Values are kept by position according to the defs, so records made under other defs cannot
    // be reused.
    if (!FStore || sig != FStoreSignature) {
        FStore = std::make_shared<TStore>();
        FStoreSignature = sig;
    }
}

void TMemDataSet::InternalClose() {
    FPendingNested.clear(); // details of a new record that was never posted
}

int TMemDataSet::InternalRecordCount() const {
    return FStore ? static_cast<int>(FStore->Keys.size()) : 0;
}

int64_t TMemDataSet::InternalGetKey(int Index) const {
    return FStore->Keys[static_cast<size_t>(Index)];
}

int TMemDataSet::InternalFindKey(int64_t Key) const {
    return FStore ? FStore->Find(Key) : -1;
}

void TMemDataSet::InternalFetch(int First, int Count, TRecBuf* Buffers) {
    // Counts records, not calls: one fetch of 10 adds 10.
    FFetchCount += Count;
    for (int k = 0; k < Count; ++k) {
        const size_t i = static_cast<size_t>(First + k);
        Buffers[k].Values = FStore->Rows[i].Values;
        Buffers[k].Key = FStore->Keys[i];
    }
}

void TMemDataSet::InternalEdit() {
    if (!FFailEdit.empty()) RaiseInjected(FFailEdit, this);
}

// A detail record was posted or deleted: the master record being edited or inserted counts as changed.
void TMemDataSet::DetailChanged() {
    if (!FNested) return;
    if (auto* field = dynamic_cast<TDataSetField*>(Owner()))
        if (auto* master = dynamic_cast<TMemDataSet*>(field->GetDataSet())) master->MarkModified();
}

int TMemDataSet::InternalPost(TRecBuf& Buffer, const std::vector<bool>&, bool Inserting, int InsertIndex) {
    // Checked before anything is touched, so an injected failure leaves the store, the pending
    // details and the master's modified state as they were.
    if (!FFailPost.empty()) RaiseInjected(FFailPost, this);
    DetailChanged();
    if (Inserting) {
        TStore::TRow row;
        row.Values = Buffer.Values;
        row.Nested = std::move(FPendingNested);
        // A moved-from vector has no guaranteed content; clearing keeps these details from
        // reaching the next new record.
        FPendingNested.clear();
        const int64_t key = FStore->NextKey++;
        // Out-of-range positions go to the nearest end: with 4 records, -1 becomes 0 and 9 becomes
        // 4, an append.
        const int at = std::clamp(InsertIndex, 0, static_cast<int>(FStore->Keys.size()));
        FStore->InsertAt(at, key, std::move(row));
        Buffer.Key = key;
        return at;
    }
    const int idx = FStore->Find(Buffer.Key);
    if (idx < 0) DatabaseError(SRecordNotFound, this);
    // Only the values are replaced; the row's nested stores stay, so editing a master keeps its
    // details.
    FStore->Rows[static_cast<size_t>(idx)].Values = Buffer.Values;
    return idx;
}

void TMemDataSet::InternalDelete(int Index) {
    if (!FFailDelete.empty()) RaiseInjected(FFailDelete, this);
    DetailChanged();
    FStore->EraseAt(Index);
}

void TMemDataSet::InternalBeforeGotoBookmark() {
    if (!FFailBookmark.empty()) RaiseInjected(FFailBookmark, this);
}

TDataSet* TMemDataSet::CreateNestedDataSet(TDataSetField* Field) {
    // Field numbers start at 1 and slots at 0, so field 3 uses slot 2.
    const int slot = Field->GetFieldNo() - 1;
    if (slot < 0 || slot >= LeafDefCount()) return nullptr;
    TFieldDef* def = LeafDefs()[static_cast<size_t>(slot)].Def;
    // The field must be the owner: DetailChanged goes from Owner() to the field and on to the
    // master dataset.
    auto* nd = new TMemDataSet(Field);
    nd->FNested = true;
    if (def->HasChildDefs()) nd->GetFieldDefs()->Assign(*def->GetChildDefs());
    nd->SetObjectView(GetObjectView());
    return nd;
}

void TMemDataSet::NestedDataSetScrolled(TDataSetField* Field) {
    auto* nd = dynamic_cast<TMemDataSet*>(Field->GetNestedDataSet());
    if (!nd || !FStore) return;
    const int slot = Field->GetFieldNo() - 1;
    std::shared_ptr<TStore> store;
    const TRecBuf* cur = ActiveBuffer();
    // A record still being inserted gets its key in InternalPost, so it is not looked up here.
    const int idx = (cur && !cur->Inserted && InternalRecordCount() > 0) ? FStore->Find(cur->Key) : -1;
    if (idx >= 0) {
        auto& nested = FStore->Rows[static_cast<size_t>(idx)].Nested;
        if (nested.size() <= static_cast<size_t>(slot)) nested.resize(static_cast<size_t>(slot) + 1);
        if (!nested[static_cast<size_t>(slot)]) nested[static_cast<size_t>(slot)] = std::make_shared<TStore>();
        // Shared, not copied: what the detail dataset posts lands directly in the master's row.
        store = nested[static_cast<size_t>(slot)];
    } else if (cur && cur->Inserted) {
        // A new master record not posted yet: its detail records wait beside it and go into its row when it is.
        if (FPendingNested.size() <= static_cast<size_t>(slot)) FPendingNested.resize(static_cast<size_t>(slot) + 1);
        if (!FPendingNested[static_cast<size_t>(slot)])
            FPendingNested[static_cast<size_t>(slot)] = std::make_shared<TStore>();
        store = FPendingNested[static_cast<size_t>(slot)];
    } else {
        store = std::make_shared<TStore>(); // no master record: an empty detail list
    }
    // Off a new master record (cancelled, or posted already) nothing waits any more.
    if (!(cur && cur->Inserted)) FPendingNested.clear();
    // Posting a new master moves its pending store into the row, so the pointer is still the same
    // and the detail dataset keeps its place.
    if (nd->GetActive() && nd->FStore == store) return;
    if (nd->GetActive()) {
        // Runs while FStore is still the old list, so a detail record posted by it stays with the
        // master it belongs to.
        nd->CheckBrowseMode();
        nd->FStore = store;
        nd->First();
    } else {
        // Set before Open, otherwise InternalOpen would create a store that no master row holds.
        nd->FStore = store;
        nd->Open();
    }
}

} // namespace host
