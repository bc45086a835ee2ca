// The demo's sample database and its generated icons.
#include "SampleDatabase.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "host/DB.h"
#include "host/win/Gdi.h"

namespace demo {

namespace {

// A small deterministic generator (the same rows on every machine).
struct Rng {
    // The generator's whole state, first the seed and then the last value computed, so equal seeds
    // give equal sequences.
    uint64_t S;
    uint32_t Next() {
        // The unsigned arithmetic wraps modulo 2^64, and the recurrence relies on that. Only the
        // upper 31 bits are handed out, because the low bits of such a generator repeat after
        // short periods.
        S = S * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(S >> 33);
    }
    // Gives 0 to N - 1. N must be above 0, since it is the divisor; the 31 bits from Next fit an
    // int, so the result is never negative.
    int Below(int N) { return static_cast<int>(Next() % static_cast<uint32_t>(N)); }
};

const char* const FirstNames[] = {"Ada",   "Bruno", "Carla", "Dmitri", "Elena", "Farid", "Greta", "Hiro",
                                  "Ines",  "Jonas", "Kira",  "Liam",   "Mona",  "Nils",  "Olga",  "Pablo",
                                  "Quinn", "Rosa",  "Sven",  "Tara",   "Umar",  "Vera",  "Wim",   "Yusuf"};
const char* const LastNames[] = {"Almeida", "Berger", "Costa",  "Dubois", "Eriksen", "Fischer", "Garcia",
                                 "Horvat",  "Ivanov", "Jansen", "Kowal",  "Larsen",  "Moreau",  "Novak",
                                 "Olsen",   "Petrov", "Quist",  "Rossi",  "Schmidt", "Tanaka",  "Varga"};
// Kept in alphabetical order: a city's id is its place here plus one, so sorting by id also sorts
// by name (Amsterdam 1, Vienna 18). A new city has to go in at its alphabetical place.
const char* const Cities[] = {"Amsterdam", "Barcelona", "Copenhagen", "Dublin", "Edinburgh", "Florence",
                              "Geneva",    "Hamburg",   "Istanbul",   "Krakow", "Lisbon",    "Lyon",
                              "Madrid",    "Naples",    "Oslo",       "Porto",  "Riga",      "Vienna"};
const char* const Streets[] = {"Harbour Road",  "Mill Lane",     "Station Street", "Oak Avenue",  "Market Square",
                               "Bridge Street", "Church Lane",   "Garden Row",     "Castle Hill", "River Walk",
                               "Kings Road",    "Chapel Street", "Orchard Way",    "Park Lane"};
const char* const Notes[] = {
    "Prefers delivery in the morning.",
    "Asked for a call back about the new price list; interested in the yearly "
    "plan.",
    "Pays by invoice.\nSend reminders to the accounts office, not to the "
    "buyer.",
    "Long-standing customer. Visits the showroom twice a year and likes to see "
    "the new models first.",
    "Returned one order last spring.\nRefund settled.",
    "",
    "Wants quotes in euros only.",
    "New contact since the merger: ask for the purchasing team before sending "
    "anything.",
};

constexpr int PictureSide = 32;

// A small picture in one of Variant's colours and shapes.
void DrawPicture(host::TCanvas* C, int Variant) {
    static const host::TColor Colours[] = {host::RGB(220, 70, 60),   host::RGB(60, 140, 220), host::RGB(70, 170, 90),
                                           host::RGB(230, 170, 40),  host::RGB(150, 90, 200), host::RGB(40, 170, 170),
                                           host::RGB(200, 100, 160), host::RGB(120, 120, 120)};
    // No shape reaches the corners, so they keep this background, the colour the photo column
    // treats as transparent.
    C->GetBrush()->SetColor(host::RGB(250, 250, 245));
    C->FillRect({0, 0, PictureSide, PictureSide});
    // The colour changes with each variant and the shape after every eight, so 0 to 23 cover each
    // pairing once. Variant 13 takes colour 5 and, as 13 / 8 is 1, the square.
    const host::TColor Col = Colours[Variant % 8];
    C->GetBrush()->SetColor(Col);
    C->GetPen()->SetColor(Col);
    switch ((Variant / 8) % 3) {
    case 0:
        C->Ellipse(4, 4, 28, 28);
        break;
    case 1:
        C->FillRect({6, 6, 26, 26});
        break;
    default:
        C->Polygon({{16, 4}, {28, 26}, {4, 26}});
        break;
    }
}

// PNG bytes of a bitmap (the host writes PNG to files only).
std::string PngBytes(host::TBitmap& B, const std::filesystem::path& Scratch) {
    // The same scratch file is written again for each picture; the caller removes it after the
    // last one.
    B.SaveToPNG(Scratch.string());
    // Binary mode keeps the bytes as they are, where a text mode could translate line ends inside
    // the image data.
    std::ifstream In(Scratch, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// Draws Count images of 16 x 16 through Draw, which gets the index; an image's place in the list
// is therefore the number a column or title refers to it by.
host::TImageList* MakeList(host::TComponent* Owner, int Count, void (*Draw)(host::TCanvas*, int)) {
    auto* List = new host::TImageList(16, 16, Owner);
    for (int I = 0; I < Count; ++I) {
        host::TBitmap B(16, 16);
        // Fuchsia is the mask colour: what Draw leaves uncovered becomes transparent, so a Draw
        // function must not paint with it.
        B.GetCanvas()->GetBrush()->SetColor(host::clFuchsia);
        B.GetCanvas()->FillRect({0, 0, 16, 16});
        Draw(B.GetCanvas(), I);
        List->AddMasked(&B, host::clFuchsia);
    }
    return List;
}

void DrawStatus(host::TCanvas* C, int I) {
    static const host::TColor Colours[] = {host::RGB(60, 140, 220), host::RGB(60, 170, 80), host::RGB(235, 170, 30),
                                           host::RGB(215, 50, 50), host::RGB(130, 130, 130)};
    C->GetBrush()->SetColor(Colours[I]);
    C->GetPen()->SetColor(host::RGB(40, 40, 40));
    C->Ellipse(2, 2, 14, 14);
    // Not pure white: white is the column's transparent colour.
    C->GetPen()->SetColor(host::RGB(250, 250, 250));
    if (I == 1) { // a tick
        C->MoveTo(5, 8);
        C->LineTo(7, 10);
        C->LineTo(11, 5);
    } else if (I == 3) { // an exclamation mark
        C->MoveTo(8, 4);
        C->LineTo(8, 9);
        C->MoveTo(8, 10);
        C->LineTo(8, 12);
    }
}

// The case numbers are the title image indexes that CustomiseSampleColumns uses: name 0, city 1,
// balance 2, notes 3, photo 4. Reordering them here means changing that table too.
void DrawTitleIcon(host::TCanvas* C, int I) {
    C->GetPen()->SetColor(host::RGB(50, 60, 90));
    switch (I) {
    case 0: // person
        C->GetBrush()->SetColor(host::RGB(90, 120, 190));
        C->Ellipse(5, 1, 11, 7);
        C->Polygon({{2, 15}, {4, 9}, {12, 9}, {14, 15}});
        break;
    case 1: // house
        C->GetBrush()->SetColor(host::RGB(200, 90, 60));
        C->Polygon({{1, 8}, {8, 1}, {15, 8}});
        C->GetBrush()->SetColor(host::RGB(230, 210, 170));
        C->Rectangle(3, 8, 13, 15);
        break;
    case 2: // coin
        C->GetBrush()->SetColor(host::RGB(230, 180, 40));
        C->Ellipse(1, 1, 15, 15);
        break;
    case 3: // note
        C->GetBrush()->SetColor(host::RGB(250, 240, 150));
        C->Rectangle(3, 1, 13, 15);
        C->MoveTo(5, 5);
        C->LineTo(11, 5);
        C->MoveTo(5, 8);
        C->LineTo(11, 8);
        C->MoveTo(5, 11);
        C->LineTo(9, 11);
        break;
    default: // camera
        C->GetBrush()->SetColor(host::RGB(80, 80, 90));
        C->Rectangle(1, 4, 15, 14);
        C->GetBrush()->SetColor(host::RGB(160, 200, 240));
        C->Ellipse(5, 6, 11, 12);
        break;
    }
}

} // namespace

host::TImageList* MakeStatusImages(host::TComponent* Owner) {
    return MakeList(Owner, 5, DrawStatus);
}
host::TImageList* MakeTitleImages(host::TComponent* Owner) {
    return MakeList(Owner, 5, DrawTitleIcon);
}

// Joins the missing parts with a comma. Customers is not looked at, so a default layout, as for a
// file that does not exist, reports both parts.
std::string SampleLayout::Missing() const {
    std::string Out;
    if (!CityId) Out += "no cities table with customers.city_id";
    if (!Standing) Out += std::string(Out.empty() ? "" : ", ") + "no customers.standing";
    return Out;
}

// Each early return hands back what was found up to that point, with the remaining fields at their
// defaults. The file is opened read-only, so looking at it changes nothing in it.
SampleLayout InspectSampleDatabase(const std::string& Path, bool CountRows) {
    SampleLayout L;
    if (!std::filesystem::exists(Path)) return L;
    try {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.SetReadOnly(true);
        Db.Open();
        auto HasColumn = [&](const char* Table, const char* Column) {
            return Db.QueryValue("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?",
                                 {host::Variant(Table), host::Variant(Column)})
                       .AsInt64() > 0;
        };
        const char* HasCustomers = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'customers'";
        if (Db.QueryValue(HasCustomers).AsInt64() == 0) return L;
        L.Customers = true;
        // Counted before the test for the id column, so a user's own customers table gets its row
        // count too.
        if (CountRows) L.Rows = static_cast<int>(Db.QueryValue("SELECT count(*) FROM customers").AsInt64());
        // A customers table without the sample's key is a user's own, whatever the file says it is.
        if (!HasColumn("customers", "id")) return L;
        L.Made = Db.QueryValue("PRAGMA application_id").AsInt64() == SampleApplicationId;
        // The lookup needs all three columns: the key in customers, and the id and name it is
        // resolved through in cities.
        L.CityId = HasColumn("customers", "city_id") && HasColumn("cities", "id") && HasColumn("cities", "name");
        L.CityName = HasColumn("customers", "city");
        L.Standing = HasColumn("customers", "standing");
    } catch (const host::Exception&) {
        // Drops whatever was filled in before the failure, so a file that cannot be read to the
        // end looks like one without a customers table.
        L = SampleLayout();
    }
    return L;
}

// Last and Shown live inside the returned function, so one function serves one run; the default
// argument of CreateSampleDatabase makes a new one for each call.
SampleProgress ProgressLine() {
    return [Last = -1, Shown = false](const char* Step, int Done, int Total) mutable {
        const std::string What = Step;
        if (What == "rows") {
            // Returning before Shown is set also silences the later steps of a small sample.
            if (Total < 200000) return;
            // The product is taken in 64 bits, since Done * 100 would overflow an int from
            // 21,474,837 rows on. Total is at least 200,000 here, so the division is never by
            // zero.
            const int Percent = static_cast<int>(static_cast<int64_t>(Done) * 100 / Total);
            // Reports within the same percent print nothing, but the last one always gets through
            // because it carries the line's newline.
            if (Percent == Last && Done != Total) return;
            Last = Percent;
            Shown = true;
            std::printf("\r  %d of %d rows (%d%%)%s", Done, Total, Percent, Done == Total ? "\n" : "");
        } else if (!Shown) {
            return;
        } else if (What == "commit") {
            std::printf("  writing them to the file\n");
        } else if (What == "index") {
            std::printf("  making the index by city and balance\n");
        } else {
            std::printf("  done\n");
        }
        // The rewritten line ends without a newline, so a line-buffered stdout would hold it back.
        std::fflush(stdout);
    };
}

// Draws the pictures, recreates both tables, fills them in one transaction, then adds the index
// and the application id. The pictures come before the database is opened, so a failure there
// leaves the file at Path untouched. An empty Progress is allowed and reports nothing.
void CreateSampleDatabase(const std::string& Path, int Rows, const SampleProgress& Progress) {
    // Pictures: 24 variants, made once and shared by the rows.
    const std::filesystem::path Scratch =
        std::filesystem::temp_directory_path() / ("orvdbgrid-demo-" + std::to_string(::getpid()) + ".png");
    std::vector<std::string> Pictures;
    // 24 is the 8 colours times the 3 shapes of DrawPicture.
    for (int V = 0; V < 24; ++V) {
        host::TBitmap B(PictureSide, PictureSide);
        DrawPicture(B.GetCanvas(), V);
        Pictures.push_back(PngBytes(B, Scratch));
    }
    std::error_code Ignored;
    // The error_code overload does not throw, so a leftover scratch file does not stop the sample
    // from being made.
    std::filesystem::remove(Scratch, Ignored);

    host::TSQLiteDatabase Db;
    Db.SetFileName(Path);
    Db.Open();
    // Set ahead of StartTransaction, because SQLite does not change synchronous inside a
    // transaction.
    Db.ExecSQL("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    // customers goes first because it refers to cities. Its index is dropped with it, which frees
    // the index name for the CREATE INDEX below.
    Db.ExecSQL("DROP TABLE IF EXISTS customers; DROP TABLE IF EXISTS cities");
    // City ids follow the names' order, so that the city index also serves an order by name.
    Db.ExecSQL("CREATE TABLE cities (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL)");
    // The database itself refuses a standing outside the codes the grid offers.
    Db.ExecSQL("CREATE TABLE customers ("
               "id INTEGER PRIMARY KEY, name VARCHAR(40), city_id INTEGER REFERENCES cities (id), "
               "street VARCHAR(40), "
               "balance FLOAT, orders INTEGER, since DATE, active BOOLEAN, "
               "standing CHAR(1) CHECK (standing IN ('A', 'P', 'B')), "
               "status INTEGER, photo GRAPHIC, "
               "notes MEMO)");
    // The standings come from a generator of their own: the other columns keep the values earlier samples had.
    Rng R{20261222}, StandingRng{7};
    Db.StartTransaction();
    try {
        host::TSQLiteDatabase::TPrepared City = Db.Prepare("INSERT INTO cities (id, name) VALUES (?, ?)");
        for (int I = 0; I < static_cast<int>(std::size(Cities)); ++I)
            City.Execute({host::Variant(I + 1), host::Variant(Cities[I])});
        host::TSQLiteDatabase::TPrepared Insert = Db.Prepare("INSERT INTO customers (id, name, city_id, street, "
                                                             "balance, orders, since, active, standing, status, "
                                                             "photo, notes) "
                                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        char Buf[64];
        const host::Variant NoPhoto;
        for (int I = 1; I <= Rows; ++I) {
            // 4096 keeps the calls rare beside the inserts; the callback thins them out further.
            if (Progress && I % 4096 == 0) Progress("rows", I, Rows);
            // Each draw advances R, so adding, removing or moving one changes the values drawn
            // after it, in this row and in the rows that follow.
            const std::string Name = std::string(FirstNames[R.Below(std::size(FirstNames))]) + " " +
                                     LastNames[R.Below(std::size(LastNames))];
            std::snprintf(Buf, sizeof Buf, "%d %s", 1 + R.Below(180), Streets[R.Below(std::size(Streets))]);
            const std::string Street = Buf;
            // Whole cents from -400000 to 1599999, so balances run from -4000.00 to 15999.99; a
            // draw of 523456 gives 1234.56.
            const double Balance = (static_cast<int>(R.Below(2000000)) - 400000) / 100.0;
            // Years 1995 to 2025. Days stop at 28 so that the date exists in each month.
            std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", 1995 + R.Below(31), 1 + R.Below(12), 1 + R.Below(28));
            const std::string Since = Buf;
            const int Status = R.Below(5);
            const int CityId = 1 + R.Below(std::size(Cities));
            const int Orders = R.Below(250);
            const bool Active = R.Below(3) != 0;
            // 0 to 6 become 'A', 7 and 8 'P', and 9 'B': about 70, 20 and 10 percent of the rows.
            const int Standing = StandingRng.Below(10);
            // Drawn even for a row that gets no photo, so the rule for photos can change without
            // shifting the other columns' values.
            const int Picture = R.Below(static_cast<int>(Pictures.size()));
            // Row 100,001 goes without a photo and row 100,050 has one; 10,000,000 rows carry
            // 100,000 + 198,000 photos.
            Insert.Execute({host::Variant(I), host::Variant(Name), host::Variant(CityId), host::Variant(Street),
                            host::Variant(Balance), host::Variant(Orders), host::Variant(Since),
                            host::Variant(Active),
                            host::Variant(StandingCodes[Standing < 7 ? 0 : Standing < 9 ? 1 : 2]),
                            host::Variant(Status),
                            I <= 100000 || I % 50 == 0 ? host::Variant(Pictures[static_cast<size_t>(Picture)]) : NoPhoto,
                            host::Variant(Notes[R.Below(std::size(Notes))])});
        }
        // Rows is seldom a multiple of 4096: with 1,000,000 rows the loop last reports 999,424.
        // This call brings the line to 100% and ends it.
        if (Progress) Progress("rows", Rows, Rows);
        if (Progress) Progress("commit", 0, 0);
        Db.Commit();
    } catch (...) {
        Db.Rollback();
        throw;
    }
    // Serves the browser's order (by city, richest first) without a sort, so that a large sample opens at once.
    if (Progress) Progress("index", 0, 0);
    // Made after the rows, so the index is built once instead of being updated by each insert.
    Db.ExecSQL("CREATE INDEX customers_city_balance ON customers (city_id, balance DESC)");
    Db.ExecSQL("PRAGMA application_id = " + std::to_string(SampleApplicationId));
    if (Progress) Progress("done", Rows, Rows);
}

} // namespace demo
