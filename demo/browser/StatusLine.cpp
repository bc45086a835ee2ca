// The browser's status line.
#include "StatusLine.h"

#include <algorithm>

#include "host/Forms.h"
#include "host/Graphics.h"
#include "host/Messages.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"

namespace demo {

namespace {
// The outer width, frame included; Paint fills the 218 pixels inside it.
constexpr int BarWidth = 220;
constexpr host::DWORD RepaintEveryMs = 50;
} // namespace

TStatusLine::TStatusLine(host::TComponent* AOwner) : host::TCustomControl(AOwner) {
    SetHeight(22);
    SetAlign(host::alBottom);
}

// While work runs the new text is only stored; the Invalidate in EndWork brings it up later.
void TStatusLine::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    if (!Working()) Invalidate();
}

// Label must not be empty, because an empty FWork is what marks the line as idle. The figures are
// stored before the time check, so Shown is up to date even when the painting is skipped.
void TStatusLine::ShowWork(const std::string& Label, int Done, int Total, bool Cancellable) {
    const bool Started = FWork.empty();
    FWork = Label;
    FDone = Done;
    FTotal = Total;
    FCancellable = Cancellable;
    const host::DWORD Now = host::Application->Now();
    // The first call of a piece of work always paints. The unsigned subtraction stays right when
    // the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    if (!Started && Now - FLastPaint < RepaintEveryMs) return;
    FLastPaint = Now;
    // Counts paints, not calls, so the moving block advances one step each time it is drawn.
    ++FPulse;
    // The work holds up the message loop: the line paints now rather than when the queue runs.
    if (HandleAllocated()) Repaint();
}

// Does nothing when no work runs, so it can be called more than once.
void TStatusLine::EndWork() {
    if (FWork.empty()) return;
    FWork.clear();
    Invalidate();
}

// Gives, for example, "Counting records: 12,000 of 50,000 (Esc stops it)"; with a Total of 0 the
// "of" part is left out.
std::string TStatusLine::Shown() const {
    if (FWork.empty()) return FText;
    std::string S = FWork + ": " + Grouped(FDone);
    if (FTotal > 0) S += " of " + Grouped(FTotal);
    if (FCancellable) S += " (Esc stops it)";
    return S;
}

void TStatusLine::Paint() {
    host::TCanvas* C = GetCanvas();
    const host::TRect R = GetClientRect();
    C->GetBrush()->SetColor(host::clBtnFace);
    C->FillRect(R);
    C->GetPen()->SetColor(host::clBtnShadow);
    C->MoveTo(R.Left, R.Top);
    C->LineTo(R.Right, R.Top);
    int X = R.Left + 6;
    if (!FWork.empty()) {
        // The bar: filled to Done of Total, or a block moving to and fro while the total is not known.
        const host::TRect Bar{X, R.Top + 5, X + BarWidth, R.Bottom - 4};
        C->GetBrush()->SetColor(host::clWindow);
        C->Rectangle(Bar.Left, Bar.Top, Bar.Right, Bar.Bottom);
        C->GetBrush()->SetColor(host::clHighlight);
        const int Inner = BarWidth - 2;
        if (FTotal > 0) {
            // 250 of 1000 fills 218 * 250 / 1000 = 54 pixels. The clamp keeps the fill inside the
            // frame when Done passes Total, and long long avoids an int overflow above 9,850,842
            // done.
            const int W = static_cast<int>(static_cast<long long>(Inner) * std::clamp(FDone, 0, FTotal) / FTotal);
            if (W > 0) C->FillRect({Bar.Left + 1, Bar.Top + 1, Bar.Left + 1 + W, Bar.Bottom - 1});
        } else {
            const int Block = Inner / 5, Span = Inner - Block;
            // Twenty steps make one trip there and back. Block is 43 and Span 175: step 3 puts the
            // block at 52, step 10 at 175, touching the right end, and step 15 at 87 on the way
            // back.
            const int Step = FPulse % (2 * 10), At = (Step < 10 ? Step : 20 - Step) * Span / 10;
            C->FillRect({Bar.Left + 1 + At, Bar.Top + 1, Bar.Left + 1 + At + Block, Bar.Bottom - 1});
        }
        X = Bar.Right + 8;
    }
    // A clear brush keeps the text from painting a box behind itself; the style goes back to solid
    // after the text is drawn.
    C->GetBrush()->SetStyle(host::bsClear);
    C->GetFont()->SetColor(host::clWindowText);
    const std::string S = Shown();
    C->TextOut(X, R.Top + (R.Height() - C->TextHeight(S)) / 2, S);
    C->GetBrush()->SetStyle(host::bsSolid);
}

