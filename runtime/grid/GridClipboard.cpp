// Copy and paste between a grid and the clipboard (GridClipboard.h).
#include "runtime/grid/GridClipboard.h"

#include <vector>

#include "host/Grids.h"
#include "host/db/DataSet.h"
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

using TTable = std::vector<std::vector<std::string>>;

// Text without a tab, line break or double quote passes unchanged. Otherwise a"b becomes "a""b",
// which FirstClipboardValue turns back into a"b.
std::string TabSeparatedValue(const std::string& Value) {
    if (Value.find_first_of("\t\r\n\"") == std::string::npos) return Value;
    std::string Quoted = "\"";
    for (char C : Value) {
        if (C == '"') Quoted += '"';
        Quoted += C;
    }
    Quoted += '"';
    return Quoted;
}

std::string HtmlValue(const std::string& Value) {
    std::string Out;
    Out.reserve(Value.size());
    for (size_t I = 0; I < Value.size(); ++I) {
        switch (Value[I]) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        case '\r':
            // A CR LF pair is one line break: skipping the LF here keeps the next case from adding
            // a second br.
            if (I + 1 < Value.size() && Value[I + 1] == '\n') ++I;
            Out += "<br>";
            break;
        case '\n': Out += "<br>"; break;
        default: Out += Value[I];
        }
    }
    return Out;
}

std::string TextOf(const TTable& Rows) {
    std::string Text;
    for (const auto& Row : Rows) {
        for (size_t C = 0; C < Row.size(); ++C) {
            if (C) Text += '\t';
            Text += TabSeparatedValue(Row[C]);
        }
        Text += "\r\n"; // spreadsheets take either line end; this one every program reads
    }
    return Text;
}

// Titles only picks th for row 0, so it must match how Rows was built: GridCopy puts the captions
// first under the same flag.
std::string HtmlOf(const TTable& Rows, bool Titles) {
    std::string Html = "<meta charset=\"utf-8\"><table>";
    for (size_t R = 0; R < Rows.size(); ++R) {
        const char* Cell = Titles && R == 0 ? "th" : "td";
        Html += "<tr>";
        for (const std::string& Value : Rows[R]) {
            Html += std::string("<") + Cell + ">";
            Html += HtmlValue(Value);
            Html += std::string("</") + Cell + ">";
        }
        Html += "</tr>";
    }
    Html += "</table>";
    return Html;
}

} // namespace

// Every early return leaves Rows at 0, which CopyGridToClipboard takes as nothing to copy.
TGridCopy GridCopy(TOrvCustomDBGrid* Grid, bool Titles) {
    TGridCopy Copy;
    TOrvGridDataLink* Link = Grid->DataLink();
    if (!Link->GetActive()) return Copy;
    host::TDataSet* DataSet = Link->GetDataSet();
    TOrvBookmarkList* Selected = Grid->SelectedRows();

    std::vector<TOrvColumn*> Columns;
    if (Selected->GetCount() > 0) {
        Columns = Grid->ShowingColumns();
    } else {
        const int Index = Grid->GetSelectedIndex();
        // The index comes from the grid's raw column position and may lie outside the collection,
        // so it is checked before GetColumn.
        if (Index < 0 || Index >= Grid->GetColumns()->Count()) return Copy;
        Columns.push_back(Grid->GetColumns()->GetColumn(Index));
    }
    if (Columns.empty()) return Copy;

    TTable Rows;
    if (Titles) {
        auto& Row = Rows.emplace_back();
        for (TOrvColumn* Column : Columns) Row.push_back(Column->GetTitle()->GetCaption());
    }
    // Reads whichever record the dataset is on, so the walk below has to move there before each
    // call.
    auto AddRecord = [&] {
        auto& Row = Rows.emplace_back();
        for (TOrvColumn* Column : Columns) Row.push_back(Grid->CellDisplayText(Column));
    };
    if (Selected->GetCount() == 0) {
        AddRecord();
    } else {
        // The walk moves the dataset; the links see none of it and the user's record comes back at the end.
        const host::TBookmark Current = DataSet->GetBookmark();
        DataSet->DisableControls();
        try {
            for (int I = 0; I < Selected->GetCount(); ++I) {
                const host::TBookmark Item = Selected->GetItem(I);
                // Skipped records make the copy shorter than the selection; if all are gone, only
                // the caption row can remain.
                if (!DataSet->BookmarkValid(Item)) continue; // a record deleted by someone else since
                DataSet->SetBookmark(Item);
                AddRecord();
            }
            // Done before EnableControls, so the links wake up on the record they last saw.
            if (!Current.empty()) DataSet->SetBookmark(Current);
        } catch (...) {
            // An error raised in this handler would skip EnableControls and replace the one being
            // rethrown, hence the validity test first.
            if (!Current.empty() && DataSet->BookmarkValid(Current)) DataSet->SetBookmark(Current);
            DataSet->EnableControls();
            throw;
        }
        DataSet->EnableControls();
    }
    // The caption row is not counted: three records with titles give four table rows but Rows = 3.
    // With titles and no record left it is 1 - 1 = 0, although Text still holds the captions.
    Copy.Rows = static_cast<int>(Rows.size()) - (Titles ? 1 : 0);
    Copy.Columns = static_cast<int>(Columns.size());
    Copy.Text = TextOf(Rows);
    Copy.Html = HtmlOf(Rows, Titles);
    return Copy;
}

