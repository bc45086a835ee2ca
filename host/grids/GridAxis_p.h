// Sizes and pixel offsets along one axis of the base grid (columns or rows). Internal: not API.
//
// Invariants:
//  1. FSizes holds only indexes in [0, FCount) whose size differs from FDefault; every other cell has FDefault.
//  2. A cell's extent is its size plus the line after it (the fixed line inside the fixed part, the scrolling line
//     after it), or 0 for a hidden cell (size < 0): a hidden cell takes no pixel, not even a grid line.
//  3. Offset(i) is the sum of the extents of cells [0, i); it is computed from the default extents plus the prefix
//     sums of the differences of the overridden cells (FKeys/FDeltas, rebuilt lazily after a change), so a query
//     costs O(log k) for k overridden cells, whatever FCount is.
//
// CheckConsistency() walks these (O(k log k)) and raises std::logic_error naming the first one broken. Debug builds
// run it after every rebuild of the prefix sums, which follows any change at the next query.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace host::detail {

class TGridAxis {
public:
    int Count() const { return FCount; }
    // Drops overridden sizes beyond the new count; new cells get the default size.
    void SetCount(int Value);
    int DefaultSize() const { return FDefault; }
    // Resets every cell to the new default (the host's default width/height setters do so).
    void SetDefaultSize(int Value);
    int Size(int Index) const;
    void SetSize(int Index, int Value);
    // Line widths: FixedLine after each of the first FixedCount cells, ScrollLine after the others.
    void SetLines(int FixedCount, int FixedLine, int ScrollLine);
    int FixedCount() const { return FFixedCount; }
    int LineAfter(int Index) const { return Index < FFixedCount ? FFixedLine : FScrollLine; }

    int Extent(int Index) const;
    // Sum of the extents of cells [0, Index); Index in [0, Count].
    int64_t Offset(int Index) const;
    int64_t Span(int First, int Last) const { return Offset(Last) - Offset(First); }
    int64_t Total() const { return Offset(FCount); }
    // Cell whose extent covers pixel Pos counted from cell First (Pos >= 0), or Count when Pos lies past the end.
    // Hidden cells are never found.
    int IndexAt(int First, int64_t Pos) const;
    // Moves the size of cell From to position To, shifting the cells between (column and row moving).
    void Move(int From, int To);
    bool HasOverrides() const { return !FSizes.empty(); }
    // Rebuilds the prefix sums if a change left them stale, then checks the invariants above.
    void CheckConsistency() const;
    // Rebuilds of the prefix sums by every axis so far: lets the tests see that a bulk change (a column file of
    // many columns) costs one rebuild rather than one per cell.
    static int64_t RebuildCount();

private:
    int DefaultExtent(int Index) const { return FDefault < 0 ? 0 : FDefault + LineAfter(Index); }
    void Rebuild() const;
    void DebugCheck() const {
#ifndef NDEBUG
        CheckConsistency();
#endif
    }

    int FCount = 0;
    int FDefault = 0;
    int FFixedCount = 0;
    int FFixedLine = 0;
    int FScrollLine = 0;
    std::map<int, int> FSizes;
    mutable bool FDirty = false;
    mutable std::vector<int> FKeys;       // overridden indexes, ascending
    mutable std::vector<int64_t> FDeltas; // FDeltas[j] = sum of (extent - default extent) of FKeys[0..j)
};

} // namespace host::detail
