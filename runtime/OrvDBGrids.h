// Chief header of the grid unit: the grid, its columns, its data link and bookmark list, and the unit routines.
#pragma once

#include <string>

#include "host/Grids.h"
#include "host/Messages.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/DrawRoutines.h" // the unit's drawing routines (painting topic)
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/DBGridInplaceEdit.h"
#include "runtime/grid/GridClipboard.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/grid/OrvDBGrid.h"
#include "runtime/grid/OrderText.h"

namespace orv {

// Removes one waiting Msg from Wnd's queue; a quit message removed instead is posted again with its exit code.
void DropPendingMessage(host::HWND Wnd, host::UINT Msg);

} // namespace orv
