// orvdesign: the designer. Opens a form file (or makes a new form with a grid on the demo's sample database), shows
// it at design time with the palette and object inspector of the loaded design-time packages, runs component
// editors and their verbs, and saves the form file. Headless it plays --keys and pictures the result (--snapshot).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "FormFiles.h"
#include "KeyScript.h"
#include "ObjectInspector.h"
#include "SampleDatabase.h"
#include "host/DB.h"
#include "host/Messages.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"

namespace {

namespace fs = std::filesystem;

const char* const Usage =
    "usage: orvdesign [options] [FORMFILE]\n"
    "  FORMFILE             a form file, binary or text (default: a new form with a grid on the sample database)\n"
    "  --package FILE       load this design-time package (default: DCLOrvDBGrid70 next to the program)\n"
    "  --save FILE          save the form when the steps are done (text form when FILE ends in .txt)\n"
    "  --db FILE            the SQLite file of a new form (default: the demo's sample database)\n"
    "  --snapshot FILE.png  play the steps headless and picture the window that is active at the end\n"
    "  --keys STEPS         play these steps into the designer (below)\n"
    "Keys of the form: Enter runs the selected component's editor, Tab selects the next component, F11 goes to the\n"
    "inspector, Apps to the verbs, Delete deletes, ctrl+c/x/v copy, cut and paste. In the inspector's value line,\n"
    "Name=Value sets a property (Title.Caption=City), Enter on an empty line opens a property's dialog, Esc goes\n"
    "back. Mouse steps are points of the form.\n";

struct Options {
    std::string Form, Save, Db, Snapshot;
    std::vector<std::string> Packages;
    std::vector<demo::TKeyStep> Keys;
    bool Help = false;
};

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
        if (A == "--help" || A == "-h") O.Help = true;
        else if (A == "--package") O.Packages.push_back(Value());
        else if (A == "--save") O.Save = Value();
        else if (A == "--db") O.Db = Value();
        else if (A == "--snapshot") O.Snapshot = Value();
        else if (A == "--keys") {
            try {
                O.Keys = demo::ParseKeyScript(Value());
            } catch (const demo::EKeyScriptError& E) {
                Fail(E.what());
            }
        } else if (!A.empty() && A[0] == '-') Fail("unknown option " + A);
        else if (O.Form.empty()) O.Form = A;
        else Fail("one form file at a time");
    }
    return O;
}

