// Sorting a grid's dataset on title clicks: the grid's order handed to the dataset's SortBy.
#pragma once

#include <functional>

#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// Makes a title click on Grid sort its dataset (host::TDataSet::SortBy, the SQL rewritten by ModifyOrderFields):
// Grid's OnOrderChanged is taken for it, and AfterSort (when given) runs after each sort that succeeded, for a
// status line. Markers the grid has already stay; else they start from the order the dataset has (its own
// SQL's ORDER BY for a query, none for a table). A sort the dataset refuses puts the markers back as they were and raises its error.
void SortOnTitleClick(TOrvDBGrid* Grid, std::function<void()> AfterSort = nullptr);

} // namespace orv
