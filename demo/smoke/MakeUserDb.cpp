// orvdbgrid-makeuserdb DB: writes a SQLite file the demo did not make, with a customers table of columns of its own
// (none of the sample's), as a user's database would have. For the demo's smoke tests.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvdbgrid-makeuserdb DB\n");
        return 2;
    }
    sqlite3* Db = nullptr;
    const int Rc = sqlite3_open(argv[1], &Db);
    if (Rc != SQLITE_OK ||
        sqlite3_exec(Db,
                     "DROP TABLE IF EXISTS customers; "
                     "CREATE TABLE customers (id INTEGER PRIMARY KEY, fullname TEXT, zone TEXT); "
                     "INSERT INTO customers VALUES (1, 'Ann Lee', 'North'), (2, 'Bo Kim', 'South')",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "orvdbgrid-makeuserdb: %s: %s\n", argv[1], sqlite3_errmsg(Db));
        sqlite3_close(Db);
        return 2;
    }
    sqlite3_close(Db);
    return 0;
}
