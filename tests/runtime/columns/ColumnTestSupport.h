// Small fixtures of the column-model and data-link tests: a grid on a form-like owner, in-memory datasets with and
// without object fields, SQLite files in a temporary directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "host/Classes.h"
#include "host/DB.h"
#include "runtime/OrvDBGrids.h"

namespace orvtest {

// A directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "orvcols-XXXXXX").string();
        if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = Pattern;
    }
    ~TempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    std::string File(const std::string& Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

// A SQLite file with table PEOPLE (ID, NAME, CITY, NOTE) of Rows records.
inline std::string MakePeopleFile(const TempDir& Dir, int Rows = 5, const std::string& Name = "people.db") {
    const std::string Path = Dir.File(Name);
    host::TSQLiteDatabase Db;
    Db.SetFileName(Path);
    Db.Open();
    Db.ExecSQL("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, NOTE TEXT)");
    Db.StartTransaction();
    for (int I = 1; I <= Rows; ++I)
        Db.ExecSQL("INSERT INTO PEOPLE (ID, NAME, CITY, NOTE) VALUES (?, ?, ?, ?)",
                   {host::Variant(I), host::Variant("Name" + std::to_string(I)),
                    host::Variant("City" + std::to_string(I % 3)), host::Variant("Note" + std::to_string(I))});
    Db.Commit();
    Db.Close();
    return Path;
}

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

// ID, NAME, CITY: an in-memory dataset of Rows records; persistent fields when Persistent.
inline host::TMemDataSet* MakeFlatDataSet(host::TComponent* Owner, int Rows = 3, bool Persistent = false) {
    auto* DS = new host::TMemDataSet(Owner);
    DS->GetFieldDefs()->Add("ID", host::ftInteger);
    DS->GetFieldDefs()->Add("NAME", host::ftString, 20);
    DS->GetFieldDefs()->Add("CITY", host::ftString, 20);
    if (Persistent)
        for (int I = 0; I < DS->GetFieldDefs()->Count(); ++I)
            DS->GetFieldDefs()->Items(I)->CreateField(Owner);
    DS->Open();
    for (int I = 1; I <= Rows; ++I)
        DS->AppendRecord(
            {host::Variant(I), host::Variant("N" + std::to_string(I)), host::Variant("C" + std::to_string(I))});
    DS->First();
    return DS;
}

// ID, ADDR (object: STREET, GEO (object: LAT)), NAME: the tree of columns ID, ADDR, ADDR.STREET, ADDR.GEO,
// ADDR.GEO.LAT, NAME.
inline host::TMemDataSet* MakeObjectDataSet(host::TComponent* Owner, bool ObjectView = true) {
    auto* DS = new host::TMemDataSet(Owner);
    host::TFieldDefs* Defs = DS->GetFieldDefs();
    Defs->Add("ID", host::ftInteger);
    host::TFieldDef* Addr = Defs->Add("ADDR", host::ftADT);
    Addr->GetChildDefs()->Add("STREET", host::ftString, 20);
    host::TFieldDef* Geo = Addr->GetChildDefs()->Add("GEO", host::ftADT);
    Geo->GetChildDefs()->Add("LAT", host::ftInteger);
    Defs->Add("NAME", host::ftString, 20);
    DS->SetObjectView(ObjectView);
    DS->Open();
    return DS;
}

} // namespace orvtest