bool CopyGridToClipboard(TOrvCustomDBGrid* Grid, bool Titles) {
    const TGridCopy Copy = GridCopy(Grid, Titles);
    if (Copy.Rows == 0) return false;
    host::SetClipboardTextAndHtml(Copy.Text, Copy.Html);
    return true;
}

// An unquoted value ends at the first tab or line break, so 12, tab, 7 gives 12, and a text
// starting with a tab gives an empty value. In a quoted one a doubled quote stands for one quote,
// and whatever follows the closing quote is ignored.
std::string FirstClipboardValue(const std::string& Text) {
    if (Text.empty() || Text[0] != '"') {
        const size_t End = Text.find_first_of("\t\r\n");
        return End == std::string::npos ? Text : Text.substr(0, End);
    }
    std::string Value;
    for (size_t I = 1; I < Text.size(); ++I) {
        if (Text[I] != '"') {
            Value += Text[I];
        } else if (I + 1 < Text.size() && Text[I + 1] == '"') {
            Value += '"';
            ++I;
        } else {
            return Value; // the closing quote
        }
    }
    // The whole text comes back, opening quote, tabs and line breaks included.
    return Text; // no closing quote: not a quoted value after all
}

bool PasteIntoGridCell(TOrvCustomDBGrid* Grid) {
    // Read before the editor is touched, so an empty value leaves the grid as it was.
    const std::string Value = FirstClipboardValue(host::GetClipboardText());
    if (Value.empty() || !Grid->DataLink()->GetActive()) return false;
    const bool WasEditing = Grid->GetEditorMode();
    Grid->SetEditorMode(true);
    host::TInplaceEdit* Editor = Grid->InplaceEditor();
    // Setting the mode is only a request: it is read back, and the editor tested, before anything
    // is pasted.
    if (!Grid->GetEditorMode() || Editor == nullptr) return false;
    // With everything selected the paste replaces the cell's text instead of being inserted into
    // it.
    Editor->SelectAll();
    if (Editor->PasteText(Value)) return true;
    // Only an editor opened by this call is closed again; one the user already had open stays.
    if (!WasEditing) Grid->SetEditorMode(false);
    return false;
}

void ConnectGridClipboard(TOrvCustomDBGrid* Grid) {
    // Copied before the assignment below replaces it; the new handler keeps this copy and calls it
    // first.
    host::TKeyEvent Earlier = Grid->OnKeyDown;
    Grid->OnKeyDown = [Grid, Earlier](host::TObject* Sender, host::WORD& Key, host::TShiftState Shift) {
        if (Earlier) Earlier(Sender, Key, Shift);
        const bool Ctrl = Shift.Contains(host::ssCtrl), ShiftKey = Shift.Contains(host::ssShift),
                   Alt = Shift.Contains(host::ssAlt);
        // Key is tested after the earlier handler, which may have set it to 0. Leaving out Alt
        // also leaves out AltGr, which Windows reports as Ctrl+Alt.
        if (Key == 0 || Alt) return;
        if ((Ctrl && !ShiftKey && (Key == 'C' || Key == host::VK_INSERT))) {
            // The key is taken only when the copy succeeds; otherwise it keeps its value for
            // whatever handles it next. The paste below follows the same rule.
            if (CopyGridToClipboard(Grid)) Key = 0;
        } else if ((Ctrl && !ShiftKey && Key == 'V') || (ShiftKey && !Ctrl && Key == host::VK_INSERT)) {
            if (PasteIntoGridCell(Grid)) Key = 0;
        }
    };
}

} // namespace orv
