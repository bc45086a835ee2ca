// TDataSet with the record-buffer model, TDataSource and TDataLink: how datasets tell controls what happened.
//
// Record-buffer model, invariants:
//  1. Records are numbered 0..N-1 in the dataset's order (N = the store's count, plus one while a new record is
//     being inserted: that one sits at FInsertIndex). The dataset keeps a window of FRecordCount <= FBufferCount
//     consecutive records, FTop being the number of the first one; FBufferCount is the largest BufferCount of the
//     links (1 without links).
//  2. FActiveRecord is the window row whose values the fields show. The current record (the cursor) is
//     FTop + FActiveRecord, unless InternalGotoBookmark moved the cursor since (FCursor >= 0): then Resync rebuilds
//     the window around FCursor. A link moving ActiveRecord (painting other rows) and moving it back never moves
//     the cursor.
//  3. The window is always as full as the records allow: when it can, it holds min(FBufferCount, N) records.
//  4. Scrolls are reported as the distance the window moved (new FTop - old FTop); each link turns that into its
//     own distance (it may show fewer rows than the window holds).
//  5. While controls are disabled only deUpdateRecord, deCheckBrowseMode, deFocusControl and open/close reach the
//     links; the outermost EnableControls sends the deferred state change and one data set change (or layout
//     change).
//  6. A failed post leaves the state, the buffer and Modified as they were; a failed delete deletes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/db/Fields.h"

