// The grid's state checks: the numbered layout-lock invariants of OrvDBGrid.h that the state alone can show, the
// position bracket, the selection, and the data link's field map. Locks are read, never taken, so a check can run
// at any point, in the middle of a bracket included.
#include <string>

#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

[[noreturn]] void RaiseBrokenInvariant(const std::string& Structure, const std::string& Invariant,
                                       const std::string& Detail) {
    RaiseGridOperationError(Structure + " consistency check: " + Invariant + " is broken (" + Detail + ")");
}

namespace {

void Require(bool Holds, const char* Invariant, const std::string& Detail) {
    if (!Holds) RaiseBrokenInvariant("TOrvCustomDBGrid", Invariant, Detail);
}

std::string Counts(const char* Name1, int Value1, const char* Name2, int Value2) {
    return std::string(Name1) + " = " + std::to_string(Value1) + ", " + Name2 + " = " + std::to_string(Value2);
}

} // namespace

void TOrvCustomDBGrid::CheckConsistency() const {
    // Layout locks, invariants 1 and 2. Invariants 3 to 5 are about calls and the message queue, which the state
    // does not record; the layout tests watch those.
    Require(FLayoutLock >= 0 && FUpdateLock >= FLayoutLock, "layout lock invariant 1 (FUpdateLock >= FLayoutLock >= 0)",
            Counts("FUpdateLock", FUpdateLock, "FLayoutLock", FLayoutLock));
    if (FLayoutLock > 0)
        Require(FColumns->UpdateCount() >= 1,
                "layout lock invariant 2 (the column collection is inside an update bracket while laying out)",
                Counts("FLayoutLock", FLayoutLock, "collection update count", FColumns->UpdateCount()));

    // Offsets and counters that only ever go up and down in pairs.
    Require(FIndicatorOffset == 0 || FIndicatorOffset == 1, "indicator offset (0 or 1)",
            "FIndicatorOffset = " + std::to_string(FIndicatorOffset));
    Require(FTitleOffset >= 0, "title offset (not negative)", "FTitleOffset = " + std::to_string(FTitleOffset));
    Require(FRowCountHold >= 0 && FOrderUpdateDepth >= 0, "bracket depths (not negative)",
            Counts("FRowCountHold", FRowCountHold, "FOrderUpdateDepth", FOrderUpdateDepth));

    // The position bracket: the dataset is remembered only by the outermost DisablePosition.
    Require(FPositionLock >= 0, "position lock (not negative)", "FPositionLock = " + std::to_string(FPositionLock));
    Require(FPositionDataSet == nullptr || FPositionLock > 0,
            "position lock (FPositionDataSet is set only inside a DisablePosition bracket)",
            "FPositionLock = " + std::to_string(FPositionLock));

    // The selection lives only while the link is active: closing the link empties the list (and the anchor, which
    // code may set again while the link is inactive).
    const bool Active = FDataLink->GetActive();
    if (!Active) {
        Require(FBookmarks->GetCount() == 0, "row selection (no selected rows while the link is inactive)",
                std::to_string(FBookmarks->GetCount()) + " bookmarks");
    }
    FBookmarks->CheckConsistency();

    // The field map holds positions of the dataset's field list (or -1).
    if (Active)
        Require(FDataLink->CheckConsistency(), "field map (entries are field positions of the dataset or -1)",
                "map count " + std::to_string(FDataLink->MapCount()));
}

} // namespace orv
