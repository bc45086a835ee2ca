// Built with nothing but the flags pkg-config gives for orvdbgrid-postgres: a PostgreSQL query on a connection
// that cannot be made, which must link and report the failure as a database error.
#include <cstdio>

#include "host/db/PostgreSQL.h"

int main() {
    host::TPostgresDatabase Db(nullptr);
    Db.SetConnectionString("host=/nonexistent-orvdbgrid-socket-dir dbname=none connect_timeout=1");
    host::TPostgresQuery Query(nullptr);
    Query.SetDatabase(&Db);
    Query.SetSQLText("SELECT 1");
    try {
        Query.Open();
    } catch (const host::EDatabaseError&) {
        std::printf("pkg-config postgres program: connection refused as a database error\n");
        return 0;
    }
    std::printf("pkg-config postgres program: opened a query without a server\n");
    return 1;
}
