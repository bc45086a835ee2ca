// Where the demo's data comes from: a SQLite file (the demo's own sample by default) or a PostgreSQL server.
#pragma once

#include <string>

namespace demo {

struct TBrowser;

// Why the file at Path cannot be read as a SQLite database, or "" when it can (or is not there).
std::string UnreadableDatabase(const std::string& Path);
// The demo's own sample: ~/.cache/orvdbgrid/sample.sqlite (the directory is made when missing).
std::string DefaultDatabasePath();
// A PostgreSQL URI or key word connection string rather than a file name.
bool IsServerConnection(const std::string& Db);

// The first steps of a run: which data (failing on what cannot be shown), then the form and the data opened on it.
void ChooseData(TBrowser& B);
void OpenData(TBrowser& B);

} // namespace demo
