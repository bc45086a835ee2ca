// The grid part of the test support: a grid with its source on a form-like owner, and that grid's SQLite people
// table. Header only on purpose: it is compiled into each test program against the grid library that program
// links, so the support library itself stays on the host and serves every grid version.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "host/Classes.h"
#include "host/DB.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"

namespace orvtest {

// The owner of a grid, a source and datasets, freed in reverse order of creation (the grid first).
struct GridWorld {
    std::unique_ptr<host::TComponent> Owner = std::make_unique<host::TComponent>(nullptr);
    host::TDataSource* Source = new host::TDataSource(Owner.get());
    orv::TOrvDBGrid* Grid = nullptr;

    GridWorld() {
        Grid = new orv::TOrvDBGrid(Owner.get());
        Grid->SetName("Grid1");
    }
    orv::TOrvDBGridColumns* Columns() const { return Grid->GetColumns(); }
    orv::TOrvColumn* Col(int I) const { return Grid->GetColumns()->GetColumn(I); }
    void Attach(host::TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
    }
};

// A grid world and a closed SQLite table on the PEOPLE table of MakePeopleFile, owned by the world's owner; the
// grid is not bound yet.
struct PeopleTable : ::testing::Test {
    class TempDir Dir; // the class, not the function of support/Window.h
    GridWorld W;
    host::TSQLiteTable* Table = nullptr;
    void SetUp() override {
        Table = new host::TSQLiteTable(W.Owner.get());
        Table->SetFileName(MakePeopleFile(Dir));
        Table->SetTableName("PEOPLE");
    }
    // Persistent fields made from the table's columns, owned by the form-like owner.
    void MakePersistentFields() {
        Table->UpdateFieldDefs();
        for (int I = 0; I < Table->GetFieldDefs()->Count(); ++I)
            Table->GetFieldDefs()->Items(I)->CreateField(W.Owner.get());
    }
};

} // namespace orvtest
