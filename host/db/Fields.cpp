// Field defs, field lists and the field kinds: values, texts, conversions and their errors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"
#include "host/db/NumberFormat.h"

namespace host {

namespace {

// Raises EListError for an index outside 0..Count-1, naming the list it was meant for.
void CheckIndex(int Index, int Count, const char* What) {
    // The list classes below call this before casting the index to size_t, where a negative index
    // would turn into a huge one.
    if (Index < 0 || Index >= Count) throw EListError(std::string(What) + " (" + IntToStr(Index) + ")");
}

const char* const SFieldHasNoDataSet = "Field '%s' has no dataset";

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Errors

void DatabaseError(const std::string& Message, const TComponent* Component) {
    // A named component puts its name in front of the message, so "List is empty" on a component
    // called Orders reads "Orders: List is empty". A null or unnamed one leaves the message as it
    // is.
    if (Component && !Component->GetName().empty()) throw EDatabaseError(Component->GetName() + ": " + Message);
    throw EDatabaseError(Message);
}

// Substitutes by hand instead of through printf. Arg is copied as data and not scanned again, so a
// field name that itself contains "%s" appears literally in the message.
void DatabaseErrorFmt(const char* Fmt, const std::string& Arg, const TComponent* Component) {
    // The texts' only conversion is one %s.
    std::string msg;
    for (const char* p = Fmt; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            msg += Arg;
            ++p;
        } else {
            msg += *p;
        }
    }
    DatabaseError(msg, Component);
}

const char* FieldTypeName(TFieldType Type) {
    // Indexed directly by the enum value, so the order here must follow TFieldType from ftUnknown
    // to ftDataSet. A type inserted in the enum without its name here would shift the names after
    // it.
    static const char* const names[] = {"Unknown",    "String",     "Smallint", "Integer",     "Word",      "Boolean",
                                        "Float",      "Currency",   "BCD",      "Date",        "Time",      "DateTime",
                                        "Bytes",      "VarBytes",   "AutoInc",  "Blob",        "Memo",      "Graphic",
                                        "FmtMemo",    "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor",    "FixedChar",
                                        "WideString", "Largeint",   "ADT",      "Array",       "Reference", "DataSet"};
    // The range is tested before indexing, so a value cast from outside the enum reads "Unknown"
    // instead of running past the table.
    return Type >= ftUnknown && Type <= ftDataSet ? names[Type] : "Unknown";
}

// ---------------------------------------------------------------------------------------------------------------
// Field defs

TFieldDef::TFieldDef(TFieldDefs* AOwner, std::string AName, TFieldType ADataType, int ASize, bool ARequired)
    : FOwner(AOwner), FName(std::move(AName)), FDataType(ADataType), FSize(ASize), FRequired(ARequired) {}

TFieldDef::~TFieldDef() = default;

// Creates the child list on first use and hands it this def as its parent, which is what
// GetParentDef of the children returns. Use HasChildDefs to ask without creating an empty list.
TFieldDefs* TFieldDef::GetChildDefs() {
    if (!FChildDefs) FChildDefs = std::make_unique<TFieldDefs>(FOwner ? FOwner->DataSet() : nullptr, this);
    return FChildDefs.get();
}

bool TFieldDef::HasChildDefs() const {
    return FChildDefs && FChildDefs->Count() > 0;
}

TFieldDef* TFieldDef::GetParentDef() const {
    return FOwner ? FOwner->ParentDef() : nullptr;
}

// Searches the owner's list each time rather than storing a position, so the answer stays right
// after other defs are added. A def without an owner, or not in the list, gives -1.
int TFieldDef::GetIndex() const {
    if (!FOwner) return -1;
    for (int i = 0; i < FOwner->Count(); ++i)
        if (FOwner->Items(i) == this) return i;
    return -1;
}

// Builds the live field for this def and, with CreateChildren, the whole tree below it by calling
// itself on the child defs. The name is set before the field is attached, because SetParentField
// and SetDataSet check for duplicates against the name the field has at that moment.
TField* TFieldDef::CreateField(TComponent* Owner, TObjectField* ParentField, const std::string& FieldName,
                               bool CreateChildren) {
    TDataSet* ds = FOwner ? FOwner->DataSet() : nullptr;
    // An array needs both a length and a child def to describe its elements. Checking here lets
    // the element loop below use child 0 without a further test.
    if (FDataType == ftArray && (FSize <= 0 || !HasChildDefs())) DatabaseErrorFmt(SFieldSizeMissing, FName, ds);
    TField* f = CreateFieldOfType(FDataType, Owner);
    if (!f)
        DatabaseError(Format("Field '%s' is of an unsupported type (%s)", FName.c_str(), FieldTypeName(FDataType)), ds);
    // From here on any setter or child creation may throw, for instance on a duplicate name. The
    // half-built field is then deleted, and an object field takes the sub-fields already attached
    // to it along.
    TFailureGuard drop([f] { delete f; });
    f->SetFieldName(FieldName.empty() ? FName : FieldName);
    // For an array the def's size is the element count used by the loop below, not a size of the
    // field itself.
    if (FDataType != ftArray) f->SetSize(FSize);
    f->SetRequired(FRequired);
    if (FReadOnly) f->SetReadOnly(true);
    if (ParentField)
        f->SetParentField(ParentField);
    else
        f->SetDataSet(ds);
    if (CreateChildren) {
        if (FDataType == ftADT) {
            for (int i = 0; i < FChildDefs->Count(); ++i)
                FChildDefs->Items(i)->CreateField(Owner, static_cast<TObjectField*>(f));
        } else if (FDataType == ftArray) {
            // Only the first child def matters for an array: it is the pattern for every element.
            // An array PTS of size 3 gets the fields PTS[0], PTS[1] and PTS[2], and GetFullName
            // relies on that naming.
            TFieldDef* elem = FChildDefs->Items(0);
            for (int i = 0; i < FSize; ++i)
                elem->CreateField(Owner, static_cast<TObjectField*>(f), f->GetFieldName() + "[" + IntToStr(i) + "]");
        }
    }
    return f;
}

TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::Items(int Index) const {
    CheckIndex(Index, Count(), "List index out of bounds");
    return FItems[static_cast<size_t>(Index)].get();
}

// Validates before anything is stored, so a refused def leaves the list and its version unchanged.
// Names are unique without regard to case. Size 0 is accepted except for arrays, where it would
// mean no elements.
TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required) {
    if (Name.empty()) DatabaseError(SFieldNameMissing, FDataSet);
    if (IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, Name, FDataSet);
    if (DataType == ftArray && Size <= 0) DatabaseErrorFmt(SFieldSizeMissing, Name, FDataSet);
    if (Size < 0) DatabaseErrorFmt(SFieldSizeMissing, Name, FDataSet);
    FItems.push_back(std::make_unique<TFieldDef>(this, Name, DataType, Size, Required));
    // Add and Clear both raise the version, so a holder that remembers the number can tell that
    // the list has changed since.
    ++FVersion;
    return FItems.back().get();
}

