// Text encodings: the host's strict UTF-8 decoder, the Windows-1252 and UTF-16 forms of the component streams,
// and the streams' 10-byte float.
#include "host/classes/Encoding_p.h"

#include <cmath>
#include <cstring>

#include "host/SysUtils.h"

namespace host {

// The well-formed sequences are those of Unicode's table 3-7: after E0 the second byte is A0..BF (no overlong
// three-byte form), after ED 80..9F (no surrogate), after F0 90..BF (no overlong four-byte form), after F4 80..8F
// (nothing past U+10FFFF); C0, C1 and F5..FF start nothing.
char32_t DecodeUtf8Char(std::string_view S, size_t& Index, bool* Valid) {
    // Index must lie inside S. The lead byte gives the length and the first bits, and each further
    // byte adds six: E2 82 AC starts with Cp 2, becomes 0x82 and ends as 0x20AC, the euro sign.
    const auto Lead = static_cast<uint8_t>(S[Index]);
    if (Lead < 0x80) {
        ++Index;
        if (Valid) *Valid = true;
        return Lead;
    }
    size_t Length = 0;
    uint8_t Low = 0x80, High = 0xBF; // the range of the second byte
    char32_t Cp = 0;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Cp = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Cp = Lead & 0x0F;
        if (Lead == 0xE0) Low = 0xA0;
        if (Lead == 0xED) High = 0x9F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Cp = Lead & 0x07;
        if (Lead == 0xF0) Low = 0x90;
        if (Lead == 0xF4) High = 0x8F;
    }
    size_t Taken = 1;
    bool Ok = Length > 0;
    for (; Ok && Taken < Length; ++Taken) {
        if (Index + Taken >= S.size()) {
            Ok = false;
            break;
        }
        const auto B = static_cast<uint8_t>(S[Index + Taken]);
        const bool InRange = Taken == 1 ? B >= Low && B <= High : (B & 0xC0) == 0x80;
        if (!InRange) {
            Ok = false;
            break;
        }
        Cp = (Cp << 6) | (B & 0x3F);
    }
    // A broken sequence consumes the lead and the continuation bytes accepted so far, but not the
    // byte that broke it. In E2 82 41 Index moves by 2 and the 41 is decoded next as "A". Taken
    // starts at 1, so a loop over S advances even on a stray byte.
    Index += Taken;
    if (Valid) *Valid = Ok;
    return Ok ? Cp : 0xFFFD;
}

bool IsValidUtf8(std::string_view S) {
    for (size_t I = 0; I < S.size();) {
        if (static_cast<uint8_t>(S[I]) < 0x80) {
            ++I;
            continue;
        }
        bool Valid = false;
        DecodeUtf8Char(S, I, &Valid);
        if (!Valid) return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view S) {
    if (IsValidUtf8(S)) return std::string(S);
    std::string Out;
    Out.reserve(S.size() + 8);
    // Each broken run becomes one U+FFFD, which takes three bytes, so the result can be longer
    // than S.
    for (size_t I = 0; I < S.size();)
        AppendUtf8(Out, DecodeUtf8Char(S, I));
    return Out;
}

void AppendUtf8(std::string& Out, char32_t Cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form. Replacing them here keeps the output
    // well formed whatever the caller passes.
    if (Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) Cp = 0xFFFD;
    if (Cp < 0x80) {
        Out += static_cast<char>(Cp);
    } else if (Cp < 0x800) {
        Out += static_cast<char>(0xC0 | (Cp >> 6));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
        Out += static_cast<char>(0xE0 | (Cp >> 12));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Cp >> 18));
        Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    }
}

} // namespace host

namespace host::enc {

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes stand for the C1 control of the same number.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t Cp1252ToCp(uint8_t b) {
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
}

// Code points 0x80 to 0x9F are looked up in the table and not copied: U+0081 has a byte there,
// while U+0080 has none, because byte 0x80 is the euro sign. On false, b is left unset.
bool CpToCp1252(uint32_t cp, uint8_t& b) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        b = static_cast<uint8_t>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp) {
            b = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    return false;
}

// Length of the valid UTF-8 sequence at s[i], 0 when none starts there.
size_t Utf8SeqLen(std::string_view s, size_t i, uint32_t& cp) {
    size_t next = i;
    bool valid = false;
    cp = DecodeUtf8Char(s, next, &valid);
    return valid ? next - i : 0;
}

} // namespace