namespace host {

class TDataSource;
class TDataLink;
class TBasicAction;
class TKeyListing;

// Message texts of the layer.
inline constexpr const char* STextTrue = "True";
inline constexpr const char* STextFalse = "False";
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetUnidirectional = "Operation not allowed on a unidirectional dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SRecordNotRead = "The record could not be read; move to it again or reopen the data";
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SFieldNameMissing = "Field name missing";
inline constexpr const char* SFieldTypeMismatch = "Type mismatch for field '%s'";
inline constexpr const char* SFieldSizeMissing = "Size of field '%s' missing";
inline constexpr const char* SInvalidIntegerValue = "'%s' is not a valid integer value";
inline constexpr const char* SInvalidFloatValue = "'%s' is not a valid floating point value";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value";
inline constexpr const char* SInvalidDateTime = "'%s' is not a valid date and time";
inline constexpr const char* SFieldValueOutOfRange = "'%s' is out of range for the field";
inline constexpr const char* SStringTooLong = "Text is too long for field '%s'";
inline constexpr const char* SCannotAssignText = "Cannot assign a value to field '%s'";
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SRecordChangedByOther =
    "The record was changed by another user since it was read; cancel your edit (Esc) to see it as it is now";
inline constexpr const char* SRecordDeletedByOther = "The record was deleted by another user since it was read";
inline constexpr const char* SInvalidBookmark = "Invalid bookmark";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* SDeleteRecordQuestion = "Delete record?";
inline constexpr const char* SDeleteMultipleRecordsQuestion = "Delete all selected records?";
inline constexpr const char* STooManyColumns = "Grid requested to display too many columns";
inline constexpr const char* SNoFieldDefs = "Dataset has no field definitions";
inline constexpr const char* SNoResultSet = "The SQL text returns no result set";
inline constexpr const char* SNoSQL = "No SQL text";
inline constexpr const char* SNoTableName = "Table name missing";
inline constexpr const char* SNoDatabase = "Database missing or not open";

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

enum TResyncModeFlag { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeFlag>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TGetMode { gmCurrent, gmNext, gmPrior };

// The host's bookmark: an opaque byte string, empty = no record. Bookmarks of this layer are 8 bytes.
using TBookmark = std::string;
using TBookmarkStr = std::string;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;

// Long work on a dataset that a user may watch and stop: listing the records to know their count, and selections
// over many records (select all, invert, a range walked record by record).
enum TProgressKind { pkCountRecords, pkSelectAll, pkInvertAll, pkSelectRange };
// Done of Total steps so far (Total: 0 while unknown; an estimate while the count is). Setting Cancel stops the work
// where it allows it: a count that something waits for raises EAbort with the records listed so far kept (the
// listing resumes when next needed); a walk of a selection ends with what it selected so far.
using TDataSetProgressEvent =
    std::function<void(TDataSet* DataSet, TProgressKind Kind, int Done, int Total, bool& Cancel)>;

// The base of datasets: a cursor over records with a window of buffered records for its links.
class TDataSet : public TComponent {
public:
    HOST_CLASS_NAME(TDataSet)
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // Open and close. Open raises the store's EDatabaseError and then stays closed.
    bool GetActive() const { return FState != dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState GetState() const { return FState; }

    // Navigation. Each one posts a pending edit first (CheckBrowseMode) and raises SDataSetClosed when closed.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by Distance records and returns the distance actually moved.
    int MoveBy(int Distance);
    bool FindFirst();
    bool FindLast();
    bool FindNext();  // moves one record on; False (no move) at the last record
    bool FindPrior(); // moves one record back; False (no move) at the first record
    bool GetBOF() const { return FBOF; }
    bool GetEOF() const { return FEOF; }
    bool IsEmpty() const;
    // 1-based number of the active buffer's record (-1 when closed, not sequenced, or a new unposted record).
    // Writing moves there (clamped into 1..RecordCount).
    int GetRecNo() const;
    void SetRecNo(int Value);
    // Number of records (the new unposted one not counted). SDataSetClosed when closed. While the store is still
    // listing its records (RecordCountKnown False) it is an estimate, never less than the records listed, and the
    // links hear a data set change when the exact figure replaces it; record numbers are exact all along.
    int GetRecordCount() const;
    bool GetRecordCountKnown() const;
    // Whether GetRecNo is the current record's exact number. False after Last (or a move near the end) on a
    // store still listing: the last records are numbered from the estimate until the listing reaches them; the
    // links hear a data set change when they are renumbered.
    bool GetRecNoKnown() const;
    // Does up to about BudgetMs of the store's background work (listing its records); True while work is left.
    // For an idle handler: the user waits no longer than that per call.
    bool ContinueBackgroundWork(int BudgetMs);
    virtual bool IsSequenced() const { return true; }
    virtual bool IsUnidirectional() const { return false; }

    // Bookmarks.
    TBookmark GetBookmark() const;            // of the active buffer's record; empty when closed or for a new record
    void SetBookmark(const TBookmark& Value); // EDatabaseError SRecordNotFound for a bookmark of no record
    bool BookmarkValid(const TBookmark& Bookmark) const;
    // Order of two bookmarks' records: <0, 0, >0. Empty bookmarks come first, then records in dataset order, then
    // bookmarks of no record (in byte order); never raises.
    int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;
    // Bulk walks that need only which records there are, not their values (selecting all or a range): the
    // 0-based number of a bookmark's record (-1 for none), and the keys of records First..First+Count-1 in order
    // (Count < 0: to the last record), read from the key index without moving or reading a record. A bookmark of this layer is its record's key
    // in 8 bytes; BookmarkOfKey and KeyOfBookmark convert (KeyOfBookmark: false for anything else).
    int GetBookmarkIndex(const TBookmark& Bookmark) const { return IndexOfBookmark(Bookmark); }
    void GetRecordKeys(int First, int Count, std::vector<int64_t>& Keys) const;
    static TBookmark BookmarkOfKey(int64_t Key);
    static bool KeyOfBookmark(const TBookmark& Bookmark, int64_t& Key);
    // Moves the cursor to the bookmark's record without telling the links and without refilling the window; a
    // Resync then rebuilds the window around it. Raises SRecordNotFound for an invalid bookmark.
    void InternalGotoBookmark(const TBookmark& Bookmark);
    // Puts the cursor back on the active record (undoes an InternalGotoBookmark not followed by a Resync).
    void UpdateCursorPos();
    // Refills the window around the cursor: with rmCenter the current record in the middle, else (rmExact) on the
    // row ActiveRecord names, as far as the records allow; then a data set change.
    void Resync(TResyncMode Mode);
    // Re-reads the records from the store (after changes by others) and keeps the current record when it still
    // exists.
    void Refresh();

    // Sorting (DataSetOrder.cpp). Rewrite writes an order text into the ORDER BY of an SQL text held in Strings, or
    // raises leaving Strings as they were (the grid's order functions are one).
    using TOrderRewrite = std::function<void(TStrings* Strings, const std::string& Order)>;
    // Sorts the records by OrderFields, a grid's order text (items "name" or "name DESC" and what Rewrite allows,
    // separated by commas; "" for the store's own order): a lookup field sorts by its first key field, the SQL the
    // records are read with is rewritten by Rewrite and the dataset reopened when it was open, with the current
    // record kept where it still exists (while the new order is still listed: when it is among the records listed
    // already, else the first record is current). Pending edits are posted first. On failure the SQL, the order and the
    // current record are put back and the error is raised. EDatabaseError for a dataset that cannot be sorted.
    void SortBy(const std::string& OrderFields, const TOrderRewrite& Rewrite);
    // The order of the last SortBy as the store was given it (lookup fields mapped); "" for the store's own.
    const std::string& GetSortOrder() const { return FSortOrder; }
    // The SQL text a sort rewrites: a query's own, a table's SELECT of itself; nil when the dataset cannot be
    // sorted by SortBy. Minimal override: return the query's SQL lines.
    virtual TStrings* SortSQL() { return nullptr; }

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Editing.
    bool GetCanModify() const { return !FReadOnly && InternalCanModify(); }
    bool GetModified() const { return FModified; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    // Asks every link to write its pending control value into the fields (SNotEditing when not editing).
    void UpdateRecord();
    // Inserts / appends a record with the given values (by top-level data field order) and posts it; on failure the
    // new record is dropped and the error raised.
    void InsertRecord(const std::vector<Variant>& Values);
    void AppendRecord(const std::vector<Variant>& Values);
    void ClearFields();

    // Searching. KeyFields are separated by ';'; KeyValues has one value per key field.
    bool Locate(const std::string& KeyFields, const Variant& KeyValue, TLocateOptions Options = {});
    bool Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues, TLocateOptions Options = {});
    // The ResultField value of the first record whose keys match, Null when none; the position does not change.
    Variant Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues, const std::string& ResultField);
    Variant Lookup(const std::string& KeyFields, const Variant& KeyValue, const std::string& ResultField) {
        return Lookup(KeyFields, std::vector<Variant>{KeyValue}, ResultField);
    }

