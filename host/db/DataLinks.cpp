// TDataSource and TDataLink: how a dataset's events reach the controls, and each link's slice of the window.
#include <algorithm>

#include "host/classes/Actions.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"

namespace host {

// ---------------------------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Each link loses its source pointer before UpdateState runs, so the link finds no source, turns
// inactive and tells its control. The loop walks a copy because those callbacks may change the
// list.
TDataSource::~TDataSource() {
    Destroying();
    for (TDataLink* l : std::vector<TDataLink*>(FDataLinks)) {
        l->FDataSource = nullptr;
        l->UpdateState();
    }
    FDataLinks.clear();
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        RemoveFreeNotification(FDataSet);
        FDataSet = nullptr;
    }
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    // The check comes before anything is let go, so a refused dataset leaves the source on its old
    // one.
    if (Value && Value->IsLinkedTo(this)) DatabaseError(SCircularDataLink, this);
    // The links see the old dataset go and the new one come, so each change reaches them as ActiveChanged.
    if (FDataSet) {
        TDataSet* old = FDataSet;
        // The pointer is cleared first, so UpdateState works out dsInactive. Without this middle
        // step a change between two browsing datasets would compare dsBrowse with dsBrowse and the
        // links would hear nothing.
        FDataSet = nullptr;
        old->RemoveDataSource(this);
        RemoveFreeNotification(old);
        UpdateState();
    }
    if (Value) {
        FDataSet = Value;
        FreeNotification(Value);
        // Joining the dataset recounts the rows its links need, so the window has its size before
        // UpdateState makes the links active.
        Value->AddDataSource(this);
        UpdateState();
    }
}

void TDataSource::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // UpdateState gives dsBrowse only for an enabled source with a dataset, so FDataSet needs no
    // test of its own here.
    if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* DataSet) const {
    return DataSet && FDataSet == DataSet;
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::UpdateState() {
    // A disabled source, or one without a dataset, looks closed to its links, whatever state the
    // dataset is in.
    const TDataSetState s = (FEnabled && FDataSet) ? FDataSet->GetState() : dsInactive;
    if (s == FState) return;
    FState = s;
    // A link's handler may remove or destroy other links. The copy keeps the loop valid, and a
    // pointer is used only while it is still found in the live list.
    for (TDataLink* l : std::vector<TDataLink*>(FDataLinks))
        if (std::find(FDataLinks.begin(), FDataLinks.end(), l) != FDataLinks.end()) l->UpdateState();
    if (OnStateChange) OnStateChange(this);
}

void TDataSource::NotifyLinks(TDataEvent Event, intptr_t Info) {
    for (TDataLink* l : std::vector<TDataLink*>(FDataLinks)) {
        if (std::find(FDataLinks.begin(), FDataLinks.end(), l) == FDataLinks.end()) continue;
        // For deFocusControl Info is the address of a field pointer. Once that pointer is null the
        // remaining links are not asked.
        if (Event == deFocusControl && *reinterpret_cast<TField**>(Info) == nullptr) break;
        l->DataEvent(Event, Info);
    }
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
    // This comes before the test for dsInactive, since it is the event that brings a closed source
    // back to life.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive) return;
    // The links hear of the event before the source's own handlers do.
    NotifyLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(Info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* Link) {
    if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) == FDataLinks.end()) FDataLinks.push_back(Link);
    // The new link may want more rows than the window holds, so the dataset recounts.
    if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), Link), FDataLinks.end());
    if (FDataSet) FDataSet->UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

// Only leaves the source's list; UpdateState is not called, so ActiveChanged does not run from the
// destructor.
TDataLink::~TDataLink() {
    if (FDataSource) {
        FDataSource->RemoveDataLink(this);
        FDataSource = nullptr;
    }
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    if (FDataSource) {
        TDataSource* old = FDataSource;
        FDataSource = nullptr;
        old->RemoveDataLink(this);
        UpdateState();
    }
    if (Value) {
        FDataSource = Value;
        Value->AddDataLink(this);
        UpdateState();
    }
}

