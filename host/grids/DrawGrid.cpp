// TDrawGrid (hooks fire application events) and TCoordGrid, the host's plain test grid painting cell coordinates.
#include <map>

#include "host/Grids.h"

namespace host {

// ---- TDrawGrid -----------------------------------------------------------------------------------------------------

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(int ACol, int ARow) {
    // Selection is allowed unless an assigned handler clears the flag, so a grid without a handler
    // lets every cell be selected.
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

std::string TDrawGrid::GetEditText(int ACol, int ARow) {
    std::string s;
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, s);
    return s;
}

std::string TDrawGrid::GetEditMask(int ACol, int ARow) {
    std::string s;
    if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, s);
    return s;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
    if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

TEditStyle TDrawGrid::GetEditStyle(int ACol, int ARow) {
    return OnGetEditStyle ? OnGetEditStyle(ACol, ARow) : esSimple;
}

void TDrawGrid::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this);
}

void TDrawGrid::GetPickListItems(int ACol, int ARow, TStrings* Items) {
    if (OnGetPickListItems) OnGetPickListItems(ACol, ARow, Items);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex) {
    if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::RowMoved(int FromIndex, int ToIndex) {
    if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::TopLeftChanged() {
    // The base class reacts first, so the handler runs once the grid's own response to scrolling
    // is done.
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// ---- TCoordGrid ----------------------------------------------------------------------------------------------------

struct TCoordGrid::Edits {
    // Keyed by (column, row) and filled only by SetEditText. An entry holding an empty string
    // still counts as an edit and hides the coordinate text.
    std::map<std::pair<int, int>, std::string> texts;
};

TCoordGrid::TCoordGrid(TComponent* AOwner) : TDrawGrid(AOwner), FEdits(std::make_unique<Edits>()) {}

// Defined here, where Edits is a complete type, because destroying FEdits needs its full
// definition.
TCoordGrid::~TCoordGrid() = default;

// A stored edit wins over generated text, even in fixed cells. With one fixed column and one fixed
// row, (3,0) gives "3", (0,2) gives "2", (0,0) is blank and (3,2) gives "3:2".
std::string TCoordGrid::CellText(int ACol, int ARow) const {
    auto it = FEdits->texts.find({ACol, ARow});
    if (it != FEdits->texts.end()) return it->second;
    if (ARow < GetFixedRows() && ACol >= GetFixedCols()) return IntToStr(ACol);
    if (ACol < GetFixedCols() && ARow >= GetFixedRows()) return IntToStr(ARow);
    if (ACol < GetFixedCols()) return {};
    return IntToStr(ACol) + ":" + IntToStr(ARow);
}

void TCoordGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    // Counting and recording come before the handler test, so cells painted by a handler are
    // included.
    ++FDrawCount;
    if (FRecordDrawn) FDrawn.push_back(TGridCoord{ACol, ARow});
    // A handler replaces the default painting entirely, row colours included.
    if (OnDrawCell) {
        OnDrawCell(this, ACol, ARow, ARect, AState);
        return;
    }
    TCanvas* c = GetCanvas();
    if (FRowColours && !AState.Contains(gdFixed)) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(RowColour(ARow));
        c->FillRect(ARect);
    }
    // The clear brush keeps the text from painting over the row colour. The style goes back to
    // solid afterwards for whatever draws next.
    c->GetBrush()->SetStyle(bsClear);
    c->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, CellText(ACol, ARow));
    c->GetBrush()->SetStyle(bsSolid);
}

std::string TCoordGrid::GetEditText(int ACol, int ARow) {
    if (OnGetEditText) return TDrawGrid::GetEditText(ACol, ARow);
    return CellText(ACol, ARow);
}

void TCoordGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
    // Stored before the event fires, so a handler that reads CellText already gets the new value.
    FEdits->texts[{ACol, ARow}] = Value;
    TDrawGrid::SetEditText(ACol, ARow, Value);
    InvalidateCell(ACol, ARow);
}

// Row 1 adds 37 * 0x100 and 11 to the base, giving 0x0020656B. The two remainders repeat together
// only after 600 rows, so rows closer than that differ.
TColor TCoordGrid::RowColour(int ARow) {
    // Distinct, exactly representable colours (no system colour among them).
    return static_cast<TColor>(0x00204060 + ((ARow * 37) % 200) * 0x000100 + ((ARow * 11) % 150));
}

} // namespace host
