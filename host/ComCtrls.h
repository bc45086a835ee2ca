// Common controls designer windows are built from: a report-style list view with multi-select and drag, a tool
// bar with tool buttons, a splitter, and (since tool buttons and menu items run them) actions and action lists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/ImgList.h"
#include "host/Menus.h"
#include "host/classes/Actions.h"

namespace host {

// ---- Actions ----------------------------------------------------------------------------------------------------
class TActionList;

// A command with a caption, hint, image, shortcut and checked/enabled state; clients (tool buttons, menu items
// bound with BindMenuItem) follow its state.
class TAction : public TBasicAction {
public:
    HOST_CLASS_NAME(TAction)
    explicit TAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    std::string GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    std::string GetHint() const { return FHint; }
    void SetHint(const std::string& Value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TActionList* GetActionList() const { return FActionList; }
    void SetActionList(TActionList* Value);
    // Fires OnExecute when enabled; true when a handler ran.
    virtual bool Execute();
    // Called by clients: Fn runs after each change of the action's state; the returned id removes it.
    int AddChangeListener(std::function<void()> Fn);
    void RemoveChangeListener(int Id);

    TNotifyEvent OnExecute;

private:
    void Changed();
    std::string FCaption, FHint;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    bool FChecked = false, FEnabled = true;
    TActionList* FActionList = nullptr;
    std::vector<std::pair<int, std::function<void()>>> FListeners;
    int FNextListener = 0;
};

// A list of actions that a form's controls run and keep up to date.
class TActionList : public TComponent {
public:
    HOST_CLASS_NAME(TActionList)
    explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TActionList() override;
    int ActionCount() const { return static_cast<int>(FActions.size()); }
    TAction* Actions(int Index) const;
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // Executes the enabled action with this shortcut; true when there was one.
    bool IsShortCut(WORD Key, TShiftState Shift);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TAction;
    std::vector<TAction*> FActions;
    TCustomImageList* FImages = nullptr;
};

// Makes Item follow Action (caption, shortcut, enabled, checked) and run it when clicked.
void BindMenuItem(TMenuItem* Item, TAction* Action);

// ---- List view ----------------------------------------------------------------------------------------------------
class TListView;

// One item of a list view: a caption, sub-item texts, an image and its selection.
class TListItem {
public:
    std::string GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    void* GetData() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    bool GetSelected() const { return FSelected; }
    void SetSelected(bool Value);
    bool GetFocused() const;
    void SetFocused(bool Value);
    int GetIndex() const;
    TListView* GetOwner() const { return FOwner; }

private:
    friend class TListItems;
    friend class TListView;
    explicit TListItem(TListView* Owner) : FOwner(Owner) {}
    TListView* FOwner;
    std::string FCaption;
    void* FData = nullptr;
    bool FSelected = false;
};

// The items of a list view, in display order.
class TListItems {
public:
    explicit TListItems(TListView* Owner) : FOwner(Owner) {}
    int Count() const { return static_cast<int>(FItems.size()); }
    TListItem* Item(int Index) const; // EListError outside 0..Count-1
    TListItem* Add();
    // Index 0..Count.
    TListItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    // Changes between BeginUpdate and EndUpdate repaint once and fire no OnSelectItem.
    void BeginUpdate();
    void EndUpdate();
    int IndexOf(const TListItem* Item) const;

private:
    friend class TListView;
    friend class TListItem;
    TListView* FOwner;
    std::vector<std::unique_ptr<TListItem>> FItems;
    int FUpdateCount = 0;
};

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

// Report style with one column: rows of ItemHeight from the top, row select, multi-select (Ctrl toggles, Shift
// extends), arrows/Home/End move the focused item, Ctrl+A selects all. Drag with dmAutomatic drags the
// selection; GetItemAt finds the drop row.
class TListView : public TCustomControl {
public:
    HOST_CLASS_NAME(TListView)
    explicit TListView(TComponent* AOwner);
    ~TListView() override;
    TListItems* GetItems() const { return FItems.get(); }
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // -1 sizes the column to its widest caption.
    int GetColumnWidth() const;
    void SetColumnWidth(int Value);
    int GetItemHeight() const;
    int GetSelCount() const;
    // The first selected item, or nil.
    TListItem* GetSelected() const;
    TListItem* GetItemFocused() const { return FFocused; }
    void SetItemFocused(TListItem* Value);
    TListItem* GetItemAt(int X, int Y) const;
    TRect ItemRect(int Index) const;
    void SelectAll();
    void ClearSelection();

    TLVSelectItemEvent OnSelectItem;

protected:
    friend class TListItem;
    friend class TListItems;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& Message) override;
    void ItemSelected(TListItem* Item, bool Selected);
    void ItemRemoved(TListItem* Item);
    void Changed();
    void MoveFocus(int Index, TShiftState Shift);

    std::unique_ptr<TListItems> FItems;
    TListItem* FFocused = nullptr;
    int FAnchor = -1;
    bool FMultiSelect = false;
    bool FHideSelection = true;
    int FColumnWidth = 50;
};

// ---- Tool bar ------------------------------------------------------------------------------------------------------
enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolBar;

// A button of a tool bar: an action, a glyph from the bar's image list and a caption.
class TToolButton : public TGraphicControl {
public:
    HOST_CLASS_NAME(TToolButton)
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;
    TToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    TAction* GetAction() const { return FAction; }
    // The button takes the action's caption, hint, image, enabled and checked (Down) state, and runs it.
    void SetAction(TAction* Value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Paint() override;
    void ActionChanged();
    TToolButtonStyle FStyle = tbsButton;
    TAction* FAction = nullptr;
    int FListener = -1;
    int FImageIndex = -1;
    bool FDown = false, FGrouped = false, FAllowAllUp = false;
};

// Lays its buttons out left to right from Indent; separators keep their own width. With ShowCaptions each button
// shows its glyph above its caption and all are as wide as the widest caption needs (at least ButtonWidth).
class TToolBar : public TCustomControl {
public:
    HOST_CLASS_NAME(TToolBar)
    explicit TToolBar(TComponent* AOwner);
    bool GetShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    int GetIndent() const { return FIndent; }
    void SetIndent(int Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; Invalidate(); }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    int ButtonCount() const;
    TToolButton* Buttons(int Index) const;
    void ArrangeButtons();
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Paint() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    int CaptionedButtonWidth() const;
    bool FShowCaptions = false;
    int FButtonWidth = 23, FButtonHeight = 22, FIndent = 0;
    bool FFlat = true;
    TCustomImageList* FImages = nullptr;
    bool FArranging = false;
};

// ---- Splitter -----------------------------------------------------------------------------------------------------
using TCanResizeSizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar aligned to an edge that resizes the control aligned before it on the same edge: dragging it proposes a new
// size, OnCanResize may change or refuse it, and (without live resizing) the size is applied on release.
class TSplitter : public TGraphicControl {
public:
    HOST_CLASS_NAME(TSplitter)
    explicit TSplitter(TComponent* AOwner);
    int GetMinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }
    bool GetResizeLive() const { return FResizeLive; }
    void SetResizeLive(bool Value) { FResizeLive = Value; }
    // The control it sizes (the nearest control before it on its edge), or nil.
    TControl* FindControl() const;
    TCanResizeSizeEvent OnCanResize;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool ProposeSize(int NewSize);
    int FMinSize = 30;
    bool FResizeLive = true;
    bool FSizing = false;
    int FDownPos = 0, FStartSize = 0, FNewSize = 0;
    TControl* FControl = nullptr;
};

} // namespace host
