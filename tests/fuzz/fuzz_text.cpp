// Fuzzes the text form parser, and feeds what it accepts to the binary reader and back to text. What the parser
// writes is what this host writes, so it must come back byte for byte from its own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/FuzzOptions.h"
#include "tests/host/classes/StreamFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace host;
    TMemoryStream in, bin;
    in.WriteBuffer(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    try {
        ObjectTextToBinary(&in, &bin);
    } catch (const EReadError&) {
        if (bin.GetSize() != 0) std::abort(); // nothing is written on failure
        return 0;
    }
    bin.SetPosition(0);
    TMemoryStream text, back;
    ObjectBinaryToText(&bin, &text); // what the parser wrote must always convert back
    text.SetPosition(0);
    ObjectTextToBinary(&text, &back);
    if (back.Bytes() != bin.Bytes()) std::abort();
    bin.SetPosition(0);
    fx::TFxComp root(nullptr);
    try {
        bin.ReadComponent(&root);
    } catch (const EReadError&) {
    }
    return 0;
}
