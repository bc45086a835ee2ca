// The grid's raise helpers: every grid error goes through them, so that sources that only raise need not include
// the whole grid unit.
#pragma once

#include <string>

namespace orv {

// Raises EInvalidGridOperation with S; every grid error goes through here.
[[noreturn]] void RaiseGridOperationError(const std::string& S);
// Raises EInvalidGridOperation for a failed consistency check of Structure, naming the Invariant broken and the
// state that breaks it (GridConsistency.cpp).
[[noreturn]] void RaiseBrokenInvariant(const std::string& Structure, const std::string& Invariant,
                                       const std::string& Detail);

} // namespace orv