TDataSet* TDataLink::GetDataSet() const {
    return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

void TDataLink::UpdateState() {
    // Active is settled first. Going inactive clears FEditing without a call to EditingChanged,
    // and the state is read again afterwards because ActiveChanged may have altered it.
    SetActive(FDataSource && FDataSource->GetState() != dsInactive);
    const TDataSetState s = FDataSource ? FDataSource->GetState() : dsInactive;
    SetEditing(FActive && (s == dsEdit || s == dsInsert) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value) {
        // UpdateState passes true only when the source has an open dataset, so the pointer is
        // good. Window size and slice are set before ActiveChanged, whose handler may read rows.
        GetDataSet()->UpdateBufferCount();
        UpdateRange();
    } else {
        FFirstRecord = 0;
        FEditing = false;
    }
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
    if (Value == FEditing) return;
    FEditing = Value;
    EditingChanged();
}

void TDataLink::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    UpdateState();
}

void TDataLink::UpdateRange() {
    TDataSet* ds = GetDataSet();
    if (!ds) {
        FFirstRecord = 0;
        return;
    }
    // The slice holds the active row and, as far as the window's records allow, BufferCount rows: bounded by the
    // records the window holds now, not by its size (a window not full near a small dataset's end).
    const int active = ds->FActiveRecord;
    // With BufferCount 5, active row 7 and 10 records, lo is 3 and hi is 5: a slice starting at 0
    // moves to 3 and shows the active row last. The max with lo in the clamp matters because
    // std::clamp is undefined when its bounds are reversed.
    int lo = std::max(0, active - FBufferCount + 1);
    int hi = std::min(active, std::max(0, ds->FRecordCount - FBufferCount));
    FFirstRecord = std::clamp(FFirstRecord, lo, std::max(lo, hi));
}

int TDataLink::GetActiveRecord() const {
    if (!FActive) return 0;
    return GetDataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
    if (!FActive) return;
    // Value counts from the top of the slice; the dataset wants a row of the window.
    GetDataSet()->SetActiveRecord(Value + FFirstRecord);
}

void TDataLink::SetBufferCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == FBufferCount) return;
    FBufferCount = Value;
    if (FActive) {
        GetDataSet()->UpdateBufferCount();
        UpdateRange();
    } else if (TDataSet* ds = GetDataSet()) {
        // The dataset counts the rows of inactive links too, so it must hear of the change here as
        // well.
        ds->UpdateBufferCount();
    }
}

int TDataLink::GetRecordCount() const {
    if (!FActive) return 0;
    // With 10 records in the window and a slice from row 3, 7 remain, and a BufferCount of 5 cuts
    // that to 5.
    int n = GetDataSet()->FRecordCount - FFirstRecord;
    return std::clamp(n, 0, FBufferCount);
}

bool TDataLink::GetBOF() const {
    return FActive ? GetDataSet()->GetBOF() : true;
}
bool TDataLink::GetEOF() const {
    return FActive ? GetDataSet()->GetEOF() : true;
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    // The dataset's change of state comes back through UpdateState before this returns, so
    // FEditing tells whether editing really began.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // While the hold lasts, field changes made by UpdateData do not come back to this link as
    // RecordChanged.
    TValueHold<bool> updating(FUpdating, true);
    UpdateData();
}

int TDataLink::MoveBy(int Distance) {
    return FActive ? GetDataSet()->MoveBy(Distance) : 0;
}

// An action is the link's when it handles the link's data source (a dataset action for this link's dataset).
bool TDataLink::ExecuteAction(TBasicAction* Action) {
    if (Action == nullptr || FDataSource == nullptr || !Action->HandlesTarget(FDataSource)) return false;
    Action->ExecuteTarget(FDataSource);
    return true;
}

bool TDataLink::UpdateAction(TBasicAction* Action) {
    if (Action == nullptr || FDataSource == nullptr || !Action->HandlesTarget(FDataSource)) return false;
    Action->UpdateTarget(FDataSource);
    return true;
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        const int oldFirst = FFirstRecord;
        const int shift = Event == deDataSetScroll ? static_cast<int>(Info) : 0;
        // When the window moves down by Info records, each record's row falls by Info, so the
        // slice start follows it before UpdateRange corrects it. DataSetScrolled gets the records
        // the slice really moved: with 5 rows from 0 and the active row going from 4 to 5, shift
        // is 0, the start becomes 1 and the argument is 1.
        FFirstRecord -= shift;
        UpdateRange();
        if (Event == deDataSetChange)
            DataSetChanged();
        else if (Event == deDataSetScroll)
            DataSetScrolled(shift + FFirstRecord - oldFirst);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(*reinterpret_cast<TField**>(Info));
        break;
    default:
        break;
    }
}

} // namespace host
