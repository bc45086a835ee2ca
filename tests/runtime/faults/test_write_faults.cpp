// Writes that fail while a user works the grid: a post by Enter and Down, a new record by Insert, Ctrl+Delete of the
// current record and of the selected rows, each against an in-memory dataset told to fail and against a SQLite file
// that is locked by another connection, refuses the change by a constraint, or cannot be written (I/O error, full
// disk). Each failure is shown, leaves the data as it was (the file is read again through a connection of its own),
// and leaves the grid where the user had it: columns, current record, selection, edit state with the typed values.
// Once the fault is gone the same key does the job, so nothing was left half done.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/db/MemDataSet.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "runtime/faults/FaultSupport.h"
#include "support/Window.h"

using namespace orv;
using host::TShiftState;
using orvtest::PressKey;
using orvtest::TypeText;

namespace {

// ---- a VFS that fails writes and syncs on demand ------------------------------------------------------------------
// Wraps the default VFS; while FailWith is set, xWrite answers it and xSync answers an I/O error, as a dying disk or a
// full one would. Files keep the real VFS's file behind the wrapper.
namespace faultvfs {

int FailWith = SQLITE_OK;
sqlite3_vfs* Real = nullptr;
sqlite3_vfs Shim;

struct File {
    sqlite3_file Base;
    sqlite3_file* Real;
};
constexpr int HeaderSize = (sizeof(File) + 15) / 16 * 16; // keeps the real file aligned behind the wrapper

sqlite3_file* Inner(sqlite3_file* F) { return reinterpret_cast<File*>(F)->Real; }
int Close(sqlite3_file* F) { return Inner(F)->pMethods->xClose(Inner(F)); }
int Read(sqlite3_file* F, void* Buf, int N, sqlite3_int64 Off) { return Inner(F)->pMethods->xRead(Inner(F), Buf, N, Off); }
int Write(sqlite3_file* F, const void* Buf, int N, sqlite3_int64 Off) {
    if (FailWith != SQLITE_OK) return FailWith;
    return Inner(F)->pMethods->xWrite(Inner(F), Buf, N, Off);
}
int Truncate(sqlite3_file* F, sqlite3_int64 Size) { return Inner(F)->pMethods->xTruncate(Inner(F), Size); }
int Sync(sqlite3_file* F, int Flags) {
    if (FailWith != SQLITE_OK) return SQLITE_IOERR_FSYNC;
    return Inner(F)->pMethods->xSync(Inner(F), Flags);
}
int FileSize(sqlite3_file* F, sqlite3_int64* Size) { return Inner(F)->pMethods->xFileSize(Inner(F), Size); }
int Lock(sqlite3_file* F, int L) { return Inner(F)->pMethods->xLock(Inner(F), L); }
int Unlock(sqlite3_file* F, int L) { return Inner(F)->pMethods->xUnlock(Inner(F), L); }
int CheckReservedLock(sqlite3_file* F, int* Out) { return Inner(F)->pMethods->xCheckReservedLock(Inner(F), Out); }
int FileControl(sqlite3_file* F, int Op, void* Arg) { return Inner(F)->pMethods->xFileControl(Inner(F), Op, Arg); }
int SectorSize(sqlite3_file* F) { return Inner(F)->pMethods->xSectorSize(Inner(F)); }
int DeviceCharacteristics(sqlite3_file* F) { return Inner(F)->pMethods->xDeviceCharacteristics(Inner(F)); }

// Version 1: no shared memory, so only the rollback journal (the library's default) is used through it.
const sqlite3_io_methods Methods = {1,     Close,       Read,       Write,           Truncate,   Sync,
                                    FileSize, Lock,     Unlock,     CheckReservedLock, FileControl, SectorSize,
                                    DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* F, int Flags, int* OutFlags) {
    auto* Wrapper = reinterpret_cast<File*>(F);
    Wrapper->Base.pMethods = nullptr;
    Wrapper->Real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(F) + HeaderSize);
    const int Rc = Real->xOpen(Real, Name, Wrapper->Real, Flags, OutFlags);
    if (Wrapper->Real->pMethods != nullptr) Wrapper->Base.pMethods = &Methods;
    return Rc;
}
int Delete(sqlite3_vfs*, const char* Name, int Sync) { return Real->xDelete(Real, Name, Sync); }
int Access(sqlite3_vfs*, const char* Name, int Flags, int* Out) { return Real->xAccess(Real, Name, Flags, Out); }
int FullPathname(sqlite3_vfs*, const char* Name, int N, char* Out) { return Real->xFullPathname(Real, Name, N, Out); }
int Randomness(sqlite3_vfs*, int N, char* Out) { return Real->xRandomness(Real, N, Out); }
int Sleep(sqlite3_vfs*, int Us) { return Real->xSleep(Real, Us); }
int CurrentTime(sqlite3_vfs*, double* Out) { return Real->xCurrentTime(Real, Out); }
int GetLastError(sqlite3_vfs*, int N, char* Out) { return Real->xGetLastError ? Real->xGetLastError(Real, N, Out) : 0; }

// Makes the shim the default VFS until Uninstall.
void Install() {
    Real = sqlite3_vfs_find(nullptr);
    std::memset(&Shim, 0, sizeof Shim);
    Shim.iVersion = 1;
    Shim.szOsFile = HeaderSize + Real->szOsFile;
    Shim.mxPathname = Real->mxPathname;
    Shim.zName = "orv-fault";
    Shim.xOpen = Open;
    Shim.xDelete = Delete;
    Shim.xAccess = Access;
    Shim.xFullPathname = FullPathname;
    Shim.xRandomness = Randomness;
    Shim.xSleep = Sleep;
    Shim.xCurrentTime = CurrentTime;
    Shim.xGetLastError = GetLastError;
    FailWith = SQLITE_OK;
    sqlite3_vfs_register(&Shim, 1);
}
void Uninstall() {
    FailWith = SQLITE_OK;
    sqlite3_vfs_unregister(&Shim);
    sqlite3_vfs_register(Real, 1);
}

} // namespace faultvfs

