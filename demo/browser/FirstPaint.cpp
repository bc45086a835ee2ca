// The moments of the start: the first paint's detection and the line that reports a moment.
#include "FirstPaint.h"

#include <chrono>
#include <cstdio>

#include "host/win/User.h"

namespace demo {

namespace {

// Taken while the program loads, before main: the start of the process as near as the program can see it.
const std::chrono::steady_clock::time_point ProcessStart = std::chrono::steady_clock::now();

} // namespace

bool PaintPending(host::TWinControl* Control) {
    if (!Control->HandleAllocated() || !Control->GetVisible()) return false;
    host::TRect R;
    if (host::GetUpdateRect(Control->GetHandle(), R)) return true;
    for (int I = 0; I < Control->ControlCount(); ++I)
        if (auto* Child = dynamic_cast<host::TWinControl*>(Control->Controls(I)); Child && PaintPending(Child))
            return true;
    return false;
}

std::string MomentLine(const char* What) {
    using namespace std::chrono;
    const steady_clock::time_point Now = steady_clock::now();
    char Line[160];
    std::snprintf(Line, sizeof Line, "%s: %.1f ms after start (at %.6f s of the monotonic clock)\n", What,
                  duration<double, std::milli>(Now - ProcessStart).count(),
                  duration<double>(Now.time_since_epoch()).count());
    return Line;
}

} // namespace demo
