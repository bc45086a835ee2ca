// Message dialogs and the file dialogs: modal forms of the host's look, answered through Application->OnModalShow
// in tests and scripts.
#pragma once

#include <string>

#include "host/Forms.h"

namespace host {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};

// A modal form with the message, an icon letter for the type and one button per member of Buttons (in the order of
// TMsgDlgBtn); returns the modal result of the button pressed (mrCancel when closed otherwise). The form's name
// is "MessageDlg" and each button's name is the button's kind without "mb" ("OK", "Cancel", "Yes"...).
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// The form MessageDlg shows, built but not shown (the caller frees it).
TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
void ShowMessage(const std::string& Msg);

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
                   ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
                   ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofEnableSizing };
using TOpenOptions = TSet<TOpenOption>;

// A file dialog: a modal form with a path edit and OK/Cancel. Execute returns true with FileName set on OK; the
// checks of Options (file or path must exist, overwrite prompt) run before it closes.
class TOpenDialog : public TComponent {
public:
    HOST_CLASS_NAME(TOpenDialog)
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
    virtual bool Execute();
    std::string GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    std::string GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
    std::string GetFilter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    std::string GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    std::string GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::string& Value) { FInitialDir = Value; }

protected:
    virtual bool IsSave() const { return false; }
    std::string FFileName, FDefaultExt, FFilter, FTitle, FInitialDir;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

// The file dialog that asks where to save a file.
class TSaveDialog : public TOpenDialog {
public:
    HOST_CLASS_NAME(TSaveDialog)
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};

} // namespace host
