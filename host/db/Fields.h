// Fields of a dataset: field defs, TField and its kinds (scalar, blob, object, array and nested dataset fields).
//
// Invariants:
//  1. A field belongs to at most one dataset. Top-level fields are in the dataset's Fields; sub-fields of an object
//     field are in that field's Fields and have it as ParentField. Every field is in the dataset's FieldList
//     (depth-first: an object field, then its sub-fields).
//  2. A field reads and writes the value slot FieldNo-1 of the dataset's active record buffer. Object fields have no
//     slot of their own: their value is that of their sub-fields.
//  3. Destroying a field takes it out of its dataset's and parent's lists first; its free notification then reaches
//     the controls that hold it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Classes.h"
#include "host/Types.h"
#include "host/db/Variant.h"

namespace host {

class TDataSet;
class TField;
class TObjectField;
class TFieldDefs;

HOST_DECLARE_EXCEPTION(EDatabaseError, Exception) // every error of the database layer

// Raises EDatabaseError; with a component the message is prefixed "Name: " as the host does.
[[noreturn]] void DatabaseError(const std::string& Message, const TComponent* Component = nullptr);
// Raises EDatabaseError with Format(Fmt, Arg).
[[noreturn]] void DatabaseErrorFmt(const char* Fmt, const std::string& Arg, const TComponent* Component = nullptr);

// Field types. The ordinals are the host's (12, 13, 15 to 22 and 26 to 29 are relied on by the grid).
enum TFieldType {
    ftUnknown,     // 0
    ftString,      // 1
    ftSmallint,    // 2
    ftInteger,     // 3
    ftWord,        // 4
    ftBoolean,     // 5
    ftFloat,       // 6
    ftCurrency,    // 7
    ftBCD,         // 8
    ftDate,        // 9
    ftTime,        // 10
    ftDateTime,    // 11
    ftBytes,       // 12
    ftVarBytes,    // 13
    ftAutoInc,     // 14
    ftBlob,        // 15
    ftMemo,        // 16
    ftGraphic,     // 17
    ftFmtMemo,     // 18
    ftParadoxOle,  // 19
    ftDBaseOle,    // 20
    ftTypedBinary, // 21
    ftCursor,      // 22
    ftFixedChar,   // 23
    ftWideString,  // 24
    ftLargeint,    // 25
    ftADT,         // 26
    ftArray,       // 27
    ftReference,   // 28
    ftDataSet      // 29
};
const char* FieldTypeName(TFieldType Type); // "String", "Integer", ... for messages

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;

// ---------------------------------------------------------------------------------------------------------------
// Field defs: the physical columns of a dataset, read from the store at open or set up by code before it.

// The definition of one field: name, type, size and, for object fields, its children.
class TFieldDef {
public:
    TFieldDef(TFieldDefs* AOwner, std::string AName, TFieldType ADataType, int ASize, bool ARequired);
    ~TFieldDef();

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    // Characters of a string field; elements of an array field; digits after the decimal point of a float field
    // whose column has a fixed scale (a numeric(10,2) gives 2; 0: no fixed scale); 0 for other kinds.
    int GetSize() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Sub-field defs of ftADT (one per attribute), ftArray (one: the element) and ftDataSet (the nested columns).
    TFieldDefs* GetChildDefs();
    bool HasChildDefs() const;
    TFieldDefs* Collection() const { return FOwner; }
    TFieldDef* GetParentDef() const;
    int GetIndex() const;
    // A new field of the class for DataType, owned by Owner, named FieldName (the def's name when empty), under
    // ParentField (sub-fields of object fields) or in DataSet's Fields.
    TField* CreateField(TComponent* Owner, TObjectField* ParentField = nullptr, const std::string& FieldName = "",
                        bool CreateChildren = true);

private:
    TFieldDefs* FOwner;
    std::string FName;
    TFieldType FDataType;
    int FSize;
    bool FRequired;
    bool FReadOnly = false;
    std::unique_ptr<TFieldDefs> FChildDefs;
};

// The field definitions of a dataset, from which its default fields are made.
class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* ADataSet, TFieldDef* AParentDef = nullptr)
        : FDataSet(ADataSet), FParentDef(AParentDef) {}
    ~TFieldDefs();
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldDef* Items(int Index) const; // EListError outside 0..Count-1
    TFieldDef* operator[](int Index) const { return Items(Index); }
    // Raises EDatabaseError for a duplicate name (case-insensitive) or a string/array def without a size.
    TFieldDef* Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false);
    TFieldDef* Find(const std::string& Name) const; // EDatabaseError SFieldNotFound when missing
    int IndexOf(const std::string& Name) const;     // -1 when missing
    void Clear();
    void Assign(const TFieldDefs& Source);
    TDataSet* DataSet() const { return FDataSet; }
    TFieldDef* ParentDef() const { return FParentDef; }
    // Bumped on every change, so a dataset can tell whether its store still matches its defs.
    uint64_t Version() const { return FVersion; }