std::vector<uint32_t> DecodeUtf8Lenient(std::string_view s) {
    std::vector<uint32_t> cps;
    cps.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        size_t n = Utf8SeqLen(s, i, cp);
        if (n == 0) {
            // Only one byte is taken on failure, where DecodeUtf8Char would step over the whole
            // broken prefix, so no byte is lost: E2 82 41 gives U+00E2, U+201A and "A".
            cps.push_back(Cp1252ToCp(static_cast<uint8_t>(s[i])));
            ++i;
        } else {
            cps.push_back(cp);
            i += n;
        }
    }
    return cps;
}

bool IsNonAsciiUtf8(std::string_view s) {
    bool high = false;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        size_t n = Utf8SeqLen(s, i, cp);
        if (n == 0) return false;
        if (n > 1) high = true;
        i += n;
    }
    return high;
}

bool ToSingleByte(std::string_view utf8, std::string& bytes) {
    bytes.clear();
    bytes.reserve(utf8.size());
    bool high = false;
    for (uint32_t cp : DecodeUtf8Lenient(utf8)) {
        uint8_t b;
        if (!CpToCp1252(cp, b)) return false;
        if (b >= 0x80) high = true;
        bytes += static_cast<char>(b);
    }
    // The two characters U+00C3 U+00A9 become the bytes C3 A9, which FromSingleByte would read as
    // the single character U+00E9, so such text is refused. After a false result bytes may hold a
    // partial conversion.
    return !(high && IsNonAsciiUtf8(bytes));
}

std::string FromSingleByte(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<uint8_t>(c) >= 0x80) ascii = false;
    // Both tests must fail before conversion: ASCII is the same in either encoding, and valid
    // UTF-8 is kept byte for byte.
    if (ascii || IsNonAsciiUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
        AppendUtf8(out, Cp1252ToCp(static_cast<uint8_t>(c)));
    return out;
}

std::string FromUtf16(const std::vector<uint16_t>& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra increment of i skips the low half, which was consumed
            // here.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u); // a lone surrogate becomes U+FFFD here
    }
    return out;
}

std::vector<uint16_t> ToUtf16(std::string_view utf8) {
    std::vector<uint16_t> units;
    for (uint32_t cp : DecodeUtf8Lenient(utf8)) {
        if (cp >= 0x10000) {
            // The inverse of the pairing in FromUtf16: 0x1F600 leaves 0xF600, which splits into
            // 0x3D and 0x200 and so into D83D DE00.
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else
            units.push_back(static_cast<uint16_t>(cp));
    }
    return units;
}

// Extended stores the leading 1 of the mantissa explicitly and biases the exponent by 16383
// instead of 1023. For 1.0, e is 1023, so exp is 0x3FFF and mant has only bit 63 set. A double's
// 53 significant bits fit in the 64, so nothing is rounded.
void DoubleToExtended(double v, uint8_t out[10]) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    int e = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
    uint64_t mant = 0;
    uint16_t exp = 0;
    if (e == 0x7FF) {
        exp = 0x7FFF;
        mant = (uint64_t{1} << 63) | (frac != 0 ? (uint64_t{1} << 62) | (frac << 11) : 0);
    } else if (e == 0) {
        if (frac != 0) { // subnormal double: a normal extended
            // A subnormal double is frac * 2^-1074. Its highest set bit p is moved up to bit 63
            // and the exponent follows: the smallest one, frac 1, has p 0 and exp 15309.
            int p = 63 - __builtin_clzll(frac);
            mant = frac << (63 - p);
            exp = static_cast<uint16_t>(p - 1074 + 16383);
        }
    } else {
        mant = (uint64_t{1} << 63) | (frac << 11);
        exp = static_cast<uint16_t>(e - 1023 + 16383);
    }
    exp |= sign;
    std::memcpy(out, &mant, 8);
    out[8] = static_cast<uint8_t>(exp & 0xFF);
    out[9] = static_cast<uint8_t>(exp >> 8);
}

double ExtendedToDouble(const uint8_t in[10]) {
    uint64_t mant;
    std::memcpy(&mant, in, 8);
    uint16_t se = static_cast<uint16_t>(in[8] | (in[9] << 8));
    bool neg = (se & 0x8000) != 0;
    int exp = se & 0x7FFF;
    double v;
    if (exp == 0 && mant == 0)
        v = 0.0;
    else if (exp == 0x7FFF)
        v = (mant << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        v = std::ldexp(static_cast<double>(mant), exp - 16383 - 63);
    return neg ? -v : v;
}

} // namespace host::enc