// The raising counterpart of IndexOf: the result is not null, and an unknown name ends in a
// database error instead.
TFieldDef* TFieldDefs::Find(const std::string& Name) const {
    int i = IndexOf(Name);
    if (i < 0) DatabaseErrorFmt(SFieldNotFound, Name, FDataSet);
    return FItems[static_cast<size_t>(i)].get();
}

int TFieldDefs::IndexOf(const std::string& Name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i]->GetName(), Name)) return static_cast<int>(i);
    return -1;
}

void TFieldDefs::Clear() {
    FItems.clear();
    ++FVersion;
}

// Makes a deep copy: each def is added anew and its child defs are copied by the same method. The
// copies belong to this list and report this list's dataset in their errors.
void TFieldDefs::Assign(const TFieldDefs& Source) {
    // Without this test Clear would empty the source before it is read.
    if (&Source == this) return;
    Clear();
    for (const auto& d : Source.FItems) {
        TFieldDef* n = Add(d->GetName(), d->GetDataType(), d->GetSize(), d->GetRequired());
        n->SetReadOnly(d->GetReadOnly());
        if (d->HasChildDefs()) n->GetChildDefs()->Assign(*d->GetChildDefs());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Field lists

TField* TFields::Fields(int Index) const {
    CheckIndex(Index, Count(), "Field index out of range");
    return FList[static_cast<size_t>(Index)];
}

int TFields::IndexOf(const TField* Field) const {
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Compares names without regard to case and returns the first match, or null. The duplicate checks
// in SetDataSet, SetParentField and SetFieldName use it too, so "Id" and "ID" cannot be siblings.
TField* TFields::FindField(const std::string& FieldName) const {
    for (TField* f : FList)
        if (SameText(f->GetFieldName(), FieldName)) return f;
    return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
    TField* f = FindField(FieldName);
    if (!f) DatabaseErrorFmt(SFieldNotFound, FieldName);
    return f;
}

// Looks for the number a field is bound to, not its position in the list: moving a field with
// SetIndex changes the position but not this number. Returns null when no field has it.
TField* TFields::FieldByNumber(int FieldNo) const {
    for (TField* f : FList)
        if (f->GetFieldNo() == FieldNo) return f;
    return nullptr;
}

TField* TFieldList::Fields(int Index) const {
    CheckIndex(Index, Count(), "Field index out of range");
    return FList[static_cast<size_t>(Index)];
}

int TFieldList::IndexOf(const TField* Field) const {
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Matches the full path, so a sub-field is found as "ADDRESS.CITY" and an array element as
// "PTS[2]", where TFields::FindField compares the bare field name.
TField* TFieldList::Find(const std::string& FullName) const {
    for (TField* f : FList)
        if (SameText(f->GetFullName(), FullName)) return f;
    return nullptr;
}

TField* TFieldList::FieldByName(const std::string& FullName) const {
    TField* f = Find(FullName);
    if (!f) DatabaseErrorFmt(SFieldNotFound, FullName);
    return f;
}

// ---------------------------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Detaching comes first, while the field's members still exist, because the dataset and the parent
// hold plain pointers to this field. The lookup dataset is told last to forget its notification
// entry for it.
TField::~TField() {
    Destroying();
    DetachFromLists();
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
}

void TField::DetachFromLists() {
    TDataSet* ds = FDataSet;
    // Taking a field away from an open dataset changes its record layout: the dataset closes first, as the host's
    // does (default fields go while it closes, which is not this path).
    if (ds && ds->GetActive() && !ds->FDestroyingFields) {
        // Close may throw, and this also runs from the destructor, where an escaping exception
        // would end the program. The error is dropped and the dataset closed by ForceClose
        // instead.
        try {
            ds->Close();
        } catch (...) {
            ds->ForceClose();
        }
    }
    // A sub-field leaves its parent even when the dataset is gone already (persistent object fields outliving
    // their dataset), so the parent never frees it a second time.
    if (FParentField) {
        // Taking itself out of the parent's list is also what lets the delete loop in the
        // TObjectField destructor come to an end.
        auto& l = FParentField->FFields.FList;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        FParentField = nullptr;
    }
    if (!ds) return;
    ds->RemoveField(this);
    FDataSet = nullptr;
}

// Moves a field to another dataset, or to none when Value is null. Both tests below raise before
// DetachFromLists is called, so a refused move leaves the field where it was. A sub-field given
// its own dataset again still goes through, since that lifts it out of its parent to the top
// level.
void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet && !FParentField) return;
    if ((FDataSet && FDataSet->GetActive()) || (Value && Value->GetActive()))
        DatabaseError(SDataSetOpen, Value ? Value : FDataSet);
    // An empty name is exempt, so several fields that are still unnamed can sit in the same
    // dataset.
    if (Value && Value->GetFields()->FindField(FFieldName) && !FFieldName.empty())
        DatabaseErrorFmt(SDuplicateFieldName, FFieldName, Value);
    DetachFromLists();
    if (Value) {
        FDataSet = Value;
        Value->AddField(this);
        // Sub-fields follow their parent.
        if (auto* obj = dynamic_cast<TObjectField*>(this)) {
            // Walks all levels below the field with an explicit stack. Sub-fields hold their own
            // dataset pointer, which ReadSlot and the setters use directly, so each of them has to
            // be updated.
            std::vector<TField*> stack(obj->FFields.FList.begin(), obj->FFields.FList.end());
            while (!stack.empty()) {
                TField* f = stack.back();
                stack.pop_back();
                f->FDataSet = Value;
                if (auto* o = dynamic_cast<TObjectField*>(f))
                    stack.insert(stack.end(), o->FFields.FList.begin(), o->FFields.FList.end());
            }
            // AddField ran before the sub-fields pointed at the new dataset, so the flat list is
            // rebuilt now that the whole tree agrees.
            Value->RebuildFieldList();
        }
    }
}

// Puts the field under an object field, whose dataset it takes over. A null Value only detaches
// it, leaving it without parent and dataset. As in SetDataSet, every check comes before the
// detaching.
void TField::SetParentField(TObjectField* Value) {
    if (Value == FParentField) return;
    if (Value == this) DatabaseError("A field cannot be its own parent", this);
    TDataSet* target = Value ? Value->FDataSet : nullptr;
    if ((FDataSet && FDataSet->GetActive()) || (target && target->GetActive())) DatabaseError(SDataSetOpen, target);
    if (Value && Value->FFields.FindField(FFieldName) && !FFieldName.empty())
        DatabaseErrorFmt(SDuplicateFieldName, FFieldName, target);
    DetachFromLists();
    if (Value) {
        FParentField = Value;
        FDataSet = Value->FDataSet;
        Value->FFields.FList.push_back(this);
        if (FDataSet) FDataSet->RebuildFieldList();
    }
}

void TField::SetFieldName(const std::string& Value) {
    if (Value == FFieldName) return;
    if (FDataSet && FDataSet->GetActive()) DatabaseError(SDataSetOpen, FDataSet);
    // Names must be unique among siblings only: the parent's fields for a sub-field, the dataset's
    // top-level fields otherwise. A field with neither can take any name.
    const TFields* siblings = FParentField ? FParentField->GetFields() : (FDataSet ? FDataSet->GetFields() : nullptr);
    if (siblings) {
        TField* other = siblings->FindField(Value);
        // Finding itself is no conflict, so a change of case alone, such as "name" to "Name", is
        // allowed.
        if (other && other != this) DatabaseErrorFmt(SDuplicateFieldName, Value, FDataSet);
    }
    FFieldName = Value;
}

// Builds the path from the outermost parent down by recursion. Parts are joined with a dot, except
// for array elements, whose own name already starts with the parent's.
std::string TField::GetFullName() const {
    if (!FParentField) return FFieldName;
    if (dynamic_cast<const TArrayField*>(FParentField)) {
        // Elements are named "PARENT[i]": keep the parent's full path in front of the index.
        std::string own = FFieldName;
        const std::string& pn = FParentField->GetFieldName();
        // Element "PTS[2]" of the array PTS inside SHAPE loses its leading "PTS", leaving "[2]",
        // and the result is "SHAPE.PTS[2]". If the array was renamed after its elements were made,
        // the prefix no longer matches and the element's whole name is appended.
        if (own.compare(0, pn.size(), pn) == 0) own = own.substr(pn.size());
        return FParentField->GetFullName() + own;
    }
    return FParentField->GetFullName() + "." + FFieldName;
}

std::string TField::GetDisplayName() const {
    return FDisplayLabel.empty() ? FFieldName : FDisplayLabel;
}

void TField::SetDisplayLabel(const std::string& Value) {
    // A label equal to the field name is stored as empty, so the displayed name keeps following
    // the field name when that changes later.
    std::string v = Value == FFieldName ? std::string() : Value;
    if (v == FDisplayLabel) return;
    FDisplayLabel = v;
    PropertyChanged(true);
}

int TField::GetDisplayWidth() const {
    return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth();
}

void TField::SetDisplayWidth(int Value) {
    if (Value < 0) Value = 0;
    // Setting the default width while no width is stored counts as no change, so the field goes on
    // using its default. Passing 0 drops a stored width and returns to the default.
    if (Value == GetDisplayWidth() && (Value == FDisplayWidth || FDisplayWidth == 0)) return;
    FDisplayWidth = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    PropertyChanged(false);
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    PropertyChanged(true);
}

void TField::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    PropertyChanged(false);
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == FFieldKind) return;
    if (FDataSet && FDataSet->GetActive()) DatabaseError(SDataSetOpen, FDataSet);
    FFieldKind = Value;
}

