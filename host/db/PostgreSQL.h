// PostgreSQL datasets: a server connection, an editable table and a query with editable SQL text. Link
// OrvHostPostgres (it brings libpq); the rest of the database layer does not need it.
//
// Invariants:
//  1. A dataset keeps one 8-byte key per record of its result, in order: the values of the table's integer
//     primary key (none at all while they run without gaps), or the row numbers of a temporary copy of the
//     result. Records are read by key in batches (one "= ANY(keys)" probe per screen), so RecNo is an index and
//     MoveBy arithmetic. Memory is O(records x 8 bytes) plus the window.
//  2. A table with an integer primary key lists its keys lazily, through the key's index: open reads only the
//     key's range and the server's size estimate; a window, a move or a search lists as far as it reaches, spans
//     without gaps by a count alone, the rest of the keys after the last one listed. The exact count, Last,
//     Append or a bookmark further on list on demand; otherwise ContinueBackgroundWork lists in slices that keep
//     to its budget. Until then RecordCount is an estimate (RecordCountKnown False); record numbers, bookmarks
//     and the selection are exact, as they only name records listed.
//  3. A keyed query (one table, its key among the columns, a plan that cannot repeat a row) lists its keys the
//     same way, through a cursor on a read-only connection of the database's own (REPEATABLE READ): the listing
//     sees the data as it was when the query opened, whatever the application writes meanwhile, and the scroll
//     bar shows the planner's estimate until it is done. Inside the application's transaction, over temporary
//     tables of the session, and for other plans, the query lists all its keys at open on the main connection;
//     copies always do. Before a post or a delete the dataset completes its listing, so keys are exact before
//     data changes; the database completes every listing before running a statement that could wait for the
//     listing's locks (DDL, TRUNCATE, LOCK). A listing whose cursor fails keeps the keys it had and stops there
//     (ListingStopped, the error raised once); a cancel from the watcher keeps them and the listing goes on when
//     next needed. An insert into the span of a table not listed yet is listed inside the write's transaction,
//     so a post that fails has written nothing.
//  4. Values always reach the server as bound parameters; identifiers the layer writes itself (schema, table and
//     column names) are double-quoted with inner quotes doubled.
//  5. Server errors become EDatabaseError with the server's message; a failed open leaves the dataset closed and
//     usable, a failed post keeps edit state and the user's values, a failed delete deletes nothing. Inside the
//     application's transaction every write runs under a savepoint, so a refused post does not abort it.
//  6. The connection's password never appears in a message: connections are quoted with it masked.
//  7. A connection lost (the server stopped, or given up after StatementTimeout) fails the statement with one
//     line that names the connection. The next statement outside a transaction connects again; inside the
//     application's transaction it fails until the transaction is ended, as the server rolled it back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/db/DataSet.h"

namespace host {

// A connection to one PostgreSQL database. The connection string is a libpq one: "host=... dbname=..." or a
// postgresql:// URI. The password comes from PGPASSWORD or the libpq password file unless the string holds one.
class TPostgresDatabase : public TComponent {
public:
    HOST_CLASS_NAME(TPostgresDatabase)
    explicit TPostgresDatabase(TComponent* AOwner = nullptr);
    ~TPostgresDatabase() override;

