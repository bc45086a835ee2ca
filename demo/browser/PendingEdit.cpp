// The edit still pending at the end.
#include "PendingEdit.h"

#include <string>
#include <utility>

#include "host/Dialogs.h"
#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/classes/ScopeGuard.h"

namespace demo {

// Leaves the dataset browsing: a record still being edited is posted (the grid first writes what its editor
// holds). A refusal raises the database's message.
void PostPendingEdit(host::TDataSet* DataSet) {
    if (!DataSet->GetActive()) return;
    try {
        DataSet->CheckBrowseMode();
    } catch (const std::exception& E) {
        throw host::Exception(std::string("the edited record was not saved: ") + E.what());
    }
}

// Before the window closes: a pending edit is posted, and when the database refuses it the user chooses to post
// it again, discard it, or go back to it (the window stays). True when the window may close.
bool SettlePendingEdit(host::TDataSet* DataSet) {
    for (;;) {
        try {
            PostPendingEdit(DataSet);
            return true;
        } catch (const std::exception& E) {
            host::TForm* Box = host::CreateMessageDialog(
                std::string(E.what()) + "\n\nPost it again, discard the edit, or go back to it?", host::mtWarning,
                {host::mbYes, host::mbNo, host::mbCancel});
            host::TScopeGuard FreeBox([Box] { delete Box; });
            Box->SetCaption(host::Application->GetTitle());
            for (auto [Name, Caption] : {std::pair{"Yes", "&Post again"}, {"No", "&Discard"}, {"Cancel", "Go &back"}})
                if (auto* B = dynamic_cast<host::TButton*>(Box->FindComponent(Name))) B->SetCaption(Caption);
            const int Answer = Box->ShowModal();
            if (Answer == host::mrYes) continue;
            if (Answer != host::mrNo) return false;
            DataSet->Cancel();
            return true;
        }
    }
}

} // namespace demo
