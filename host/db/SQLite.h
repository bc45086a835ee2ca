// SQLite datasets: a database connection, an editable table and a query with editable SQL text.
//
// Invariants:
//  1. At open a dataset keeps one 8-byte key (rowid) per record of its result, in order; records are read by key
//     in batches, so RecNo is an index and MoveBy arithmetic. Memory is O(records x 8 bytes) plus the window.
//  2. Values always reach SQLite as bound parameters; identifiers the layer writes itself (table and column
//     names) are double-quoted with inner quotes doubled.
//  3. SQLite errors become EDatabaseError with SQLite's message; a failed open leaves the dataset closed and
//     usable, a failed post keeps edit state and the user's values, a failed delete deletes nothing.
//  4. Opening lists the first keys only; the rest are listed through the key-listing engine (host/db/KeyListing.h)
//     when something needs them (a record number past them, the exact count, a bookmark not listed yet) or in
//     slices of ContinueBackgroundWork. RecordCount is an estimate until the listing ends; record numbers,
//     bookmarks and the count are exact whenever they are read as known. A keyed query whose plan sorts is listed
//     by a worker on a read-only connection of its own (on the dataset's connection in memory or in a
//     transaction), its first screen by a LIMIT read; one that streams from an index lists on the connection. Any write on the connection completes the listings first, but the
//     making of a query's copy in the temporary schema, which no listing reads.
//  5. Long statements can be stopped: OnProgress is asked every few thousand steps of any statement of the
//     connection, and Interrupt (from any thread) stops the one running; both end it with EDatabaseError
//     SInterrupted. A listing stopped that way keeps the keys it had (ListingStopped).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/db/DataSet.h"

namespace host {

class TSQLiteStatement;

inline constexpr const char* SInterrupted = "The statement was stopped before it finished (interrupted)";

// A connection to one SQLite file (":memory:" for a private in-memory database).
class TSQLiteDatabase : public TComponent {
public:
    HOST_CLASS_NAME(TSQLiteDatabase)
    explicit TSQLiteDatabase(TComponent* AOwner = nullptr);
    ~TSQLiteDatabase() override;

    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value); // only while closed (EDatabaseError SDataSetOpen otherwise)
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value); // only while closed
    // Opens the file, creating it unless ReadOnly. EDatabaseError with SQLite's message on failure.
    void Open();
    // Closes the datasets using the connection, then the connection.
    void Close();
    bool GetConnected() const { return FHandle != nullptr; }
    void SetConnected(bool Value) { Value ? Open() : Close(); }

    // Runs one or more statements with Params bound to ?, ?NNN or :name in order (statements after the first
    // take no parameters). Returns the number of rows the last statement changed.
    int ExecSQL(const std::string& SQL, const std::vector<Variant>& Params = {});
    // Runs a query and returns the first column of its first row (Null when there is none).
    Variant QueryValue(const std::string& SQL, const std::vector<Variant>& Params = {});
    int64_t LastInsertRowId() const;

    // A statement prepared once and run many times (bulk inserts inside a transaction).
    class TPrepared {
    public:
        ~TPrepared();
        TPrepared(TPrepared&&) noexcept;
        // Binds Params, steps to the end, resets. Returns the number of changed rows.
        int Execute(const std::vector<Variant>& Params);

    private:
        friend class TSQLiteDatabase;
        explicit TPrepared(std::unique_ptr<TSQLiteStatement> Stmt);
        std::unique_ptr<TSQLiteStatement> FStmt;
    };
    TPrepared Prepare(const std::string& SQL);

    // Transactions nest by count; only the outermost pair reaches SQLite. Rollback of an inner one rolls back the
    // whole transaction when the outermost ends.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool GetInTransaction() const { return FTransactionDepth > 0; }

    // Table and column names of the database.
    void GetTableNames(TStrings* List);

    // Double-quotes an identifier, doubling inner quotes.
    static std::string QuoteIdentifier(const std::string& Name);

    // Asked while statements run (about every kProgressSteps virtual machine steps): True stops the running
    // statement, which raises EDatabaseError SInterrupted. Set it before Open or at any time after.
    std::function<bool()> OnProgress;
    static constexpr int kProgressSteps = 4000;
    // Stops the statement running now, from any thread (a no-op when none runs); a listing waited for stops too.
    void Interrupt();
    // How many times Interrupt was called: a wait that is not a statement of the connection watches it.
    unsigned InterruptCount() const { return FInterrupts.load(); }
    // Completes the key listings of the datasets on the connection (a write must not wait behind a read).
    void CompleteListings();

    // Internal: the sqlite3 handle (opaque here) and the datasets using the connection.
    void* Handle() const { return FHandle; }
    void RegisterDataSet(TDataSet* DataSet);
    void UnregisterDataSet(TDataSet* DataSet);
    [[noreturn]] void RaiseError(const std::string& Context = "") const;

private:
    friend class TSQLiteStatement;
    // Idle prepared statements kept by their text (sqlite3_stmt*, opaque here), most recently kept last: a reopen
    // of the same result, or the other direction of a sort, skips SQLite's parse and plan.
    struct TKeptStatement {
        std::string SQL, Tail;
        void* Stmt;
    };
    static constexpr size_t kKeptStatements = 32;
    mutable std::vector<TKeptStatement> FKept; // a cache: taking and keeping change no state of the connection
    void* TakeKept(const std::string& SQL, std::string* Tail) const;
    void Keep(std::string SQL, std::string Tail, void* Stmt) const;
    void FinalizeKept();

    std::string FFileName;
    bool FReadOnly = false;
    void* FHandle = nullptr;
    int FTransactionDepth = 0;
    bool FRollbackPending = false;
    std::vector<TDataSet*> FDataSets;
    std::atomic<unsigned> FInterrupts{0};
};