    const std::string& GetConnectionString() const { return FConnectionString; }
    void SetConnectionString(const std::string& Value); // only while closed (EDatabaseError SDataSetOpen otherwise)
    // How long a statement may run, in milliseconds (0, the default: as long as it takes); only while closed. The
    // server ends a statement that runs longer with its own error; a server that does not answer at all (stopped
    // without closing the connection, or out of reach) is given up a second later, the connection closed, with
    // an error that says so, and connecting waits no longer either. Values only: no statement text depends on it.
    int GetStatementTimeout() const { return FStatementTimeout; }
    void SetStatementTimeout(int Milliseconds);
    // The connection as it may be shown to a user, no password ever in it: while connected what the connection
    // uses (libpq's PQconninfo, defaults left out), else MaskPassword of the string; "(unreadable connection
    // string)" when libpq cannot parse it.
    std::string GetDisplayConnection() const;
    // Connects. EDatabaseError with the server's (or libpq's) message and the masked connection on failure; a
    // string libpq cannot parse is refused without connecting, and without any piece of it in the message.
    void Open();
    // Closes the datasets using the connection, then the connection and those it made for listings (an open
    // transaction is rolled back).
    void Close();
    bool GetConnected() const { return FHandle != nullptr; }
    void SetConnected(bool Value) { Value ? Open() : Close(); }

    // Runs SQL with Params bound to $1..$n (without parameters the text may hold several statements). Returns the
    // number of rows the (last) statement changed. Any text but plain reads, writes and transaction control
    // completes the listings of the datasets first (see invariant 3).
    int ExecSQL(const std::string& SQL, const std::vector<Variant>& Params = {});
    // Runs a query and returns the first column of its first row (Null when there is none).
    Variant QueryValue(const std::string& SQL, const std::vector<Variant>& Params = {});

    // Transactions nest by count; only the outermost pair reaches the server. Rollback of an inner one rolls back
    // the whole transaction when the outermost ends.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool GetInTransaction() const { return FTransactionDepth > 0; }

    // Tables and views visible on the search path, schema-qualified outside the first schema of the path.
    void GetTableNames(TStrings* List);
    // Double-quotes an identifier, doubling inner quotes.
    static std::string QuoteIdentifier(const std::string& Name);
    // The display text of a connection string, built from libpq's own parse of it: key word form, where it goes
    // first (host, hostaddr, port, dbname, user), every password as "********" however it was written (a URI's
    // user info or query, percent-encoded, quoted; a dbname holding a connection string shows that one masked).
    // Empty when libpq cannot parse the string: then no piece of it is shown at all.
    static std::string MaskPassword(const std::string& ConnectionString);

    // Internal: the PGconn handle (opaque here), the datasets using the connection, unique statement names.
    void* Handle() const { return FHandle; }
    void RegisterDataSet(TDataSet* DataSet);
    void UnregisterDataSet(TDataSet* DataSet);
    std::string NewStatementName(const char* Prefix);
    // Internal: a connection with the same settings for a dataset's listing (an idle one when there is one, else
    // a new one), and its return when the listing is over (kept for the next while it is healthy and idle).
    void* AcquireListingConnection(const TComponent* Owner);
    void ReleaseListingConnection(void* Handle);
    // Completes the listing of every open dataset on the connection.
    void CompleteListings();
    // Internal: a statement prepared on the connection for Key (its text and what its result is made of), shared
    // by the datasets and kept across their reopens, so that a reopen need not prepare again. Acquire prepares
    // SQL when none is kept for Key; Release with Keep false deallocates it once no dataset uses it. Forget drops
    // a statement the server no longer has (it is prepared anew next time). The connection's close ends them all.
    // With Eager false a Key met for the first time is only noted and "" returned: the caller runs SQL as it is,
    // and what runs once per connection costs no round trip of its own to prepare.
    std::string AcquireStatement(const std::string& Key, const std::string& SQL, int ParamCount,
                                 const TComponent* Owner, bool Eager = true);
    void ReleaseStatement(const std::string& Name, bool Keep);
    void ForgetStatement(const std::string& Name);
    void ForgetStatements();

private:
    std::string FConnectionString;
    void* FHandle = nullptr;
    int FTransactionDepth = 0;
    int FStatementTimeout = 0;
    bool FRollbackPending = false;
    int FStatementCounter = 0;
    std::vector<TDataSet*> FDataSets;
    std::vector<void*> FIdleListingConnections;
    struct TKeptStatement {
        std::string Key, Name;
        int Users = 0;
    };
    std::vector<TKeptStatement> FStatements; // least recently acquired first
};

// What the PostgreSQL datasets share: a connection (Database, or a ConnectionString the dataset connects with
// itself), a result kept as a list of keys, and typed fields from the result's column types.
class TPostgresDataSet : public TDataSet {
public:
    HOST_CLASS_NAME(TPostgresDataSet)
    explicit TPostgresDataSet(TComponent* AOwner = nullptr);
    ~TPostgresDataSet() override;