private:
    friend class TFieldDef;
    TDataSet* FDataSet;
    TFieldDef* FParentDef;
    std::vector<std::unique_ptr<TFieldDef>> FItems;
    uint64_t FVersion = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Field lists. TFields holds one level (a dataset's top-level fields or an object field's sub-fields);
// TFieldList is the flat list of every field, sub-fields included, depth-first.

// The fields of a dataset (or of an object field) in their order.
class TFields {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int Index) const; // EListError outside 0..Count-1
    TField* operator[](int Index) const { return Fields(Index); }
    int IndexOf(const TField* Field) const;
    // By FieldName, case-insensitive; nil / EDatabaseError SFieldNotFound.
    TField* FindField(const std::string& FieldName) const;
    TField* FieldByName(const std::string& FieldName) const;
    TField* FieldByNumber(int FieldNo) const;
    std::vector<TField*>::const_iterator begin() const { return FList.begin(); }
    std::vector<TField*>::const_iterator end() const { return FList.end(); }

private:
    friend class TField;
    friend class TDataSet;
    friend class TObjectField;
    std::vector<TField*> FList;
};

// Every field of a dataset, object fields' sub-fields included, in depth-first order.
class TFieldList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int Index) const; // EListError outside 0..Count-1
    TField* operator[](int Index) const { return Fields(Index); }
    int IndexOf(const TField* Field) const;
    // By full dotted name ("ADDRESS.CITY", "PHONES[1]"), case-insensitive.
    TField* Find(const std::string& FullName) const;
    TField* FieldByName(const std::string& FullName) const; // EDatabaseError SFieldNotFound
    std::vector<TField*>::const_iterator begin() const { return FList.begin(); }
    std::vector<TField*>::const_iterator end() const { return FList.end(); }

private:
    friend class TDataSet;
    std::vector<TField*> FList;
};

// ---------------------------------------------------------------------------------------------------------------
// TField

// A field of a dataset: the value of one column of the current record, with its texts and its rules.
class TField : public TComponent {
public:
    HOST_CLASS_NAME(TField)
    explicit TField(TComponent* AOwner);
    ~TField() override;

    // The dataset the field belongs to. Setting it puts a top-level field at the end of that dataset's Fields; the
    // dataset must be closed (EDatabaseError SDataSetOpen otherwise), and the name must be unique in it.
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    TObjectField* GetParentField() const { return FParentField; }
    void SetParentField(TObjectField* Value);

    const std::string& GetFieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    // Dotted name from the top-level field: "ADDRESS.CITY"; array elements "PHONES[0]".
    std::string GetFullName() const;
    // DisplayLabel when one was assigned, else the field name.
    std::string GetDisplayName() const;
    std::string GetDisplayLabel() const { return GetDisplayName(); }
    void SetDisplayLabel(const std::string& Value);
    bool IsDisplayLabelStored() const { return !FDisplayLabel.empty(); }
    // Width in characters; the kind's default until one is assigned. A change re-lays the controls.
    int GetDisplayWidth() const;
    void SetDisplayWidth(int Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    TFieldKind GetFieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value); // only while the dataset is closed
    TFieldType GetDataType() const { return FDataType; }
    // 1-based number of the value slot in the record buffer; 0 for object fields and unbound fields.
    int GetFieldNo() const { return FFieldNo; }
    // Position in the owning list (the dataset's Fields or the parent's Fields). Writing moves the field there
    // (clamped) and re-lays the controls.
    int GetIndex() const;
    void SetIndex(int Value);
    int GetSize() const { return FSize; }
    void SetSize(int Value);
    const std::string& GetEditMask() const { return FEditMask; }
    void SetEditMask(const std::string& Value) { FEditMask = Value; }