// What the SQLite datasets share: a connection (Database, or a FileName the dataset opens itself), a result kept as
// a list of keys, and typed fields from the declared column types.
class TSQLiteDataSet : public TDataSet {
public:
    HOST_CLASS_NAME(TSQLiteDataSet)
    explicit TSQLiteDataSet(TComponent* AOwner = nullptr);
    ~TSQLiteDataSet() override;

    TSQLiteDatabase* GetDatabase() const { return FDatabase; }
    void SetDatabase(TSQLiteDatabase* Value); // only while closed
    // A file the dataset opens with a connection of its own when no Database is set.
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value); // only while closed
    // Whether the current result can be edited (a table, or a query on one table with its key).
    bool GetEditable() const;
    // Lists the rest of the keys now (invariant 4).
    void CompleteListing();
    // The listing was ended by an error or an interrupt: the dataset holds the records listed until then.
    bool GetListingStopped() const;
    // Bytes the key listing holds now (keys, their search order and the room reserved for keys to come).
    size_t GetListingBytes() const;

    void Notification(TComponent* AComponent, TOperation Operation) override;

    struct TImpl;

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override;
    int InternalRecordCountUpTo(int Limit) const override;
    bool InternalCountKnown() const override;
    int InternalEstimatedCount() const override;
    bool InternalContinueWork(int BudgetMs) override;
    int64_t InternalGetKey(int Index) const override;
    int InternalFindKey(int64_t Key) const override;
    int InternalFindListedKey(int64_t Key) const override;
    void InternalFetch(int First, int Count, TRecBuf* Buffers) override;
    void InternalEdit() override;
    int InternalPost(TRecBuf& Buffer, const std::vector<bool>& Changed, bool Inserting, int InsertIndex) override;
    void InternalDelete(int Index) override;
    bool InternalCanModify() const override;
    void InternalRefresh() override;
    // Searches with a WHERE of its own when the key fields are plain columns (the base reads every record).
    int InternalLocate(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                       TLocateOptions Options) override;
    void InternalCheckConsistency() const override;
    TKeyListing* InternalKeyListing() const override;
    void InternalRenumbered(int From, int Delta) override;
    // Writes complete the listings of the connection first (their statements would hold the write back).
    void InternalPrepareWrite() override;

    // The SELECT text the result is read with (a query's own), and its parameter values; a table names itself.
    virtual std::string ResultSQL() const { return ""; }
    virtual std::vector<Variant> ResultParams() const { return {}; }
    virtual std::string TableNameForEditing() const { return ""; }
    TSQLiteDatabase* Connection();

    std::unique_ptr<TImpl> FImpl;

private:
    // Reads records by key: runs of ascending keys with one range statement, others in batches of kBatch keys.
    void FetchRecords(int First, int Count, TRecBuf* Buffers);
    // Posts of a table without rowids, keyed by its primary key (Cols: the slots written).
    int PostByPrimaryKey(TRecBuf& Buffer, const std::vector<int>& Cols, bool Inserting, int InsertIndex);
    // Raises the changed-by-another-user error unless the stored row of Expected's record still holds Expected's
    // values in the slots Cols (another program, or another connection, may have written it since it was read).
    void CheckStoredRow(const TRecBuf& Expected, const std::vector<int>& Cols);
    // The slots read from stored columns (a delete checks that all of them are as they were read).
    std::vector<int> StoredColumns() const;

    TSQLiteDatabase* FDatabase = nullptr;
    std::unique_ptr<TSQLiteDatabase> FOwnDatabase;
    std::string FFileName;
};

// One table of the database, in rowid order (primary key order for a table without rowids). Editable: posts
// become UPDATE/INSERT/DELETE keyed by rowid, or by the primary key for a table without rowids.
class TSQLiteTable : public TSQLiteDataSet {
public:
    HOST_CLASS_NAME(TSQLiteTable)
    explicit TSQLiteTable(TComponent* AOwner = nullptr);
    const std::string& GetTableName() const { return FTableName; }
    void SetTableName(const std::string& Value); // only while closed
    // Sorted (SortBy), the table is read as a query of itself, "SELECT * FROM table ORDER BY ...", which stays
    // editable; sorted by "" it is read in its own order again.
    TStrings* SortSQL() override;

protected:
    std::string TableNameForEditing() const override { return GetSortOrder().empty() ? FTableName : ""; }
    std::string ResultSQL() const override;

private:
    std::string FTableName;
    std::unique_ptr<TStringList> FSortSQL; // made on the first sort, from the table's name
};

// The application's own SELECT text, run as written. Editable when it reads plain columns of one table (whose
// rowid it can reach); read-only otherwise (joins, expressions, aggregates). Rewriting SQL while open closes the
// query; Open runs the new text.
class TSQLiteQuery : public TSQLiteDataSet {
public:
    HOST_CLASS_NAME(TSQLiteQuery)
    explicit TSQLiteQuery(TComponent* AOwner = nullptr);
    ~TSQLiteQuery() override;
    TStrings* GetSQL() { return FSQL.get(); }
    void SetSQL(TStrings* Value);
    std::string GetSQLText() const;
    void SetSQLText(const std::string& Value);
    TStrings* SortSQL() override { return FSQL.get(); }
    // Values for the text's parameters (?, ?NNN, :name), bound in order.
    std::vector<Variant>& Params() { return FParams; }

protected:
    std::string ResultSQL() const override;
    std::vector<Variant> ResultParams() const override { return FParams; }

private:
    std::unique_ptr<TStringList> FSQL;
    std::vector<Variant> FParams;
};

} // namespace host
