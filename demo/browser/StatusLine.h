// The browser's status line: where the current record is and how the records are sorted, or, while long work runs,
// what it is doing with a bar of how far it has got and whether Esc stops it.
#pragma once

#include <string>

#include "host/Controls.h"
#include "CountBudget.h"
#include "host/DB.h"

namespace orv {
class TOrvCustomDBGrid;
}

namespace demo {

class TStatusLine : public host::TCustomControl {
public:
    explicit TStatusLine(host::TComponent* AOwner);

    // The resting text (record and order), shown whenever no work runs.
    void SetText(const std::string& Value);
    const std::string& GetText() const { return FText; }
    // Long work: Label and Done of Total (Total 0: how far is not known, the bar runs to and fro); repainted at
    // once, at most every few tens of milliseconds, since the work holds up the message loop. Cancellable adds
    // "Esc stops it".
    void ShowWork(const std::string& Label, int Done, int Total, bool Cancellable);
    void EndWork();
    bool Working() const { return !FWork.empty(); }
    // What the line shows now, as text (the work's label and figures, or the resting text).
    std::string Shown() const;

protected:
    void Paint() override;

private:
    std::string FText;
    std::string FWork;
    int FDone = 0, FTotal = 0;
    bool FCancellable = false;
    host::DWORD FLastPaint = 0;
    int FPulse = 0;
};

// Thousands grouped with commas: 10000000 -> "10,000,000".
std::string Grouped(long long N);
// An Esc press waiting in the input queue (taken from it, with the other key presses queued during the work).
bool EscapePressed();
// The line's resting text: where the current record of DataSet is of how many, and Grid's order in words.
// Budget tells whether the count stopped short.
std::string StatusText(host::TDataSet* DataSet, orv::TOrvCustomDBGrid* Grid, const TCountBudget& Budget);
// The count for a line of stdout, in plain digits: "1000", "about 1000", "more than 1000".
std::string CountFigure(host::TDataSet* DataSet, const TCountBudget& Budget);
// What long work of this kind is called on the line.
const char* WorkLabel(host::TProgressKind Kind);

} // namespace demo
