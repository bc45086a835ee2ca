// The designer's own palette pages: the host's data access components (SQLite connection, table and query, data
// source) and a few standard controls, with a table-name list for SQLite tables, so that a form is built from
// nothing on the designer alone. Registered once per process, before any package.
#pragma once

namespace orvdesign {

void RegisterStandardComponents();

} // namespace orvdesign
