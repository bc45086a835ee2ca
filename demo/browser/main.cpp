// orvdbgrid-demo: a database browser and editor. Opens a SQLite file (by default
// a sample database it creates on first run) or a PostgreSQL database and shows a
// table or a query in the grid, in a window, or renders it headless into a PNG
// snapshot; scripted input (--keys) drives it as a user would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CountBudget.h"
#include "ErrorReports.h"
#include "KeyScript.h"
#include "SampleDatabase.h"
#include "StatusLine.h"
#include "TotalsRow.h"
#include "host/DB.h"
#include "host/Dialogs.h"
#include "host/Forms.h"
#include "host/Menus.h"
#include "host/StdCtrls.h"
#include "host/db/PostgreSQL.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/data/OrvSortOnTitleClick.h"
#include "runtime/dialogs/OrvDBColumnsDialog.h"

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
    double CountBudget = 10; // seconds the count may run before it stops at "more than N"; 0 = no bound
    orv::TFixedTheme Theme = orv::ftDefault;
    orv::TFixedStyle Style = orv::fsDefault;
    bool ThemeGiven = false, StyleGiven = false;
    bool Help = false;
};

// Larger windows or snapshots than this are refused rather than allocated.
constexpr int MaxSide = 8192;

const char* const Usage = "usage: orvdbgrid-demo [options]\n"
                          "  --db FILE|CONNECTION SQLite file to browse (default: the sample "
                          "database, created on first run),\n"
                          "                       or a PostgreSQL URI (postgresql://...) or connection string "
                          "(host=... dbname=...)\n"
                          "  --rows N             rows of a newly created sample database (default "
                          "100000)\n"
                          "  --table NAME         show this table\n"
                          "  --sql TEXT           show the result of this SELECT\n"
                          "  --columns FILE       load the grid's columns and sort order from a column file (and\n"
                          "                       the frozen columns and lines per row from FILE.grid, if there)\n"
                          "  --save-columns FILE  save the grid's columns and sort order to a column file, and the\n"
                          "                       frozen columns and lines per row to FILE.grid\n"
                          "  --snapshot FILE.png  render the grid headless into a PNG and exit (also "
                          "done when there is no display)\n"
                          "  --size WxH           window or snapshot size (default 1280x800, at most "
                          "8192x8192)\n"
                          "  --rtl                right to left\n"
                          "  --theme NAME         fixed area theme: none, default, buttons, tabs\n"
                          "  --style NAME         fixed area style without theme: default, soft, nice, flat, "
                          "fine, mild\n"
                          "                       (given alone it sets the theme to none, where styles apply)\n"
                          "  --keys STEPS         play these keys and mouse steps once the grid shows (below)\n"
                          "  --print              write the records as the grid's cells show them (memo texts,\n"
                          "                       pick texts) to stdout and exit: one line per record, the values\n"
                          "                       tab-separated under a line of field names, with \\, tab, line feed\n"
                          "                       and carriage return inside a value written as \\\\, \\t, \\n and \\r;\n"
                          "                       a result whose count stopped at its budget is cut there (said on "
                          "stderr)\n"
                          "  --count-budget SEC   let the count run SEC seconds (default 10, 0: no bound); past it "
                          "the\n"
                          "                       count stops and shows as \"more than N\" (F7 counts all)\n"
                          "  --close-after SEC    close the window after SEC seconds\n"
                          "  --help               this text\n"
                          "In the window: a title click sorts (the query is reopened in that order), F9 or Ctrl+K\n"
                          "and the grid's menu show the columns dialog, Ctrl+C copies the selected rows (or the\n"
                          "cell) as tab-separated text and Ctrl+V pastes into the cell, Esc stops long work where\n"
                          "it can stop, F7 counts all records when the count stopped at its budget.\n"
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
            O.ThemeGiven = true;
        } else if (A == "--style") {
            O.Style = static_cast<orv::TFixedStyle>(
                Choice(Value(), {"default", "soft", "nice", "flat", "fine", "mild"}, "style"));
            O.StyleGiven = true;
        } else if (A == "--keys") {
            try {
                O.Keys = demo::ParseKeyScript(Value());
            } catch (const demo::EKeyScriptError& E) {
                Fail(std::string("--keys: ") + E.what());
            }
        } else if (A == "--print") {
            O.Print = true;
        } else if (A == "--count-budget") {
            const std::string S = Value();
            char* End = nullptr;
            const double V = std::strtod(S.c_str(), &End);
            if (S.empty() || *End != '\0' || !(V >= 0 && V <= 86400))
                Fail("bad count budget: " + S + " (seconds, 0 to 86400)");
            O.CountBudget = V;
        } else if (A == "--close-after") {
            O.CloseAfter = ToInt(Value(), "seconds", 86400);
        } else if (A == "--help" || A == "-h") {
            O.Help = true;
        } else {
            Fail("unknown option " + A + "\n" + Usage);
        }
    }
    if (!O.Table.empty() && !O.Sql.empty()) Fail("--table and --sql exclude each other");
    try {
        demo::CheckKeyScriptPoints(O.Keys, O.Width, O.Height);
    } catch (const demo::EKeyScriptError& E) {
        Fail(std::string("--keys: ") + E.what());
    }
    // The styles are drawn by the unthemed fixed area only.
    if (O.StyleGiven && !O.ThemeGiven) {
        O.Theme = orv::ftNone;
        if (O.Style != orv::fsDefault)
            std::fprintf(stderr, "orvdbgrid-demo: --style applies without a theme: the theme is set to none\n");
    } else if (O.StyleGiven && O.Theme != orv::ftNone && O.Style != orv::fsDefault) {
        std::fprintf(stderr, "orvdbgrid-demo: --style has no effect under a theme; give --theme none to see it\n");
    }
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
// Money with two decimals and counts with thousands separators, in the grid and in the totals; the editor gets
// the plain number.
void ShowSampleNumbers(host::TDataSet* D) {
    if (auto* Balance = dynamic_cast<host::TNumericField*>(D->FindField("balance")))
        Balance->SetDisplayFormat("#,##0.00");
    if (auto* Orders = dynamic_cast<host::TNumericField*>(D->FindField("orders"))) Orders->SetDisplayFormat("#,##0");
}

