// orvdbgrid-demo: a database browser and editor. Opens a SQLite file (by default
// a sample database it creates on first run) or a PostgreSQL database and shows a
// table or a query in the grid, in a window, or renders it headless into a PNG
// snapshot; scripted input (--keys) drives it as a user would.
#include <cstdio>
#include <exception>
#include <new>

#include "Browser.h"
#include "CommandLine.h"
#include "KeyScript.h"

int main(int argc, char** argv) {
    // The options are read inside the handler too: a script too long for the memory there is ends with a line,
    // not with an abort.
    try {
        const demo::Options O = demo::ParseArgs(argc, argv);
        if (O.Help) {
            std::fputs(demo::Usage, stdout);
            std::fputs(demo::KeyScriptHelp, stdout);
            return 0;
        }
        return demo::Run(O);
    } catch (const std::bad_alloc&) {
        std::fputs("orvdbgrid-demo: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "orvdbgrid-demo: %s\n", E.what());
        return 1;
    }
}
