// Dataset fixtures for every test suite: in-memory datasets with typed and object fields, SQLite files in a
// temp dir, and a link that records what the dataset told it. Host only: nothing here knows the grid, so one build
// of these serves the tests of every grid library version.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/DB.h"

namespace orvtest {

// A TMemDataSet, open, with default fields ID (ftInteger), NAME (ftString, 20), AMOUNT (ftFloat), ACTIVE
// (ftBoolean), BORN (ftDate), and Rows records: ID = i, NAME = "Name i", AMOUNT = i * 1.5, ACTIVE = i odd,
// BORN = 2000-01-01 + (i - 1) days, for i = 1..Rows. Named "MemData" so that messages carry a prefix.
std::unique_ptr<host::TMemDataSet> MakeMemDataSet(int Rows, host::TComponent* Owner = nullptr);

// The same field defs, closed, no fields and no records (for persistent-field tests).
std::unique_ptr<host::TMemDataSet> MakeMemDataSetDefs(host::TComponent* Owner = nullptr);

// A TMemDataSet, open, with an object field: ID (ftInteger), ADDRESS (ftADT: STREET ftString 30, CITY (ftADT:
// NAME ftString 20)), NOTE (ftString 20). FieldList in depth-first order is ID, ADDRESS, ADDRESS.STREET,
// ADDRESS.CITY, ADDRESS.CITY.NAME, NOTE. Rows records: ID = i, STREET = "Street i", CITY.NAME = "City i",
// NOTE = "Note i". ObjectView is on.
std::unique_ptr<host::TMemDataSet> MakeObjectDataSet(int Rows, host::TComponent* Owner = nullptr);

// A TMemDataSet, open, with ID (ftInteger), PHONES (ftArray of 2 ftString 12: "PHONES[0]", "PHONES[1]") and
// LINES (ftDataSet with QTY ftInteger, ITEM ftString 10). Record i has phones "i-0", "i-1" and i detail lines
// (QTY = k, ITEM = "Item k").
std::unique_ptr<host::TMemDataSet> MakeNestedDataSet(int Rows, host::TComponent* Owner = nullptr);

// A temporary directory removed with everything in it by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

// A SQLite file Dir/Name with table PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, NOTE TEXT) of Rows
// records: ID = i, NAME = "Namei", CITY = "City<i mod 3>", NOTE = "Notei". Returns its path. ("class": where
// support/Window.h comes first, its function TempDir() hides the class name.)
std::string MakePeopleFile(const class TempDir& Dir, int Rows = 5, const std::string& Name = "people.db");

// Creates (or replaces) a SQLite file with table Table(id INTEGER PRIMARY KEY, name TEXT, amount REAL,
// active BOOLEAN, born DATE) holding Rows rows: id = i, name = "Name i", amount = i * 1.5, active = i odd,
// born = 2000-01-01 + (i - 1) days. Returns FileName.
std::string MakeSQLiteFile(const std::string& FileName, int Rows, const std::string& Table = "items");

// A data link that records every notification as text ("active 1", "changed", "scrolled 3", "record NAME",
// "record -", "layout", "editing 1", "update", "focus NAME"; "check" too when RecordChecks is set: every move
// sends one) and the scroll distances. UpdateData writes PendingText into PendingField when one is set.
class RecordingLink : public host::TDataLink {
public:
    bool RecordChecks = false;
    std::vector<std::string> Events;
    std::vector<int> ScrollDistances;
    host::TField* PendingField = nullptr;
    std::string PendingText;
    void Clear() {
        Events.clear();
        ScrollDistances.clear();
    }
    std::string Joined() const; // Events separated by ", "

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void LayoutChanged() override;
    void EditingChanged() override;
    void RecordChanged(host::TField* Field) override;
    void UpdateData() override;
    void CheckBrowseMode() override;
    void FocusControl(host::TField*& Field) override;
};

} // namespace orvtest
