// SQLite datasets: the result kept as a list of rowids, records read by key in batches, posts keyed by rowid.
//
// Sections: type mapping / key index / the result plan (table, keyed query, copied query) / reading / writing /
// TSQLiteTable and TSQLiteQuery.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "host/backends/sqlite/SQLiteKeyWorker_p.h"
#include "host/backends/sqlite/SQLiteStatement_p.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/KeyListing.h"

namespace host {

namespace {

const int kBatch = 64;          // records read per statement by key
const int kAhead = 256;         // records a walk reads ahead
const int kOpenKeys = 64;       // keys listed at open: the first screen and a little more
// Keys a sorted query's first read gives before its worker has any: a screen and the walk's read-ahead past it, so
// that neither waits for the worker's sort.
const int kFirstRead = kOpenKeys + kAhead;
const int64_t kChunk = 8192;    // rowids a table is checked for gaps by at a time

std::string Q(const std::string& Name) {
    return TSQLiteDatabase::QuoteIdentifier(Name);
}

// ---------------------------------------------------------------------------------------------------------------
// Type mapping: declared types to field kinds, in SQLite's own affinity order where it decides.

void MapDeclaredType(const std::string& Decl, TFieldType& Type, int& Size) {
    const std::string d = UpperCase(Decl);
    Size = 0;
    auto has = [&](const char* s) { return d.find(s) != std::string::npos; };
    if (d.empty()) {
        Type = ftUnknown; // decided by the first value
    } else if (has("BOOL")) {
        Type = ftBoolean;
    } else if (has("DATETIME") || has("TIMESTAMP")) {
        Type = ftDateTime;
    } else if (has("DATE")) {
        Type = ftDate;
    } else if (d == "TIME" || d.rfind("TIME(", 0) == 0) {
        Type = ftTime;
    } else if (has("BIGINT") || has("INT8") || d == "INTEGER") {
        Type = ftLargeint;
    } else if (has("SMALLINT") || has("TINYINT") || has("INT2")) {
        Type = ftSmallint;
    } else if (has("INT")) {
        Type = ftInteger;
    } else if (has("IMAGE") || has("GRAPHIC") || has("PICTURE") || has("PHOTO")) {
        Type = ftGraphic;
    } else if (has("CLOB") || has("MEMO")) {
        Type = ftMemo;
    } else if (has("CHAR") || has("TEXT") || has("STRING")) {
        Type = ftString;
        size_t p = d.find('(');
        if (p != std::string::npos)
            Size = static_cast<int>(std::max<int64_t>(0, StrToIntDef(d.substr(p + 1, d.find(')') - p - 1), 0)));
    } else if (has("BLOB")) {
        Type = ftBlob;
    } else if (has("MONEY") || has("CURRENCY")) {
        Type = ftCurrency;
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) {
        Type = ftFloat;
    } else {
        Type = ftString;
    }
}

TFieldType TypeOfValue(int StorageClass) {
    switch (StorageClass) {
    case SQLITE_INTEGER:
        return ftLargeint;
    case SQLITE_FLOAT:
        return ftFloat;
    case SQLITE_BLOB:
        return ftBlob;
    default:
        return ftString;
    }
}

bool LooksLikePicture(const std::string& B) {
    static const char png[] = "\x89PNG\r\n\x1a\n";
    return (B.size() >= 8 && B.compare(0, 8, png, 8) == 0) || (B.size() >= 14 && B[0] == 'B' && B[1] == 'M');
}

// A stored value as the field kind holds it (invariant: slots hold the field's own value kinds).
Variant FromStorage(const Variant& V, TFieldType T) {
    if (V.IsNull()) return V;
    switch (T) {
    case ftBoolean:
        if (V.VarType() == varInteger || V.VarType() == varDouble) return Variant(V.AsDouble() != 0.0);
        if (V.VarType() == varString) {
            const std::string s = Trim(V.AsString());
            if (SameText(s, "true") || SameText(s, "t") || s == "1" || SameText(s, "yes")) return Variant(true);
            if (SameText(s, "false") || SameText(s, "f") || s == "0" || SameText(s, "no")) return Variant(false);
        }
        return V;
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (V.VarType() == varString) {
            double d;
            if (TryISOToDateTime(V.AsString(), d)) return Variant(d);
            return V;
        }
        if (V.VarType() == varDouble) return Variant(V.AsDouble() - 2415018.5); // a Julian day number
        if (V.VarType() == varInteger) return Variant(static_cast<double>(V.AsInt64()) / 86400.0 + 25569.0);
        return V;
    }
    case ftFloat:
    case ftCurrency:
        if (V.VarType() == varInteger) return Variant(V.AsDouble());
        return V;
    default:
        return V;
    }
}

// A field value as it is written: dates as ISO text, booleans as 1/0.
Variant ToStorage(const Variant& V, TFieldType T) {
    if (V.IsNull()) return V;
    switch (T) {
    case ftBoolean:
        return V.VarType() == varBoolean ? Variant(V.AsBoolean() ? 1 : 0) : V;
    case ftDate:
        return V.VarType() == varDouble ? Variant(DateToISO(V.AsDouble())) : V;
    case ftTime:
        return V.VarType() == varDouble ? Variant(TimeToISO(V.AsDouble())) : V;
    case ftDateTime:
        return V.VarType() == varDouble ? Variant(DateTimeToISO(V.AsDouble())) : V;
    default:
        return V;
    }
}

bool IsBlobType(TFieldType T) {
    return T == ftBlob || T == ftGraphic;
}

// Skips blanks and comments.
size_t SkipSpace(const std::string& S, size_t I) {
    while (I < S.size()) {
        if (std::isspace(static_cast<unsigned char>(S[I]))) {
            ++I;
        } else if (S.compare(I, 2, "--") == 0) {
            I = S.find('\n', I);
            if (I == std::string::npos) return S.size();
        } else if (S.compare(I, 2, "/*") == 0) {
            I = S.find("*/", I + 2);
            if (I == std::string::npos) return S.size();
            I += 2;
        } else {
            break;
        }
    }
    return I;
}

bool KeywordAt(const std::string& S, size_t I, const char* Word) {
    const size_t n = std::strlen(Word);
    if (I + n > S.size() || !SameText(S.substr(I, n), Word)) return false;
    return I + n == S.size() || !(std::isalnum(static_cast<unsigned char>(S[I + n])) || S[I + n] == '_');
}

// The trailing "ORDER BY column [ASC|DESC]" of a SELECT with one plain column: the text before it, the column as
// written and the direction. False for any other ending (an expression, several terms, a qualified name, COLLATE,
// LIMIT, a column number, a comment).
bool SplitTrailingOrder(const std::string& SQL, std::string& Before, std::string& Column, bool& Descending) {
    size_t End = SQL.size();
    auto wordBack = [&]() -> std::string {
        while (End > 0 && std::isspace(static_cast<unsigned char>(SQL[End - 1])))
            --End;
        size_t B = End;
        if (B >= 2 && SQL[B - 1] == '"') {
            const size_t Open = SQL.rfind('"', B - 2);
            if (Open == std::string::npos || Open + 2 == B) return std::string();
            End = Open;
            return SQL.substr(Open, B - Open);
        }
        while (B > 0 && (std::isalnum(static_cast<unsigned char>(SQL[B - 1])) || SQL[B - 1] == '_'))
            --B;
        std::string W = SQL.substr(B, End - B);
        End = B;
        return W;
    };
    std::string W = wordBack();
    Descending = SameText(W, "DESC");
    if (Descending || SameText(W, "ASC")) W = wordBack();
    if (W.empty() || std::isdigit(static_cast<unsigned char>(W[0])) || SameText(W, "BY")) return false;
    Column = W;
    if (!SameText(wordBack(), "BY") || !SameText(wordBack(), "ORDER")) return false;
    if (End > 0 && !std::isspace(static_cast<unsigned char>(SQL[End - 1])) && SQL[End - 1] != ')') return false;
    Before = SQL.substr(0, End);
    return true;
}

// The text with "rowid" put first in the select list of a plain SELECT, or empty when the text is not one.
std::string InjectRowId(const std::string& SQL) {
    size_t i = SkipSpace(SQL, 0);
    if (!KeywordAt(SQL, i, "SELECT")) return std::string();
    i = SkipSpace(SQL, i + 6);
    if (KeywordAt(SQL, i, "DISTINCT")) return std::string();
    if (KeywordAt(SQL, i, "ALL")) i = SkipSpace(SQL, i + 3);
    return SQL.substr(0, i) + "rowid AS \"orv$key\", " + SQL.substr(i);
}

} // namespace
// ---------------------------------------------------------------------------------------------------------------
// Key sources: what the listing engine asks SQLite for (host/db/KeyListing.h holds the states and invariants).

