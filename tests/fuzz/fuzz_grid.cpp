// Fuzzes a column file loaded into a grid bound to an open dataset, then painted on the headless backend and
// scrolled. A refused file (EReadError) leaves the columns as they were; anything else that escapes, a crash, a
// sanitizer report or a grid whose state breaks its invariants is a finding. Setting ORV_FUZZ_SEEDS=<dir> writes the
// seed corpus (column sets saved by the grid itself) there and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/DB.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"
#include "tests/fuzz/FuzzOptions.h"

namespace {

struct World {
    orvtest::TestForm Form{220, 120};
    orv::TOrvDBGrid* Grid = nullptr;
    host::TMemDataSet* Data = nullptr;
    host::TDataSource* Source = nullptr;

    World() {
        Grid = Form.Add<orv::TOrvDBGrid>();
        Data = new host::TMemDataSet(Form.Form());
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Add("ID", host::ftInteger);
        Defs->Add("NAME", host::ftString, 40);
        Defs->Add("AMOUNT", host::ftFloat);
        Defs->Add("ACTIVE", host::ftBoolean);
        Data->CreateDataSet();
        const char* Names[] = {"Z\xC3\xBCrich", "\xE6\x97\xA5\xE6\x9C\xAC", "", "a long name that needs wrapping"};
        for (int I = 1; I <= 12; ++I)
            Data->AppendRecord({host::Variant(I), host::Variant(std::string(Names[I % 4])), host::Variant(I * -7.25),
                                host::Variant(I % 2 == 0)});
        Data->First();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid->SetDataSource(Source);
    }
};

World& TheWorld() {
    static World* W = new World; // lives for the process, as the fuzzer's loop does
    return *W;
}

void WriteSeed(const std::string& Dir, const std::string& Name, orv::TOrvDBGrid* Grid) {
    host::TMemoryStream M;
    Grid->GetColumns()->SaveToStream(&M);
    if (FILE* F = std::fopen((Dir + "/" + Name).c_str(), "wb")) {
        std::fwrite(M.Memory(), 1, static_cast<size_t>(M.GetSize()), F);
        std::fclose(F);
    }
}

void WriteSeeds(const std::string& Dir) {
    World& W = TheWorld();
    orv::TOrvDBGridColumns* Cols = W.Grid->GetColumns();
    WriteSeed(Dir, "default.bin", W.Grid);
    Cols->Clear();
    const char* Fields[] = {"ID", "NAME", "AMOUNT", "ACTIVE", "MISSING"};
    for (int I = 0; I < 5; ++I) {
        orv::TOrvColumn* C = Cols->Add();
        C->SetFieldName(Fields[I]);
        C->SetWidth(20 + 30 * I);
        C->GetTitle()->SetCaption(std::string("Title ") + Fields[I] + " \xCE\xA9");
    }
    WriteSeed(Dir, "custom.bin", W.Grid);
    Cols->GetColumn(1)->SetWordWrap(true);
    Cols->GetColumn(2)->SetImageOffsetX(3);
    Cols->GetColumn(0)->GetTitle()->SetMarkerIndex(2);
    WriteSeed(Dir, "marked.bin", W.Grid);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* Dir = std::getenv("ORV_FUZZ_SEEDS")) {
        WriteSeeds(Dir);
        std::exit(0);
    }
    TheWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    World& W = TheWorld();
    orv::TOrvDBGridColumns* Cols = W.Grid->GetColumns();
    host::TMemoryStream Before, In;
    Cols->SaveToStream(&Before);
    In.WriteBuffer(Data, static_cast<int64_t>(Size));
    In.SetPosition(0);
    try {
        Cols->LoadFromStream(&In);
    } catch (const host::EReadError&) {
        host::TMemoryStream After;
        Cols->SaveToStream(&After);
        if (After.Bytes() != Before.Bytes()) std::abort(); // a refused file leaves the columns as they were
    }
    W.Grid->Invalidate();
    orvtest::PaintPending();
    orvtest::Focus(W.Grid);
    orvtest::PressKey(host::VK_END);
    orvtest::PressKey(host::VK_NEXT, {host::ssCtrl});
    orvtest::PaintPending();
    W.Grid->CheckConsistency();
    // Back to default columns for the next input.
    Cols->SetState(orv::csDefault);
    W.Data->First();
    return 0;
}
