// The PostgreSQL datasets' key sources as the tests reach them (not API: a dataset's sources are its own).
#pragma once

#include <cstdint>
#include <vector>

#include "host/db/PostgreSQL.h"

namespace host {

// Reads from the end of Impl's listing through its key source (TKeySource::LastKeys); false when the listing has
// no source (it is complete) or its source cannot read from the end.
bool PGListingLastKeys(TPostgresDataSet::TImpl& Impl, int Skip, int64_t Before, int Count, std::vector<int64_t>& Into);

} // namespace host
