// Shared fixture of the grid object and layout tests: a headless form with a grid, an in-memory dataset of a few
// typed fields and a data source, built the way an application builds them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/DB.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

namespace orvtest {

// ID (integer), NAME (string 20), CITY (string 20), AMOUNT (float); N rows "Name<i>", "City<i mod 7>".
inline void FillPeople(host::TMemDataSet* Data, int Rows) {
    host::TFieldDefs* Defs = Data->GetFieldDefs();
    Defs->Clear();
    Defs->Add("ID", host::ftInteger);
    Defs->Add("NAME", host::ftString, 20);
    Defs->Add("CITY", host::ftString, 20);
    Defs->Add("AMOUNT", host::ftFloat);
    Data->CreateDataSet();
    for (int I = 1; I <= Rows; ++I)
        Data->AppendRecord({host::Variant(I), host::Variant("Name" + std::to_string(I)),
                            host::Variant("City" + std::to_string(I % 7)), host::Variant(I * 1.5)});
    Data->First();
}

class GridTest : public ::testing::Test {
protected:
    GridTest() : Form(400, 300) {
        Grid = Form.Add<orv::TOrvDBGrid>();
        Grid->SetName("Grid1");
        Data = new host::TMemDataSet(Form.Form());
        Data->SetName("Data1");
        Source = new host::TDataSource(Form.Form());
        Source->SetName("Source1");
        Source->SetDataSet(Data);
    }

    // Opens Rows records and binds the grid to them.
    void Bind(int Rows) {
        FillPeople(Data, Rows);
        Grid->SetDataSource(Source);
    }

    TestForm Form;
    orv::TOrvDBGrid* Grid = nullptr;
    host::TMemDataSet* Data = nullptr;
    host::TDataSource* Source = nullptr;
};

} // namespace orvtest
