// Not API: the state DrawCell shares with the cell and fixed-area painters (CellPainting.cpp, FixedPainting.cpp).
#pragma once

#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/DrawRoutines.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// One DrawCell call: the cell, its coordinates, the draw state (gdFixed is removed once a title is painted) and
// the fixed-cell look derived from FixedStyle. Lives for that call only.
struct TOrvCustomDBGrid::TCellPaint {
    host::TRect Rect; // the cell; deflated by 1 for a fixed cell with both line options
    int RawCol = 0, RawRow = 0;
    int DataCol = 0, DataRow = 0; // negative for the indicator column / the title rows
    host::TGridDrawState State;
    bool Lines = false;       // dgColLines and dgRowLines both set
    int TextOffset = 2;       // DX and DY of the cell's text: 1 in a 3D fixed cell
    bool Themed = false;      // fixed cell drawn with the platform theme
    unsigned SoftFlag = 0;    // BF_SOFT for fsSoft, fsFlat, fsMild
    unsigned FlatFlag = 0;    // BF_FLAT from fsNice on
    bool Fine = false;        // fsFine, fsMild: an extra edge one pixel outside the cell
    bool FirstThemed = false; // no themed background drawn yet in this call

    // The steps of DrawTitleCell (FixedPainting.cpp); nested here so that they share the grid's private painters.
    struct TTitlePainter;
};

} // namespace orv
