// Fuzzes the binary component reader: reading into a component with every kind of property, and the conversion to
// text. Anything but a clean EReadError (or a crash, a leak, an out-of-bounds read) is a finding, and so is a
// component that does not write the same bytes after being read back from what it wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/FuzzOptions.h"
#include "tests/host/classes/StreamFixtures.h"

namespace {

std::vector<uint8_t> Written(host::TComponent* c) {
    host::TMemoryStream m;
    m.WriteComponent(c);
    return m.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace host;
    {
        TMemoryStream m;
        m.WriteBuffer(data, static_cast<int64_t>(size));
        m.SetPosition(0);
        fx::TFxComp root(nullptr);
        bool read = true;
        try {
            m.ReadComponent(&root);
        } catch (const EReadError&) {
            read = false;
        }
        if (root.ComponentState().Intersects({csLoading, csReading})) std::abort();
        if (read) {
            // What the reader filled in writes, reads and writes again to the same bytes.
            std::vector<uint8_t> first = Written(&root);
            TMemoryStream again;
            again.WriteBuffer(first.data(), static_cast<int64_t>(first.size()));
            again.SetPosition(0);
            fx::TFxComp copy(nullptr);
            again.ReadComponent(&copy);
            if (Written(&copy) != first) std::abort();
        }
    }
    {
        TMemoryStream in, out;
        in.WriteBuffer(data, static_cast<int64_t>(size));
        in.SetPosition(0);
        bool converted = true;
        try {
            ObjectBinaryToText(&in, &out);
        } catch (const EReadError&) {
            converted = false;
        }
        if (converted) {
            // Printed names of foreign streams need not parse; what does parse must convert back to text.
            out.SetPosition(0);
            TMemoryStream bin, text;
            try {
                ObjectTextToBinary(&out, &bin);
            } catch (const EParserError&) {
                return 0;
            }
            bin.SetPosition(0);
            ObjectBinaryToText(&bin, &text);
        }
    }
    return 0;
}
