// Dataset fixtures: in-memory datasets, SQLite files in temp dirs, a recording data link.
#include "support/DataFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace orvtest {

using namespace host;

namespace {

// MakeMemDataSet appends its values by position, so a field added, dropped or moved here needs the
// same change in that record list.
void AddPlainDefs(TFieldDefs* Defs) {
    Defs->Add("ID", ftInteger);
    Defs->Add("NAME", ftString, 20);
    Defs->Add("AMOUNT", ftFloat);
    Defs->Add("ACTIVE", ftBoolean);
    Defs->Add("BORN", ftDate);
}

} // namespace

// The dataset comes back closed, so a test can still change its definitions before opening it.
std::unique_ptr<TMemDataSet> MakeMemDataSetDefs(TComponent* Owner) {
    auto ds = std::make_unique<TMemDataSet>(Owner);
    ds->SetName("MemData");
    AddPlainDefs(ds->GetFieldDefs());
    return ds;
}

// Zero or negative Rows skips the loop and gives an open, empty dataset.
std::unique_ptr<TMemDataSet> MakeMemDataSet(int Rows, TComponent* Owner) {
    auto ds = MakeMemDataSetDefs(Owner);
    ds->Open();
    const double born = EncodeDateTime(2000, 1, 1);
    // Row 3, for example, is 3, "Name 3", 4.5, true and 2000-01-03: odd rows are active, and each
    // row is born a day after the one before.
    for (int i = 1; i <= Rows; ++i)
        ds->AppendRecord({i, "Name " + IntToStr(i), i * 1.5, i % 2 == 1, born + (i - 1)});
    // Appending leaves the cursor on the last row; callers start from row 1.
    ds->First();
    return ds;
}

std::unique_ptr<TMemDataSet> MakeObjectDataSet(int Rows, TComponent* Owner) {
    auto ds = std::make_unique<TMemDataSet>(Owner);
    ds->SetName("ObjData");
    TFieldDefs* d = ds->GetFieldDefs();
    d->Add("ID", ftInteger);
    TFieldDef* addr = d->Add("ADDRESS", ftADT);
    addr->GetChildDefs()->Add("STREET", ftString, 30);
    TFieldDef* city = addr->GetChildDefs()->Add("CITY", ftADT);
    city->GetChildDefs()->Add("NAME", ftString, 20);
    d->Add("NOTE", ftString, 20);
    // Set ahead of Open, which creates the fields, so that ADDRESS and CITY come out as parents of
    // their child fields.
    ds->SetObjectView(true);
    ds->Open();
    // The nested fields are reached by their dotted paths. Both pointers are fetched once, after
    // Open, and serve every row because the dataset stays open throughout.
    TField* street = ds->FieldByName("ADDRESS.STREET");
    TField* cname = ds->FieldByName("ADDRESS.CITY.NAME");
    for (int i = 1; i <= Rows; ++i) {
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(i);
        street->SetAsString("Street " + IntToStr(i));
        cname->SetAsString("City " + IntToStr(i));
        ds->FieldByName("NOTE")->SetAsString("Note " + IntToStr(i));
        ds->Post();
    }
    ds->First();
    return ds;
}

std::unique_ptr<TMemDataSet> MakeNestedDataSet(int Rows, TComponent* Owner) {
    auto ds = std::make_unique<TMemDataSet>(Owner);
    ds->SetName("NestData");
    TFieldDefs* d = ds->GetFieldDefs();
    d->Add("ID", ftInteger);
    // The size 2 gives the elements PHONES[0] and PHONES[1] that the loop fills.
    TFieldDef* phones = d->Add("PHONES", ftArray, 2);
    phones->GetChildDefs()->Add("PHONE", ftString, 12);
    TFieldDef* lines = d->Add("LINES", ftDataSet);
    lines->GetChildDefs()->Add("QTY", ftInteger);
    lines->GetChildDefs()->Add("ITEM", ftString, 10);
    ds->SetObjectView(true);
    ds->Open();
    for (int i = 1; i <= Rows; ++i) {
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(i);
        ds->FieldByName("PHONES[0]")->SetAsString(IntToStr(i) + "-0");
        ds->FieldByName("PHONES[1]")->SetAsString(IntToStr(i) + "-1");
        ds->Post();
        // The parent row is posted before its detail rows are added, and it is still the current
        // one here. Row i gets i detail rows, so three parents hold 1 + 2 + 3 = 6.
        TDataSet* nd = static_cast<TDataSetField*>(ds->FieldByName("LINES"))->GetNestedDataSet();
        for (int k = 1; k <= i; ++k)
            nd->AppendRecord({k, "Item " + IntToStr(k)});
    }
    ds->First();
    return ds;
}

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/orvtest-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy;
    // FPath is taken from the buffer only afterwards.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temp dir");
    FPath = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do; a
    // failed removal is ignored.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

