// Sorting the browser's records by title clicks: the grid's order written into the query's ORDER BY and the query
// reopened. A table is read through a query of its own for that.
#pragma once

#include <string>

#include "host/DB.h"

namespace demo {

// The SQL text of a SQLite or PostgreSQL query, nil for any other dataset (a table).
host::TStrings* QuerySQL(host::TDataSet* DataSet);
// The grid's order text as the query can sort by it: a lookup field stands for its key field (the sample's city ids
// follow the cities' names). Names that are not plain identifiers are kept as the grid wrote them.
std::string OrderForQuery(host::TDataSet* DataSet, const std::string& OrderFields);
// The grid's order text in words for the status line: "city, balance descending"; "" for none.
std::string OrderInWords(const std::string& OrderFields);

} // namespace demo
