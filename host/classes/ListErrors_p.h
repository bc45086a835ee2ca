// The index error every list-like class of the host raises, in one shape: "List index out of bounds (N)".
#pragma once

#include <string>

#include "host/SysUtils.h"

namespace host::detail {

template <typename E = EListError> [[noreturn]] void RaiseListIndexError(int Index) {
    throw E("List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace host::detail
