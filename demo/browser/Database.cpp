// Where the demo's data comes from.
#include "Database.h"

#include "Browser.h"
#include "CommandLine.h"
#include "SampleColumns.h"
#include "SampleDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/db/PostgreSQL.h"

namespace demo {

// Why the file at Path cannot be read as a SQLite database, or "" when it can (or is not there). Reading its
// schema, and the first customers when it has that table, finds a file of another kind, a damaged one and one that
// another program holds locked; each is named for what it is. The check reads no more than the first screen does:
// damage further in shows where the grid reads it, and a file of millions of rows opens as fast as a small one.
std::string UnreadableDatabase(const std::string& Path) {
    std::error_code Ec;
    if (!std::filesystem::exists(Path, Ec)) return {};
    if (std::filesystem::is_directory(Path, Ec)) return "is a directory, not a database file";
    try {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.SetReadOnly(true);
        Db.Open();
        const char* const CustomersTable =
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'customers'";
        const bool HasCustomers = Db.QueryValue(CustomersTable).AsInt64() > 0;
        if (HasCustomers) Db.QueryValue("SELECT count(*) FROM (SELECT * FROM customers LIMIT 100)");
    } catch (const std::exception& E) {
        const std::string Why = E.what();
        if (Why.find("locked") != std::string::npos || Why.find("busy") != std::string::npos)
            return "is locked by another program (" + Why + "); try again when it is free";
        if (Why.find("not a database") != std::string::npos) return "is not a SQLite database (" + Why + ")";
        if (Why.find("malformed") != std::string::npos || Why.find("corrupt") != std::string::npos)
            return "is damaged (" + Why + ")";
        return "cannot be read: " + Why;
    }
    return {};
}

std::string DefaultDatabasePath() {
    const char* Home = std::getenv("HOME");
    std::filesystem::path Dir = Home && *Home ? std::filesystem::path(Home) / ".cache" / "orvdbgrid"
                                              : std::filesystem::temp_directory_path() / "orvdbgrid";
    std::filesystem::create_directories(Dir);
    return (Dir / "sample.sqlite").string();
}

// A PostgreSQL URI or key word connection string rather than a file name.
bool IsServerConnection(const std::string& Db) {
    if (Db.rfind("postgresql://", 0) == 0 || Db.rfind("postgres://", 0) == 0) return true;
    // "host=... dbname=...": a key word, an equals sign, and no path separator before it.
    const size_t Eq = Db.find('=');
    return Eq != std::string::npos && Eq > 0 && Db.find('/') > Eq && Db.find_first_of(" \t") != 0;
}


// Which data the run shows, checked before any window opens: a server or a file that can be read, and whether it is
// the demo's own sample (made or renewed here when it needs to be) or a user's table.
void ChooseData(TBrowser& B) {
    const Options& O = B.O;
    const bool Server = B.Server = O.DbGiven && IsServerConnection(O.Db);
    const std::string& DbPath = B.DbPath = O.DbGiven ? O.Db : DefaultDatabasePath();
    if (!Server) {
        if (O.DbGiven && !std::filesystem::exists(DbPath)) Fail("no such database: " + DbPath);
        // A file that is there but cannot be read is reported as such, the demo's own sample included: it is
        // remade only when it is missing or of another layout, never because another program holds it.
        if (const std::string Why = UnreadableDatabase(DbPath); !Why.empty())
            Fail((O.DbGiven ? DbPath : "the sample database " + DbPath) + " " + Why);
    }
    // The customised layout belongs to the demo's own sample (and copies of it); a user's file with a customers
    // table shows that table with its own columns.
    bool& Sample = B.Sample = !Server && O.Table.empty() && O.Sql.empty();
    demo::SampleLayout& Layout = B.Layout;
    std::string& Table = B.Table = O.Table;
    if (Sample) {
        // The rows are counted only when a row count is asked for: the count reads the whole table.
        Layout = demo::InspectSampleDatabase(DbPath, O.RowsGiven);
        const bool Have = Layout.Customers;
        if (O.DbGiven && !Layout.Made) {
            if (!Have) Fail(DbPath + " has no customers table; give --table or --sql");
            Sample = false;
            Table = "customers";
            std::fprintf(stderr, "%s is not the demo's sample: its customers table is shown with its own columns\n",
                         DbPath.c_str());
        }
        if (Sample && O.DbGiven && O.RowsGiven && Layout.Rows != O.Rows)
            std::printf("--rows applies to the demo's own sample database; %s keeps its %d rows\n", DbPath.c_str(),
                        Layout.Rows);
        // The demo's own file is remade when missing, of an older layout, or when another row count is asked for;
        // a file given with --db is never rewritten: what its layout lacks is left out.
        if (!O.DbGiven && (!Have || !Layout.Current() || !Layout.Made || (O.RowsGiven && Layout.Rows != O.Rows))) {
            // A file renewed keeps its size unless another is asked for.
            const int Rows = Have && !O.RowsGiven ? demo::InspectSampleDatabase(DbPath).Rows : O.Rows;
            std::printf("%s the sample database %s (%d rows)...\n", Have ? "Renewing" : "Creating", DbPath.c_str(),
                        Rows);
            std::fflush(stdout);
            demo::CreateSampleDatabase(DbPath, Rows);
            Layout = demo::InspectSampleDatabase(DbPath, false);
        } else if (Sample && !Layout.Current()) {
            std::printf("%s has an older sample layout (%s): the columns that need it are left out\n", DbPath.c_str(),
                        Layout.Missing().c_str());
        }
    }
}

// The form, which owns the data and everything shown, and the data: the database opened, the table or the query
// set up on it (not opened yet), the form's caption and the sample's field handlers.
void OpenData(TBrowser& B) {
    const Options& O = B.O;
    host::TForm* Form = B.Form = host::Application->CreateForm<host::TForm>();
    Form->SetClientWidth(O.Width);
    Form->SetClientHeight(O.Height);

    host::TDataSet*& DataSet = B.DataSet;
    host::TSQLiteDatabase*& Db = B.Db;
    std::string& DbName = B.DbName;
    std::string& Table = B.Table;
    const std::string& DbPath = B.DbPath;
    const bool Sample = B.Sample;
    const demo::SampleLayout& Layout = B.Layout;
    if (B.Server) {
        auto* Pg = new host::TPostgresDatabase(Form);
        Pg->SetConnectionString(O.Db);
        Pg->Open();
        DbName = Pg->GetDisplayConnection();
        if (Table.empty() && O.Sql.empty()) {
            host::TStringList Names;
            Pg->GetTableNames(&Names);
            if (Names.IndexOf("customers") < 0) Fail(DbName + " has no customers table; give --table or --sql");
            Table = "customers";
        }
        if (!O.Sql.empty()) {
            auto* Q = new host::TPostgresQuery(Form);
            Q->SetDatabase(Pg);
            Q->SetSQLText(O.Sql);
            DataSet = Q;
        } else {
            auto* T = new host::TPostgresTable(Form);
            T->SetDatabase(Pg);
            T->SetTableName(Table);
            DataSet = T;
        }
    } else {
        DbName = std::filesystem::path(DbPath).filename().string();
        Db = new host::TSQLiteDatabase(Form);
        Db->SetFileName(DbPath);
        Db->SetReadOnly(false);
        Db->Open();
        host::TSQLiteDataSet* Lite;
        if (!O.Sql.empty()) {
            auto* Q = new host::TSQLiteQuery(Form);
            Q->SetSQLText(O.Sql);
            Lite = Q;
        } else if (!Sample) {
            auto* T = new host::TSQLiteTable(Form);
            T->SetTableName(Table);
            Lite = T;
        } else {
            // By city, richest first: an order the sample's index serves (city ids follow the names), so that even
            // a sample of millions opens at once. The query reads customers alone, so its records stay editable.
            auto* Q = new host::TSQLiteQuery(Form);
            const char* ByCity = Layout.CityId ? "city_id, " : Layout.CityName ? "city, " : "";
            Q->SetSQLText(std::string("SELECT * FROM customers ORDER BY ") + ByCity + "balance DESC");
            Lite = Q;
        }
        Lite->SetDatabase(Db);
        if (Sample && Layout.CityId) AddCityLookup(Form, Db, Lite);
        DataSet = Lite;
    }
    Form->SetCaption((O.Sql.empty() ? Table.empty() ? std::string("customers") : Table : std::string("query")) +
                     " in " + DbName + " - OrvDBGrid demo");
    if (Sample && Layout.Standing) {
        DataSet->OnNewRecord = [](host::TDataSet* D) {
            if (host::TField* F = D->FindField("standing")) F->SetAsString(demo::StandingCodes[0]);
        };
    }
    if (Sample) {
        // The fields are made anew at every open (the query reopens on a sort).
        DataSet->AfterOpen = [](host::TDataSet* D) { ShowSampleNumbers(D); };
    }
    B.Source = new host::TDataSource(Form);
    B.Source->SetDataSet(DataSet);
}

} // namespace demo