    TPostgresDatabase* GetDatabase() const { return FDatabase; }
    void SetDatabase(TPostgresDatabase* Value); // only while closed
    // A connection the dataset opens itself when no Database is set.
    const std::string& GetConnectionString() const { return FConnectionString; }
    void SetConnectionString(const std::string& Value); // only while closed
    // Whether the current result can be edited (a table with an integer primary key, or a query reading plain
    // columns of one such table, its key among them).
    bool GetEditable() const;
    // Lists every key now (before a statement that must not wait for the listing's cursor).
    void CompleteListing();
    // Whether the listing failed before it was done: the records listed are all the dataset has.
    bool GetListingStopped() const;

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
    // Searches with a WHERE of its own on the table or the copy (the base reads every record).
    int InternalLocate(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                       TLocateOptions Options) override;
    void InternalCheckConsistency() const override;
    TKeyListing* InternalKeyListing() const override;

    // The SELECT text the result is read with (a query's own) and its parameter values; a table names itself.
    virtual std::string ResultSQL() const { return ""; }
    virtual std::vector<Variant> ResultParams() const { return {}; }
    virtual std::string TableNameForEditing() const { return ""; }
    TPostgresDatabase* Connection();

    std::unique_ptr<TImpl> FImpl;

private:
    // Raises the changed-by-another-user error unless the stored row of Expected's record still holds Expected's
    // values in the slots Cols; the row stays locked until the write's transaction ends.
    void CheckStoredRow(const TRecBuf& Expected, const std::vector<int>& Cols);
    std::vector<int> StoredColumns() const; // the slots read from the table's columns
    TPostgresDatabase* FDatabase = nullptr;
    std::unique_ptr<TPostgresDatabase> FOwnDatabase;
    std::string FConnectionString;
};

// One table (or view) of the database, in primary key order. TableName is the table's own name, or
// "schema.table"; it is looked up as written (case-sensitive, no quoting needed). Editable when the table has a
// single integer primary key: posts become UPDATE/INSERT/DELETE keyed by it. Other tables are read through a copy
// in primary key (or physical) order and are read-only.
class TPostgresTable : public TPostgresDataSet {
public:
    HOST_CLASS_NAME(TPostgresTable)
    explicit TPostgresTable(TComponent* AOwner = nullptr);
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

// The application's own SELECT (or WITH, VALUES, TABLE) text, run as written. Editable when it reads plain
// columns of one table with a single integer primary key and lists that key; read-only otherwise (joins,
// expressions, aggregates), read through a temporary copy. Rewriting SQL while open closes the query; Open runs
// the new text.
class TPostgresQuery : public TPostgresDataSet {
public:
    HOST_CLASS_NAME(TPostgresQuery)
    explicit TPostgresQuery(TComponent* AOwner = nullptr);
    ~TPostgresQuery() override;
    TStrings* GetSQL() { return FSQL.get(); }
    void SetSQL(TStrings* Value);
    std::string GetSQLText() const;
    void SetSQLText(const std::string& Value);
    TStrings* SortSQL() override { return FSQL.get(); }
    // Values for the text's parameters $1..$n, bound in order.
    std::vector<Variant>& Params() { return FParams; }

protected:
    std::string ResultSQL() const override;
    std::vector<Variant> ResultParams() const override { return FParams; }

private:
    std::unique_ptr<TStringList> FSQL;
    std::vector<Variant> FParams;
};

} // namespace host
