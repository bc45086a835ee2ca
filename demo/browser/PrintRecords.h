// --print: the records as the grid's cells show them, tab-separated on stdout.
#pragma once

#include "host/DB.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

// One line of field names, then one line per record, at most Limit of them (-1: all); the current record is kept.
void PrintRecords(orv::TOrvCustomDBGrid* Grid, host::TDataSet* DataSet, int Limit);

} // namespace demo