namespace {

// A table's rowids in order: spans of kChunk rowids checked for gaps with one count(*) each and listed as runs
// while they have none, then the rowids themselves after the last one listed. No statement stays open between
// slices.
class TTableRowids : public TKeySource {
public:
    TTableRowids(TSQLiteDatabase* Db, std::string Table, int64_t Lo, int64_t Hi)
        : FDb(Db), FTable(std::move(Table)), FNext(Lo), FHi(Hi) {}
    bool NextKeys(int Work, int64_t Through, TKeyList& Into) override {
        // Through (the key a search or the tail waits for) bounds this call; the span goes on to FHi after it.
        const int64_t Hi = Through >= FNext && Through < FHi ? Through : FHi;
        int64_t Done = 0;
        while (Done < Work) {
            if (FCounting) {
                const int64_t Last = Hi - FNext < kChunk ? Hi : FNext + kChunk - 1;
                if (!FCounter)
                    FCounter = std::make_unique<TSQLiteStatement>(
                        FDb, "SELECT count(*) FROM " + FTable + " WHERE rowid >= ? AND rowid <= ?", nullptr,
                        TSQLiteStatement::rsKeep);
                FCounter->Reset();
                sqlite3_bind_int64(FCounter->Handle(), 1, FNext);
                sqlite3_bind_int64(FCounter->Handle(), 2, Last);
                FCounter->Step();
                const int64_t N = sqlite3_column_int64(FCounter->Handle(), 0);
                FCounter->Reset();
                if (N != Last - FNext + 1 || N > INT32_MAX - 1 - static_cast<int64_t>(Into.Count())) {
                    FCounting = false;
                    FCounter.reset();
                    continue;
                }
                Into.AppendRun(FNext, static_cast<int>(N));
                Done += N;
                if (Last == FHi) return false;
                FNext = Last + 1;
                if (Last == Hi) return true;
                continue;
            }
            if (!FLister)
                FLister = std::make_unique<TSQLiteStatement>(
                    FDb, "SELECT rowid FROM " + FTable + " WHERE rowid >= ? AND rowid <= ? ORDER BY rowid LIMIT ?",
                    nullptr, TSQLiteStatement::rsKeep);
            const int64_t Limit = Work - Done;
            FLister->Reset();
            sqlite3_bind_int64(FLister->Handle(), 1, FNext);
            sqlite3_bind_int64(FLister->Handle(), 2, Hi);
            sqlite3_bind_int64(FLister->Handle(), 3, Limit);
            FBatch.clear();
            while (FLister->Step())
                FBatch.push_back(sqlite3_column_int64(FLister->Handle(), 0));
            FLister->Reset();
            Into.Append(FBatch);
            if (static_cast<int64_t>(FBatch.size()) < Limit || FBatch.back() == Hi) {
                if (Hi == FHi) return false;
                FNext = Hi + 1; // up to Through: the rest of the span is still to list
                return true;
            }
            FNext = FBatch.back() + 1;
            Done += Limit;
        }
        return true;
    }
    // The last rowids of the span, below the first one read from the end before (rowid order is the result's).
    bool LastKeys(int, int64_t Before, int Count, std::vector<int64_t>& Into) override {
        if (!FLast)
            FLast = std::make_unique<TSQLiteStatement>(
                FDb, "SELECT rowid FROM " + FTable + " WHERE rowid <= ? AND rowid < ? ORDER BY rowid DESC LIMIT ?",
                nullptr, TSQLiteStatement::rsKeep);
        FLast->Reset();
        sqlite3_bind_int64(FLast->Handle(), 1, FHi);
        sqlite3_bind_int64(FLast->Handle(), 2, Before);
        sqlite3_bind_int64(FLast->Handle(), 3, Count);
        std::vector<int64_t> Keys;
        TScopeGuard Reset([this] { FLast->Reset(); });
        while (FLast->Step())
            Keys.push_back(sqlite3_column_int64(FLast->Handle(), 0));
        Into.insert(Into.end(), Keys.rbegin(), Keys.rend());
        return true;
    }
    // The span still to list (exact while it has no gaps).
    int64_t Estimate(int Listed) const override { return Listed + (FHi - FNext + 1); }
    bool KeysAscend() const override { return true; }
    bool KeysUnique() const override { return true; }
    int64_t NextKey() const override { return FNext; }
    int MinSlice() const override { return kOpenKeys; }
    void Stop() noexcept override {
        FCounter.reset();
        FLister.reset();
        FLast.reset();
    }

private:
    TSQLiteDatabase* FDb;
    std::string FTable;
    int64_t FNext, FHi; // the first rowid not yet counted or listed; the largest at open
    bool FCounting = true;
    std::unique_ptr<TSQLiteStatement> FCounter, FLister, FLast;
    std::vector<int64_t> FBatch;
};

// A keyed query's rowids, one per row of its key statement. The statement stays open between slices (a sort
// cannot be resumed): every write on the connection completes the listing first. With LastSQL, the same rows in
// exactly the reverse order (an indexed order with the rowid as its last tie-break), the end is read from there.
class TStatementKeys : public TKeySource {
public:
    TStatementKeys(std::unique_ptr<TSQLiteStatement> Lister, int64_t TableRows, TSQLiteDatabase* Db = nullptr,
                   std::string LastSQL = {}, std::vector<Variant> Params = {})
        : FLister(std::move(Lister)), FTableRows(TableRows), FDb(Db), FLastSQL(std::move(LastSQL)),
          FParams(std::move(Params)) {}
    bool NextKeys(int Work, int64_t, TKeyList& Into) override {
        sqlite3_stmt* H = FLister->Handle();
        FBatch.clear();
        bool More = true;
        try {
            while (static_cast<int>(FBatch.size()) < Work && (More = FLister->Step()))
                FBatch.push_back(sqlite3_column_int64(H, 0));
        } catch (...) {
            Into.Append(FBatch); // an interrupt keeps what was stepped
            throw;
        }
        Into.Append(FBatch);
        return More;
    }
    // The query's table size: no row is listed twice.
    int64_t Estimate(int Listed) const override { return std::max<int64_t>(Listed + 1, FTableRows); }
    // The rowids of one table's rows.
    bool KeysUnique() const override { return true; }
    // The Count rows before the last Skip, from the reversed statement (the skip costs Skip rows of the index).
    bool LastKeys(int Skip, int64_t, int Count, std::vector<int64_t>& Into) override {
        if (FLastSQL.empty()) return false;
        TSQLiteStatement Last(FDb, FLastSQL + " LIMIT " + std::to_string(Count) + " OFFSET " + std::to_string(Skip));
        Last.BindAll(FParams);
        std::vector<int64_t> Keys;
        while (Last.Step())
            Keys.push_back(sqlite3_column_int64(Last.Handle(), 0));
        Into.insert(Into.end(), Keys.rbegin(), Keys.rend());
        return true;
    }
    void Stop() noexcept override { FLister.reset(); }

private:
    std::unique_ptr<TSQLiteStatement> FLister;
    int64_t FTableRows;
    TSQLiteDatabase* FDb;
    std::string FLastSQL;
    std::vector<Variant> FParams;
    std::vector<int64_t> FBatch;
};

// A result that cannot be keyed, copied row by row into a temporary table as it is listed: row k of the result
// is the copy's rowid k, so the keys are one run.
class TCopyRows : public TKeySource {
public:
    TCopyRows(std::unique_ptr<TSQLiteStatement> Lister, std::unique_ptr<TSQLiteStatement> Filler)
        : FLister(std::move(Lister)), FFiller(std::move(Filler)) {}
    bool NextKeys(int Work, int64_t, TKeyList& Into) override {
        sqlite3_stmt* H = FLister->Handle();
        sqlite3_stmt* F = FFiller->Handle();
        const int N = FLister->ColumnCount();
        int Got = 0;
        bool More = true;
        TScopeGuard Take([&] {
            Into.AppendRun(FNextRow, Got);
            FNextRow += Got;
        });
        while (Got < Work && (More = FLister->Step())) {
            FFiller->Reset();
            for (int C = 0; C < N; ++C)
                sqlite3_bind_value(F, C + 1, sqlite3_column_value(H, C));
            FFiller->Step();
            ++Got;
        }
        return More;
    }
    int64_t Estimate(int Listed) const override { return Listed + 1; }
    void Stop() noexcept override {
        FLister.reset();
        FFiller.reset();
    }

private:
    std::unique_ptr<TSQLiteStatement> FLister, FFiller;
    int64_t FNextRow = 1;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The result

struct TSQLiteDataSet::TImpl {
    TSQLiteDatabase* Db = nullptr;
    const TComponent* Owner = nullptr; // named in errors
    // The keys in result order and their listing (invariant 4): open lists the first kOpenKeys keys; the rest
    // come on demand (a record number, the count, a bookmark) or in background slices. TKeyListing owns the
    // states and their check.
    TKeyListing Listing;
    bool TableKeys = false; // KeySQL lists a table's rowids in order