    // Fields.
    TFields* GetFields() { return &FFields; }
    const TFields* GetFields() const { return &FFields; }
    TFieldList* GetFieldList() { return &FFieldList; }
    const TFieldList* GetFieldList() const { return &FFieldList; }
    TFieldDefs* GetFieldDefs() { return &FFieldDefs; }
    int GetFieldCount() const { return FFields.Count(); }
    // True when the fields were made by the dataset at open (they go at close); False for persistent fields.
    bool GetDefaultFields() const { return FDefaultFields; }
    bool GetObjectView() const { return FObjectView; }
    void SetObjectView(bool Value);
    // By name or full dotted name (sub-fields too), case-insensitive: nil / EDatabaseError SFieldNotFound.
    TField* FindField(const std::string& FieldName) const;
    TField* FieldByName(const std::string& FieldName) const;
    void GetFieldNames(TStrings* List) const;
    // Reads the field defs from the store without opening (closed datasets; persistent-field design).
    void UpdateFieldDefs();

    // Buffers (for data links).
    int GetActiveRecord() const { return FActiveRecord; }
    void SetActiveRecord(int Value); // clamped into the window
    int GetBufferCount() const { return FBufferCount; }
    int GetWindowRecordCount() const { return FRecordCount; }
    // Recomputes the buffer count from the links (called when a link's BufferCount changes).
    void UpdateBufferCount();
    int LinkBufferCount() const; // the most records a link of the dataset shows at once
    // Sends Event to every data source and its links (honours disabled controls, invariant 5).
    void DataEvent(TDataEvent Event, intptr_t Info);
    // Walks the window and the state, then the store's own structure (InternalCheckConsistency), and raises
    // EDatabaseError naming the first invariant broken. Debug builds check the window and the state whenever the
    // window is rebuilt or moved (a cost of the window's size); tests call the whole check after each step.
    void CheckConsistency() const;

    // Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, OnNewRecord, OnCalcFields;
    TDataSetProgressEvent OnProgress;
    // Tells OnProgress how far Kind has got; True when the handler asked to stop. For the kinds of dataset and the
    // bulk operations of controls.
    bool DoProgress(TProgressKind Kind, int Done, int Total);

    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetReadOnly() const { return FReadOnly; }

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Internal plumbing used by fields, sources and links.
    const Variant& GetSlot(int Slot) const;
    // Raises unless Field may be written now (SNotEditing, SFieldReadOnly); SetFieldValue then stores a value the
    // field has converted, and tells the links.
    void CheckFieldWrite(TField* Field) const;
    void SetFieldValue(TField* Field, const Variant& Value);
    void CheckActive() const;
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);
    void FieldPropertyChanged(bool LayoutAffected);
    void AddField(TField* Field);
    void RemoveField(TField* Field);
    void FieldIndexChanged(TField* Field, int NewIndex);
    bool IsLinkedTo(TDataSource* Source) const;
    // The store's key listing moved the records numbered From and after by Delta (host/db/KeyListing.h): the
    // window, the cursor and a new record's place follow, and the links hear a data set change.
    void StoreRenumbered(int From, int Delta);

protected:
    // ---- What a kind of dataset supplies: a store of N keyed records in order. ----
    // Fills FieldDefs from the store (called by Open when there are none and by UpdateFieldDefs).
    virtual void InternalInitFieldDefs() = 0;
    // Opens the store; FieldDefs are set. Raises EDatabaseError on failure (the dataset stays closed).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() const = 0;
    // The count when it is at most Limit, else Limit: the record window asks no more than it needs, so a kind that
    // lists its records as they are wanted lists no further. The kind's estimate while it does not know the count
    // yet, and a slice of the work that makes it known (True while work is left).
    virtual int InternalRecordCountUpTo(int Limit) const {
        const int N = InternalRecordCount();
        return N < Limit ? N : Limit;
    }
    virtual bool InternalCountKnown() const { return true; }
    virtual int InternalEstimatedCount() const { return InternalRecordCount(); }
    virtual bool InternalContinueWork(int BudgetMs) {
        (void)BudgetMs;
        return false;
    }
    // The key listing of a kind that lists through the engine: moves ask it for their records before they
    // compute a target (Settle), Last reads the end through it, and GetRecNoKnown asks it. nil: none.
    virtual TKeyListing* InternalKeyListing() const { return nullptr; }
    // The listing renumbered the records from From on by Delta: what the kind keeps by record number goes.
    virtual void InternalRenumbered(int From, int Delta) {
        (void)From;
        (void)Delta;
    }
    // Before Post and Delete compute a record number (a kind that completes its listing for a write does so
    // here, where a renumbering is followed).
    virtual void InternalPrepareWrite() {}
    virtual int64_t InternalGetKey(int Index) const = 0;
    // Index of the record with this key, -1 when there is none.
    virtual int InternalFindKey(int64_t Key) const = 0;
    // The index of Key among the records the store has listed so far, without listing further (-1: not among
    // them). Minimal override: a store that lists nothing lazily answers as InternalFindKey does.
    virtual int InternalFindListedKey(int64_t Key) const { return InternalFindKey(Key); }
    // Reads records First..First+Count-1 into Buffers (each gets LeafDefCount slot values and its key).
    struct TRecBuf {
        std::vector<Variant> Values;
        int64_t Key = 0;
        bool Inserted = false;
    };
    virtual void InternalFetch(int First, int Count, TRecBuf* Buffers) = 0;
    // Before entering edit state (may raise to refuse).
    virtual void InternalEdit() {}
    // Stores Buffer (Inserting: as a new record at InsertIndex) and returns the index the record has now; sets
    // Buffer.Key for a new record. Raises on failure with nothing changed.
    virtual int InternalPost(TRecBuf& Buffer, const std::vector<bool>& Changed, bool Inserting, int InsertIndex) = 0;
    virtual void InternalDelete(int Index) = 0;
    // For the kinds whose store other programs write too. The record being edited as it was read (for a post), and
    // the current record as it was read (for a delete), so that a write can check the store still holds it.
    const TRecBuf& EditOriginal() const { return FOldBuffer; }
    const TRecBuf& CurrentBuffer() const { return FBuffers[static_cast<size_t>(CursorIndex() - FTop)]; }
    // Raises SRecordChangedByOther (or SRecordDeletedByOther) for a write the store refused because another user
    // changed the record since it was read; a Cancel that follows reads the record again.
    [[noreturn]] void RaiseChangedByOther(bool Deleted);
    virtual bool InternalCanModify() const { return true; }
    // Called when the store may have changed under the dataset (Refresh).
    virtual void InternalRefresh() {}
    // Nested dataset fields: the kind makes the detail dataset, and is told when the master record changes.
    virtual TDataSet* CreateNestedDataSet(TDataSetField* Field);
    virtual void NestedDataSetScrolled(TDataSetField* Field);

