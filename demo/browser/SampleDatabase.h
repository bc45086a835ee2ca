// The demo's sample database: a customers table with texts, numbers, dates, a
// flag, a standing code, a memo, a picture and an image index per row, a cities
// table the customers refer to, and the small generated icons the browser shows
// in its image columns and titles.
#pragma once

#include <functional>
#include <string>

#include "host/ImgList.h"

namespace demo {

// Told how far the making of a sample has got, step by step: "rows" with the rows written so far of Total, then
// "commit" and "index" (Done and Total 0: how long they take is not known) as they begin, and "done".
using SampleProgress = std::function<void(const char* Step, int Done, int Total)>;
// A progress line on stdout for samples of 200,000 rows and more: the rows rewritten in place about every percent,
// then a line for each step after them.
SampleProgress ProgressLine();

// Creates (or replaces) the sample tables in the SQLite file Path: customers with Rows generated rows, and the
// cities they refer to by city_id. One transaction; deterministic: the same Rows give the same data. Rows past the
// first 100,000 carry a photo every 50th row only, so that a sample of 10,000,000 rows stays a file of a few GB.
void CreateSampleDatabase(const std::string& Path, int Rows, const SampleProgress& Progress = ProgressLine());

// What a file holds of the sample's layout. Files made by older versions of the demo lack some of it: a city name
// in each customer in place of city_id and the cities table, no standing.
struct SampleLayout {
    bool Customers = false; // the file has a customers table
    int Rows = -1;          // rows of customers; -1 when there is no such file or table, or they were not counted
    bool CityId = false;    // customers.city_id and a cities table with id and name: the city is a lookup
    bool CityName = false;  // customers.city: the older layout's city text
    bool Standing = false;  // customers.standing: the account's standing code
    bool Made = false;      // the file was made by the demo (its application id says so; copies keep it)
    bool Current() const { return Customers && CityId && Standing; }
    // What the file lacks of the current layout, for a message ("" when nothing).
    std::string Missing() const;
};
// The layout of the file at Path. Counting the rows reads the whole table (a large sample takes a while): CountRows
// false leaves Rows at -1.
SampleLayout InspectSampleDatabase(const std::string& Path, bool CountRows = true);

// The application id the demo writes into the files it makes: a user's own database with a customers table is
// shown with its own columns, the customised layout is for the demo's sample only.
inline constexpr int SampleApplicationId = 0x4F525644; // "ORVD"

// The standing codes stored in customers.standing and the texts shown for them, in the same order.
inline constexpr const char* StandingCodes[] = {"A", "P", "B"};
inline constexpr const char* StandingTexts[] = {"Active", "Pending", "Blocked"};

// Five 16 x 16 status icons (new, active, on hold, overdue, closed) on white:
// the image index column's list.
host::TImageList* MakeStatusImages(host::TComponent* Owner);
// Title images: a person, a house, a coin, a note, a camera.
host::TImageList* MakeTitleImages(host::TComponent* Owner);

} // namespace demo