    std::string Table;  // where records are read from: the table, or the copy of a query's result
    std::string Schema; // "main" or "temp"
    bool Editable = false;
    bool Copied = false;              // the result was copied into a temporary table
    std::vector<std::string> Columns; // table column per slot (empty for the copy: read by position)
    std::vector<TFieldType> Types;
    std::unique_ptr<TSQLiteStatement> Fetch; // SELECT rowid, cols FROM t WHERE rowid IN (kBatch x ?)
    std::unique_ptr<TSQLiteStatement> FetchRange; // the same over a rowid span, for runs of ascending keys
    std::string FetchColumns;                     // what both select after the rowid
    // Records read ahead of a walk (DropAhead when anything may have changed them), and the last fetch asked for.
    std::vector<TDataSet::TRecBuf> Ahead;
    int AheadFirst = 0;
    int LastFirst = -1, LastEnd = -1;
    void DropAhead() {
        std::vector<TDataSet::TRecBuf>().swap(Ahead);
        LastFirst = LastEnd = -1;
    }
    std::string KeySQL;                      // statement that lists the keys in order
    std::string LastKeySQL; // the same keys in exactly the reverse order, when an index serves both (else empty)
    std::vector<Variant> KeyParams;
    std::string CopySQL; // what the copy is made from
    std::vector<Variant> CopyParams;
    // A table without rowids: the table itself (qualified) and its primary key columns; empty otherwise.
    std::string BaseTable;
    std::vector<std::string> KeyColumns;
    static int CopyCounter;

    // The copy starts empty, with the result's columns, and is filled in slices as its keys are listed. Making
    // it writes only to the temporary schema, which no listing reads: the listings of the connection go on.
    void MakeCopy() {
        ClearKeys();
        {
            TSQLiteStatement Create(Db, "CREATE TEMP TABLE " + Q(Table) + " AS SELECT * FROM (" + CopySQL +
                                            ") LIMIT 0");
            Create.BindAll(CopyParams);
            Create.Step();
        }
        Copied = true;
        auto Lister = std::make_unique<TSQLiteStatement>(Db, CopySQL);
        Lister->BindAll(CopyParams);
        std::string marks;
        for (int i = 0; i < Lister->ColumnCount(); ++i)
            marks += i ? ", ?" : "?";
        auto Filler =
            std::make_unique<TSQLiteStatement>(Db, "INSERT INTO " + QualifiedTable() + " VALUES (" + marks + ")");
        Listing.Start(std::make_unique<TCopyRows>(std::move(Lister), std::move(Filler)), 0);
    }
    // "k1 = ? AND k2 = ?" over the primary key columns.
    std::string KeyWhere() const {
        std::string w;
        for (const auto& k : KeyColumns)
            w += (w.empty() ? "" : " AND ") + Q(k) + " = ?";
        return w;
    }
    // The primary key values the copy holds for the record CopyKey.
    std::vector<Variant> PrimaryKeyOf(int64_t CopyKey, const TComponent* Owner) const {
        std::string cols;
        for (const auto& k : KeyColumns)
            cols += (cols.empty() ? "" : ", ") + Q(k);
        TSQLiteStatement st(Db, "SELECT " + cols + " FROM " + QualifiedTable() + " WHERE rowid = ?");
        st.Bind(1, Variant(CopyKey));
        if (!st.Step()) DatabaseError(SRecordNotFound, Owner);
        std::vector<Variant> v;
        for (int i = 0; i < static_cast<int>(KeyColumns.size()); ++i)
            v.push_back(st.Column(i));
        return v;
    }
    int ColumnIndex(const std::string& Name) const {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (SameText(Columns[i], Name)) return static_cast<int>(i);
        return -1;
    }

