// --print: the records as the grid's cells show them, tab-separated on stdout.
#pragma once

#include "host/DB.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

// One line of field names, then one line per record; the current record is kept.
void PrintRecords(orv::TOrvCustomDBGrid* Grid, host::TDataSet* DataSet);

} // namespace demo
