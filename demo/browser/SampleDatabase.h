// The demo's sample database: a customers table with texts, numbers, dates, a
// flag, a memo, a picture and an image index per row, and the small generated
// icons the browser shows in its image columns and titles.
#pragma once

#include <string>

#include "host/ImgList.h"

namespace demo {

// Creates (or replaces) the customers table in the SQLite file Path with Rows
// generated rows, in one transaction. Deterministic: the same Rows give the
// same data.
void CreateSampleDatabase(const std::string& Path, int Rows);
// Rows of the customers table in the SQLite file Path; -1 when there is no such
// file or table.
int SampleRowCount(const std::string& Path);

// Five 16 x 16 status icons (new, active, on hold, overdue, closed) on white:
// the image index column's list.
host::TImageList* MakeStatusImages(host::TComponent* Owner);
// Title images: a person, a house, a coin, a note, a camera.
host::TImageList* MakeTitleImages(host::TComponent* Owner);

} // namespace demo
