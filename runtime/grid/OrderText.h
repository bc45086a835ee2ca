// The order text routines for an application's query: the grid's OrderFields written into an SQL text's ORDER BY
// clause and read back from it (SortOrder.cpp).
#pragma once

#include <string>

namespace host {
class TStrings;
class TDataSet;
} // namespace host

namespace orv {

// Writes OrderFields into the ORDER BY clause of the SQL text held line by line in Strings (nil: nothing): the
// statement's own top-level clause is replaced (up to a LIMIT or the end), or one is added before its LIMIT or
// after it. An item that is an ordering term of its own (a name, a qualified name, an ordinal, a function call or
// a small expression over those, with ASC or DESC and NULLS FIRST or LAST) is written as written, the direction in
// capitals; any other item is one name, double-quoted with inner quotes doubled, then " DESC" when descending. No
// item may hold a subquery, a clause word, a comment or ";". Raises EInvalidGridOperation, leaving Strings as they
// were, for a name holding CR, LF or NUL, for an SQL text with more than one statement and for one with an open
// quote; with Result (the dataset whose rows the SQL gives, open or with its fields or field defs known), also for
// a quoted name that is no field of it, which a database may read as a string and sort nothing by.
void ModifyOrderFields(host::TStrings* Strings, const std::string& OrderFields);
// The same with Result checked (a name of its own, so that ModifyOrderFields stays one function to pass around).
void ModifyOrderFieldsFor(host::TStrings* Strings, const std::string& OrderFields, host::TDataSet* Result);
// The order text of the statement's own top-level ORDER BY clause in Strings, as far as its line goes (without a
// closing ";"); empty when there is none.
std::string ExtractOrderFields(host::TStrings* Strings);
// Copies of S with every "," turned into ";" and every ";" into "," respectively.
std::string CommaToSemicolon(const std::string& S);
std::string SemicolonToComma(const std::string& S);

} // namespace orv