void ShowWholeNote(orv::TOrvDBGrid* Grid) {
    host::TDataSet* DataSet = Grid->GetDataSource() ? Grid->GetDataSource()->GetDataSet() : nullptr;
    host::TField* Notes = DataSet ? DataSet->FindField("notes") : nullptr;
    if (!Notes) return;
    const host::TField* Name = DataSet->FindField("name");
    const std::string Text = Notes->GetAsString();
    host::ShowMessage((Name ? Name->GetAsString() + ":\n\n" : std::string()) + (Text.empty() ? "(no note)" : Text));
}

// One value of a tab-separated line: a backslash, tab, line feed or carriage return inside it is written as \\,
// \t, \n or \r, so that every record stays one line of as many values as the header has.
std::string TabSeparatedValue(const std::string& Text) {
    std::string Out;
    for (char C : Text) {
        switch (C) {
        case '\\': Out += "\\\\"; break;
        case '\t': Out += "\\t"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        default: Out += C;
        }
    }
    return Out;
}

// The records as the grid shows them: one line per record with the text of each showing column's cell (a memo's
// text, a code's pick text), tab-separated under a line of the columns' field names; the position is kept.
// Limit: the records to write at most (-1: all).
void PrintRecords(orv::TOrvCustomDBGrid* Grid, host::TDataSet* DataSet, int Limit) {
    std::vector<orv::TOrvColumn*> Shown;
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        if (orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I); C->GetShowing()) Shown.push_back(C);
    auto Line = [&](auto Text) {
        std::string Out;
        for (size_t I = 0; I < Shown.size(); ++I)
            Out += (I ? "\t" : "") + TabSeparatedValue(Text(Shown[I]));
        std::printf("%s\n", Out.c_str());
    };
    Line([](orv::TOrvColumn* C) { return C->GetFieldName(); });
    const host::TBookmark Here = DataSet->GetBookmark();
    DataSet->DisableControls();
    try {
        int Written = 0;
        for (DataSet->First(); !DataSet->GetEOF() && Written != Limit; DataSet->Next(), ++Written)
            Line([Grid](orv::TOrvColumn* C) { return Grid->CellDisplayText(C); });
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

// Before the window closes: a pending edit is posted, and when the database refuses it the user chooses to post
// it again, discard it, or go back to it (the window stays). True when the window may close.
bool SettlePendingEdit(host::TDataSet* DataSet) {
    for (;;) {
        try {
            PostPendingEdit(DataSet);
            return true;
        } catch (const std::exception& E) {
            host::TForm* Box = host::CreateMessageDialog(
                std::string(E.what()) + "\n\nPost it again, discard the edit, or go back to it?", host::mtWarning,
                {host::mbYes, host::mbNo, host::mbCancel});
            host::TScopeGuard FreeBox([Box] { delete Box; });
            Box->SetCaption(host::Application->GetTitle());
            for (auto [Name, Caption] : {std::pair{"Yes", "&Post again"}, {"No", "&Discard"}, {"Cancel", "Go &back"}})
                if (auto* B = dynamic_cast<host::TButton*>(Box->FindComponent(Name))) B->SetCaption(Caption);
            const int Answer = Box->ShowModal();
            if (Answer == host::mrYes) continue;
            if (Answer != host::mrNo) return false;
            DataSet->Cancel();
            return true;
        }
    }
}

// A PostgreSQL URI or key word connection string rather than a file name.
bool IsServerConnection(const std::string& Db) {
    if (Db.rfind("postgresql://", 0) == 0 || Db.rfind("postgres://", 0) == 0) return true;
    // "host=... dbname=...": a key word, an equals sign, and no path separator before it.
    const size_t Eq = Db.find('=');
    return Eq != std::string::npos && Eq > 0 && Db.find('/') > Eq && Db.find_first_of(" \t") != 0;
}

// The status line's resting text: where the current record is of how many, how the records are sorted.
std::string StatusText(host::TDataSet* DataSet, orv::TOrvCustomDBGrid* Grid, const demo::TCountBudget& Budget) {
    if (!DataSet->GetActive()) return "Closed";
    std::string S;
    const bool Known = DataSet->GetRecordCountKnown();
    const int RecNo = DataSet->GetRecNo();
    if (DataSet->IsEmpty())
        S = "No records";
    else if (RecNo > 0)
        S = "Record " + demo::Grouped(RecNo) + " of " + Budget.Text(DataSet);
    else
        S = "New record (" + Budget.Text(DataSet) + " records)";
    if (Budget.Stopped(DataSet)) S += ", the count stopped (F7 counts all)";
    else if (!Known) S += ", counting";
    if (auto* Q = dynamic_cast<host::TSQLiteDataSet*>(DataSet); Q && Q->GetListingStopped())
        S += " (the listing was stopped: the records listed so far are shown)";
    // The grid's order in words: "city, balance descending".
    std::string Order;
    const std::string Fields = Grid->GetOrderFields();
    for (size_t I = 0; I < Fields.size(); ++I) {
        if (Fields[I] == ',') Order += ", ";
        else if (Fields.compare(I, 5, " DESC") == 0 && (I + 5 == Fields.size() || Fields[I + 5] == ',')) {
            Order += " descending";
            I += 4;
        } else Order += Fields[I];
    }
    S += Order.empty() ? "  |  unsorted" : "  |  sorted by " + Order;
    return S;
}

// The count for a line of stdout, in plain digits: "1000", "about 1000", "more than 1000".
std::string CountFigure(host::TDataSet* DataSet, const demo::TCountBudget& Budget) {
    if (!DataSet->GetActive()) return "0";
    if (DataSet->GetRecordCountKnown()) return std::to_string(DataSet->GetRecordCount());
    if (Budget.Stopped(DataSet)) return "more than " + std::to_string(Budget.AtLeast(DataSet));
    return "about " + std::to_string(DataSet->GetRecordCount());
}

const char* WorkLabel(host::TProgressKind Kind) {
    switch (Kind) {
    case host::pkCountRecords:
        return "Counting records";
    case host::pkSelectAll:
        return "Selecting all records";
    case host::pkInvertAll:
        return "Inverting the selection";
    default:
        return "Selecting the range";
    }
}

// The grid settings that belong with a column file but are no part of it (frozen columns, lines per row), kept in a
// small text file beside it: "FixedCols=1" and "LinesCount=2", one a line.
std::string GridSettingsPath(const std::string& ColumnFile) {
    return ColumnFile + ".grid";
}

void SaveGridSettings(orv::TOrvCustomDBGrid* Grid, const std::string& Path) {
    host::TStringList Lines;
    Lines.Add("FixedCols=" + std::to_string(Grid->GetFixedCols()));
    Lines.Add("LinesCount=" + std::to_string(Grid->GetLinesCount()));
    Lines.SaveToFile(Path);
}

// A missing file leaves the grid as it is (a column file saved by another program); a line the demo cannot read
// is refused with its file and line before any setting changes.
void LoadGridSettings(orv::TOrvCustomDBGrid* Grid, const std::string& Path) {
    std::error_code Ec;
    if (!std::filesystem::exists(Path, Ec)) return;
    host::TStringList Lines;
    Lines.LoadFromFile(Path);
    int FixedCols = Grid->GetFixedCols(), LinesCount = Grid->GetLinesCount();
    for (int I = 0; I < Lines.Count(); ++I) {
        const std::string Line = host::Trim(Lines.Get(I));
        if (Line.empty()) continue;
        const size_t Eq = Line.find('=');
        const std::string Key = Eq == std::string::npos ? Line : host::Trim(Line.substr(0, Eq));
        const std::string Text = Eq == std::string::npos ? "" : host::Trim(Line.substr(Eq + 1));
        char* End = nullptr;
        const long Value = std::strtol(Text.c_str(), &End, 10);
        const bool Number = !Text.empty() && *End == '\0' && Value >= 0 && Value <= 1000;
        if (Key == "FixedCols" && Number)
            FixedCols = static_cast<int>(Value);
        else if (Key == "LinesCount" && Number && Value >= 1)
            LinesCount = static_cast<int>(Value);
        else
            throw host::Exception(Path + " line " + std::to_string(I + 1) + ": \"" + Line +
                                  "\" is no grid setting (FixedCols=N or LinesCount=N)");
    }
    Grid->SetFixedCols(FixedCols);
    Grid->SetLinesCount(LinesCount);
}

void ShowColumnsDialog(orv::TOrvDBGrid* Grid) {
    orv::TOrvDBColumnsDialog Dialog(nullptr);
    Dialog.SetDBGrid(Grid);
    Dialog.Execute();
}

int Run(const Options& O) {
    const bool Headless = !O.Snapshot.empty() || O.Print || !HasDisplay();
    if (Headless) setenv("ORV_HEADLESS", "1", 1);

    // The data.
    const bool Server = O.DbGiven && IsServerConnection(O.Db);
    const std::string DbPath = O.DbGiven ? O.Db : DefaultDatabasePath();
    if (!Server) {
        if (O.DbGiven && !std::filesystem::exists(DbPath)) Fail("no such database: " + DbPath);
        // A file that is there but cannot be read is reported as such, the demo's own sample included: it is
        // remade only when it is missing or of another layout, never because another program holds it.
        if (const std::string Why = UnreadableDatabase(DbPath); !Why.empty())
            Fail((O.DbGiven ? DbPath : "the sample database " + DbPath) + " " + Why);
    }
    // The customised layout belongs to the demo's own sample (and copies of it); a user's file with a customers
    // table shows that table with its own columns.
    bool Sample = !Server && O.Table.empty() && O.Sql.empty();
    demo::SampleLayout Layout;
    std::string Table = O.Table;
    if (Sample) {
        Layout = demo::InspectSampleDatabase(DbPath);
        const int Have = Layout.Rows;
        if (O.DbGiven && !Layout.Made) {
            if (Have < 0) Fail(DbPath + " has no customers table; give --table or --sql");
            Sample = false;
            Table = "customers";
            std::fprintf(stderr, "%s is not the demo's sample: its customers table is shown with its own columns\n",
                         DbPath.c_str());
        }
        if (Sample && O.DbGiven && O.RowsGiven && Have != O.Rows)
            std::printf("--rows applies to the demo's own sample database; %s keeps its %d rows\n", DbPath.c_str(),
                        Have);
        // The demo's own file is remade when missing, of an older layout, or when another row count is asked for;
        // a file given with --db is never rewritten: what its layout lacks is left out.
        if (!O.DbGiven && (Have < 0 || !Layout.Current() || !Layout.Made || (O.RowsGiven && Have != O.Rows))) {
            const int Rows = Have >= 0 && !O.RowsGiven ? Have : O.Rows;
            std::printf("%s the sample database %s (%d rows)...\n", Have >= 0 ? "Renewing" : "Creating",
                        DbPath.c_str(), Rows);
            std::fflush(stdout);
            demo::CreateSampleDatabase(DbPath, Rows);
            Layout = demo::InspectSampleDatabase(DbPath);
        } else if (Sample && !Layout.Current()) {
            std::printf("%s has an older sample layout (%s): the columns that need it are left out\n", DbPath.c_str(),
                        Layout.Missing().c_str());
        }
    }

    host::TForm* Form = host::Application->CreateForm<host::TForm>();
    Form->SetClientWidth(O.Width);
    Form->SetClientHeight(O.Height);

    host::TDataSet* DataSet = nullptr;
    host::TSQLiteDatabase* Db = nullptr;
    std::string DbName;
    if (Server) {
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
    auto* Source = new host::TDataSource(Form);
    Source->SetDataSet(DataSet);

    // The status line, under the grid.
    auto* Status = new demo::TStatusLine(Form);
    Status->SetParent(Form);

    // The totals row of the sample, between the grid and the status line (made here so that it lies above the
    // status line); filled once the grid's columns are known.
    orv::TOrvDBGrid* Totals = nullptr;
    if (Sample && Db) {
        Totals = new orv::TOrvDBGrid(Form);
        Totals->SetParent(Form);
        Totals->SetAlign(host::alBottom);
    }

    // The grid.
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    if (O.RTL) Grid->SetBiDiMode(host::bdRightToLeft);
    Grid->SetFixedTheme(O.Theme);
    Grid->SetFixedStyle(O.Style);
    Grid->SetOptions(Grid->GetOptions() + orv::dgEditing + orv::dgMultiSelect + orv::dgAlwaysShowSelection);
    host::TImageList* StatusImages = demo::MakeStatusImages(Form);
    host::TImageList* TitleIcons = demo::MakeTitleImages(Form);
    // The column file's sort order: applied once the sort handler is connected, so that it sorts the rows shown.
    std::string FileOrder;
    if (!O.Columns.empty()) {
        Grid->GetColumns()->LoadFromFile(O.Columns);
        LoadGridSettings(Grid, GridSettingsPath(O.Columns));
        FileOrder = Grid->GetOrderFields();
        Grid->SetupOrderFields(""); // until then the markers show the order the rows have
        // A column file keeps no references to image lists: the demo's own lists go back where they belong.
        Grid->SetTitleImages(TitleIcons);
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
            orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I);
            if (C->GetFieldName() == "status" && !C->GetImages()) C->SetImages(StatusImages);
        }
    } else if (Sample) {
        CustomiseSampleColumns(Grid, Layout, StatusImages, TitleIcons);
    }
    Grid->OnEditButtonClick = [Grid](host::TObject*) { ShowWholeNote(Grid); };
    // Cut cells show their whole text in a tooltip when the pointer rests on them.
    Grid->SetShowHint(true);
    Grid->SetDataSource(Source);

    // The handlers below see this frame's locals: they go with it (the form, and with it the grid and the data,
    // outlives it and still tells of its closing).
    host::TScopeGuard DropDataHandlers([&] {
        Grid->OnOrderChanged = nullptr;
        Grid->OnKeyDown = nullptr;
        Source->OnDataChange = nullptr;
        DataSet->OnProgress = nullptr;
        if (Db) Db->OnProgress = nullptr;
    });
    // Long work: the dataset tells how far it got. Waited for, it shows with its bar and Esc stops it; the count
    // done in idle slices shows the same, and Esc in the grid stops the slices (the count stays an estimate).
    bool InBackground = false, BackgroundStopped = false;
    host::DWORD BusySince = host::Application->Now();
    demo::TCountBudget Budget(O.CountBudget);
    auto Watch = [&](host::TDataSet* D) {
        D->OnProgress = [&](host::TDataSet*, host::TProgressKind Kind, int Done, int Total, bool& Cancel) {
            if (Kind == host::pkCountRecords) Budget.Counted(Done);
            Status->ShowWork(WorkLabel(Kind), Done, Total, true);
            if (!InBackground && demo::EscapePressed()) Cancel = true;
        };
    };
    Watch(DataSet);
    // A statement that runs long before its first row (a sort no index serves) shows an open-ended bar after a
    // moment, and Esc interrupts it.
    if (Db) {
        Db->OnProgress = [&] {
            if (InBackground || host::Application->Now() - BusySince < 300) return false;
            Status->ShowWork("Reading", 0, 0, true);
            return demo::EscapePressed();
        };
    }
    auto UpdateStatus = [&] {
        if (!Status->Working()) Status->SetText(StatusText(DataSet, Grid, Budget));
    };
    Source->OnDataChange = [&](host::TObject*, host::TField*) { UpdateStatus(); };

    DataSet->Open();
    // The totals row shows a placeholder now and its sums once the idle slices have made them.
    std::unique_ptr<demo::TTotalsRow> TotalsRow;
    if (Totals) TotalsRow = std::make_unique<demo::TTotalsRow>(Form, Db, Grid, Totals, DataSet);

    Form->Show();
    Grid->SetFocus();
    host::Application->ProcessMessages();
    if (Sample) {
        // The markers of the query's order: city ascending first, balance descending second.
        Grid->SetupOrderFields("city,balance DESC");
        // A few selected rows and a current record a little down, so that every
        // mark of the indicator shows.
        for (int Row : {2, 3, 6}) {
            DataSet->SetRecNo(Row);
            Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
        DataSet->SetRecNo(5);
    }

    // A title click sorts: the dataset rewrites its ORDER BY and reopens on the same record; an order the
    // database refuses puts the query and the markers back as they were.
    orv::SortOnTitleClick(Grid, [&] {
        BackgroundStopped = false;
        Budget.Restart();
        UpdateStatus();
    });
    // The column file's order wins over the query's: the rows are sorted by it, as a title click would sort them.
    if (!FileOrder.empty() && FileOrder != Grid->GetOrderFields()) {
        try {
            Grid->SetOrderFields(FileOrder);
        } catch (const std::exception& E) {
            std::fprintf(stderr, "orvdbgrid-demo: the order of %s was not applied: %s\n", O.Columns.c_str(), E.what());
        }
        UpdateStatus();
    }
    Grid->OnKeyDown = [&](host::TObject*, host::WORD& Key, host::TShiftState Shift) {
        if (Key == host::VK_F9 || (Key == 'K' && Shift == host::TShiftState{host::ssCtrl})) {
            Key = 0;
            ShowColumnsDialog(Grid);
        } else if (Key == host::VK_ESCAPE && DataSet->GetActive() && !DataSet->GetRecordCountKnown() &&
                   !BackgroundStopped && DataSet->GetState() == host::dsBrowse) {
            Key = 0;
            BackgroundStopped = true;
            Status->EndWork();
            UpdateStatus();
        } else if (Key == host::VK_F7 && DataSet->GetActive() && !DataSet->GetRecordCountKnown()) {
            // The exact count, however long it takes (Esc still stops it).
            Key = 0;
            Budget.Lift();
            BackgroundStopped = false;
            UpdateStatus();
        }
    };
    // Ctrl+C / Ctrl+Insert copy the selected rows (or the cell) for a spreadsheet; Ctrl+V / Shift+Insert paste.
    orv::ConnectGridClipboard(Grid);
    auto* Menu = new host::TPopupMenu(Form);
    auto AddMenuItem = [Menu](const std::string& Caption, std::function<void()> Action) {
        auto* Item = new host::TMenuItem(Menu);
        Item->SetCaption(Caption);
        Item->OnClick = [Action](host::TObject*) { Action(); };
        Menu->GetItems()->Add(Item);
    };
    AddMenuItem("Columns...\tF9", [Grid] { ShowColumnsDialog(Grid); });
    AddMenuItem("Copy\tCtrl+C", [Grid] { orv::CopyGridToClipboard(Grid); });
    AddMenuItem("Paste\tCtrl+V", [Grid] { orv::PasteIntoGridCell(Grid); });
    Grid->SetPopupMenu(Menu);
    UpdateStatus();

    // Errors raised by what the steps or the user do (a refused post, a bad value): in a window the application
    // shows them in its message box; headless they are reported on stderr (each refusal once) and the demo goes on,
    // as the box would let it. The end still posts what is pending and fails on a refusal. Work the user stopped
    // needs no message.
    host::Application->SetTitle("OrvDBGrid demo"); // the message boxes' title
    if (Headless)
        host::Application->OnException = [](host::TObject*, const std::exception& E) {
            if (dynamic_cast<const host::EAbort*>(&E)) return;
            demo::ReportError(E.what());
        };
    Form->OnCloseQuery = [&](host::TObject*, bool& CanClose) { CanClose = SettlePendingEdit(DataSet); };
    // The steps play one at a time from the idle handler, so the queue runs between them and a dialog that a step
    // opens (its own modal loop idles too) takes the steps that follow.
    demo::TKeyScriptPlayer Player(O.Keys, Grid);
    // The handlers see this frame's locals: they go with it.
    host::TScopeGuard DropHandlers([&] {
        host::Application->OnIdle = nullptr;
        host::Application->OnException = nullptr;
        Form->OnCloseQuery = nullptr;
    });
    // A slice of the count (a few milliseconds, so input is never held up); true while more is left.
    auto CountSlice = [&] {
        if (BackgroundStopped || !DataSet->GetActive() || !Budget.Allows()) return false;
        InBackground = true;
        host::TScopeGuard Done([&] { InBackground = false; });
        Budget.Begin();
        const bool More = DataSet->ContinueBackgroundWork(8);
        // Past the budget the count stops where it got to ("more than N").
        if (!More || !Budget.Allows()) {
            Status->EndWork();
            UpdateStatus();
            return false;
        }
        return true;
    };
    const host::DWORD Deadline = host::Application->Now() + static_cast<host::DWORD>(O.CloseAfter) * 1000;
    host::Application->OnIdle = [&](host::TObject*, bool& Done) {
        Done = true;
        BusySince = host::Application->Now();
        if (Status->Working() && !InBackground) {
            Status->EndWork();
            UpdateStatus();
        }
        if (Player.PlayNext()) return;
        // The sums first (the user reads them), then the count; one slice per idle call.
        if (TotalsRow && TotalsRow->Continue(8)) Done = false;
        else if (CountSlice()) Done = false;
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
        PostPendingEdit(DataSet);
        // After the steps and the edits, with the sort markers as they are now.
        if (!O.SaveColumns.empty()) {
            Grid->GetColumns()->SaveToFile(O.SaveColumns);
            SaveGridSettings(Grid, GridSettingsPath(O.SaveColumns));
            std::printf("Columns saved to %s (grid settings in %s)\n", O.SaveColumns.c_str(),
                        GridSettingsPath(O.SaveColumns).c_str());
        }
        if (O.Print) {
            // A count that did not finish bounds the printout: the records counted are those the window knows.
            const bool Cut = DataSet->GetActive() && !DataSet->GetRecordCountKnown();
            const int Limit = Cut ? Budget.AtLeast(DataSet) : -1;
            PrintRecords(Grid, DataSet, Limit);
            if (Cut)
                std::fprintf(stderr,
                             "orvdbgrid-demo: the output was cut after %d records: the count had not finished "
                             "(--count-budget 0 prints every record)\n",
                             Limit);
        }
    };
    if (Headless) {
        while (!Player.Done()) {
            Player.PlayNext();
            host::Application->ProcessMessages();
        }
        host::Application->ProcessMessages();
        // The sums and the count complete as the idle slices would complete them in the window.
        while (TotalsRow && TotalsRow->Continue(8))
            host::Application->ProcessMessages();
        while (CountSlice())
            host::Application->ProcessMessages();
        Status->EndWork();
        UpdateStatus();
        host::Application->ProcessMessages();
        if (!O.Snapshot.empty() || !O.Print) {
            const std::string Out = O.Snapshot.empty()
                                        ? (std::filesystem::temp_directory_path() / "orvdbgrid-demo.png").string()
                                        : O.Snapshot;
            Form->SaveToPNG(Out);
            std::printf("%s: %s records of %s rendered to %s\n", O.Snapshot.empty() ? "No display" : "Snapshot",
                        CountFigure(DataSet, Budget).c_str(), DbName.c_str(), Out.c_str());
            std::printf("Status line: %s\n", Status->Shown().c_str());
        }
        Finish();
        return 0;
    }
    std::printf("Showing %s records of %s; close the window to quit.\n", CountFigure(DataSet, Budget).c_str(),
                DbName.c_str());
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
    // The options are read inside the handler too: a script too long for the memory there is ends with a line,
    // not with an abort.
    try {
        const Options O = ParseArgs(argc, argv);
        if (O.Help) {
            std::fputs(Usage, stdout);
            std::fputs(demo::KeyScriptHelp, stdout);
            return 0;
        }
        return Run(O);
    } catch (const std::bad_alloc&) {
        std::fputs("orvdbgrid-demo: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdbgrid-demo: %s\n", E.what());
        return 1;
    }
}
