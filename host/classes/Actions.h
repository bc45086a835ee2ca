// TBasicAction: a command a control or a menu item may run on a target it chooses (a dataset action runs on the
// data source of the control that has the focus). The action decides which targets it handles; the target's
// owner asks it through HandlesTarget and then runs it with ExecuteTarget, or brings its state up to date with
// UpdateTarget.
#pragma once

#include "host/classes/Persistent.h"

namespace host {

// The base of actions: something to run, with the controls that show it.
class TBasicAction : public TComponent {
public:
    HOST_CLASS_NAME(TBasicAction)
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

    // Whether this action works on Target; false at the base.
    virtual bool HandlesTarget(TObject* Target);
    // Runs the action on Target (one that HandlesTarget accepted); the base does nothing.
    virtual void ExecuteTarget(TObject* Target);
    // Brings the action's state (enabled, checked) in line with Target; the base does nothing.
    virtual void UpdateTarget(TObject* Target);
};

} // namespace host
