// Exceptions and string helpers of the run-time library.
#include "host/SysUtils.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace host {

void Abort() {
    throw EAbort("Operation aborted");
}

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    }
    va_end(ap);
    return out;
}

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

namespace {
bool ParseInt(std::string_view text, int64_t& out) {
    std::string_view s = text;
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    if (s.empty()) return false;
    bool neg = false;
    if (s.front() == '-' || s.front() == '+') {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (base == 10) {
        if (!neg && v > static_cast<uint64_t>(INT64_MAX)) return false;
        if (neg && v > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    }
    out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}
} // namespace

int64_t StrToInt(std::string_view text) {
    int64_t v = 0;
    if (!ParseInt(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int64_t StrToIntDef(std::string_view text, int64_t def) {
    int64_t v = 0;
    return ParseInt(text, v) ? v : def;
}

std::string Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

namespace {

// Ideographic scripts (Chinese, Japanese kana, Korean syllables, full-width forms) are written without spaces:
// a line may break between any two of their characters.
bool BreaksAround(char32_t C) {
    return (C >= 0x2E80 && C <= 0x303F) || (C >= 0x3040 && C <= 0x31FF) || (C >= 0x3400 && C <= 0x4DBF) ||
           (C >= 0x4E00 && C <= 0x9FFF) || (C >= 0xA000 && C <= 0xA4CF) || (C >= 0xAC00 && C <= 0xD7AF) ||
           (C >= 0xF900 && C <= 0xFAFF) || (C >= 0xFF00 && C <= 0xFFEF) || (C >= 0x20000 && C <= 0x3FFFF);
}

// Punctuation that never starts a line (closing marks, the prolonged sound mark) or never ends one (opening
// marks), whatever the script around it.
bool NeverStartsLine(char32_t C) {
    static constexpr std::u32string_view Closing = U"、。〉》」』】〕〗ー々！），．：；？］｝)]},.!?;:";
    return Closing.find(C) != std::u32string_view::npos;
}
bool NeverEndsLine(char32_t C) {
    static constexpr std::u32string_view Opening = U"〈《「『【〔〖（［｛([{";
    return Opening.find(C) != std::u32string_view::npos;
}

} // namespace

bool LineMayBreakBetween(char32_t A, char32_t B) {
    if (A == U' ' || B == U' ' || !(BreaksAround(A) || BreaksAround(B))) return false;
    return !NeverStartsLine(B) && !NeverEndsLine(A);
}

namespace {
// Decodes one UTF-8 code point at s[i], advancing i. A byte of an ill-formed sequence comes as a value past
// U+10FFFF that keeps the byte, so comparisons still tell two broken strings apart; written out it becomes
// U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const size_t at = i;
    bool valid = false;
    const char32_t cp = DecodeUtf8Char(s, i, &valid);
    if (valid) return cp;
    i = at + 1;
    return 0x110000 + static_cast<unsigned char>(s[at]);
}

// Simple case mapping for Latin-1, Latin Extended-A, Greek and Cyrillic: enough for field and column names.
// In Latin Extended-A, 0x100-0x137 and 0x14A-0x177 pair upper (even) with lower (odd); 0x139-0x148 and
// 0x179-0x17E pair upper (odd) with lower (even).
bool ExtAPairEvenUpper(char32_t c) {
    return (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
}
bool ExtAPairOddUpper(char32_t c) {
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
}

char32_t FoldUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (ExtAPairEvenUpper(c) && (c & 1)) return c - 1;
    if (ExtAPairOddUpper(c) && !(c & 1)) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

char32_t FoldLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (ExtAPairEvenUpper(c) && !(c & 1)) return c + 1;
    if (ExtAPairOddUpper(c) && (c & 1)) return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

template <typename F> std::string MapCase(std::string_view s, F fold) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        AppendUtf8(out, fold(NextCodePoint(s, i)));
    return out;
}
} // namespace

std::string AnsiUpperCase(std::string_view s) {
    return MapCase(s, FoldUpper);
}
std::string AnsiLowerCase(std::string_view s) {
    return MapCase(s, FoldLower);
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = FoldUpper(NextCodePoint(a, i));
        char32_t cb = FoldUpper(NextCodePoint(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int Pos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

} // namespace host
