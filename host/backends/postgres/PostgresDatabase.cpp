// TPostgresDatabase and the libpq plumbing: connecting with the password kept out of every message, bound
// parameters, results, transactions, errors.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/backends/postgres/PostgresResult_p.h"
#include "host/backends/postgres/PostgresWait_p.h"

namespace host {

namespace {

PGconn* Conn(const TPostgresDatabase* D) {
    return static_cast<PGconn*>(D->Handle());
}

const char* const SMasked = "********";

bool IsURI(const std::string& S) {
    return S.rfind("postgresql://", 0) == 0 || S.rfind("postgres://", 0) == 0;
}

// The [Begin, End) ranges of every password value in a connection string: the "password" key word's value, or in
// a URI the user info after ':' and a "password" query parameter.
std::vector<std::pair<size_t, size_t>> PasswordRanges(const std::string& S) {
    std::vector<std::pair<size_t, size_t>> Ranges;
    if (IsURI(S)) {
        const size_t Start = S.find("://") + 3;
        const size_t AuthorityEnd = std::min(S.find('/', Start), S.find('?', Start));
        const size_t At = S.rfind('@', AuthorityEnd == std::string::npos ? std::string::npos : AuthorityEnd - 1);
        if (At != std::string::npos && At >= Start) {
            const size_t Colon = S.find(':', Start);
            if (Colon != std::string::npos && Colon < At) Ranges.push_back({Colon + 1, At});
        }
        size_t Query = S.find('?', Start);
        while (Query != std::string::npos) {
            const size_t KeyStart = Query + 1;
            const size_t Next = S.find('&', KeyStart);
            const size_t Eq = S.find('=', KeyStart);
            if (Eq != std::string::npos && (Next == std::string::npos || Eq < Next) &&
                S.compare(KeyStart, Eq - KeyStart, "password") == 0)
                Ranges.push_back({Eq + 1, Next == std::string::npos ? S.size() : Next});
            Query = Next;
        }
        return Ranges;
    }
    // key = value pairs; values are plain words or single-quoted with backslash escapes.
    size_t I = 0;
    auto SkipBlanks = [&] {
        while (I < S.size() && std::isspace(static_cast<unsigned char>(S[I])))
            ++I;
    };
    while (I < S.size()) {
        SkipBlanks();
        const size_t KeyStart = I;
        while (I < S.size() && S[I] != '=' && !std::isspace(static_cast<unsigned char>(S[I])))
            ++I;
        const std::string Key = S.substr(KeyStart, I - KeyStart);
        SkipBlanks();
        if (I < S.size() && S[I] == '=') ++I;
        SkipBlanks();
        const size_t ValueStart = I;
        if (I < S.size() && S[I] == '\'') {
            ++I;
            while (I < S.size() && S[I] != '\'') {
                if (S[I] == '\\' && I + 1 < S.size()) ++I;
                ++I;
            }
            if (I < S.size()) ++I;
        } else {
            while (I < S.size() && !std::isspace(static_cast<unsigned char>(S[I]))) {
                if (S[I] == '\\' && I + 1 < S.size()) ++I;
                ++I;
            }
        }
        if (Key == "password" && I > ValueStart) Ranges.push_back({ValueStart, I});
        if (I == KeyStart) ++I; // never stall on a stray character
    }
    return Ranges;
}

// Message with every password text of ConnectionString blanked out (libpq quotes pieces of a bad string).
std::string Scrub(std::string Message, const std::string& ConnectionString) {
    for (const auto& R : PasswordRanges(ConnectionString)) {
        std::string Secret = ConnectionString.substr(R.first, R.second - R.first);
        if (Secret.size() >= 2 && Secret.front() == '\'' && Secret.back() == '\'')
            Secret = Secret.substr(1, Secret.size() - 2);
        if (Secret.empty()) continue;
        for (size_t P = Message.find(Secret); P != std::string::npos; P = Message.find(Secret, P + 1))
            Message.replace(P, Secret.size(), SMasked);
    }
    return Message;
}

std::string TrimMessage(std::string S) {
    while (!S.empty() && (S.back() == '\n' || S.back() == ' '))
        S.pop_back();
    return S;
}

void IgnoreNotice(void*, const char*) {}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Results and parameters

int64_t TPGResult::Int(int Row, int Col) const {
    return std::strtoll(PQgetvalue(FResult.get(), Row, Col), nullptr, 10);
}

int TPGResult::Changed() const {
    const char* N = FResult ? PQcmdTuples(FResult.get()) : "";
    return N && *N ? std::atoi(N) : 0;
}

std::string PGErrorText(const PGresult* Result, const PGconn* Conn) {
    const char* Primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!Primary) return TrimMessage(Result ? PQresultErrorMessage(Result) : PQerrorMessage(Conn));
    std::string Text = Primary;
    if (const char* Detail = PQresultErrorField(Result, PG_DIAG_MESSAGE_DETAIL)) Text += " (" + std::string(Detail) + ")";
    if (const char* Hint = PQresultErrorField(Result, PG_DIAG_MESSAGE_HINT)) Text += " Hint: " + std::string(Hint);
    return Text;
}

std::vector<TPGParam> PGParams(const std::vector<Variant>& Values) {
    std::vector<TPGParam> P;
    P.reserve(Values.size());
    for (const Variant& V : Values)
        P.push_back({V, false});
    return P;
}

std::string PGInt8ArrayText(const int64_t* Keys, int Count) {
    std::string S = "{";
    for (int I = 0; I < Count; ++I) {
        if (I) S += ',';
        S += std::to_string(Keys[I]);
    }
    return S + "}";
}

namespace {

// Whether S is UTF-8 text the server can take as such (no NUL bytes, which no text value holds).
bool IsUTF8(const std::string& S) {
    for (size_t I = 0; I < S.size();) {
        const auto C = static_cast<unsigned char>(S[I]);
        const size_t Extra = C < 0x80 ? 0 : (C & 0xE0) == 0xC0 ? 1 : (C & 0xF0) == 0xE0 ? 2 : (C & 0xF8) == 0xF0 ? 3 : 4;
        if (C == 0 || Extra > 3 || I + Extra >= S.size() + (Extra ? 0 : 1)) return false;
        for (size_t K = 1; K <= Extra; ++K)
            if ((static_cast<unsigned char>(S[I + K]) & 0xC0) != 0x80) return false;
        I += Extra + 1;
    }
    return true;
}

// The texts, lengths and formats libpq takes for Params (texts live in Storage).
struct TBoundParams {
    std::vector<std::string> Storage;
    std::vector<const char*> Values;
    std::vector<int> Lengths, Formats;
    std::vector<Oid> Types;