    // Leaf data defs in slot order (depth-first through ADT defs and array elements; a nested dataset def is one
    // slot), with the full dotted path of each.
    struct TLeafDef {
        TFieldDef* Def;
        std::string Path;
    };
    const std::vector<TLeafDef>& LeafDefs() const { return FLeafDefs; }
    int LeafDefCount() const { return static_cast<int>(FLeafDefs.size()); }
    // The slot of a leaf path (case-insensitive), or -1.
    int SlotOfPath(const std::string& Path) const;
    // Before a bookmark move (SetBookmark, InternalGotoBookmark); may raise to refuse it.
    virtual void InternalBeforeGotoBookmark() {}
    // The store's own invariants, checked after the window's by CheckConsistency (raises EDatabaseError). Minimal
    // override: call the check of the structure the store keeps (its key listing).
    virtual void InternalCheckConsistency() const {}
    // Store index of the first record whose Fields match Values; -1 when none. The base reads the records in
    // batches; a kind may answer with a query of its own.
    virtual int InternalLocate(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                               TLocateOptions Options);
    // Values of the current record buffer (the active one).
    TRecBuf* ActiveBuffer();
    const TRecBuf* ActiveBuffer() const;
    bool IsInserting() const { return FState == dsInsert; }
    // Marks the record being edited or inserted as changed by something other than its fields (its nested
    // detail records), so that leaving it posts it rather than dropping it. Does nothing while browsing.
    void MarkModified() {
        if (FState == dsEdit || FState == dsInsert) FModified = true;
    }

private:
    std::string FSortOrder;
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;

    void DoOpen();
    void DoClose();
    void CreateFields();
    void BindFields(bool Binding);
    void RebuildFieldList();
    void DestroyDefaultFields();
    int TotalCount() const; // N of invariant 1
    int TotalCountUpTo(int64_t Limit) const; // min(N, Limit), reading the store no further
    int CursorIndex() const { return FCursor >= 0 ? FCursor : FTop + FActiveRecord; }
    // A safe point of the key listing: the records around Current get keys before an operation reads them;
    // returns Current as renumbered meanwhile. Backwards: a move back from a record numbered from the estimate
    // (read from the end, so that it lands as many records back as it says).
    int SettleAround(int64_t Current, bool Backwards = false);
    // The window's part of CheckConsistency: its cost is the window's, never the store's size.
    void CheckWindowConsistency() const;
    void DebugCheckConsistency() const {
#ifndef NDEBUG
        CheckWindowConsistency();
#endif
    }
    // Rebuilds the window with record Current on row DesiredRow (as far as possible); returns the new top.
    void BuildWindow(int Current, int DesiredRow);
    void CalculateFields(TRecBuf& Buffer);
    void DoAfterScroll();
    void DoBeforeScroll();
    int IndexOfBookmark(const TBookmark& Bookmark) const; // virtual index, -1 when none
    void BeginInsertAppend(bool Append);
    void AddRecord(const std::vector<Variant>& Values, bool Append);
    void NotifyNested();

    TDataSetState FState = dsInactive;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    int FDisableCount = 0;
    bool FDisabledEventPending = false;
    bool FBOF = true;
    bool FEOF = true;
    bool FModified = false;
    bool FReadOnly = false;
    bool FDefaultFields = false;
    bool FObjectView = false;

    TFieldDefs FFieldDefs;
    TFields FFields;
    TFieldList FFieldList;
    std::vector<TLeafDef> FLeafDefs;
    std::vector<TField*> FSlotFields; // slot -> field (data slots, then calculated and lookup slots)
    int FSlotCount = 0;

