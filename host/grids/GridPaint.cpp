// The base grid's painting: grid lines, one DrawCell per visible cell of the invalid part, the empty area, the
// sizing line and the column moving marker.
#include <algorithm>

#include "host/Grids.h"
#include "host/grids/GridAxis_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

namespace {
constexpr TColor kFixedLineColor = clBlack;
constexpr TColor kLineColor = clSilver;
// Wide enough to straddle a cell edge; DrawMoveFeedback pads by the same width so that the whole
// marker is invalidated.
constexpr int kMoveMarkerWidth = 3;

// Cells [first visible, last visible] of one axis that meet the pixel range [lo, hi): fixed ones, then scrolling
// ones. Calls f(index, start pixel) for each shown cell, hidden cells skipped.
template <typename F>
void ForEachShown(const detail::TGridAxis& ax, int fixed, int first, int extent, int lo, int hi, F f) {
    int count = ax.Count();
    int64_t fb = ax.Offset(fixed);
    if (lo < fb) {
        for (int i = ax.IndexAt(0, std::max(0, lo)); i < fixed && i < count; ++i) {
            int64_t s = ax.Offset(i);
            if (s >= hi || s >= extent) break;
            if (ax.Size(i) >= 0) f(i, static_cast<int>(s));
        }
    }
    if (hi > fb && first < count) {
        int64_t startPix = std::max<int64_t>(lo, fb) - fb;
        int64_t base = ax.Offset(first);
        for (int i = ax.IndexAt(first, startPix); i < count; ++i) {
            int64_t s = fb + ax.Offset(i) - base;
            if (s >= hi || s >= extent) break;
            if (ax.Size(i) >= 0) f(i, static_cast<int>(s));
        }
    }
}
// The canvas mapped anisotropically over the client area: mirrored (origin at the right edge, negative extent)
// or plain. The base grid's own painting uses it in both host versions.
void MapGridOrientation(TCanvas* C, int W, int H, bool RightToLeft) {
    HDC dc = C->GetHandle();
    SetMapMode(dc, MM_ANISOTROPIC);
    if (RightToLeft) {
        SetWindowOrgEx(dc, W, 0);
        SetWindowExtEx(dc, -W, H);
    } else {
        SetWindowOrgEx(dc, 0, 0);
        SetWindowExtEx(dc, W, H);
    }
    SetViewportExtEx(dc, W, H);
}
} // namespace

#ifndef ORV_HOST_V5
void TCustomGrid::ChangeGridOrientation(bool RightToLeft) {
    MapGridOrientation(GetCanvas(), GetClientWidth(), GetClientHeight(), RightToLeft);
}
#endif

void TCustomGrid::Paint() {
    TCanvas* c = GetCanvas();
    TRect clip = c->GetClipRect();
    if (clip.IsEmpty()) return;
    bool rtl = UseRightToLeftAlignment();
    if (rtl) {
        MapGridOrientation(c, GetClientWidth(), GetClientHeight(), true);
        // The clip rectangle was taken in device coordinates; the cells are laid out left to right.
        int w = GetClientWidth();
        clip = TRect{w - clip.Right, clip.Top, w - clip.Left, clip.Bottom};
    }
    TGridDrawInfo di;
    CalcDrawInfo(di);
    PaintLines(c, clip, di);
    PaintCells(c, clip, di);
    // What lies right of and below the last cell.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(GetColor());
    if (di.Horz.GridBoundary < di.Horz.GridExtent)
        c->FillRect(TRect{di.Horz.GridBoundary, 0, di.Horz.GridExtent, di.Vert.GridExtent});
    if (di.Vert.GridBoundary < di.Vert.GridExtent)
        c->FillRect(TRect{0, di.Vert.GridBoundary, di.Horz.GridBoundary, di.Vert.GridExtent});
    // Feedback of a drag in progress.
    if (FGridState == gsColSizing || FGridState == gsRowSizing) {
        c->GetBrush()->SetColor(clBlack);
        if (FGridState == gsColSizing)
            c->FillRect(TRect{FSizingPos, 0, FSizingPos + 1, di.Vert.GridExtent});
        else
            c->FillRect(TRect{0, FSizingPos, di.Horz.GridExtent, FSizingPos + 1});
    } else if ((FGridState == gsColMoving || FGridState == gsRowMoving) && FMoveStarted) {
        bool cols = FGridState == gsColMoving;
        TRect r = cols ? CellRect(FMovePos, 0) : CellRect(0, FMovePos);
        if (!r.IsEmpty()) {
            c->GetBrush()->SetColor(clBlack);
            if (cols) {
                int x = FMovePos > FMoveIndex ? r.Right : r.Left;
                c->FillRect(TRect{x - kMoveMarkerWidth / 2, 0, x - kMoveMarkerWidth / 2 + kMoveMarkerWidth,
                                  di.Vert.GridBoundary});
            } else {
                int y = FMovePos > FMoveIndex ? r.Bottom : r.Top;
                c->FillRect(TRect{0, y - kMoveMarkerWidth / 2, di.Horz.GridBoundary,
                                  y - kMoveMarkerWidth / 2 + kMoveMarkerWidth});
            }
        }
    }
    if (rtl) MapGridOrientation(c, GetClientWidth(), GetClientHeight(), false);
}