    // Lookup fields: KeyFields of this dataset are matched with LookupKeyFields of LookupDataSet, the value is that
    // record's LookupResultField. Several key fields are separated by ';'.
    const std::string& GetKeyFields() const { return FKeyFields; }
    void SetKeyFields(const std::string& Value) { FKeyFields = Value; }
    TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const std::string& GetLookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const std::string& Value) { FLookupKeyFields = Value; }
    const std::string& GetLookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const std::string& Value) { FLookupResultField = Value; }
    bool GetLookup() const { return FFieldKind == fkLookup; }

    // Values of the active record buffer. Reading a closed dataset's field raises SDataSetClosed; writing needs the
    // dataset in edit or insert state (SNotEditing) and a modifiable field (SFieldReadOnly); bad text raises
    // EDatabaseError naming the value and leaves the field as it was.
    virtual Variant GetAsVariant() const;
    virtual void SetAsVariant(const Variant& Value);
    Variant GetValue() const { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    virtual std::string GetAsString() const;
    virtual void SetAsString(const std::string& Value);
    virtual int GetAsInteger() const;
    virtual void SetAsInteger(int Value);
    virtual int64_t GetAsLargeInt() const;
    virtual void SetAsLargeInt(int64_t Value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double Value);
    double GetAsCurrency() const { return GetAsFloat(); }
    void SetAsCurrency(double Value) { SetAsFloat(Value); }
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool Value);
    virtual double GetAsDateTime() const;
    virtual void SetAsDateTime(double Value);
    virtual bool IsNull() const;
    void Clear() { SetAsVariant(Variant()); }

    // Text as shown (DisplayText) or edited (Text / EditText); through OnGetText when one is assigned.
    std::string GetText() const { return GetTextFor(false); }
    std::string GetDisplayText() const { return GetTextFor(true); }
    std::string GetEditText() const { return GetTextFor(false); }
    // Through OnSetText when one is assigned, else SetAsString.
    void SetText(const std::string& Value);
    void SetEditText(const std::string& Value) { SetText(Value); }

    virtual bool IsBlob() const { return false; }
    // The field can be written now: not read-only, of data kind (or calculated while calculating), in a dataset
    // that can be modified.
    bool GetCanModify() const;
    // Asks the controls showing this field to take the focus.
    void FocusControl();
    // Whether typing Key into the field makes sense (digits for numbers, ...). Key is one character (UTF-8).
    virtual bool IsValidChar(const std::string& Key) const;
    bool IsValidChar(char Key) const { return IsValidChar(std::string(1, Key)); }

    TFieldGetTextEvent GetOnGetText() const { return FOnGetText; }
    void SetOnGetText(TFieldGetTextEvent Value) { FOnGetText = std::move(Value); }
    TFieldSetTextEvent GetOnSetText() const { return FOnSetText; }
    void SetOnSetText(TFieldSetTextEvent Value) { FOnSetText = std::move(Value); }
    TFieldNotifyEvent OnChange;   // after a value was written
    TFieldNotifyEvent OnValidate; // before a value is written; raising rejects it

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    // The text of the current value; DisplayText chooses the display form over the edit form.
    virtual std::string GetClassDesc() const; // text shown for values without one ("(MEMO)")
    virtual std::string FormatText(const Variant& Value, bool DisplayText) const;
    // Converts an assigned value to what the slot holds; raises EDatabaseError with the field's message.
    virtual Variant ConvertValue(const Variant& Value) const;
    virtual int DefaultDisplayWidth() const { return 10; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    void PropertyChanged(bool LayoutAffected);
    Variant ReadSlot() const;
    void WriteSlot(const Variant& Value);
    [[noreturn]] void RaiseConvertError(const std::string& Text, const char* Fmt) const;

private:
    friend class TDataSet;
    friend class TObjectField;
    friend TField* CreateFieldOfType(TFieldType Type, TComponent* Owner);
    std::string GetTextFor(bool DisplayText) const;
    std::string TextOfValue(const Variant& Value, bool DisplayText) const;
    void DetachFromLists();

    TDataSet* FDataSet = nullptr;
    TObjectField* FParentField = nullptr;
    std::string FFieldName;
    std::string FDisplayLabel;
    int FDisplayWidth = 0; // 0 = the kind's default
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    TFieldKind FFieldKind = fkData;
    TFieldType FDataType = ftUnknown;
    int FFieldNo = 0;
    int FSize = 0;
    std::string FEditMask;
    std::string FKeyFields;
    TDataSet* FLookupDataSet = nullptr;
    std::string FLookupKeyFields;
    std::string FLookupResultField;
    TFieldGetTextEvent FOnGetText;
    TFieldSetTextEvent FOnSetText;
};

