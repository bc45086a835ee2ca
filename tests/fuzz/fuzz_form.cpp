// Fuzzes reading a form file, text or binary, with the design-time package registered, as the designer reads one:
// the grid, its columns and every class the package and the host register can be named. A bad file raises a read
// error and leaves nothing behind (ASan and LeakSanitizer check); what reads frees cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/Classes.h"
#include "host/DesignIntf.h"
#include "host/Forms.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "runtime/OrvDBGrids.h"
#include "tests/fuzz/FuzzOptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ORV_HEADLESS", "1", 1);
    static std::unique_ptr<host::TDesignPackage> Package = host::LoadDesignPackage(ORV_DESIGN_PACKAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    host::TMemoryStream File, Binary;
    File.WriteBuffer(Data, static_cast<int64_t>(Size));
    File.SetPosition(0);
    const bool IsBinary = Size >= 4 && std::memcmp(Data, "TPF0", 4) == 0;
    std::unique_ptr<host::TForm> Form(new host::TForm(nullptr));
    try {
        if (!IsBinary) host::ObjectTextToBinary(&File, &Binary);
        host::TMemoryStream& From = IsBinary ? File : Binary;
        From.SetPosition(0);
        From.ReadComponent(Form.get());
    } catch (const host::Exception&) {
    }
    return 0;
}