    std::vector<TDataSource*> FDataSources;
    int FBufferCount = 1;
    int FRecordCount = 0;
    int FTop = 0;
    int FActiveRecord = 0;
    int FCursor = -1;
    int FInsertIndex = -1;
    std::vector<TRecBuf> FBuffers;
    TRecBuf FOldBuffer;             // the record as it was when editing began
    bool FStaleRecord = false;      // a write found the record changed by another user: Cancel reads it again
    std::vector<bool> FChanged;     // slots written since editing began
    TRecBuf FEmptyBuffer;           // what fields read when there is no record
    TRecBuf FInsertBuf;             // the new record while the window is rebuilt during an insert
    TRecBuf* FCalcBuffer = nullptr; // the buffer fields read while calculating or matching
    bool FDestroyingFields = false;
    bool FClosing = false;
    bool FRenumbered = false;                    // the listing renumbered records since an operation looked
    bool FSettling = false;                      // within SettleAround
    std::vector<std::pair<int, int>> FRenumbers; // (from, delta) heard within SettleAround
    bool FHasNestedFields = false;    // some field is a nested dataset field
    std::vector<TField*> FCalcFields; // calculated and lookup fields, in slot order

    void ForceClose() noexcept;          // closes without posting or events (destructor, failed close)
    TDataSetState DropCursor() noexcept; // the kind's close and the reset to inactive; returns the old state
    void BuildLeafDefs();
    void AddLeafDefs(TFieldDefs* Defs, const std::string& Prefix);
    void FetchWindow(int Top, int Count);
    void MoveCursorTo(int Index, bool Center);
    void SyncCursor();
    void NotifyStateChange(TDataSetState Old);
    bool MatchBuffer(TRecBuf& Buffer, const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                     TLocateOptions Options);
    std::vector<TField*> FieldsByNames(const std::string& Names) const;
};

// ---------------------------------------------------------------------------------------------------------------

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

// The link between a dataset and the data-aware controls that show it.
class TDataSource : public TComponent {
public:
    HOST_CLASS_NAME(TDataSource)
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value); // EDatabaseError SCircularDataLink when Value is linked back to this source
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetAutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    // The dataset's state; dsInactive without a dataset or while disabled.
    TDataSetState GetState() const { return FState; }
    // Puts the dataset in edit state when AutoEdit is set and it is browsing.
    void Edit();
    bool IsLinkedTo(TDataSet* DataSet) const;

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Plumbing for datasets and links.
    void DataEvent(TDataEvent Event, intptr_t Info);
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);
    const std::vector<TDataLink*>& DataLinks() const { return FDataLinks; }

private:
    void UpdateState();
    void NotifyLinks(TDataEvent Event, intptr_t Info);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink*> FDataLinks;
};

// ---------------------------------------------------------------------------------------------------------------

// A control's connection to a data source. It shows BufferCount records at most: its own slice of the dataset's
// window, FFirstRecord being the offset of its first row in that window. Controls override the notifications.
class TDataLink : public TPersistent {
public:
    HOST_CLASS_NAME(TDataLink)
    TDataLink();
    ~TDataLink() override;

    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TDataSet* GetDataSet() const;
    // The source is enabled and its dataset is open.
    bool GetActive() const { return FActive; }
    // Row of the current record in this link's slice; writing makes another of its rows the dataset's active
    // record (so the fields show that row) until it is written back.
    int GetActiveRecord() const;
    void SetActiveRecord(int Value);
    int GetBufferCount() const { return FBufferCount; }
    void SetBufferCount(int Value); // at least 1
    // Records in this link's slice now (<= BufferCount).
    int GetRecordCount() const;
    bool GetEditing() const { return FEditing; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool GetVisualControl() const { return FVisualControl; }
    void SetVisualControl(bool Value) { FVisualControl = Value; }
    bool GetBOF() const;
    bool GetEOF() const;
    // Tries to put the dataset in edit state (through the source's AutoEdit rule); returns Editing.
    bool Edit();
    // Writes the control's pending value (UpdateData) with this link's own change notifications held back.
    void UpdateRecord();
    int MoveBy(int Distance);
    // An action that handles this link's data source runs on it (or updates its state from it): true. Any other
    // action, or a link without a source: false, nothing done.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);

    // Plumbing: the dataset's events reach the link here.
    virtual void DataEvent(TDataEvent Event, intptr_t Info);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int Distance) {
        (void)Distance;
        DataSetChanged();
    }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField*& Field) { (void)Field; }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* Field) { (void)Field; }
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    friend class TDataSet;
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    void UpdateRange();

    TDataSource* FDataSource = nullptr;
    int FFirstRecord = 0;
    int FBufferCount = 1;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    bool FVisualControl = false;
};

} // namespace host
