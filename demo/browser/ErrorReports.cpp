// The demo's error reports: one line each, a repeat of the last one left out.
#include "ErrorReports.h"

#include <cstdio>

namespace demo {

void ReportError(const std::string& Message) {
    static std::string Last;
    std::string Line;
    for (char C : Message)
        Line += C == '\n' || C == '\r' ? ' ' : C;
    if (Line == Last) return;
    Last = Line;
    std::fprintf(stderr, "orvdbgrid-demo: %s\n", Line.c_str());
}

} // namespace demo
