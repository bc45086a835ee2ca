// Results and parameter binding over libpq (private to the PostgreSQL backend).
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "host/db/PostgreSQL.h"

namespace host {

// Type oids of the built-in types the backend maps to field kinds.
namespace pgoid {
inline constexpr Oid Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Oid_ = 26, Float4 = 700,
                     Float8 = 701, Money = 790, BpChar = 1042, VarChar = 1043, Date = 1082, Time = 1083,
                     Timestamp = 1114, TimestampTz = 1184, Numeric = 1700, Int8Array = 1016;
}

// Owns one PGresult.
class TPGResult {
public:
    TPGResult() = default;
    explicit TPGResult(PGresult* R) : FResult(R) {}
    PGresult* Get() const { return FResult.get(); }
    int Rows() const { return FResult ? PQntuples(FResult.get()) : 0; }
    int Columns() const { return FResult ? PQnfields(FResult.get()) : 0; }
    bool IsNull(int Row, int Col) const { return PQgetisnull(FResult.get(), Row, Col) != 0; }
    std::string Text(int Row, int Col) const {
        return std::string(PQgetvalue(FResult.get(), Row, Col),
                           static_cast<size_t>(PQgetlength(FResult.get(), Row, Col)));
    }
    int64_t Int(int Row, int Col) const;
    // Rows the command changed (PQcmdTuples), 0 when it tells none.
    int Changed() const;

private:
    struct TClear {
        void operator()(PGresult* R) const { PQclear(R); }
    };
    std::unique_ptr<PGresult, TClear> FResult;
};

// Runs one command with Params as $1..$n (texts; blobs go as binary bytea when a Params entry is flagged).
// BinaryResult asks for binary columns. EDatabaseError with the server's message (prefixed by Owner's name)
// unless the command succeeded.
struct TPGParam {
    Variant Value;
    bool Blob = false;
};
TPGResult PGExec(TPostgresDatabase* Db, const std::string& SQL, const std::vector<TPGParam>& Params,
                 const TComponent* Owner, bool BinaryResult = false);
// The same on Conn, one of Db's listing connections: no reconnect, a lost connection fails the command. Without
// parameters (and with text results) SQL may hold several statements.
TPGResult PGExecOn(void* Conn, TPostgresDatabase* Db, const std::string& SQL, const std::vector<TPGParam>& Params,
                   const TComponent* Owner, bool BinaryResult = false);
// Stale, when given, tells whether a failure was the statement's own: gone from the session, or its result's
// shape changed by DDL since it was prepared (prepared again, it runs).
TPGResult PGExecPrepared(TPostgresDatabase* Db, const std::string& Name, const std::vector<TPGParam>& Params,
                         const TComponent* Owner, bool* Stale = nullptr);
// Prepares Name from SQL (parameters typed by the server) and returns its description.
TPGResult PGPrepare(TPostgresDatabase* Db, const std::string& Name, const std::string& SQL, int ParamCount,
                    const TComponent* Owner);
// Runs SQL on Handle (Db's or one of its listing connections) for its effect alone (a statement dropped, a
// listing's end): failures are ignored, and it waits no longer than Db's bound.
void PGQuietly(TPostgresDatabase* Db, void* Handle, const std::string& SQL);
std::vector<TPGParam> PGParams(const std::vector<Variant>& Values);
// The server's message of a failed result (primary text, then detail and hint when there are any).
std::string PGErrorText(const PGresult* Result, const PGconn* Conn);
// An int8[] literal ("{1,2,3}") for a bound parameter.
std::string PGInt8ArrayText(const int64_t* Keys, int Count);

} // namespace host
