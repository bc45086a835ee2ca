// Cost of typing and pasting a long text into a TEXT cell of a SQLite table through the grid's in-place editor,
// against copying the same text into the field directly (SetAsString on the record in edit state, and the window
// showing it), in the same run. Typing is a WM_CHAR per character (the host's text input: a million messages for a
// megabyte); pasting is Ctrl+V of the text on the clipboard. Each insertion costs the editor the inserted text only
// and the grid hears of a burst of typing once, so pasting stays within a small multiple of the copy and typing
// costs the same per character at every length: the program prints the ratios after the table.
//
// Run with ORV_HEADLESS=1.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/controls/Input.h"
#include "host/db/SQLite.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int Sizes[] = {40000, 1 << 20};

// A text of Count characters, words of letters and an accented one between spaces.
std::string Text(int Count) {
    static const char32_t Cycle[] = U"lorem ipsum d\u00E9lor sit amet ";
    std::string S;
    for (int I = 0; I < Count; ++I)
        host::AppendUtf8(S, Cycle[I % (std::size(Cycle) - 1)]);
    return S;
}

// A shown headless form with a grid on NOTES(ID, NOTE TEXT), one record, the NOTE cell current and focused.
struct TTypingSetup {
    std::string File = (std::filesystem::temp_directory_path() / "orv_bench_typing.sqlite").string();
    host::TForm* Form;
    orv::TOrvDBGrid* Grid;
    host::TSQLiteTable* Table;

    TTypingSetup() {
        std::filesystem::remove(File);
        {
            host::TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, NOTE TEXT)");
            Db.ExecSQL("INSERT INTO NOTES VALUES (1, '')");
        }
        Form = new host::TForm(host::Application);
        Form->SetBounds(0, 0, 800, 400);
        Table = new host::TSQLiteTable(Form);
        Table->SetFileName(File);
        Table->SetTableName("NOTES");
        Table->Open();
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Grid->SetOptions(Grid->GetOptions() + orv::dgEditing);
        Grid->SetDataSource(Source);
        Form->Show();
        Grid->SetFocus();
        Grid->SetSelectedIndex(1);
        host::Application->ProcessMessages();
    }
    ~TTypingSetup() {
        Table->Cancel();
        delete Form;
        std::filesystem::remove(File);
    }
    void Key(host::WORD K, host::TShiftState Shift = {}) {
        host::InputKey(K, true, Shift);
        host::InputKey(K, false, Shift);
        host::Application->ProcessMessages();
    }
    // Opens the editor on an empty cell.
    void StartEditing() {
        Key(host::VK_F2);
        Key(host::VK_ESCAPE);
        Key(host::VK_ESCAPE);
        Key(host::VK_F2);
    }
    std::string Typed() const { return Grid->InplaceEditor() ? Grid->InplaceEditor()->GetText() : std::string(); }
};

void BM_CopyIntoField(benchmark::State& State) {
    TTypingSetup Setup;
    const std::string T = Text(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        Setup.Table->Edit();
        Setup.Table->FieldByName("NOTE")->SetAsString(T);
        host::Application->ProcessMessages(); // the cell shows the new value
        State.PauseTiming();
        Setup.Table->Cancel();
        State.ResumeTiming();
    }
}

void BM_TypeIntoCell(benchmark::State& State) {
    TTypingSetup Setup;
    const std::string T = Text(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        Setup.StartEditing();
        State.ResumeTiming();
        host::InputText(T);
        host::Application->ProcessMessages();
        State.PauseTiming();
        if (Setup.Typed() != T) State.SkipWithError("the editor does not hold the typed text");
        Setup.Table->Cancel();
        State.ResumeTiming();
    }
}

void BM_PasteIntoCell(benchmark::State& State) {
    TTypingSetup Setup;
    const std::string T = Text(static_cast<int>(State.range(0)));
    host::SetClipboardText(T);
    for (auto _ : State) {
        State.PauseTiming();
        Setup.StartEditing();
        State.ResumeTiming();
        Setup.Key('V', {host::ssCtrl});
        State.PauseTiming();
        if (Setup.Typed() != T) State.SkipWithError("the editor does not hold the pasted text");
        Setup.Table->Cancel();
        State.ResumeTiming();
    }
}

BENCHMARK(BM_CopyIntoField)->Arg(Sizes[0])->Arg(Sizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeIntoCell)->Arg(Sizes[0])->Arg(Sizes[1])->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PasteIntoCell)->Arg(Sizes[0])->Arg(Sizes[1])->Unit(benchmark::kMillisecond);

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (int Size : Sizes) {
        const std::string Arg = "/" + std::to_string(Size);
        const double Copy = Reporter.Time("BM_CopyIntoField" + Arg);
        const double Type = Reporter.Time("BM_TypeIntoCell" + Arg + "/iterations:1");
        const double Paste = Reporter.Time("BM_PasteIntoCell" + Arg);
        if (Copy > 0 && Paste > 0)
            std::printf("paste / copy into the field, %d characters: %.2f\n", Size, Paste / Copy);
        if (Copy > 0 && Type > 0) std::printf("type / copy into the field, %d characters: %.2f\n", Size, Type / Copy);
    }
    const double Short = Reporter.Time("BM_TypeIntoCell/" + std::to_string(Sizes[0]) + "/iterations:1");
    const double Long = Reporter.Time("BM_TypeIntoCell/" + std::to_string(Sizes[1]) + "/iterations:1");
    if (Short > 0 && Long > 0)
        std::printf("typing, time per character at %d / at %d: %.2f\n", Sizes[1], Sizes[0],
                    (Long / Sizes[1]) / (Short / Sizes[0]));
    benchmark::Shutdown();
    return 0;
}
