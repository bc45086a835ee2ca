// The sample's totals row: a grid of one record under the main grid, the sums of its numeric columns, joined to its
// ring so that it follows widths, column moves and the horizontal scroll as a footer row does. The sums are made in
// idle slices after the first paint (a placeholder shows until then) and again after every post and delete.
#pragma once

#include <memory>

#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

class TTotalsRow {
public:
    // Totals gets one column per column of Grid; the sums are of the customers table of Db, which DataSet shows.
    TTotalsRow(host::TForm* Form, host::TSQLiteDatabase* Db, orv::TOrvDBGrid* Grid, orv::TOrvDBGrid* Totals,
               host::TDataSet* DataSet);
    ~TTotalsRow();
    // Sums about BudgetMs more rows; true while rows are left to sum.
    bool Continue(int BudgetMs);
    // Whether the row shows the sums of the table as it is now.
    bool Ready() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace demo