int TField::GetIndex() const {
    if (FParentField) return FParentField->FFields.IndexOf(this);
    return FDataSet ? FDataSet->GetFields()->IndexOf(this) : -1;
}

// Moves the field within its own sibling list; the value is clamped to the list's ends. The
// position is the one wanted after the removal: in A, B, C, D, setting B to 2 erases it to A, C, D
// and inserts it as A, C, B, D.
void TField::SetIndex(int Value) {
    std::vector<TField*>* list = nullptr;
    if (FParentField)
        list = &FParentField->FFields.FList;
    else if (FDataSet)
        list = &FDataSet->FFields.FList;
    if (!list || !FDataSet) return;
    int cur = GetIndex();
    int n = static_cast<int>(list->size());
    if (Value < 0) Value = 0;
    if (Value >= n) Value = n - 1;
    if (cur < 0 || Value == cur) return;
    list->erase(list->begin() + cur);
    list->insert(list->begin() + Value, this);
    FDataSet->RebuildFieldList();
    PropertyChanged(true);
}

void TField::SetSize(int Value) {
    if (Value < 0) Value = 0;
    if (FDataSet && FDataSet->GetActive() && Value != FSize) DatabaseError(SDataSetOpen, FDataSet);
    FSize = Value;
}

void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) return;
    // A dataset cannot look up in itself. The second half of the test lets null through when the
    // field has no dataset either.
    if (Value == FDataSet && Value) DatabaseError(SCircularDataLink, this);
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
    FLookupDataSet = Value;
    // Asks to be told when the lookup dataset is destroyed; Notification then clears the pointer.
    // The old registration is removed above, so at most one dataset is watched.
    if (Value) FreeNotification(Value);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

