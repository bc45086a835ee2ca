// Errors of the control layer that several sources raise, each in one shape.
#pragma once

#include <string>

#include "host/SysUtils.h"

namespace host::detail {

// A control that needs a window of its parent's has no parent (or no parent form) to take one from.
[[noreturn]] inline void RaiseNoParentWindow(const std::string& ControlName) {
    throw EInvalidOperation("Control '" + ControlName + "' has no parent window");
}

} // namespace host::detail