    explicit TBoundParams(const std::vector<TPGParam>& Params) {
        Storage.resize(Params.size());
        for (size_t I = 0; I < Params.size(); ++I) {
            const Variant& V = Params[I].Value;
            switch (V.VarType()) {
            case varBoolean:
                Storage[I] = V.AsBoolean() ? "true" : "false";
                break;
            case varDouble:
                Storage[I] = FloatToStr(V.AsDouble());
                break;
            default:
                Storage[I] = V.AsString();
                break;
            }
        }
        for (size_t I = 0; I < Params.size(); ++I) {
            const bool Null = Params[I].Value.IsNull();
            Values.push_back(Null ? nullptr : Storage[I].data());
            Lengths.push_back(static_cast<int>(Storage[I].size()));
            // Bytes that are no UTF-8 text go in binary form, which a bytea parameter takes as they are.
            Formats.push_back(!Null && (Params[I].Blob || !IsUTF8(Storage[I])) ? 1 : 0);
            Types.push_back(Params[I].Blob ? pgoid::Bytea : 0);
        }
    }
};

// The wait for an answer on Db's connections: the server's statement timeout and a moment for its error to come
// back (0: no bound).
int WaitBound(const TPostgresDatabase* Db) {
    const int T = Db->GetStatementTimeout();
    return T > 0 ? T + 1000 : 0;
}

// Sends a request with Send on C and waits for its result within Db's bound; a server that has not answered by
// then is given up (C is closed) with an error that says so. nullptr when the request could not be sent.
template <typename S> PGresult* Request(TPostgresDatabase* Db, PGconn* C, const TComponent* Owner, S&& Send) {
    if (!Send()) return nullptr;
    bool TimedOut = false;
    PGresult* R = PGAwait(C, WaitBound(Db), TimedOut);
    if (TimedOut)
        DatabaseError(Format("The server did not answer within %.1f s: gave up the connection to %s",
                             WaitBound(Db) / 1000.0, PGServerName(C).c_str()),
                      Owner);
    return R;
}

} // namespace

void PGQuietly(TPostgresDatabase* Db, void* Handle, const std::string& SQL) {
    auto* C = static_cast<PGconn*>(Handle);
    if (!C || PQstatus(C) != CONNECTION_OK) return;
    try {
        PQclear(Request(Db, C, nullptr, [&] { return PQsendQuery(C, SQL.c_str()); }));
    } catch (const EDatabaseError&) {
    }
}

namespace {

// libpq's text about a connection that is gone, as one line that names the connection.
[[noreturn]] void LostConnection(TPostgresDatabase* Db, PGconn* C, const std::string& Why, const TComponent* Owner) {
    DatabaseError("Lost the connection to " + PGServerName(C) + ": " +
                      PGOneLine(Scrub(Why, Db->GetConnectionString())),
                  Owner);
}

TPGResult Checked(PGresult* R, TPostgresDatabase* Db, const TComponent* Owner, PGconn* On = nullptr) {
    TPGResult Result(R);
    const ExecStatusType S = R ? PQresultStatus(R) : PGRES_FATAL_ERROR;
    if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) {
        PGconn* C = On ? On : Conn(Db);
        if (C && PQstatus(C) == CONNECTION_BAD) LostConnection(Db, C, PGErrorText(R, C), Owner);
        DatabaseError(Scrub(PGErrorText(R, C), Db->GetConnectionString()), Owner);
    }
    return Result;
}

void PrepareSession(TPostgresDatabase* Db, PGconn* C, const TComponent* Owner);

void CheckConnected(TPostgresDatabase* Db, const TComponent* Owner) {
    if (!Db || !Db->Handle()) DatabaseError(SNoDatabase, Owner);
    if (PQstatus(Conn(Db)) != CONNECTION_OK) {
        // The application's transaction went with the session: a new session must not run its remaining
        // statements on their own (they would be written while the earlier ones were not).
        if (Db->GetInTransaction())
            LostConnection(Db, Conn(Db), "the transaction was rolled back; end it (Rollback) and run it again",
                           Owner);
        // A dropped connection is tried once more before the statement is given up.
        PQreset(Conn(Db));
        Db->ForgetStatements(); // a new session has none of the old one's
        if (PQstatus(Conn(Db)) != CONNECTION_OK)
            LostConnection(Db, Conn(Db), "could not connect again: " + TrimMessage(PQerrorMessage(Conn(Db))), Owner);
        PrepareSession(Db, Conn(Db), Owner);
    }
}

} // namespace

