// The browser's run, step by step.
#include "Browser.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "Database.h"
#include "ErrorReports.h"
#include "FirstPaint.h"
#include "GridSettings.h"
#include "PendingEdit.h"
#include "PrintRecords.h"
#include "SampleColumns.h"
#include "host/Menus.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/User.h"
#include "runtime/data/OrvSortOnTitleClick.h"

namespace demo {

namespace {

bool HasDisplay() {
    const char* Headless = std::getenv("ORV_HEADLESS");
    if (Headless && std::strcmp(Headless, "1") == 0) return false;
    const char* X = std::getenv("DISPLAY");
    const char* W = std::getenv("WAYLAND_DISPLAY");
    return (X && *X) || (W && *W);
}

void UpdateStatus(TBrowser& B) {
    if (!B.Status->Working()) B.Status->SetText(StatusText(B.DataSet, B.Grid, B.Budget));
}

// The status line, the sample's totals row and the grid with its columns (the column file's, or the sample's).
void BuildGrid(TBrowser& B) {
    const Options& O = B.O;
    host::TForm* Form = B.Form;
    // The status line, under the grid.
    B.Status = new TStatusLine(Form);
    B.Status->SetParent(Form);

    // The totals row of the sample, between the grid and the status line (made here so that it lies above the
    // status line); filled once the grid's columns are known.
    if (B.Sample && B.Db) {
        B.Totals = new orv::TOrvDBGrid(Form);
        B.Totals->SetParent(Form);
        B.Totals->SetAlign(host::alBottom);
    }

    // The grid.
    auto* Grid = B.Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    if (O.RTL) Grid->SetBiDiMode(host::bdRightToLeft);
    Grid->SetFixedTheme(O.Theme);
    Grid->SetFixedStyle(O.Style);
    Grid->SetOptions(Grid->GetOptions() + orv::dgEditing + orv::dgMultiSelect + orv::dgAlwaysShowSelection);
    host::TImageList* StatusImages = MakeStatusImages(Form);
    host::TImageList* TitleIcons = MakeTitleImages(Form);
    if (!O.Columns.empty()) {
        Grid->GetColumns()->LoadFromFile(O.Columns);
        LoadGridSettings(Grid, GridSettingsPath(O.Columns));
        B.FileOrder = Grid->GetOrderFields();
        Grid->SetupOrderFields(""); // until then the markers show the order the rows have
        // A column file keeps no references to image lists: the demo's own lists go back where they belong.
        Grid->SetTitleImages(TitleIcons);
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
            orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I);
            if (C->GetFieldName() == "status" && !C->GetImages()) C->SetImages(StatusImages);
        }
    } else if (B.Sample) {
        CustomiseSampleColumns(Grid, B.Layout, StatusImages, TitleIcons);
    }
    Grid->OnEditButtonClick = [Grid](host::TObject*) { ShowWholeNote(Grid); };
    // Cut cells show their whole text in a tooltip when the pointer rests on them.
    Grid->SetShowHint(true);
    Grid->SetDataSource(B.Source);
}

