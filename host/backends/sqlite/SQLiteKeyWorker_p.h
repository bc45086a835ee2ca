// A keyed query's keys listed apart from the window (private to the SQLite backend): a worker thread steps the key
// statement on a read-only connection of its own, so that a sort no index serves runs while the user goes on; the
// first screen comes from an "ORDER BY ... LIMIT" read on the dataset's connection, which SQLite answers without
// sorting everything.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/db/KeyListing.h"
#include "host/db/SQLite.h"

namespace host {

// A source listing KeySQL (one rowid per row, in the result's order) on a worker, which starts at once.
class TSQLiteKeyWorker : public TKeySource {
public:
    // The first keys, from the LIMIT read made while the worker runs: they are listed first, and the worker's rows
    // tied with them (its sort may order ties otherwise) are skipped by key. Before the listing starts.
    virtual void SetFirst(std::vector<int64_t> First) = 0;
};

// Whether KeySQL sorts before its first row (a temporary b-tree in its plan): a statement that streams from an
// index lists on the dataset's connection as fast as a worker could, so only a sort is worth one.
bool SortsBeforeFirstRow(TSQLiteDatabase* Db, const std::string& KeySQL, const std::vector<Variant>& Params);

// Nil when the statement cannot run apart: a database in memory or without a
// file, inside a transaction, or a text that only the dataset's connection can prepare (temporary tables, functions
// or collations of its own); the caller lists on its connection then.
std::unique_ptr<TSQLiteKeyWorker> MakeKeyWorker(TSQLiteDatabase* Db, const std::string& KeySQL,
                                                const std::vector<Variant>& Params, int64_t TableRows,
                                                const TComponent* Owner);

} // namespace host
