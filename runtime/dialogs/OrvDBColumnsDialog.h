// The columns dialog: a non-visual component that shows a modal form in which the user ticks the columns of a
// grid to show and puts them in order (dragging, Shift+Up/Down).
//
// Invariants:
//  1. The form exists only while TOrvDBColumnsDialog::Execute runs; it is freed, the grid gets dgAlwaysShowEditor
//     back and the saved form handlers are cleared also when a handler raises.
//  2. The grid changes only through SaveSettings: at OK and Apply, or at every tick and move with coAutoUpdate.
//     Cancel keeps what Apply already wrote.
//  3. Every list item's object is a column of the grid the form was given; frozen columns never move by drag.
#pragma once

#include <string>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "runtime/OrvDBGrids.h"

namespace orv {

enum TOrvDBColumnsOption {
    coAllowMoving,     // items can be reordered, and the order is written to the columns' Index
    coAutoUpdate,      // every change is applied at once; closing the window counts as OK
    coCancelButton,    // show Cancel
    coApplyButton,     // show Apply
    coHelpButton,      // show Help
    coMarkPrintedCols, // kept in the set for streams; the dialog does not read it
    coMarkVisibleCols, // the check marks show and set the columns' Visible
    coShowEmptyCols,   // list also columns without a field
    coShowFixedCols,   // list also the grid's frozen columns
    coShowHeaders      // prefix each caption with the title's header path
};
using TOrvDBColumnsOptions = host::TSet<TOrvDBColumnsOption>;
inline constexpr TOrvDBColumnsOptions OrvDBColumnsDefaultOptions =
    TOrvDBColumnsOptions::FromRaw(213); // AllowMoving, CancelButton, HelpButton, MarkVisibleCols, ShowEmptyCols

// The modal form, read from the form resource TORVDBCOLUMNSFORM when it is created.
class TOrvDBColumnsForm : public host::TForm {
public:
    HOST_CLASS_NAME(TOrvDBColumnsForm)
    explicit TOrvDBColumnsForm(host::TComponent* AOwner);

    // Adjusts the buttons, loads the list, shows the form modally and applies on OK; true for OK.
    virtual bool Execute();
    // Fills the list from the grid / writes the list into the grid's columns.
    virtual void LoadSettings();
    virtual void SaveSettings();
    // SaveSettings, then FOnApply(this).
    void ApplySettings();
    // ApplySettings when coAutoUpdate is set.
    void UpdateSettings();
    // Selects item Index (as current item) when it exists; other indexes are ignored.
    void SelectItem(int Index, bool Selected);

    // Handlers named in the form resource.
    void FormCreate(host::TObject* Sender);
    void FormClose(host::TObject* Sender, host::TCloseAction& Action);
    void FormConstrainedResize(host::TObject* Sender, int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
    void ColumnsListDragDrop(host::TObject* Sender, host::TObject* Source, int X, int Y);
    void ColumnsListDragOver(host::TObject* Sender, host::TObject* Source, int X, int Y, host::TDragState State,
                             bool& Accept);
    void ColumnsListKeyDown(host::TObject* Sender, host::WORD& Key, host::TShiftState Shift);
    void SettingsChanged(host::TObject* Sender);
    void ApplyButtonClick(host::TObject* Sender);
    void HelpButtonClick(host::TObject* Sender);

    // Components of the form resource.
    host::TPanel* FormPanel = nullptr;
    host::TPanel* ControlsPanel = nullptr;
    host::TGroupBox* ColumnsGroupBox = nullptr;
    host::TCheckListBox* ColumnsList = nullptr;
    host::TPanel* CustomPanel = nullptr;
    host::TPanel* ButtonsPanel = nullptr;
    host::TButton* OKButton = nullptr;
    host::TButton* CancelButton = nullptr;
    host::TButton* ApplyButton = nullptr;
    host::TButton* HelpButton = nullptr;

    // Set by the dialog before Execute.
    TOrvDBGrid* FDBGrid = nullptr;
    int FDefaultCount = 20;
    int FDefaultWidth = 0;
    int FMinimumCount = 4;
    int FMinimumWidth = 0;
    TOrvDBColumnsOptions FOptions = OrvDBColumnsDefaultOptions;
    host::TNotifyEvent FOnApply;

private:
    // Connects a handler named in the form resource; EReadError for a name the form has no handler of.
    void BindHandler(host::TPersistent* Instance, const std::string& Prop, const std::string& Method);
    // Hides the buttons the options leave out and closes up the rest; sets the list's drag mode.
    void AdjustButtons();
    void MoveCurrentItem(int Target);
    TOrvColumn* ItemColumn(int Index) const;
};

// The columns dialog: lets the user show, hide and reorder a grid's columns.
class TOrvDBColumnsDialog : public host::TComponent {
public:
    HOST_CLASS_NAME(TOrvDBColumnsDialog)
    explicit TOrvDBColumnsDialog(host::TComponent* AOwner);
    ~TOrvDBColumnsDialog() override;

