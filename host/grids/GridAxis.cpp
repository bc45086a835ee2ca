// Sizes and pixel offsets along one axis of the base grid: defaults, overrides and their prefix sums.
#include "host/grids/GridAxis_p.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace host::detail {

namespace {
// Shared by all axes in the process. Relaxed ordering is enough because the counter guards no
// other data.
std::atomic<int64_t> GRebuilds{0};
} // namespace

int64_t TGridAxis::RebuildCount() {
    return GRebuilds.load(std::memory_order_relaxed);
}

void TGridAxis::SetCount(int Value) {
    if (Value < 0) Value = 0;
    if (Value == FCount) return;
    // Overrides past the new end are dropped, so shrinking from 10 to 5 and growing back gives
    // cells 5 to 9 the default size.
    FSizes.erase(FSizes.lower_bound(Value), FSizes.end());
    FCount = Value;
    FDirty = true;
}

void TGridAxis::SetDefaultSize(int Value) {
    FDefault = Value;
    // A new default discards every override, which also keeps the rule that no stored size equals
    // the default.
    FSizes.clear();
    FDirty = true;
}

int TGridAxis::Size(int Index) const {
    auto it = FSizes.find(Index);
    return it == FSizes.end() ? FDefault : it->second;
}

void TGridAxis::SetSize(int Index, int Value) {
    if (Index < 0 || Index >= FCount) return;
    // A size equal to the default is stored as no entry, so the map holds only real differences.
    if (Value == FDefault)
        FSizes.erase(Index);
    else
        FSizes[Index] = Value;
    FDirty = true;
}

void TGridAxis::SetLines(int FixedCount, int FixedLine, int ScrollLine) {
    if (FixedCount == FFixedCount && FixedLine == FFixedLine && ScrollLine == FScrollLine) return;
    FFixedCount = FixedCount;
    FFixedLine = FixedLine;
    FScrollLine = ScrollLine;
    FDirty = true;
}

// A negative size hides the cell together with its line, while size 0 still takes up the line.
int TGridAxis::Extent(int Index) const {
    int s = Size(Index);
    return s < 0 ? 0 : s + LineAfter(Index);
}

// Stores running differences from the default layout, so the cost follows the number of overrides,
// not of cells. With default 20, an override of 50 adds 30 to each later delta. FDeltas has one
// more entry than FKeys, starting at 0.
void TGridAxis::Rebuild() const {
    FKeys.clear();
    FDeltas.clear();
    FKeys.reserve(FSizes.size());
    FDeltas.reserve(FSizes.size() + 1);
    int64_t sum = 0;
    FDeltas.push_back(0);
    for (auto [index, size] : FSizes) {
        int ext = size < 0 ? 0 : size + LineAfter(index);
        sum += ext - DefaultExtent(index);
        FKeys.push_back(index);
        FDeltas.push_back(sum);
    }
    // Cleared before DebugCheck, since a check calling Offset with the flag still set would start
    // another rebuild.
    FDirty = false;
    GRebuilds.fetch_add(1, std::memory_order_relaxed);
    DebugCheck();
}

int64_t TGridAxis::Offset(int Index) const {
    // Clamping makes Offset(FCount) the total extent, and larger indexes return the same.
    Index = std::clamp(Index, 0, FCount);
    if (FDirty) Rebuild();
    int64_t base = 0;
    if (FDefault >= 0) {
        int64_t fixed = std::min(Index, FFixedCount);
        int64_t scroll = std::max(0, Index - FFixedCount);
        base = int64_t(Index) * FDefault + fixed * FFixedLine + scroll * FScrollLine;
    }
    // Counts the overrides strictly before Index; one at Index itself affects only later offsets.
    auto below = std::lower_bound(FKeys.begin(), FKeys.end(), Index) - FKeys.begin();
    return base + FDeltas[below];
}

// Pos is measured from the start of cell First, and FCount means no cell was hit.
int TGridAxis::IndexAt(int First, int64_t Pos) const {
    if (First < 0) First = 0;
    if (Pos < 0 || First >= FCount) return FCount;
    int64_t target = Offset(First) + Pos;
    if (Offset(FCount) <= target) return FCount;
    // Hidden cells have equal start and end offsets, so the search passes over them. With size 20
    // and no lines, First 2 and Pos 25 give target 65, which lies in cell 3 (60 to 80).
    int lo = First, hi = FCount - 1; // smallest i with Offset(i + 1) > target
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (Offset(mid + 1) > target)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void TGridAxis::Move(int From, int To) {
    if (From == To || From < 0 || To < 0 || From >= FCount || To >= FCount) return;
    // Built separately because renumbering in place could overwrite entries not yet visited.
    // Moving 1 to 3 turns override 1 into 3, 2 into 1 and 3 into 2.
    std::map<int, int> moved;
    for (auto [index, size] : FSizes) {
        int i = index;
        if (i == From)
            i = To;
        else if (From < To && i > From && i <= To)
            --i;
        else if (From > To && i >= To && i < From)
            ++i;
        moved[i] = size;
    }
    FSizes.swap(moved);
    FDirty = true;
}

namespace {
[[noreturn]] void RaiseBrokenInvariant(int Number, const std::string& What) {
    throw std::logic_error("Grid axis invariant " + std::to_string(Number) + " broken: " + What);
}
} // namespace

// Throws on the first broken rule: 1 covers the overrides, 2 the extents, 3 the prefix sums.
void TGridAxis::CheckConsistency() const {
    if (FDirty) Rebuild();
    for (auto [index, size] : FSizes) {
        if (index < 0 || index >= FCount)
            RaiseBrokenInvariant(1, "override at " + std::to_string(index) + " outside [0, " +
                                        std::to_string(FCount) + ")");
        if (size == FDefault)
            RaiseBrokenInvariant(1, "override at " + std::to_string(index) + " equals the default size");
    }
    // Must precede the loop below, which indexes both vectors by override position.
    if (FKeys.size() != FSizes.size() || FDeltas.size() != FKeys.size() + 1 || FDeltas.front() != 0)
        RaiseBrokenInvariant(3, "prefix sums do not cover the overrides");
    size_t j = 0;
    for (auto [index, size] : FSizes) {
        if (FKeys[j] != index) RaiseBrokenInvariant(3, "prefix key " + std::to_string(j) + " out of order");
        const int extent = size < 0 ? 0 : size + LineAfter(index);
        if (Extent(index) != extent)
            RaiseBrokenInvariant(2, "extent of cell " + std::to_string(index) + " is not its size and line");
        // Subtracting neighbouring deltas isolates what this one override contributes.
        if (FDeltas[j + 1] - FDeltas[j] != extent - DefaultExtent(index))
            RaiseBrokenInvariant(3, "prefix delta at cell " + std::to_string(index) + " is stale");
        // Around each override the offsets step by the extents of the cells they pass.
        for (int i : {index - 1, index, index + 1})
            if (i >= 0 && i < FCount && Offset(i + 1) - Offset(i) != Extent(i))
                RaiseBrokenInvariant(3, "offset step at cell " + std::to_string(i) + " is not its extent");
        ++j;
    }
    if (Offset(0) != 0) RaiseBrokenInvariant(3, "offset of cell 0 is not 0");
}

} // namespace host::detail
