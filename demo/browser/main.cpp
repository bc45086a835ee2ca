// orvdbgrid-demo: a database browser and editor. Opens a SQLite file (by default
// a sample database it creates on first run) and shows a table or a query in the
// grid, in a window, or renders it headless into a PNG snapshot; scripted input
// (--keys) drives it as a user would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KeyScript.h"
#include "SampleDatabase.h"
#include "host/DB.h"
#include "host/Dialogs.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace {

struct Options {
    std::string Db;
    bool DbGiven = false;
    int Rows = 100000;
    bool RowsGiven = false;
    std::string Table;
    std::string Sql;
    std::string Columns;
    std::string SaveColumns;
    std::string Snapshot;
    std::vector<demo::TKeyStep> Keys;
    bool Print = false;
    int Width = 1280, Height = 800;
    bool RTL = false;
    int CloseAfter = 0; // seconds; 0 = the window stays until it is closed
    orv::TFixedTheme Theme = orv::ftDefault;
    orv::TFixedStyle Style = orv::fsDefault;
    bool Help = false;
};

// Larger windows or snapshots than this are refused rather than allocated.
constexpr int MaxSide = 8192;

const char* const Usage = "usage: orvdbgrid-demo [options]\n"
                          "  --db FILE            SQLite file to browse (default: the sample "
                          "database, created on first run)\n"
                          "  --rows N             rows of a newly created sample database (default "
                          "100000)\n"
                          "  --table NAME         show this table\n"
                          "  --sql TEXT           show the result of this SELECT\n"
                          "  --columns FILE       load the grid's columns from a column file\n"
                          "  --save-columns FILE  save the grid's columns to a column file\n"
                          "  --snapshot FILE.png  render the grid headless into a PNG and exit (also "
                          "done when there is no display)\n"
                          "  --size WxH           window or snapshot size (default 1280x800, at most "
                          "8192x8192)\n"
                          "  --rtl                right to left\n"
                          "  --theme NAME         fixed area theme: none, default, buttons, tabs\n"
                          "  --style NAME         fixed area style without theme: default, soft, nice, flat, "
                          "fine, mild\n"
                          "  --keys STEPS         play these keys and mouse steps once the grid shows (below)\n"
                          "  --print              write the records (every field, tab-separated) to stdout and "
                          "exit\n"
                          "  --close-after SEC    close the window after SEC seconds\n"
                          "  --help               this text\n"
                          "Whatever is still being edited is posted at the end; a post the database refuses is\n"
                          "reported and ends the demo with exit code 1. --save-columns saves after the steps.\n";

[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "orvdbgrid-demo: %s\n", Message.c_str());
    std::exit(2);
}

int ToInt(const std::string& S, const char* What, long Max = 100000000) {
    char* End = nullptr;
    const long V = std::strtol(S.c_str(), &End, 10);
    if (S.empty() || *End != '\0' || V <= 0 || V > Max)
        Fail(std::string("bad ") + What + ": " + S + " (1 to " + std::to_string(Max) + ")");
    return static_cast<int>(V);
}

// Index of Name in Names, or a failure that lists them.
int Choice(const std::string& Name, std::initializer_list<const char*> Names, const char* What) {
    int I = 0;
    std::string All;
    for (const char* N : Names) {
        if (Name == N) return I;
        All += (I++ ? ", " : "") + std::string(N);
    }
    Fail(std::string("bad ") + What + ": " + Name + " (one of " + All + ")");
}

