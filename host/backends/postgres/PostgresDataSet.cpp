// PostgreSQL datasets: the result kept as a list of integer keys, records read by key in batches (one
// "key = ANY($1)" probe per screen), posts keyed by the table's integer primary key. A table's keys are listed in
// slices through its key's index as far as they are needed, the rest in the background; a keyed query's through a
// cursor on a listing connection of the database.
//
// Sections: type mapping / the result plan (table, keyed query, copied query) / reading / searching / writing /
// TPostgresTable and TPostgresQuery.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "host/backends/postgres/PostgresKeys_p.h"
#include "host/backends/postgres/PostgresResult_p.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/KeyListing.h"

namespace host {

namespace {

const int kBatch = 256; // records read per statement
// A table's listing: the fewest keys a slice counts or lists; the keys a search in a query's order waits for
// between two reports to the watcher.
const int kMinSlice = 4096;
const int kWaitSlice = 1 << 16;
// A query's cursor fetches no fewer keys than this at a time: its first fetch is what the first screen waits for.
const int kMinCursorSlice = 512;
// Keys a read from a table's end takes beyond those asked for, for the next read just below.
const int64_t kReadAhead = 256;
const char* const SKeysUnreadable = "The result's keys could not be read";

std::string Q(const std::string& Name) {
    return TPostgresDatabase::QuoteIdentifier(Name);
}

std::string JoinQuoted(const std::vector<std::string>& Names) {
    std::string S;
    for (const auto& N : Names)
        S += (S.empty() ? "" : ", ") + Q(N);
    return S;
}

// ---------------------------------------------------------------------------------------------------------------
// Type mapping: the server's type of a column to a field kind, its text form to the kind's value and back.

void MapType(Oid Type, int TypeMod, TFieldType& Kind, int& Size) {
    Size = 0;
    switch (Type) {
    case pgoid::Bool:
        Kind = ftBoolean;
        break;
    case pgoid::Int2:
        Kind = ftSmallint;
        break;
    case pgoid::Int4:
        Kind = ftInteger;
        break;
    case pgoid::Int8:
    case pgoid::Oid_:
        Kind = ftLargeint;
        break;
    case pgoid::Float4:
    case pgoid::Float8:
        Kind = ftFloat;
        break;
    case pgoid::Numeric:
        Kind = ftFloat;
        // numeric(p, s): the modifier is ((p << 16) | s) + 4, and -1 for a numeric without one.
        Size = TypeMod >= 4 ? (TypeMod - 4) & 0xFFFF : 0;
        break;
    case pgoid::Money:
        Kind = ftCurrency;
        break;
    case pgoid::VarChar:
    case pgoid::BpChar:
        Kind = ftString;
        Size = TypeMod > 4 ? TypeMod - 4 : 0; // the type modifier counts its own 4-byte header
        break;
    case pgoid::Date:
        Kind = ftDate;
        break;
    case pgoid::Time:
        Kind = ftTime;
        break;
    case pgoid::Timestamp:
    case pgoid::TimestampTz:
        Kind = ftDateTime;
        break;
    case pgoid::Bytea:
        Kind = ftBlob;
        break;
    default:
        Kind = ftString; // text, and every other type through its text form
        break;
    }
}

bool IsBlobKind(TFieldType T) {
    return T == ftBlob || T == ftGraphic;
}

bool LooksLikePicture(const std::string& B) {
    static const char Png[] = "\x89PNG\r\n\x1a\n";
    return (B.size() >= 8 && B.compare(0, 8, Png, 8) == 0) || (B.size() >= 14 && B[0] == 'B' && B[1] == 'M');
}

std::string Unescaped(const std::string& Text) {
    size_t N = 0;
    unsigned char* Bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(Text.c_str()), &N);
    if (!Bytes) return std::string();
    std::string S(reinterpret_cast<const char*>(Bytes), N);
    PQfreemem(Bytes);
    return S;
}

// "2024-01-31 12:34:56.123456+01" as the host's date-time (to the millisecond, the zone dropped: the session's
// zone is what the user reads and writes). Texts it cannot read ("infinity", dates before Christ) stay text.
Variant DateTimeFromText(const std::string& Text) {
    std::string S = Text;
    const size_t Clock = S.find(':');
    if (Clock != std::string::npos) {
        size_t End = S.find_first_of("+-", Clock);
        if (End != std::string::npos) S.resize(End);
        const size_t Dot = S.find('.');
        if (Dot != std::string::npos && S.size() > Dot + 4) S.resize(Dot + 4);
    }
    double D = 0;
    return TryISOToDateTime(S, D) ? Variant(D) : Variant(Text);
}

Variant FromText(const std::string& Text, TFieldType Kind) {
    switch (Kind) {
    case ftBoolean:
        return Variant(Text == "t" || Text == "true");
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return Variant(static_cast<int64_t>(std::strtoll(Text.c_str(), nullptr, 10)));
    case ftFloat: {
        char* End = nullptr;
        const double D = std::strtod(Text.c_str(), &End);
        return End && *End == 0 ? Variant(D) : Variant(Text);
    }
    case ftCurrency: {
        // Money prints with the server's currency sign and grouping: keep the digits, the sign and the point.
        std::string Digits;
        for (char C : Text)
            if (std::isdigit(static_cast<unsigned char>(C)) || C == '.' || C == '-') Digits += C;
        if (Text.find('(') != std::string::npos && Digits.find('-') == std::string::npos) Digits = "-" + Digits;
        double D = 0;
        return TryStrToFloat(Digits, D) ? Variant(D) : Variant(Text);
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
        return DateTimeFromText(Text);
    case ftBlob:
    case ftGraphic:
        return Variant(Unescaped(Text));
    default:
        return Variant(Text);
    }
}

// A field value as a parameter: dates as ISO text, blobs as binary bytea.
TPGParam ToParam(const Variant& V, TFieldType Kind) {
    if (V.IsNull()) return {V, IsBlobKind(Kind)};
    if (V.VarType() == varDouble) {
        if (Kind == ftDate) return {Variant(DateToISO(V.AsDouble())), false};
        if (Kind == ftTime) return {Variant(TimeToISO(V.AsDouble())), false};
        if (Kind == ftDateTime) return {Variant(DateTimeToISO(V.AsDouble())), false};
    }
    return {V, IsBlobKind(Kind)};
}

// An int8[] in binary form: the array header, then each element as its length and big-endian value. False for
// anything else (nulls among the keys included).
bool ReadInt8Array(const char* Data, int Length, std::vector<int64_t>& Keys) {
    auto U32 = [&](int At) {
        const auto* P = reinterpret_cast<const unsigned char*>(Data + At);
        return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | uint32_t(P[3]);
    };
    if (Length < 12) return false;
    const uint32_t Dims = U32(0);
    if (Dims == 0) return true;
    if (Dims != 1 || U32(4) != 0 || U32(8) != pgoid::Int8 || Length < 20) return false;
    const uint32_t N = U32(12);
    if (N > static_cast<uint32_t>(INT_MAX) || static_cast<int64_t>(N) * 12 + 20 > Length) return false;
    Keys.resize(N);
    int At = 20;
    for (uint32_t I = 0; I < N; ++I, At += 12) {
        if (U32(At) != 8) return false;
        Keys[I] = static_cast<int64_t>((uint64_t(U32(At + 4)) << 32) | U32(At + 8));
    }
    return true;
}

// The int8 values of a binary result's only column, in row order (a null refused).
void ReadInt8Column(const TPGResult& R, std::vector<int64_t>& Keys, const TComponent* Owner) {
    Keys.resize(static_cast<size_t>(R.Rows()));
    for (int Row = 0; Row < R.Rows(); ++Row) {
        if (R.IsNull(Row, 0) || PQgetlength(R.Get(), Row, 0) != 8) DatabaseError(SKeysUnreadable, Owner);
        const auto* P = reinterpret_cast<const unsigned char*>(PQgetvalue(R.Get(), Row, 0));
        uint64_t V = 0;
        for (int B = 0; B < 8; ++B)
            V = (V << 8) | P[B];
        Keys[static_cast<size_t>(Row)] = static_cast<int64_t>(V);
    }
}

// Skips blanks, comments and opening parentheses.
size_t SkipSpace(const std::string& S, size_t I) {
    while (I < S.size()) {
        if (std::isspace(static_cast<unsigned char>(S[I])) || S[I] == '(') {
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

bool StartsWithKeyword(const std::string& S, const char* Word) {
    const size_t I = SkipSpace(S, 0), N = std::strlen(Word);
    if (I + N > S.size() || !SameText(S.substr(I, N), Word)) return false;
    return I + N == S.size() || !(std::isalnum(static_cast<unsigned char>(S[I + N])) || S[I + N] == '_');
}

// Whether the main connection is inside a transaction (the application's, begun through the database or its own
// SQL). A lost connection is in none (the next statement connects again).
bool InTransaction(TPostgresDatabase* Db) {
    const PGTransactionStatusType S = PQtransactionStatus(static_cast<PGconn*>(Db->Handle()));
    return Db->GetInTransaction() || (S != PQTRANS_IDLE && S != PQTRANS_UNKNOWN);
}

void Run(TPostgresDatabase* Db, const char* SQL, const TComponent* Owner) {
    PGExec(Db, SQL, {}, Owner);
}

// Runs Write, then Then (work the write stands or falls with, such as listing the key it made), as one unit:
// under a savepoint inside the application's transaction, so that a refused write leaves the transaction usable;
// outside one in a transaction of its own when there is Then work (a single statement is its own transaction
// already). Whatever fails, nothing is written.
template <typename W, typename T>
void WriteAsOne(TPostgresDatabase* Db, const TComponent* Owner, bool HasThen, W&& Write, T&& Then) {
    const bool Nested = InTransaction(Db);
    if (!Nested && !HasThen) {
        Write();
        return;
    }
    Run(Db, Nested ? "SAVEPOINT \"orv$write\"" : "BEGIN", Owner);
    TScopeGuard Undo([&] {
        try {
            if (Nested) {
                Run(Db, "ROLLBACK TO SAVEPOINT \"orv$write\"", Owner);
                Run(Db, "RELEASE SAVEPOINT \"orv$write\"", Owner);
            } else {
                Run(Db, "ROLLBACK", Owner);
            }
        } catch (const Exception&) {
        }
    });
    Write();
    if (HasThen) Then();
    // A commit that fails (a deferred constraint) has rolled back on the server: the undo has nothing left to do.
    Undo.Dismiss();
    Run(Db, Nested ? "RELEASE SAVEPOINT \"orv$write\"" : "COMMIT", Owner);
}

template <typename W> void WithSavepoint(TPostgresDatabase* Db, const TComponent* Owner, W&& Write) {
    WriteAsOne(Db, Owner, false, Write, [] {});
}

// Runs Name, a statement the connection keeps for Key (prepared from SQL). One the session lost (DISCARD) or
// whose result changed shape since it was prepared is prepared anew, once, outside a transaction; inside one the
// failure has aborted it, and is the application's to see.
TPGResult ExecKept(TPostgresDatabase* Db, std::string& Name, const std::string& Key, const std::string& SQL,
                   int ParamCount, const std::vector<TPGParam>& Params, const TComponent* Owner) {
    bool Stale = false;
    try {
        return PGExecPrepared(Db, Name, Params, Owner, &Stale);
    } catch (const EDatabaseError&) {
        if (!Stale || PQtransactionStatus(static_cast<PGconn*>(Db->Handle())) != PQTRANS_IDLE) throw;
    }
    Db->ForgetStatement(Name);
    try {
        PGExec(Db, "DEALLOCATE " + Q(Name), {}, nullptr);
    } catch (const EDatabaseError&) {
    }
    Name = Db->AcquireStatement(Key, SQL, ParamCount, Owner);
    return PGExecPrepared(Db, Name, Params, Owner);
}

// Runs SQL through a statement the connection keeps for it: what opens run again and again is parsed and planned
// once per connection (from its second run on: a first run goes as it is).
TPGResult RunKept(TPostgresDatabase* Db, const std::string& SQL, const std::vector<TPGParam>& Params,
                  const TComponent* Owner) {
    std::string Name = Db->AcquireStatement(SQL, SQL, static_cast<int>(Params.size()), Owner, false);
    if (Name.empty()) return PGExec(Db, SQL, Params, Owner);
    TScopeGuard Release([&] { Db->ReleaseStatement(Name, true); });
    return ExecKept(Db, Name, SQL, SQL, static_cast<int>(Params.size()), Params, Owner);
}

// The first "Node Type" values of a plan in JSON form: whether every node is one that yields each row of its
// input at most once (scans of one relation, sorts, limits, filters and aggregates; no joins, no unions, no
// set-returning functions), so that the key of a table read by the plan cannot repeat. PlanRows gets the
// planner's estimate of the rows.
bool PlanYieldsRowsOnce(const std::string& Json, double& PlanRows) {
    static const char* const Once[] = {"Seq Scan", "Index Scan", "Index Only Scan", "Bitmap Heap Scan",
                                       "Bitmap Index Scan", "BitmapAnd", "BitmapOr", "Tid Scan", "Tid Range Scan",
                                       "Sample Scan", "Sort", "Incremental Sort", "Limit", "Gather", "Gather Merge",
                                       "Unique", "Subquery Scan", "Result", "Materialize", "Memoize", "Aggregate",
                                       "Group", "WindowAgg", "LockRows"};
    const std::string Tag = "\"Node Type\": \"";
    bool Any = false;
    for (size_t At = Json.find(Tag); At != std::string::npos; At = Json.find(Tag, At)) {
        At += Tag.size();
        const size_t End = Json.find('"', At);
        if (End == std::string::npos) return false;
        const std::string Node = Json.substr(At, End - At);
        if (std::none_of(std::begin(Once), std::end(Once), [&](const char* N) { return Node == N; })) return false;
        Any = true;
    }
    const std::string Rows = "\"Plan Rows\": ";
    const size_t R = Json.find(Rows);
    PlanRows = R == std::string::npos ? -1 : std::strtod(Json.c_str() + R + Rows.size(), nullptr);
    return Any;
}

// ---------------------------------------------------------------------------------------------------------------
// Key sources: what the listing engine asks the server for (host/db/KeyListing.h holds the states and invariants).

// A table with an integer key (not a copy), in key order: spans of the key counted through the index while they
// have no gaps (listed as runs, no list kept), then the keys themselves after the last one listed, with
// "k >= $next ORDER BY k LIMIT n", so no statement stays open between slices. Keys another user adds past the
// key's maximum at open are not listed (the result is as it was at open); within the span still to list they are.
// A failed slice lists nothing and the listing may go on.
class TPGTableKeys : public TKeySource {
public:
    // Next..Hi: the key's range at open; Rows: the server's estimate of the table's rows (< 0: none); FirstCount:
    // the count of the first kMinSlice key values, which came with the range.
    TPGTableKeys(TPostgresDatabase* Db, std::string Table, std::string KeyColumn, const TComponent* Owner,
                 int64_t Next, int64_t Hi, double Rows, int64_t FirstCount)
        : FDb(Db), FTable(std::move(Table)), FKey(Q(KeyColumn)), FOwner(Owner), FNext(Next), FHi(Hi), FRows(Rows),
          FFirstCount(FirstCount) {}
    bool NextKeys(int Work, int64_t Through, TKeyList& Into) override {
        FAheadKept = false;
        Through = std::clamp(Through, FNext, FHi);
        if (FSpans) {
            const int64_t Last = FFirstCount >= 0 ? SpanEnd(kMinSlice, FHi) : SpanEnd(Work, Through);
            int64_t N = FFirstCount;
            FFirstCount = -1;
            if (N < 0)
                N = PGExec(FDb, "SELECT count(*) FROM " + FTable + " WHERE " + FKey + " >= $1::int8 AND " + FKey +
                                    " <= $2::int8",
                           {{Variant(FNext), false}, {Variant(Last), false}}, FOwner)
                        .Int(0, 0);
            if (N == Last - FNext + 1) {
                Into.AppendRun(FNext, static_cast<int>(N));
                FHanded += N;
                if (Last == FHi) return false;
                FNext = Last + 1;
                return true;
            }
            FSpans = false; // from the first gap on the keys are listed
        }
        TPGResult R = PGExec(FDb,
                             "SELECT array_agg(k) FROM (SELECT " + FKey + "::int8 AS k FROM " + FTable + " WHERE " +
                                 FKey + " >= $1::int8 AND " + FKey + " <= $2::int8 ORDER BY " + FKey +
                                 " LIMIT $3::int8) AS s",
                             {{Variant(FNext), false}, {Variant(Through), false}, {Variant(int64_t(Work)), false}},
                             FOwner, true);
        std::vector<int64_t> List;
        if (!R.IsNull(0, 0) && !ReadInt8Array(PQgetvalue(R.Get(), 0, 0), PQgetlength(R.Get(), 0, 0), List))
            DatabaseError(SKeysUnreadable, FOwner);
        Into.Append(List);
        FHanded += static_cast<int64_t>(List.size());
        const int64_t Reached = static_cast<int>(List.size()) < Work ? Through : List.back();
        if (Reached == FHi) return false;
        FNext = Reached + 1;
        return true;
    }
    // The keys listed and the server's estimate of the rows still to list (its estimate of the table's rows less
    // the keys this source listed, so that the dataset's own inserts and deletes count at once), within what the
    // span still to list allows: at least one, at most one per key value. Once the end was read, the keys read
    // there that the listing has not reached yet are certain and only the span between is estimated: at least
    // one record while key values lie between, at most one per key value there. Without statistics the estimate
    // is one per key value (too high where the keys have gaps); a stale one is held to those bounds. Either way
    // the count corrects itself when the listing ends.
    int64_t Estimate(int Listed) const override {
        const int64_t Left = Span(FNext, FHi);
        int64_t Low = Listed + 1, High = Listed + Left;
        if (FTailRead) {
            const int64_t Ahead = FTail.end() - std::lower_bound(FTail.begin(), FTail.end(), FNext);
            const bool Met = FTailToStart || FTail.empty() || FTail.front() <= FNext;
            const int64_t Between = Met ? 0 : Span(FNext, FTail.front() - 1);
            Low = Listed + Ahead + (Between > 0 ? 1 : 0);
            High = Listed + std::min<int64_t>(Between + Ahead, INT_MAX);
        }
        if (FRows < 0) return High;
        const int64_t Rest = static_cast<int64_t>(std::min<double>(std::max(FRows - static_cast<double>(FHanded), 0.0),
                                                                   INT_MAX));
        return std::clamp<int64_t>(Listed + Rest, Low, std::max(Low, High));
    }
    // The keys just below Before (or the last Skip skipped) and none past the key's maximum at open, read down the
    // key's index: the span the forward listing lists, so what it will meet is read here too. A read takes
    // kReadAhead keys more than asked and keeps them for a next read just below (the end window asks again for
    // a few at once); the forward listing moving on drops them.
    bool LastKeys(int Skip, int64_t Before, int Count, std::vector<int64_t>& Into) override {
        if (Count <= 0) return true;
        const int64_t Offset = Before == INT64_MAX ? std::max(Skip, 0) : 0;
        std::vector<int64_t> List;
        bool ToStart = false;
        if (Offset == 0 && FAheadKept && Before == FAheadBelow &&
            (static_cast<int>(FAhead.size()) >= Count || FAheadToStart)) {
            const size_t N = std::min(FAhead.size(), static_cast<size_t>(Count));
            List.assign(FAhead.end() - static_cast<std::ptrdiff_t>(N), FAhead.end());
            FAhead.resize(FAhead.size() - N);
            ToStart = static_cast<int>(N) < Count;
        } else {
            // "AS k": ORDER BY the key's own name would sort by the cast, which no index serves.
            TPGResult R = PGExec(FDb,
                                 "SELECT " + FKey + "::int8 AS k FROM " + FTable + " WHERE " + FKey +
                                     " <= $1::int8 AND " + FKey + " < $2::int8 ORDER BY " + FKey +
                                     " DESC LIMIT $3::int8 OFFSET $4::int8",
                                 {{Variant(FHi), false},
                                  {Variant(Before), false},
                                  {Variant(int64_t(Count) + kReadAhead), false},
                                  {Variant(Offset), false}},
                                 FOwner, true);
            ReadInt8Column(R, List, FOwner);
            std::reverse(List.begin(), List.end());
            ToStart = static_cast<int>(List.size()) < Count;
            const size_t Kept = List.size() > static_cast<size_t>(Count) ? List.size() - Count : 0;
            FAhead.assign(List.begin(), List.begin() + static_cast<std::ptrdiff_t>(Kept));
            FAheadToStart = static_cast<int64_t>(List.size()) < int64_t(Count) + kReadAhead;
            FAheadKept = Offset == 0;
            List.erase(List.begin(), List.begin() + static_cast<std::ptrdiff_t>(Kept));
        }
        if (FAheadKept) FAheadBelow = List.empty() ? INT64_MIN : List.front();
        if (Offset == 0) NoteTail(Before, List, ToStart);
        Into.insert(Into.end(), List.begin(), List.end());
        return true;
    }
    bool KeysAscend() const override { return true; }
    bool KeysUnique() const override { return true; }
    int64_t NextKey() const override { return FNext; }
    bool WillList(int64_t Key) const override { return Key >= FNext && Key <= FHi; }
    bool Resumable() const override { return true; }
    int MinSlice() const override { return kMinSlice; }

private:
    // The last key value of a span of Work values from FNext, none past Through.
    int64_t SpanEnd(int Work, int64_t Through) const {
        const bool ToEnd = static_cast<uint64_t>(Through) - static_cast<uint64_t>(FNext) < static_cast<uint64_t>(Work);
        return ToEnd ? Through : FNext + Work - 1;
    }
    // Key values in From..To (0 when To < From), at most INT_MAX.
    static int64_t Span(int64_t From, int64_t To) {
        if (To < From) return 0;
        const uint64_t N = static_cast<uint64_t>(To) - static_cast<uint64_t>(From) + 1;
        return static_cast<int64_t>(std::min<uint64_t>(N, INT_MAX));
    }
    // Keeps what a read from the end found (Keys ascending: every key below Before down to the first of them, or
    // to the start when ToStart) as the end the estimate counts on: a read from the very end starts it anew, one
    // from within it extends it; any other leaves it.
    void NoteTail(int64_t Before, const std::vector<int64_t>& Keys, bool ToStart) {
        if (Before > FHi) {
            FTail = Keys;
        } else {
            if (!FTailRead || FTailToStart || Before < FTail.front()) return;
            std::vector<int64_t> Tail = Keys;
            Tail.insert(Tail.end(), std::lower_bound(FTail.begin(), FTail.end(), Before), FTail.end());
            FTail = std::move(Tail);
        }
        FTailToStart = ToStart;
        FTailRead = true;
    }

    TPostgresDatabase* FDb;
    std::string FTable, FKey;
    const TComponent* FOwner;
    int64_t FNext, FHi;
    double FRows;
    int64_t FFirstCount;
    int64_t FHanded = 0; // keys this source listed
    bool FSpans = true;
    // The end of the span as the reads from the end found it (ascending), kept for the estimate: every key from
    // FTail.front() (from the start when FTailToStart) up to FHi, as it was when read.
    std::vector<int64_t> FTail;
    bool FTailRead = false, FTailToStart = false;
    // The keys read ahead just below FAheadBelow (ascending; all of them down to the start when FAheadToStart),
    // while FAheadKept.
    std::vector<int64_t> FAhead;
    int64_t FAheadBelow = INT64_MIN;
    bool FAheadKept = false, FAheadToStart = false;
};

// A keyed query's keys through a cursor on a listing connection of the database, in a read-only REPEATABLE READ
// transaction begun at open: the listing sees the rows as they were then, and the main connection stays free.
// The transaction ends (and the connection goes back to the database) when the cursor is done, when it fails
// (the keys listed are then all) and when the listing stops. A first fetch that fails lists every key on the main
// connection instead (ListAll): what the cursor could not run, the plain read may, or it says why not.
//
// It cannot read from the end: the query's order leaves rows that tie in the order the plan meets them, which the
// reversed order need not reverse, and a scroll cursor's last row is found only by running the whole plan.
class TPGCursorKeys : public TKeySource {
public:
    TPGCursorKeys(TPostgresDatabase* Db, const TComponent* Owner, double Rows,
                  std::function<std::vector<int64_t>()> ListAll)
        : FDb(Db), FOwner(Owner), FRows(Rows), FListAll(std::move(ListAll)) {}
    ~TPGCursorKeys() override { Stop(); }
    // Begins the listing transaction and declares the cursor. The snapshot is taken by the first statement after
    // BEGIN, here.
    void Open(const std::string& SearchPath, const std::string& ListSQL, const std::vector<Variant>& Params) {
        FLister = FDb->AcquireListingConnection(FOwner);
        TFailureGuard Undo([&] { Stop(); });
        char* Path = PQescapeLiteral(static_cast<PGconn*>(FLister), SearchPath.c_str(), SearchPath.size());
        if (!Path) DatabaseError("The search path could not be quoted", FOwner);
        const std::string Begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT set_config('search_path', " +
                                  std::string(Path) + ", true)";
        PQfreemem(Path);
        const std::string Declare = "DECLARE \"orv$keys\" NO SCROLL CURSOR FOR " + ListSQL;
        // Without parameters the cursor is declared with the same request.
        if (Params.empty()) {
            PGExecOn(FLister, FDb, Begin + ";\n" + Declare, {}, FOwner);
        } else {
            PGExecOn(FLister, FDb, Begin, {}, FOwner);
            PGExecOn(FLister, FDb, Declare, PGParams(Params), FOwner);
        }
    }
    bool NextKeys(int Work, int64_t, TKeyList& Into) override {
        const bool First = Into.Count() == 0 && !FFetched;
        std::vector<int64_t> List;
        try {
            TPGResult R = PGExecOn(FLister, FDb, "FETCH FORWARD " + std::to_string(Work) + " FROM \"orv$keys\"", {},
                                   FOwner, true);
            ReadInt8Column(R, List, FOwner);
        } catch (const Exception&) {
            Stop();
            if (!First) throw;
            Into.Append(FListAll());
            return false;
        }
        FFetched = true;
        Into.Append(List);
        if (static_cast<int>(List.size()) < Work) {
            Finish(true);
            return false;
        }
        return true;
    }
    // The planner's estimate of the query's rows.
    int64_t Estimate(int Listed) const override {
        return std::max<int64_t>(Listed + 1, static_cast<int64_t>(std::min<double>(FRows, INT_MAX)));
    }
    int MinSlice() const override { return kMinCursorSlice; }
    // A plan that yields each row of one table once, keyed by its primary key.
    bool KeysUnique() const override { return true; }
    void Stop() noexcept override { Finish(false); }

private:
    void Finish(bool Done) noexcept {
        if (!FLister) return;
        auto* C = static_cast<PGconn*>(FLister);
        FLister = nullptr;
        PGQuietly(FDb, C, Done ? "COMMIT" : "ROLLBACK");
        FDb->ReleaseListingConnection(C);
    }

    TPostgresDatabase* FDb;
    const TComponent* FOwner;
    double FRows;
    std::function<std::vector<int64_t>()> FListAll;
    void* FLister = nullptr;
    bool FFetched = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The result

struct TPostgresDataSet::TImpl {
    TPostgresDatabase* Db = nullptr;
    std::string Table;                // quoted, schema-qualified: where records are read (and written)
    std::string KeyColumn;            // the integer key column of Table
    std::vector<std::string> Columns; // column of Table per slot
    std::vector<TFieldType> Types;
    bool Editable = false;
    bool WholeTable = false; // every row of Table is a record (a table, a copy): searches may stop at the first
    bool Copied = false;     // Table is a temporary copy of the result
    std::string CopySQL;     // what makes the copy
    std::vector<Variant> CopyParams;
    std::string KeySQL; // lists the keys in order as one int8[] (empty: the keys are a run, see RunSQL)
    std::vector<Variant> KeyParams;
    // A keyed query whose plan cannot repeat a key: its keys one per row in order, for a cursor.
    std::string ListSQL;
    std::string SearchPath; // the main connection's, for the listing connection
    std::string RunSQL; // min, max and count of a key that ascends with the records
    std::string FetchName; // the prepared read by keys, kept on the connection (a copy's only while open)
    std::string FetchSQL;
    std::string FetchShape; // the server's types of Columns, which the kept read's result is made of

    // The keys in result order and their listing (invariants 2 and 3): a table with an integer key lists lazily
    // through TPGTableKeys, a keyed query through TPGCursorKeys; everything else lists all keys at open.
    TKeyListing Listing;
    TDataSet* DataSet = nullptr; // told how a listing goes, and named in its errors
    std::string RelOid;        // the table's, for its size estimate
    bool Lazy = false;
    double Rows = -1;          // the planner's estimate of a keyed query's rows; < 0 while it has none

    bool Complete() const { return Listing.Complete(); }
    int Listed() const { return Listing.Listed(); }
    int CountUpTo(int Limit) { return Listing.CountUpTo(Limit); }
    void Finish() { Listing.Finish(); }
    int64_t KeyAt(int Index) { return Listing.KeyAt(Index); }
    int Find(int64_t Key) { return Listing.Find(Key); }
    int Estimate() const { return Listing.Estimate(); }
    bool Continue(std::chrono::steady_clock::duration Budget) { return Listing.Continue(Budget); }
    // Whether a cursor holds the listing connection: it must finish before the data change.
    bool ByCursor() const { return dynamic_cast<TPGCursorKeys*>(Listing.Source()) != nullptr; }

    // The key's range at open and the server's estimate; the listing starts over. The first slice's count (the
    // first kMinSlice key values) comes with it: the first window needs it anyway.
    void StartListing() {
        const std::string K = Q(KeyColumn);
        TPGResult R = RunKept(Db,
                             "WITH m AS (SELECT (SELECT min(" + K + ")::int8 FROM " + Table + ") AS lo, (SELECT max(" +
                                 K + ")::int8 FROM " + Table + ") AS hi) SELECT m.lo, m.hi, c.reltuples::float8, "
                                 "c.relpages::int8, pg_relation_size(c.oid) / current_setting('block_size')::int8, "
                                 "(SELECT count(*) FROM " + Table + " WHERE " + K + " >= m.lo AND " + K +
                                 " <= least(m.hi::numeric, m.lo::numeric + $2::int8)::int8) FROM m, pg_class c "
                                 "WHERE c.oid = $1::oid",
                             {{Variant(RelOid), false}, {Variant(int64_t(kMinSlice - 1)), false}}, DataSet);
        Listing.Clear();
        if (R.Rows() == 0 || R.IsNull(0, 0)) return;
        // The estimate of the last ANALYZE, scaled to the table's size now as the planner does.
        const double Tuples = std::strtod(R.Text(0, 2).c_str(), nullptr);
        const int64_t Pages = R.Int(0, 3), Now = R.Int(0, 4);
        const double Estimate = Tuples <= 0 ? -1 : Pages > 0 && Now > 0 ? Tuples / static_cast<double>(Pages) * Now : Tuples;
        Listing.Start(std::make_unique<TPGTableKeys>(Db, Table, KeyColumn, DataSet, R.Int(0, 0), R.Int(0, 1), Estimate,
                                                     R.Int(0, 5)),
                      0);
    }
    // Every key of the result at once on the main connection, as one int8[].
    std::vector<int64_t> ReadAllKeys(const TComponent* Owner) {
        TPGResult R = PGExec(Db, KeySQL, PGParams(KeyParams), Owner, true);
        std::vector<int64_t> List;
        if (!R.IsNull(0, 0) && !ReadInt8Array(PQgetvalue(R.Get(), 0, 0), PQgetlength(R.Get(), 0, 0), List))
            DatabaseError(SKeysUnreadable, Owner);
        return List;
    }
    void MakeCopy(const TComponent* Owner) {
        PGExec(Db, CopySQL, PGParams(CopyParams), Owner);
        Copied = true;
        PGExec(Db, "ALTER TABLE " + Table + " ADD PRIMARY KEY (" + Q(KeyColumn) + ")", {}, Owner);
    }
    void DropCopy() noexcept {
        if (Copied && Db && Db->Handle()) {
            try {
                PGExec(Db, "DROP TABLE IF EXISTS " + Table, {}, nullptr);
            } catch (...) {
            }
        }
        Copied = false;
    }
    void LoadKeys(const TComponent* Owner) {
        Listing.Clear();
        if (Lazy) {
            StartListing();
            return;
        }
        if (!ListSQL.empty() && !InTransaction(Db)) {
            try {
                auto Cursor = std::make_unique<TPGCursorKeys>(Db, DataSet, Rows, [this] { return ReadAllKeys(DataSet); });
                Cursor->Open(SearchPath, ListSQL, KeyParams);
                Listing.Start(std::move(Cursor), 0);
                return;
            } catch (const EDatabaseError&) {
                // No second connection, or a text only this session can run: all keys now, as below.
            }
        }
        if (!RunSQL.empty()) {
            TPGResult R = PGExec(Db, RunSQL, {}, Owner);
            const int64_t N = R.Int(0, 2);
            if (N > INT_MAX) DatabaseError("The result has more records than a dataset can hold", Owner);
            if (N == 0) {
                Listing.AssignRun(1, 0);
                return;
            }
            const int64_t Lo = R.Int(0, 0), Hi = R.Int(0, 1);
            if (Hi - Lo + 1 == N) {
                Listing.AssignRun(Lo, static_cast<int>(N));
                return;
            }
        }
        Listing.Assign(ReadAllKeys(Owner));
    }
    void PrepareFetch(const TComponent* Owner) {
        FetchSQL = "SELECT " + Q(KeyColumn) + "::int8, " + JoinQuoted(Columns) + " FROM " + Table + " WHERE " +
                   Q(KeyColumn) + " = ANY($1::int8[])";
        FetchName = Db->AcquireStatement(FetchKey(), FetchSQL, 1, Owner);
    }
    // The same text over columns of other types (ALTER COLUMN ... TYPE) is another statement.
    std::string FetchKey() const { return FetchSQL + "\n" + FetchShape; }
    void Unprepare() noexcept {
        if (!FetchName.empty() && Db) {
            try {
                Db->ReleaseStatement(FetchName, !Copied);
            } catch (...) {
            }
        }
        FetchName.clear();
    }
    int ColumnIndex(const std::string& Name) const {
        for (size_t I = 0; I < Columns.size(); ++I)
            if (Columns[I] == Name) return static_cast<int>(I);
        return -1;
    }
};

TPostgresDataSet::TPostgresDataSet(TComponent* AOwner) : TDataSet(AOwner), FImpl(std::make_unique<TImpl>()) {}

TPostgresDataSet::~TPostgresDataSet() {
    Destroying();
    Close();
    if (FDatabase) {
        FDatabase->UnregisterDataSet(this);
        RemoveFreeNotification(FDatabase);
    }
}

void TPostgresDataSet::SetDatabase(TPostgresDatabase* Value) {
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

void TPostgresDataSet::SetConnectionString(const std::string& Value) {
    if (Value == FConnectionString) return;
    if (GetActive()) DatabaseError(SDataSetOpen, this);
    FConnectionString = Value;
    FOwnDatabase.reset();
}

bool TPostgresDataSet::GetEditable() const {
    return GetActive() && FImpl->Editable;
}

void TPostgresDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDatabase) {
        Close();
        FDatabase = nullptr;
    }
}

TPostgresDatabase* TPostgresDataSet::Connection() {
    TPostgresDatabase* Db = FDatabase;
    if (!Db) {
        if (FConnectionString.empty()) DatabaseError(SNoDatabase, this);
        if (!FOwnDatabase) {
            FOwnDatabase = std::make_unique<TPostgresDatabase>();
            FOwnDatabase->SetConnectionString(FConnectionString);
        }
        Db = FOwnDatabase.get();
    }
    Db->Open();
    return Db;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening: describe the result, choose how records are read, list the keys.

void TPostgresDataSet::InternalInitFieldDefs() {
    // Describing needs the whole plan; open and close again quietly.
    TImpl Saved;
    std::swap(Saved, *FImpl);
    TScopeGuard Restore([&] {
        InternalClose();
        std::swap(Saved, *FImpl);
    });
    InternalOpen();
}

namespace {

struct TResultColumns {
    std::vector<std::string> Names;
    std::vector<TFieldType> Types;
    std::vector<int> Sizes;

    void Add(std::string Name, TFieldType Type, int Size) {
        const std::string Base = Name;
        for (int K = 1; HasName(Name); ++K)
            Name = Base + "_" + IntToStr(K);
        Names.push_back(Name);
        Types.push_back(Type);
        Sizes.push_back(Size);
    }
    bool HasName(const std::string& Name) const {
        return std::any_of(Names.begin(), Names.end(), [&](const std::string& X) { return SameText(X, Name); });
    }
};

// A relation of the database: its oid, quoted qualified name and kind.
struct TRelation {
    std::string Oid;
    std::string Qualified;
    char Kind = 0;
};

// What the catalog says of a relation, read with one statement: the relation, its columns in order and the
// columns of its primary key in key order.
struct TCatalogColumn {
    std::string Name;
    Oid Type = 0;
    int TypeMod = -1;
    int Number = 0;
};
struct TCatalog {
    TRelation Rel; // an empty Oid when there is no such relation
    std::vector<TCatalogColumn> Columns, PrimaryKey;

    // The single integer primary key column (name and attribute number), or an empty name.
    std::pair<std::string, int> IntegerPrimaryKey() const {
        if (PrimaryKey.size() != 1) return {"", 0};
        const Oid Type = PrimaryKey[0].Type;
        if (Type != pgoid::Int2 && Type != pgoid::Int4 && Type != pgoid::Int8) return {"", 0};
        return {PrimaryKey[0].Name, PrimaryKey[0].Number};
    }
    // The server's types of the named columns, as a text to tell one shape of a result from another.
    std::string Shape(const std::vector<std::string>& Names) const {
        std::string S;
        for (const auto& N : Names)
            for (const auto& C : Columns)
                if (C.Name == N) S += std::to_string(C.Type) + ":" + std::to_string(C.TypeMod) + ",";
        return S;
    }
};

// Where picks the relation from pg_class c joined to pg_namespace n, with $1 as its parameter (and may order
// the candidates: the first is taken).
TCatalog ReadCatalog(TPostgresDatabase* Db, const std::string& Where, const Variant& Param, const TComponent* Owner) {
    TPGResult R = RunKept(
        Db,
        "WITH r AS (SELECT c.oid, n.nspname, c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = "
        "c.relnamespace WHERE " + Where + " LIMIT 1) "
        "SELECT 0 AS part, r.nspname::text, r.relname::text, r.relkind::text, r.oid::int8, NULL::int8, 0::int8 AS ord "
        "FROM r "
        "UNION ALL SELECT 1, a.attname::text, NULL, NULL, a.atttypid::int8, a.atttypmod::int8, a.attnum::int8 "
        "FROM r JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "UNION ALL SELECT 2, a.attname::text, NULL, NULL, a.atttypid::int8, a.attnum::int8, "
        "array_position(i.indkey::int2[], a.attnum)::int8 FROM r JOIN pg_index i ON i.indrelid = r.oid AND "
        "i.indisprimary JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "ORDER BY 1, 7",
        {{Param, false}}, Owner);
    TCatalog C;
    for (int I = 0; I < R.Rows(); ++I) {
        const int64_t Part = R.Int(I, 0);
        if (Part == 0) {
            C.Rel = {R.Text(I, 4), Q(R.Text(I, 1)) + "." + Q(R.Text(I, 2)), R.Text(I, 3)[0]};
        } else if (Part == 1) {
            C.Columns.push_back({R.Text(I, 1), static_cast<Oid>(R.Int(I, 4)), static_cast<int>(R.Int(I, 5)),
                                 static_cast<int>(R.Int(I, 6))});
        } else {
            C.PrimaryKey.push_back({R.Text(I, 1), static_cast<Oid>(R.Int(I, 4)), -1, static_cast<int>(R.Int(I, 5))});
        }
    }
    return C;
}

// Bytea columns whose first stored value is a picture are graphic fields (a look at the first rows only).
void MarkPictures(TPostgresDataSet::TImpl& Im, TResultColumns& Cols, const TComponent* Owner) {
    for (size_t I = 0; I < Cols.Types.size(); ++I) {
        if (Cols.Types[I] != ftBlob) continue;
        const std::string C = Q(Im.Columns[I]);
        TPGResult R = PGExec(Im.Db,
                             "SELECT " + C + " FROM (SELECT " + C + " FROM " + Im.Table + " LIMIT 100) s WHERE " + C +
                                 " IS NOT NULL LIMIT 1",
                             {}, Owner);
        if (R.Rows() > 0 && LooksLikePicture(Unescaped(R.Text(0, 0)))) Cols.Types[I] = ftGraphic;
    }
}

// The keys of Table in order as one int8[]: the ordered subquery lets the server walk the key's index instead of
// sorting inside the aggregate.
std::string KeysInOrder(const std::string& KeyColumn, const std::string& Table) {
    const std::string K = Q(KeyColumn);
    return "SELECT array_agg(k) FROM (SELECT " + K + "::int8 AS k FROM " + Table + " ORDER BY " + K + ") AS s";
}

// Records read through a temporary copy of SQL's result, numbered in the result's order; the numbers are the
// keys, and the copy's columns c1..cn hold the result's columns by position.
void PlanCopy(TPostgresDataSet::TImpl& Im, const std::string& SQL, const std::vector<Variant>& Params, int Columns,
              const TComponent* Owner) {
    Im.Table = Q(Im.Db->NewStatementName("orv$result"));
    Im.KeyColumn = "orv$key";
    Im.Columns.clear();
    for (int I = 1; I <= Columns; ++I)
        Im.Columns.push_back(std::string("c").append(IntToStr(I)));
    Im.CopySQL = "CREATE TEMP TABLE " + Im.Table + " (" + Q(Im.KeyColumn) + ", " + JoinQuoted(Im.Columns) +
                 ") AS SELECT row_number() OVER (), \"orv$q\".* FROM (\n" + SQL + "\n) AS \"orv$q\"";
    Im.CopyParams = Params;
    Im.MakeCopy(Owner);
    Im.RunSQL = "SELECT min(" + Q(Im.KeyColumn) + "), max(" + Q(Im.KeyColumn) + "), count(*) FROM " + Im.Table;
    Im.KeySQL = KeysInOrder(Im.KeyColumn, Im.Table);
    Im.KeyParams.clear();
    Im.ListSQL.clear();
    Im.WholeTable = true;
    Im.Editable = false;
}

// A table: its columns in order, records in the order of its integer primary key, read and written by it. A
// table without one is read through a copy in primary key (or physical) order and is read-only.
TResultColumns PlanTable(TPostgresDataSet::TImpl& Im, const std::string& Name, const TComponent* Owner) {
    if (Name.empty()) DatabaseError(SNoTableName, Owner);
    // The name as a table on the search path first, then as "schema.table".
    const TCatalog Cat = ReadCatalog(Im.Db,
                                     "c.relkind IN ('r', 'v', 'm', 'p', 'f') AND ((c.relname = $1::text AND "
                                     "pg_table_is_visible(c.oid)) OR n.nspname || '.' || c.relname = $1::text) "
                                     "ORDER BY c.relname = $1::text DESC",
                                     Variant(Name), Owner);
    if (Cat.Rel.Oid.empty()) DatabaseError(Format("Table '%s' not found", Name.c_str()), Owner);
    const TRelation& Rel = Cat.Rel;
    TResultColumns Cols;
    std::vector<std::string> Names;
    for (const auto& C : Cat.Columns) {
        TFieldType T;
        int Size;
        MapType(C.Type, C.TypeMod, T, Size);
        Cols.Add(C.Name, T, Size);
        Names.push_back(C.Name);
    }
    if (Names.empty()) DatabaseError(Format("Table '%s' has no columns", Name.c_str()), Owner);
    const auto Key = Cat.IntegerPrimaryKey();
    if (Key.first.empty()) {
        std::string Order;
        for (const auto& K : Cat.PrimaryKey)
            Order += (Order.empty() ? "" : ", ") + Q(K.Name);
        PlanCopy(Im, "SELECT " + JoinQuoted(Names) + " FROM " + Rel.Qualified + (Order.empty() ? "" : " ORDER BY " + Order),
                 {}, static_cast<int>(Names.size()), Owner);
    } else {
        Im.Table = Rel.Qualified;
        Im.KeyColumn = Key.first;
        Im.Columns = Names;
        Im.FetchShape = Cat.Shape(Names);
        Im.Lazy = true;
        Im.RelOid = Rel.Oid;
        Im.WholeTable = true;
        Im.Editable = Rel.Kind == 'r' || Rel.Kind == 'p';
    }
    MarkPictures(Im, Cols, Owner);
    return Cols;
}

// A keyed query lists through a cursor on a listing connection when that sees what the main connection sees (no
// temporary table of the session is about, other than the datasets' own copies) and the plan cannot repeat a key.
void PlanCursor(TPostgresDataSet::TImpl& Im, const std::string& ListSQL, const std::vector<Variant>& Params,
                const TComponent* Owner) {
    TPGResult Session = RunKept(Im.Db,
                               "SELECT current_setting('search_path'), EXISTS (SELECT 1 FROM pg_class WHERE "
                               "relnamespace = pg_my_temp_schema() AND relname NOT LIKE 'orv$%')",
                               {}, Owner);
    if (Session.Text(0, 1) == "t") return;
    TPGResult Plan;
    try {
        Plan = PGExec(Im.Db, "EXPLAIN (FORMAT JSON) " + ListSQL, PGParams(Params), Owner);
    } catch (const EDatabaseError&) {
        return; // the plain read says why, if it fails too
    }
    double Rows = -1;
    if (Plan.Rows() == 0 || !PlanYieldsRowsOnce(Plan.Text(0, 0), Rows)) return;
    Im.ListSQL = ListSQL;
    Im.SearchPath = Session.Text(0, 0);
    Im.Rows = Rows;
}

// The application's SELECT: columns as the server describes them. Plain columns of one table with a single
// integer primary key, that key among them, are read and written there by it (a keyed query); anything else is
// read through a copy of the result and is read-only.
TResultColumns PlanQuery(TPostgresDataSet::TImpl& Im, std::string SQL, const std::vector<Variant>& Params,
                         const TComponent* Owner) {
    while (!SQL.empty() && (std::isspace(static_cast<unsigned char>(SQL.back())) || SQL.back() == ';'))
        SQL.pop_back();
    if (Trim(SQL).empty() || SkipSpace(SQL, 0) == SQL.size()) DatabaseError(SNoSQL, Owner);
    if (!StartsWithKeyword(SQL, "SELECT") && !StartsWithKeyword(SQL, "WITH") && !StartsWithKeyword(SQL, "VALUES") &&
        !StartsWithKeyword(SQL, "TABLE"))
        DatabaseError(SNoResultSet, Owner);
    // As a subquery the text can only read: a second statement or a data-modifying WITH is refused by the server.
    // The server counts the parameters the text uses (and types them) on its own. The unnamed statement needs
    // no deallocating: the next one replaces it.
    TPGResult D = PGPrepare(Im.Db, "", "SELECT * FROM (\n" + SQL + "\n) AS \"orv$q\"", 0, Owner);
    if (PQnparams(D.Get()) != static_cast<int>(Params.size()))
        DatabaseError(Format("The SQL text has %d parameters, %d values were given", PQnparams(D.Get()),
                             static_cast<int>(Params.size())),
                      Owner);
    const int N = D.Columns();
    if (N == 0) DatabaseError(SNoResultSet, Owner);
    TResultColumns Cols;
    Oid Origin = PQftable(D.Get(), 0);
    bool Single = Origin != InvalidOid;
    for (int I = 0; I < N; ++I) {
        TFieldType T;
        int Size;
        MapType(PQftype(D.Get(), I), PQfmod(D.Get(), I), T, Size);
        Cols.Add(PQfname(D.Get(), I), T, Size);
        if (PQftable(D.Get(), I) != Origin || PQftablecol(D.Get(), I) <= 0) Single = false;
    }
    std::pair<std::string, int> Key{"", 0};
    TCatalog Cat;
    if (Single) {
        Cat = ReadCatalog(Im.Db, "c.oid = $1::oid", Variant(std::to_string(Origin)), Owner);
        if (Cat.Rel.Kind == 'r' || Cat.Rel.Kind == 'p') Key = Cat.IntegerPrimaryKey();
    }
    const TRelation& Rel = Cat.Rel;
    // The result column that is the key, listed once under a name of its own.
    int KeyAt = -1;
    for (int I = 0; I < N && !Key.first.empty(); ++I) {
        if (PQftablecol(D.Get(), I) != Key.second) continue;
        int SameName = 0;
        for (int J = 0; J < N; ++J)
            SameName += std::strcmp(PQfname(D.Get(), I), PQfname(D.Get(), J)) == 0;
        if (SameName == 1) KeyAt = I;
        break;
    }
    if (KeyAt >= 0) {
        std::unordered_map<int64_t, std::string> ByNumber;
        for (const auto& C : Cat.Columns)
            ByNumber[C.Number] = C.Name;
        Im.Table = Rel.Qualified;
        Im.KeyColumn = Key.first;
        Im.Columns.clear();
        for (int I = 0; I < N; ++I)
            Im.Columns.push_back(ByNumber[PQftablecol(D.Get(), I)]);
        Im.FetchShape = Cat.Shape(Im.Columns);
        Im.KeySQL = "SELECT array_agg(\"orv$q\"." + Q(PQfname(D.Get(), KeyAt)) + "::int8) FROM (\n" + SQL +
                    "\n) AS \"orv$q\"";
        Im.KeyParams = Params;
        Im.WholeTable = false;
        Im.Editable = true;
        PlanCursor(Im, "SELECT \"orv$q\"." + Q(PQfname(D.Get(), KeyAt)) + "::int8 FROM (\n" + SQL + "\n) AS \"orv$q\"",
                   Params, Owner);
    } else {
        PlanCopy(Im, SQL, Params, N, Owner);
    }
    // Kept for a second plan: a keyed result whose key repeats (a join through a subquery) is copied after all.
    Im.CopySQL = Im.Copied ? Im.CopySQL : SQL;
    Im.CopyParams = Params;
    MarkPictures(Im, Cols, Owner);
    return Cols;
}

} // namespace

void TPostgresDataSet::InternalOpen() {
    TImpl& Im = *FImpl;
    Im = TImpl();
    Im.DataSet = this;
    Im.Listing.SetOwner(this);
    Im.Db = Connection();
    const std::string Table = TableNameForEditing();
    TFailureGuard Undo([&] {
        Im.Listing.Clear();
        Im.Unprepare();
        Im.DropCopy();
    });
    TResultColumns Cols = Table.empty() ? PlanQuery(Im, ResultSQL(), ResultParams(), this) : PlanTable(Im, Table, this);
    if (Im.Lazy) {
        // Only the key's range now: the window lists what it shows.
        Im.LoadKeys(this);
    } else {
        // The keys come in one request, whose length is not known before it ends: the watcher hears when it
        // starts (and may still stop the open then) and when the count is known. A cursor lists what the window
        // shows.
        const bool ByCursor = !Im.ListSQL.empty() && !InTransaction(Im.Db);
        if (!ByCursor && DoProgress(pkCountRecords, 0, 0)) Abort();
        Im.LoadKeys(this);
        if (Im.Complete()) {
            if (!Im.Copied && Im.Listing.Keys().HasDuplicates()) {
                const std::string SQL = Im.CopySQL;
                PlanCopy(Im, SQL, Im.CopyParams, static_cast<int>(Cols.Names.size()), this);
                Im.LoadKeys(this);
            }
            DoProgress(pkCountRecords, Im.Listed(), Im.Listed());
        }
    }
    Im.Types = Cols.Types;
    TFieldDefs* Defs = GetFieldDefs();
    Defs->Clear();
    for (size_t I = 0; I < Cols.Names.size(); ++I)
        Defs->Add(Cols.Names[I], Cols.Types[I], Cols.Sizes[I])->SetReadOnly(!Im.Editable);
    Im.PrepareFetch(this);
}

void TPostgresDataSet::InternalClose() {
    FImpl->Listing.Clear();
    FImpl->Unprepare();
    FImpl->DropCopy();
}

void TPostgresDataSet::InternalRefresh() {
    TImpl& Im = *FImpl;
    if (Im.Copied) {
        // The copy is made again from the result's source.
        Im.Unprepare();
        Im.DropCopy();
        Im.MakeCopy(this);
        Im.PrepareFetch(this);
    }
    Im.LoadKeys(this);
}

void TPostgresDataSet::CompleteListing() {
    // Only a cursor holds anything on the server between slices.
    if (GetActive() && FImpl->ByCursor()) FImpl->Finish();
}

void TPostgresDataSet::InternalCheckConsistency() const {
    FImpl->Listing.CheckConsistency();
}

TKeyListing* TPostgresDataSet::InternalKeyListing() const {
    return &FImpl->Listing;
}

bool TPostgresDataSet::GetListingStopped() const {
    return GetActive() && FImpl->Listing.Stopped();
}

int TPostgresDataSet::InternalRecordCount() const {
    FImpl->Finish();
    return FImpl->Listing.Count();
}

int TPostgresDataSet::InternalRecordCountUpTo(int Limit) const {
    return FImpl->CountUpTo(Limit);
}

bool TPostgresDataSet::InternalCountKnown() const {
    return FImpl->Complete();
}

int TPostgresDataSet::InternalEstimatedCount() const {
    return FImpl->Estimate();
}

bool TPostgresDataSet::InternalContinueWork(int BudgetMs) {
    return FImpl->Continue(std::chrono::milliseconds(std::max(0, BudgetMs)));
}

bool PGListingLastKeys(TPostgresDataSet::TImpl& Impl, int Skip, int64_t Before, int Count, std::vector<int64_t>& Into) {
    TKeySource* Source = Impl.Listing.Source();
    return Source && Source->LastKeys(Skip, Before, Count, Into);
}

int64_t TPostgresDataSet::InternalGetKey(int Index) const {
    return FImpl->KeyAt(Index);
}

int TPostgresDataSet::InternalFindKey(int64_t Key) const {
    return FImpl->Find(Key);
}

int TPostgresDataSet::InternalFindListedKey(int64_t Key) const {
    return FImpl->Listing.FindListed(Key);
}

bool TPostgresDataSet::InternalCanModify() const {
    return FImpl->Editable;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

void TPostgresDataSet::InternalFetch(int First, int Count, TRecBuf* Buffers) {
    TImpl& Im = *FImpl;
    const int Cols = LeafDefCount();
    std::vector<int64_t> Batch;
    std::unordered_map<int64_t, int> At;
    for (int Done = 0; Done < Count; Done += kBatch) {
        const int N = std::min(kBatch, Count - Done);
        Batch.resize(static_cast<size_t>(N));
        At.clear();
        for (int K = 0; K < N; ++K) {
            TRecBuf& B = Buffers[Done + K];
            B.Key = Im.KeyAt(First + Done + K);
            B.Values.assign(static_cast<size_t>(Cols), Variant());
            Batch[static_cast<size_t>(K)] = B.Key;
            At.emplace(B.Key, Done + K);
        }
        const std::vector<TPGParam> Keys{{Variant(PGInt8ArrayText(Batch.data(), N)), false}};
        TPGResult R = ExecKept(Im.Db, Im.FetchName, Im.FetchKey(), Im.FetchSQL, 1, Keys, this);
        // Rows come back in any order; each is placed by its key.
        for (int Row = 0; Row < R.Rows(); ++Row) {
            auto It = At.find(R.Int(Row, 0));
            if (It == At.end()) continue;
            auto& V = Buffers[It->second].Values;
            for (int C = 0; C < Cols && C + 1 < R.Columns(); ++C)
                if (!R.IsNull(Row, C + 1))
                    V[static_cast<size_t>(C)] = FromText(R.Text(Row, C + 1), Im.Types[static_cast<size_t>(C)]);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Searching

int TPostgresDataSet::InternalLocate(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                                     TLocateOptions Options) {
    TImpl& Im = *FImpl;
    for (TField* F : Fields) {
        const int Slot = F->GetFieldNo() - 1;
        if (F->GetFieldKind() != fkData || Slot < 0 || Slot >= static_cast<int>(Im.Columns.size()))
            return TDataSet::InternalLocate(Fields, Values, Options);
    }
    std::string Where;
    std::vector<TPGParam> Params;
    for (size_t I = 0; I < Fields.size(); ++I) {
        const auto Slot = static_cast<size_t>(Fields[I]->GetFieldNo() - 1);
        const std::string C = Q(Im.Columns[Slot]);
        const TFieldType T = Im.Types[Slot];
        Where += Where.empty() ? "" : " AND ";
        if (Values[I].IsNull()) {
            Where += C + " IS NULL";
            continue;
        }
        Params.push_back(ToParam(Values[I], T));
        const std::string P = "$" + IntToStr(static_cast<int64_t>(Params.size()));
        const bool Text = T == ftString || T == ftMemo || T == ftWideString;
        if (!Text) {
            Where += C + " = " + P;
            continue;
        }
        const bool Fold = Options.Contains(loCaseInsensitive);
        const std::string Column = Fold ? "lower(" + C + "::text)" : C + "::text";
        const std::string Value = Fold ? "lower(" + P + "::text)" : P + "::text";
        if (Options.Contains(loPartialKey))
            Where += "left(" + Column + ", char_length(" + P + "::text)) = " + Value;
        else
            Where += Column + " = " + Value;
    }
    const std::string K = Q(Im.KeyColumn);
    // Where the table holds exactly the records in key order, the first match by key is the answer.
    const bool First = Im.WholeTable && Im.Listing.Keys().Ascending();
    TPGResult R = PGExec(Im.Db,
                         "SELECT " + K + "::int8 FROM " + Im.Table + " WHERE " + Where +
                             (First ? " ORDER BY " + K + " LIMIT 1" : ""),
                         Params, this);
    if (Im.ByCursor()) {
        // The first match in the query's order: the listed keys are searched, then each slice as it comes.
        std::unordered_set<int64_t> Matches;
        for (int Row = 0; Row < R.Rows(); ++Row)
            Matches.insert(R.Int(Row, 0));
        for (int I = 0, Waits = 0; !Matches.empty(); ++I) {
            while (I >= Im.Listed() && !Im.Complete()) {
                Im.CountUpTo(Im.Listed() + kWaitSlice);
                if (++Waits > 1 && DoProgress(pkCountRecords, Im.Listed(), Im.Estimate())) Abort();
            }
            if (I >= Im.Listed()) break;
            if (Matches.count(Im.KeyAt(I))) return I;
        }
        return -1;
    }
    int Best = -1;
    for (int Row = 0; Row < R.Rows(); ++Row) {
        const int Index = Im.Find(R.Int(Row, 0));
        if (Index >= 0 && (Best < 0 || Index < Best)) Best = Index;
    }
    return Best;
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

void TPostgresDataSet::InternalEdit() {
    if (!FImpl->Editable) DatabaseError(SDataSetReadOnly, this);
}

std::vector<int> TPostgresDataSet::StoredColumns() const {
    std::vector<int> Cols;
    for (size_t I = 0; I < FImpl->Columns.size(); ++I)
        if (!FImpl->Columns[I].empty()) Cols.push_back(static_cast<int>(I));
    return Cols;
}

// The row is read as the fields read it (FromText), so a value the server spells another way is no change, and it
// is locked for the rest of the write's transaction, so no other writer comes between the check and the write.
void TPostgresDataSet::CheckStoredRow(const TRecBuf& Expected, const std::vector<int>& Cols) {
    TImpl& Im = *FImpl;
    if (Cols.empty()) return;
    std::string Names;
    for (size_t I = 0; I < Cols.size(); ++I)
        Names += (I ? ", " : "") + Q(Im.Columns[static_cast<size_t>(Cols[I])]);
    TPGResult R = PGExec(Im.Db, "SELECT " + Names + " FROM " + Im.Table + " WHERE " + Q(Im.KeyColumn) +
                                    " = $1 FOR UPDATE", {{Variant(Expected.Key), false}}, this);
    if (R.Rows() == 0) RaiseChangedByOther(true);
    for (size_t I = 0; I < Cols.size(); ++I) {
        const size_t C = static_cast<size_t>(Cols[I]);
        const int Col = static_cast<int>(I);
        const Variant Now = R.IsNull(0, Col) ? Variant() : FromText(R.Text(0, Col), Im.Types[C]);
        if (C >= Expected.Values.size() || !(Now == Expected.Values[C])) RaiseChangedByOther(false);
    }
}

int TPostgresDataSet::InternalPost(TRecBuf& Buffer, const std::vector<bool>& Changed, bool Inserting,
                                   int InsertIndex) {
    TImpl& Im = *FImpl;
    if (!Im.Editable) DatabaseError(SDataSetReadOnly, this);
    // A query's keys are exact before its data change: the listing sees the rows as they were at open.
    CompleteListing();
    std::vector<int> Cols;
    for (size_t I = 0; I < Im.Columns.size() && I < Changed.size(); ++I)
        if (Changed[I] && !Im.Columns[I].empty()) Cols.push_back(static_cast<int>(I));
    std::vector<TPGParam> Params;
    for (int C : Cols)
        Params.push_back(ToParam(Buffer.Values[static_cast<size_t>(C)], Im.Types[static_cast<size_t>(C)]));
    const std::string K = Q(Im.KeyColumn);
    if (Inserting) {
        std::string Names, Marks;
        for (size_t I = 0; I < Cols.size(); ++I) {
            Names += (I ? ", " : "") + Q(Im.Columns[static_cast<size_t>(Cols[I])]);
            Marks += (I ? ", $" : "$") + IntToStr(static_cast<int64_t>(I + 1));
        }
        int64_t Key = 0;
        int Listed = -1;
        // A key in the span of the table still to list is listed there, in key order, rather than twice; it is
        // listed before the write commits, so that a listing that fails writes nothing.
        try {
            WriteAsOne(
                Im.Db, this, !Im.Complete(),
                [&] {
                    TPGResult R = PGExec(Im.Db,
                                         "INSERT INTO " + Im.Table +
                                             (Cols.empty() ? " DEFAULT VALUES"
                                                           : " (" + Names + ") VALUES (" + Marks + ")") +
                                             " RETURNING " + K + "::int8",
                                         Params, this);
                    if (R.Rows() != 1) DatabaseError(SRecordNotFound, this);
                    Key = R.Int(0, 0);
                },
                [&] {
                    if (Im.Listing.WillList(Key)) Listed = Im.Find(Key);
                });
        } catch (...) {
            if (Listed >= 0) Im.Listing.Erase(Listed); // the commit failed: the row is not there
            throw;
        }
        Buffer.Key = Key;
        if (Listed >= 0) return Listed;
        // Records: those listed, or up to the end of the last records read from the end.
        const int Records = Im.Listing.HasTail() ? Im.Listing.TailAt() + Im.Listing.TailCount() : Im.Listed();
        const int Index = std::clamp(InsertIndex, 0, Records);
        Im.Listing.Insert(Index, Key);
        return Index;
    }
    // A record that gets a new key keeps its place: the listing must not meet that key again.
    const int KeySlot = Im.ColumnIndex(Im.KeyColumn);
    if (KeySlot >= 0 && std::find(Cols.begin(), Cols.end(), KeySlot) != Cols.end()) Im.Finish();
    const int Index = Im.Find(Buffer.Key);
    if (Index < 0) DatabaseError(SRecordNotFound, this);
    if (Cols.empty()) return Index;
    std::string Set;
    for (size_t I = 0; I < Cols.size(); ++I)
        Set += (I ? ", " : "") + Q(Im.Columns[static_cast<size_t>(Cols[I])]) + " = $" + IntToStr(static_cast<int64_t>(I + 1));
    Params.push_back({Variant(Buffer.Key), false});
    // The key comes back from the statement: writing the key column gives the record a new key, which the key
    // list and the bookmark must follow.
    int64_t Key = Buffer.Key;
    // One transaction (or savepoint) for the check that nobody changed the written columns since they were read
    // and the write.
    WriteAsOne(Im.Db, this, true, [&] {
        CheckStoredRow(EditOriginal(), Cols);
        TPGResult R = PGExec(Im.Db,
                             "UPDATE " + Im.Table + " SET " + Set + " WHERE " + K + " = $" +
                                 IntToStr(static_cast<int64_t>(Params.size())) + " RETURNING " + K + "::int8",
                             Params, this);
        if (R.Rows() == 0) RaiseChangedByOther(true);
        Key = R.Int(0, 0);
    }, [] {});
    if (Key != Buffer.Key) {
        Im.Listing.Replace(Index, Key);
        Buffer.Key = Key;
    }
    return Index;
}

void TPostgresDataSet::InternalDelete(int Index) {
    TImpl& Im = *FImpl;
    if (!Im.Editable) DatabaseError(SDataSetReadOnly, this);
    CompleteListing();
    WriteAsOne(Im.Db, this, true, [&] {
        CheckStoredRow(CurrentBuffer(), StoredColumns());
        TPGResult R = PGExec(Im.Db, "DELETE FROM " + Im.Table + " WHERE " + Q(Im.KeyColumn) + " = $1",
                             {{Variant(Im.KeyAt(Index)), false}}, this);
        if (R.Changed() == 0) RaiseChangedByOther(true);
    }, [] {});
    Im.Listing.Erase(Index);
}

// ---------------------------------------------------------------------------------------------------------------
// Tables and queries

TPostgresTable::TPostgresTable(TComponent* AOwner) : TPostgresDataSet(AOwner) {}

void TPostgresTable::SetTableName(const std::string& Value) {
    if (Value == FTableName) return;
    if (GetActive()) DatabaseError(SDataSetOpen, this);
    FTableName = Value;
    FSortSQL.reset();
    if (GetDefaultFields() || GetFields()->Count() == 0) GetFieldDefs()->Clear();
}

TStrings* TPostgresTable::SortSQL() {
    if (FTableName.empty()) DatabaseError(SNoTableName, this);
    if (!FSortSQL) {
        // "schema.table" or a table's own name, as the table is looked up.
        const size_t Dot = FTableName.find('.');
        const std::string From =
            Dot == std::string::npos ? Q(FTableName) : Q(FTableName.substr(0, Dot)) + "." + Q(FTableName.substr(Dot + 1));
        FSortSQL = std::make_unique<TStringList>();
        FSortSQL->SetText("SELECT * FROM " + From);
    }
    return FSortSQL.get();
}

std::string TPostgresTable::ResultSQL() const {
    return FSortSQL ? FSortSQL->GetText() : std::string();
}

TPostgresQuery::TPostgresQuery(TComponent* AOwner) : TPostgresDataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
    // A new text closes the query; Open runs it.
    FSQL->OnChange = [this](TObject*) {
        if (GetActive()) Close();
    };
}

TPostgresQuery::~TPostgresQuery() {
    Destroying();
    Close();
    FSQL->OnChange = nullptr;
}

void TPostgresQuery::SetSQL(TStrings* Value) {
    if (Value) FSQL->Assign(Value);
}

std::string TPostgresQuery::GetSQLText() const {
    return FSQL->GetText();
}

void TPostgresQuery::SetSQLText(const std::string& Value) {
    FSQL->SetText(Value);
}

std::string TPostgresQuery::ResultSQL() const {
    return FSQL->GetText();
}

} // namespace host
