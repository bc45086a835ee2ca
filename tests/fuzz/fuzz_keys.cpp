// Fuzzes the demo's --keys parser. A script it reads gives at most one step per byte, each naming its step in a
// text of bounded length (a long text to type costs memory in proportion to it), and the check of its points
// against a window refuses or accepts it without touching anything; what it refuses is refused with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KeyScript.h"
#include "tests/fuzz/FuzzOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::vector<demo::TKeyStep> Steps;
    try {
        Steps = demo::ParseKeyScript(Text);
    } catch (const demo::EKeyScriptError& E) {
        if (std::string(E.what()).empty()) std::abort();
        return 0;
    }
    if (Steps.size() > Size) std::abort();
    for (const demo::TKeyStep& S : Steps) {
        // A step's name is the word written (at most the whole input) or a type step's start.
        if (S.Source.size() > Size + 128) std::abort();
        if (S.Kind == demo::TKeyStep::Key && S.VirtualKey == 0 && S.Characters.empty()) std::abort();
        if (S.X < 0 || S.Y < 0 || S.X2 < 0 || S.Y2 < 0) std::abort();
    }
    for (const auto& [W, H] : {std::pair{640, 360}, std::pair{1, 1}, std::pair{100001, 100001}}) {
        try {
            demo::CheckKeyScriptPoints(Steps, W, H);
        } catch (const demo::EKeyScriptError& E) {
            if (W > 100000) std::abort(); // every point a script can hold lies inside that window
            if (std::string(E.what()).find("outside the") == std::string::npos) std::abort();
        }
    }
    return 0;
}
