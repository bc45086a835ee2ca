// The host's database layer: datasets, fields, data sources and data links; the in-memory and SQLite datasets.
#pragma once

#include "host/db/DataSet.h"
#include "host/db/Fields.h"
#include "host/db/MemDataSet.h"
#include "host/db/SQLite.h"
#include "host/db/Variant.h"