TPGResult PGExec(TPostgresDatabase* Db, const std::string& SQL, const std::vector<TPGParam>& Params,
                 const TComponent* Owner, bool BinaryResult) {
    CheckConnected(Db, Owner);
    TBoundParams B(Params);
    PGconn* C = Conn(Db);
    return Checked(Request(Db, C, Owner,
                           [&] {
                               return PQsendQueryParams(C, SQL.c_str(), static_cast<int>(Params.size()),
                                                        B.Types.data(), B.Values.data(), B.Lengths.data(),
                                                        B.Formats.data(), BinaryResult ? 1 : 0);
                           }),
                   Db, Owner);
}

TPGResult PGExecOn(void* Handle, TPostgresDatabase* Db, const std::string& SQL, const std::vector<TPGParam>& Params,
                   const TComponent* Owner, bool BinaryResult) {
    auto* C = static_cast<PGconn*>(Handle);
    if (!C || PQstatus(C) != CONNECTION_OK)
        LostConnection(Db, C, C ? PQerrorMessage(C) : "no connection", Owner);
    // Without parameters the simple protocol runs every statement of the text.
    if (Params.empty() && !BinaryResult)
        return Checked(Request(Db, C, Owner, [&] { return PQsendQuery(C, SQL.c_str()); }), Db, Owner, C);
    TBoundParams B(Params);
    return Checked(Request(Db, C, Owner,
                           [&] {
                               return PQsendQueryParams(C, SQL.c_str(), static_cast<int>(Params.size()),
                                                        B.Types.data(), B.Values.data(), B.Lengths.data(),
                                                        B.Formats.data(), BinaryResult ? 1 : 0);
                           }),
                   Db, Owner, C);
}