Options ParseArgs(int argc, char** argv) {
    Options O;
    for (int I = 1; I < argc; ++I) {
        const std::string A = argv[I];
        auto Value = [&]() -> std::string {
            if (I + 1 >= argc) Fail(A + " needs a value");
            return argv[++I];
        };
        if (A == "--db") {
            O.Db = Value();
            O.DbGiven = true;
        } else if (A == "--rows") {
            O.Rows = ToInt(Value(), "row count");
            O.RowsGiven = true;
        } else if (A == "--table") {
            O.Table = Value();
        } else if (A == "--sql") {
            O.Sql = Value();
            if (host::Trim(O.Sql).empty()) Fail("--sql needs a SELECT statement; it was given an empty text");
        } else if (A == "--columns") {
            O.Columns = Value();
        } else if (A == "--save-columns") {
            O.SaveColumns = Value();
        } else if (A == "--snapshot") {
            O.Snapshot = Value();
        } else if (A == "--size") {
            const std::string S = Value();
            const size_t X = S.find('x');
            if (X == std::string::npos) Fail("bad size: " + S + " (use WxH)");
            O.Width = ToInt(S.substr(0, X), "width", MaxSide);
            O.Height = ToInt(S.substr(X + 1), "height", MaxSide);
        } else if (A == "--rtl") {
            O.RTL = true;
        } else if (A == "--theme") {
            O.Theme = static_cast<orv::TFixedTheme>(Choice(Value(), {"none", "default", "buttons", "tabs"}, "theme"));
        } else if (A == "--style") {
            O.Style = static_cast<orv::TFixedStyle>(
                Choice(Value(), {"default", "soft", "nice", "flat", "fine", "mild"}, "style"));
        } else if (A == "--keys") {
            try {
                O.Keys = demo::ParseKeyScript(Value());
            } catch (const demo::EKeyScriptError& E) {
                Fail(std::string("--keys: ") + E.what());
            }
        } else if (A == "--print") {
            O.Print = true;
        } else if (A == "--close-after") {
            O.CloseAfter = ToInt(Value(), "seconds", 86400);
        } else if (A == "--help" || A == "-h") {
            O.Help = true;
        } else {
            Fail("unknown option " + A + "\n" + Usage);
        }
    }
    if (!O.Table.empty() && !O.Sql.empty()) Fail("--table and --sql exclude each other");
    return O;
}

