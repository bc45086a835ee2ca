// Copy and paste between a grid and the system clipboard, for an application to bind to its keys. The grid itself
// leaves Ctrl+Insert alone; ConnectGridClipboard gives it the keys users of spreadsheets expect.
#pragma once

#include <string>

namespace orv {

class TOrvCustomDBGrid;

// What a copy takes, in two forms: tab-separated text (a value holding a tab, a line break or a double quote is
// quoted, inner quotes doubled, as spreadsheets read it) and an HTML table. Rows are the selected records in the
// dataset's order, or the current cell alone when none is selected; columns are the showing ones in the grid's
// order, with the texts the cells show (pick texts, OnColGetText). Titles adds a first row of column captions.
struct TGridCopy {
    std::string Text;
    std::string Html;
    int Rows = 0;
    int Columns = 0;
};
TGridCopy GridCopy(TOrvCustomDBGrid* Grid, bool Titles = false);

// Puts GridCopy(Grid, Titles) on the clipboard (both forms); false, the clipboard untouched, when the grid shows no
// records. The current record stays current.
bool CopyGridToClipboard(TOrvCustomDBGrid* Grid, bool Titles = false);

// Pastes the clipboard's first value (its first cell, when it holds a table) into the current cell through the
// in-place editor, which stays open with the new text, as if typed, so that the user posts it with Enter or by
// moving on. False when the cell cannot be edited (read-only column or dataset, dgEditing off) or nothing is there.
bool PasteIntoGridCell(TOrvCustomDBGrid* Grid);

// The first value of a tab-separated text, unquoted as CopyGridToClipboard quotes.
std::string FirstClipboardValue(const std::string& Text);

// Binds Ctrl+C and Ctrl+Insert to CopyGridToClipboard, Ctrl+V and Shift+Insert to PasteIntoGridCell on the grid's
// OnKeyDown (an earlier handler still runs first and can take the key by setting it to 0). Keys reaching the open
// in-place editor stay the editor's: there they copy and paste its text.
void ConnectGridClipboard(TOrvCustomDBGrid* Grid);

} // namespace orv