// Text of up to Size characters (0 = no limit).
class TStringField : public TField {
public:
    HOST_CLASS_NAME(TStringField)
    explicit TStringField(TComponent* AOwner);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    int DefaultDisplayWidth() const override { return GetSize() > 0 ? GetSize() : 20; }
};

// A string field of wide characters.
class TWideStringField : public TStringField {
public:
    HOST_CLASS_NAME(TWideStringField)
    explicit TWideStringField(TComponent* AOwner);
};

// Numbers are right-aligned by default.
class TNumericField : public TField {
public:
    HOST_CLASS_NAME(TNumericField)
    explicit TNumericField(TComponent* AOwner);
    // Format of the display text: a picture ("#,##0.00", host/db/NumberFormat.h) or a printf-style format with
    // exactly one conversion ("%.2f", "%5d"); empty = the kind's own. Other formats raise EDatabaseError.
    const std::string& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value);
    // Format of the text an editor is given, the same kinds; empty = the plain number, which every reader takes.
    // Text typed back may hold the thousands separators such a format shows.
    const std::string& GetEditFormat() const { return FEditFormat; }
    void SetEditFormat(const std::string& Value);

protected:
    // The text of Value in the display or the edit format; empty when that format is not set.
    std::string FormatNumber(double Value, bool DisplayText) const;
    std::string FormatNumber(int64_t Value, bool DisplayText) const;
    // Text typed for this field with thousands separators taken out; raises the field's conversion error when a
    // ',' is no thousands separator.
    std::string NumberText(const std::string& Text, const char* ErrorFormat) const;
    void CheckNumberFormat(const std::string& Value) const;
    // The edit format shows thousands separators, so a typed ',' is part of the number.
    bool EditsThousands() const { return FEditFormat.find(',') != std::string::npos; }
    std::string FDisplayFormat;
    std::string FEditFormat;
};

// Whole numbers within the kind's range (16, 32 or 64 bits); ftAutoInc fields are read-only to the user.
class TIntegerField : public TNumericField {
public:
    HOST_CLASS_NAME(TIntegerField)
    explicit TIntegerField(TComponent* AOwner);
    using TField::IsValidChar;
    bool IsValidChar(const std::string& Key) const override;

protected:
    Variant ConvertValue(const Variant& Value) const override;
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
    int DefaultDisplayWidth() const override { return 10; }
    int64_t FMinValue, FMaxValue;
};
// A 16-bit integer field.
class TSmallintField : public TIntegerField {
public:
    HOST_CLASS_NAME(TSmallintField)
    explicit TSmallintField(TComponent* AOwner);
};
// A 64-bit integer field.
class TLargeintField : public TIntegerField {
public:
    HOST_CLASS_NAME(TLargeintField)
    explicit TLargeintField(TComponent* AOwner);
    int DefaultDisplayWidth() const override { return 15; }
};
// An integer key that the database assigns; read-only to the user.
class TAutoIncField : public TIntegerField {
public:
    HOST_CLASS_NAME(TAutoIncField)
    explicit TAutoIncField(TComponent* AOwner);
};

// A floating-point field.
class TFloatField : public TNumericField {
public:
    HOST_CLASS_NAME(TFloatField)
    explicit TFloatField(TComponent* AOwner);
    using TField::IsValidChar;
    bool IsValidChar(const std::string& Key) const override;

protected:
    Variant ConvertValue(const Variant& Value) const override;
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
};
// Money: shown with two decimals.
class TCurrencyField : public TFloatField {
public:
    HOST_CLASS_NAME(TCurrencyField)
    explicit TCurrencyField(TComponent* AOwner);
};

// Shown and read with DisplayValues "TrueText;FalseText" (STextTrue;STextFalse by default); reading also takes
// "1"/"0", "T"/"F", "Y"/"N" and "Yes"/"No".
class TBooleanField : public TField {
public:
    HOST_CLASS_NAME(TBooleanField)
    explicit TBooleanField(TComponent* AOwner);
    const std::string& GetDisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const std::string& Value);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
    int DefaultDisplayWidth() const override { return 5; }

private:
    std::string FDisplayValues;
    std::string FTrueText, FFalseText;
};