// Changes are only announced while the dataset is active. LayoutAffected is passed as true by the
// setters of label, width, visibility and position, and as false by those that change only how a
// value is drawn or edited.
void TField::PropertyChanged(bool LayoutAffected) {
    if (FDataSet && FDataSet->GetActive()) FDataSet->FieldPropertyChanged(LayoutAffected);
}

Variant TField::ReadSlot() const {
    if (!FDataSet) DatabaseErrorFmt(SFieldHasNoDataSet, GetDisplayName(), this);
    if (!FDataSet->GetActive()) DatabaseError(SDataSetClosed, FDataSet);
    // Field numbers start at 1 and slots at 0, so field number 3 reads slot 2. A field that is not
    // bound to a slot has a number of 0 or less and reads as null.
    if (FFieldNo <= 0) return Variant();
    return FDataSet->GetSlot(FFieldNo - 1);
}

// Does not test FDataSet itself; SetAsVariant has done so before it calls this.
void TField::WriteSlot(const Variant& Value) {
    FDataSet->SetFieldValue(this, Value);
}

void TField::RaiseConvertError(const std::string& Text, const char* Fmt) const {
    DatabaseErrorFmt(Fmt, Text, FDataSet);
}

Variant TField::GetAsVariant() const {
    return ReadSlot();
}

// The typed setters all end here. The dataset is asked first whether the field may be written, so
// a refused write reports that rather than a conversion error. ConvertValue then turns the value
// into the field's own kind, and only a value it accepts reaches the slot.
void TField::SetAsVariant(const Variant& Value) {
    if (!FDataSet) DatabaseErrorFmt(SFieldHasNoDataSet, GetDisplayName(), this);
    FDataSet->CheckFieldWrite(this);
    WriteSlot(ConvertValue(Value));
}

std::string TField::GetAsString() const {
    return TextOfValue(GetAsVariant(), false);
}

std::string TField::TextOfValue(const Variant& Value, bool DisplayText) const {
    // A store without fixed column types (SQLite) may hand a typed field a text its kind cannot read; reading
    // and painting show that text as stored rather than fail. Writing still converts and refuses it.
    try {
        return FormatText(Value, DisplayText);
    } catch (const EConvertError&) {
        // Only a stored text has a readable form to fall back on; for other kinds of value the
        // conversion error goes on to the caller.
        if (Value.VarType() != varString) throw;
        return Value.AsString();
    }
}
void TField::SetAsString(const std::string& Value) {
    SetAsVariant(Variant(Value));
}

int TField::GetAsInteger() const {
    int64_t v = GetAsLargeInt();
    // The value is read as 64 bits and then tested, so 3000000000 in a large integer field raises
    // an error here instead of being cut to a wrong 32-bit number.
    if (v < INT32_MIN || v > INT32_MAX) RaiseConvertError(IntToStr(v), SFieldValueOutOfRange);
    return static_cast<int>(v);
}
void TField::SetAsInteger(int Value) {
    SetAsVariant(Variant(static_cast<int64_t>(Value)));
}

int64_t TField::GetAsLargeInt() const {
    Variant v = GetAsVariant();
    try {
        return v.AsInt64();
    } catch (const EConvertError&) {
        // RaiseConvertError does not return, which is why no value follows the catch. The
        // variant's general error is replaced by one that quotes the offending text and carries
        // the dataset.
        RaiseConvertError(v.AsString(), SInvalidIntegerValue);
    }
}
void TField::SetAsLargeInt(int64_t Value) {
    SetAsVariant(Variant(Value));
}

double TField::GetAsFloat() const {
    Variant v = GetAsVariant();
    try {
        return v.AsDouble();
    } catch (const EConvertError&) {
        RaiseConvertError(v.AsString(), SInvalidFloatValue);
    }
}
void TField::SetAsFloat(double Value) {
    SetAsVariant(Variant(Value));
}

bool TField::GetAsBoolean() const {
    Variant v = GetAsVariant();
    try {
        return v.AsBoolean();
    } catch (const EConvertError&) {
        RaiseConvertError(v.AsString(), SInvalidBoolValue);
    }
}
void TField::SetAsBoolean(bool Value) {
    SetAsVariant(Variant(Value));
}

double TField::GetAsDateTime() const {
    Variant v = GetAsVariant();
    // A date may be stored as text; it is read as an ISO date here, with an error if that fails.
    // Other values are taken as the date number itself.
    if (v.VarType() == varString) {
        double d;
        if (!TryISOToDateTime(v.AsString(), d)) RaiseConvertError(v.AsString(), SInvalidDateTime);
        return d;
    }
    return v.AsDouble();
}
void TField::SetAsDateTime(double Value) {
    SetAsVariant(Variant(Value));
}