bool HasDisplay() {
    const char* Headless = std::getenv("ORV_HEADLESS");
    if (Headless && std::strcmp(Headless, "1") == 0) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The package next to the program (a build tree keeps executables in bin/ and libraries in lib/).
std::string DefaultPackage() {
    std::error_code Ec;
    const fs::path Exe = fs::read_symlink("/proc/self/exe", Ec);
    for (const fs::path& Dir : {Exe.parent_path(), Exe.parent_path().parent_path() / "lib"}) {
        const fs::path Candidate = Dir / "libDCLOrvDBGrid70.so";
        if (fs::exists(Candidate, Ec)) return Candidate.string();
    }
    Fail("no libDCLOrvDBGrid70.so next to the program; give --package FILE");
}

std::string SampleDatabase(const std::string& Given) {
    if (!Given.empty()) {
        if (!fs::exists(Given)) Fail("no such database: " + Given);
        return Given;
    }
    const char* Home = std::getenv("HOME");
    const fs::path Dir = Home && *Home ? fs::path(Home) / ".cache" / "orvdbgrid" : fs::temp_directory_path() / "orvdbgrid";
    fs::create_directories(Dir);
    const std::string Path = (Dir / "sample.sqlite").string();
    if (demo::InspectSampleDatabase(Path).Rows < 0) {
        std::printf("Creating the sample database %s (1000 rows)...\n", Path.c_str());
        demo::CreateSampleDatabase(Path, 1000, nullptr);
    }
    return Path;
}

// A new form: a connection to the file, its customers table, a data source and a grid on it.
host::TForm* NewForm(const std::string& DbPath) {
    auto* Form = host::Application->CreateForm<host::TForm>();
    Form->SetName("Form1");
    Form->SetCaption("Form1");
    Form->SetClientWidth(640);
    Form->SetClientHeight(360);
    auto* Db = new host::TSQLiteDatabase(Form);
    Db->SetName("SQLiteDatabase1");
    Db->SetFileName(DbPath);
    auto* Table = new host::TSQLiteTable(Form);
    Table->SetName("SQLiteTable1");
    Table->SetDatabase(Db);
    Table->SetTableName("customers");
    auto* Source = new host::TDataSource(Form);
    Source->SetName("DataSource1");
    Source->SetDataSet(Table);
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetName("OrvDBGrid1");
    Grid->SetBounds(8, 8, 624, 344);
    Grid->SetParent(Form);
    Grid->SetDataSource(Source);
    return Form;
}

// Design time shows data: every dataset of the form is opened; one that cannot be is reported and stays closed.
void OpenDataSets(host::TComponent* Root) {
    for (int I = 0; I < Root->ComponentCount(); ++I)
        if (auto* D = dynamic_cast<host::TDataSet*>(Root->Components(I))) try {
                D->Open();
            } catch (const std::exception& E) {
                std::fprintf(stderr, "orvdesign: %s stays closed: %s\n", D->GetName().c_str(), E.what());
            }
}

// The designer's keys on the designed form.
void DesignKeys(host::TForm* Form, host::TFormDesigner* Designer, orvdesign::TObjectInspector* Inspector) {
    Form->SetKeyPreview(true);
    Form->OnKeyDown = [=](host::TObject*, host::WORD& Key, host::TShiftState Shift) {
        host::TDesignerSelections Selection;
        Designer->GetSelections(Selection);
        auto* Selected = Selection.Count() == 1 ? dynamic_cast<host::TComponent*>(Selection.Get(0)) : nullptr;
        const bool Ctrl = Shift.Contains(host::ssCtrl);
        try {
            if (Key == host::VK_RETURN && Selected) GetComponentEditor(Selected, Designer)->Edit();
            else if (Key == host::VK_TAB && Form->ComponentCount() > 0) {
                int Next = 0;
                for (int I = 0; I < Form->ComponentCount(); ++I)
                    if (Form->Components(I) == Selected) Next = (I + 1) % Form->ComponentCount();
                Designer->SelectComponent(Form->Components(Next));
            } else if (Key == host::VK_F11) Inspector->Activate(0);
            else if (Key == host::VK_APPS) Inspector->Activate(0);
            else if (Key == host::VK_DELETE) Designer->DeleteSelection();
            else if (Ctrl && Key == 'C') Designer->CopySelection();
            else if (Ctrl && Key == 'X') Designer->CutSelection();
            else if (Ctrl && Key == 'V') Designer->PasteSelection();
            else return;
        } catch (const std::exception& E) {
            std::fprintf(stderr, "orvdesign: %s\n", E.what());
        }
        Key = 0;
    };
}

int Run(const Options& O) {
    const bool Headless = !O.Snapshot.empty() || !HasDisplay();
    if (Headless) setenv("ORV_HEADLESS", "1", 1);

    std::vector<std::unique_ptr<host::TDesignPackage>> Packages;
    for (const std::string& P : O.Packages.empty() ? std::vector<std::string>{DefaultPackage()} : O.Packages)
        Packages.push_back(host::LoadDesignPackage(P));

    host::TForm* Form = O.Form.empty() ? NewForm(SampleDatabase(O.Db)) : orvdesign::LoadForm(O.Form);
    Form->SetDesigning(true);
    auto Designer = std::make_unique<host::TFormDesigner>(Form);
    auto* Inspector = new orvdesign::TObjectInspector(Designer.get());
    Designer->OnActivateInspector = [Inspector](host::TChar Ch) { Inspector->Activate(Ch); };
    DesignKeys(Form, Designer.get(), Inspector);
    OpenDataSets(Form);

    // What is left open goes before the designer and the packages whose code its windows run.
    host::TScopeGuard Close([&] {
        host::Application->OnIdle = nullptr;
        host::Application->OnException = nullptr;
        for (host::TDesignWindow* W : host::DesignWindows()) delete W;
        Designer.reset();
        delete Form;
    });
    Inspector->Show();
    Form->Show();
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (auto* Grid = dynamic_cast<orv::TOrvCustomDBGrid*>(Form->Components(I))) {
            Designer->SelectComponent(Grid);
            break;
        }
    Form->SetFocus();
    host::Application->ProcessMessages();

    host::Application->OnException = [](host::TObject*, const std::exception& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.what());
    };
    demo::TKeyScriptPlayer Player(O.Keys, Form);
    if (Headless) {
        while (!Player.Done()) {
            Player.PlayNext();
            host::Application->ProcessMessages();
        }
        host::Application->ProcessMessages();
    } else {
        host::Application->OnIdle = [&](host::TObject*, bool& Done) {
            Done = true;
            Player.PlayNext();
        };
        host::Application->Run();
    }
    if (!O.Save.empty()) {
        orvdesign::SaveForm(Form, O.Save);
        std::printf("Form saved to %s\n", O.Save.c_str());
    }
    if (Headless && !O.Snapshot.empty()) {
        host::TCustomForm* Active = host::Screen->GetActiveForm();
        if (Active == nullptr) Active = Form;
        Active->SaveToPNG(O.Snapshot);
        std::printf("Snapshot of \"%s\" rendered to %s\n", Active->GetCaption().c_str(), O.Snapshot.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    // The options are read inside the handler too, so that running out of memory anywhere ends with a line.
    try {
        const Options O = ParseArgs(argc, argv);
        if (O.Help) {
            std::fputs(Usage, stdout);
            std::fputs(demo::KeyScriptHelp, stdout);
            return 0;
        }
        return Run(O);
    } catch (const std::bad_alloc&) {
        std::fputs("orvdesign: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdesign: %s\n", E.what());
        return 1;
    }
}
