// Small fixtures of the column-model and data-link tests: in-memory datasets with and without object fields. The
// grid on a form-like owner, temporary directories and the SQLite people file come from tests/support.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/Classes.h"
#include "host/DB.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "support/GridWorld.h"

namespace orvtest {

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
inline host::TMemDataSet* MakeAddrGeoDataSet(host::TComponent* Owner, bool ObjectView = true) {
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
