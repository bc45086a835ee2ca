// orvdesign: the designer. Opens a form file (or a new form, or a sample form with a grid on the demo's database),
// shows it at design time beside the palette and the object inspector of the loaded design-time packages, and
// saves it. Headless it plays --keys and pictures the whole desktop (--snapshot).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DesignScript.h"
#include "Desktop.h"
#include "FormFiles.h"
#include "SampleDatabase.h"
#include "Session.h"
#include "host/DB.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"

namespace {

namespace fs = std::filesystem;

// Printed by --help, followed by the script's own help text. The options listed here are matched
// by hand in ParseArgs, so a new option has to be added in both places.
const char* const Usage =
    "usage: orvdesign [options] [FORMFILE]\n"
    "  FORMFILE             a form file, binary or text (default: a sample form with a grid on the demo's\n"
    "                       database)\n"
    "  --new                start with an empty form instead of the sample\n"
    "  --package FILE       load this design-time package (default: DCLOrvDBGrid70 next to the program)\n"
    "  --db FILE            the SQLite file of the sample form (default: the demo's sample database)\n"
    "  --keys STEPS         play these steps into the designer (below), then go on (or end, headless)\n"
    "  --save FILE          save the form when the steps are done (text form when FILE ends in .txt)\n"
    "  --snapshot FILE.png  play the steps headless and picture every designer window where it stands\n"
    "\n"
    "The palette window (the main window): New, Open..., Save, Save As..., then one button per component; click\n"
    "a component's button, then the form where it should go.\n"
    "On the form: a click selects (Shift+click adds), dragging moves, the black handles size, a double click or\n"
    "Enter runs the component's editor (a grid's opens its columns editor), a right click or Apps pops up its\n"
    "verbs with the edit and z-order commands. Delete deletes; Ctrl+C, Ctrl+X, Ctrl+V copy, cut and paste;\n"
    "Ctrl+arrows move by a pixel, Ctrl+Shift+arrows by 8, Shift+arrows size; Tab and Shift+Tab select the next\n"
    "and previous component, Esc the parent; a character typed starts the inspector's value.\n"
    "Everywhere: Ctrl+N new, Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as, Ctrl+Q quit (each asks about\n"
    "unsaved changes); F11 goes to the inspector.\n"
    "In the inspector: typing starts a value, Enter sets it, Esc goes back to the form. Path=Value sets any\n"
    "property of the selection (Title.Caption=City, Options.dgEditing=False; Hint= empties it). Alt+Down or F4\n"
    "drops the value list down (Enter or a click picks), Ctrl+Right and Ctrl+Left open and close sub-rows,\n"
    "Ctrl+Enter (or Enter on an empty line) opens the property's dialog; with Path= typed first, these keys act\n"
    "on that row. By category and Events change what the rows show; double click a verb below them to run it.\n"
    "\n"
    "Steps of --keys, separated by spaces, played in order once the windows show:\n"
    "  keys         F1..F12 Enter Esc Tab Backspace Delete Insert Home End PgUp PgDn Up Down Left Right\n"
    "               Space plus minus (the keypad's + and -) Apps; names in any letter case\n"
    "  characters   one character typed as its key: Z e 7 . (a capital with Shift)\n"
    "  type TEXT    each character of TEXT in turn; quote TEXT to include spaces: type \"New York\"\n"
    "  modifiers    ctrl+, shift+, alt+ before a key, a character or a mouse step: ctrl+s shift+Tab alt+Down\n"
    "  mouse        click X,Y  rclick X,Y  dblclick X,Y  drag X1,Y1 X2,Y2  (pixels of the window, below)\n"
    "  wheel N      N notches at the pointer (N > 0 away from the user, < 0 towards)\n"
    "  wait MS      lets MS milliseconds pass (timers, hints)\n";

// An empty string means the option was not given, so an explicit empty value such as --save ""
// behaves like leaving the option out.
struct Options {
    std::string Form, Save, Db, Snapshot, Keys;
    std::vector<std::string> Packages;
    bool Help = false, New = false;
};

// Ends the process with status 2, while errors caught in main give 1. std::exit does not unwind
// the stack, so a session that already exists in Run is not destroyed on this path.
[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "orvdesign: %s\n", Message.c_str());
    std::exit(2);
}