// The data's handlers (long work on the status line, the status text on every change), then the data opened and
// shown.
void ConnectData(TBrowser& B) {
    // Long work: the dataset tells how far it got. Waited for, it shows with its bar and Esc stops it; the count
    // done in idle slices shows the same, and Esc in the grid stops the slices (the count stays an estimate).
    B.BusySince = host::Application->Now();
    B.DataSet->OnProgress = [&B](host::TDataSet*, host::TProgressKind Kind, int Done, int Total, bool& Cancel) {
        if (Kind == host::pkCountRecords) B.Budget.Counted(Done);
        B.Status->ShowWork(WorkLabel(Kind), Done, Total, true);
        if (!B.InBackground && EscapePressed()) Cancel = true;
    };
    // A statement that runs long before its first row (a sort no index serves) shows an open-ended bar after a
    // moment, and Esc interrupts it.
    if (B.Db) {
        B.Db->OnProgress = [&B] {
            if (B.InBackground || host::Application->Now() - B.BusySince < 300) return false;
            B.Status->ShowWork("Reading", 0, 0, true);
            return EscapePressed();
        };
    }
    B.Source->OnDataChange = [&B](host::TObject*, host::TField*) { UpdateStatus(B); };

    B.DataSet->Open();
    // The totals row shows a placeholder now and its sums once the idle slices have made them.
    if (B.Totals) B.TotalsRow = std::make_unique<TTotalsRow>(B.Form, B.Db, B.Grid, B.Totals, B.DataSet);

    B.Form->Show();
    B.Grid->SetFocus();
    host::Application->ProcessMessages();
    if (B.Sample) {
        // The markers of the query's order: city ascending first, balance descending second.
        B.Grid->SetupOrderFields("city,balance DESC");
        // A few selected rows and a current record a little down, so that every
        // mark of the indicator shows.
        for (int Row : {2, 3, 6}) {
            B.DataSet->SetRecNo(Row);
            B.Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
        B.DataSet->SetRecNo(5);
    }
}

void DisconnectData(TBrowser& B) {
    B.TotalsRow.reset();
    if (B.Grid) {
        B.Grid->OnOrderChanged = nullptr;
        B.Grid->OnKeyDown = nullptr;
    }
    if (B.Source) B.Source->OnDataChange = nullptr;
    if (B.DataSet) B.DataSet->OnProgress = nullptr;
    if (B.Db) B.Db->OnProgress = nullptr;
}

// What the user does in the grid: a title click sorts, F9 and Ctrl+K show the columns dialog, Esc stops the count,
// the clipboard keys and the grid's menu.
void ConnectGrid(TBrowser& B) {
    orv::TOrvDBGrid* Grid = B.Grid;
    // A title click sorts: the dataset rewrites its ORDER BY and reopens on the same record; an order the
    // database refuses puts the query and the markers back as they were.
    orv::SortOnTitleClick(Grid, [&B] {
        B.BackgroundStopped = false;
        B.Budget.Restart();
        UpdateStatus(B);
    });
    // The column file's order wins over the query's: the rows are sorted by it, as a title click would sort them.
    if (!B.FileOrder.empty() && B.FileOrder != Grid->GetOrderFields()) {
        try {
            Grid->SetOrderFields(B.FileOrder);
        } catch (const std::exception& E) {
            std::fprintf(stderr, "orvdbgrid-demo: the order of %s was not applied: %s\n", B.O.Columns.c_str(),
                         E.what());
        }
        UpdateStatus(B);
    }
    Grid->OnKeyDown = [&B](host::TObject*, host::WORD& Key, host::TShiftState Shift) {
        if (Key == host::VK_F9 || (Key == 'K' && Shift == host::TShiftState{host::ssCtrl})) {
            Key = 0;
            ShowColumnsDialog(B.Grid);
        } else if (Key == host::VK_ESCAPE && B.DataSet->GetActive() && !B.DataSet->GetRecordCountKnown() &&
                   !B.BackgroundStopped && B.DataSet->GetState() == host::dsBrowse) {
            Key = 0;
            B.BackgroundStopped = true;
            B.Status->EndWork();
            UpdateStatus(B);
        } else if (Key == host::VK_F7 && B.DataSet->GetActive() && !B.DataSet->GetRecordCountKnown()) {
            // The exact count, however long it takes (Esc still stops it).
            Key = 0;
            B.Budget.Lift();
            B.BackgroundStopped = false;
            UpdateStatus(B);
        }
    };
    // Ctrl+C / Ctrl+Insert copy the selected rows (or the cell) for a spreadsheet; Ctrl+V / Shift+Insert paste.
    orv::ConnectGridClipboard(Grid);
    auto* Menu = new host::TPopupMenu(B.Form);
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
    UpdateStatus(B);
}

// A slice of the count (a few milliseconds, so input is never held up); true while more is left.
bool CountSlice(TBrowser& B) {
    if (B.BackgroundStopped || !B.DataSet->GetActive() || !B.Budget.Allows()) return false;
    B.InBackground = true;
    host::TScopeGuard Done([&B] { B.InBackground = false; });
    B.Budget.Begin();
    const bool More = B.DataSet->ContinueBackgroundWork(8);
    // Past the budget the count stops where it got to ("more than N").
    if (!More || !B.Budget.Allows()) {
        B.Status->EndWork();
        UpdateStatus(B);
        return false;
    }
    return true;
}

// The message loop waits up to a tenth of a second for input after each idle call, whatever the call says is left:
// while slices remain, a timer of a millisecond on the form (which ignores it) ends that wait, so that the sums and
// the count go on at the pace of their slices, input still coming first between them.
const uintptr_t PaceTimer = 1;

void PaceSlices(TBrowser& B, bool More) {
    if (More == B.Pacing || !B.Form->HandleAllocated()) return;
    B.Pacing = More;
    if (More) host::SetTimer(B.Form->GetHandle(), PaceTimer, 1);
    else host::KillTimer(B.Form->GetHandle(), PaceTimer);
}

// The application's side: where errors go, the close of the window, and the idle handler that plays the steps and
// runs the slices of the sums and the count.
void ConnectApplication(TBrowser& B) {
    // Errors raised by what the steps or the user do (a refused post, a bad value): in a window the application
    // shows them in its message box; headless they are reported on stderr (each refusal once) and the demo goes on,
    // as the box would let it. The end still posts what is pending and fails on a refusal. Work the user stopped
    // needs no message.
    host::Application->SetTitle("OrvDBGrid demo"); // the message boxes' title
    if (B.Headless)
        host::Application->OnException = [](host::TObject*, const std::exception& E) {
            if (dynamic_cast<const host::EAbort*>(&E)) return;
            ReportError(E.what());
        };
    B.Form->OnCloseQuery = [&B](host::TObject*, bool& CanClose) { CanClose = SettlePendingEdit(B.DataSet); };
    // The steps play one at a time from the idle handler, so the queue runs between them and a dialog that a step
    // opens (its own modal loop idles too) takes the steps that follow.
    B.Player = std::make_unique<TKeyScriptPlayer>(B.O.Keys, B.Grid);
    B.Deadline = host::Application->Now() + static_cast<host::DWORD>(B.O.CloseAfter) * 1000;
    host::Application->OnIdle = [&B](host::TObject*, bool& Done) {
        Done = true;
        B.BusySince = host::Application->Now();
        // The queue is empty: what the window was asked to paint is on the screen once no region waits.
        if (B.O.ExitAfterFirstPaint && !B.Headless && !PaintPending(B.Form)) {
            std::fputs(MomentLine("First paint").c_str(), stdout);
            std::fflush(stdout);
            host::Application->Terminate();
            return;
        }
        if (B.Status->Working() && !B.InBackground) {
            B.Status->EndWork();
            UpdateStatus(B);
        }
        if (B.Player->PlayNext()) return;
        // The sums first (the user reads them), then the count; one slice per idle call.
        if (B.TotalsRow && B.TotalsRow->Continue(8)) Done = false;
        else if (CountSlice(B)) Done = false;
        if (!B.Headless) PaceSlices(B, !Done);
        // The sums and the count are done (or stopped at their budget) and shown.
        if (Done && B.O.ExitWhenIdle && !B.Headless && !PaintPending(B.Form)) {
            std::fputs(MomentLine("Sums and count done").c_str(), stdout);
            std::fflush(stdout);
            host::Application->Terminate();
        }
        if (B.Headless && host::Application->ModalLevel() > 0) {
            // Nothing else can close it headless.
            std::fprintf(stderr, "orvdbgrid-demo: the steps ended with a dialog open; it was cancelled\n");
            host::Application->Terminate();
        }
        // Signed difference: the tick count may wrap.
        if (!B.Headless && B.O.CloseAfter > 0 && static_cast<int32_t>(host::Application->Now() - B.Deadline) >= 0)
            host::Application->Terminate();
    };
}

void DisconnectApplication(TBrowser& B) {
    if (B.Form) PaceSlices(B, false);
    host::Application->OnIdle = nullptr;
    host::Application->OnException = nullptr;
    if (B.Form) B.Form->OnCloseQuery = nullptr;
    B.Player.reset();
}

// The end of a run: what is still edited is posted, then the column file saved and the records printed.
void Finish(TBrowser& B) {
    const Options& O = B.O;
    PostPendingEdit(B.DataSet);
    // After the steps and the edits, with the sort markers as they are now.
    if (!O.SaveColumns.empty()) {
        B.Grid->GetColumns()->SaveToFile(O.SaveColumns);
        SaveGridSettings(B.Grid, GridSettingsPath(O.SaveColumns));
        std::printf("Columns saved to %s (grid settings in %s)\n", O.SaveColumns.c_str(),
                    GridSettingsPath(O.SaveColumns).c_str());
    }
    if (O.Print) {
        // A count that did not finish bounds the printout: the records counted are those the window knows.
        const bool Cut = B.DataSet->GetActive() && !B.DataSet->GetRecordCountKnown();
        const int Limit = Cut ? B.Budget.AtLeast(B.DataSet) : -1;
        PrintRecords(B.Grid, B.DataSet, Limit);
        if (Cut)
            std::fprintf(stderr,
                         "orvdbgrid-demo: the output was cut after %d records: the count had not finished "
                         "(--count-budget 0 prints every record)\n",
                         Limit);
    }
}

// Headless: the steps played, the slices run to their end, the snapshot written; in a window, the message loop
// until the window closes. Then the end.
int PlayAndFinish(TBrowser& B) {
    const Options& O = B.O;
    if (B.Headless && O.ExitAfterFirstPaint) {
        // The form painted as it first shows, the sums and the count where they got to by then.
        host::Application->ProcessMessages();
        std::fputs(MomentLine("First paint").c_str(), stdout);
        if (!O.Snapshot.empty()) {
            B.Form->SaveToPNG(O.Snapshot);
            std::printf("Snapshot: the first paint rendered to %s\n", O.Snapshot.c_str());
            std::printf("Status line: %s\n", B.Status->Shown().c_str());
        }
        Finish(B);
        return 0;
    }
    if (B.Headless) {
        while (!B.Player->Done()) {
            B.Player->PlayNext();
            host::Application->ProcessMessages();
        }
        host::Application->ProcessMessages();
        // The sums and the count complete as the idle slices would complete them in the window; a wait longer than
        // a slice is told, since the window would have shown its first paint before them. Timed on the real clock:
        // the headless one moves only as the steps let time pass.
        const auto WaitFrom = std::chrono::steady_clock::now();
        bool Waited = false;
        while (B.TotalsRow && B.TotalsRow->Continue(8)) {
            Waited = true;
            host::Application->ProcessMessages();
        }
        while (CountSlice(B)) {
            Waited = true;
            host::Application->ProcessMessages();
        }
        if (Waited && !O.Print) { // the printout is the records alone
            const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  WaitFrom);
            std::printf("Waited %lld ms for the totals and the count (--exit-after-first-paint pictures the window "
                        "as it first shows)\n",
                        static_cast<long long>(Ms.count()));
        }
        B.Status->EndWork();
        UpdateStatus(B);
        host::Application->ProcessMessages();
        if (!O.Snapshot.empty() || !O.Print) {
            const std::string Out = O.Snapshot.empty()
                                        ? (std::filesystem::temp_directory_path() / "orvdbgrid-demo.png").string()
                                        : O.Snapshot;
            B.Form->SaveToPNG(Out);
            std::printf("%s: %s records of %s rendered to %s\n", O.Snapshot.empty() ? "No display" : "Snapshot",
                        CountFigure(B.DataSet, B.Budget).c_str(), B.DbName.c_str(), Out.c_str());
            std::printf("Status line: %s\n", B.Status->Shown().c_str());
        }
        Finish(B);
        return 0;
    }
    std::printf("Showing %s records of %s; close the window to quit.\n", CountFigure(B.DataSet, B.Budget).c_str(),
                B.DbName.c_str());
    std::fflush(stdout);
    host::Application->Run();
    Finish(B);
    return 0;
}

} // namespace

int Run(const Options& O) {
    TBrowser B(O);
    B.Headless = !O.Snapshot.empty() || O.Print || !HasDisplay();
    if (B.Headless) setenv("ORV_HEADLESS", "1", 1);
    ChooseData(B);
    OpenData(B);
    BuildGrid(B);
    // The handlers see B, which goes with this frame: they go with it (the form, and with it the grid and the
    // data, outlives it and still tells of its closing).
    host::TScopeGuard DropDataHandlers([&B] { DisconnectData(B); });
    ConnectData(B);
    ConnectGrid(B);
    host::TScopeGuard DropHandlers([&B] { DisconnectApplication(B); });
    ConnectApplication(B);
    return PlayAndFinish(B);
}

} // namespace demo