// The file goes away with Dir, so the returned path is good only while Dir lives. CITY cycles
// through City1, City2 and City0, which gives repeated values from row 4 on.
std::string MakePeopleFile(const TempDir& Dir, int Rows, const std::string& Name) {
    const std::string Path = Dir.File(Name);
    TSQLiteDatabase Db;
    Db.SetFileName(Path);
    Db.Open();
    Db.ExecSQL("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, NOTE TEXT)");
    // One transaction spans all inserts; otherwise SQLite would commit each one separately, which
    // is slow for many rows.
    Db.StartTransaction();
    for (int I = 1; I <= Rows; ++I)
        Db.ExecSQL("INSERT INTO PEOPLE (ID, NAME, CITY, NOTE) VALUES (?, ?, ?, ?)",
                   {Variant(I), Variant("Name" + std::to_string(I)), Variant("City" + std::to_string(I % 3)),
                    Variant("Note" + std::to_string(I))});
    Db.Commit();
    Db.Close();
    return Path;
}

// Replaces whatever file has this name, so repeated calls start afresh; a missing file is no
// error.
std::string MakeSQLiteFile(const std::string& FileName, int Rows, const std::string& Table) {
    std::error_code ec;
    std::filesystem::remove(FileName, ec);
    TSQLiteDatabase db;
    db.SetFileName(FileName);
    db.Open();
    // A table name cannot be bound as a parameter, so it is quoted into the SQL text.
    const std::string t = TSQLiteDatabase::QuoteIdentifier(Table);
    db.ExecSQL("CREATE TABLE " + t + " (id INTEGER PRIMARY KEY, name TEXT, amount REAL, active BOOLEAN, born DATE)");
    db.StartTransaction();
    auto ins = db.Prepare("INSERT INTO " + t + " (id, name, amount, active, born) VALUES (?, ?, ?, ?, ?)");
    const double born = EncodeDateTime(2000, 1, 1);
    // SQLite has no boolean or date storage class, so the flag is written as 1 or 0 and the date
    // through DateToISO. Row 2 has amount 3.0, flag 0 and the date 2000-01-02.
    for (int i = 1; i <= Rows; ++i)
        ins.Execute({i, "Name " + IntToStr(i), i * 1.5, i % 2 == 1 ? 1 : 0, DateToISO(born + (i - 1))});
    db.Commit();
    db.Close();
    return FileName;
}

// Gives the events in order as one string, such as "active 1, changed", and an empty string when
// there are none.
std::string RecordingLink::Joined() const {
    std::string s;
    for (const auto& e : Events)
        s += (s.empty() ? "" : ", ") + e;
    return s;
}

void RecordingLink::ActiveChanged() {
    Events.push_back(std::string("active ") + (GetActive() ? "1" : "0"));
}
void RecordingLink::DataSetChanged() {
    Events.push_back("changed");
}
// The distance is kept as a number too, so tests can use it without parsing the event text.
void RecordingLink::DataSetScrolled(int Distance) {
    Events.push_back("scrolled " + IntToStr(Distance));
    ScrollDistances.push_back(Distance);
}
void RecordingLink::LayoutChanged() {
    Events.push_back("layout");
}
void RecordingLink::EditingChanged() {
    Events.push_back(std::string("editing ") + (GetEditing() ? "1" : "0"));
}
// A null Field is logged as "-".
void RecordingLink::RecordChanged(TField* Field) {
    Events.push_back("record " + (Field ? Field->GetFullName() : std::string("-")));
}
// Logged before the text is set, so events that SetText causes follow "update". PendingField is
// not cleared: each further call writes PendingText again.
void RecordingLink::UpdateData() {
    Events.push_back("update");
    if (PendingField) PendingField->SetText(PendingText);
}
// Logged only on request, so other tests need not list these calls among their expected events.
void RecordingLink::CheckBrowseMode() {
    if (RecordChecks) Events.push_back("check");
}
// Field comes by reference but is left unchanged, so the caller finds the same pointer afterwards.
void RecordingLink::FocusControl(TField*& Field) {
    Events.push_back("focus " + (Field ? Field->GetFullName() : std::string("-")));
}

} // namespace orvtest
