// UTF-8 decoding for measuring and drawing: malformed bytes become U+FFFD, never an error.
#include "host/SysUtils.h"
#include "host/graphics/Graphics_p.h"

namespace host::detail {

std::u32string DecodeUtf8(std::string_view S) {
    std::u32string out;
    out.reserve(S.size());
    for (size_t i = 0; i < S.size();)
        out.push_back(host::DecodeUtf8Char(S, i));
    return out;
}

} // namespace host::detail
