// The demo's reports of errors met while it runs (what a message box would show), on standard error.
#pragma once

#include <string>

namespace demo {

// Writes "orvdbgrid-demo: Message" as one line, unless Message repeats the report just before it: a refusal the
// user meets again and again (every key typed into a database that went read-only, every move off a record the
// database refuses) is reported once.
void ReportError(const std::string& Message);

} // namespace demo
