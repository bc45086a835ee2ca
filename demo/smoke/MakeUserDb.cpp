// orvdbgrid-makeuserdb DB [noid]: writes a SQLite file the demo did not make, with a customers table of columns of
// its own (none of the sample's), as a user's database would have; with "noid" the table has no id column either.
// For the demo's smoke tests.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool NoId = argc == 3 && std::strcmp(argv[2], "noid") == 0;
    if (argc != 2 && !NoId) {
        std::fprintf(stderr, "usage: orvdbgrid-makeuserdb DB [noid]\n");
        return 2;
    }
    const char* Script = NoId ? "DROP TABLE IF EXISTS customers; "
                                "CREATE TABLE customers (code TEXT PRIMARY KEY, fullname TEXT); "
                                "INSERT INTO customers VALUES ('C1', 'Ann Lee'), ('C2', 'Bo Kim')"
                              : "DROP TABLE IF EXISTS customers; "
                                "CREATE TABLE customers (id INTEGER PRIMARY KEY, fullname TEXT, zone TEXT); "
                                "INSERT INTO customers VALUES (1, 'Ann Lee', 'North'), (2, 'Bo Kim', 'South')";
    sqlite3* Db = nullptr;
    const int Rc = sqlite3_open(argv[1], &Db);
    if (Rc != SQLITE_OK || sqlite3_exec(Db, Script, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "orvdbgrid-makeuserdb: %s: %s\n", argv[1], sqlite3_errmsg(Db));
        sqlite3_close(Db);
        return 2;
    }
    sqlite3_close(Db);
    return 0;
}
