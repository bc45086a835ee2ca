// The display form of a PostgreSQL connection (the demo's title and output, error messages): built from libpq's own
// parse, so no spelling of a password shows, and no text at all for a string libpq cannot parse.
#include <gtest/gtest.h>

#include <string>

#include "host/DB.h"
#include "host/db/PostgreSQL.h"

using namespace host;

TEST(PostgresDisplay, NoSpellingOfAPasswordEverShows) {
    const struct {
        const char* Given;
        const char* Shown;  // "" when libpq cannot parse the string
        const char* Secret; // no piece of it may show
    } Cases[] = {
        {"host=db password=secret user=me", "host=db user=me password=********", "secret"},
        {"password = 'se cr\\'et' dbname=x", "dbname=x password=********", "se cr"},
        {"postgresql://me:secret@db:5433/app?sslmode=require",
         "host=db port=5433 dbname=app user=me password=******** sslmode=require", "secret"},
        {"postgres://me@db/app?password=secret&application_name=x",
         "host=db dbname=app user=me password=******** application_name=x", "secret"},
        // A percent-encoded key word or value is still the password.
        {"postgresql://db/app?%70assword=secret", "host=db dbname=app password=********", "secret"},
        {"postgresql://me:s%65cret@db/app", "host=db dbname=app user=me password=********", "s%65cret"},
        // Malformed strings show nothing: a stray '=', an unterminated quote before the password.
        {"host=x = password=secret", "", "secret"},
        {"host='x password=secret", "", "secret"},
        {"password=se cret host=db", "", "cret"},
        // A raw '/' or '?' in a URI's password: libpq would take pieces of it for host, port or database.
        {"postgresql://me:se/cret@db/app", "", "cret"},
        {"postgresql://me:se?cret@db/app", "", "cret"},
        {"postgresql://me:p@ss@db/app", "", "ss"},
        // A dbname holding a connection string shows that one masked; one libpq cannot parse shows as a mask.
        {"dbname=postgresql://u:secret@h/db host=x", "host=x dbname='host=h dbname=db user=u password=********'",
         "secret"},
        {"dbname='host=h password=secret'", "dbname='host=h password=********'", "secret"},
        {"dbname='postgresql://u:se/cret@h/db'", "dbname=********", "cret"},
        {"host=db dbname=app", "host=db dbname=app", ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Given);
        const std::string Shown = TPostgresDatabase::MaskPassword(C.Given);
        EXPECT_EQ(Shown, C.Shown);
        if (*C.Secret) {
            EXPECT_EQ(Shown.find(C.Secret), std::string::npos) << Shown;
        }
        TPostgresDatabase Db;
        Db.SetConnectionString(C.Given);
        const std::string Display = Db.GetDisplayConnection();
        EXPECT_EQ(Display, *C.Shown ? std::string(C.Shown) : std::string("(unreadable connection string)"));
    }
}

TEST(PostgresDisplay, AStringLibpqCannotParseIsRefusedWithoutAnyPieceOfIt) {
    for (const char* Given : {"host=x password='hunter2", "host=x = password=hunter2", "postgresql://me:hun/ter2@db/x",
                              "password=hun ter2"}) {
        SCOPED_TRACE(Given);
        TPostgresDatabase Db;
        Db.SetConnectionString(Given);
        try {
            Db.Open();
            ADD_FAILURE() << "connected";
        } catch (const EDatabaseError& E) {
            const std::string Message = E.what();
            EXPECT_EQ(Message.rfind("Invalid connection string: ", 0), 0u) << Message;
            for (const char* Piece : {"hunter2", "hun", "ter2"})
                EXPECT_EQ(Message.find(Piece), std::string::npos) << Message;
            EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
        }
        EXPECT_FALSE(Db.GetConnected());
    }
}

// Connected, the display tells where the connection went (the cluster's socket and database, from the
// environment), still without the password.
TEST(PostgresDisplay, AnOpenConnectionShowsWhereItWentWithoutThePassword) {
    TPostgresDatabase Db;
    Db.SetConnectionString("application_name=display password=hunter2");
    Db.Open();
    const std::string Shown = Db.GetDisplayConnection();
    EXPECT_EQ(Shown.rfind("host=", 0), 0u) << Shown;
    EXPECT_NE(Shown.find(" dbname="), std::string::npos) << Shown;
    EXPECT_NE(Shown.find("password=********"), std::string::npos) << Shown;
    EXPECT_NE(Shown.find("application_name=display"), std::string::npos) << Shown;
    EXPECT_EQ(Shown.find("hunter2"), std::string::npos) << Shown;
    Db.Close();
}

// libpq writes some messages on several lines (a server that is not there, a connection the server ended): the
// error the user gets is one line that still says it all.
TEST(PostgresDisplay, ALostOrMissingServerIsReportedOnOneLine) {
    TPostgresDatabase Missing;
    Missing.SetConnectionString("host=/nonexistent/socket/dir port=1 connect_timeout=2");
    try {
        Missing.Open();
        ADD_FAILURE() << "connected";
    } catch (const EDatabaseError& E) {
        const std::string Message = E.what();
        EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
        EXPECT_EQ(Message.find('\t'), std::string::npos) << Message;
        EXPECT_NE(Message.find("failed: No such file or directory Is the server running"), std::string::npos) << Message;
    }

    TPostgresDatabase Db, Killer;
    Db.Open();
    Killer.Open();
    const std::string Pid = Db.QueryValue("SELECT pg_backend_pid()").AsString();
    Killer.ExecSQL("SELECT pg_terminate_backend(" + Pid + ")");
    try {
        Db.QueryValue("SELECT 1");
        // libpq may notice the end only now and reconnect: then the statement simply runs.
    } catch (const EDatabaseError& E) {
        const std::string Message = E.what();
        EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
        EXPECT_NE(Message.find("terminat"), std::string::npos) << Message;
    }
}