    // ---- the listing ----
    int Listed() const { return Listing.Listed(); }
    bool Complete() const { return Listing.Complete(); }
    int Count() { return Listing.Count(); }
    int CountUpTo(int Limit) { return Listing.CountUpTo(Limit); }
    int64_t KeyAt(int Index) { return Listing.KeyAt(Index); }
    int Find(int64_t Key) { return Listing.Find(Key); }
    void Finish() { Listing.Finish(); }
    int Estimate() const { return Listing.Estimate(); }
    // Edits reach a complete list only (the dataset completes the listing before it writes).
    void InsertKey(int Index, int64_t Key) { Listing.Insert(Index, Key); }
    void ReplaceKey(int Index, int64_t Key) { Listing.Replace(Index, Key); }
    void EraseKey(int Index) { Listing.Erase(Index); }
    void ClearKeys() {
        DropAhead();
        Listing.Clear();
    }
    void LoadKeys() {
        if (Copied) {
            // A copy is listed by filling it (MakeCopy); it holds the result as it was when it was made.
            CountUpTo(kOpenKeys);
            return;
        }
        ClearKeys();
        if (TableKeys) {
            // min and max of the rowid are two index probes; the rows between are counted chunk by chunk.
            const std::string t = QualifiedTable();
            const Variant lo = Db->QueryValue("SELECT min(rowid) FROM " + t);
            const Variant hi = Db->QueryValue("SELECT max(rowid) FROM " + t);
            if (lo.IsNull() || hi.IsNull()) return;
            Listing.Start(std::make_unique<TTableRowids>(Db, t, lo.AsInt64(), hi.AsInt64()), kOpenKeys);
            return;
        }
        int64_t TableRows = 0;
        if (!KeySQL.empty() && !Table.empty() && Schema == "main") {
            const Variant lo = Db->QueryValue("SELECT min(rowid) FROM " + QualifiedTable());
            const Variant hi = Db->QueryValue("SELECT max(rowid) FROM " + QualifiedTable());
            TableRows = lo.IsNull() || hi.IsNull() ? 0 : hi.AsInt64() - lo.AsInt64() + 1;
        }
        // Room for the keys the listing is expected to bring, taken at once: growing a list of millions by steps
        // would copy it inside one slice.
        const auto Room = static_cast<size_t>(std::min<int64_t>(TableRows, 1 << 28));
        // A sort no index serves is listed apart: a worker lists every key while the first screen comes from a
        // LIMIT read here, which SQLite answers without a full sort, so the window never waits for the sort. A
        // statement that streams from an index lists here, in slices.
        std::unique_ptr<TSQLiteKeyWorker> Worker;
        if (SortsBeforeFirstRow(Db, KeySQL, KeyParams)) Worker = MakeKeyWorker(Db, KeySQL, KeyParams, TableRows, Owner);
        if (Worker) {
            TSQLiteStatement First(Db, KeySQL + " LIMIT " + std::to_string(kFirstRead), nullptr,
                                   TSQLiteStatement::rsKeep);
            First.BindAll(KeyParams);
            std::vector<int64_t> Keys;
            while (First.Step())
                Keys.push_back(sqlite3_column_int64(First.Handle(), 0));
            Worker->SetFirst(std::move(Keys));
            Listing.Start(std::move(Worker), 0);
        } else {
            auto Lister = std::make_unique<TSQLiteStatement>(Db, KeySQL, nullptr, TSQLiteStatement::rsKeep);
            Lister->BindAll(KeyParams);
            Listing.Start(std::make_unique<TStatementKeys>(std::move(Lister), TableRows, Db, LastKeySQL, KeyParams), 0);
        }
        Listing.Keys().Reserve(Room);
        Listing.CountUpTo(kOpenKeys);
    }
    bool Continue(std::chrono::steady_clock::duration Budget) { return Listing.Continue(Budget); }
    std::string QualifiedTable() const { return Q(Schema) + "." + Q(Table); }
    void PrepareFetch() {
        std::string cols;
        if (Columns.empty()) {
            cols = "*";
        } else {
            for (const auto& c : Columns)
                cols += (cols.empty() ? "" : ", ") + Q(c);
        }
        std::string marks;
        for (int i = 0; i < kBatch; ++i)
            marks += i ? ", ?" : "?";
        FetchColumns = cols;
        FetchRange.reset();
        Fetch = std::make_unique<TSQLiteStatement>(Db, "SELECT rowid, " + cols + " FROM " + QualifiedTable() +
                                                           " WHERE rowid IN (" + marks + ")", nullptr, TSQLiteStatement::rsKeep);
    }
    void DropCopy() {
        Listing.Clear();
        if (Copied && Db && Db->Handle()) {
            try {
                Db->ExecSQL("DROP TABLE IF EXISTS " + QualifiedTable());
            } catch (...) {
            }
        }
        Copied = false;
    }
};

int TSQLiteDataSet::TImpl::CopyCounter = 0;

TSQLiteDataSet::TSQLiteDataSet(TComponent* AOwner) : TDataSet(AOwner), FImpl(std::make_unique<TImpl>()) {}

TSQLiteDataSet::~TSQLiteDataSet() {
    Destroying();
    Close();
    if (FDatabase) {
        FDatabase->UnregisterDataSet(this);
        RemoveFreeNotification(FDatabase);
    }
}

void TSQLiteDataSet::SetDatabase(TSQLiteDatabase* Value) {
    if (Value == FDatabase) return;
    if (GetActive()) DatabaseError(SDataSetOpen, this);
    if (FDatabase) {
        FDatabase->UnregisterDataSet(this);
        RemoveFreeNotification(FDatabase);
    }
    FDatabase = Value;
    if (Value) {
        Value->RegisterDataSet(this);
        FreeNotification(Value);
    }
}

void TSQLiteDataSet::SetFileName(const std::string& Value) {
    if (Value == FFileName) return;
    if (GetActive()) DatabaseError(SDataSetOpen, this);
    FFileName = Value;
    FOwnDatabase.reset();
}

bool TSQLiteDataSet::GetEditable() const {
    return GetActive() && FImpl->Editable;
}

void TSQLiteDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDatabase) {
        Close();
        FDatabase = nullptr;
    }
}

