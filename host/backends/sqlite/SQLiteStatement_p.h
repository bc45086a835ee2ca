// A prepared SQLite statement with typed binding and column reading (private to the SQLite backend).
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "host/db/SQLite.h"

namespace host {

// Binds Value to parameter Index of Stmt (texts as blobs when Blob); SQLite's result code.
int BindValue(sqlite3_stmt* Stmt, int Index, const Variant& Value, bool Blob);

class TSQLiteStatement {
public:
    // Whether the statement goes back to the connection's kept statements when it ends (only for statements that
    // end while their connection object lives: the dataset's own, closed before the connection goes).
    enum TReuse { rsOnce, rsKeep };
    // Prepares the first statement of SQL (or takes a kept one of the same text); Tail receives what follows it.
    // EDatabaseError with SQLite's message.
    TSQLiteStatement(const TSQLiteDatabase* Database, const std::string& SQL, std::string* Tail = nullptr,
                     TReuse Reuse = rsOnce);
    ~TSQLiteStatement();
    TSQLiteStatement(const TSQLiteStatement&) = delete;
    TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;

    sqlite3_stmt* Handle() const { return FStmt; }
    bool Empty() const { return FStmt == nullptr; } // the text held only blanks or comments
    int ParamCount() const { return FStmt ? sqlite3_bind_parameter_count(FStmt) : 0; }
    // Binds Params to parameters 1..n (a string that is no valid UTF-8 as a blob); a different count raises
    // EDatabaseError.
    void BindAll(const std::vector<Variant>& Params);
    // Binds one value; Blob makes texts go in as blobs, else they go in as valid UTF-8.
    void Bind(int Index, const Variant& Value, bool Blob = false);
    // True for a row, false at the end; EDatabaseError on failure (the statement is reset).
    bool Step();
    void Reset();
    int ColumnCount() const { return sqlite3_column_count(FStmt); }
    // The column's value by its storage class.
    Variant Column(int Index) const;

private:
    const TSQLiteDatabase* FDatabase;
    sqlite3_stmt* FStmt = nullptr;
    TReuse FReuse;
    std::string FSQL, FTail; // kept with the statement when it is reused
};

} // namespace host
