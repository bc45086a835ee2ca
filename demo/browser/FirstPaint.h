// The moment the window first shows its data: whether every window of the form has painted what it was asked to,
// and the line that tells how long the start took (--exit-after-first-paint).
#pragma once

#include <string>

#include "host/Controls.h"

namespace demo {

// Whether Control or one of its windowed children still has a region waiting to be painted.
bool PaintPending(host::TWinControl* Control);

// "First paint: N ms after start (at S s of the monotonic clock)": the time since the process began, and the
// moment itself on the machine's monotonic clock, which a program that started the demo can compare with its own.
std::string FirstPaintLine();

} // namespace demo