void TCustomGrid::PaintLines(TCanvas* C, const TRect& Clip, const TGridDrawInfo& DI) {
    TBrush* b = C->GetBrush();
    b->SetStyle(bsSolid);
    int gridRight = DI.Horz.GridBoundary, gridBottom = DI.Vert.GridBoundary;
    // Vertical lines: after each shown column, over the rows shown.
    ForEachShown(*FCols, FFixedCols, FTopLeft.X, DI.Horz.GridExtent, Clip.Left - FGridLineWidth, Clip.Right,
                 [&](int i, int s) {
                     int w = FCols->LineAfter(i);
                     if (w <= 0) return;
                     int x = s + FCols->Size(i);
                     bool fixedCol = i < FFixedCols;
                     // Fixed rows part and scrolling rows part of the line may differ (fixed vs scrolling line).
                     int fixedBottom = std::min(DI.Vert.FixedBoundary, gridBottom);
                     // The stretch across the fixed rows has the fixed colour for scrolling
                     // columns too; below it the colour depends on the column.
                     b->SetColor(kFixedLineColor);
                     if (fixedBottom > 0) C->FillRect(TRect{x, 0, x + w, fixedBottom});
                     b->SetColor(fixedCol ? kFixedLineColor : kLineColor);
                     if (gridBottom > fixedBottom) C->FillRect(TRect{x, fixedBottom, x + w, gridBottom});
                 });
    ForEachShown(*FRows, FFixedRows, FTopLeft.Y, DI.Vert.GridExtent, Clip.Top - FGridLineWidth, Clip.Bottom,
                 [&](int i, int s) {
                     int w = FRows->LineAfter(i);
                     if (w <= 0) return;
                     int y = s + FRows->Size(i);
                     bool fixedRow = i < FFixedRows;
                     // Same split as for the columns. With a fixed boundary of 65 and a grid
                     // boundary of 300, the line of a scrolling row is black up to 65 and silver
                     // from there to 300.
                     int fixedRight = std::min(DI.Horz.FixedBoundary, gridRight);
                     b->SetColor(kFixedLineColor);
                     if (fixedRight > 0) C->FillRect(TRect{0, y, fixedRight, y + w});
                     b->SetColor(fixedRow ? kFixedLineColor : kLineColor);
                     if (gridRight > fixedRight) C->FillRect(TRect{fixedRight, y, gridRight, y + w});
                 });
}

