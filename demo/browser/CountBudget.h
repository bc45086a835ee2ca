// How long the browser lets the count of a result run on its own: past the budget the count stops and shows as
// "more than N", since an endless result (a recursive query without an end) would count for ever and headless
// never get to its snapshot or its printout. The user can ask for the exact count, which then runs unbounded.
#pragma once

#include <chrono>
#include <string>

#include "host/DB.h"

namespace demo {

// The budget of one result's count: the time from its first slice on (the keys may be listed by a worker of the
// dataset between the slices, so the slices' own time would not tell).
class TCountBudget {
public:
    // Seconds of counting before it stops; 0: no bound.
    explicit TCountBudget(double Seconds) : FBudget(std::chrono::duration<double>(Seconds)) {}

    // Whether the count may take another slice.
    bool Allows() const {
        return FLifted || FBudget.count() <= 0 || !FStarted || std::chrono::steady_clock::now() - FStart < FBudget;
    }
    // Before a slice: the first one starts the clock.
    void Begin() {
        if (FStarted) return;
        FStarted = true;
        FStart = std::chrono::steady_clock::now();
    }
    // The records counted so far, as the dataset reports them while it counts.
    void Counted(int Records) { FCounted = std::max(FCounted, Records); }
    // The user asks for the exact count: no bound for this result any more.
    void Lift() { FLifted = true; }
    // A new result (the query reopened in another order): its count starts with the whole budget.
    void Restart() {
        FStarted = false;
        FCounted = 0;
        FLifted = false;
    }
    // Whether DataSet's count was stopped by the budget before it finished.
    bool Stopped(host::TDataSet* DataSet) const;
    // The records DataSet is known to hold at least: those counted, or up to the current one.
    int AtLeast(host::TDataSet* DataSet) const;
    // DataSet's count in words: "1,000", "about 1,000" while counting, "more than 1,000" when stopped.
    std::string Text(host::TDataSet* DataSet) const;
    double Seconds() const { return FBudget.count(); }

private:
    std::chrono::duration<double> FBudget;
    std::chrono::steady_clock::time_point FStart{};
    bool FStarted = false;
    int FCounted = 0;
    bool FLifted = false;
};

} // namespace demo
