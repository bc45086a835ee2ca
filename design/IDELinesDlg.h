// The string editor: a modal dialog for multi-line string properties, with a header mode that edits a title's
// header value one level ("|"-separated row) at a time; and the two property editors that open it.
#pragma once

#include <string>

#include "host/DesignIntf.h"
#include "host/Dialogs.h"
#include "host/Menus.h"
#include "host/StdCtrls.h"

namespace orv {

// The string list editor dialog of the design-time package: a multi-line editor for a TStrings property.
class TOrvStringEditor : public host::TForm {
public:
    HOST_CLASS_NAME(TOrvStringEditor)
    TOrvStringEditor(bool HeaderMode, const std::string& Value);

    // Values use a single carriage return (13) as their line break.
    void SetEditValue(const std::string& Value);
    std::string GetEditValue();
    bool GetHeaderMode() const { return FHeaderMode; }
    int GetRowIndex() const { return FRowIndex; }

    int HeaderRowCount() const;
    std::string GetHeaderRow(int Index) const;
    void PutHeaderRow(int Index, const std::string& Text);
    void GoToRow(int Index);
    // Source with every Pattern replaced by Replacement, left to right, replaced text never rescanned.
    static std::string ReplaceText(const std::string& Source, const std::string& Pattern,
                                   const std::string& Replacement);

    host::TPanel* Panel;
    host::TLabel* LinesLabel;
    host::TLabel* RowNoLabel;
    host::TMemo* Memo;
    host::TButton* PriorButton;
    host::TButton* NextButton;
    host::TButton* DeleteButton;
    host::TButton* OKButton;
    host::TButton* CancelButton;
    host::TOpenDialog* OpenDialog;
    host::TSaveDialog* SaveDialog;
    host::TPopupMenu* PopupMenu;
    host::TMenuItem* LoadMenuItem;
    host::TMenuItem* SaveMenuItem;

    void PriorClick(host::TObject* Sender);
    void NextClick(host::TObject* Sender);
    void DeleteClick(host::TObject* Sender);
    void MemoChange(host::TObject* Sender);
    void MemoKeyDown(host::TObject* Sender, host::WORD& Key, host::TShiftState Shift);
    void MemoKeyPress(host::TObject* Sender, host::TChar& Key);
    void LoadClick(host::TObject* Sender);
    void SaveClick(host::TObject* Sender);

private:
    // The memo's text with its line breaks as the values carry them.
    std::string MemoValue() const;
    void SetMemoValue(const std::string& Value);
    bool FHeaderMode = false;
    int FRowIndex = 0;
    std::string FValue;
};

// Plain mode: hints and captions.
class TOrvStringProperty : public host::TStringProperty {
public:
    using host::TStringProperty::TStringProperty;
    host::TPropertyAttributes GetAttributes() override;
    void Edit() override;

protected:
    virtual bool HeaderMode() const { return false; }
};

// Header mode: a title's Header and HeaderHint.
class TOrvHeaderProperty : public TOrvStringProperty {
public:
    using TOrvStringProperty::TOrvStringProperty;

protected:
    bool HeaderMode() const override { return true; }
};

} // namespace orv
