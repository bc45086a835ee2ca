// TSQLiteDatabase and the prepared statement wrapper: connections, bound parameters, transactions, errors.
#include <algorithm>

#include "host/backends/sqlite/SQLiteStatement_p.h"

namespace host {

namespace {
sqlite3* Db(const TSQLiteDatabase* D) {
    return static_cast<sqlite3*>(D->Handle());
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Statements

TSQLiteStatement::TSQLiteStatement(const TSQLiteDatabase* Database, const std::string& SQL, std::string* Tail,
                                   TReuse Reuse)
    : FDatabase(Database), FReuse(Reuse) {
    if (!Database || !Database->Handle()) DatabaseError(SNoDatabase);
    if (Reuse == rsKeep) {
        FSQL = SQL;
        // TakeKept removes the entry it hands out, so two live statements with the same text never
        // share one sqlite3_stmt; the second finds nothing and prepares its own.
        FStmt = static_cast<sqlite3_stmt*>(Database->TakeKept(SQL, Tail));
        if (FStmt) return;
    }
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(Db(Database), SQL.c_str(), static_cast<int>(SQL.size()), &FStmt, &tail);
    if (rc != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so cleanup happens here. Success
        // with a null FStmt is a different case: blank or comment-only text, which callers detect
        // through Empty().
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        Database->RaiseError();
    }
    // SQLite's tail pointer points into the buffer of SQL, so the remainder is copied before that
    // string can change or go away.
    if (Tail) *Tail = tail ? std::string(tail) : std::string();
    // Stored even if this caller asked for no tail, because a later user of the kept statement
    // may.
    if (Reuse == rsKeep) FTail = tail ? std::string(tail) : std::string();
}

// FReuse is tested first, so an rsOnce statement does not touch FDatabase here. A kept statement
// is reset to end its read and stripped of its values before it goes back; once the connection is
// closed it is finalized instead.
TSQLiteStatement::~TSQLiteStatement() {
    if (FReuse == rsKeep && FStmt && FDatabase->Handle()) {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        FDatabase->Keep(std::move(FSQL), std::move(FTail), FStmt);
        return;
    }
    sqlite3_finalize(FStmt);
}

void TSQLiteStatement::BindAll(const std::vector<Variant>& Params) {
    // SQLite reports the highest parameter index, not the number of places: "a = ?1 OR b = ?1"
    // takes one value. Without this check a missing value would silently bind as NULL.
    if (static_cast<int>(Params.size()) != ParamCount())
        DatabaseError(Format("The SQL text has %d parameters, %d values were given", ParamCount(),
                             static_cast<int>(Params.size())),
                      FDatabase);
    // A string parameter that is no valid UTF-8 holds bytes: it goes in as a blob, which keeps them.
    for (size_t i = 0; i < Params.size(); ++i)
        Bind(static_cast<int>(i) + 1, Params[i],
             Params[i].VarType() == varString && !IsValidUtf8(Params[i].AsString()));
}

// Returns the result code rather than raising, so it also serves statements on a connection that
// no TSQLiteDatabase holds, such as the key worker's.
int BindValue(sqlite3_stmt* Stmt, int Index, const Variant& Value, bool Blob) {
    switch (Value.VarType()) {
    case varBoolean:
        return sqlite3_bind_int(Stmt, Index, Value.AsBoolean() ? 1 : 0);
    case varInteger:
        return sqlite3_bind_int64(Stmt, Index, Value.AsInt64());
    case varDouble:
        return sqlite3_bind_double(Stmt, Index, Value.AsDouble());
    case varString: {
        // Text goes in as valid UTF-8 only (a broken character as U+FFFD): SQLite would store ill-formed bytes
        // as they are, and every reader after it would meet them.
        const std::string S = Blob ? Value.AsString() : ValidUtf8(Value.AsString());
        // S ends with this block, so SQLITE_TRANSIENT is needed to make SQLite copy the bytes. The
        // explicit size preserves embedded zero bytes.
        return Blob ? sqlite3_bind_blob64(Stmt, Index, S.data(), S.size(), SQLITE_TRANSIENT)
                    : sqlite3_bind_text64(Stmt, Index, S.data(), S.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default:
        return sqlite3_bind_null(Stmt, Index);
    }
}

// SQLite refuses to bind to a statement that has been stepped and not reset, so Reset must come
// before binding again.
void TSQLiteStatement::Bind(int Index, const Variant& Value, bool Blob) {
    if (BindValue(FStmt, Index, Value, Blob) != SQLITE_OK) FDatabase->RaiseError();
}

bool TSQLiteStatement::Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // SQLITE_INTERRUPT comes from Interrupt or from the progress handler set in Open. The message
    // is copied before the reset, since later SQLite calls may overwrite its buffer.
    std::string msg = rc == SQLITE_INTERRUPT ? std::string(SInterrupted) : sqlite3_errmsg(Db(FDatabase));
    sqlite3_reset(FStmt);
    DatabaseError(msg, FDatabase);
}

// sqlite3_reset alone keeps the bound values; clearing them turns every parameter back to NULL and
// frees the copies.
void TSQLiteStatement::Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

Variant TSQLiteStatement::Column(int Index) const {
    switch (sqlite3_column_type(FStmt, Index)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<int64_t>(sqlite3_column_int64(FStmt, Index)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(FStmt, Index));
    case SQLITE_TEXT: {
        // The text is fetched before its length, so that any conversion to UTF-8 is done when the
        // bytes are counted.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Index));
        return Variant(std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(FStmt, Index))));
    }
    case SQLITE_BLOB: {
        // SQLite returns a null pointer for a blob of zero length, which becomes an empty string
        // here, not a null Variant.
        const auto* b = static_cast<const char*>(sqlite3_column_blob(FStmt, Index));
        return Variant(std::string(b ? b : "", static_cast<size_t>(sqlite3_column_bytes(FStmt, Index))));
    }
    default:
        return Variant();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Connections

TSQLiteDatabase::TSQLiteDatabase(TComponent* AOwner) : TComponent(AOwner) {}

// Searches from the newest entry back and compares the text exactly. The caller owns the statement
// it gets, and must finalize it or give it back through Keep.
void* TSQLiteDatabase::TakeKept(const std::string& SQL, std::string* Tail) const {
    for (size_t i = FKept.size(); i-- > 0;) {
        if (FKept[i].SQL != SQL) continue;
        void* stmt = FKept[i].Stmt;
        if (Tail) *Tail = FKept[i].Tail;
        FKept.erase(FKept.begin() + static_cast<std::ptrdiff_t>(i));
        return stmt;
    }
    return nullptr;
}

// Takes ownership of Stmt. Returned statements join at the back and the front is dropped when
// full, so the longest unused goes first: with A, B, C kept, taking and returning A leaves B, C,
// A, and B is next to go.
void TSQLiteDatabase::Keep(std::string SQL, std::string Tail, void* Stmt) const {
    if (FKept.size() >= kKeptStatements) {
        sqlite3_finalize(static_cast<sqlite3_stmt*>(FKept.front().Stmt));
        FKept.erase(FKept.begin());
    }
    FKept.push_back({std::move(SQL), std::move(Tail), Stmt});
}

void TSQLiteDatabase::FinalizeKept() {
    for (const TKeptStatement& k : FKept)
        sqlite3_finalize(static_cast<sqlite3_stmt*>(k.Stmt));
    FKept.clear();
}

TSQLiteDatabase::~TSQLiteDatabase() {
    Destroying();
    // An exception leaving a destructor would end the program, so errors from closing are dropped.
    try {
        Close();
    } catch (...) {
    }
}

void TSQLiteDatabase::SetFileName(const std::string& Value) {
    if (Value == FFileName) return;
    if (FHandle) DatabaseError(SDataSetOpen, this);
    FFileName = Value;
}

void TSQLiteDatabase::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    if (FHandle) DatabaseError(SDataSetOpen, this);
    FReadOnly = Value;
}

void TSQLiteDatabase::Open() {
    if (FHandle) return;
    if (FFileName.empty()) DatabaseError("Database file name missing", this);
    sqlite3* db = nullptr;
    const int flags = FReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(FFileName.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It carries the detailed
        // message, so that is read first, and it still has to be closed.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        DatabaseError(msg + " (" + FFileName + ")", this);
    }
    // With primary codes only, Step can compare directly with SQLITE_INTERRUPT.
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 2000);
    // OnProgress is read when the handler runs, so it may be set or changed at any time.
    sqlite3_progress_handler(
        db, kProgressSteps,
        [](void* Self) -> int {
            auto* D = static_cast<TSQLiteDatabase*>(Self);
            // A nonzero result makes the running statement fail with SQLITE_INTERRUPT, which Step
            // reports as SInterrupted.
            return D->OnProgress && D->OnProgress() ? 1 : 0;
        },
        this);
    FHandle = db;
    FTransactionDepth = 0;
    FRollbackPending = false;
}

void TSQLiteDatabase::Close() {
    if (!FHandle) return;
    // Iterates over a copy, because a dataset may unregister itself while it closes.
    for (TDataSet* d : std::vector<TDataSet*>(FDataSets))
        d->Close();
    if (FTransactionDepth > 0) {
        // One plain ROLLBACK ends the transaction at any depth; Rollback() at depth 3 would only
        // lower the count to 2. Its result is ignored so that closing goes on.
        sqlite3_exec(static_cast<sqlite3*>(FHandle), "ROLLBACK", nullptr, nullptr, nullptr);
        FTransactionDepth = 0;
    }
    // Kept statements go before the connection: sqlite3_close_v2 defers the real close while any
    // statement is left.
    FinalizeKept();
    sqlite3_close_v2(static_cast<sqlite3*>(FHandle));
    FHandle = nullptr;
}

void TSQLiteDatabase::Interrupt() {
    // Counted even without a connection of its own to stop: a key worker runs on a separate
    // connection that sqlite3_interrupt does not reach here, and it notices the request by
    // comparing this count with the one it started with.
    ++FInterrupts;
    if (FHandle) sqlite3_interrupt(static_cast<sqlite3*>(FHandle));
}

void TSQLiteDatabase::CompleteListings() {
    // A listing that fails or is stopped (OnProgress, Interrupt) keeps what it listed and says so through
    // ListingStopped; the write that asked goes ahead.
    for (TDataSet* d : std::vector<TDataSet*>(FDataSets))
        if (auto* s = dynamic_cast<TSQLiteDataSet*>(d)) {
            // The try sits inside the loop, so one dataset's failure does not keep the others from
            // completing. Exceptions other than EDatabaseError pass through.
            try {
                s->CompleteListing();
            } catch (const EDatabaseError&) {
            }
        }
}

// Call it right after the failing SQLite call, since the message describes the connection's most
// recent one.
void TSQLiteDatabase::RaiseError(const std::string& Context) const {
    std::string msg = FHandle ? sqlite3_errmsg(static_cast<sqlite3*>(FHandle)) : std::string(SNoDatabase);
    if (!Context.empty()) msg = Context + ": " + msg;
    DatabaseError(msg, this);
}

int TSQLiteDatabase::ExecSQL(const std::string& SQL, const std::vector<Variant>& Params) {
    if (!FHandle) Open();
    CompleteListings();
    std::string rest = SQL;
    bool first = true;
    int changes = 0;
    while (!rest.empty()) {
        std::string tail;
        TSQLiteStatement st(this, rest, &tail);
        if (st.Empty()) break;
        if (first)
            st.BindAll(Params);
        else if (st.ParamCount() > 0)
            DatabaseError("Only the first statement of the SQL text takes parameters", this);
        first = false;
        while (st.Step()) {
        }
        // Overwritten on each pass, so an INSERT of 3 rows followed by a DELETE of 2 returns 2,
        // not 5. Statements other than INSERT, UPDATE and DELETE leave SQLite's counter unchanged.
        changes = sqlite3_changes(static_cast<sqlite3*>(FHandle));
        rest = tail;
    }
    if (first && !Params.empty()) DatabaseError(SNoSQL, this);
    return changes;
}

Variant TSQLiteDatabase::QueryValue(const std::string& SQL, const std::vector<Variant>& Params) {
    if (!FHandle) Open();
    TSQLiteStatement st(this, SQL, nullptr, TSQLiteStatement::rsKeep);
    if (st.Empty()) DatabaseError(SNoSQL, this);
    st.BindAll(Params);
    // A null result can mean no row or a row holding NULL; callers cannot tell these apart.
    if (!st.Step() || st.ColumnCount() == 0) return Variant();
    return st.Column(0);
}

int64_t TSQLiteDatabase::LastInsertRowId() const {
    return FHandle ? sqlite3_last_insert_rowid(static_cast<sqlite3*>(FHandle)) : 0;
}

TSQLiteDatabase::TPrepared::TPrepared(std::unique_ptr<TSQLiteStatement> Stmt) : FStmt(std::move(Stmt)) {}
// Defined here because unique_ptr needs the complete TSQLiteStatement to delete it, and only the
// private header defines that.
TSQLiteDatabase::TPrepared::~TPrepared() = default;
TSQLiteDatabase::TPrepared::TPrepared(TPrepared&&) noexcept = default;

int TSQLiteDatabase::TPrepared::Execute(const std::vector<Variant>& Params) {
    FStmt->Reset();
    FStmt->BindAll(Params);
    while (FStmt->Step()) {
    }
    int changes = sqlite3_changes(sqlite3_db_handle(FStmt->Handle()));
    // Ends the run and releases its values now, rather than holding them until the next Execute.
    FStmt->Reset();
    return changes;
}

TSQLiteDatabase::TPrepared TSQLiteDatabase::Prepare(const std::string& SQL) {
    if (!FHandle) Open();
    CompleteListings();
    auto st = std::make_unique<TSQLiteStatement>(this, SQL);
    if (st->Empty()) DatabaseError(SNoSQL, this);
    return TPrepared(std::move(st));
}

void TSQLiteDatabase::StartTransaction() {
    if (!FHandle) Open();
    if (FTransactionDepth == 0) {
        // Only the outermost level reaches SQLite. The depth rises after BEGIN succeeds, so a
        // failed BEGIN leaves it at 0.
        ExecSQL("BEGIN");
        FRollbackPending = false;
    }
    ++FTransactionDepth;
}

void TSQLiteDatabase::Commit() {
    if (FTransactionDepth == 0) DatabaseError("No transaction is active", this);
    if (FTransactionDepth == 1) {
        // Two starts, an inner Rollback and then this Commit arrive here with depth 1 and the flag
        // set: everything is undone and the caller gets an error instead of a false success.
        if (FRollbackPending) {
            ExecSQL("ROLLBACK");
            FTransactionDepth = 0;
            FRollbackPending = false;
            DatabaseError("The transaction was rolled back by an inner rollback", this);
        }
        ExecSQL("COMMIT"); // a failed commit keeps the transaction open, as SQLite does
    }
    --FTransactionDepth;
}

void TSQLiteDatabase::Rollback() {
    if (FTransactionDepth == 0) DatabaseError("No transaction is active", this);
    if (FTransactionDepth == 1) {
        // State is cleared before the statement runs, so even if ROLLBACK fails, for instance
        // because SQLite had already rolled back by itself, the object no longer counts a
        // transaction.
        FTransactionDepth = 0;
        FRollbackPending = false;
        ExecSQL("ROLLBACK");
        return;
    }
    // An inner rollback undoes nothing yet; it only condemns the outer transaction, whose changes
    // stay visible until the last level ends.
    FRollbackPending = true;
    --FTransactionDepth;
}

void TSQLiteDatabase::GetTableNames(TStrings* List) {
    if (!List) return;
    if (!FHandle) Open();
    // In LIKE an underscore matches any character, so it is escaped; otherwise a user table named
    // "sqlitedata" would be hidden along with SQLite's own "sqlite_" tables.
    TSQLiteStatement st(this, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                              "ESCAPE '\\' ORDER BY name");
    List->BeginUpdate();
    List->Clear();
    while (st.Step())
        List->Add(st.Column(0).AsString());
    List->EndUpdate();
}

std::string TSQLiteDatabase::QuoteIdentifier(const std::string& Name) {
    std::string q = "\"";
    for (char c : Name) {
        // An embedded quote is doubled, as SQL requires: a"b becomes "a""b".
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

void TSQLiteDatabase::RegisterDataSet(TDataSet* DataSet) {
    // Registering twice has no effect, so a single UnregisterDataSet is enough to remove a
    // dataset.
    if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end()) FDataSets.push_back(DataSet);
}

void TSQLiteDatabase::UnregisterDataSet(TDataSet* DataSet) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}

} // namespace host
