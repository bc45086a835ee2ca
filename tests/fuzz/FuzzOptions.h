// Included by every fuzz target: undefined behaviour is a finding, so the sanitizer stops at the first report
// rather than printing it and going on (the library is built with recoverable checks).
#pragma once

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
