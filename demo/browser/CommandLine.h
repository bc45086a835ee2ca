// The demo's command line: its options, the help text, and the parser that refuses what it cannot take.
#pragma once

#include <string>
#include <vector>

#include "KeyScript.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

struct Options {
    std::string Db;
    bool DbGiven = false;
    int Rows = 100000;
    bool RowsGiven = false;
    std::string Table;
    std::string Sql;
    std::string Columns;
    std::string SaveColumns;
    std::string Snapshot;
    std::vector<demo::TKeyStep> Keys;
    bool Print = false;
    int Width = 1280, Height = 800;
    bool RTL = false;
    int CloseAfter = 0; // seconds; 0 = the window stays until it is closed
    bool ExitAfterFirstPaint = false; // report the time to the first paint and end there
    bool ExitWhenIdle = false;        // in a window: report the time to the sums and count done, and end there
    double CountBudget = 10; // seconds the count may run before it stops at "more than N"; 0 = no bound
    orv::TFixedTheme Theme = orv::ftDefault;
    orv::TFixedStyle Style = orv::fsDefault;
    bool ThemeGiven = false, StyleGiven = false;
    bool Help = false;
};

// The options and what each does, as --help shows them (the key script's help follows it).
extern const char* const Usage;

// Writes "orvdbgrid-demo: Message" on stderr and exits with code 2: what a bad command line gets.
[[noreturn]] void Fail(const std::string& Message);

// The options of argv; anything it cannot take fails with its reason (Fail).
Options ParseArgs(int argc, char** argv);

} // namespace demo
