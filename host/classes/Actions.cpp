// TBasicAction: the defaults of an action that knows no target.
#include "host/classes/Actions.h"

namespace host {

bool TBasicAction::HandlesTarget(TObject*) {
    return false;
}

void TBasicAction::ExecuteTarget(TObject*) {}

void TBasicAction::UpdateTarget(TObject*) {}

} // namespace host