std::string Grouped(long long N) {
    std::string Digits = std::to_string(N < 0 ? -N : N), Out;
    for (size_t I = 0; I < Digits.size(); ++I) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5. The sign is added at the end, so it does not count as
        // a digit.
        if (I > 0 && (Digits.size() - I) % 3 == 0) Out += ',';
        Out += Digits[I];
    }
    return (N < 0 ? "-" : "") + Out;
}

bool EscapePressed() {
    bool Escape = false;
    host::TMsg Msg{};
    // The loop goes on after an Escape, so no key press queued during the work is acted on later;
    // the filter leaves other kinds of message in the queue.
    while (host::PeekMessage(Msg, 0, host::WM_KEYDOWN, host::WM_KEYDOWN, host::PM_REMOVE))
        Escape = Escape || Msg.wParam == host::VK_ESCAPE;
    return Escape;
}

// The status line's resting text: where the current record is of how many, how the records are sorted.
std::string StatusText(host::TDataSet* DataSet, orv::TOrvCustomDBGrid* Grid, const TCountBudget& Budget) {
    if (!DataSet->GetActive()) return "Closed";
    std::string S;
    const bool Known = DataSet->GetRecordCountKnown();
    const int RecNo = DataSet->GetRecNo();
    if (DataSet->IsEmpty())
        S = "No records";
    else if (RecNo > 0)
        // "~": a record near the end, numbered from the estimate until the count reaches it.
        S = "Record " + std::string(DataSet->GetRecNoKnown() ? "" : "~") + Grouped(RecNo) + " of " +
            Budget.Text(DataSet);
    else
        S = "New record (" + Budget.Text(DataSet) + " records)";
    // A stopped count is tested first, since its total is not known either and would otherwise
    // read as still counting.
    if (Budget.Stopped(DataSet)) S += ", the count stopped (F7 counts all)";
    else if (!Known) S += ", counting";
    if (auto* Q = dynamic_cast<host::TSQLiteDataSet*>(DataSet); Q && Q->GetListingStopped())
        S += " (the listing was stopped: the records listed so far are shown)";
    // The grid's order in words: "city, balance descending".
    std::string Order;
    const std::string Fields = Grid->GetOrderFields();
    // Turns "city,balance DESC" into "city, balance descending". " DESC" counts only before a
    // comma or the end, so a longer word that starts the same way is copied as it stands.
    for (size_t I = 0; I < Fields.size(); ++I) {
        if (Fields[I] == ',') Order += ", ";
        else if (Fields.compare(I, 5, " DESC") == 0 && (I + 5 == Fields.size() || Fields[I + 5] == ',')) {
            Order += " descending";
            // Four here and one from the loop step over the five characters of " DESC".
            I += 4;
        } else Order += Fields[I];
    }
    S += Order.empty() ? "  |  unsorted" : "  |  sorted by " + Order;
    return S;
}

// The count for a line of stdout, in plain digits: "1000", "about 1000", "more than 1000".
std::string CountFigure(host::TDataSet* DataSet, const TCountBudget& Budget) {
    if (!DataSet->GetActive()) return "0";
    // An exact count wins over a stopped one; the estimate is used only when neither applies.
    if (DataSet->GetRecordCountKnown()) return std::to_string(DataSet->GetRecordCount());
    if (Budget.Stopped(DataSet)) return "more than " + std::to_string(Budget.AtLeast(DataSet));
    return "about " + std::to_string(DataSet->GetRecordCount());
}

const char* WorkLabel(host::TProgressKind Kind) {
    switch (Kind) {
    case host::pkCountRecords:
        return "Counting records";
    case host::pkSelectAll:
        return "Selecting all records";
    case host::pkInvertAll:
        return "Inverting the selection";
    // Kinds without a case of their own also get the range label.
    default:
        return "Selecting the range";
    }
}

} // namespace demo
