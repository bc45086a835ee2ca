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

// A URI with an '@' other than the one that ends its user info (a second one, or one after the authority): its
// user meant the text before the last '@' as user name and password, but libpq ends the user info at the first
// '@' and the authority at a raw '/' or '?', and takes pieces of the password for host, port or database. Such a
// string is not parsed at all; an '@' anywhere else is written %40.
bool IsAmbiguousURI(const std::string& S) {
    if (!IsURI(S)) return false;
    const size_t Start = S.find("://") + 3;
    const size_t AuthorityEnd = std::min(S.find_first_of("/?", Start), S.size());
    const size_t At = S.find('@', Start);
    return At != std::string::npos && (At > AuthorityEnd || S.find('@', At + 1) != std::string::npos);
}

// What libpq itself makes of a connection string (PQconninfoParse), so that the password is found by the rules
// the connection follows, whatever the spelling: a percent-encoded key word or value, quotes, escapes, a URI.
struct TParsedOptions {
    PQconninfoOption* Options = nullptr;
    std::string Error; // libpq's reason when the string cannot be parsed
    explicit TParsedOptions(const std::string& ConnectionString) {
        if (IsAmbiguousURI(ConnectionString)) {
            Error = "the user name and password of a URI must be percent-encoded ('/' as %2F, '?' as %3F, '@' as "
                    "%40), and so must an '@' in its database name";
            return;
        }
        char* Why = nullptr;
        Options = PQconninfoParse(ConnectionString.c_str(), &Why);
        if (Why) {
            Error = Why;
            PQfreemem(Why);
        }
    }
    ~TParsedOptions() {
        if (Options) PQconninfoFree(Options);
    }
    TParsedOptions(const TParsedOptions&) = delete;
    TParsedOptions& operator=(const TParsedOptions&) = delete;
};

// A secret option: libpq marks its passwords with "*".
bool IsSecret(const PQconninfoOption& O) {
    return O.dispchar && O.dispchar[0] == '*';
}

// A dbname that is itself a connection string: shown (and searched for secrets) as one.
bool HoldsConnection(const std::string& Value) {
    return IsURI(Value) || Value.find('=') != std::string::npos;
}

// Every secret value of a parsed string, those of a dbname that holds a connection string included.
void CollectSecrets(const PQconninfoOption* Options, std::vector<std::string>& Secrets, int Depth = 0) {
    for (const PQconninfoOption* O = Options; O && O->keyword; ++O) {
        if (!O->val || !*O->val) continue;
        if (IsSecret(*O)) Secrets.push_back(O->val);
        if (Depth == 0 && std::strcmp(O->keyword, "dbname") == 0 && HoldsConnection(O->val)) {
            const TParsedOptions Inner(O->val);
            if (Inner.Options) CollectSecrets(Inner.Options, Secrets, 1);
        }
    }
}

std::string QuotedValue(const std::string& V) {
    if (!V.empty() && V.find_first_of(" \t\n\r\f\v'\\") == std::string::npos) return V;
    std::string Q = "'";
    for (char C : V) {
        if (C == '\'' || C == '\\') Q += '\\';
        Q += C;
    }
    return Q + "'";
}

// The key word form of parsed options as a user may see it: where the connection goes first (host, hostaddr,
// port, dbname, user), then the other options set, each secret as "********". Defaults, when given, leave out the
// options that only repeat them (an open connection reports every option). A dbname holding a connection string
// shows that string's own display text, or "********" when libpq cannot parse it.
std::string DisplayOf(const PQconninfoOption* Options, const PQconninfoOption* Defaults = nullptr, int Depth = 0) {
    static const char* const First[] = {"host", "hostaddr", "port", "dbname", "user"};
    auto IsFirst = [](const char* K) {
        return std::any_of(std::begin(First), std::end(First), [&](const char* F) { return std::strcmp(F, K) == 0; });
    };
    auto DefaultOf = [&](const char* K) -> const char* {
        for (const PQconninfoOption* D = Defaults; D && D->keyword; ++D)
            if (std::strcmp(D->keyword, K) == 0) return D->val;
        return nullptr;
    };
    auto Shown = [&](const PQconninfoOption& O) -> std::string {
        if (IsSecret(O)) return SMasked;
        const std::string V = O.val;
        if (std::strcmp(O.keyword, "dbname") == 0 && HoldsConnection(V)) {
            if (Depth > 0) return SMasked;
            const TParsedOptions Inner(V);
            return Inner.Options ? QuotedValue(DisplayOf(Inner.Options, nullptr, Depth + 1)) : SMasked;
        }
        return QuotedValue(V);
    };
    std::string Text;
    auto Add = [&](const PQconninfoOption& O) {
        if (!O.val || (!*O.val && !IsSecret(O))) return;
        const char* D = DefaultOf(O.keyword);
        if (Defaults && !IsFirst(O.keyword) && D && std::strcmp(D, O.val) == 0) return;
        if (Defaults && O.dispchar && O.dispchar[0] == 'D') return; // debug options an open connection lists
        Text += (Text.empty() ? "" : " ") + std::string(O.keyword) + "=" + Shown(O);
    };
    for (const char* K : First)
        for (const PQconninfoOption* O = Options; O && O->keyword; ++O)
            if (std::strcmp(O->keyword, K) == 0) Add(*O);
    for (const PQconninfoOption* O = Options; O && O->keyword; ++O)
        if (!IsFirst(O->keyword)) Add(*O);
    return Text;
}

