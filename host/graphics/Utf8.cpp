// UTF-8 decoding for measuring and drawing: malformed bytes become U+FFFD, never an error.
#include "host/graphics/Graphics_p.h"

namespace host::detail {

std::u32string DecodeUtf8(std::string_view S) {
    return DecodeUtf8(S, nullptr);
}

std::u32string DecodeUtf8(std::string_view S, std::vector<size_t>* Offsets) {
    std::u32string out;
    out.reserve(S.size());
    if (Offsets) Offsets->clear();
    size_t i = 0;
    const size_t n = S.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(S[i]);
        if (Offsets) Offsets->push_back(i);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(S[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<size_t>(len);
        } else {
            out.push_back(0xFFFD);
            ++i;
        }
    }
    return out;
}

} // namespace host::detail