// ---- the faults -----------------------------------------------------------------------------------------------------

const std::string Before = "1=Name1 2=Name2 3=Name3 4=Name4 5=Name5"; // the records of every test, as stored

enum class TFault { Injected, Busy, Constraint, IOError, DiskFull };
enum class TOp { Post, Insert, Delete };

const char* FaultName(TFault F) {
    switch (F) {
    case TFault::Injected: return "Injected";
    case TFault::Busy: return "Busy";
    case TFault::Constraint: return "Constraint";
    case TFault::IOError: return "IOError";
    case TFault::DiskFull: return "DiskFull";
    }
    return "?";
}

// A grid (focused, multi-select, on NAME of the record with ID 2) on five people ID 1..5, NAME "Name<i>", held in
// memory or in a SQLite file according to the fault. Errors that reach the application are collected as a message
// box would show them, and every confirmation is answered OK.
class WriteFaults : public ::testing::TestWithParam<TFault> {
protected:
    void SetUp() override {
        if (Sqlite()) {
            faultvfs::Install();
            host::TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL)");
            // The constraint fault: while ARMED holds 1 every change of PEOPLE is aborted as a constraint violation.
            Db.ExecSQL("CREATE TABLE ARMED (ON_ INTEGER)");
            Db.ExecSQL("INSERT INTO ARMED VALUES (0)");
            for (const char* Event : {"INSERT", "UPDATE", "DELETE"})
                Db.ExecSQL(std::string("CREATE TRIGGER REFUSE_") + Event + " BEFORE " + Event +
                           " ON PEOPLE WHEN (SELECT ON_ FROM ARMED) BEGIN "
                           "SELECT RAISE(ABORT, 'constraint failed: armed'); END");
            for (int I = 1; I <= 5; ++I)
                Db.ExecSQL("INSERT INTO PEOPLE VALUES (?, ?)",
                           {host::Variant(I), host::Variant("Name" + std::to_string(I))});
            auto* Table = new host::TSQLiteTable(Form.Form());
            Table->SetFileName(File);
            Table->SetTableName("PEOPLE");
            Data = Table;
        } else {
            auto* Mem = new host::TMemDataSet(Form.Form());
            Mem->GetFieldDefs()->Add("ID", host::ftInteger);
            Mem->GetFieldDefs()->Add("NAME", host::ftString, 20);
            Mem->CreateDataSet();
            for (int I = 1; I <= 5; ++I)
                Mem->AppendRecord({host::Variant(I), host::Variant("Name" + std::to_string(I))});
            Data = Mem;
        }
        Data->Open();
        Data->First();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid = Form.Add<TOrvDBGrid>(0, 0, 400, 250);
        Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
        Grid->SetDataSource(Source);
        host::Application->OnException = [this](host::TObject*, const std::exception& E) {
            Errors.push_back(E.what());
        };
        host::Application->OnModalShow = [this](host::TCustomForm* F) {
            ++Confirmations;
            F->SetModalResult(host::mrOk);
        };
        orvtest::Focus(Grid);
        PressKey(host::VK_DOWN);
        Grid->SetSelectedIndex(Grid->FindColumn("NAME")->GetIndex());
        ASSERT_EQ(Id(), 2);
    }
    void TearDown() override {
        Disarm();
        host::Application->OnException = nullptr;
        host::Application->OnModalShow = nullptr;
        if (Sqlite()) {
            Data->Close();
            faultvfs::Uninstall();
        }
    }

    bool Sqlite() const { return GetParam() != TFault::Injected; }

    // Makes the next write of Op fail.
    void Arm(TOp Op) {
        switch (GetParam()) {
        case TFault::Injected: {
            auto* Mem = static_cast<host::TMemDataSet*>(Data);
            Op == TOp::Delete ? Mem->FailNextDelete("Injected failure") : Mem->FailNextPost("Injected failure");
            break;
        }
        case TFault::Busy:
            // Another program writing: it holds the reserved lock, so readers go on and no one else may write.
            ASSERT_EQ(sqlite3_open_v2(File.c_str(), &Locker, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(Locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            break;
        case TFault::Constraint: SetArmed(1); break;
        case TFault::IOError: faultvfs::FailWith = SQLITE_IOERR_WRITE; break;
        case TFault::DiskFull: faultvfs::FailWith = SQLITE_FULL; break;
        }
    }
    void Disarm() {
        faultvfs::FailWith = SQLITE_OK;
        if (Locker != nullptr) {
            sqlite3_exec(Locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(Locker);
            Locker = nullptr;
        }
        if (GetParam() == TFault::Constraint) SetArmed(0);
    }
    void SetArmed(int Value) {
        host::TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        Db.ExecSQL("UPDATE ARMED SET ON_ = ?", {host::Variant(Value)});
    }
    // What the message of this fault names.
    std::string Expected() const {
        switch (GetParam()) {
        case TFault::Injected: return "Injected failure";
        case TFault::Busy: return "locked";
        case TFault::Constraint: return "constraint failed";
        case TFault::IOError: return "I/O";
        case TFault::DiskFull: return "full";
        }
        return "?";
    }
    // Exactly one error was shown, and it names the fault.
    void ExpectOneError() {
        ASSERT_EQ(Errors.size(), 1u) << FaultName(GetParam());
        EXPECT_NE(Errors[0].find(Expected()), std::string::npos) << Errors[0];
        Errors.clear();
    }

    // Arms the fault for Op and presses Key, which must be refused as a whole: one error naming the fault, the grid
    // as the user had it, and, once the fault is lifted, the file as it was.
    void ExpectRefused(TOp Op, const std::function<void()>& Key) {
        Arm(Op);
        const std::string Shown = orvtest::Screen(Grid);
        Key();
        ExpectOneError();
        EXPECT_EQ(orvtest::Screen(Grid), Shown);
        EXPECT_FALSE(Data->ControlsDisabled());
        Disarm();
        if (Sqlite()) {
            EXPECT_EQ(Stored(), Before);
        }
    }

    int Id() const { return Data->FieldByName("ID")->GetAsInteger(); }
    std::string Name() const { return Data->FieldByName("NAME")->GetAsString(); }
    // The records as stored: read from the file by a connection of its own, or walked in memory (browse state only).
    std::string Stored() {
        std::string S;
        if (Sqlite()) {
            sqlite3* Db = nullptr;
            sqlite3_stmt* Stmt = nullptr;
            EXPECT_EQ(sqlite3_open_v2(File.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_prepare_v2(Db, "SELECT ID, NAME FROM PEOPLE ORDER BY ID", -1, &Stmt, nullptr),
                      SQLITE_OK);
            while (sqlite3_step(Stmt) == SQLITE_ROW)
                S += (S.empty() ? "" : " ") + std::to_string(sqlite3_column_int(Stmt, 0)) + "=" +
                     reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 1));
            sqlite3_finalize(Stmt);
            sqlite3_close(Db);
            return S;
        }
        EXPECT_EQ(Data->GetState(), host::dsBrowse);
        return orvtest::EachRecord(Data, [this] { return std::to_string(Id()) + "=" + Name(); });
    }

    class orvtest::TempDir Dir;
    std::string File = Dir.File("people.db");
    orvtest::TestForm Form{420, 300};
    host::TDataSet* Data = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
    sqlite3* Locker = nullptr;
    std::vector<std::string> Errors;
    int Confirmations = 0;
};

const auto Down = [] { PressKey(host::VK_DOWN); };
const auto CtrlDelete = [] { PressKey(host::VK_DELETE, {host::ssCtrl}); };

TEST_P(WriteFaults, APostByEnterAndDownKeepsTheEditAndTheTypedValue) {
    TypeText("Typed");
    PressKey(host::VK_RETURN);
    ExpectRefused(TOp::Post, Down);
    EXPECT_EQ(Data->GetState(), host::dsEdit);
    EXPECT_EQ(Name(), "Typed");
    Down();
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Stored(), "1=Name1 2=Typed 3=Name3 4=Name4 5=Name5");
}

TEST_P(WriteFaults, ANewRecordByInsertStaysWithItsValuesWhenItsPostFails) {
    PressKey(host::VK_INSERT);
    ASSERT_EQ(Data->GetState(), host::dsInsert);
    TypeText("New");
    PressKey(host::VK_RETURN);
    ExpectRefused(TOp::Insert, Down);
    EXPECT_EQ(Data->GetState(), host::dsInsert);
    EXPECT_EQ(Name(), "New");
    Down();
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    // The new record is where its key puts it; without it the records are as before.
    std::string After = Stored();
    const size_t At = After.find("=New");
    ASSERT_NE(At, std::string::npos) << After;
    const size_t From = After.rfind(' ', At);
    After.erase(From == std::string::npos ? 0 : From, At + 4 - (From == std::string::npos ? 0 : From));
    EXPECT_EQ(After, Before);
    EXPECT_EQ(Data->GetRecordCount(), 6);
}

TEST_P(WriteFaults, InsertOverAnEditThatCannotBePostedAddsNoRecord) {
    TypeText("Typed");
    PressKey(host::VK_RETURN);
    ExpectRefused(TOp::Post, [] { PressKey(host::VK_INSERT); });
    EXPECT_EQ(Data->GetState(), host::dsEdit);
    EXPECT_EQ(Data->GetRecordCount(), 5);
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    EXPECT_EQ(Stored(), Before);
}

TEST_P(WriteFaults, CtrlDeleteOfTheCurrentRecordKeepsItWhenTheDeleteFails) {
    ExpectRefused(TOp::Delete, CtrlDelete);
    EXPECT_EQ(Confirmations, 1);
    EXPECT_EQ(Stored(), Before);
    CtrlDelete();
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(Stored(), "1=Name1 3=Name3 4=Name4 5=Name5");
}

TEST_P(WriteFaults, CtrlDeleteOfTheSelectedRowsKeepsThemSelectedWhenTheDeleteFails) {
    orvtest::SelectThreeUpwards();
    ASSERT_EQ(Grid->SelectedBookmarks()->GetCount(), 3);
    ASSERT_EQ(Id(), 2);
    ExpectRefused(TOp::Delete, CtrlDelete);
    EXPECT_EQ(Confirmations, 1);
    EXPECT_EQ(Stored(), Before);
    CtrlDelete();
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 0);
    EXPECT_EQ(Stored(), "1=Name1 5=Name5");
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults,
                         ::testing::Values(TFault::Injected, TFault::Busy, TFault::Constraint, TFault::IOError,
                                           TFault::DiskFull),
                         [](const ::testing::TestParamInfo<TFault>& I) { return std::string(FaultName(I.param)); });

} // namespace
