// TDataSet: opening and closing, fields, the record window, navigation, bookmarks, editing and searching.
//
// Sections: lifetime / open and close / fields / events and controls / the record window / navigation /
// bookmarks / editing / searching.
#include "host/db/DataSet.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "host/classes/ScopeGuard.h"
#include "host/db/KeyListing.h"

namespace host {

namespace {

// Stores the key as eight bytes, lowest first: 258 (0x0102) becomes 02 01 followed by six zero
// bytes. The detour through uint64_t keeps the shifts well defined for negative keys; -1 becomes
// eight FF bytes. DecodeKey depends on this exact layout.
std::string EncodeKey(int64_t Key) {
    std::string b(8, '\0');
    for (int i = 0; i < 8; ++i)
        b[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint64_t>(Key) >> (8 * i)) & 0xFF);
    return b;
}

// Refuses anything that is not exactly eight bytes and leaves Key untouched, so the empty bookmark
// GetBookmark returns when there is no record is turned down here.
bool DecodeKey(const std::string& B, int64_t& Key) {
    if (B.size() != 8) return false;
    uint64_t k = 0;
    // Runs from the highest byte down, the reverse of EncodeKey. The cast to unsigned char
    // matters: a byte of 0x80 or more could otherwise be sign-extended and set the bits of the
    // bytes already read.
    for (int i = 7; i >= 0; --i)
        k = (k << 8) | static_cast<unsigned char>(B[static_cast<size_t>(i)]);
    Key = static_cast<int64_t>(k);
    return true;
}

// Names in a ';'-separated list, blanks between separators skipped (as FieldsByNames reads them).
size_t CountNames(const std::string& Names) {
    // For "A; ;B" this gives 2. The bound is <= so that a trailing separator is handled too: for
    // "A;" the last pass starts at the string's end, where substr is still valid and yields an
    // empty name.
    size_t n = 0, start = 0;
    while (start <= Names.size()) {
        const size_t p = Names.find(';', start);
        if (!Trim(Names.substr(start, p == std::string::npos ? std::string::npos : p - start)).empty()) ++n;
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return n;
}

bool IsEditState(TDataSetState S) {
    return S == dsEdit || S == dsInsert;
}

// Compatible stored types for a persistent field bound to a def.
int TypeGroup(TFieldType T) {
    // A field may bind to a def of another type in the same group, for example an ftInteger field
    // to an ftLargeint def. Types not listed get a number of their own and therefore match only
    // themselves.
    switch (T) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
        return 1;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        return 2;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return 3;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return 4;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return 5;
    default:
        return 100 + static_cast<int>(T);
    }
}

// A search names one value per key field.
void CheckKeyCount(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, const TDataSet* DataSet) {
    // MatchBuffer indexes the values by field position without a bounds check, so both searches
    // pass through here first.
    if (Fields.size() != Values.size())
        DatabaseError(Format("%d key values given for %d key fields", static_cast<int>(Values.size()),
                             static_cast<int>(Fields.size())),
                      DataSet);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Lifetime

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FFieldDefs(this) {}

// Destroying() comes first so that ForceClose sees csDestroying and tells no links. The sources
// are walked through a copy because a source letting go may take itself out of FDataSources
// through RemoveDataSource.
TDataSet::~TDataSet() {
    Destroying();
    ForceClose();
    for (TDataSource* s : std::vector<TDataSource*>(FDataSources))
        s->SetDataSet(nullptr);
    // Persistent fields outlive the dataset: they are only detached.
    FDestroyingFields = true;
    // Each field forgets the dataset before the lists are cleared, so a field that lives on holds
    // no pointer to a destroyed dataset and no slot number from it.
    for (TField* f : std::vector<TField*>(FFieldList.FList)) {
        f->FDataSet = nullptr;
        f->FFieldNo = 0;
    }
    FFields.FList.clear();
    FFieldList.FList.clear();
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------------------------------------------
// Open and close

void TDataSet::SetActive(bool Value) {
    // Setting the state the dataset already has does nothing, so the open and close events are not
    // raised a second time.
    if (Value == GetActive()) return;
    if (Value)
        DoOpen();
    else
        DoClose();
}

// Must run after InternalOpen and before BindFields, which turns positions in FLeafDefs into
// slots. The list is cleared first so that reopening does not double it.
void TDataSet::BuildLeafDefs() {
    FLeafDefs.clear();
    AddLeafDefs(&FFieldDefs, "");
}

// Flattens the def tree depth first; a leaf's position in FLeafDefs is its slot in a record. An
// ADT ADDR with children STREET and CITY gives "ADDR.STREET" and "ADDR.CITY", while the ADT itself
// gets no slot.
void TDataSet::AddLeafDefs(TFieldDefs* Defs, const std::string& Prefix) {
    for (int i = 0; i < Defs->Count(); ++i) {
        TFieldDef* d = Defs->Items(i);
        const std::string path = Prefix + d->GetName();
        if (d->GetDataType() == ftADT) {
            if (d->HasChildDefs()) AddLeafDefs(d->GetChildDefs(), path + ".");
        } else if (d->GetDataType() == ftArray) {
            // An array needs an element def and a positive size, since the size alone decides how
            // many slots it takes.
            if (!d->HasChildDefs() || d->GetSize() <= 0) DatabaseErrorFmt(SFieldSizeMissing, d->GetName(), this);
            TFieldDef* elem = d->GetChildDefs()->Items(0);
            // An array PHONES of size 3 gives PHONES[0], PHONES[1] and PHONES[2]. The leaves share
            // one element def and differ only in their path, so a slot must be looked up by path
            // and not by def.
            for (int k = 0; k < d->GetSize(); ++k) {
                const std::string ep = path + "[" + IntToStr(k) + "]";
                if (elem->GetDataType() == ftADT) {
                    if (elem->HasChildDefs()) AddLeafDefs(elem->GetChildDefs(), ep + ".");
                } else {
                    FLeafDefs.push_back({elem, ep});
                }
            }
        } else {
            FLeafDefs.push_back({d, path});
        }
    }
}

// Compares without regard to case and returns the first match, or -1 when no leaf has this path;
// BindFields turns -1 into a "field not found" error.
int TDataSet::SlotOfPath(const std::string& Path) const {
    for (size_t i = 0; i < FLeafDefs.size(); ++i)
        if (SameText(FLeafDefs[i].Path, Path)) return static_cast<int>(i);
    return -1;
}

// Opens in two stages, each with its own undo: first the store, defs and fields, then the browse
// state and the first window. Events to the links come only after both have succeeded, so a failed
// open is never announced to them.
void TDataSet::DoOpen() {
    if (BeforeOpen) BeforeOpen(this);
    {
        bool created = false;
        // Set up before InternalOpen, so InternalClose also runs when InternalOpen itself fails
        // and has to cope with a store that is only partly open. An error from that close is
        // swallowed to let the original one through.
        TFailureGuard unbind([&] {
            if (created) DestroyDefaultFields();
            BindFields(false);
            try {
                InternalClose();
            } catch (...) {
            }
        });
        InternalOpen();
        BuildLeafDefs();
        // Decided before any field is created: with no fields present, the dataset makes its own
        // from the defs and must destroy them at close. Fields that already exist are kept and
        // only bound.
        FDefaultFields = FFields.Count() == 0;
        if (FDefaultFields) {
            CreateFields();
            created = true;
        }
        BindFields(true);
    }
    FTop = FActiveRecord = FRecordCount = 0;
    FCursor = FInsertIndex = -1;
    FBuffers.clear();
    // Needs FSlotCount, which BindFields has just set. This all-null record is what fields read
    // while the dataset has no records.
    FEmptyBuffer.Values.assign(static_cast<size_t>(FSlotCount), Variant());
    FBufferCount = 1;
    // The counting functions return 0 while the state is dsInactive, so without this step
    // BuildWindow would come up empty.
    FState = dsBrowse; // for the buffer count and the first window; links hear of it below
    {
        // The links have not heard of the open yet: the store is closed and the fields let go without telling them.
        TFailureGuard close([&] {
            DropCursor();
            if (FDefaultFields) DestroyDefaultFields();
            BindFields(false);
        });
        // The links' buffer count first, so that the first window is read once, at its final size.
        FBufferCount = LinkBufferCount();
        BuildWindow(0, 0);
    }
    FBOF = true;
    // FEOF starts true only for an empty dataset; a single record opens with FBOF true and FEOF
    // false.
    FEOF = TotalCountUpTo(1) == 0;
    NotifyStateChange(dsInactive);
    NotifyNested();
    if (AfterOpen) AfterOpen(this);
    DoAfterScroll();
}

void TDataSet::DoClose() {
    // Stops a second close that starts while the nested datasets or the store are being closed
    // below.
    if (FClosing) return;
    // What the user edited is posted (or the untouched record dropped) before the dataset goes: a post that fails
    // keeps the dataset open in its edit state.
    if (IsEditState(FState) && !ComponentState().Contains(csDestroying)) CheckBrowseMode();
    if (BeforeClose) BeforeClose(this);
    FClosing = true;
    // Nested datasets close before the parent's buffers go, because they follow a field of the
    // parent's current record.
    for (TField* f : FFieldList.FList)
        if (auto* df = dynamic_cast<TDataSetField*>(f))
            if (df->FNestedDataSet) df->FNestedDataSet->ForceClose();
    const TDataSetState old = DropCursor();
    FClosing = false;
    // The links hear of the close while the fields still exist; only afterwards are default fields
    // destroyed and the others unbound. Swapping these steps would leave links holding deleted
    // fields when the event reaches them.
    NotifyStateChange(old);
    if (FDefaultFields) DestroyDefaultFields();
    BindFields(false);
    if (AfterClose) AfterClose(this);
}

// Resets the whole cursor state without any event and returns the previous state, which the caller
// hands to NotifyStateChange. InternalClose runs first, while the state and buffers are still in
// place.
TDataSetState TDataSet::DropCursor() noexcept {
    // The kind's own close may fail (a lost connection): the dataset is closed all the same.
    try {
        InternalClose();
    } catch (...) {
    }
    TDataSetState old = FState;
    FState = dsInactive;
    FModified = false;
    FBuffers.clear();
    FRecordCount = FTop = FActiveRecord = 0;
    FCursor = FInsertIndex = -1;
    FBOF = FEOF = true;
    return old;
}

// Closes without BeforeClose, AfterClose or posting: an edit in progress is dropped. It may not
// raise, so errors from the links are swallowed, and during destruction the links are not told.
void TDataSet::ForceClose() noexcept {
    if (FState == dsInactive) return;
    const TDataSetState old = DropCursor();
    if (!ComponentState().Contains(csDestroying)) {
        try {
            NotifyStateChange(old);
        } catch (...) {
        }
    }
    if (FDefaultFields) DestroyDefaultFields();
    BindFields(false);
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive) DatabaseError(SDataSetClosed, this);
}

// ---------------------------------------------------------------------------------------------------------------
// Fields

void TDataSet::CreateFields() {
    for (int i = 0; i < FFieldDefs.Count(); ++i)
        FFieldDefs.Items(i)->CreateField(this);
}

// The loop ends only because a field takes itself out of FFields.FList as it is deleted. A field
// destructor that stopped doing so would make it delete the same pointer again.
void TDataSet::DestroyDefaultFields() {
    // Fields the dataset destroys itself must not close it as they leave (see TField::DetachFromLists).
    TValueHold<bool> destroying(FDestroyingFields, true);
    // Sub-fields go with their parents.
    while (!FFields.FList.empty())
        delete FFields.FList.back();
    FFieldList.FList.clear();
}

// Walks the field tree parents first without recursion. Fields are pushed in reverse so that they
// pop in their own order: A, B with sub-fields X and Y, then C gives A, B, X, Y, C.
void TDataSet::RebuildFieldList() {
    FFieldList.FList.clear();
    std::vector<TField*> stack(FFields.FList.rbegin(), FFields.FList.rend());
    while (!stack.empty()) {
        TField* f = stack.back();
        stack.pop_back();
        FFieldList.FList.push_back(f);
        if (auto* o = dynamic_cast<TObjectField*>(f))
            for (auto it = o->FFields.FList.rbegin(); it != o->FFields.FList.rend(); ++it)
                stack.push_back(*it);
    }
}

// Gives every bound field its place in a record: FFieldNo is the slot plus one, and 0 means
// unbound. Data slots come first in FLeafDefs order, then the calculated and lookup fields. With
// three leaves and two calculated fields, the latter get FFieldNo 4 and 5 and FSlotCount is 5.
void TDataSet::BindFields(bool Binding) {
    FSlotFields.clear();
    FCalcFields.clear();
    if (!Binding) {
        for (TField* f : FFieldList.FList)
            f->FFieldNo = 0;
        FSlotCount = 0;
        FHasNestedFields = false;
        return;
    }
    const int leafs = LeafDefCount();
    // A leaf without a field keeps a null entry here but still takes up its slot, because the
    // store fills values by leaf position.
    std::vector<TField*> slots(static_cast<size_t>(leafs), nullptr);
    for (TField* f : FFieldList.FList) {
        f->FFieldNo = 0;
        if (f->FFieldKind != fkData) continue;
        const std::string path = f->GetFullName();
        if (dynamic_cast<TObjectField*>(f)) {
            // An object field has no slot; its sub-fields are checked on their own.
            continue;
        }
        int slot = SlotOfPath(path);
        if (slot < 0) {
            // Everything is unbound before the error is raised, so no field is left with a slot
            // from a half-finished binding. The type mismatch below does the same.
            BindFields(false);
            DatabaseErrorFmt(SFieldNotFound, path, this);
        }
        TFieldType dt = FLeafDefs[static_cast<size_t>(slot)].Def->GetDataType();
        if (TypeGroup(dt) != TypeGroup(f->GetDataType())) {
            BindFields(false);
            DatabaseError(Format("Type mismatch for field '%s', expecting: %s actual: %s", path.c_str(),
                                 FieldTypeName(f->GetDataType()), FieldTypeName(dt)),
                          this);
        }
        f->FFieldNo = slot + 1;
        slots[static_cast<size_t>(slot)] = f;
    }
    int next = leafs;
    for (TField* f : FFieldList.FList) {
        if (f->FFieldKind == fkData) continue;
        // The increment comes first, so FFieldNo already is the slot plus one: with three leaves
        // the first such field gets FFieldNo 4 and slot 3.
        f->FFieldNo = ++next;
        FCalcFields.push_back(f);
    }
    FSlotCount = next;
    FSlotFields = std::move(slots);
    FSlotFields.insert(FSlotFields.end(), FCalcFields.begin(), FCalcFields.end());
    // Nested dataset fields get their detail dataset.
    FHasNestedFields = false;
    for (TField* f : FFieldList.FList)
        if (auto* df = dynamic_cast<TDataSetField*>(f)) {
            // The nested dataset is made once and kept when the parent is reopened.
            // CreateNestedDataSet returns null in this base class, which is why each use of
            // FNestedDataSet tests it first.
            FHasNestedFields = true;
            if (!df->FNestedDataSet) df->FNestedDataSet = CreateNestedDataSet(df);
        }
}

// Only the flat list is brought up to date here; slots are handed out by BindFields alone.
void TDataSet::AddField(TField* Field) {
    FFields.FList.push_back(Field);
    RebuildFieldList();
}

// The slot entry is set to null rather than erased, since positions in FSlotFields are slot
// numbers and erasing would shift the ones behind it. FCalcFields is really shortened, because
// CalculateFields dereferences each of its entries.
void TDataSet::RemoveField(TField* Field) {
    auto& l = FFields.FList;
    l.erase(std::remove(l.begin(), l.end(), Field), l.end());
    std::replace(FSlotFields.begin(), FSlotFields.end(), Field, static_cast<TField*>(nullptr));
    FCalcFields.erase(std::remove(FCalcFields.begin(), FCalcFields.end(), Field), FCalcFields.end());
    RebuildFieldList();
}

void TDataSet::FieldIndexChanged(TField*, int) {
    RebuildFieldList();
}

void TDataSet::FieldPropertyChanged(bool LayoutAffected) {
    if (GetActive()) DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TDataSet::SetObjectView(bool Value) {
    if (Value == FObjectView) return;
    FObjectView = Value;
    if (GetActive()) DataEvent(deLayoutChange, 0);
}

// Top-level fields win over sub-fields of the same name; the flat list, which also holds the
// sub-fields, is searched second.
TField* TDataSet::FindField(const std::string& FieldName) const {
    if (TField* f = FFields.FindField(FieldName)) return f;
    return FFieldList.Find(FieldName);
}

TField* TDataSet::FieldByName(const std::string& FieldName) const {
    TField* f = FindField(FieldName);
    if (!f) DatabaseErrorFmt(SFieldNotFound, FieldName, this);
    return f;
}

void TDataSet::GetFieldNames(TStrings* List) const {
    if (!List) return;
    List->BeginUpdate();
    List->Clear();
    if (FFields.Count() > 0) {
        for (TField* f : FFields.FList)
            List->Add(f->GetFieldName());
    } else {
        // A dataset without fields lists its defs instead, read from the store first when it is
        // closed. The cast is needed because reading the defs changes the object.
        const_cast<TDataSet*>(this)->UpdateFieldDefs();
        for (int i = 0; i < FFieldDefs.Count(); ++i)
            List->Add(FFieldDefs.Items(i)->GetName());
    }
    List->EndUpdate();
}

void TDataSet::UpdateFieldDefs() {
    // The defs are left alone while the dataset is open, because FLeafDefs holds pointers into
    // them.
    if (!GetActive()) InternalInitFieldDefs();
}

// Keeps the order of the list and any repeats: "A; ;B" gives two fields and "A;A" the same field
// twice. An unknown name raises, and so does a list with no names in it, so callers can count on
// at least one field.
std::vector<TField*> TDataSet::FieldsByNames(const std::string& Names) const {
    std::vector<TField*> out;
    size_t start = 0;
    while (start <= Names.size()) {
        size_t p = Names.find(';', start);
        std::string name = Trim(Names.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (!name.empty()) out.push_back(FieldByName(name));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    if (out.empty()) DatabaseError(SFieldNameMissing, this);
    return out;
}

// Any slot outside the record reads as null, including -1 from an unbound field and a record whose
// read left it without values. The reference points into the buffer and is good only until the
// window is rebuilt.
const Variant& TDataSet::GetSlot(int Slot) const {
    static const Variant null;
    const TRecBuf* b = ActiveBuffer();
    if (!b || Slot < 0 || Slot >= static_cast<int>(b->Values.size())) return null;
    return b->Values[static_cast<size_t>(Slot)];
}

// Decides which record all field reads and writes go to. FCalcBuffer comes first, which lets
// CalculateFields, MatchBuffer and Lookup point the fields at a record other than the current one
// without moving the cursor.
TDataSet::TRecBuf* TDataSet::ActiveBuffer() {
    if (FCalcBuffer) return FCalcBuffer;
    if (FRecordCount == 0 || FBuffers.empty()) return &FEmptyBuffer;
    return &FBuffers[static_cast<size_t>(std::clamp(FActiveRecord, 0, FRecordCount - 1))];
}

const TDataSet::TRecBuf* TDataSet::ActiveBuffer() const {
    return const_cast<TDataSet*>(this)->ActiveBuffer();
}

// ---------------------------------------------------------------------------------------------------------------
// Events and controls

void TDataSet::AddDataSource(TDataSource* Source) {
    // Adding a source twice is harmless. The buffer count is checked in either case, since the
    // source's links may want more rows than the window has.
    if (std::find(FDataSources.begin(), FDataSources.end(), Source) == FDataSources.end())
        FDataSources.push_back(Source);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source), FDataSources.end());
    UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* Source) const {
    // Datasets of this layer take no master source (nested datasets follow their field instead), so a source can
    // never lead back to the dataset it shows.
    (void)Source;
    return false;
}

// Expects FState to be set already and is given the state before it. Opening and closing are sent
// with Info 1, which DataEvent lets through even while controls are disabled. Any real change of
// state also clears FModified.
void TDataSet::NotifyStateChange(TDataSetState Old) {
    if (Old == FState) return;
    FModified = false;
    const bool activeChange = Old == dsInactive || FState == dsInactive;
    DataEvent(deUpdateState, activeChange ? 1 : 0);
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
    // Nested datasets follow their parent even while controls are disabled, since this stands
    // before that test; only the sources are held back.
    if ((Event == deDataSetChange || Event == deDataSetScroll) && GetActive()) NotifyNested();
    if (ControlsDisabled()) {
        // These events are let through because the dataset needs the links' answer at once, such
        // as edited text before a post, or because the links must not miss an open or close. The
        // rest are dropped, not queued; only a layout change is remembered for EnableControls.
        const bool passes = Event == deUpdateRecord || Event == deCheckBrowseMode || Event == deFocusControl ||
                            (Event == deUpdateState && Info == 1);
        if (!passes) {
            if (Event == deLayoutChange) FEnableEvent = deLayoutChange;
            return;
        }
    }
    // A handler may remove or destroy sources while the event is going round. The copy keeps the
    // loop valid, and the second lookup skips a source that has left the list meanwhile.
    for (TDataSource* s : std::vector<TDataSource*>(FDataSources))
        if (std::find(FDataSources.begin(), FDataSources.end(), s) != FDataSources.end()) s->DataEvent(Event, Info);
}

void TDataSet::DisableControls() {
    // Only the outermost call records the state and resets the pending event; nested calls just
    // count.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

// An unmatched call is ignored. At the last one the links get a single data set or layout change
// in place of all that was held back, and a state event only if the state now differs from the one
// at the first DisableControls. If the dataset was closed meanwhile, no data event follows.
void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount > 0) return;
    if (FState != FDisableState) DataEvent(deUpdateState, 0);
    if (FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// The window must serve the link with the most rows: links asking for 10 and 1 give 10. Without
// links it is still one record, the current one.
int TDataSet::LinkBufferCount() const {
    int n = 1;
    for (TDataSource* s : FDataSources)
        for (TDataLink* l : s->DataLinks())
            n = std::max(n, l->GetBufferCount());
    return n;
}

void TDataSet::UpdateBufferCount() {
    const int n = LinkBufferCount();
    if (n == FBufferCount) return;
    FBufferCount = n;
    // The window is read again around the same record, on the same row where possible, and the
    // links then adjust their ranges to it.
    if (GetActive() && FState != dsInactive) {
        BuildWindow(CursorIndex(), FActiveRecord);
        for (TDataSource* s : FDataSources)
            for (TDataLink* l : s->DataLinks())
                if (l->GetActive()) l->UpdateRange();
    }
}

// Moves only the active row within the window; it reads nothing and sends no event. With no
// records the row stays 0.
void TDataSet::SetActiveRecord(int Value) {
    if (FRecordCount == 0) {
        FActiveRecord = 0;
        return;
    }
    FActiveRecord = std::clamp(Value, 0, FRecordCount - 1);
}

void TDataSet::NotifyNested() {
    if (!FHasNestedFields) return;
    for (TField* f : FFieldList.FList)
        if (auto* df = dynamic_cast<TDataSetField*>(f))
            if (df->FNestedDataSet) NestedDataSetScrolled(df);
}

TDataSet* TDataSet::CreateNestedDataSet(TDataSetField*) {
    return nullptr;
}
void TDataSet::NestedDataSetScrolled(TDataSetField*) {}

void TDataSet::DoBeforeScroll() {
    if (BeforeScroll) BeforeScroll(this);
}

void TDataSet::DoAfterScroll() {
    if (AfterScroll) AfterScroll(this);
}

// ---------------------------------------------------------------------------------------------------------------
// The record window

int TDataSet::TotalCount() const {
    // Counts as the dataset numbers its records, so a new record that is not yet stored adds one
    // while inserting.
    if (FState == dsInactive) return 0;
    return InternalRecordCount() + (FState == dsInsert ? 1 : 0);
}

// Counts no further than Limit, so a store still listing its keys can stop early; a result equal
// to Limit means at least that many. With 5 stored records and a new one, Limit 1 gives 1 and
// Limit 10 gives 6. The clamp to INT_MAX - 1 leaves room for the added one.
int TDataSet::TotalCountUpTo(int64_t Limit) const {
    if (FState == dsInactive) return 0;
    const int L = static_cast<int>(std::clamp<int64_t>(Limit, 0, INT_MAX - 1));
    return std::min(L, InternalRecordCountUpTo(L) + (FState == dsInsert ? 1 : 0));
}

// Reads Count records from dataset number Top. With FInsertIndex 3, Top 2 and Count 4, the rows
// are store record 2, the new record, then store records 3 and 4, read in two runs. The caller
// keeps the range inside the record count.
void TDataSet::FetchWindow(int Top, int Count) {
    std::vector<TRecBuf> bufs(static_cast<size_t>(Count));
    // The virtual numbers Top..Top+Count-1 map to store records, except the new record at FInsertIndex.
    int i = 0;
    while (i < Count) {
        int v = Top + i;
        if (FState == dsInsert && v == FInsertIndex) {
            bufs[static_cast<size_t>(i)] = FInsertBuf;
            ++i;
            continue;
        }
        int s = (FState == dsInsert && v > FInsertIndex) ? v - 1 : v;
        int run = Count - i;
        if (FState == dsInsert && v < FInsertIndex) run = std::min(run, FInsertIndex - v);
        InternalFetch(s, run, &bufs[static_cast<size_t>(i)]);
        for (int k = 0; k < run; ++k) {
            TRecBuf& b = bufs[static_cast<size_t>(i + k)];
            // The store fills the leaf slots; the resize adds the calculated ones, which
            // CalculateFields writes by index.
            b.Values.resize(static_cast<size_t>(FSlotCount));
            b.Inserted = false;
            CalculateFields(b);
        }
        i += run;
    }
    // The window is replaced only once all rows are read and calculated, so a failing read leaves
    // the old buffers, top and count in place.
    FBuffers = std::move(bufs);
    FTop = Top;
    FRecordCount = Count;
}

// Has a listing store settle the numbers near Current, then returns the number Current has
// afterwards. Without such a listing, or when called while already settling, it only clamps
// Current to the valid range.
int TDataSet::SettleAround(int64_t Current, bool Backwards) {
    const int Cur = static_cast<int>(std::clamp<int64_t>(Current, 0, INT_MAX - 1));
    TKeyListing* Listing = InternalKeyListing();
    if (!Listing || !Listing->HasTail() || FSettling) return Cur;
    TValueHold<bool> settling(FSettling, true);
    FRenumbers.clear();
    // A window either way, and one more for the new record's place.
    const int64_t Reach = static_cast<int64_t>(std::max(1, FBufferCount)) + 1;
    Listing->Settle(static_cast<int>(std::max<int64_t>(0, Cur - Reach)),
                    static_cast<int>(std::min<int64_t>(INT_MAX - 1, Cur + Reach)), Backwards);
    int Mapped = Cur;
    // The renumberings are replayed in the order they happened, each on the result of the one
    // before. With Cur 100, a pair (50, -10) gives 90, and a following (95, 5) no longer applies.
    for (const auto& [From, Delta] : FRenumbers)
        if (Mapped >= From) Mapped = std::max(0, Mapped + Delta);
    return Mapped;
}

// Keeps the dataset's positions right when store records From and up change their number by Delta.
// If all rows of the window lie on one side, the buffers stay and at most FTop shifts; if they lie
// on both sides, the window is read again.
void TDataSet::StoreRenumbered(int From, int Delta) {
    if (Delta == 0) return;
    InternalRenumbered(From, Delta);
    if (FSettling) FRenumbers.emplace_back(From, Delta);
    if (FState == dsInactive) return;
    FRenumbered = true;
    const bool inserting = FState == dsInsert;
    // Whether the record with window number V is one of those renumbered (the new record goes with the record it
    // was inserted before).
    auto moves = [&](int V) {
        if (inserting && V == FInsertIndex) return FInsertIndex >= From;
        return (inserting && V > FInsertIndex ? V - 1 : V) >= From;
    };
    bool before = false, after = false;
    // With FTop 10, four rows, From 12 and Delta 3, rows 10 and 11 keep their numbers while 12 and
    // 13 become 15 and 16, so the window is no longer one consecutive run. With From 10 it still
    // is, and moving FTop to 13 is enough.
    for (int r = 0; r < FRecordCount; ++r)
        (moves(FTop + r) ? after : before) = true;
    const int cursor = CursorIndex();
    const bool cursorMoves = moves(cursor);
    if (FCursor >= 0 && cursorMoves) FCursor += Delta;
    if (inserting && FInsertIndex >= From) FInsertIndex += Delta;
    if (!before || !after) {
        if (after) FTop += Delta;
        return;
    }
    // The window holds records on both sides: it is read again around the current record, whose edit is kept.
    const bool editing = FState == dsEdit;
    const TRecBuf edited = editing ? FBuffers[static_cast<size_t>(FActiveRecord)] : TRecBuf();
    // Keeps BuildWindow from starting another settling round through SettleAround while the store
    // is in the middle of a renumbering.
    TValueHold<bool> settling(FSettling, true);
    BuildWindow(cursorMoves ? cursor + Delta : cursor, FActiveRecord);
    // The edited values are put back only if the row still holds the record with the same key; a
    // different record keeps the values just read.
    if (editing && FRecordCount > 0 && FBuffers[static_cast<size_t>(FActiveRecord)].Key == edited.Key)
        FBuffers[static_cast<size_t>(FActiveRecord)] = edited;
}

// Makes Current the current record and puts it on row DesiredRow if the ends of the data allow it.
// With 100 records, 10 rows, Current 97 and DesiredRow 2, the top would be 95, is held to 90, and
// the record lands on row 7. Current may be -1 or too large; it is clamped.
void TDataSet::BuildWindow(int Current, int DesiredRow) {
    if (FState == dsInsert) {
        // Keep the new record's values while the window is rebuilt around it.
        for (const TRecBuf& b : FBuffers)
            if (b.Inserted) FInsertBuf = b;
    }
    // The records around Current get their keys first (a safe point: Current follows a renumbering).
    if (Current >= 0) Current = SettleAround(Current);
    // The window needs the records up to its last row only: a store still listing lists no further.
    const int n = TotalCountUpTo(static_cast<int64_t>(std::max(Current, 0)) + std::max(1, FBufferCount));
    // A position left by InternalGotoBookmark is used up here: from now on the active row alone
    // says which record is current.
    FCursor = -1;
    if (n == 0) {
        FBuffers.clear();
        FTop = FRecordCount = FActiveRecord = 0;
    } else {
        const int bc = std::max(1, FBufferCount);
        Current = std::clamp(Current, 0, n - 1);
        DesiredRow = std::clamp(DesiredRow, 0, bc - 1);
        int top = std::max(0, Current - DesiredRow);
        top = std::min(top, std::max(0, n - bc));
        FetchWindow(top, std::min(bc, n - top));
        FActiveRecord = Current - top;
    }
    DebugCheckConsistency();
}

// Fills the calculated slots in two passes: lookup fields first, in field order, then
// OnCalcFields, which can therefore read lookup results. A lookup keyed on another lookup field
// sees its value only if that field comes earlier. All slots start as null, so nothing is left
// over from an earlier calculation.
void TDataSet::CalculateFields(TRecBuf& Buffer) {
    if (FCalcFields.empty()) return;
    for (TField* f : FCalcFields)
        Buffer.Values[static_cast<size_t>(f->FFieldNo - 1)] = Variant();
    TValueHold<TRecBuf*> reading(FCalcBuffer, &Buffer);
    // Holds the state at its present value only so that it is put back on leaving, also when the
    // handler raises after FState has become dsCalcFields.
    TValueHold<TDataSetState> state(FState, FState);
    for (TField* f : FCalcFields) {
        if (f->FFieldKind != fkLookup) continue;
        TDataSet* ld = f->GetLookupDataSet();
        if (!ld || !ld->GetActive() || f->GetKeyFields().empty()) continue;
        std::vector<Variant> keys;
        for (TField* k : FieldsByNames(f->GetKeyFields()))
            keys.push_back(k->GetAsVariant());
        // A null key leaves the result null. Without this test the search could find a record with
        // a null key, since MatchBuffer treats two nulls as equal.
        bool anyNull = std::any_of(keys.begin(), keys.end(), [](const Variant& v) { return v.IsNull(); });
        // A lookup field whose key lists differ in length finds nothing (reading records never raises for it).
        if (!anyNull && CountNames(f->GetLookupKeyFields()) == keys.size())
            Buffer.Values[static_cast<size_t>(f->FFieldNo - 1)] =
                ld->Lookup(f->GetLookupKeyFields(), keys, f->GetLookupResultField());
    }
    if (OnCalcFields) {
        // In this state CheckFieldWrite accepts calculated fields and refuses data fields, and
        // SetFieldValue stores the value without validation or events.
        FState = dsCalcFields;
        OnCalcFields(this);
    }
}

// Brings the record chosen by InternalGotoBookmark into the window; with FCursor at -1 the window
// is already right. Edit, insert and delete call it so that they work on that record.
void TDataSet::SyncCursor() {
    if (FCursor < 0) return;
    BuildWindow(FCursor, FActiveRecord);
    DataEvent(deDataSetChange, 0);
}

// Drops a position set by InternalGotoBookmark; the active row counts again.
void TDataSet::UpdateCursorPos() {
    FCursor = -1;
}

void TDataSet::Resync(TResyncMode Mode) {
    if (!GetActive()) return;
    // With rmCenter and 10 rows the record goes to row (10 - 1) / 2 = 4; otherwise it stays on its
    // row.
    const int desired = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    BuildWindow(CursorIndex(), desired);
    if (TotalCountUpTo(1) == 0) FBOF = FEOF = true;
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    // Position and key are taken after CheckBrowseMode, as posting or cancelling can change both.
    // After the refresh the record is found again by key; if it is gone, the one now at its old
    // number is taken, and BuildWindow clamps that number if the data got shorter.
    const int cur = CursorIndex();
    const bool had = FRecordCount > 0;
    const int64_t key = had ? FBuffers[static_cast<size_t>(cur - FTop)].Key : 0;
    InternalRefresh();
    int idx = had ? InternalFindKey(key) : -1;
    if (idx < 0) idx = cur;
    BuildWindow(idx, FActiveRecord);
    if (TotalCountUpTo(1) == 0) FBOF = FEOF = true;
    DataEvent(deDataSetChange, 0);
}

// Moves the current record to Index: within the window only the active row moves (a scroll of 0), else the window
// is rebuilt (centred when Center) and the links hear a data set change.
void TDataSet::MoveCursorTo(int Index, bool Center) {
    if (FCursor < 0 && Index >= FTop && Index < FTop + FRecordCount) {
        FActiveRecord = Index - FTop;
        DataEvent(deDataSetScroll, 0);
        return;
    }
    BuildWindow(Index, Center ? (FBufferCount - 1) / 2 : FActiveRecord);
    DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    // The window is read again even when the first record is already current.
    BuildWindow(0, 0);
    FBOF = true;
    FEOF = TotalCountUpTo(1) == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckActive();
    if (IsUnidirectional()) DatabaseError(SDataSetUnidirectional, this);
    CheckBrowseMode();
    DoBeforeScroll();
    // A store listing its keys reads the last screen from the end of its order, numbered from its estimate,
    // rather than list every key first.
    if (TKeyListing* Listing = InternalKeyListing()) Listing->ListEnd(std::max(1, FBufferCount));
    // The end needs the whole count, unlike the other moves. With n 0, BuildWindow gets -1 and
    // leaves an empty window.
    const int n = TotalCountUpTo(INT_MAX - 1);
    BuildWindow(n - 1, FBufferCount - 1);
    FEOF = true;
    FBOF = n == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

// Returns how far the cursor really moved. On record 8 of 0 to 9, MoveBy(5) goes to 9, returns 1
// and sets FEOF. Landing exactly on the last record does not set FEOF; only trying to go past it
// does.
int TDataSet::MoveBy(int Distance) {
    CheckActive();
    if (Distance < 0 && IsUnidirectional()) DatabaseError(SDataSetUnidirectional, this);
    CheckBrowseMode();
    if (Distance == 0) return 0;
    // At an end already reached, a further move that way returns at once, without scroll events.
    if ((Distance > 0 && FEOF) || (Distance < 0 && FBOF)) return 0;
    DoBeforeScroll();
    // The records at the target get keys first; a renumbering meanwhile is told as a data set change.
    FRenumbered = false;
    // The returned number is not needed: a renumbering moves the window and cursor themselves, and
    // the target is worked out from CursorIndex afterwards.
    SettleAround(static_cast<int64_t>(CursorIndex()) + Distance, Distance < 0 && !GetRecNoKnown());
    const bool renumbered = FRenumbered;
    // Records past the target and a window beyond it are all a move needs to know of.
    const int64_t reach = std::max<int64_t>(CursorIndex(), static_cast<int64_t>(CursorIndex()) + Distance);
    const int n = TotalCountUpTo(reach + std::max(1, FBufferCount));
    FBOF = FEOF = false;
    if (n == 0) {
        FBOF = FEOF = true;
        DataEvent(deDataSetScroll, 0);
        DoAfterScroll();
        return 0;
    }
    const int cur = CursorIndex();
    // Added in 64 bits so that a huge Distance cannot overflow before the clamp.
    const int64_t want = static_cast<int64_t>(cur) + Distance;
    const int target = static_cast<int>(std::clamp<int64_t>(want, 0, n - 1));
    const int moved = target - cur;
    if (Distance > 0 && moved < Distance) FEOF = true;
    if (Distance < 0 && moved > Distance) FBOF = true;
    const int oldTop = FTop;
    if (FCursor >= 0) {
        BuildWindow(target, FActiveRecord);
    } else if (target >= FTop && target < FTop + FRecordCount) {
        FActiveRecord = target - FTop;
    } else {
        const int bc = std::max(1, FBufferCount);
        // Scrolling shifts the window as little as possible: moving down puts the target on the
        // last row, moving up on the first. With FTop 0 and 10 rows, target 12 gives a new top of
        // 3.
        int newTop = target > FTop ? std::max(0, target - bc + 1) : target;
        newTop = std::min(newTop, std::max(0, n - bc));
        const int count = std::min(bc, n - newTop);
        const int shift = newTop - FTop;
        if (count == FRecordCount && shift != 0 && std::abs(shift) < count) {
            // Keep the rows still in view and read only the new ones.
            std::vector<TRecBuf> fresh(FBuffers.size());
            for (int r = 0; r < count; ++r) {
                int old = r + shift;
                if (old >= 0 && old < FRecordCount)
                    fresh[static_cast<size_t>(r)] = std::move(FBuffers[static_cast<size_t>(old)]);
            }
            // With a shift of 3 in 10 rows, old rows 3 to 9 become 0 to 6, and three records are
            // read into rows 7 to 9. Moving up, the new rows come first. CheckBrowseMode has ended
            // any insert, so dataset and store numbers agree and the store can be read directly.
            const int firstNew = shift > 0 ? count - shift : 0;
            const int newRows = std::abs(shift);
            InternalFetch(newTop + firstNew, newRows, &fresh[static_cast<size_t>(firstNew)]);
            for (int k = 0; k < newRows; ++k) {
                TRecBuf& b = fresh[static_cast<size_t>(firstNew + k)];
                b.Values.resize(static_cast<size_t>(FSlotCount));
                b.Inserted = false;
                CalculateFields(b);
            }
            FBuffers = std::move(fresh);
            FTop = newTop;
        } else {
            FetchWindow(newTop, count);
        }
        FActiveRecord = target - newTop;
    }
    if (renumbered)
        DataEvent(deDataSetChange, 0);
    else
        DataEvent(deDataSetScroll, FTop - oldTop);
    DoAfterScroll();
    DebugCheckConsistency();
    return moved;
}

bool TDataSet::FindFirst() {
    First();
    return !IsEmpty();
}

bool TDataSet::FindLast() {
    Last();
    return !IsEmpty();
}

bool TDataSet::FindNext() {
    CheckActive();
    CheckBrowseMode();
    // Asking for two records past the current index is enough to see whether a next one exists. At
    // index 4 of 5 records the count is 5, and 4 >= 4 returns false without an event or setting
    // FEOF.
    if (CursorIndex() >= TotalCountUpTo(static_cast<int64_t>(CursorIndex()) + 2) - 1) return false;
    // MoveBy refuses to go forward while FEOF is set, so the flag is cleared once a next record is
    // known to exist.
    FEOF = false;
    return MoveBy(1) != 0;
}

bool TDataSet::FindPrior() {
    CheckActive();
    CheckBrowseMode();
    if (CursorIndex() <= 0) return false;
    FBOF = false;
    return MoveBy(-1) != 0;
}

bool TDataSet::IsEmpty() const {
    return !GetActive() || TotalCountUpTo(1) == 0;
}

int TDataSet::GetRecNo() const {
    // Returns a number from 1 up, 0 when there are no records, and -1 for a closed or unsequenced
    // dataset or a new record. Rows after a new record are counted without it: with the new record
    // at index 3, the row at index 4 is record 4.
    if (!GetActive() || !IsSequenced()) return -1;
    if (FRecordCount == 0) return 0;
    const int row = std::clamp(FActiveRecord, 0, FRecordCount - 1);
    if (FBuffers[static_cast<size_t>(row)].Inserted) return -1;
    int v = FTop + row;
    if (FState == dsInsert && v > FInsertIndex) --v;
    return v + 1;
}

void TDataSet::SetRecNo(int Value) {
    CheckActive();
    if (!IsSequenced()) return;
    CheckBrowseMode();
    // Subtracted in 64 bits, so that even the smallest int does not overflow.
    SettleAround(static_cast<int64_t>(Value) - 1);
    // Counting up to Value is enough to clamp it. With 30 records, a Value of 50 gives n 30 and
    // goes to index 29; a Value of 0 or less goes to the first record.
    const int n = TotalCountUpTo(std::max(Value, 1));
    if (n == 0) return;
    const int target = std::clamp(Value, 1, n) - 1;
    if (target == CursorIndex() && FCursor < 0) return;
    DoBeforeScroll();
    FBOF = FEOF = false;
    MoveCursorTo(target, true);
    DoAfterScroll();
}

// An unsaved new record is not included. While the store does not know its exact count this is an
// estimate; GetRecordCountKnown tells which.
int TDataSet::GetRecordCount() const {
    CheckActive();
    if (InternalCountKnown()) return InternalRecordCount();
    return InternalEstimatedCount();
}

bool TDataSet::GetRecordCountKnown() const {
    CheckActive();
    return InternalCountKnown();
}

bool TDataSet::GetRecNoKnown() const {
    CheckActive();
    const TKeyListing* Listing = InternalKeyListing();
    if (!Listing || FRecordCount == 0) return true;
    int v = CursorIndex();
    // The listing knows store numbers only, so a new record before this one is left out of the
    // number.
    if (FState == dsInsert && v > FInsertIndex) --v;
    return Listing->NumberKnown(v);
}

bool TDataSet::ContinueBackgroundWork(int BudgetMs) {
    if (!GetActive() || InternalCountKnown()) return false;
    // The exact count replaces the estimate the links show, also when the work ends in an error; so do the
    // exact numbers of records the listing renumbered.
    FRenumbered = false;
    TScopeGuard tell([this] {
        if (GetActive() && (InternalCountKnown() || FRenumbered)) DataEvent(deDataSetChange, 0);
        FRenumbered = false;
    });
    return InternalContinueWork(BudgetMs);
}

// The store learns from the result whether to stop; without a handler the work is never cancelled.
bool TDataSet::DoProgress(TProgressKind Kind, int Done, int Total) {
    bool cancel = false;
    if (OnProgress) OnProgress(this, Kind, Done, Total, cancel);
    return cancel;
}

// ---------------------------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const {
    // The empty bookmark stands for no position: a closed dataset, no records, or a new record,
    // which has no key yet.
    if (!GetActive() || FRecordCount == 0) return TBookmark();
    const TRecBuf& b = FBuffers[static_cast<size_t>(std::clamp(FActiveRecord, 0, FRecordCount - 1))];
    if (b.Inserted) return TBookmark();
    return EncodeKey(b.Key);
}

TBookmark TDataSet::BookmarkOfKey(int64_t Key) {
    return EncodeKey(Key);
}

bool TDataSet::KeyOfBookmark(const TBookmark& Bookmark, int64_t& Key) {
    return DecodeKey(Bookmark, Key);
}

void TDataSet::GetRecordKeys(int First, int Count, std::vector<int64_t>& Keys) const {
    CheckActive();
    // The numbers of the store's records differ from the dataset's while a new record sits among them.
    if (FState == dsInsert) DatabaseError("Cannot list the records' keys while a record is being inserted", this);
    const int n = InternalRecordCount();
    // A negative Count means up to the end: with 10 records and First 4 it becomes 6. A First
    // beyond the end makes it negative, and the next test raises.
    if (Count < 0) Count = n - First;
    // Written as First > n - Count so that a large First plus Count cannot overflow.
    if (First < 0 || Count < 0 || First > n - Count) DatabaseError(SRecordNotFound, this);
    Keys.resize(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        Keys[static_cast<size_t>(i)] = InternalGetKey(First + i);
}

// Returns the dataset's number for the record, or -1 when closed, malformed or not found. While
// inserting, records at or after the new one count one higher: with FInsertIndex 2, store record 2
// is dataset record 3.
int TDataSet::IndexOfBookmark(const TBookmark& Bookmark) const {
    int64_t key;
    if (!GetActive() || !DecodeKey(Bookmark, key)) return -1;
    int idx = InternalFindKey(key);
    if (idx < 0) return -1;
    if (FState == dsInsert && idx >= FInsertIndex) ++idx;
    return idx;
}

// An error while searching also gives false, so false can mean that the record could not be looked
// up.
bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    try {
        return IndexOfBookmark(Bookmark) >= 0;
    } catch (...) {
        return false;
    }
}

// Orders by the records' positions. An empty bookmark comes before all others, and one that is
// found comes before one that is not.
int TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    if (Bookmark1 == Bookmark2) return 0;
    if (Bookmark1.empty()) return -1;
    if (Bookmark2.empty()) return 1;
    int a = -1, b = -1;
    try {
        a = IndexOfBookmark(Bookmark1);
        b = IndexOfBookmark(Bookmark2);
        // Finding the second may have renumbered the first (a listing meeting its tail); found, it lists nothing.
        if (a >= 0 && b >= 0) a = IndexOfBookmark(Bookmark1);
    } catch (...) {
    }
    if (a >= 0 && b >= 0) return a < b ? -1 : (a > b ? 1 : 0);
    if (a >= 0) return -1;
    if (b >= 0) return 1;
    // When neither is found, the bytes decide. This is a stable order but not that of the keys:
    // lowest byte first, 256 sorts before 1.
    return Bookmark1 < Bookmark2 ? -1 : 1;
}

void TDataSet::SetBookmark(const TBookmark& Value) {
    CheckActive();
    CheckBrowseMode();
    // Looked up after CheckBrowseMode, since a post may move records, and before any scroll event,
    // so a missing bookmark leaves the position as it was.
    const int idx = IndexOfBookmark(Value);
    if (idx < 0) DatabaseError(SRecordNotFound, this);
    InternalBeforeGotoBookmark();
    DoBeforeScroll();
    FBOF = FEOF = false;
    MoveCursorTo(idx, true);
    DoAfterScroll();
}

void TDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
    CheckActive();
    const int idx = IndexOfBookmark(Bookmark);
    if (idx < 0) DatabaseError(SRecordNotFound, this);
    InternalBeforeGotoBookmark();
    // Only notes the position: the window stays and no event is sent until SyncCursor, Resync or a
    // move takes it up, or UpdateCursorPos drops it.
    FCursor = idx;
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

void TDataSet::CheckFieldWrite(TField* Field) const {
    CheckActive();
    // Inside OnCalcFields the rule is turned round: calculated fields may be written and data
    // fields may not.
    if (FState == dsCalcFields) {
        if (Field->FFieldKind == fkData) DatabaseErrorFmt(SFieldReadOnly, Field->GetDisplayName(), this);
        return;
    }
    if (!IsEditState(FState)) DatabaseError(SNotEditing, this);
    if (Field->FFieldKind != fkData || Field->GetReadOnly() || Field->GetDataType() == ftAutoInc ||
        dynamic_cast<TObjectField*>(Field) || Field->FFieldNo <= 0)
        DatabaseErrorFmt(SFieldReadOnly, Field->GetDisplayName(), this);
}

void TDataSet::SetFieldValue(TField* Field, const Variant& Value) {
    CheckFieldWrite(Field);
    TRecBuf* b = ActiveBuffer();
    const size_t slot = static_cast<size_t>(Field->FFieldNo - 1);
    // A record whose read failed (a lost connection) holds no values: say so rather than blame the field.
    if (slot >= b->Values.size()) {
        if (b->Values.empty()) DatabaseError(SRecordNotRead, this);
        DatabaseErrorFmt(SFieldReadOnly, Field->GetDisplayName(), this);
    }
    if (FState == dsCalcFields) {
        b->Values[slot] = Value;
        return;
    }
    // The new value goes in before OnValidate, so the handler reads it through the field. If it
    // raises, the old value comes back and neither FChanged nor FModified is touched.
    Variant old = b->Values[slot];
    b->Values[slot] = Value;
    if (Field->OnValidate) {
        TFailureGuard restore([&] { b->Values[slot] = std::move(old); });
        Field->OnValidate(Field);
    }
    if (slot < FChanged.size()) FChanged[slot] = true;
    FModified = true;
    // Calculated values are brought up to date before the links hear of the change, so that they
    // show matching values. OnChange comes last, and an error from it does not take the new value
    // back.
    if (!FCalcFields.empty()) CalculateFields(*b);
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
    if (Field->OnChange) Field->OnChange(Field);
}

// Does nothing when already editing, and starts an insert when there is no record to edit.
void TDataSet::Edit() {
    if (IsEditState(FState)) return;
    CheckActive();
    if (TotalCountUpTo(1) == 0) {
        Insert();
        return;
    }
    if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
    CheckBrowseMode();
    SyncCursor();
    if (BeforeEdit) BeforeEdit(this);
    InternalEdit();
    FActiveRecord = CursorIndex() - FTop;
    // This copy is what Cancel puts back, so it must be taken before the first field is written.
    FOldBuffer = FBuffers[static_cast<size_t>(FActiveRecord)];
    FStaleRecord = false;
    FChanged.assign(static_cast<size_t>(FSlotCount), false);
    TDataSetState old = FState;
    FState = dsEdit;
    NotifyStateChange(old);
    DataEvent(deRecordChange, 0);
    if (AfterEdit) AfterEdit(this);
}

void TDataSet::Insert() {
    BeginInsertAppend(false);
}
void TDataSet::Append() {
    BeginInsertAppend(true);
}

// Puts an unsaved record into the dataset's numbering: before the current record for Insert, after
// the last for Append. It lives in FInsertBuf and the window only; the store learns of it in Post.
void TDataSet::BeginInsertAppend(bool Append) {
    CheckActive();
    CheckBrowseMode();
    if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
    SyncCursor();
    if (BeforeInsert) BeforeInsert(this);
    // Appending needs the whole count; inserting only whether there are records.
    const int n = Append ? InternalRecordCount() : InternalRecordCountUpTo(1);
    const int row = FRecordCount > 0 ? FActiveRecord : 0;
    FInsertIndex = (Append || n == 0) ? n : CursorIndex();
    FInsertBuf = TRecBuf();
    FInsertBuf.Values.assign(static_cast<size_t>(FSlotCount), Variant());
    FInsertBuf.Inserted = true;
    FChanged.assign(static_cast<size_t>(FSlotCount), false);
    FOldBuffer = TRecBuf();
    const int oldTop = FTop, oldActive = FActiveRecord;
    TDataSetState old = FState;
    FState = dsInsert;
    // BuildWindow copies any row marked Inserted into FInsertBuf, so the window is emptied to
    // leave only the record made here.
    FBuffers.clear(); // the window is rebuilt from FInsertBuf
    // The undos below read the store and tell the links, so they may raise themselves: they stay handlers, where a
    // second error replaces the first, rather than guards, whose destructors could not let it out.
    try {
        BuildWindow(FInsertIndex, Append ? FBufferCount - 1 : row);
        // FetchWindow does not calculate the new record, so its calculated fields are worked out
        // here.
        CalculateFields(*ActiveBuffer());
    } catch (...) {
        // The state goes back first; in dsInsert the rebuilt window would still contain the new
        // record.
        FState = old;
        FInsertIndex = -1;
        FTop = oldTop;
        BuildWindow(oldTop + oldActive, oldActive);
        throw;
    }
    FBOF = false;
    FEOF = Append || n == 0;
    NotifyStateChange(old);
    if (OnNewRecord) {
        try {
            OnNewRecord(this);
        } catch (...) {
            Cancel();
            throw;
        }
    }
    // Values filled in by OnNewRecord do not count as a change, so CheckBrowseMode drops a new
    // record that was never touched afterwards instead of posting it.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    if (AfterInsert) AfterInsert(this);
}

void TDataSet::UpdateRecord() {
    if (!IsEditState(FState)) DatabaseError(SNotEditing, this);
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post() {
    CheckActive();
    if (!IsEditState(FState)) DatabaseError(SNotEditing, this);
    // Comes first so that text still held by the links reaches the buffer before BeforePost and
    // the check for required fields see it.
    UpdateRecord();
    if (BeforePost) BeforePost(this);
    InternalPrepareWrite();
    // Worked out only after the handlers and InternalPrepareWrite, which may have moved the
    // window; an earlier row or reference might no longer be valid.
    const int cur = CursorIndex();
    const int row = cur - FTop;
    TRecBuf& b = FBuffers[static_cast<size_t>(row)];
    for (TField* f : FFieldList.FList) {
        // Auto-increment fields are exempt from the check, because CheckFieldWrite does not let
        // anyone fill them.
        if (f->FFieldKind != fkData || !f->GetRequired() || f->FFieldNo <= 0 || f->GetDataType() == ftAutoInc) continue;
        if (b.Values[static_cast<size_t>(f->FFieldNo - 1)].IsNull()) {
            f->FocusControl();
            DatabaseErrorFmt(SFieldRequired, f->GetDisplayName(), this);
        }
    }
    const bool inserting = FState == dsInsert;
    TRecBuf toStore = b;
    // Cuts off the calculated values, which lie behind the leaf slots: with three leaves and two
    // calculated fields the store gets three values.
    toStore.Values.resize(static_cast<size_t>(LeafDefCount()));
    std::vector<bool> changed = FChanged;
    changed.resize(static_cast<size_t>(LeafDefCount()), false);
    // Returns the number the record has in the store, which need not be the one it was edited at.
    // If it raises, the dataset is still in its edit state with all values and change marks, so
    // the post can be tried again.
    const int idx = InternalPost(toStore, changed, inserting, FInsertIndex);
    TDataSetState old = FState;
    FState = dsBrowse;
    FInsertIndex = -1;
    FModified = false;
    // The record is stored; should re-reading it fail, the links still hear of the new state before the error.
    // (Telling them may raise too, so it cannot wait in a guard's destructor.)
    std::exception_ptr rereadError;
    try {
        BuildWindow(idx, row);
    } catch (...) {
        rereadError = std::current_exception();
    }
    NotifyStateChange(old);
    if (rereadError) std::rethrow_exception(rereadError);
    DataEvent(deDataSetChange, 0);
    if (AfterPost) AfterPost(this);
}

void TDataSet::RaiseChangedByOther(bool Deleted) {
    // Set before raising, so that Cancel and Delete know they have to read the record from the
    // store again.
    FStaleRecord = true;
    DatabaseError(Deleted ? SRecordDeletedByOther : SRecordChangedByOther, this);
}

void TDataSet::Cancel() {
    if (!IsEditState(FState)) return;
    if (BeforeCancel) BeforeCancel(this);
    TDataSetState old = FState;
    const int cur = CursorIndex();
    const int row = cur - FTop;
    if (FState == dsEdit) {
        // The values from before the edit are put back without reading the store.
        if (row >= 0 && row < FRecordCount) FBuffers[static_cast<size_t>(row)] = FOldBuffer;
        FState = dsBrowse;
        FModified = false;
        NotifyStateChange(old);
        if (FStaleRecord) {
            // Another user changed the record: the user now sees it as the store holds it.
            FStaleRecord = false;
            Refresh();
        }
    } else {
        const int ins = FInsertIndex;
        const bool wasEOF = FEOF;
        FState = dsBrowse;
        FInsertIndex = -1;
        FModified = false;
        const int n = InternalRecordCountUpTo(static_cast<int>(std::min<int64_t>(ins + 1, INT_MAX - 1)));
        // Returns to the record the new one was inserted before, or to the last one. A cancelled
        // append to 5 records has ins 5 and n 5, goes to index 4 and keeps FEOF; an insert at 2
        // goes back to index 2 with FEOF false.
        BuildWindow(std::min(ins, n - 1), row);
        FBOF = n == 0;
        FEOF = n == 0 || (wasEOF && ins >= n);
        NotifyStateChange(old);
    }
    DataEvent(deDataSetChange, 0);
    if (AfterCancel) AfterCancel(this);
}

void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        // A new record is not in the store yet, so deleting it means cancelling it.
        Cancel();
        return;
    }
    if (TotalCountUpTo(1) == 0) DatabaseError(SDataSetEmpty, this);
    if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
    // Only the event is sent, not CheckBrowseMode, which would post the edits of a record about to
    // be deleted.
    DataEvent(deCheckBrowseMode, 0);
    SyncCursor();
    if (BeforeDelete) BeforeDelete(this);
    DoBeforeScroll();
    InternalPrepareWrite();
    const int cur = CursorIndex();
    const int row = cur - FTop;
    try {
        InternalDelete(cur);
    } catch (...) {
        if (FStaleRecord) {
            // Another user changed or deleted the record: the user sees it as the store holds it now.
            FStaleRecord = false;
            try {
                Refresh();
            } catch (...) { // the refusal is what the user needs to hear
            }
        }
        // Rethrows the error from InternalDelete; one from the refresh has been dealt with by
        // then.
        throw;
    }
    TDataSetState old = FState;
    FState = dsBrowse;
    const int n = InternalRecordCountUpTo(static_cast<int>(std::min<int64_t>(cur + 1, INT_MAX - 1)));
    // The following record takes the place of the deleted one. After deleting index 4 of 5, n is
    // 4, so index 3 becomes current and FEOF is set because 4 >= 4.
    BuildWindow(std::min(cur, n - 1), row);
    FBOF = n == 0;
    FEOF = n == 0 || cur >= n;
    NotifyStateChange(old);
    DataEvent(deDataSetChange, 0);
    if (AfterDelete) AfterDelete(this);
    DoAfterScroll();
}

// Ends any edit before the cursor moves. If the post fails the error goes to the caller, which
// then does not move. UpdateRecord must precede the test, since text handed over by the links is
// what may set FModified.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditState(FState)) {
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values) {
    AddRecord(Values, false);
}

void TDataSet::AppendRecord(const std::vector<Variant>& Values) {
    AddRecord(Values, true);
}

// Values go to the top-level fields by position. A null, or a value for a calculated, object or
// dataset field, is skipped but uses up its position; surplus values are ignored, and fields
// without one keep what OnNewRecord gave them.
void TDataSet::AddRecord(const std::vector<Variant>& Values, bool Append) {
    CheckActive();
    CheckBrowseMode();
    const TBookmark before = GetBookmark();
    Append ? this->Append() : Insert();
    // The record goes in whole or not at all: a value a field refuses, or a failed post, drops the new record and
    // leaves the dataset browsing where it was.
    try {
        size_t i = 0;
        for (TField* f : FFields.FList) {
            if (i >= Values.size()) break;
            if (f->FFieldKind == fkData && !dynamic_cast<TObjectField*>(f) && f->GetDataType() != ftDataSet &&
                !Values[i].IsNull())
                f->SetAsVariant(Values[i]);
            ++i;
        }
        Post();
    } catch (...) {
        // Does nothing if Post had already stored the record and failed later, since the dataset
        // is then no longer editing.
        Cancel();
        // A dropped append leaves the cursor on the last record; put it back on the one it came from.
        if (Append && !before.empty() && before != GetBookmark()) {
            try {
                SetBookmark(before);
            } catch (const Exception&) {
            }
        }
        throw;
    }
}

// Nulls all data slots directly, so read-only fields are cleared too and no OnValidate or OnChange
// runs. Each slot is marked changed, and the calculated fields are worked out anew from the nulls.
void TDataSet::ClearFields() {
    CheckActive();
    if (!IsEditState(FState)) DatabaseError(SNotEditing, this);
    TRecBuf* b = ActiveBuffer();
    for (int i = 0; i < LeafDefCount(); ++i) {
        b->Values[static_cast<size_t>(i)] = Variant();
        if (static_cast<size_t>(i) < FChanged.size()) FChanged[static_cast<size_t>(i)] = true;
    }
    FModified = true;
    CalculateFields(*b);
    DataEvent(deRecordChange, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Searching

bool TDataSet::MatchBuffer(TRecBuf& Buffer, const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                           TLocateOptions Options) {
    // Points the fields at Buffer for the time of the comparison, so that their own getters read
    // it; the current record is untouched.
    TValueHold<TRecBuf*> reading(FCalcBuffer, &Buffer);
    bool match = true;
    for (size_t i = 0; i < Fields.size() && match; ++i) {
        const Variant v = Fields[i]->GetAsVariant();
        const Variant& want = Values[i];
        // Null matches null and nothing else, also with partial keys.
        if (want.IsNull() || v.IsNull()) {
            match = want.IsNull() && v.IsNull();
        } else if (v.VarType() == varString || want.VarType() == varString) {
            std::string a = Fields[i]->GetAsString(), b = want.AsString();
            // The field's text is cut to the length of the wanted text, in bytes: "Smithson" is
            // cut to "Smith" and matches it.
            if (Options.Contains(loPartialKey) && a.size() > b.size()) a.resize(b.size());
            match = Options.Contains(loCaseInsensitive) ? SameText(a, b) : a == b;
            // A number can be written in more than one way, so a non-string field whose text
            // differs gets a second chance by value.
            if (!match && v.VarType() != varString) match = VarCompare(v, want) == 0;
        } else {
            match = VarCompare(v, want) == 0;
        }
    }
    return match;
}

int TDataSet::InternalLocate(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                             TLocateOptions Options) {
    // The search needs the full count and goes through the store from its first record, 256 at a
    // time: 600 records are read as 256, 256 and 88. The result is a store number, or -1.
    const int n = InternalRecordCount();
    const int batch = 256;
    // Calculated and lookup values are worked out only when the search needs them.
    const bool calc = std::any_of(Fields.begin(), Fields.end(), [](TField* f) { return f->FFieldKind != fkData; });
    std::vector<TRecBuf> bufs(batch);
    for (int first = 0; first < n; first += batch) {
        const int count = std::min(batch, n - first);
        // The buffers are reused, so they are emptied first; otherwise values of the previous
        // batch could remain in them.
        for (auto& b : bufs)
            b = TRecBuf();
        InternalFetch(first, count, bufs.data());
        for (int k = 0; k < count; ++k) {
            TRecBuf& b = bufs[static_cast<size_t>(k)];
            b.Values.resize(static_cast<size_t>(FSlotCount));
            if (calc) CalculateFields(b);
            if (MatchBuffer(b, Fields, Values, Options)) return first + k;
        }
    }
    return -1;
}

bool TDataSet::Locate(const std::string& KeyFields, const Variant& KeyValue, TLocateOptions Options) {
    return Locate(KeyFields, std::vector<Variant>{KeyValue}, Options);
}

bool TDataSet::Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues, TLocateOptions Options) {
    CheckActive();
    // An edit in progress is posted or dropped even if nothing is found afterwards. As no insert
    // can be open from here on, the store number found is also the dataset's.
    CheckBrowseMode();
    std::vector<TField*> fields = FieldsByNames(KeyFields);
    CheckKeyCount(fields, KeyValues, this);
    const int idx = InternalLocate(fields, KeyValues, Options);
    if (idx < 0) return false;
    DoBeforeScroll();
    FBOF = FEOF = false;
    MoveCursorTo(idx, true);
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                         const std::string& ResultField) {
    // Unlike Locate, this leaves cursor, edit state and links alone, which lets CalculateFields
    // use it on another dataset. The number found goes straight to InternalFetch, so a new record
    // in the window does not matter.
    CheckActive();
    std::vector<TField*> fields = FieldsByNames(KeyFields);
    TField* result = FieldByName(ResultField);
    CheckKeyCount(fields, KeyValues, this);
    const int idx = InternalLocate(fields, KeyValues, {});
    if (idx < 0) return Variant();
    TRecBuf b;
    InternalFetch(idx, 1, &b);
    b.Values.resize(static_cast<size_t>(FSlotCount));
    // The result field may itself be calculated, so the whole record is worked out before its
    // value is read.
    CalculateFields(b);
    TValueHold<TRecBuf*> reading(FCalcBuffer, &b);
    return result->GetAsVariant();
}

} // namespace host
