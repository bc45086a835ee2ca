// Fuzzes the order-text rewrite of an application's SQL (ModifyOrderFields). The input is an SQL text, a NUL, then
// an order text. When the SQL prepares as exactly one reading statement, the rewrite either refuses (leaving the
// lines as they were) or gives one statement that reads the same tables and, but for a LIMIT, the same rows; when
// every name of the order is a column of the table and of the result, the rewrite also prepares. Names come from a table whose
// column names hold quotes, commas, " DESC", semicolons and SQL words.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "runtime/OrvDBGrids.h"
#include "tests/fuzz/FuzzOptions.h"

namespace {

const char* const Columns[] = {"id", "name", "na me", "a\"b", "x,y DESC", "semi;colon", "ORDER BY ", "LIMIT", "'q'"};

// SQLite's work for one input is bounded: a join of thirty tables would otherwise run for minutes and the next
// one stall the run. The progress handler counts virtual machine steps (in thousands) and stops the statement at
// the budget; an input that reaches it proves nothing either way and is left.
constexpr int StepBudget = 5000;
int StepsLeft = StepBudget;
int CountSteps(void*) {
    return --StepsLeft < 0 ? 1 : 0;
}

sqlite3* Database() {
    static sqlite3* Db = [] {
        sqlite3* D = nullptr;
        if (sqlite3_open(":memory:", &D) != SQLITE_OK) std::abort();
        sqlite3_progress_handler(D, 1000, CountSteps, nullptr);
        // A double-quoted name that names no column must fail, not turn into a string literal: otherwise the
        // subquery probe below would accept names that a compound SELECT's ORDER BY rightly refuses.
        sqlite3_db_config(D, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(D, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        std::string Create = "CREATE TABLE t (";
        for (const char* C : Columns) {
            std::string Q = "\"";
            for (const char* P = C; *P; ++P)
                Q += *P == '"' ? std::string("\"\"") : std::string(1, *P);
            Create += (Create.back() == '(' ? "" : ", ") + Q + "\"";
        }
        Create += "); CREATE TABLE u (k INTEGER, v TEXT);"
                  "INSERT INTO t VALUES (1,'a','b','c',4,5,6,7,'z'), (2,'b','a','c',3,5,6,1,'y'), (3,'c','c','a',1,2,3,4,'x');"
                  "INSERT INTO u VALUES (1,'one'), (2,'two');";
        if (sqlite3_exec(D, Create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        return D;
    }();
    return Db;
}

struct Access {
    bool Other = false; // anything but reading
};

int Record(void* Data, int Action, const char*, const char*, const char*, const char*) {
    auto* Seen = static_cast<Access*>(Data);
    if (Action != SQLITE_READ && Action != SQLITE_SELECT && Action != SQLITE_FUNCTION && Action != SQLITE_RECURSIVE)
        Seen->Other = true;
    return SQLITE_OK;
}

// Prepares Sql; true when it is one statement (nothing but blanks, comments and ";" after it) that only reads.
bool PrepareOne(const std::string& Sql, Access& Seen, sqlite3_stmt** Stmt) {
    sqlite3* Db = Database();
    sqlite3_set_authorizer(Db, Record, &Seen);
    const char* Tail = nullptr;
    int Rc = sqlite3_prepare_v2(Db, Sql.c_str(), static_cast<int>(Sql.size()), Stmt, &Tail);
    sqlite3_set_authorizer(Db, nullptr, nullptr);
    if (Rc != SQLITE_OK || *Stmt == nullptr) {
        sqlite3_finalize(*Stmt);
        *Stmt = nullptr;
        return false;
    }
    sqlite3_stmt* Next = nullptr;
    const bool More = sqlite3_prepare_v2(Db, Tail, -1, &Next, nullptr) != SQLITE_OK || Next != nullptr;
    sqlite3_finalize(Next);
    if (More || !sqlite3_stmt_readonly(*Stmt) || Seen.Other) {
        sqlite3_finalize(*Stmt);
        *Stmt = nullptr;
        return false;
    }
    return true;
}

// The rows as texts, sorted (the order is what the rewrite changes); at most a few hundred, and then the order
// decides which, so Complete is cleared.
std::vector<std::string> Rows(sqlite3_stmt* Stmt, bool& Complete) {
    std::vector<std::string> Out;
    int Rc;
    Complete = true;
    while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW && (Complete = Out.size() < 500)) {
        std::string Row;
        for (int I = 0; I < sqlite3_column_count(Stmt); ++I) {
            const unsigned char* T = sqlite3_column_text(Stmt, I);
            Row += T ? reinterpret_cast<const char*>(T) : "<null>";
            Row += '\x1F';
        }
        Out.push_back(Row);
    }
    sqlite3_finalize(Stmt);
    std::sort(Out.begin(), Out.end());
    return Out;
}

// The tables a statement opens, from its byte code: a table read for no column of its own counts as well.
std::set<std::string> TablesOpened(const std::string& Sql) {
    std::set<std::string> Tables;
    sqlite3* Db = Database();
    sqlite3_stmt* Plan = nullptr;
    sqlite3_stmt* Name = nullptr;
    const std::string Explain = "EXPLAIN " + Sql;
    if (sqlite3_prepare_v2(Db, Explain.c_str(), static_cast<int>(Explain.size()), &Plan, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(Db, "SELECT tbl_name FROM sqlite_master WHERE rootpage = ?", -1, &Name, nullptr) != SQLITE_OK)
        std::abort();
    while (sqlite3_step(Plan) == SQLITE_ROW) {
        const std::string Op = reinterpret_cast<const char*>(sqlite3_column_text(Plan, 1));
        if (Op != "OpenRead" && Op != "ReopenIdx") continue;
        sqlite3_bind_int(Name, 1, sqlite3_column_int(Plan, 3));
        if (sqlite3_step(Name) == SQLITE_ROW) Tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(Name, 0)));
        sqlite3_reset(Name);
    }
    sqlite3_finalize(Name);
    sqlite3_finalize(Plan);
    return Tables;
}

std::vector<std::string> LinesOf(const host::TStrings& L) {
    std::vector<std::string> Out;
    for (int I = 0; I < L.Count(); ++I)
        Out.push_back(L.Get(I));
    return Out;
}

bool HasWord(std::string Text, const char* Word) {
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::toupper(C); });
    return Text.find(Word) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    StepsLeft = StepBudget;
    const std::string Input(reinterpret_cast<const char*>(Data), Size);
    const size_t Nul = Input.find('\0');
    const std::string Sql = Input.substr(0, Nul);
    std::string Order = Nul == std::string::npos ? std::string() : Input.substr(Nul + 1);
    // A leading byte 0x01 picks names from the table instead: each following byte is a column and a direction.
    const bool TableNames = !Order.empty() && Order[0] == '\x01';
    if (TableNames) {
        std::string Built;
        for (size_t I = 1; I < Order.size() && I < 8; ++I) {
            const auto B = static_cast<unsigned char>(Order[I]);
            std::string Name = Columns[B % std::size(Columns)], Quoted = "\"";
            for (char C : Name)
                Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
            Built += (Built.empty() ? "" : ", ") + Quoted + "\"" + (B & 0x80 ? " desc" : "");
        }
        Order = Built;
    }

    host::TStringList List;
    size_t Start = 0;
    for (size_t At; (At = Sql.find('\n', Start)) != std::string::npos; Start = At + 1)
        List.Add(Sql.substr(Start, At - Start));
    List.Add(Sql.substr(Start));
    const std::vector<std::string> Before = LinesOf(List);
    try {
        orv::ModifyOrderFields(&List, Order);
    } catch (const host::EInvalidGridOperation&) {
        if (LinesOf(List) != Before) std::abort(); // a refusal changes nothing
        return 0;
    }
    (void)orv::ExtractOrderFields(&List);

    std::string Rewritten;
    for (int I = 0; I < List.Count(); ++I)
        Rewritten += (I ? "\n" : "") + List.Get(I);
    if (Rewritten.find('\0') != std::string::npos) std::abort(); // NUL would cut the text SQLite reads

    Access Was, Is;
    sqlite3_stmt* Original = nullptr;
    if (!PrepareOne(Sql, Was, &Original)) return 0; // the property holds for one reading statement
    sqlite3_stmt* New = nullptr;
    if (!PrepareOne(Rewritten, Is, &New)) {
        sqlite3_finalize(Original);
        // Allowed only for names that are no columns of the result: the same order on the original as a subquery
        // fails too. The probe speaks only for names of the table's columns in a plain SELECT: a subquery also
        // names its columns after their expressions, which an ORDER BY of the statement itself does not see.
        if (!TableNames || HasWord(Sql, "UNION") || HasWord(Sql, "INTERSECT") || HasWord(Sql, "EXCEPT")) return 0;
        const std::string Wrapped = "SELECT * FROM (" + Sql.substr(0, Sql.rfind(';') == std::string::npos ? Sql.size() : Sql.rfind(';')) +
                                    "\n) ORDER BY " + orv::ExtractOrderFields(&List);
        Access Probe;
        sqlite3_stmt* P = nullptr;
        if (Order.empty() || !PrepareOne(Wrapped, Probe, &P)) return 0;
        sqlite3_finalize(P);
        if (StepsLeft < 0) return 0;
        std::abort();
    }
    const bool SameTables = TablesOpened(Sql) == TablesOpened(Rewritten);
    const bool Limited = HasWord(Sql, "LIMIT") || HasWord(Sql, "RANDOM") || HasWord(Sql, "OFFSET");
    bool AllOfA = true, AllOfB = true;
    const std::vector<std::string> A = Rows(Original, AllOfA), B = Rows(New, AllOfB);
    if (StepsLeft < 0) return 0; // stopped at the budget: the rows and plans are not whole
    if (!SameTables) std::abort();
    if (Limited || !AllOfA || !AllOfB ? A.size() != B.size() : A != B) std::abort();
    return 0;
}