bool TField::IsNull() const {
    return ReadSlot().IsNull();
}

// An OnGetText handler replaces the built-in text completely: the value is not formatted first,
// and a handler that leaves the text empty yields an empty text.
std::string TField::GetTextFor(bool DisplayText) const {
    if (FOnGetText) {
        std::string text;
        FOnGetText(const_cast<TField*>(this), text, DisplayText);
        return text;
    }
    return TextOfValue(GetAsVariant(), DisplayText);
}

void TField::SetText(const std::string& Value) {
    if (FOnSetText)
        FOnSetText(this, Value);
    else
        SetAsString(Value);
}

bool TField::GetCanModify() const {
    if (FReadOnly || !FDataSet || !FDataSet->GetActive() || !FDataSet->GetCanModify()) return false;
    // Data fields can be edited unless they are auto-increment or sit under a read-only parent.
    // Fields of any other kind are writable only while the dataset computes them or a search key
    // is being filled in.
    if (FFieldKind == fkData) return FDataType != ftAutoInc && !(FParentField && FParentField->GetReadOnly());
    return FDataSet->GetState() == dsCalcFields || FDataSet->GetState() == dsSetKey;
}

void TField::FocusControl() {
    if (!FDataSet || !FDataSet->GetActive()) return;
    TField* field = this;
    // The event carries the address of a local variable, so a receiver may use it during the call
    // but must not keep it.
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&field));
}

bool TField::IsValidChar(const std::string& Key) const {
    return !Key.empty();
}

std::string TField::GetClassDesc() const {
    return std::string("(") + FieldTypeName(FDataType) + ")"; // not "(" + string: a false -Wrestrict of GCC 12
}

std::string TField::FormatText(const Variant& Value, bool) const {
    return Value.AsString();
}

Variant TField::ConvertValue(const Variant& Value) const {
    return Value;
}

// ---------------------------------------------------------------------------------------------------------------
// Scalar kinds

namespace {

// Counts UTF-8 code points.
int Utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool IsDigit(const std::string& k) {
    return k.size() == 1 && k[0] >= '0' && k[0] <= '9';
}

// A printf format with exactly one conversion of the given letters, plus flags, width and precision.
bool IsSingleConversionFormat(const std::string& f, const char* letters) {
    // Guards the format before it reaches snprintf with one argument: a second conversion or a
    // wrong letter there would be undefined behaviour. "%.2f" passes for the float letters, and
    // "%5.1f%%" does too, since "%%" is skipped. "%s", "%d %d" and a lone "%" fail. A '*' width is
    // refused as well, because it would need an argument of its own.
    int conversions = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        ++i;
        if (i < f.size() && f[i] == '%') continue;
        while (i < f.size() && std::strchr("-+ #0", f[i]))
            ++i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
            ++i;
        if (i < f.size() && f[i] == '.') {
            ++i;
            while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
                ++i;
        }
        if (i >= f.size() || !std::strchr(letters, f[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

// Turns "%5d" into "%5lld": the percent sign is copied, the inner loop copies the "5" and stops at
// the letter, and "ll" goes in before it. Without the length, printf would read a 64-bit argument
// as an int.
std::string FormatOne(const std::string& fmt, long long v) {
    // fmt is checked to hold one integer conversion; the ll length is inserted before the letter.
    std::string f;
    for (size_t i = 0; i < fmt.size(); ++i) {
        f += fmt[i];
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] != '%') {
            size_t j = i + 1;
            while (j < fmt.size() && !std::strchr("dixXu", fmt[j]))
                f += fmt[j++];
            f += "ll";
            // Steps back by one so that the loop's own increment lands on the conversion letter,
            // which is then copied like plain text.
            i = j - 1;
        } else if (fmt[i] == '%' && i + 1 < fmt.size()) {
            // Both characters of "%%" are copied together, so the second one is not mistaken for
            // the start of a conversion.
            f += fmt[++i];
        }
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, f.c_str(), v);
    return buf;
}

std::string FormatOne(const std::string& fmt, double v) {
    // Large enough for the scale formats built in TFloatField: the biggest double has 309 digits
    // before the point, and with the point and 30 decimals that is 340 characters. Longer output
    // from a wide user format is cut by snprintf.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt.c_str(), v);
    return buf;
}

} // namespace

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftString);
}

Variant TStringField::ConvertValue(const Variant& Value) const {
    if (Value.IsNull()) return Value;
    std::string s = Value.AsString();
    // The size limits characters, not bytes, so four umlauts fit a size of 4 although they take 8
    // bytes in UTF-8. Size 0 means no limit.
    if (GetSize() > 0 && Utf8Length(s) > GetSize()) DatabaseErrorFmt(SStringTooLong, GetDisplayName(), GetDataSet());
    return Variant(std::move(s));
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) {
    SetDataType(ftWideString);
}

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
    SetAlignment(taRightJustify);
}

void TNumericField::CheckNumberFormat(const std::string& Value) const {
    // Integer fields reach snprintf with a long long and the others with a double, so each accepts
    // only its own conversion letters. A format without '%' is treated as a number picture, and an
    // empty one is allowed and removes the format.
    const bool IsInt = dynamic_cast<const TIntegerField*>(this) != nullptr;
    const bool Printf = Value.find('%') != std::string::npos;
    if (!Value.empty() && !(Printf ? IsSingleConversionFormat(Value, IsInt ? "dixXu" : "feEgG") : IsNumberPicture(Value)))
        DatabaseError(Format("'%s' is not a valid number format", Value.c_str()), GetDataSet());
}

