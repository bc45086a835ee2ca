// The demo's command line.
#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "host/SysUtils.h"

namespace demo {

namespace {

// Larger windows or snapshots than this are refused rather than allocated.
constexpr int MaxSide = 8192;

} // namespace

// Shown on stderr after the reason when ParseArgs meets an unknown option. The defaults and limits
// quoted here (100000 rows, 1280x800, 8192x8192, 10 seconds) are plain text, so a change to
// Options or MaxSide has to be repeated by hand.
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
                          "  --exit-after-first-paint\n"
                          "                       end once the window first shows the data (the totals and the count\n"
                          "                       as they are then), printing the time from the start to it; with\n"
                          "                       --snapshot, the snapshot pictures that first paint\n"
                          "  --exit-when-idle     in a window: end once the totals and the count are done (or the\n"
                          "                       count stopped at its budget), printing the time from the start\n"
                          "  --help               this text\n"
                          "In the window: a title click sorts (the query is reopened in that order), F9 or Ctrl+K\n"
                          "and the grid's menu show the columns dialog, Ctrl+C copies the selected rows (or the\n"
                          "cell) as tab-separated text and Ctrl+V pastes into the cell, Esc stops long work where\n"
                          "it can stop, F7 counts all records when the count stopped at its budget.\n"
                          "Whatever is still being edited is posted at the end; a post the database refuses is\n"
                          "reported and ends the demo with exit code 1. --save-columns saves after the steps.\n";

// std::exit does not unwind the stack, so the callers' local objects are not destroyed. Being
// noreturn, it lets Choice end without a return value.
[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "orvdbgrid-demo: %s\n", Message.c_str());
    std::exit(2);
}

namespace {

// Takes S only when the whole of it is a decimal number from 1 to Max: "12" gives 12, while "12x",
// "0", "-5" and "" fail. Max must itself fit in an int, or the cast at the end could change the
// value.
int ToInt(const std::string& S, const char* What, long Max = 100000000) {
    char* End = nullptr;
    const long V = std::strtol(S.c_str(), &End, 10);
    // A number too large for long needs no errno check: strtol then returns the largest long,
    // which is above Max and is refused here.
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

} // namespace

// Reads the arguments in one pass, then checks the options against each other, since they may come
// in any order. An option given twice keeps its last value.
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
            // Tells a row count asked for from the default of the same number: ChooseData counts
            // the sample's rows and compares them with Rows only when this is set.
            O.RowsGiven = true;
        } else if (A == "--table") {
            O.Table = Value();
        } else if (A == "--sql") {
            O.Sql = Value();
            // Later code reads an empty Sql as no query given, so an empty text would quietly show
            // other data; one of blanks alone would pass as a query.
            if (host::Trim(O.Sql).empty()) Fail("--sql needs a SELECT statement; it was given an empty text");
        } else if (A == "--columns") {
            O.Columns = Value();
        } else if (A == "--save-columns") {
            O.SaveColumns = Value();
        } else if (A == "--snapshot") {
            O.Snapshot = Value();
        } else if (A == "--size") {
            const std::string S = Value();
            // Splits at the first x and leaves the rest to ToInt: "800x600" gives 800 and 600,
            // "x600" fails on its empty width and "800x600x2" on the height "600x2".
            const size_t X = S.find('x');
            if (X == std::string::npos) Fail("bad size: " + S + " (use WxH)");
            O.Width = ToInt(S.substr(0, X), "width", MaxSide);
            O.Height = ToInt(S.substr(X + 1), "height", MaxSide);
        } else if (A == "--rtl") {
            O.RTL = true;
        } else if (A == "--theme") {
            // The position in the list is cast straight to the enum, so the names must stay in the
            // order of TFixedTheme's values.
            O.Theme = static_cast<orv::TFixedTheme>(Choice(Value(), {"none", "default", "buttons", "tabs"}, "theme"));
            O.ThemeGiven = true;
        } else if (A == "--style") {
            // As with the theme, the names follow the order of TFixedStyle's values.
            O.Style = static_cast<orv::TFixedStyle>(
                Choice(Value(), {"default", "soft", "nice", "flat", "fine", "mild"}, "style"));
            O.StyleGiven = true;
        } else if (A == "--keys") {
            try {
                // Only the script's form is checked here; its points wait until the window size is
                // final.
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
            // The range is written as a negated test so that "nan", which strtod accepts, is
            // refused too: every comparison with it is false.
            if (S.empty() || *End != '\0' || !(V >= 0 && V <= 86400))
                Fail("bad count budget: " + S + " (seconds, 0 to 86400)");
            O.CountBudget = V;
        } else if (A == "--close-after") {
            // ToInt refuses 0, so a window that stays open is had only by leaving the option out.
            O.CloseAfter = ToInt(Value(), "seconds", 86400);
        } else if (A == "--exit-after-first-paint") {
            O.ExitAfterFirstPaint = true;
        } else if (A == "--exit-when-idle") {
            O.ExitWhenIdle = true;
        } else if (A == "--help" || A == "-h") {
            // Parsing goes on after this, so a bad argument behind --help still fails.
            O.Help = true;
        } else {
            Fail("unknown option " + A + "\n" + Usage);
        }
    }
    // OpenData looks at Sql first, so with both given the table would be dropped without a word.
    if (!O.Table.empty() && !O.Sql.empty()) Fail("--table and --sql exclude each other");
    // The first paint comes before any step is played and before anything is printed.
    if (O.ExitAfterFirstPaint && (!O.Keys.empty() || O.Print))
        Fail("--exit-after-first-paint ends before --keys and --print could run");
    if (O.ExitWhenIdle && (!O.Keys.empty() || O.Print || O.ExitAfterFirstPaint))
        Fail("--exit-when-idle takes neither --keys nor --print nor --exit-after-first-paint");
    try {
        // Done after the loop because --size may follow --keys; without --size the points are
        // checked against 1280x800.
        demo::CheckKeyScriptPoints(O.Keys, O.Width, O.Height);
    } catch (const demo::EKeyScriptError& E) {
        Fail(std::string("--keys: ") + E.what());
    }
    // The styles are drawn by the unthemed fixed area only.
    if (O.StyleGiven && !O.ThemeGiven) {
        // Theme still holds its default, ftDefault, here, under which the chosen style would not
        // show. "--style default" also switches the theme off, but without the message.
        O.Theme = orv::ftNone;
        if (O.Style != orv::fsDefault)
            std::fprintf(stderr, "orvdbgrid-demo: --style applies without a theme: the theme is set to none\n");
    } else if (O.StyleGiven && O.Theme != orv::ftNone && O.Style != orv::fsDefault) {
        // A theme asked for by name is kept, and the run goes on with this notice alone.
        std::fprintf(stderr, "orvdbgrid-demo: --style has no effect under a theme; give --theme none to see it\n");
    }
    return O;
}

} // namespace demo
