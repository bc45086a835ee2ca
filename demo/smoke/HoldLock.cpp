// orvdbgrid-holdlock DB COMMAND [ARG...]: runs COMMAND while this process holds an exclusive lock on the SQLite
// file DB, as another program writing to it would, and exits with COMMAND's exit code. For the demo's smoke tests.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvdbgrid-holdlock DB COMMAND [ARG...]\n");
        return 2;
    }
    sqlite3* Db = nullptr;
    if (sqlite3_open_v2(argv[1], &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(Db, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "orvdbgrid-holdlock: cannot lock %s: %s\n", argv[1], sqlite3_errmsg(Db));
        return 2;
    }
    const pid_t Child = fork();
    if (Child == 0) {
        execv(argv[2], argv + 2);
        std::perror("orvdbgrid-holdlock: exec");
        _exit(127);
    }
    int Status = 0;
    if (Child < 0 || waitpid(Child, &Status, 0) != Child) return 2;
    sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128;
}