void TNumericField::SetDisplayFormat(const std::string& Value) {
    if (Value == FDisplayFormat) return;
    CheckNumberFormat(Value);
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const std::string& Value) {
    if (Value == FEditFormat) return;
    CheckNumberFormat(Value);
    FEditFormat = Value;
    PropertyChanged(false);
}

// An empty result tells the caller that no format is set, and it then uses its plain text. The
// display format and the edit format do not stand in for each other.
std::string TNumericField::FormatNumber(double Value, bool DisplayText) const {
    const std::string& F = DisplayText ? FDisplayFormat : FEditFormat;
    if (F.empty()) return {};
    return F.find('%') != std::string::npos ? FormatOne(F, Value) : FormatNumberPicture(F, Value);
}

// The integer overload keeps the value in 64 bits up to the printf call, so large keys do not lose
// digits by passing through a double.
std::string TNumericField::FormatNumber(int64_t Value, bool DisplayText) const {
    const std::string& F = DisplayText ? FDisplayFormat : FEditFormat;
    if (F.empty()) return {};
    return F.find('%') != std::string::npos ? FormatOne(F, static_cast<long long>(Value)) : FormatNumberPicture(F, Value);
}

// Takes the thousands separators out of typed text before it is parsed. The caller passes its own
// error text, so a misplaced separator reads as an invalid integer or an invalid float.
std::string TNumericField::NumberText(const std::string& Text, const char* ErrorFormat) const {
    std::string Number;
    if (!StripThousandsSeparators(Text, Number)) RaiseConvertError(Text, ErrorFormat);
    return Number;
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner), FMinValue(INT32_MIN), FMaxValue(INT32_MAX) {
    SetDataType(ftInteger);
}

bool TIntegerField::IsValidChar(const std::string& Key) const {
    return IsDigit(Key) || Key == "+" || Key == "-" || (Key == "," && EditsThousands());
}

// Brings every kind of value to a 64-bit integer and then tests it against FMinValue and
// FMaxValue, the limits the subclasses set. Null stays null.
Variant TIntegerField::ConvertValue(const Variant& Value) const {
    int64_t v = 0;
    switch (Value.VarType()) {
    case varNull:
        return Value;
    case varBoolean:
        v = Value.AsBoolean() ? 1 : 0;
        break;
    case varInteger:
        v = Value.AsInt64();
        break;
    case varDouble: {
        double d = Value.AsDouble();
        // Tested before rounding because llround is undefined outside the 64-bit range. The limit
        // sits a little below the largest 64-bit integer, about 9.223e18.
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) RaiseConvertError(FloatToStr(d), SFieldValueOutOfRange);
        // Rounds to the nearest integer with halves away from zero: 2.5 becomes 3 and -2.5 becomes
        // -3.
        v = std::llround(d);
        break;
    }
    case varString: {
        std::string t = NumberText(Trim(Value.AsString()), SInvalidIntegerValue);
        // Clearing an editor and leaving it means null, not zero.
        if (t.empty()) return Variant();
        bool ok = !t.empty();
        size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        if (i >= t.size()) ok = false;
        for (; ok && i < t.size(); ++i)
            if (t[i] < '0' || t[i] > '9') ok = false;
        // Twenty characters are a sign and 19 digits, the length of the largest 64-bit values.
        // Anything longer is reported as invalid; a text that fits the length but not 64 bits
        // fails in StrToInt and is reported as out of range.
        if (!ok || t.size() > 20) RaiseConvertError(Value.AsString(), SInvalidIntegerValue);
        try {
            v = StrToInt(t);
        } catch (const EConvertError&) {
            RaiseConvertError(Value.AsString(), SFieldValueOutOfRange);
        }
        break;
    }
    }
    if (v < FMinValue || v > FMaxValue) RaiseConvertError(IntToStr(v), SFieldValueOutOfRange);
    return Variant(v);
}

std::string TIntegerField::FormatText(const Variant& Value, bool DisplayText) const {
    if (Value.IsNull()) return std::string();
    std::string Text = FormatNumber(Value.AsInt64(), DisplayText);
    return Text.empty() ? Value.AsString() : Text;
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftSmallint);
    // The base constructor has set the 32-bit limits; they are narrowed here, and
    // TIntegerField::ConvertValue needs no override.
    FMinValue = INT16_MIN;
    FMaxValue = INT16_MAX;
}

TLargeintField::TLargeintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftLargeint);
    FMinValue = INT64_MIN;
    FMaxValue = INT64_MAX;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftAutoInc);
    FMinValue = INT64_MIN;
    FMaxValue = INT64_MAX;
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftFloat);
}

bool TFloatField::IsValidChar(const std::string& Key) const {
    return IsDigit(Key) || Key == "+" || Key == "-" || Key == "." || Key == "e" || Key == "E" ||
           (Key == "," && EditsThousands());
}

Variant TFloatField::ConvertValue(const Variant& Value) const {
    switch (Value.VarType()) {
    case varNull:
        return Value;
    case varBoolean:
        return Variant(Value.AsBoolean() ? 1.0 : 0.0);
    case varInteger:
    case varDouble: {
        double d = Value.AsDouble();
        if (!std::isfinite(d)) RaiseConvertError(FloatToStr(d), SInvalidFloatValue);
        return Variant(d);
    }
    case varString: {
        if (Trim(Value.AsString()).empty()) return Variant();
        double d;
        if (!TryStrToFloat(NumberText(Value.AsString(), SInvalidFloatValue), d))
            RaiseConvertError(Value.AsString(), SInvalidFloatValue);
        return Variant(d);
    }
    }
    return Value;
}