TPGResult PGExecPrepared(TPostgresDatabase* Db, const std::string& Name, const std::vector<TPGParam>& Params,
                         const TComponent* Owner, bool* Stale) {
    CheckConnected(Db, Owner);
    TBoundParams B(Params);
    PGconn* C = Conn(Db);
    PGresult* R = Request(Db, C, Owner, [&] {
        return PQsendQueryPrepared(C, Name.c_str(), static_cast<int>(Params.size()), B.Values.data(),
                                   B.Lengths.data(), B.Formats.data(), 0);
    });
    if (Stale) {
        // 26000: the session lost the statement; 0A000: its result no longer has the shape it was prepared with.
        const char* State = R ? PQresultErrorField(R, PG_DIAG_SQLSTATE) : nullptr;
        *Stale = State && (std::strcmp(State, "26000") == 0 || std::strcmp(State, "0A000") == 0);
    }
    return Checked(R, Db, Owner);
}

TPGResult PGPrepare(TPostgresDatabase* Db, const std::string& Name, const std::string& SQL, int ParamCount,
                    const TComponent* Owner) {
    CheckConnected(Db, Owner);
    PGconn* C = Conn(Db);
    Checked(Request(Db, C, Owner, [&] { return PQsendPrepare(C, Name.c_str(), SQL.c_str(), ParamCount, nullptr); }),
            Db, Owner);
    return Checked(Request(Db, C, Owner, [&] { return PQsendDescribePrepared(C, Name.c_str()); }), Db, Owner);
}

// ---------------------------------------------------------------------------------------------------------------
// Connections

TPostgresDatabase::TPostgresDatabase(TComponent* AOwner) : TComponent(AOwner) {}

TPostgresDatabase::~TPostgresDatabase() {
    Destroying();
    try {
        Close();
    } catch (...) {
    }
}

void TPostgresDatabase::SetConnectionString(const std::string& Value) {
    if (Value == FConnectionString) return;
    if (FHandle) DatabaseError(SDataSetOpen, this);
    FConnectionString = Value;
}

std::string TPostgresDatabase::MaskPassword(const std::string& ConnectionString) {
    std::string S = ConnectionString;
    auto Ranges = PasswordRanges(S);
    // Replaced from the back, so the earlier ranges stay where they are.
    for (auto R = Ranges.rbegin(); R != Ranges.rend(); ++R)
        S.replace(R->first, R->second - R->first, SMasked);
    return S;
}

std::string TPostgresDatabase::GetDisplayConnection() const {
    return FConnectionString.empty() ? std::string("(libpq defaults)") : MaskPassword(FConnectionString);
}

