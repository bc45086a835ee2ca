// --print: the records as the grid's cells show them.
#include "PrintRecords.h"

#include <cstdio>
#include <string>
#include <vector>

namespace demo {

namespace {

// One value of a tab-separated line: a backslash, tab, line feed or carriage return inside it is written as \\,
// \t, \n or \r, so that every record stays one line of as many values as the header has.
std::string TabSeparatedValue(const std::string& Text) {
    std::string Out;
    for (char C : Text) {
        switch (C) {
        case '\\': Out += "\\\\"; break;
        case '\t': Out += "\\t"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        default: Out += C;
        }
    }
    return Out;
}

} // namespace

// The records as the grid shows them: one line per record with the text of each showing column's cell (a memo's
// text, a code's pick text), tab-separated under a line of the columns' field names; the position is kept.
// Limit: the records to write at most (-1: all).
void PrintRecords(orv::TOrvCustomDBGrid* Grid, host::TDataSet* DataSet, int Limit) {
    std::vector<orv::TOrvColumn*> Shown;
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        if (orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I); C->GetShowing()) Shown.push_back(C);
    auto Line = [&](auto Text) {
        std::string Out;
        for (size_t I = 0; I < Shown.size(); ++I)
            Out += (I ? "\t" : "") + TabSeparatedValue(Text(Shown[I]));
        std::printf("%s\n", Out.c_str());
    };
    Line([](orv::TOrvColumn* C) { return C->GetFieldName(); });
    const host::TBookmark Here = DataSet->GetBookmark();
    DataSet->DisableControls();
    try {
        int Written = 0;
        for (DataSet->First(); !DataSet->GetEOF() && Written != Limit; DataSet->Next(), ++Written)
            Line([Grid](orv::TOrvColumn* C) { return Grid->CellDisplayText(C); });
        if (!Here.empty() && DataSet->BookmarkValid(Here)) DataSet->SetBookmark(Here);
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    // Not from a guard: enabling repaints and may raise, which a destructor must not.
    DataSet->EnableControls();
}

} // namespace demo