// The first rule that applies wins: the user's format, two decimals for currency, the fixed scale,
// then the shortest plain form. The middle two apply to display only, so a value of 29.2 with
// scale 2 shows as 29.20 but is edited as 29.2.
std::string TFloatField::FormatText(const Variant& Value, bool DisplayText) const {
    if (Value.IsNull()) return std::string();
    double d = Value.AsDouble();
    std::string Text = FormatNumber(d, DisplayText);
    if (!Text.empty()) return Text;
    if (DisplayText && GetDataType() == ftCurrency) return FormatOne("%.2f", d);
    // A column with a fixed scale shows every digit of it: a numeric(10,2) value reads 29.20, not 29.2.
    if (DisplayText && GetSize() > 0) return FormatOne("%." + std::to_string(std::min(GetSize(), 30)) + "f", d);
    return FloatToStr(d);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
}

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftBoolean);
    SetDisplayValues(std::string(STextTrue) + ";" + STextFalse);
}

// Splits at the first semicolon: "Ja;Nein" gives "Ja" for true and "Nein" for false, while "X"
// alone gives "X" and an empty text for false. The parts are checked before any member changes, so
// a refused value leaves the old texts in place.
void TBooleanField::SetDisplayValues(const std::string& Value) {
    // The constructor's call must get past this test, because the two texts have not been split
    // yet; hence the check on FTrueText.
    if (Value == FDisplayValues && !FTrueText.empty()) return;
    size_t p = Value.find(';');
    std::string t = p == std::string::npos ? Value : Value.substr(0, p);
    std::string f = p == std::string::npos ? std::string() : Value.substr(p + 1);
    if (t.empty() || t == f)
        DatabaseError(Format("'%s' are not valid boolean display values", Value.c_str()), GetDataSet());
    FDisplayValues = Value;
    FTrueText = t;
    FFalseText = f;
    PropertyChanged(false);
}

Variant TBooleanField::ConvertValue(const Variant& Value) const {
    switch (Value.VarType()) {
    case varNull:
        return Value;
    case varBoolean:
        return Value;
    case varInteger:
    case varDouble:
        return Variant(Value.AsDouble() != 0.0);
    case varString: {
        std::string t = Trim(Value.AsString());
        if (t.empty()) return Variant();
        // The field's own texts are tried before the common words, so they win where both match:
        // with "N;J" as display values, typing N gives true although N is also in the list of
        // false words.
        if (SameText(t, FTrueText)) return Variant(true);
        if (!FFalseText.empty() && SameText(t, FFalseText)) return Variant(false);
        static const char* const trues[] = {"True", "T", "Yes", "Y", "1"};
        static const char* const falses[] = {"False", "F", "No", "N", "0"};
        for (const char* s : trues)
            if (SameText(t, s)) return Variant(true);
        for (const char* s : falses)
            if (SameText(t, s)) return Variant(false);
        RaiseConvertError(Value.AsString(), SInvalidBoolValue);
    }
    }
    return Value;
}

std::string TBooleanField::FormatText(const Variant& Value, bool) const {
    if (Value.IsNull()) return std::string();
    return Value.AsBoolean() ? FTrueText : FFalseText;
}

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftDateTime);
}

// Accepts a date number or an ISO text and stores a number: whole days before the point, the time
// of day after it. Blank text becomes null, and a boolean is refused.
Variant TDateTimeField::ConvertValue(const Variant& Value) const {
    double d = 0;
    switch (Value.VarType()) {
    case varNull:
        return Value;
    case varBoolean:
        RaiseConvertError(Value.AsString(), SInvalidDateTime);
    case varInteger:
    case varDouble:
        d = Value.AsDouble();
        break;
    case varString:
        if (Trim(Value.AsString()).empty()) return Variant();
        if (!TryISOToDateTime(Value.AsString(), d)) RaiseConvertError(Value.AsString(), SInvalidDateTime);
        break;
    }
    if (!std::isfinite(d) || std::fabs(d) > 2958465.0) RaiseConvertError(Value.AsString(), SInvalidDateTime);
    // Date fields drop the time and time fields drop the day: 45000.75 is stored as 45000 in a
    // date field and as 0.75 in a time field. Because of fabs, -1.25 gives the time 0.25.
    if (GetDataType() == ftDate) d = std::trunc(d);
    if (GetDataType() == ftTime) d = std::fabs(d - std::trunc(d));
    return Variant(d);
}

std::string TDateTimeField::FormatText(const Variant& Value, bool) const {
    if (Value.IsNull()) return std::string();
    double d = Value.AsDouble();
    switch (GetDataType()) {
    case ftDate:
        return DateToISO(d);
    case ftTime:
        return TimeToISO(d);
    default:
        return DateTimeToISO(d);
    }
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(ftDate);
}
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(ftTime);
}

// ---------------------------------------------------------------------------------------------------------------
// Blobs

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftBlob);
}

// The inherited version would go through FormatText, which for a blob gives only the class
// description. SaveToStream depends on getting the content here.
std::string TBlobField::GetAsString() const {
    return GetAsVariant().AsString();
}

std::string TBlobField::GetClassDesc() const {
    switch (GetDataType()) {
    case ftMemo:
        return "(MEMO)";
    case ftGraphic:
        return "(GRAPHIC)";
    default:
        return "(BLOB)";
    }
}

// The case shows whether there is content: a filled memo reads "(MEMO)" and a null one "(memo)".
// The content itself does not appear.
std::string TBlobField::FormatText(const Variant& Value, bool) const {
    std::string d = GetClassDesc();
    if (Value.IsNull())
        for (auto& c : d)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return d;
}

