// Fuzzes the host's UTF-8 decoder and encoder against a plain reading of the standard: a sequence is well formed
// when it is the shortest encoding of a Unicode scalar value (no surrogate, nothing past U+10FFFF). The decoder
// agrees on every input, always moves on, gives U+FFFD for what is broken; what the repair and the encoder write
// is always valid, and valid text comes back byte for byte. The first byte picks the mode: bytes or code points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/SysUtils.h"
#include "tests/fuzz/FuzzOptions.h"

namespace {

// The reference: the length of the well-formed sequence at S[I], 0 when none starts there.
size_t WellFormedAt(const std::string& S, size_t I) {
    for (size_t Len = 1; Len <= 4 && I + Len <= S.size(); ++Len) {
        const auto B0 = static_cast<uint8_t>(S[I]);
        uint32_t Cp;
        if (Len == 1) {
            if (B0 >= 0x80) continue;
            return 1;
        }
        static const uint8_t LeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
        static const uint8_t LeadBits[] = {0, 0, 0xC0, 0xE0, 0xF0};
        if ((B0 & ~LeadMask[Len]) != LeadBits[Len] || (B0 & (LeadMask[Len] + 1)) != 0) continue;
        Cp = B0 & LeadMask[Len];
        bool Ok = true;
        for (size_t K = 1; K < Len; ++K) {
            const auto B = static_cast<uint8_t>(S[I + K]);
            if ((B & 0xC0) != 0x80) Ok = false;
            Cp = (Cp << 6) | (B & 0x3F);
        }
        static const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (Ok && Cp >= Least[Len] && Cp <= 0x10FFFF && !(Cp >= 0xD800 && Cp <= 0xDFFF)) return Len;
    }
    return 0;
}

bool ReferenceValid(const std::string& S) {
    for (size_t I = 0; I < S.size();) {
        const size_t N = WellFormedAt(S, I);
        if (N == 0) return false;
        I += N;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    if (Data[0] & 1) {
        // Code points, four bytes each: the encoder writes valid UTF-8 of each, U+FFFD for what has none.
        std::string Out;
        std::u32string Want;
        for (size_t I = 0; I + 4 <= Bytes.size(); I += 4) {
            uint32_t Cp;
            std::memcpy(&Cp, Bytes.data() + I, 4);
            host::AppendUtf8(Out, Cp);
            Want += Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF) ? U'\uFFFD' : static_cast<char32_t>(Cp);
        }
        if (!ReferenceValid(Out) || !host::IsValidUtf8(Out)) std::abort();
        std::u32string Back;
        for (size_t I = 0; I < Out.size();)
            Back += host::DecodeUtf8Char(Out, I);
        if (Back != Want) std::abort();
        return 0;
    }
    const bool Valid = ReferenceValid(Bytes);
    if (host::IsValidUtf8(Bytes) != Valid) std::abort();
    std::string Again;
    for (size_t I = 0; I < Bytes.size();) {
        const size_t At = I;
        bool Ok = false;
        const char32_t Cp = host::DecodeUtf8Char(Bytes, I, &Ok);
        if (I <= At || I > Bytes.size()) std::abort();
        if (Ok != (WellFormedAt(Bytes, At) == I - At)) std::abort();
        if (!Ok && Cp != 0xFFFD) std::abort();
        if (Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) std::abort();
        host::AppendUtf8(Again, Cp);
    }
    const std::string Repaired = host::ValidUtf8(Bytes);
    if (!ReferenceValid(Repaired) || Repaired != Again) std::abort();
    if (Valid && (Repaired != Bytes || Again != Bytes)) std::abort();
    // Case mapping writes valid text whatever it is given.
    if (!ReferenceValid(host::AnsiUpperCase(Bytes)) || !ReferenceValid(host::AnsiLowerCase(Bytes))) std::abort();
    return 0;
}