namespace {

// A new connection with the forms the backend parses. EDatabaseError (masked, as said by Owner) on failure.
PGconn* Connect(TPostgresDatabase* Db, const TComponent* Owner) {
    const std::string& Settings = Db->GetConnectionString();
    // With a bound, connecting waits no longer either (libpq counts whole seconds, 2 at least); a connect_timeout
    // of the string's own comes after and wins.
    const std::string ConnectTimeout = std::to_string(std::max(2, (WaitBound(Db) + 999) / 1000));
    const char* Keys[] = {"connect_timeout", "dbname", nullptr};
    const char* Values[] = {ConnectTimeout.c_str(), Settings.c_str(), nullptr};
    PGconn* C = WaitBound(Db) > 0 ? PQconnectdbParams(Keys, Values, 1) : PQconnectdb(Settings.c_str());
    if (!C) DatabaseError("Out of memory while connecting", Owner);
    if (PQstatus(C) != CONNECTION_OK) {
        const std::string Message = Scrub(TrimMessage(PQerrorMessage(C)), Settings);
        PQfinish(C);
        DatabaseError(Message + " (connecting with " + Db->GetDisplayConnection() + ")", Owner);
    }
    PQsetNoticeProcessor(C, IgnoreNotice, nullptr);
    TFailureGuard Drop([&] { PQfinish(C); });
    PrepareSession(Db, C, Owner);
    return C;
}

// The settings of a new session (a connection made or made again). EDatabaseError when the server refuses them.
void PrepareSession(TPostgresDatabase* Db, PGconn* C, const TComponent* Owner) {
    // Requests are sent without blocking and waited for within the bound (see PGAwait).
    if (WaitBound(Db) > 0) PQsetnonblocking(C, 1);
    // Values are read as text: fix the forms the backend parses, whatever the server's defaults are. The
    // statement timeout makes the server end what runs too long itself, with its own message.
    std::string SQL = "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET extra_float_digits = 3";
    if (Db->GetStatementTimeout() > 0) SQL += "; SET statement_timeout = " + std::to_string(Db->GetStatementTimeout());
    TPGResult R(Request(Db, C, Owner, [&] { return PQsendQuery(C, SQL.c_str()); }));
    if (!R.Get() || PQresultStatus(R.Get()) != PGRES_COMMAND_OK)
        DatabaseError(Scrub(PGOneLine(PGErrorText(R.Get(), C)), Db->GetConnectionString()), Owner);
}

// Whether a statement text cannot wait for the locks a listing holds (a read's share lock on its table): plain
// reads, writes and transaction control, one statement. Anything else (DDL, TRUNCATE, LOCK, VACUUM, DO, CALL,
// several statements) may, and runs after the listings are done.
bool LeavesListingsAlone(const std::string& SQL) {
    size_t I = 0;
    while (I < SQL.size() && (std::isspace(static_cast<unsigned char>(SQL[I])) || SQL[I] == '(')) ++I;
    size_t End = I;
    while (End < SQL.size() && std::isalpha(static_cast<unsigned char>(SQL[End]))) ++End;
    std::string Word = SQL.substr(I, End - I);
    for (char& C : Word)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    static const char* const Harmless[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "VALUES", "TABLE",
                                           "WITH", "SHOW", "SET", "RESET", "BEGIN", "START", "COMMIT", "END",
                                           "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE", "DEALLOCATE", "EXPLAIN"};
    if (std::none_of(std::begin(Harmless), std::end(Harmless), [&](const char* H) { return Word == H; })) return false;
    // A second statement after a semicolon (outside quotes) may be anything.
    char Quote = 0;
    for (size_t K = End; K < SQL.size(); ++K) {
        const char C = SQL[K];
        if (Quote) {
            if (C == Quote) Quote = 0;
        } else if (C == '\'' || C == '"') {
            Quote = C;
        } else if (C == ';') {
            return SQL.find_first_not_of(" \t\r\n;", K) == std::string::npos;
        }
    }
    return true;
}

// Whether a statement text may deallocate the session's prepared statements (DEALLOCATE, DISCARD).
bool ForgetsStatements(const std::string& SQL) {
    size_t I = 0;
    while (I < SQL.size() && std::isspace(static_cast<unsigned char>(SQL[I]))) ++I;
    auto Is = [&](const char* Word) {
        const size_t N = std::strlen(Word);
        if (SQL.size() - I < N) return false;
        for (size_t K = 0; K < N; ++K)
            if (std::toupper(static_cast<unsigned char>(SQL[I + K])) != Word[K]) return false;
        return true;
    };
    return Is("DEALLOCATE") || Is("DISCARD");
}

// Statements kept on the connection that no dataset uses at the moment, beyond which the oldest is deallocated.
const size_t kKeptIdleStatements = 32;

} // namespace

void TPostgresDatabase::SetStatementTimeout(int Milliseconds) {
    if (Milliseconds == FStatementTimeout) return;
    if (Milliseconds < 0) DatabaseError("The statement timeout cannot be negative", this);
    if (FHandle) DatabaseError(SDataSetOpen, this);
    FStatementTimeout = Milliseconds;
}

void TPostgresDatabase::Open() {
    if (FHandle) return;
    FHandle = Connect(this, this);
    FTransactionDepth = 0;
    FRollbackPending = false;
}

void TPostgresDatabase::Close() {
    if (!FHandle && FIdleListingConnections.empty()) return;
    for (TDataSet* D : std::vector<TDataSet*>(FDataSets))
        D->Close();
    for (void* L : FIdleListingConnections)
        PQfinish(static_cast<PGconn*>(L));
    FIdleListingConnections.clear();
    // Closing the connection ends an open transaction on the server (rolled back) and its prepared statements.
    if (FHandle) PQfinish(Conn(this));
    FStatements.clear();
    FHandle = nullptr;
    FTransactionDepth = 0;
    FRollbackPending = false;
}

