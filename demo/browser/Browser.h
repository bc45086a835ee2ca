// The browser's run: the data opened, the form and its grid built, the handlers connected, the keys played and the
// end (the pending edit, the column file, --print). Each step takes the run's shared state, a TBrowser.
#pragma once

#include <memory>
#include <string>

#include "CommandLine.h"
#include "CountBudget.h"
#include "KeyScript.h"
#include "SampleDatabase.h"
#include "StatusLine.h"
#include "TotalsRow.h"
#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

// What the steps of a run share; the form owns the components it points to.
struct TBrowser {
    explicit TBrowser(const Options& AOptions) : O(AOptions), Budget(AOptions.CountBudget) {}

    const Options& O;
    bool Headless = false;
    // Which data: a server or a file (DbPath), the demo's own sample (with its Layout) or a user's Table.
    bool Server = false;
    bool Sample = false;
    std::string DbPath;
    demo::SampleLayout Layout;
    std::string Table;
    std::string DbName;

    host::TForm* Form = nullptr;
    host::TSQLiteDatabase* Db = nullptr; // null for a server
    host::TDataSet* DataSet = nullptr;
    host::TDataSource* Source = nullptr;
    TStatusLine* Status = nullptr;
    orv::TOrvDBGrid* Totals = nullptr; // the sample's totals row, under the grid
    orv::TOrvDBGrid* Grid = nullptr;
    // The column file's sort order: applied once the sort handler is connected, so that it sorts the rows shown.
    std::string FileOrder;
    std::unique_ptr<TTotalsRow> TotalsRow;
    std::unique_ptr<TKeyScriptPlayer> Player;

    // Long work: whether it runs in idle slices, whether Esc stopped the slices, and since when the queue was last
    // idle (a statement running longer than a moment shows a bar).
    bool InBackground = false;
    bool BackgroundStopped = false;
    host::DWORD BusySince = 0;
    TCountBudget Budget; // of the count in idle slices
    host::DWORD Deadline = 0; // of --close-after
    bool Pacing = false; // the timer that keeps the message loop from waiting between slices runs
};

// Plays the whole run of O: 0 when it ends well.
int Run(const Options& O);

} // namespace demo
