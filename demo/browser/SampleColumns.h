// The sample's customised look: its column set, the city lookup, the number formats and the whole note.
#pragma once

#include "SampleDatabase.h"
#include "host/DB.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

// The sample table's columns; Status holds the status column's images, TitleIcons the titles'.
void CustomiseSampleColumns(orv::TOrvCustomDBGrid* Grid, const demo::SampleLayout& Layout, host::TImageList* Status,
                            host::TImageList* TitleIcons);
// The city as a lookup of city_id in the cities table of Db.
void AddCityLookup(host::TComponent* Owner, host::TSQLiteDatabase* Db, host::TSQLiteDataSet* Customers);
// The balance and order counts as people read them (set at every open: the fields are made anew).
void ShowSampleNumbers(host::TDataSet* D);
// The notes column's ellipsis button: the whole note of the current customer in a message box.
void ShowWholeNote(orv::TOrvDBGrid* Grid);

} // namespace demo
