// The moments of the start: the window's first paint of its data (whether every window of the form has painted what
// it was asked to) and the end of the background work, and the line that tells how long each took
// (--exit-after-first-paint, --exit-when-idle).
#pragma once

#include <string>

#include "host/Controls.h"

namespace demo {

// Whether Control or one of its windowed children still has a region waiting to be painted.
bool PaintPending(host::TWinControl* Control);

// "What: N ms after start (at S s of the monotonic clock)": the time since the process began, and the moment itself
// on the machine's monotonic clock, which a program that started the demo can compare with its own.
std::string MomentLine(const char* What);

} // namespace demo
