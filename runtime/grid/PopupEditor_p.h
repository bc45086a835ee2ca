// Not API: the popup editor grids ShowPopupEditor makes (PopupEditor.cpp), as LinkActive frees them
// (GridColumnSupport.cpp).
#pragma once

#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// Frees the popup grids of nested dataset fields that Grid made and owns, with their windows. They show records
// of a nested dataset that belongs to the records Grid showed, so they must not outlive a change of Grid's link.
// Grids and windows an application gave Grid to own are left alone.
void DestroyPopupEditors(TOrvCustomDBGrid& Grid);

} // namespace orv
