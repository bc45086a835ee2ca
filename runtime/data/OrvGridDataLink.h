// TOrvGridDataLink: the grid's link to its data source, and the field map from grid data columns to fields.
//
// Invariants:
//  1. Map entries 0 .. MapCount-1 are positions in the dataset's flat FieldList, or -1 for a column without field;
//     the map is rebuilt from scratch (ClearMapping, then DefineFieldMap) at the start of every layout.
//  2. A sparse map was built from a customised column set: its names may name no field (entry -1). A map built
//     from default columns holds only existing, visible fields.
//  3. Modified is set only by Modified() and cleared by ActiveChanged, DataSetChanged, RecordChanged and a
//     successful UpdateData; InUpdate is true exactly while UpdateData runs.
#pragma once

#include <string>
#include <vector>

#include "host/db/DataSet.h"
#include "host/db/Fields.h"

namespace orv {

class TOrvCustomDBGrid;

// The grid's data link: it passes the dataset's events to the grid and maps columns to fields.
class TOrvGridDataLink : public host::TDataLink {
public:
    HOST_CLASS_NAME(TOrvGridDataLink)
    // The largest map the link keeps; one more entry raises STooManyColumns.
    static constexpr int MaxMapSize = 0x0FFFFFFF;

    explicit TOrvGridDataLink(TOrvCustomDBGrid* AGrid);
    ~TOrvGridDataLink() override;

    TOrvCustomDBGrid* Grid() const { return FGrid; }

    // Adds the field named FieldName (sparse map: nil entry when missing; else the dataset's field-not-found
    // error). Raises EInvalidGridOperation (STooManyColumns) once the map is full. Returns true.
    bool AddMapping(const std::string& FieldName);
    void ClearMapping();
    // Map entry Index, or -1 outside the map.
    int GetMappedIndex(int Index) const;
    // The field of map entry Index, or nil.
    host::TField* GetFields(int Index) const;
    int MapCount() const { return FFieldCount; }
    bool GetSparseMap() const { return FSparseMap; }
    void SetSparseMap(bool Value) { FSparseMap = Value; }
    // The dataset's DefaultFields (true without dataset); a sparse map with a -1 entry gives false.
    bool GetDefaultFields() const;
    // The grid changed the current record's values since the last update or refresh.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    bool InUpdate() const { return FInUpdate; }
    // Drops the grid's edit (when modified) or cancels the dataset's edit.
    void Reset();
    // Hooks for descendants; the grid itself never calls them.
    virtual bool IsAggRow(int Value) const;
    void BuildAggMap() {}

    // For tests and asserts: the map matches invariant 1.
    bool CheckConsistency() const;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void FocusControl(host::TField*& Field) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(host::TField* Field) override;
    void UpdateData() override;

private:
    TOrvCustomDBGrid* FGrid;
    int FFieldCount = 0;
    std::vector<int> FFieldMap; // size() is the storage; FFieldCount entries in use
    bool FModified = false;
    bool FInUpdate = false;
    bool FSparseMap = false;
};

} // namespace orv