void TBlobField::LoadFromStream(TStream* Stream) {
    if (!Stream) throw EInvalidArgument("No stream");
    std::string bytes;
    char buf[65536];
    for (;;) {
        int64_t n = Stream->Read(buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    // The field is written once, after the whole stream has been read, so an exception while
    // reading leaves its value as it was.
    SetAsVariant(Variant(std::move(bytes)));
}

void TBlobField::SaveToStream(TStream* Stream) {
    if (!Stream) throw EInvalidArgument("No stream");
    std::string bytes = GetAsString();
    // An empty blob writes nothing. A stream that takes fewer bytes than offered raises an error,
    // since the copy would be incomplete.
    if (!bytes.empty() &&
        Stream->Write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        throw EWriteError("Stream write error");
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(ftMemo);
}

// A grid shows only the marker, but the edit text is the memo's real content.
std::string TMemoField::FormatText(const Variant& Value, bool DisplayText) const {
    if (DisplayText) return TBlobField::FormatText(Value, true);
    return Value.AsString();
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(ftGraphic);
}

// ---------------------------------------------------------------------------------------------------------------
// Object kinds

TObjectField::TObjectField(TComponent* AOwner) : TField(AOwner) {}

// Must run before FFields is destroyed. Each deleted sub-field removes itself from the list in
// DetachFromLists, so the loop takes the last one until none is left.
TObjectField::~TObjectField() {
    Destroying();
    // Sub-fields go with their parent (whoever owns them as components).
    while (!FFields.FList.empty())
        delete FFields.FList.back();
}

// An object holds no value of its own: it is null when all its sub-fields are, at every depth. One
// without sub-fields counts as null.
bool TObjectField::IsNull() const {
    for (TField* f : FFields.FList)
        if (!f->IsNull()) return false;
    return true;
}

Variant TObjectField::GetAsVariant() const {
    return Variant(GetAsString());
}

// An object field cannot be assigned as a whole; values have to be written to its sub-fields.
void TObjectField::SetAsVariant(const Variant&) {
    DatabaseErrorFmt(SCannotAssignText, GetDisplayName(), GetDataSet());
}

std::string TObjectField::GetAsString() const {
    return FormatText(Variant(), false);
}

// Ignores the value passed in and joins the texts of the sub-fields instead, so a point with 3 and
// 4 reads "(3, 4)". Nested objects add their own parentheses.
std::string TObjectField::FormatText(const Variant&, bool DisplayText) const {
    if (!GetDataSet() || !GetDataSet()->GetActive()) DatabaseError(SDataSetClosed, GetDataSet());
    std::string s = "(";
    for (size_t i = 0; i < FFields.FList.size(); ++i) {
        if (i) s += ", ";
        s += DisplayText ? FFields.FList[i]->GetDisplayText() : FFields.FList[i]->GetAsString();
    }
    return s + ")";
}

TADTField::TADTField(TComponent* AOwner) : TObjectField(AOwner) {
    SetDataType(ftADT);
}
TArrayField::TArrayField(TComponent* AOwner) : TObjectField(AOwner) {
    SetDataType(ftArray);
}

TReferenceField::TReferenceField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftReference);
}

std::string TReferenceField::FormatText(const Variant& Value, bool DisplayText) const {
    return DisplayText || Value.IsNull() ? GetClassDesc() : Value.AsString();
}

TDataSetField::TDataSetField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftDataSet);
}

// The nested dataset belongs to this field and goes with it.
TDataSetField::~TDataSetField() {
    Destroying();
    delete FNestedDataSet;
    FNestedDataSet = nullptr;
}

std::string TDataSetField::FormatText(const Variant&, bool) const {
    return GetClassDesc();
}

// Returns null for a type without a field class, such as ftCursor, and TFieldDef::CreateField
// turns that into an error. Some types share a class: ftFixedChar gives a string field and ftBCD a
// float field, and these report the class's own type afterwards.
TField* CreateFieldOfType(TFieldType Type, TComponent* Owner) {
    switch (Type) {
    case ftString:
    case ftFixedChar:
        return new TStringField(Owner);
    case ftWideString:
        return new TWideStringField(Owner);
    case ftSmallint:
    case ftWord:
        return new TSmallintField(Owner);
    case ftInteger:
        return new TIntegerField(Owner);
    case ftLargeint:
        return new TLargeintField(Owner);
    case ftAutoInc:
        return new TAutoIncField(Owner);
    case ftFloat:
    case ftBCD:
        return new TFloatField(Owner);
    case ftCurrency:
        return new TCurrencyField(Owner);
    case ftBoolean:
        return new TBooleanField(Owner);
    case ftDate:
        return new TDateField(Owner);
    case ftTime:
        return new TTimeField(Owner);
    case ftDateTime:
        return new TDateTimeField(Owner);
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: {
        auto* f = new TBlobField(Owner);
        // The binary types share one class but keep their own type, which GetClassDesc and the
        // callers read back. ftBlob is already set by the constructor.
        if (Type != ftBlob) f->SetDataType(Type);
        return f;
    }
    case ftMemo:
    case ftFmtMemo: {
        auto* f = new TMemoField(Owner);
        if (Type != ftMemo) f->SetDataType(Type);
        return f;
    }
    case ftGraphic:
        return new TGraphicField(Owner);
    case ftADT:
        return new TADTField(Owner);
    case ftArray:
        return new TArrayField(Owner);
    case ftReference:
        return new TReferenceField(Owner);
    case ftDataSet:
        return new TDataSetField(Owner);
    default:
        return nullptr;
    }
}

bool OkToChangeFieldAlignment(TField* AField, TAlignment Alignment) {
    if (!AField) return true;
    // Numbers and dates keep their side: only texts are mirrored.
    switch (AField->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftDate:
    case ftTime:
    case ftDateTime:
        // A number or date may still be centred, but a switch to the left or right is refused.
        // Texts, and a missing field, accept any alignment.
        return Alignment == taCenter;
    default:
        return true;
    }
}

} // namespace host
