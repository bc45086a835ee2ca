// TMemDataSet: a dataset held in memory, built from field defs, with failure injection for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/db/DataSet.h"

namespace host {

// An in-memory dataset. Set up FieldDefs (object, array and nested dataset defs with their ChildDefs), create
// persistent fields or not, then Open (or CreateDataSet). The records stay across Close/Open as long as the field
// defs are unchanged. Keys are record ids given in creation order, so bookmarks stay valid across other records'
// inserts and deletes.
class TMemDataSet : public TDataSet {
public:
    HOST_CLASS_NAME(TMemDataSet)
    explicit TMemDataSet(TComponent* AOwner = nullptr);
    ~TMemDataSet() override;

    // Opens with an empty store (dropping records kept from before).
    void CreateDataSet();
    // Drops every record (open or closed).
    void EmptyDataSet();

    // Test knobs: a dataset that cannot number its records, or a forward-only one.
    void SetSequenced(bool Value) { FSequenced = Value; }
    bool IsSequenced() const override { return FSequenced; }
    void SetUnidirectional(bool Value) { FUnidirectional = Value; }
    bool IsUnidirectional() const override { return FUnidirectional; }

    // Failure injection: the next post, delete, edit or bookmark move raises EDatabaseError with Message (and
    // changes nothing). Each arms one failure.
    void FailNextPost(const std::string& Message = "Injected post failure");
    void FailNextDelete(const std::string& Message = "Injected delete failure");
    void FailNextEdit(const std::string& Message = "Injected edit failure");
    void FailNextBookmarkMove(const std::string& Message = "Injected bookmark failure");

    // Counters tests use to check how much the dataset was asked to read.
    int FetchCount() const { return FFetchCount; }
    void ResetFetchCount() { FFetchCount = 0; }

    struct TStore; // records of one dataset (nested datasets have one per master record)

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override;
    int64_t InternalGetKey(int Index) const override;
    int InternalFindKey(int64_t Key) const override;
    void InternalFetch(int First, int Count, TRecBuf* Buffers) override;
    void InternalEdit() override;
    int InternalPost(TRecBuf& Buffer, const std::vector<bool>& Changed, bool Inserting, int InsertIndex) override;
    void InternalDelete(int Index) override;
    TDataSet* CreateNestedDataSet(TDataSetField* Field) override;
    void NestedDataSetScrolled(TDataSetField* Field) override;
    void InternalBeforeGotoBookmark() override;

private:
    std::shared_ptr<TStore> FStore;
    std::string FStoreSignature; // the field defs the store was made for
    bool FSequenced = true;
    bool FUnidirectional = false;
    bool FNested = false; // a detail dataset of a TDataSetField: its store is the master record's
    // Detail records made while the master's new record is not posted yet, by slot; they go with it when it is.
    std::vector<std::shared_ptr<TStore>> FPendingNested;
    void DetailChanged();
    std::string FFailPost, FFailDelete, FFailEdit, FFailBookmark;
    mutable int FFetchCount = 0;
};

} // namespace host
