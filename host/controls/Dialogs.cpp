// Message dialogs and file dialogs as modal host forms.
#include "host/Dialogs.h"

#include <filesystem>

#include "host/StdCtrls.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/Gdi.h"

namespace host {

namespace {
// Builds message boxes and file prompts as ordinary forms run modally. The Kinds table drives the
// message box: CreateMessageDialog walks it once to count the requested buttons and again to
// create them, and MessageDlg shows the form, returns its modal result and frees it.
// TOpenDialog::Execute builds its own form, and its OK handler checks the typed name before it
// lets the form close, calling MessageDlg when a file would be overwritten.
struct ButtonKind {
    TMsgDlgBtn Btn;
    const char* Name;
    const char* Caption;
    TModalResult Result;
};
// Row order matters: it sets the left-to-right order of the buttons and which one becomes the
// default. Help carries mrNone, so clicking it leaves the dialog open.
constexpr ButtonKind Kinds[] = {
    {mbYes, "Yes", "&Yes", mrYes},         {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},              {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "&Abort", mrAbort}, {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore}, {mbAll, "All", "&All", mrAll},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll}, {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {mbHelp, "Help", "&Help", mrNone},
};
// Indexed directly by TMsgDlgType, so the order must follow that enum.
const char* Captions[] = {"Warning", "Error", "Information", "Confirm", ""};
} // namespace

TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    auto* F = new TForm(Application);
    // Frees the half-built form if a later step throws; after a normal return the caller owns it.
    TFailureGuard freeOnFailure([F] { delete F; });
    F->SetName("MessageDlg");
    F->SetCaption(DlgType == mtCustom ? Application->GetTitle() : Captions[DlgType]);
    F->SetFormBorderStyle(bsDialog);
    F->SetPosition(poScreenCenter);
    auto* L = new TLabel(F);
    L->SetName("Message");
    L->SetParent(F);
    L->SetCaption(Msg);
    L->SetLeft(16);
    L->SetTop(16);
    int n = 0;
    for (auto& k : Kinds)
        if (Buttons.Contains(k.Btn)) ++n;
    int bw = 75, gap = 8;
    // Two buttons need 2 * 75 + 8 + 32 = 190 pixels, so a label 100 wide (132 with margins) gives
    // a width of 190 and the first button starts at 16. The label is measured after its caption is
    // set.
    int width = std::max(L->GetWidth() + 32, n * bw + (n - 1) * gap + 32);
    int top = L->GetTop() + L->GetHeight() + 16;
    F->SetClientWidth(width);
    F->SetClientHeight(top + 25 + 12);
    int x = (width - (n * bw + (n - 1) * gap)) / 2;
    bool defaultSet = false;
    for (auto& k : Kinds) {
        if (!Buttons.Contains(k.Btn)) continue;
        auto* B = new TButton(F);
        B->SetName(k.Name);
        B->SetParent(F);
        B->SetCaption(k.Caption);
        B->SetModalResult(k.Result);
        B->SetBounds(x, top, bw, 25);
        // The first requested button in table order becomes the default, whatever order the caller
        // listed them in.
        if (!defaultSet) {
            B->SetDefault(true);
            defaultSet = true;
        }
        // No takes the cancel role only when there is no Cancel button, so two buttons never
        // compete for it.
        if (k.Btn == mbCancel || (k.Btn == mbNo && !Buttons.Contains(mbCancel))) B->SetCancel(true);
        x += bw + gap;
    }
    return F;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    TForm* F = CreateMessageDialog(Msg, DlgType, Buttons);
    TScopeGuard freeForm([F] { delete F; });
    F->SetHelpContext(HelpCtx);
    return F->ShowModal();
}

void ShowMessage(const std::string& Msg) { MessageDlg(Msg, mtCustom, {mbOK}, 0); }

bool TOpenDialog::Execute() {
    auto* F = new TForm(Application);
    TScopeGuard freeForm([F] { delete F; });
    F->SetName(IsSave() ? "SaveDialog" : "OpenDialog");
    F->SetCaption(FTitle.empty() ? (IsSave() ? "Save As" : "Open") : FTitle);
    F->SetPosition(poScreenCenter);
    F->SetClientWidth(360);
    F->SetClientHeight(80);
    auto* E = new TEdit(F);
    E->SetName("FileName");
    E->SetParent(F);
    E->SetBounds(12, 12, 336, 21);
    std::string initial = FFileName;
    // The trailing slash lets the user type a bare file name after the folder.
    if (initial.empty() && !FInitialDir.empty()) initial = FInitialDir + "/";
    E->SetText(initial);
    auto* OK = new TButton(F);
    OK->SetName("OK");
    OK->SetParent(F);
    OK->SetCaption(IsSave() ? "&Save" : "&Open");
    OK->SetDefault(true);
    OK->SetBounds(192, 44, 75, 25);
    auto* Cancel = new TButton(F);
    Cancel->SetName("Cancel");
    Cancel->SetParent(F);
    Cancel->SetCaption("Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetBounds(273, 44, 75, 25);
    // OK has no modal result of its own, so each early return here keeps the dialog open. The
    // captured pointers stay valid because the form lives only within this call.
    OK->OnClick = [this, F, E](TObject*) {
        namespace fs = std::filesystem;
        std::string name = E->GetText();
        if (name.empty()) return;
        fs::path p(name);
        // The extension is added before the checks, so they test the same path that is stored:
        // "report" with "txt" becomes "report.txt", while "report.doc" is kept.
        if (!FDefaultExt.empty() && p.extension().empty()) p += "." + FDefaultExt;
        std::error_code ec;
        // The error_code overload does not throw; a failed lookup counts as a missing file.
        if (FOptions.Contains(ofFileMustExist) && !fs::exists(p, ec)) return;
        if (FOptions.Contains(ofPathMustExist) && p.has_parent_path() && !fs::exists(p.parent_path(), ec)) return;
        if (IsSave() && FOptions.Contains(ofOverwritePrompt) && fs::exists(p, ec) &&
            MessageDlg(p.string() + " already exists.\nDo you want to replace it?", mtConfirmation, {mbYes, mbNo}, 0) !=
                mrYes)
            return;
        FFileName = p.string();
        F->SetModalResult(mrOk);
    };
    return F->ShowModal() == mrOk;
}

} // namespace host
