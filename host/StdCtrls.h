// Standard controls the dialogs and editors are built from: edit, memo, label, button, check box, list box, check
// list box, panel, group box. They are drawn by the host (flat classic look) and take mouse and keys as the
// window system's own controls do.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/Forms.h"

namespace host {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// ---- Edit and memo ---------------------------------------------------------------------------------------------
// Text editing on code points: caret, selection (Shift + arrows/Home/End, mouse drag, double click = all),
// Backspace/Delete, Ctrl+C/X/V/A, clipboard through the backend, MaxLength (in characters), ReadOnly.
// SelStart/SelLength count characters (code points), not bytes.
class TCustomEdit : public TWinControl {
public:
    HOST_CLASS_NAME(TCustomEdit)
    explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;

    void SetText(const std::string& Value) { TControl::SetText(Value); }
    int GetSelStart() const;
    void SetSelStart(int Value);
    int GetSelLength() const;
    void SetSelLength(int Value);
    std::string GetSelText() const;
    // Replaces the selection with Value (caret after it).
    void SetSelText(const std::string& Value);
    void SelectAll();
    void ClearSelection();
    void Clear();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int GetMaxLength() const { return FMaxLength; }
    // 0 = no limit; a limit shorter than the text keeps the text.
    void SetMaxLength(int Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    int GetLength() const;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    virtual void Change();
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(TChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void DoEnter() override;
    void PaintWindow(TCanvas* DC) override;
    void WndProc(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;

    // Character index of the caret position nearest to client point P.
    int CharFromPos(const TPoint& P);
    // Client position of the caret before character Index.
    TPoint PosFromChar(int Index);
    void MoveCaret(int NewPos, bool Extend);
    void InsertText(const std::string& S);
    void DeleteRange(int From, int To);
    void ScrollCaretIntoView();
    // Line geometry (a single line for an edit).
    virtual bool IsMultiLine() const { return false; }
    void LineOf(int Index, int& Line, int& Col) const;
    int IndexOf(int Line, int Col) const;
    int LineCount() const;
    int LineHeight();
    TRect TextRect() const;

    std::vector<TChar> FChars; // the text as code points (kept in step with FText)
    int FSelStart = 0;         // anchor
    int FCaret = 0;            // active end
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FModified = false;
    bool FAutoSelect = true;
    bool FHideSelection = true;
    TEditCharCase FCharCase = ecNormal;
    int FScrollX = 0;
    int FScrollY = 0; // first line shown
    bool FSelecting = false;
    bool FInternalChange = false;

private:
    // Where the caret was last measured: its index, line, column and the width of its line's text before it, in
    // the font measured with. An insertion at the caret moves it on by the width of what was inserted, so typing
    // into a long line costs the typed text only, not a measure of the whole line per key.
    struct TCaretSpot {
        int Index = -1; // -1: not measured
        int Line = 0, Col = 0, X = 0;
        TFontHandle Font;
    };
    TCaretSpot FCaretSpot;
    // Whether FText is the UTF-8 of FChars byte for byte (false after a text with ill-formed bytes was set), so
    // that an edit can splice FText instead of encoding every character again.
    bool FTextInStep = true;
    // The caret's line, column and x (the line's text width before it), from FCaretSpot when it still holds.
    void CaretSpot(int& Line, int& Col, int& X);
    // Byte offset in FText of character Index (FTextInStep holds).
    size_t ByteOffset(int Index) const;
    int CharWidth(TChar C) const;
};

class TEdit : public TCustomEdit {
public:
    HOST_CLASS_NAME(TEdit)
    using TCustomEdit::TCustomEdit;
};

// A multi-line edit whose Lines mirror Text (lines separated by line breaks).
class TCustomMemo : public TCustomEdit {
public:
    HOST_CLASS_NAME(TCustomMemo)
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;
    TStrings* GetLines() const;
    void SetLines(TStrings* Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    // Caret line and column (0-based).
    TPoint GetCaretPos() const;

protected:
    bool IsMultiLine() const override { return true; }
    void Change() override;
    void CreateParams(TCreateParams& Params) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMVScroll(TMessage& Message) override;
    void KeyPress(TChar& Key) override;
    void UpdateScrollBars();
    void LinesChanged(TObject* Sender);

    std::unique_ptr<TStringList> FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
    bool FSyncing = false;
};

class TMemo : public TCustomMemo {
public:
    HOST_CLASS_NAME(TMemo)
    using TCustomMemo::TCustomMemo;
};

// ---- Label -------------------------------------------------------------------------------------------------------
enum TTextLayout { tlTop, tlCenter, tlBottom };

// The base of labels: text drawn on the parent, with alignment, layout and word wrap.
class TCustomLabel : public TGraphicControl {
public:
    HOST_CLASS_NAME(TCustomLabel)
    explicit TCustomLabel(TComponent* AOwner);
    // Caption '&x' underlines x and focuses FocusControl on Alt+x (unless ShowAccelChar is off).
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void AdjustBounds();
    TWinControl* FFocusControl = nullptr;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    TTextLayout FLayout = tlTop;
    bool FShowAccelChar = true;
};

class TLabel : public TCustomLabel {
public:
    HOST_CLASS_NAME(TLabel)
    using TCustomLabel::TCustomLabel;
};

// ---- Buttons -----------------------------------------------------------------------------------------------------
// A push button: Space or a click fires Click; Enter clicks the focused button or the form's Default button, Esc
// the Cancel button; Click sets the parent form's ModalResult to the button's ModalResult when that is not mrNone.
class TButton : public TWinControl {
public:
    HOST_CLASS_NAME(TButton)
    explicit TButton(TComponent* AOwner);
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    void Click() override;

protected:
    void PaintWindow(TCanvas* DC) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
    bool FPressed = false;
    bool FMouseInside = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box with its caption.
class TCheckBox : public TWinControl {
public:
    HOST_CLASS_NAME(TCheckBox)
    explicit TCheckBox(TComponent* AOwner);
    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // Toggles to the next state and fires OnClick.
    void Toggle();

protected:
    void PaintWindow(TCanvas* DC) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyPress(TChar& Key) override;
    void WMGetDlgCode(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

// ---- List boxes -------------------------------------------------------------------------------------------------
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TOwnerDrawStateFlag { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault };
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;

// Items with objects; a current item (ItemIndex); optional multi-select (Selected); arrows, Page keys,
// Home/End and typed characters (incremental search of the first letter) move the current item; the list scrolls
// with its vertical scroll bar. Item rectangles are ItemHeight tall from TopIndex on.
class TCustomListBox : public TWinControl {
public:
    HOST_CLASS_NAME(TCustomListBox)
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;
    TStrings* GetItems() const;
    void SetItems(TStrings* Value);
    int Count() const;
    // -1 = none; out-of-range values select nothing (-1), as the list control does.
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    bool GetSelected(int Index) const;
    void SetSelected(int Index, bool Value);
    int GetSelCount() const;
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
    int GetItemHeight() const;
    void SetItemHeight(int Value);
    int GetTopIndex() const { return FTopIndex; }
    void SetTopIndex(int Value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle Value) { FStyle = Value; Invalidate(); }
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }
    // The item under client point Pos; with Existing, -1 past the last item, else the index past the end.
    int ItemAtPos(const TPoint& Pos, bool Existing) const;
    TRect ItemRect(int Index) const;
    void Clear();
    void ClearSelection();
    void SelectAll();
    // Number of whole items the client area shows.
    int VisibleItemCount() const;

    TDrawItemEvent OnDrawItem;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void PaintWindow(TCanvas* DC) override;
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(TChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMVScroll(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    friend class TListBoxStrings;
    // The list changed (items added, removed, moved): keeps ItemIndex and TopIndex in range and repaints.
    virtual void ItemsChanged();
    void UpdateScrollBar();
    void MakeVisible(int Index);
    void MoveCurrent(int NewIndex, TShiftState Shift);
    // Drop-down lists set it: with no button held, the item under the pointer becomes the current one, as a combo
    // box's list highlights what a click would pick.
    bool FPointerSelects = false;

    // The items with each one's selected flag, check state and enabled flag, which follow the item through
    // inserts, deletes and moves made on the list.
    std::unique_ptr<class TListBoxStrings> FItems;
    int FItemIndex = -1;
    int FTopIndex = 0;
    int FItemHeight = 0; // 0 = from the font
    int FAnchor = -1;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FSorted = false;
    bool FIntegralHeight = false;
    TListBoxStyle FStyle = lbStandard;
    bool FTracking = false;
};

class TListBox : public TCustomListBox {
public:
    HOST_CLASS_NAME(TListBox)
    using TCustomListBox::TCustomListBox;
};

// A list box with a check box before each item: a click on the box or Space toggles the current item's state
// and fires OnClickCheck.
class TCheckListBox : public TCustomListBox {
public:
    HOST_CLASS_NAME(TCheckListBox)
    explicit TCheckListBox(TComponent* AOwner);
    bool GetChecked(int Index) const;
    void SetChecked(int Index, bool Value);
    TCheckBoxState GetState(int Index) const;
    void SetState(int Index, TCheckBoxState Value);
    bool GetItemEnabled(int Index) const;
    void SetItemEnabled(int Index, bool Value);
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; Invalidate(); }

    TNotifyEvent OnClickCheck;

protected:
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    void KeyPress(TChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual void ClickCheck();
    void ToggleItem(int Index);
    bool FAllowGrayed = false;
    bool FFlat = true;
};

// ---- Panels -----------------------------------------------------------------------------------------------------
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// The base of panels: a bevelled area that holds other controls.
class TCustomPanel : public TCustomControl {
public:
    HOST_CLASS_NAME(TCustomPanel)
    explicit TCustomPanel(TComponent* AOwner);
    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void AdjustClientRect(TRect& Rect) const override;

protected:
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
public:
    HOST_CLASS_NAME(TPanel)
    using TCustomPanel::TCustomPanel;
};

// A framed box with a caption that groups other controls.
class TGroupBox : public TCustomControl {
public:
    HOST_CLASS_NAME(TGroupBox)
    explicit TGroupBox(TComponent* AOwner);
    void AdjustClientRect(TRect& Rect) const override;

protected:
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;
};

} // namespace host