// Why the file at Path cannot be read as a SQLite database, or "" when it can (or is not there). Reading its
// schema, and counting the customers when it has that table, finds a file of another kind, a damaged one and one
// that another program holds locked; each is named for what it is.
std::string UnreadableDatabase(const std::string& Path) {
    std::error_code Ec;
    if (!std::filesystem::exists(Path, Ec)) return {};
    if (std::filesystem::is_directory(Path, Ec)) return "is a directory, not a database file";
    try {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.SetReadOnly(true);
        Db.Open();
        const bool HasCustomers =
            Db.QueryValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'customers'").AsInt64() > 0;
        if (HasCustomers) Db.QueryValue("SELECT count(*) FROM customers");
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

bool HasDisplay() {
    const char* Headless = std::getenv("ORV_HEADLESS");
    if (Headless && std::strcmp(Headless, "1") == 0) return false;
    const char* X = std::getenv("DISPLAY");
    const char* W = std::getenv("WAYLAND_DISPLAY");
    return (X && *X) || (W && *W);
}

// The browser's column set for the sample table: a frozen name column, a
// two-level header band over the address and the account, right-aligned numbers,
// a centred date that keeps reading left to right in a right-to-left grid, a
// check box, a standing code shown as its text, an image index, a picture scaled
// into its cell and a word-wrapped memo over 2-line rows whose ellipsis button
// shows the whole note. Columns of fields the file lacks (an older sample) are
// left out.
void CustomiseSampleColumns(orv::TOrvCustomDBGrid* Grid, const demo::SampleLayout& Layout, host::TImageList* Status,
                            host::TImageList* TitleIcons) {
    orv::TOrvDBGridColumns* Columns = Grid->GetColumns();
    struct ColumnLook {
        const char* Field;
        const char* Caption;
        const char* Header;
        int Width;
        int TitleImage;
    };
    const ColumnLook Looks[] = {
        {"name", "Name", "", 130, 0},
        {"city", "City", "Address", 96, 1},
        {"street", "Street", "Address", 150, -1},
        {"balance", "Balance", "Account", 86, 2},
        {"orders", "Orders", "Account", 56, -1},
        {"standing", "Standing", "Account", 70, -1},
        {"since", "Customer since", "", 100, -1},
        {"active", "Active", "", 48, -1},
        {"status", "Status", "", 48, -1},
        {"photo", "Photo", "", 64, 4},
        {"notes", "Notes", "", 320, 3},
    };
    Grid->BeginLayout();
    try {
        Columns->Clear();
        for (const ColumnLook& S : Looks) {
            const std::string F = S.Field;
            if ((F == "city" && !Layout.CityId && !Layout.CityName) || (F == "standing" && !Layout.Standing)) continue;
            orv::TOrvColumn* C = Columns->Add();
            C->SetFieldName(S.Field);
            C->SetWidth(S.Width);
            orv::TOrvColumnTitle* T = C->GetTitle();
            T->SetCaption(S.Caption);
            T->SetHeader(S.Header);
            T->SetImageIndex(S.TitleImage);
            if (F == "balance" || F == "orders") C->SetAlignment(host::taRightJustify);
            if (F == "active") C->SetCheckBox(true);
            if (F == "since") {
                C->SetAlignment(host::taCenter);
                C->SetSuppressRTL(true);
            }
            if (F == "standing") {
                // The field stores the code; the cell and the drop-down show its text, and typing either is taken.
                host::TStringList Codes, Texts;
                for (const char* Code : demo::StandingCodes)
                    Codes.Add(Code);
                for (const char* Text : demo::StandingTexts)
                    Texts.Add(Text);
                C->SetPickList(&Codes);
                C->SetPickText(&Texts);
            }
            if (F == "status") {
                // The list's images come on white; white lets the row's colour through.
                C->SetImages(Status);
                C->SetTransparentColor(host::clWhite);
                C->SetTransparent(true);
            }
            if (F == "photo") {
                // The pictures' corner colour (their background) lets the row's colour through.
                C->SetTransparent(true);
                C->SetImageDraw(orv::idScaled);
                C->SetImageOffsetX(2);
                C->SetImageOffsetY(2);
            }
            if (F == "notes") {
                C->SetWordWrap(true);
                C->SetVAlignment(orv::tvTopJustify);
                C->SetButtonStyle(orv::cbsEllipsis);
            }
            if (F == "active" || F == "status" || F == "photo") T->SetAlignment(host::taCenter);
        }
    } catch (...) {
        Grid->EndLayout();
        throw;
    }
    Grid->EndLayout();
    Grid->SetTitleImages(TitleIcons);
    Grid->SetFixedCols(1);
    Grid->SetLinesCount(2);
}

// The customers' city as a lookup of city_id in the cities table: the dataset gets persistent fields (its own
// columns, then the lookup), which a lookup field needs. A file that already has a city column keeps that one.
void AddCityLookup(host::TComponent* Owner, host::TSQLiteDatabase* Db, host::TSQLiteDataSet* Customers) {
    auto* Cities = new host::TSQLiteTable(Owner);
    Cities->SetDatabase(Db);
    Cities->SetTableName("cities");
    Cities->Open();
    Customers->UpdateFieldDefs();
    host::TFieldDefs* Defs = Customers->GetFieldDefs();
    if (Defs->IndexOf("city") >= 0) return;
    for (int I = 0; I < Defs->Count(); ++I)
        Defs->Items(I)->CreateField(Customers);
    auto* City = new host::TStringField(Customers);
    City->SetFieldName("city");
    City->SetFieldKind(host::fkLookup);
    City->SetKeyFields("city_id");
    City->SetLookupDataSet(Cities);
    City->SetLookupKeyFields("id");
    City->SetLookupResultField("name");
    City->SetSize(30);
    City->SetDataSet(Customers);
    if (host::TField* Key = Customers->FindField("city_id")) {
        City->SetIndex(Key->GetIndex() + 1);
        Key->SetVisible(false);
    }
}

// The notes column's ellipsis button: the whole note of the current customer in a message box.
void ShowWholeNote(orv::TOrvDBGrid* Grid) {
    host::TDataSet* DataSet = Grid->GetDataSource() ? Grid->GetDataSource()->GetDataSet() : nullptr;
    host::TField* Notes = DataSet ? DataSet->FindField("notes") : nullptr;
    if (!Notes) return;
    const host::TField* Name = DataSet->FindField("name");
    const std::string Text = Notes->GetAsString();
    host::ShowMessage((Name ? Name->GetAsString() + ":\n\n" : std::string()) + (Text.empty() ? "(no note)" : Text));
}

// The records of DataSet as tab-separated display texts under a line of field names; the position is kept.
void PrintRecords(host::TDataSet* DataSet) {
    const host::TFields* Fields = DataSet->GetFields();
    auto Line = [&](auto Text) {
        std::string Out;
        for (int I = 0; I < Fields->Count(); ++I)
            Out += (I ? "\t" : "") + Text(Fields->Fields(I));
        std::printf("%s\n", Out.c_str());
    };
    Line([](host::TField* F) { return F->GetFieldName(); });
    const host::TBookmark Here = DataSet->GetBookmark();
    DataSet->DisableControls();
    try {
        for (DataSet->First(); !DataSet->GetEOF(); DataSet->Next())
            Line([](host::TField* F) { return F->GetDisplayText(); });
        if (!Here.empty() && DataSet->BookmarkValid(Here)) DataSet->SetBookmark(Here);
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    // Not from a guard: enabling repaints and may raise, which a destructor must not.
    DataSet->EnableControls();
}

// Leaves the dataset browsing: a record still being edited is posted (the grid first writes what its editor
// holds). A refusal raises the database's message.
void PostPendingEdit(host::TDataSet* DataSet) {
    if (!DataSet->GetActive()) return;
    try {
        DataSet->CheckBrowseMode();
    } catch (const std::exception& E) {
        throw host::Exception(std::string("the edited record was not saved: ") + E.what());
    }
}

int Run(const Options& O) {
    const bool Headless = !O.Snapshot.empty() || O.Print || !HasDisplay();
    if (Headless) setenv("ORV_HEADLESS", "1", 1);

    // The data.
    const std::string DbPath = O.DbGiven ? O.Db : DefaultDatabasePath();
    if (O.DbGiven && !std::filesystem::exists(DbPath)) Fail("no such database: " + DbPath);
    // A file that is there but cannot be read is reported as such, the demo's own sample included: it is remade
    // only when it is missing or of another layout, never because another program holds it.
    if (const std::string Why = UnreadableDatabase(DbPath); !Why.empty())
        Fail((O.DbGiven ? DbPath : "the sample database " + DbPath) + " " + Why);
    const bool Sample = O.Table.empty() && O.Sql.empty();
    demo::SampleLayout Layout;
    if (Sample) {
        Layout = demo::InspectSampleDatabase(DbPath);
        const int Have = Layout.Rows;
        if (O.DbGiven && Have < 0) Fail(DbPath + " has no customers table; give --table or --sql");
        if (O.DbGiven && O.RowsGiven && Have != O.Rows)
            std::printf("--rows applies to the demo's own sample database; %s keeps its %d rows\n", DbPath.c_str(),
                        Have);
        // The demo's own file is remade when missing, of an older layout, or when another row count is asked for;
        // a file given with --db is never rewritten: what its layout lacks is left out.
        if (!O.DbGiven && (Have < 0 || !Layout.Current() || (O.RowsGiven && Have != O.Rows))) {
            const int Rows = Have >= 0 && !O.RowsGiven ? Have : O.Rows;
            std::printf("%s the sample database %s (%d rows)...\n", Have >= 0 && !Layout.Current() ? "Renewing" : "Creating",
                        DbPath.c_str(), Rows);
            std::fflush(stdout);
            demo::CreateSampleDatabase(DbPath, Rows);
            Layout = demo::InspectSampleDatabase(DbPath);
        } else if (!Layout.Current()) {
            std::printf("%s has an older sample layout (%s): the columns that need it are left out\n", DbPath.c_str(),
                        Layout.Missing().c_str());
        }
    }

    host::TForm* Form = host::Application->CreateForm<host::TForm>();
    Form->SetCaption("OrvDBGrid demo - " + DbPath);
    Form->SetClientWidth(O.Width);
    Form->SetClientHeight(O.Height);

    auto* Db = new host::TSQLiteDatabase(Form);
    Db->SetFileName(DbPath);
    Db->SetReadOnly(false);
    Db->Open();
    host::TSQLiteDataSet* DataSet;
    if (!O.Sql.empty()) {
        auto* Q = new host::TSQLiteQuery(Form);
        Q->SetSQLText(O.Sql);
        DataSet = Q;
    } else if (!O.Table.empty()) {
        auto* T = new host::TSQLiteTable(Form);
        T->SetTableName(O.Table);
        DataSet = T;
    } else {
        // By city name, richest first: the query reads customers alone, so its records stay editable.
        auto* Q = new host::TSQLiteQuery(Form);
        const char* ByCity = Layout.CityId     ? "(SELECT name FROM cities WHERE cities.id = customers.city_id), "
                             : Layout.CityName ? "city, "
                                               : "";
        Q->SetSQLText(std::string("SELECT * FROM customers ORDER BY ") + ByCity + "balance DESC");
        DataSet = Q;
    }
    DataSet->SetDatabase(Db);
    if (Sample && Layout.CityId) AddCityLookup(Form, Db, DataSet);
    if (Sample && Layout.Standing) {
        DataSet->OnNewRecord = [](host::TDataSet* D) {
            if (host::TField* F = D->FindField("standing")) F->SetAsString(demo::StandingCodes[0]);
        };
    }
    auto* Source = new host::TDataSource(Form);
    Source->SetDataSet(DataSet);

    // The grid.
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    if (O.RTL) Grid->SetBiDiMode(host::bdRightToLeft);
    Grid->SetFixedTheme(O.Theme);
    Grid->SetFixedStyle(O.Style);
    Grid->SetOptions(Grid->GetOptions() + orv::dgEditing + orv::dgMultiSelect + orv::dgAlwaysShowSelection);
    host::TImageList* Status = demo::MakeStatusImages(Form);
    host::TImageList* TitleIcons = demo::MakeTitleImages(Form);
    if (!O.Columns.empty()) {
        Grid->GetColumns()->LoadFromFile(O.Columns);
        // A column file keeps no references to image lists: the demo's own lists go back where they belong.
        Grid->SetTitleImages(TitleIcons);
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
            orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I);
            if (C->GetFieldName() == "status" && !C->GetImages()) C->SetImages(Status);
        }
    } else if (Sample) {
        CustomiseSampleColumns(Grid, Layout, Status, TitleIcons);
    }
    Grid->OnEditButtonClick = [Grid](host::TObject*) { ShowWholeNote(Grid); };
    Grid->SetDataSource(Source);
    DataSet->Open();

    Form->Show();
    Grid->SetFocus();
    host::Application->ProcessMessages();
    if (Sample) {
        // The markers of the query's order: city ascending first, balance descending second.
        Grid->SetOrderFields("city,balance DESC");
        if (orv::TOrvColumn* City = Grid->FindColumn("city"); City && City->GetTitle()->GetMarkerIndex() < 0) {
            City->GetTitle()->SetMarkerIndex(2);
            if (orv::TOrvColumn* Balance = Grid->FindColumn("balance")) Balance->GetTitle()->SetMarkerIndex(5);
        }
        // A few selected rows and a current record a little down, so that every
        // mark of the indicator shows.
        for (int Row : {2, 3, 6}) {
            DataSet->SetRecNo(Row);
            Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
        DataSet->SetRecNo(5);
    }

    // Errors raised by what the steps or the user do (a refused post, a bad value) are reported and the demo goes
    // on, as a message box would let it; the end still posts what is pending and fails on a refusal.
    host::Application->OnException = [](host::TObject*, const std::exception& E) {
        std::fprintf(stderr, "orvdbgrid-demo: %s\n", E.what());
    };
    // The steps play one at a time from the idle handler, so the queue runs between them and a dialog that a step
    // opens (its own modal loop idles too) takes the steps that follow.
    demo::TKeyScriptPlayer Player(O.Keys, Grid);
    // The handlers see this frame's locals: they go with it.
    host::TScopeGuard DropHandlers([] {
        host::Application->OnIdle = nullptr;
        host::Application->OnException = nullptr;
    });
    const host::DWORD Deadline = host::Application->Now() + static_cast<host::DWORD>(O.CloseAfter) * 1000;
    host::Application->OnIdle = [&](host::TObject*, bool& Done) {
        Done = true;
        if (Player.PlayNext()) return;
        if (Headless && host::Application->ModalLevel() > 0) {
            // Nothing else can close it headless.
            std::fprintf(stderr, "orvdbgrid-demo: the steps ended with a dialog open; it was cancelled\n");
            host::Application->Terminate();
        }
        // Signed difference: the tick count may wrap.
        if (!Headless && O.CloseAfter > 0 && static_cast<int32_t>(host::Application->Now() - Deadline) >= 0)
            host::Application->Terminate();
    };

    auto Finish = [&] {
        if (!O.SaveColumns.empty()) {
            Grid->GetColumns()->SaveToFile(O.SaveColumns);
            std::printf("Columns saved to %s\n", O.SaveColumns.c_str());
        }
        PostPendingEdit(DataSet);
        if (O.Print) PrintRecords(DataSet);
    };
    if (Headless) {
        while (!Player.Done()) {
            Player.PlayNext();
            host::Application->ProcessMessages();
        }
        host::Application->ProcessMessages();
        if (!O.Snapshot.empty() || !O.Print) {
            const std::string Out = O.Snapshot.empty()
                                        ? (std::filesystem::temp_directory_path() / "orvdbgrid-demo.png").string()
                                        : O.Snapshot;
            Form->SaveToPNG(Out);
            std::printf("%s: %d records of %s rendered to %s\n", O.Snapshot.empty() ? "No display" : "Snapshot",
                        DataSet->GetRecordCount(), DbPath.c_str(), Out.c_str());
        }
        Finish();
        return 0;
    }
    std::printf("Showing %d records of %s; close the window to quit.\n", DataSet->GetRecordCount(), DbPath.c_str());
    std::fflush(stdout);
    host::Application->Run();
    Finish();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C and kill end the demo at once; the window layer would otherwise turn them into a quit request that
    // nothing asks for.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    const Options O = ParseArgs(argc, argv);
    if (O.Help) {
        std::fputs(Usage, stdout);
        std::fputs(demo::KeyScriptHelp, stdout);
        return 0;
    }
    try {
        return Run(O);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdbgrid-demo: %s\n", E.what());
        return 1;
    }
}