Options ParseArgs(int argc, char** argv) {
    Options O;
    for (int I = 1; I < argc; ++I) {
        const std::string A = argv[I];
        auto Value = [&]() -> std::string {
            if (I + 1 >= argc) Fail(A + " needs a value");
            return argv[++I];
        };
        // Repeated --package options add up in order, and repeated --keys are joined by spaces:
        // "--keys F11 --keys Enter" gives "F11 Enter ". For --save, --db and --snapshot the last
        // one wins. The test for unknown options comes before the form file, so a file named -x
        // has to be given as ./-x.
        if (A == "--help" || A == "-h") O.Help = true;
        else if (A == "--new") O.New = true;
        else if (A == "--package") O.Packages.push_back(Value());
        else if (A == "--save") O.Save = Value();
        else if (A == "--db") O.Db = Value();
        else if (A == "--snapshot") O.Snapshot = Value();
        else if (A == "--keys") O.Keys += Value() + " ";
        else if (!A.empty() && A[0] == '-') Fail("unknown option " + A);
        else if (O.Form.empty()) O.Form = A;
        else Fail("one form file at a time");
    }
    // Checked after the loop, so the two are refused in either order.
    if (O.New && !O.Form.empty()) Fail("--new and a form file exclude each other");
    return O;
}

// Only the exact value "1" forces headless; with ORV_HEADLESS=0 the display variables still
// decide.
bool HasDisplay() {
    const char* Headless = std::getenv("ORV_HEADLESS");
    if (Headless && std::strcmp(Headless, "1") == 0) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The package next to the program (a build tree keeps executables in bin/ and libraries in lib/; an install keeps
// them in its own library folder).
std::string DefaultPackage() {
    std::error_code Ec;
    // The link names the running executable itself, so the search depends neither on the current
    // directory nor on PATH.
    const fs::path Exe = fs::read_symlink("/proc/self/exe", Ec);
    // The first match wins. For /opt/orv/bin/orvdesign the search goes through /opt/orv/bin, then
    // /opt/orv/lib, then ORV_BIN_TO_LIB taken from /opt/orv/bin.
    for (const fs::path& Dir :
         {Exe.parent_path(), Exe.parent_path().parent_path() / "lib", Exe.parent_path() / ORV_BIN_TO_LIB}) {
        const fs::path Candidate = Dir / "libDCLOrvDBGrid70.so";
        if (fs::exists(Candidate, Ec)) return Candidate.string();
    }
    Fail("no libDCLOrvDBGrid70.so next to the program; give --package FILE");
}

// A database named by the user must exist and is never created here; only the default one is made
// on demand.
std::string SampleDatabase(const std::string& Given) {
    if (!Given.empty()) {
        if (!fs::exists(Given)) Fail("no such database: " + Given);
        return Given;
    }
    const char* Home = std::getenv("HOME");
    // An unset or empty HOME falls back to the temporary directory.
    const fs::path Dir = Home && *Home ? fs::path(Home) / ".cache" / "orvdbgrid" : fs::temp_directory_path() / "orvdbgrid";
    fs::create_directories(Dir);
    const std::string Path = (Dir / "sample.sqlite").string();
    // A negative row count is what triggers creation, so a sample file made by an earlier start is
    // used again.
    if (demo::InspectSampleDatabase(Path).Rows < 0) {
        std::printf("Creating the sample database %s (1000 rows)...\n", Path.c_str());
        demo::CreateSampleDatabase(Path, 1000, nullptr);
    }
    return Path;
}

// The sample form: a connection to the file, its customers table, a data source and a grid on it.
host::TForm* SampleForm(const std::string& DbPath) {
    // The form belongs to the application until Design takes it over as the current form; the
    // components below are created with the form as their owner.
    auto* Form = new host::TForm(host::Application);
    Form->SetName("Form1");
    Form->SetCaption("Form1");
    Form->SetClientWidth(640);
    Form->SetClientHeight(420);
    auto* Db = new host::TSQLiteDatabase(Form);
    Db->SetName("SQLiteDatabase1");
    Db->SetFileName(DbPath);
    // Packs two numbers into one: 8 in the low 16 bits, 368 in the high ones. The three data
    // components share 368 and step by 80 (8, 88, 168), a row below the grid, whose bottom edge is
    // at 8 + 344 = 352.
    Db->SetDesignInfo(8 | (368 << 16));
    auto* Table = new host::TSQLiteTable(Form);
    Table->SetName("SQLiteTable1");
    Table->SetDatabase(Db);
    Table->SetTableName("customers");
    Table->SetDesignInfo(88 | (368 << 16));
    auto* Source = new host::TDataSource(Form);
    Source->SetName("DataSource1");
    Source->SetDataSet(Table);
    Source->SetDesignInfo(168 | (368 << 16));
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetName("OrvDBGrid1");
    Grid->SetBounds(8, 8, 624, 344);
    Grid->SetParent(Form);
    Grid->SetDataSource(Source);
    // Nothing is opened here: Design opens the form's datasets once it has taken the form, and
    // reports those that cannot open.
    return Form;
}

int Run(const Options& O) {
    // A snapshot is rendered headless even when a display is available.
    const bool Headless = !O.Snapshot.empty() || !HasDisplay();
    if (Headless) setenv("ORV_HEADLESS", "1", 1);
    orvdesign::TDesignScript Script(O.Keys);

    orvdesign::TDesignSession Session;
    // Packages load before Start, which builds the palette once from the classes registered by
    // then. DefaultPackage is called only when no --package was given, so its failure cannot stop
    // a start that names its own.
    for (const std::string& P : O.Packages.empty() ? std::vector<std::string>{DefaultPackage()} : O.Packages)
        Session.LoadPackage(P);
    // The form is set up while the palette is still hidden, so Design does not show it; Start then
    // sizes the inspector to it and places all three windows together.
    if (!O.Form.empty()) Session.OpenForm(O.Form);
    else if (O.New) Session.NewForm();
    else Session.Design(SampleForm(SampleDatabase(O.Db)), "");
    Session.Start();
    host::Application->ProcessMessages();

    int Result = 0;
    // Exceptions that arrive here are reported and the program goes on; only a script error
    // changes the exit status.
    host::Application->OnException = [&](host::TObject*, const std::exception& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.what());
        if (dynamic_cast<const orvdesign::EDesignScriptError*>(&E)) Result = 1;
    };
    // A function rather than a pointer, because steps such as ctrl+n or ctrl+o replace the form
    // and free the old one.
    Script.SetForm([&] { return Session.Form(); });
    try {
        // A failing step ends the script but not the run: the window loop, the save and the
        // snapshot still follow, and the status is 1.
        Script.Run();
    } catch (const orvdesign::EDesignScriptError& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.what());
        Result = 1;
    }
    // Returns once the main window has closed. The session is still alive then, so --save writes
    // the form as the user left it.
    if (!Headless) host::Application->Run();
    if (!O.Save.empty()) {
        // Writes without a file dialog and makes this the session's file, so a snapshot taken
        // afterwards shows its name in the palette's caption without the " *" mark.
        Session.SaveTo(O.Save);
        std::printf("Form saved to %s\n", O.Save.c_str());
    }
    if (!O.Snapshot.empty()) {
        orvdesign::SaveDesktopPNG(O.Snapshot);
        std::printf("Snapshot of the desktop rendered to %s\n", O.Snapshot.c_str());
    }
    return Result;
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value the user has already set. Without SDL's own handlers, Ctrl+C in
    // the terminal keeps its default effect.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    // The options are read inside the handler too, so that running out of memory anywhere ends with a line.
    try {
        const Options O = ParseArgs(argc, argv);
        // Tested after parsing, so --help beside an unknown option still ends in Fail.
        if (O.Help) {
            std::fputs(Usage, stdout);
            std::fputs(orvdesign::TDesignScript::Help, stdout);
            return 0;
        }
        return Run(O);
    } catch (const std::bad_alloc&) {
        // A fixed text, since building a message could need memory again. This handler has to
        // precede the general one, which would catch bad_alloc too.
        std::fputs("orvdesign: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.what());
        return 1;
    }
}
