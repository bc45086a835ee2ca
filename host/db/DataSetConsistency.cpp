// The record window's checks: the numbered invariants of DataSet.h, walked from the dataset's state alone.
#include <algorithm>
#include <string>

#include "host/db/DataSet.h"

namespace host {

namespace {

[[noreturn]] void RaiseBroken(int Invariant, const std::string& Rule, const TDataSet* DataSet) {
    DatabaseError(Format("CheckConsistency: invariant %d broken: %s", Invariant, Rule.c_str()), DataSet);
}

} // namespace

void TDataSet::CheckConsistency() const {
    CheckWindowConsistency();
    // The store's structure (a key listing) may cost its size: tests check it, a move does not.
    if (FState != dsInactive) InternalCheckConsistency();
}

void TDataSet::CheckWindowConsistency() const {
    auto expect = [this](bool Holds, int Invariant, const std::string& Rule) {
        if (!Holds) RaiseBroken(Invariant, Rule, this);
    };
    expect(FDisableCount >= 0, 5, "the disable count is negative");
    if (FState == dsInactive) {
        expect(FBuffers.empty() && FRecordCount == 0 && FTop == 0 && FActiveRecord == 0, 1,
               "a closed dataset holds no window");
        expect(FCursor == -1 && FInsertIndex == -1, 2, "a closed dataset has no cursor and no new record");
        return;
    }

    // 1. The window: FRecordCount consecutive records from FTop, within the N records and the buffer count.
    int links = 1;
    for (const TDataSource* s : FDataSources)
        for (const TDataLink* l : s->DataLinks())
            links = std::max(links, l->GetBufferCount());
    expect(FBufferCount == links, 1,
           Format("the buffer count is %d, the largest link asks for %d", FBufferCount, links));
    const bool inserting = FState == dsInsert;
    // Only as far as the window and the cursor reach: a store still listing its records is not made to finish.
    const int64_t reach = std::max<int64_t>({static_cast<int64_t>(FTop) + FBufferCount, FCursor, FInsertIndex}) + 1;
    const int stored = InternalRecordCountUpTo(static_cast<int>(std::min<int64_t>(reach, INT32_MAX - 1)));
    const int n = stored + (inserting ? 1 : 0);
    expect(static_cast<int>(FBuffers.size()) == FRecordCount, 1,
           Format("%d buffers for a window of %d records", static_cast<int>(FBuffers.size()), FRecordCount));
    expect(FRecordCount >= 0 && FRecordCount <= FBufferCount, 1,
           Format("the window holds %d records, the buffer count is %d", FRecordCount, FBufferCount));
    expect(FTop >= 0 && FTop + FRecordCount <= n, 1,
           Format("the window %d..%d lies outside the records 0..%d", FTop, FTop + FRecordCount - 1, n - 1));
    if (inserting)
        expect(FInsertIndex >= 0 && FInsertIndex < n, 1,
               Format("the new record's number %d lies outside 0..%d", FInsertIndex, n - 1));
    else
        expect(FInsertIndex == -1, 1, "a new record's number is kept while not inserting");
    for (int r = 0; r < FRecordCount; ++r) {
        const TRecBuf& b = FBuffers[static_cast<size_t>(r)];
        const int v = FTop + r;
        expect(static_cast<int>(b.Values.size()) == FSlotCount, 1,
               Format("row %d holds %d values, not %d", r, static_cast<int>(b.Values.size()), FSlotCount));
        expect(b.Inserted == (inserting && v == FInsertIndex), 1,
               Format("row %d is %s the new record", r, b.Inserted ? "marked as" : "not"));
        if (b.Inserted) continue;
        const int index = inserting && v > FInsertIndex ? v - 1 : v;
        expect(b.Key == InternalGetKey(index), 1, Format("row %d does not hold record %d", r, index));
    }

    // 2. The active row lies in the window; a moved cursor names a record.
    expect(FRecordCount == 0 ? FActiveRecord == 0 : FActiveRecord >= 0 && FActiveRecord < FRecordCount, 2,
           Format("the active row %d lies outside the window of %d records", FActiveRecord, FRecordCount));
    expect(FCursor == -1 || (FCursor >= 0 && FCursor < n), 2,
           Format("the cursor %d lies outside the records 0..%d", FCursor, n - 1));

    // 3. The window is as full as the records allow.
    expect(FRecordCount == std::min(FBufferCount, n), 3,
           Format("the window holds %d records where %d fit", FRecordCount, std::min(FBufferCount, n)));

    // 6. Editing keeps one change flag per slot; browsing has nothing modified.
    if (inserting || FState == dsEdit)
        expect(static_cast<int>(FChanged.size()) == FSlotCount, 6, "the change flags do not cover every slot");
    else if (FState == dsBrowse)
        expect(!FModified, 6, "a browsing dataset is marked modified");
}

} // namespace host