// libpq's reason for refusing a string, without the pieces of the string it quotes (a piece may be a password
// that could not be told apart as one).
std::string UnquotedReason(const std::string& Why) {
    std::string Out;
    bool Quoted = false;
    for (char C : Why) {
        if (C == '"') {
            if (!Quoted) Out += "\"...\"";
            Quoted = !Quoted;
        } else if (!Quoted && C != '\n') {
            Out += C;
        }
    }
    while (!Out.empty() && Out.back() == ' ')
        Out.pop_back();
    return Out;
}

// Message with every secret of ConnectionString blanked out (libpq may quote pieces of a string).
std::string Scrub(std::string Message, const std::string& ConnectionString) {
    const TParsedOptions Parsed(ConnectionString);
    std::vector<std::string> Secrets;
    CollectSecrets(Parsed.Options, Secrets);
    for (const std::string& Secret : Secrets)
        for (size_t P = Message.find(Secret); P != std::string::npos;
             P = Message.find(Secret, P + std::strlen(SMasked)))
            Message.replace(P, Secret.size(), SMasked);
    return Message;
}

// libpq's message as one line: it writes some on several ("server closed the connection unexpectedly" and, on
// indented lines, what that probably means; "connection to server ... failed" and "Is the server running ...?"),
// and an error reaches the user as one line.
std::string TrimMessage(const std::string& S) {
    std::string Out;
    bool Blank = false;
    for (char C : S) {
        if (C == '\n' || C == '\r' || C == '\t' || C == ' ') {
            Blank = !Out.empty();
            continue;
        }
        if (Blank) Out += ' ';
        Blank = false;
        Out += C;
    }
    return Out;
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
    return TrimMessage(Text);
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
                      TrimMessage(Scrub(Why, Db->GetConnectionString())),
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
    const TParsedOptions Parsed(ConnectionString);
    return Parsed.Options ? DisplayOf(Parsed.Options) : std::string();
}

std::string TPostgresDatabase::GetDisplayConnection() const {
    if (FHandle) {
        // Where the connection went, defaults and the environment included.
        PQconninfoOption* Used = PQconninfo(Conn(this));
        PQconninfoOption* Defaults = PQconndefaults();
        const std::string Text = Used ? DisplayOf(Used, Defaults) : std::string();
        if (Used) PQconninfoFree(Used);
        if (Defaults) PQconninfoFree(Defaults);
        if (!Text.empty()) return Text;
    }
    if (FConnectionString.empty()) return "(libpq defaults)";
    const std::string Text = MaskPassword(FConnectionString);
    return Text.empty() ? std::string("(unreadable connection string)") : Text;
}

namespace {

// A new connection with the forms the backend parses. EDatabaseError (masked, as said by Owner) on failure.
PGconn* Connect(TPostgresDatabase* Db, const TComponent* Owner) {
    const std::string& Settings = Db->GetConnectionString();
    {
        // A string libpq cannot parse is refused here, without the pieces of it libpq's message quotes.
        const TParsedOptions Parsed(Settings);
        if (!Parsed.Options) DatabaseError("Invalid connection string: " + UnquotedReason(Parsed.Error), Owner);
    }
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
        DatabaseError(Scrub(TrimMessage(PGErrorText(R.Get(), C)), Db->GetConnectionString()), Owner);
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