TSQLiteDatabase* TSQLiteDataSet::Connection() {
    TSQLiteDatabase* db = FDatabase;
    if (!db) {
        if (FFileName.empty()) DatabaseError(SNoDatabase, this);
        if (!FOwnDatabase) {
            FOwnDatabase = std::make_unique<TSQLiteDatabase>();
            FOwnDatabase->SetFileName(FFileName);
        }
        db = FOwnDatabase.get();
    }
    db->Open();
    return db;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening: describe the result, choose how records are read, list the keys.

void TSQLiteDataSet::InternalInitFieldDefs() {
    // Describing needs the whole plan; open and close again quietly.
    TImpl saved;
    std::swap(saved, *FImpl);
    TScopeGuard restore([&] {
        InternalClose();
        std::swap(saved, *FImpl);
    });
    InternalOpen();
}

namespace {

// The columns the result gives the dataset: one field def each.
struct TResultColumns {
    std::vector<std::string> Names;
    std::vector<TFieldType> Types;
    std::vector<int> Sizes;
    std::vector<bool> ReadOnly;

    void Add(const std::string& Name, TFieldType Type, int Size) {
        Names.push_back(Name);
        Types.push_back(Type);
        Sizes.push_back(Size);
        ReadOnly.push_back(false);
    }
    bool HasName(const std::string& Name) const {
        return std::any_of(Names.begin(), Names.end(), [&](const std::string& x) { return SameText(x, Name); });
    }
};

// Whether SQL compiles (a probe for what a table or text allows).
bool Prepares(TSQLiteDatabase* Db, const std::string& SQL) {
    try {
        TSQLiteStatement probe(Db, SQL);
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

// Records read through a temporary copy of SQL's result, made in the result's order; the copy's rowids are the
// keys.
void PlanCopy(TSQLiteDataSet::TImpl& Im, const std::string& SQL, const std::vector<Variant>& Params) {
    Im.Schema = "temp";
    Im.Table = "orv$result" + IntToStr(++TSQLiteDataSet::TImpl::CopyCounter);
    Im.CopySQL = SQL;
    Im.CopyParams = Params;
    Im.MakeCopy();
    Im.KeySQL = "SELECT rowid FROM " + Im.QualifiedTable() + " ORDER BY rowid";
    Im.TableKeys = true;
}

// A table: its columns in order, records in rowid order. A table without rowids (its primary key is its key) is
// read through a copy made in key order; posts and deletes reach the table by the primary key the copy holds for
// the record, and the copy is written alongside.
TResultColumns PlanTable(TSQLiteDataSet::TImpl& Im, const std::string& Table, const TComponent* Owner) {
    TResultColumns cols;
    TSQLiteStatement info(Im.Db, "SELECT name, type, pk FROM pragma_table_info(?)", nullptr, TSQLiteStatement::rsKeep);
    info.BindAll({Table});
    std::vector<std::pair<int64_t, std::string>> primaryKey; // (position in the key, column)
    while (info.Step()) {
        const std::string name = info.Column(0).AsString();
        if (info.Column(2).AsInt64() > 0) primaryKey.push_back({info.Column(2).AsInt64(), name});
        TFieldType t;
        int size;
        MapDeclaredType(info.Column(1).AsString(), t, size);
        cols.Add(name, t == ftUnknown ? ftString : t, size);
    }
    if (cols.Names.empty()) DatabaseError(Format("Table '%s' not found", Table.c_str()), Owner);
    Im.Table = Table;
    Im.Schema = "main";
    Im.Columns = cols.Names;
    Im.KeySQL = "SELECT rowid FROM " + Im.QualifiedTable() + " ORDER BY rowid";
    Im.TableKeys = true;
    Im.Editable = !Im.Db->GetReadOnly();
    // Blobs that hold pictures are graphic fields.
    for (size_t i = 0; i < cols.Names.size(); ++i) {
        if (cols.Types[i] != ftBlob) continue;
        const std::string col = Q(cols.Names[i]);
        TSQLiteStatement s(Im.Db,
                           "SELECT " + col + " FROM " + Im.QualifiedTable() + " WHERE " + col + " IS NOT NULL LIMIT 1");
        if (s.Step() && LooksLikePicture(s.Column(0).AsString())) cols.Types[i] = ftGraphic;
    }
    if (Prepares(Im.Db, Im.KeySQL)) return cols; // the table has rowids
    std::sort(primaryKey.begin(), primaryKey.end());
    std::string names, order;
    for (const auto& n : cols.Names)
        names += (names.empty() ? "" : ", ") + Q(n);
    for (const auto& k : primaryKey) {
        order += (order.empty() ? "" : ", ") + Q(k.second);
        Im.KeyColumns.push_back(k.second);
    }
    Im.BaseTable = Q("main") + "." + Q(Table);
    PlanCopy(Im, "SELECT " + names + " FROM " + Im.BaseTable + (order.empty() ? "" : " ORDER BY " + order), {});
    Im.Editable = !Im.Db->GetReadOnly() && !Im.KeyColumns.empty();
    return cols;
}

// The query text with rowid put first, when every column comes from Origin and that rowid is Origin's own (a
// lone table in the FROM part); empty otherwise.
std::string KeyedQuery(TSQLiteDataSet::TImpl& Im, const std::string& SQL, const std::string& Origin, int Columns) {
    std::string keyed = InjectRowId(SQL);
    if (keyed.empty()) return keyed;
    try {
        TSQLiteStatement probe(Im.Db, keyed);
        const char* t0 = sqlite3_column_table_name(probe.Handle(), 0);
        if (!t0 || Origin != t0 || probe.ColumnCount() != Columns + 1) keyed.clear();
    } catch (const EDatabaseError&) {
        keyed.clear();
    }
    return keyed;
}

// The application's SELECT: columns as the statement describes them. Plain columns of one table with its rowid
// within reach are read and written there by rowid (a keyed query); anything else is read through a copy of
// the result and is read-only.
TResultColumns PlanQuery(TSQLiteDataSet::TImpl& Im, std::string SQL, const std::vector<Variant>& Params,
                         const TComponent* Owner) {
    while (!SQL.empty() && (std::isspace(static_cast<unsigned char>(SQL.back())) || SQL.back() == ';'))
        SQL.pop_back();
    if (Trim(SQL).empty()) DatabaseError(SNoSQL, Owner);
    std::string tail;
    TSQLiteStatement st(Im.Db, SQL, &tail);
    if (st.Empty()) DatabaseError(SNoSQL, Owner);
    if (!Trim(tail).empty() && Trim(tail) != ";") DatabaseError("The SQL text holds more than one statement", Owner);
    if (st.ColumnCount() == 0 || !sqlite3_stmt_readonly(st.Handle())) DatabaseError(SNoResultSet, Owner);
    st.BindAll(Params);
    sqlite3_stmt* h = st.Handle();
    const int n = st.ColumnCount();
    // One table as the origin of every column: the records can be read and written there by rowid.
    std::string origin;
    bool single = true;
    for (int i = 0; i < n; ++i) {
        const char* t = sqlite3_column_table_name(h, i);
        const char* c = sqlite3_column_origin_name(h, i);
        const char* d = sqlite3_column_database_name(h, i);
        if (!t || !c || !d || std::string(d) != "main" || (!origin.empty() && origin != t)) single = false;
        if (t && origin.empty()) origin = t;
    }
    // The first row decides the kind of columns without a declared type; stepping may cost a whole sort, so
    // only when one is needed.
    auto declaredType = [h](int I, TFieldType& T, int& Size) {
        const char* decl = sqlite3_column_decltype(h, I);
        MapDeclaredType(decl ? decl : "", T, Size);
    };
    bool needRow = false;
    for (int i = 0; i < n; ++i) {
        TFieldType t;
        int size;
        declaredType(i, t, size);
        if (t == ftUnknown || t == ftBlob) needRow = true;
    }
    const bool hasRow = needRow && st.Step();
    TResultColumns cols;
    for (int i = 0; i < n; ++i) {
        std::string name = sqlite3_column_name(h, i);
        for (int k = 1; cols.HasName(name); ++k)
            name = std::string(sqlite3_column_name(h, i)) + "_" + IntToStr(k);
        TFieldType t;
        int size;
        declaredType(i, t, size);
        if (t == ftUnknown) t = hasRow ? TypeOfValue(sqlite3_column_type(h, i)) : ftString;
        if (t == ftBlob && hasRow && sqlite3_column_type(h, i) == SQLITE_BLOB) {
            const auto* b = static_cast<const char*>(sqlite3_column_blob(h, i));
            if (b && LooksLikePicture(std::string(b, static_cast<size_t>(sqlite3_column_bytes(h, i))))) t = ftGraphic;
        }
        cols.Add(name, t, size);
        Im.Columns.push_back(single ? sqlite3_column_origin_name(h, i) : "");
    }
    st.Reset();
    const std::string keyed = single ? KeyedQuery(Im, SQL, origin, n) : std::string();
    if (!keyed.empty()) {
        Im.Table = origin;
        Im.Schema = "main";
        // Only the keys are listed: selecting the one column from the text lets SQLite drop the others (the
        // sort then carries keys, not whole rows).
        Im.KeySQL = "SELECT \"orv$key\" FROM (" + keyed + ")";
        Im.KeyParams = Params;
        // An order on one indexed column gets the rowid as its last tie-break: the same index then lists the keys
        // in exactly the reverse order too, and the end of the result is read from there (Ctrl+End).
        std::string before, column;
        bool descending = false;
        if (SplitTrailingOrder(keyed, before, column, descending)) {
            auto ordered = [&](bool Desc) {
                const char* Dir = Desc ? " DESC" : "";
                return "SELECT \"orv$key\" FROM (" + before + "ORDER BY " + column + Dir + ", rowid" + Dir + ")";
            };
            const std::string forward = ordered(descending), reverse = ordered(!descending);
            try {
                if (!SortsBeforeFirstRow(Im.Db, forward, Params) && !SortsBeforeFirstRow(Im.Db, reverse, Params)) {
                    Im.KeySQL = forward;
                    Im.LastKeySQL = reverse;
                }
            } catch (const EDatabaseError&) {
                // Not a text SQLite takes so: the order as written, the end listed to.
            }
        }
        Im.Editable = !Im.Db->GetReadOnly();
    } else {
        Im.Columns.clear(); // the copy is read by position
        PlanCopy(Im, SQL, Params);
        Im.Editable = false;
    }
    cols.ReadOnly.assign(cols.Names.size(), !Im.Editable);
    return cols;
}

} // namespace

void TSQLiteDataSet::InternalOpen() {
    TImpl& im = *FImpl;
    im = TImpl();
    im.Listing.SetOwner(this);
    im.Owner = this;
    im.Db = Connection();
    const std::string table = TableNameForEditing();
    const TResultColumns cols =
        table.empty() ? PlanQuery(im, ResultSQL(), ResultParams(), this) : PlanTable(im, table, this);
    TFieldDefs* defs = GetFieldDefs();
    defs->Clear();
    for (size_t i = 0; i < cols.Names.size(); ++i)
        defs->Add(cols.Names[i], cols.Types[i], cols.Sizes[i])->SetReadOnly(cols.ReadOnly[i]);
    im.Types = cols.Types;
    TFailureGuard dropCopy([&] {
        im.DropCopy();
        im.Fetch.reset();
    });
    im.PrepareFetch();
    im.LoadKeys();
}

void TSQLiteDataSet::InternalClose() {
    FImpl->Fetch.reset();
    FImpl->FetchRange.reset();
    FImpl->ClearKeys();
    FImpl->DropCopy();
}

void TSQLiteDataSet::InternalRefresh() {
    TImpl& im = *FImpl;
    if (!im.BaseTable.empty()) {
        // The copy of a table without rowids is made again from the table.
        im.ClearKeys();
        im.Fetch.reset();
        im.DropCopy();
        im.MakeCopy();
        im.PrepareFetch();
        im.LoadKeys();
    } else if (!im.Copied) {
        im.LoadKeys();
    }
}

int TSQLiteDataSet::InternalRecordCount() const {
    return FImpl->Count();
}

int TSQLiteDataSet::InternalRecordCountUpTo(int Limit) const {
    return FImpl->CountUpTo(Limit);
}

bool TSQLiteDataSet::InternalCountKnown() const {
    return FImpl->Complete();
}

int TSQLiteDataSet::InternalEstimatedCount() const {
    return FImpl->Estimate();
}

bool TSQLiteDataSet::InternalContinueWork(int BudgetMs) {
    return FImpl->Continue(std::chrono::milliseconds(std::max(0, BudgetMs)));
}

void TSQLiteDataSet::CompleteListing() {
    // Called before every write on the connection: what was read ahead may change.
    FImpl->DropAhead();
    if (GetActive()) FImpl->Finish();
}

void TSQLiteDataSet::InternalCheckConsistency() const {
    FImpl->Listing.CheckConsistency();
}

TKeyListing* TSQLiteDataSet::InternalKeyListing() const {
    return &FImpl->Listing;
}

void TSQLiteDataSet::InternalRenumbered(int, int) {
    FImpl->DropAhead(); // read ahead by record number
}

void TSQLiteDataSet::InternalPrepareWrite() {
    if (!FImpl->Editable || !GetActive()) return;
    CompleteListing();
    FImpl->Db->CompleteListings();
}

size_t TSQLiteDataSet::GetListingBytes() const {
    return FImpl->Listing.Keys().MemoryBytes();
}

bool TSQLiteDataSet::GetListingStopped() const {
    return GetActive() && FImpl->Listing.Stopped();
}

int64_t TSQLiteDataSet::InternalGetKey(int Index) const {
    return FImpl->KeyAt(Index);
}

int TSQLiteDataSet::InternalFindKey(int64_t Key) const {
    return FImpl->Find(Key);
}

int TSQLiteDataSet::InternalFindListedKey(int64_t Key) const {
    return FImpl->Listing.FindListed(Key);
}

bool TSQLiteDataSet::InternalCanModify() const {
    return FImpl->Editable;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

void TSQLiteDataSet::InternalFetch(int First, int Count, TRecBuf* Buffers) {
    TImpl& im = *FImpl;
    if (Count < kBatch) {
        // A walk asks for a record or a few at a time, each next to the last: a block is read ahead in the
        // direction it goes, and the steps after are served from it.
        auto inAhead = [&] {
            return First >= im.AheadFirst && First + Count <= im.AheadFirst + static_cast<int>(im.Ahead.size());
        };
        if (!inAhead() && (First == im.LastEnd || First + Count == im.LastFirst)) {
            const bool forward = First == im.LastEnd;
            // Only records that have keys now: reading ahead into the gap before a tail would list it.
            int lo = 0, hi = INT32_MAX;
            im.Listing.Reachable(First, lo, hi);
            const int from = forward ? First : std::max({0, lo, First + Count - kAhead});
            const int to = forward ? std::min(hi, im.CountUpTo(First + kAhead)) : First + Count;
            std::vector<TRecBuf> block(static_cast<size_t>(std::max(0, to - from)));
            if (!block.empty()) FetchRecords(from, static_cast<int>(block.size()), block.data());
            im.Ahead = std::move(block);
            im.AheadFirst = from;
        }
        im.LastFirst = First;
        im.LastEnd = First + Count;
        if (inAhead()) {
            for (int k = 0; k < Count; ++k)
                Buffers[k] = im.Ahead[static_cast<size_t>(First - im.AheadFirst + k)];
            return;
        }
    }
    FetchRecords(First, Count, Buffers);
}

void TSQLiteDataSet::FetchRecords(int First, int Count, TRecBuf* Buffers) {
    TImpl& im = *FImpl;
    const int cols = LeafDefCount();
    if (Count >= 2 * kBatch) {
        // A long run of ascending keys close together (a bulk walk, Locate across the table) is read ahead with
        // one stepping statement over its rowid span.
        const int64_t lo = im.KeyAt(First), hi = im.KeyAt(First + Count - 1);
        if (im.Listing.Keys().Ascending() && (hi >= lo && hi - lo < 4 * static_cast<int64_t>(Count))) {
            if (!im.FetchRange)
                im.FetchRange = std::make_unique<TSQLiteStatement>(
                    im.Db, "SELECT rowid, " + im.FetchColumns + " FROM " + im.QualifiedTable() +
                               " WHERE rowid >= ? AND rowid <= ? ORDER BY rowid", nullptr, TSQLiteStatement::rsKeep);
            TSQLiteStatement& range = *im.FetchRange;
            for (int k = 0; k < Count; ++k) {
                Buffers[k].Key = im.KeyAt(First + k);
                Buffers[k].Values.assign(static_cast<size_t>(cols), Variant());
            }
            range.Reset();
            sqlite3_bind_int64(range.Handle(), 1, lo);
            sqlite3_bind_int64(range.Handle(), 2, hi);
            TScopeGuard reset([&range] { range.Reset(); });
            int k = 0;
            while (k < Count && range.Step()) {
                const int64_t key = sqlite3_column_int64(range.Handle(), 0);
                while (k < Count && Buffers[k].Key < key)
                    ++k;
                if (k == Count || Buffers[k].Key != key) continue;
                auto& v = Buffers[k].Values;
                for (int c = 0; c < cols && c + 1 < range.ColumnCount(); ++c)
                    v[static_cast<size_t>(c)] = FromStorage(range.Column(c + 1), im.Types[static_cast<size_t>(c)]);
                ++k;
            }
            return;
        }
    }
    TSQLiteStatement& st = *im.Fetch;
    for (int done = 0; done < Count; done += kBatch) {
        const int n = std::min(kBatch, Count - done);
        st.Reset();
        for (int k = 0; k < kBatch; ++k) {
            const int64_t key = im.KeyAt(First + done + std::min(k, n - 1));
            sqlite3_bind_int64(st.Handle(), k + 1, key);
        }
        for (int k = 0; k < n; ++k) {
            Buffers[done + k].Key = im.KeyAt(First + done + k);
            Buffers[done + k].Values.assign(static_cast<size_t>(cols), Variant());
        }
        // Rows come back in rowid order; place each by its key (a batch is small).
        std::unordered_map<int64_t, int> at;
        at.reserve(static_cast<size_t>(n) * 2);
        for (int k = 0; k < n; ++k)
            at.emplace(Buffers[done + k].Key, done + k);
        while (st.Step()) {
            auto it = at.find(sqlite3_column_int64(st.Handle(), 0));
            if (it == at.end()) continue;
            auto& v = Buffers[it->second].Values;
            for (int c = 0; c < cols && c + 1 < st.ColumnCount(); ++c)
                v[static_cast<size_t>(c)] = FromStorage(st.Column(c + 1), im.Types[static_cast<size_t>(c)]);
        }
        st.Reset();
    }
}

int TSQLiteDataSet::InternalLocate(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                                   TLocateOptions Options) {
    TImpl& im = *FImpl;
    bool plain = !im.Columns.empty();
    for (TField* f : Fields) {
        const int slot = f->GetFieldNo() - 1;
        if (f->GetFieldKind() != fkData || slot < 0 || slot >= static_cast<int>(im.Columns.size()) ||
            im.Columns[static_cast<size_t>(slot)].empty())
            plain = false;
    }
    if (!plain) return TDataSet::InternalLocate(Fields, Values, Options);
    std::string where;
    std::vector<std::pair<Variant, bool>> binds; // value, as blob
    for (size_t i = 0; i < Fields.size(); ++i) {
        const int slot = Fields[i]->GetFieldNo() - 1;
        const std::string col = Q(im.Columns[static_cast<size_t>(slot)]);
        const TFieldType t = im.Types[static_cast<size_t>(slot)];
        const Variant v = ToStorage(Values[i], t);
        where += where.empty() ? "" : " AND ";
        if (v.IsNull()) {
            where += col + " IS NULL";
            continue;
        }
        const bool text = v.VarType() == varString && !IsBlobType(t);
        const char* collate = text && Options.Contains(loCaseInsensitive) ? " COLLATE NOCASE" : "";
        if (text && Options.Contains(loPartialKey)) {
            where += "substr(" + col + ", 1, length(?)) = ?" + std::string(collate);
            binds.push_back({v, false});
        } else {
            where += col + " = ?" + std::string(collate);
        }
        binds.push_back({v, IsBlobType(t)});
    }
    TSQLiteStatement st(im.Db, "SELECT rowid FROM " + im.QualifiedTable() + " WHERE " + where);
    for (size_t i = 0; i < binds.size(); ++i)
        st.Bind(static_cast<int>(i) + 1, binds[i].first, binds[i].second);
    // The best match is kept by key: a later search may renumber the records (a listing meeting its tail).
    int64_t bestKey = 0;
    bool found = false;
    while (st.Step()) {
        const int64_t key = sqlite3_column_int64(st.Handle(), 0);
        const int idx = im.Find(key);
        if (idx >= 0 && (!found || idx < im.Listing.FindListed(bestKey))) {
            bestKey = key;
            found = true;
        }
    }
    return found ? im.Listing.FindListed(bestKey) : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

namespace {

// Writes to a table and to the copy beside it go in together or not at all: Write runs inside a savepoint that
// is released when it returns and rolled back when it raises.
template <typename F> void WithSavepoint(TSQLiteDatabase* Db, F&& Write) {
    Db->ExecSQL("SAVEPOINT \"orv$write\"");
    TScopeGuard rollback([Db] {
        try {
            Db->ExecSQL("ROLLBACK TO \"orv$write\"");
            Db->ExecSQL("RELEASE \"orv$write\"");
        } catch (const Exception&) {
        }
    });
    Write();
    Db->ExecSQL("RELEASE \"orv$write\"");
    rollback.Dismiss();
}

} // namespace

std::vector<int> TSQLiteDataSet::StoredColumns() const {
    std::vector<int> Cols;
    for (size_t I = 0; I < FImpl->Columns.size(); ++I)
        if (!FImpl->Columns[I].empty()) Cols.push_back(static_cast<int>(I));
    return Cols;
}

// The row is read through the table the result writes to (by rowid, or by primary key for a table without rowids)
// and compared as the fields would read it, so a value stored in another spelling is no change.
void TSQLiteDataSet::CheckStoredRow(const TRecBuf& Expected, const std::vector<int>& Cols) {
    TImpl& im = *FImpl;
    if (Cols.empty()) return;
    std::string names;
    for (int c : Cols)
        names += (names.empty() ? "" : ", ") + Q(im.Columns[static_cast<size_t>(c)]);
    const bool ByPrimaryKey = !im.BaseTable.empty();
    TSQLiteStatement st(im.Db, "SELECT " + names + " FROM " + (ByPrimaryKey ? im.BaseTable : im.QualifiedTable()) +
                                   " WHERE " + (ByPrimaryKey ? im.KeyWhere() : std::string("rowid = ?")));
    if (ByPrimaryKey) {
        const std::vector<Variant> Key = im.PrimaryKeyOf(Expected.Key, this);
        for (size_t I = 0; I < Key.size(); ++I)
            st.Bind(static_cast<int>(I) + 1, Key[I]);
    } else {
        st.Bind(1, Variant(Expected.Key));
    }
    if (!st.Step()) RaiseChangedByOther(true);
    for (size_t I = 0; I < Cols.size(); ++I) {
        const size_t c = static_cast<size_t>(Cols[I]);
        const Variant Now = FromStorage(st.Column(static_cast<int>(I)), im.Types[c]);
        if (c >= Expected.Values.size() || !(Now == Expected.Values[c])) RaiseChangedByOther(false);
    }
}

// Tables without rowids: the record's row in the table is the one with the primary key the copy holds for it.
int TSQLiteDataSet::PostByPrimaryKey(TRecBuf& Buffer, const std::vector<int>& Cols, bool Inserting, int InsertIndex) {
    TImpl& im = *FImpl;
    auto bindValues = [&](TSQLiteStatement& St, int& P) {
        for (int c : Cols)
            St.Bind(P++, ToStorage(Buffer.Values[static_cast<size_t>(c)], im.Types[static_cast<size_t>(c)]),
                    IsBlobType(im.Types[static_cast<size_t>(c)]));
    };
    std::string names, marks, set;
    for (int c : Cols) {
        names += (names.empty() ? "" : ", ") + Q(im.Columns[static_cast<size_t>(c)]);
        marks += marks.empty() ? "?" : ", ?";
        set += (set.empty() ? "" : ", ") + Q(im.Columns[static_cast<size_t>(c)]) + " = ?";
    }
    if (Inserting) {
        int64_t key = 0;
        WithSavepoint(im.Db, [&] {
            TSQLiteStatement ins(im.Db,
                                 "INSERT INTO " + im.BaseTable +
                                     (Cols.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")"));
            int p = 1;
            bindValues(ins, p);
            ins.Step();
            // The row as the table stored it joins the copy, found by the key the user gave.
            std::string all;
            for (const auto& c : im.Columns)
                all += (all.empty() ? "" : ", ") + Q(c);
            TSQLiteStatement copy(im.Db, "INSERT INTO " + im.QualifiedTable() + " (" + all + ") SELECT " + all +
                                             " FROM " + im.BaseTable + " WHERE " + im.KeyWhere());
            int k = 1;
            for (const auto& keyColumn : im.KeyColumns) {
                const int c = im.ColumnIndex(keyColumn);
                copy.Bind(k++, ToStorage(Buffer.Values[static_cast<size_t>(c)], im.Types[static_cast<size_t>(c)]));
            }
            copy.Step();
            if (sqlite3_changes(static_cast<sqlite3*>(im.Db->Handle())) != 1) DatabaseError(SRecordNotFound, this);
            key = im.Db->LastInsertRowId();
        });
        const int at = std::clamp(InsertIndex, 0, im.Count());
        im.InsertKey(at, key);
        Buffer.Key = key;
        return at;
    }
    const int idx = im.Find(Buffer.Key);
    if (idx < 0) DatabaseError(SRecordNotFound, this);
    if (Cols.empty()) return idx;
    WithSavepoint(im.Db, [&] {
        CheckStoredRow(EditOriginal(), Cols);
        const std::vector<Variant> oldKey = im.PrimaryKeyOf(Buffer.Key, this);
        TSQLiteStatement up(im.Db, "UPDATE " + im.BaseTable + " SET " + set + " WHERE " + im.KeyWhere());
        int p = 1;
        bindValues(up, p);
        for (const Variant& v : oldKey)
            up.Bind(p++, v);
        up.Step();
        if (sqlite3_changes(static_cast<sqlite3*>(im.Db->Handle())) == 0) RaiseChangedByOther(true);
        TSQLiteStatement copy(im.Db, "UPDATE " + im.QualifiedTable() + " SET " + set + " WHERE rowid = ?");
        p = 1;
        bindValues(copy, p);
        copy.Bind(p, Variant(Buffer.Key));
        copy.Step();
    });
    return idx;
}

void TSQLiteDataSet::InternalEdit() {
    if (!FImpl->Editable) DatabaseError(SDataSetReadOnly, this);
}

int TSQLiteDataSet::InternalPost(TRecBuf& Buffer, const std::vector<bool>& Changed, bool Inserting, int InsertIndex) {
    TImpl& im = *FImpl;
    if (!im.Editable) DatabaseError(SDataSetReadOnly, this);
    // Edits are made to a complete key list (and no listing read may hold the write back).
    CompleteListing();
    im.Db->CompleteListings();
    std::vector<int> cols;
    for (size_t i = 0; i < im.Columns.size() && i < Changed.size(); ++i)
        if (Changed[i] && !im.Columns[i].empty()) cols.push_back(static_cast<int>(i));
    if (!im.BaseTable.empty()) return PostByPrimaryKey(Buffer, cols, Inserting, InsertIndex);
    if (Inserting) {
        std::string sql = "INSERT INTO " + im.QualifiedTable();
        if (cols.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (int c : cols) {
                names += (names.empty() ? "" : ", ") + Q(im.Columns[static_cast<size_t>(c)]);
                marks += marks.empty() ? "?" : ", ?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
        TSQLiteStatement st(im.Db, sql);
        int p = 1;
        for (int c : cols)
            st.Bind(p++, ToStorage(Buffer.Values[static_cast<size_t>(c)], im.Types[static_cast<size_t>(c)]),
                    IsBlobType(im.Types[static_cast<size_t>(c)]));
        st.Step();
        const int64_t key = im.Db->LastInsertRowId();
        const int at = std::clamp(InsertIndex, 0, im.Count());
        im.InsertKey(at, key);
        Buffer.Key = key;
        return at;
    }
    const int idx = im.Find(Buffer.Key);
    if (idx < 0) DatabaseError(SRecordNotFound, this);
    if (cols.empty()) return idx;
    std::string set;
    for (int c : cols)
        set += (set.empty() ? "" : ", ") + Q(im.Columns[static_cast<size_t>(c)]) + " = ?";
    // The rowid comes back from the statement: writing a column that is the rowid (INTEGER PRIMARY KEY) gives
    // the record a new key, which the key list and the bookmark must follow. The check that nobody changed the
    // written columns since they were read and the write go in one savepoint, so no other writer comes between.
    int64_t key = Buffer.Key;
    WithSavepoint(im.Db, [&] {
        CheckStoredRow(EditOriginal(), cols);
        TSQLiteStatement st(im.Db,
                            "UPDATE " + im.QualifiedTable() + " SET " + set + " WHERE rowid = ? RETURNING rowid");
        int p = 1;
        for (int c : cols)
            st.Bind(p++, ToStorage(Buffer.Values[static_cast<size_t>(c)], im.Types[static_cast<size_t>(c)]),
                    IsBlobType(im.Types[static_cast<size_t>(c)]));
        st.Bind(p, Variant(Buffer.Key));
        if (!st.Step()) RaiseChangedByOther(true);
        key = sqlite3_column_int64(st.Handle(), 0);
        while (st.Step()) {
        }
    });
    if (key != Buffer.Key) {
        im.ReplaceKey(idx, key);
        Buffer.Key = key;
    }
    return idx;
}

void TSQLiteDataSet::InternalDelete(int Index) {
    TImpl& im = *FImpl;
    if (!im.Editable) DatabaseError(SDataSetReadOnly, this);
    CompleteListing();
    im.Db->CompleteListings();
    if (!im.BaseTable.empty()) {
        const int64_t key = im.KeyAt(Index);
        const std::vector<Variant> primaryKey = im.PrimaryKeyOf(key, this);
        WithSavepoint(im.Db, [&] {
            CheckStoredRow(CurrentBuffer(), StoredColumns());
            TSQLiteStatement del(im.Db, "DELETE FROM " + im.BaseTable + " WHERE " + im.KeyWhere());
            for (size_t i = 0; i < primaryKey.size(); ++i)
                del.Bind(static_cast<int>(i) + 1, primaryKey[i]);
            del.Step();
            if (sqlite3_changes(static_cast<sqlite3*>(im.Db->Handle())) == 0) RaiseChangedByOther(true);
            TSQLiteStatement copy(im.Db, "DELETE FROM " + im.QualifiedTable() + " WHERE rowid = ?");
            copy.Bind(1, Variant(key));
            copy.Step();
        });
        im.EraseKey(Index);
        return;
    }
    WithSavepoint(im.Db, [&] {
        CheckStoredRow(CurrentBuffer(), StoredColumns());
        TSQLiteStatement st(im.Db, "DELETE FROM " + im.QualifiedTable() + " WHERE rowid = ?");
        st.Bind(1, Variant(im.KeyAt(Index)));
        st.Step();
        if (sqlite3_changes(static_cast<sqlite3*>(im.Db->Handle())) == 0) RaiseChangedByOther(true);
    });
    im.EraseKey(Index);
}

// ---------------------------------------------------------------------------------------------------------------
// Tables and queries

TSQLiteTable::TSQLiteTable(TComponent* AOwner) : TSQLiteDataSet(AOwner) {}

void TSQLiteTable::SetTableName(const std::string& Value) {
    if (Value == FTableName) return;
    if (GetActive()) DatabaseError(SDataSetOpen, this);
    FTableName = Value;
    FSortSQL.reset();
    if (GetDefaultFields() || GetFields()->Count() == 0) GetFieldDefs()->Clear();
}

TStrings* TSQLiteTable::SortSQL() {
    if (FTableName.empty()) DatabaseError(SNoTableName, this);
    if (!FSortSQL) {
        FSortSQL = std::make_unique<TStringList>();
        FSortSQL->SetText("SELECT * FROM " + Q(FTableName));
    }
    return FSortSQL.get();
}

std::string TSQLiteTable::ResultSQL() const {
    return FSortSQL ? FSortSQL->GetText() : std::string();
}

TSQLiteQuery::TSQLiteQuery(TComponent* AOwner) : TSQLiteDataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
    // A new text closes the query; Open runs it.
    FSQL->OnChange = [this](TObject*) {
        if (GetActive()) Close();
    };
}

TSQLiteQuery::~TSQLiteQuery() {
    Destroying();
    Close();
    FSQL->OnChange = nullptr;
}

void TSQLiteQuery::SetSQL(TStrings* Value) {
    if (Value) FSQL->Assign(Value);
}

std::string TSQLiteQuery::GetSQLText() const {
    return FSQL->GetText();
}

void TSQLiteQuery::SetSQLText(const std::string& Value) {
    FSQL->SetText(Value);
}

std::string TSQLiteQuery::ResultSQL() const {
    return FSQL->GetText();
}

} // namespace host