void TCustomGrid::PaintCells(TCanvas* C, const TRect& Clip, const TGridDrawInfo& DI) {
    bool active = IsActiveControl();
    bool rowSelect = FOptions.Contains(goRowSelect);
    TGridRect sel = GetSelection();
    bool focusDrawn = false;
    TRect focusRect;
    // Rows first, then the columns of each row, so that a painter sees cells in reading order.
    std::vector<std::pair<int, int>> cols;
    ForEachShown(*FCols, FFixedCols, FTopLeft.X, DI.Horz.GridExtent, Clip.Left, Clip.Right,
                 [&](int i, int s) { cols.emplace_back(i, s); });
    ForEachShown(*FRows, FFixedRows, FTopLeft.Y, DI.Vert.GridExtent, Clip.Top, Clip.Bottom, [&](int row, int y) {
        int h = FRows->Size(row);
        for (auto [col, x] : cols) {
            // The whole cell, also where the client area cuts it: the painter lays out its text in the cell and
            // the window clips what lies outside (a cut cell never wraps or centres its text anew).
            TRect r{x, y, x + FCols->Size(col), y + h};
            TGridDrawState st;
            bool fixed = col < FFixedCols || row < FFixedRows;
            if (fixed) {
                st.Include(gdFixed);
            } else {
                if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) st.Include(gdSelected);
                if (active && row == FCurrent.Y && (col == FCurrent.X || rowSelect)) st.Include(gdFocused);
            }
            if (FDefaultDrawing) {
                C->GetFont()->Assign(GetFont());
                C->GetBrush()->SetStyle(bsSolid);
                bool highlight = st.Contains(gdSelected) &&
                                 (!st.Contains(gdFocused) || rowSelect || FOptions.Contains(goDrawFocusSelected));
                if (fixed) {
                    C->GetBrush()->SetColor(FFixedColor);
                } else if (highlight) {
                    C->GetBrush()->SetColor(clHighlight);
                    C->GetFont()->SetColor(clHighlightText);
                } else {
                    C->GetBrush()->SetColor(GetColor());
                }
                C->FillRect(r);
            }
            DrawCell(col, row, r, st);
            if (FDefaultDrawing && fixed && GetCtl3D()) {
                TRect e = r;
                DrawEdge(C->GetHandle(), e, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
                DrawEdge(C->GetHandle(), e, BDR_RAISEDINNER, BF_TOPLEFT);
            }
            if (FDefaultDrawing && !fixed && active && row == FCurrent.Y && col == FCurrent.X && !rowSelect) {
                focusDrawn = true;
                focusRect = r;
            }
        }
    });
    if (FDefaultDrawing && active && !DesignMode()) {
        if (rowSelect) {
            TRect r = BoxRect(FFixedCols, FCurrent.Y, GetColCount() - 1, FCurrent.Y);
            TRect i;
            if (!r.IsEmpty() && IntersectRect(i, r, Clip)) C->DrawFocusRect(r);
        } else if (focusDrawn && !(FEditorMode && FInplaceEdit != nullptr && FInplaceEdit->GetVisible())) {
            C->DrawFocusRect(focusRect);
        }
    }
}

// Draws nothing itself: it invalidates a strip of 3 pixels around the sizing line and leaves the
// drawing to Paint. Callers that move the line call it before and after changing FSizingPos.
void TCustomGrid::DrawSizingFeedback() {
    if (!HandleAllocated()) return;
    TRect r;
    if (FGridState == gsColSizing)
        r = TRect{FSizingPos - 1, 0, FSizingPos + 2, GetClientHeight()};
    else if (FGridState == gsRowSizing)
        r = TRect{0, FSizingPos - 1, GetClientWidth(), FSizingPos + 2};
    else
        return;
    // The fields hold left-to-right positions, but InvalidateRect expects real client coordinates,
    // so the strip is mirrored.
    if (UseRightToLeftAlignment()) r = TRect{GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom};
    ::host::InvalidateRect(GetHandle(), &r, false);
}

void TCustomGrid::DrawMoveFeedback() {
    if (!HandleAllocated()) return;
    // A state other than gsColMoving is taken as row moving, so callers must invoke this before
    // they reset FGridState.
    bool cols = FGridState == gsColMoving;
    TRect c = cols ? CellRect(FMovePos, 0) : CellRect(0, FMovePos);
    if (c.IsEmpty()) return;
    // The marker may sit on either edge of the drop cell, depending on where the drag started, so
    // the whole cell is covered with a margin on both sides.
    TRect r = cols ? TRect{c.Left - kMoveMarkerWidth, 0, c.Right + kMoveMarkerWidth, GetClientHeight()}
                   : TRect{0, c.Top - kMoveMarkerWidth, GetClientWidth(), c.Bottom + kMoveMarkerWidth};
    if (UseRightToLeftAlignment()) r = TRect{GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom};
    ::host::InvalidateRect(GetHandle(), &r, false);
}

} // namespace host