void* TPostgresDatabase::AcquireListingConnection(const TComponent* Owner) {
    while (!FIdleListingConnections.empty()) {
        auto* C = static_cast<PGconn*>(FIdleListingConnections.back());
        FIdleListingConnections.pop_back();
        if (PQstatus(C) == CONNECTION_OK) return C;
        PQfinish(C);
    }
    return Connect(this, Owner);
}

void TPostgresDatabase::ReleaseListingConnection(void* Handle) {
    auto* C = static_cast<PGconn*>(Handle);
    if (!C) return;
    // Kept for the next listing only while the database is open and the connection idle outside a transaction;
    // one idle connection is enough for a listing at a time.
    if (FHandle && FIdleListingConnections.empty() && PQstatus(C) == CONNECTION_OK &&
        PQtransactionStatus(C) == PQTRANS_IDLE)
        FIdleListingConnections.push_back(C);
    else
        PQfinish(C);
}

void TPostgresDatabase::CompleteListings() {
    for (TDataSet* D : std::vector<TDataSet*>(FDataSets)) {
        auto* P = dynamic_cast<TPostgresDataSet*>(D);
        if (!P) continue;
        try {
            P->CompleteListing();
        } catch (const EAbort&) {
            throw; // the watcher stopped the wait: the statement does not run
        } catch (const EDatabaseError&) {
            // A listing that fails lets go of its cursor and says so (ListingStopped): nothing is left to wait for.
        }
    }
}

int TPostgresDatabase::ExecSQL(const std::string& SQL, const std::vector<Variant>& Params) {
    if (!FHandle) Open();
    if (Trim(SQL).empty()) DatabaseError(SNoSQL, this);
    if (!LeavesListingsAlone(SQL)) CompleteListings();
    if (ForgetsStatements(SQL)) ForgetStatements();
    if (Params.empty()) {
        // The simple protocol runs every statement of the text; the last one's result is what PQexec returns.
        CheckConnected(this, this);
        PGconn* C = Conn(this);
        return Checked(Request(this, C, this, [&] { return PQsendQuery(C, SQL.c_str()); }), this, this).Changed();
    }
    return PGExec(this, SQL, PGParams(Params), this).Changed();
}

Variant TPostgresDatabase::QueryValue(const std::string& SQL, const std::vector<Variant>& Params) {
    if (!FHandle) Open();
    if (Trim(SQL).empty()) DatabaseError(SNoSQL, this);
    TPGResult R = PGExec(this, SQL, PGParams(Params), this);
    if (R.Rows() == 0 || R.Columns() == 0 || R.IsNull(0, 0)) return Variant();
    switch (PQftype(R.Get(), 0)) {
    case pgoid::Int2:
    case pgoid::Int4:
    case pgoid::Int8:
        return Variant(R.Int(0, 0));
    case pgoid::Float4:
    case pgoid::Float8: {
        double D = 0;
        return TryStrToFloat(R.Text(0, 0), D) ? Variant(D) : Variant(R.Text(0, 0));
    }
    case pgoid::Bool:
        return Variant(R.Text(0, 0) == "t");
    default:
        return Variant(R.Text(0, 0));
    }
}

void TPostgresDatabase::StartTransaction() {
    if (!FHandle) Open();
    if (FTransactionDepth == 0) {
        ExecSQL("BEGIN");
        FRollbackPending = false;
    }
    ++FTransactionDepth;
}

void TPostgresDatabase::Commit() {
    if (FTransactionDepth == 0) DatabaseError("No transaction is active", this);
    if (FTransactionDepth == 1) {
        FTransactionDepth = 0;
        if (FRollbackPending) {
            FRollbackPending = false;
            ExecSQL("ROLLBACK");
            DatabaseError("The transaction was rolled back by an inner rollback", this);
        }
        // The server ends the transaction whether COMMIT succeeds or not (a failed one rolls back). A session
        // that is gone took the transaction with it: a COMMIT on a new one would report a success.
        if (PQstatus(Conn(this)) != CONNECTION_OK)
            LostConnection(this, Conn(this), "the transaction was rolled back", this);
        ExecSQL("COMMIT");
        return;
    }
    --FTransactionDepth;
}

