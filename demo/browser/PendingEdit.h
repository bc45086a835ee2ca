// The edit still pending when the demo ends or its window closes.
#pragma once

#include "host/DB.h"

namespace demo {

// Posts a record still being edited; a refusal raises the database's message.
void PostPendingEdit(host::TDataSet* DataSet);
// Posts it before the window closes, asking what to do when the database refuses; true when the window may close.
bool SettlePendingEdit(host::TDataSet* DataSet);

} // namespace demo