// Dates and times as TDateTime; texts in ISO form ("2024-03-01", "2024-03-01 12:30:00", "12:30:00").
class TDateTimeField : public TField {
public:
    HOST_CLASS_NAME(TDateTimeField)
    explicit TDateTimeField(TComponent* AOwner);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
    int DefaultDisplayWidth() const override { return 19; }
};
// A date field (YYYY-MM-DD).
class TDateField : public TDateTimeField {
public:
    HOST_CLASS_NAME(TDateField)
    explicit TDateField(TComponent* AOwner);
    int DefaultDisplayWidth() const override { return 10; }
};
// A time field (HH:MM:SS).
class TTimeField : public TDateTimeField {
public:
    HOST_CLASS_NAME(TTimeField)
    explicit TTimeField(TComponent* AOwner);
    int DefaultDisplayWidth() const override { return 8; }
};

// Bytes of any length. Its text is "(BLOB)" (memo fields show the text itself). As a stream source it hands out
// the stored bytes, so that a picture can load from a graphic field.
class TBlobField : public TField, public IStreamPersist {
public:
    HOST_CLASS_NAME(TBlobField)
    explicit TBlobField(TComponent* AOwner);
    bool IsBlob() const override { return true; }
    void LoadFromStream(TStream* Stream) override; // replaces the value with the stream's remaining bytes
    void SaveToStream(TStream* Stream) override;   // writes the stored bytes
    std::string GetBlobBytes() const { return GetAsString(); }
    std::string GetAsString() const override; // the bytes (or text) as stored
    int GetBlobSize() const { return static_cast<int>(GetAsString().size()); }

protected:
    std::string GetClassDesc() const override;
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
};
// A field of long text.
class TMemoField : public TBlobField {
public:
    HOST_CLASS_NAME(TMemoField)
    explicit TMemoField(TComponent* AOwner);

protected:
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
};
// A binary field that holds a picture.
class TGraphicField : public TBlobField {
public:
    HOST_CLASS_NAME(TGraphicField)
    explicit TGraphicField(TComponent* AOwner);
};

// Fields made of sub-fields. The value is that of the sub-fields: text "(a, b)", writing a text is refused.
class TObjectField : public TField {
public:
    HOST_CLASS_NAME(TObjectField)
    explicit TObjectField(TComponent* AOwner);
    ~TObjectField() override;
    TFields* GetFields() { return &FFields; }
    const TFields* GetFields() const { return &FFields; }
    int GetFieldCount() const { return FFields.Count(); }
    bool IsNull() const override;
    Variant GetAsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    std::string GetAsString() const override;
    using TField::IsValidChar;
    bool IsValidChar(const std::string&) const override { return false; }

protected:
    std::string FormatText(const Variant& Value, bool DisplayText) const override;

private:
    friend class TField;
    friend class TDataSet;
    TFields FFields;
};
// An object field: a structured value whose parts are sub-fields.
class TADTField : public TObjectField {
public:
    HOST_CLASS_NAME(TADTField)
    explicit TADTField(TComponent* AOwner);
};
// Size sub-fields named "NAME[0]" ... "NAME[Size-1]".
class TArrayField : public TObjectField {
public:
    HOST_CLASS_NAME(TArrayField)
    explicit TArrayField(TComponent* AOwner);
};
// A field that refers to an object of another table.
class TReferenceField : public TField {
public:
    HOST_CLASS_NAME(TReferenceField)
    explicit TReferenceField(TComponent* AOwner);

protected:
    std::string GetClassDesc() const override { return "(REFERENCE)"; }
    std::string FormatText(const Variant& Value, bool DisplayText) const override;
};
// A field whose value is a dataset of its own: the detail records of the current record. The nested dataset is
// created by the field's dataset (its kind decides how detail rows are stored) and opens with the master.
class TDataSetField : public TField {
public:
    HOST_CLASS_NAME(TDataSetField)
    explicit TDataSetField(TComponent* AOwner);
    ~TDataSetField() override;
    TDataSet* GetNestedDataSet() const { return FNestedDataSet; }
    using TField::IsValidChar;
    bool IsValidChar(const std::string&) const override { return false; }

protected:
    std::string GetClassDesc() const override { return "(DATASET)"; }
    std::string FormatText(const Variant& Value, bool DisplayText) const override;

private:
    friend class TDataSet;
    TDataSet* FNestedDataSet = nullptr; // owned by this field (as a component)
};

// The field class for a data type (TStringField for ftString, ...); nil for ftUnknown and ftCursor.
TField* CreateFieldOfType(TFieldType Type, TComponent* Owner);

// Whether the platform lets a field's alignment be mirrored in right-to-left mode: only left and right
// justification of fields of data kind (numbers keep their side when they are not text).
bool OkToChangeFieldAlignment(TField* AField, TAlignment Alignment);

} // namespace host