void TPostgresDatabase::Rollback() {
    if (FTransactionDepth == 0) DatabaseError("No transaction is active", this);
    if (FTransactionDepth == 1) {
        FTransactionDepth = 0;
        FRollbackPending = false;
        ExecSQL("ROLLBACK");
        return;
    }
    FRollbackPending = true;
    --FTransactionDepth;
}

void TPostgresDatabase::GetTableNames(TStrings* List) {
    if (!List) return;
    if (!FHandle) Open();
    TPGResult R = PGExec(this,
                         "SELECT CASE WHEN n.nspname = current_schema() THEN c.relname "
                         "ELSE n.nspname || '.' || c.relname END AS name "
                         "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname <> 'information_schema' "
                         "AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1",
                         {}, this);
    List->BeginUpdate();
    List->Clear();
    for (int I = 0; I < R.Rows(); ++I)
        List->Add(R.Text(I, 0));
    List->EndUpdate();
}

std::string TPostgresDatabase::QuoteIdentifier(const std::string& Name) {
    std::string Q = "\"";
    for (char C : Name) {
        if (C == '"') Q += '"';
        Q += C;
    }
    return Q + "\"";
}

void TPostgresDatabase::RegisterDataSet(TDataSet* DataSet) {
    if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end()) FDataSets.push_back(DataSet);
}

void TPostgresDatabase::UnregisterDataSet(TDataSet* DataSet) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}

std::string TPostgresDatabase::AcquireStatement(const std::string& Key, const std::string& SQL, int ParamCount,
                                                const TComponent* Owner, bool Eager) {
    auto It = std::find_if(FStatements.begin(), FStatements.end(), [&](const TKeptStatement& S) { return S.Key == Key; });
    if (It != FStatements.end() && !It->Name.empty()) {
        TKeptStatement S = *It;
        ++S.Users;
        FStatements.erase(It);
        FStatements.push_back(S);
        return S.Name;
    }
    const bool Noted = It != FStatements.end();
    if (Noted) FStatements.erase(It);
    std::string Name;
    if (Eager || Noted) {
        CheckConnected(this, Owner);
        Name = NewStatementName("orv$stmt");
        PGconn* C = Conn(this);
        Checked(Request(this, C, Owner, [&] { return PQsendPrepare(C, Name.c_str(), SQL.c_str(), ParamCount, nullptr); }),
                this, Owner);
    }
    FStatements.push_back({Key, Name, Name.empty() ? 0 : 1});
    size_t Idle = 0;
    for (const auto& S : FStatements)
        Idle += S.Users == 0;
    if (Idle > kKeptIdleStatements) {
        auto Oldest = std::find_if(FStatements.begin(), FStatements.end(), [](const TKeptStatement& S) { return S.Users == 0; });
        const std::string Dropped = Oldest->Name;
        FStatements.erase(Oldest);
        if (!Dropped.empty()) PGQuietly(this, Conn(this), "DEALLOCATE " + QuoteIdentifier(Dropped));
    }
    return Name;
}

void TPostgresDatabase::ReleaseStatement(const std::string& Name, bool Keep) {
    if (Name.empty()) return;
    auto It = std::find_if(FStatements.begin(), FStatements.end(), [&](const TKeptStatement& S) { return S.Name == Name; });
    if (It == FStatements.end()) return;
    if (It->Users > 0) --It->Users;
    if (Keep || It->Users > 0) return;
    FStatements.erase(It);
    if (FHandle) PGQuietly(this, Conn(this), "DEALLOCATE " + QuoteIdentifier(Name));
}

void TPostgresDatabase::ForgetStatement(const std::string& Name) {
    if (Name.empty()) return;
    FStatements.erase(std::remove_if(FStatements.begin(), FStatements.end(),
                                     [&](const TKeptStatement& S) { return S.Name == Name; }),
                      FStatements.end());
}

void TPostgresDatabase::ForgetStatements() {
    FStatements.clear();
}

std::string TPostgresDatabase::NewStatementName(const char* Prefix) {
    return std::string(Prefix) + std::to_string(++FStatementCounter);
}

} // namespace host
