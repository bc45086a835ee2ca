// The world the guides' snippets run in: a form with a grid on a SQLite query of a small sales table (name, city,
// street, q1..q3), with customised columns for every field, and two more grids on the same data for the linked-grid
// snippets. The names the snippets use are declared by ORV_GUIDE_NAMES.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

namespace orvguide {

struct World {
    World(const std::string& File);
    orvtest::TestForm Form{800, 600};
    host::TSQLiteQuery* Query = nullptr;
    host::TDataSet* DataSet = nullptr;
    orv::TOrvDBGrid* Grid = nullptr;
    orv::TOrvColumn* Column = nullptr; // the grid's city column
    orv::TOrvDBGrid* ThisYear = nullptr;
    orv::TOrvDBGrid* LastYear = nullptr;
};

struct Snippet {
    std::string Name;
    std::function<void(World&)> Run;
};
const std::vector<Snippet>& Snippets();

} // namespace orvguide

#define ORV_GUIDE_NAMES(W)                                                                                              \
    [[maybe_unused]] auto* Grid = (W).Grid;                                                                             \
    [[maybe_unused]] auto* Column = (W).Column;                                                                         \
    [[maybe_unused]] auto* DataSet = (W).DataSet;                                                                       \
    [[maybe_unused]] auto* Query = (W).Query;                                                                           \
    [[maybe_unused]] auto* ThisYear = (W).ThisYear;                                                                     \
    [[maybe_unused]] auto* LastYear = (W).LastYear
