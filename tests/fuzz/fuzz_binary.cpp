// Fuzzes the binary component reader: reading into a component with every kind of property, and the conversion to
// text. Anything but a clean EReadError (or a crash, a leak, an out-of-bounds read) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/host/classes/StreamFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace host;
    {
        TMemoryStream m;
        m.WriteBuffer(data, static_cast<int64_t>(size));
        m.SetPosition(0);
        fx::TFxComp root(nullptr);
        try {
            m.ReadComponent(&root);
        } catch (const EReadError&) {
        }
        if (root.ComponentState().Intersects({csLoading, csReading})) std::abort();
    }
    {
        TMemoryStream in, out;
        in.WriteBuffer(data, static_cast<int64_t>(size));
        in.SetPosition(0);
        try {
            ObjectBinaryToText(&in, &out);
        } catch (const EReadError&) {
        }
    }
    return 0;
}
