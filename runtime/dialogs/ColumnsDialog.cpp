// The columns dialog component: its properties and Execute, which runs the form for the linked grid.
#include <algorithm>
#include <memory>

#include "host/classes/ScopeGuard.h"
#include "runtime/columns/ColumnSupport_p.h"
#include "runtime/dialogs/OrvDBColumnsDialog.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

using host::TObject;

namespace {
// Cuts S at the first ";" and returns the part before it; without a ";" the piece is empty and S stays whole, so
// that the last caption (Help) gets what is left: "A;B" titles OK "A" and Help "B".
std::string TakePiece(std::string& S) {
    const size_t P = S.find(';');
    if (P == std::string::npos) return std::string();
    std::string Piece = S.substr(0, P);
    S.erase(0, P + 1);
    return Piece;
}
} // namespace

TOrvDBColumnsDialog::TOrvDBColumnsDialog(host::TComponent* AOwner)
    : host::TComponent(AOwner) {}

TOrvDBColumnsDialog::~TOrvDBColumnsDialog() {
    SetDBGrid(nullptr);
}

void TOrvDBColumnsDialog::SetBorderStyle(host::TBorderStyle Value) {
    if (Value != host::bsNone && Value != host::bsSingle)
        throw host::EInvalidArgument("Columns dialog: the list's border style must be bsNone or bsSingle");
    FBorderStyle = Value;
}

void TOrvDBColumnsDialog::SetButtonsTitles(const std::string& Value) {
    FButtonsTitles = Value;
}

void TOrvDBColumnsDialog::SetColumnsTitle(const std::string& Value) {
    FColumnsTitle = Value;
}

void TOrvDBColumnsDialog::SetTitle(const std::string& Value) {
    FTitle = Value;
}

void TOrvDBColumnsDialog::SetDBGrid(TOrvDBGrid* Value) {
    if (Value == FDBGrid) return;
    if (FDBGrid != nullptr) FDBGrid->RemoveFreeNotification(this);
    FDBGrid = Value;
    if (FDBGrid != nullptr) FDBGrid->FreeNotification(this);
}

void TOrvDBColumnsDialog::Notification(host::TComponent* AComponent, host::TOperation Operation) {
    host::TComponent::Notification(AComponent, Operation);
    if (Operation == host::opRemove && AComponent == FDBGrid) {
        FDBGrid = nullptr;
        // A showing form lets go of the grid too: its list items are the grid's columns.
        if (FForm != nullptr) {
            FForm->FDBGrid = nullptr;
            FForm->ColumnsList->Clear();
        }
    }
}

void TOrvDBColumnsDialog::SetDefaultCount(int Value) {
    FDefaultCount = std::max(FMinimumCount, Value);
}

void TOrvDBColumnsDialog::SetDefaultWidth(int Value) {
    FDefaultWidth = Value == 0 ? 0 : std::max(FMinimumWidth, Value);
}

void TOrvDBColumnsDialog::SetMinimumCount(int Value) {
    FMinimumCount = std::min(std::max(4, Value), FDefaultCount);
}

void TOrvDBColumnsDialog::SetMinimumWidth(int Value) {
    FMinimumWidth = std::max(0, Value);
    if (FDefaultWidth != 0) FMinimumWidth = std::min(FMinimumWidth, FDefaultWidth);
}

void TOrvDBColumnsDialog::SetOptions(TOrvDBColumnsOptions Value) {
    // Bits past the last option (a newer or damaged stream) mean nothing here and are dropped.
    Value = TOrvDBColumnsOptions::FromRaw(Value.Raw() & ((1u << (coShowHeaders + 1)) - 1));
    // Automatic update leaves nothing to cancel or apply.
    if (Value.Contains(coAutoUpdate)) Value.Exclude(coCancelButton).Exclude(coApplyButton);
    FOptions = Value;
}

TOrvDBColumnsForm* TOrvDBColumnsDialog::CreateForm() {
    return new TOrvDBColumnsForm(host::Application);
}

void TOrvDBColumnsDialog::DoApply(TObject* Sender) {
    if (OnApply) OnApply(Sender);
}

void TOrvDBColumnsDialog::DoClose(TObject* Sender, host::TCloseAction& Action) {
    if (OnClose) OnClose(Sender);
    if (FFormClose) FFormClose(Sender, Action);
}

void TOrvDBColumnsDialog::DoCreate(TObject* Sender) {
    if (OnCreate) OnCreate(Sender);
}

void TOrvDBColumnsDialog::DoShow(TObject* Sender) {
    if (OnShow) OnShow(Sender);
    if (FFormShow) FFormShow(Sender);
}

bool TOrvDBColumnsDialog::Execute() {
    // One form at a time: the saved form handlers belong to it.
    if (FForm != nullptr) throw host::EInvalidOperation("Columns dialog '" + GetName() + "' is already showing");
    std::unique_ptr<TOrvDBColumnsForm> Form(CreateForm());
    FForm = Form.get();
    // The grid's editor stays hidden while the dialog runs; whatever happens, the option comes back and the
    // form's own handlers are forgotten before the form goes.
    host::TScopeGuard ForgetForm([this] {
        FFormClose = nullptr;
        FFormShow = nullptr;
        FForm = nullptr;
    });
    bool RestoreEditor = false;
    TOrvDBGrid* Grid = FDBGrid;
    auto RestoreOption = [&] {
        if (RestoreEditor && Grid == FDBGrid && Grid != nullptr)
            Grid->SetOptions(Grid->GetOptions().Include(dgAlwaysShowEditor));
    };
    bool Result = false;
    {
        auto RestoreOnFailure = host::CloseOnFailure(RestoreOption);
        Form->SetCaption(GetTitle());
        Form->FDBGrid = FDBGrid;
        Form->FOptions = FOptions;
        Form->SetHelpContext(FHelpContext);
        Form->ColumnsGroupBox->SetCaption(GetColumnsTitle());
        Form->ColumnsList->SetBorderStyle(FBorderStyle);
        std::string Titles = GetButtonsTitles();
        Form->OKButton->SetCaption(TakePiece(Titles));
        Form->CancelButton->SetCaption(TakePiece(Titles));
        Form->ApplyButton->SetCaption(TakePiece(Titles));
        Form->HelpButton->SetCaption(Titles);
        Form->FDefaultCount = FDefaultCount;
        Form->FDefaultWidth = FDefaultWidth;
        Form->FMinimumCount = FMinimumCount;
        Form->FMinimumWidth = FMinimumWidth;
        Form->FOnApply = [this](TObject* Sender) { DoApply(Sender); };
        FFormClose = Form->OnClose;
        Form->OnClose = [this](TObject* Sender, host::TCloseAction& Action) { DoClose(Sender, Action); };
        FFormShow = Form->OnShow;
        Form->OnShow = [this](TObject* Sender) { DoShow(Sender); };
        if (Grid != nullptr && Grid->GetOptions().Contains(dgAlwaysShowEditor)) {
            RestoreEditor = true;
            Grid->SetOptions(Grid->GetOptions().Exclude(dgAlwaysShowEditor));
        }
        if (Grid != nullptr) Grid->SetEditorMode(false);
        DoCreate(Form.get());
        Result = Form->Execute();
    }
    RestoreOption();
    return Result;
}

} // namespace orv
