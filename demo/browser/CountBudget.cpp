// The count's budget and how a count shows in words.
#include "CountBudget.h"

#include <algorithm>

#include "StatusLine.h"

namespace demo {

// A count that finished is never stopped, however late it finished, and neither is that of a
// closed dataset.
bool TCountBudget::Stopped(host::TDataSet* DataSet) const {
    return DataSet->GetActive() && !DataSet->GetRecordCountKnown() && !Allows();
}

// Either number can be ahead: with 500 counted and record 800 current, the result is 800.
int TCountBudget::AtLeast(host::TDataSet* DataSet) const {
    return std::max(FCounted, DataSet->GetRecNo());
}

std::string TCountBudget::Text(host::TDataSet* DataSet) const {
    if (DataSet->GetRecordCountKnown()) return Grouped(DataSet->GetRecordCount());
    if (Stopped(DataSet)) return "more than " + Grouped(AtLeast(DataSet));
    return "about " + Grouped(DataSet->GetRecordCount());
}

} // namespace demo