    // Shows the dialog for DBGrid modally; true when the user closed it with OK. EInvalidOperation when it
    // already shows.
    virtual bool Execute();

    host::TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    // bsNone or bsSingle (the check list's frame); other values raise EInvalidArgument.
    void SetBorderStyle(host::TBorderStyle Value);
    // The three texts read the virtual defaults while they are not set, so a descendant's defaults (a
    // translation) apply; the constructor cannot ask for them.
    std::string GetButtonsTitles() const { return FButtonsTitles.empty() ? DefaultButtonsTitles() : FButtonsTitles; }
    void SetButtonsTitles(const std::string& Value);
    bool IsButtonsTitlesStored() const { return GetButtonsTitles() != DefaultButtonsTitles(); }
    std::string GetColumnsTitle() const { return FColumnsTitle.empty() ? DefaultColumnsTitle() : FColumnsTitle; }
    void SetColumnsTitle(const std::string& Value);
    bool IsColumnsTitleStored() const { return GetColumnsTitle() != DefaultColumnsTitle(); }
    std::string GetTitle() const { return FTitle.empty() ? DefaultTitle() : FTitle; }
    void SetTitle(const std::string& Value);
    bool IsTitleStored() const { return GetTitle() != DefaultTitle(); }
    TOrvDBGrid* GetDBGrid() const { return FDBGrid; }
    void SetDBGrid(TOrvDBGrid* Value);
    int GetDefaultCount() const { return FDefaultCount; }
    void SetDefaultCount(int Value);
    int GetDefaultWidth() const { return FDefaultWidth; }
    void SetDefaultWidth(int Value);
    int GetMinimumCount() const { return FMinimumCount; }
    void SetMinimumCount(int Value);
    int GetMinimumWidth() const { return FMinimumWidth; }
    void SetMinimumWidth(int Value);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    TOrvDBColumnsOptions GetOptions() const { return FOptions; }
    // Unknown bits are dropped; with coAutoUpdate, coCancelButton and coApplyButton are dropped too.
    void SetOptions(TOrvDBColumnsOptions Value);

    host::TNotifyEvent OnApply;
    host::TNotifyEvent OnClose;
    host::TNotifyEvent OnCreate;
    host::TNotifyEvent OnShow;

protected:
    virtual TOrvDBColumnsForm* CreateForm();
    virtual std::string DefaultButtonsTitles() const { return "OK;Cancel;&Apply;&Help"; }
    virtual std::string DefaultColumnsTitle() const { return " &Visible Columns "; }
    virtual std::string DefaultTitle() const { return "Show Columns"; }
    virtual void DoApply(host::TObject* Sender);
    virtual void DoClose(host::TObject* Sender, host::TCloseAction& Action);
    virtual void DoCreate(host::TObject* Sender);
    virtual void DoShow(host::TObject* Sender);
    void Notification(host::TComponent* AComponent, host::TOperation Operation) override;

private:
    host::TBorderStyle FBorderStyle = host::bsSingle;
    std::string FButtonsTitles; // empty: the default text
    std::string FColumnsTitle;
    std::string FTitle;
    TOrvDBGrid* FDBGrid = nullptr;
    int FDefaultCount = 20;
    int FDefaultWidth = 0;
    int FMinimumCount = 4;
    int FMinimumWidth = 0;
    int FHelpContext = 0;
    TOrvDBColumnsOptions FOptions = OrvDBColumnsDefaultOptions;
    host::TCloseEvent FFormClose; // the form's own handlers, kept while Execute runs
    host::TNotifyEvent FFormShow;
    TOrvDBColumnsForm* FForm = nullptr; // the form Execute shows, nil otherwise
};

} // namespace orv
