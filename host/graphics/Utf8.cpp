// UTF-8 decoding for measuring and drawing: malformed bytes become U+FFFD, never an error.
#include "host/SysUtils.h"
#include "host/graphics/Graphics_p.h"

namespace host::detail {

std::u32string DecodeUtf8(std::string_view S) {
    return DecodeUtf8(S, nullptr);
}

std::u32string DecodeUtf8(std::string_view S, std::vector<size_t>* Offsets) {
    std::u32string out;
    out.reserve(S.size());
    if (Offsets) Offsets->clear();
    for (size_t i = 0; i < S.size();) {
        if (Offsets) Offsets->push_back(i);
        // ASCII, most of what a grid shows, without the call.
        if (static_cast<unsigned char>(S[i]) < 0x80) {
            out.push_back(static_cast<unsigned char>(S[i++]));
            continue;
        }
        out.push_back(host::DecodeUtf8Char(S, i));
    }
    return out;
}

} // namespace host::detail
