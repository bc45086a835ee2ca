// What belongs with a column file but is no part of it (frozen columns, lines per row), and the columns dialog.
#pragma once

#include <string>

#include "runtime/OrvDBGrids.h"

namespace demo {

// FILE.grid beside the column file FILE.
std::string GridSettingsPath(const std::string& ColumnFile);
void SaveGridSettings(orv::TOrvCustomDBGrid* Grid, const std::string& Path);
// A missing file changes nothing; a line it cannot read raises before any setting changes.
void LoadGridSettings(orv::TOrvCustomDBGrid* Grid, const std::string& Path);
// The columns dialog over Grid (F9, Ctrl+K, the grid's menu).
void ShowColumnsDialog(orv::TOrvDBGrid* Grid);

} // namespace demo
