// Menus: menu items, popup menus shown at a screen point, shortcuts.
//
// A popup menu shows as a small top-level window listing its visible items (a "-" caption is a separator). It does
// not block: Popup returns once the window shows; a click on an enabled item closes the menu and then fires the
// item's OnClick; Esc, a click outside or CloseMenu closes it without a choice. At most one popup menu shows at a
// time (ActivePopupMenu).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Classes.h"
#include "host/Messages.h"

namespace host {

class TCustomImageList;
class TPopupMenu;
class TMenu;

using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
TShortCut ShortCut(WORD Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift);
// "Ctrl+Del", "Ins", "F2", "Shift+A"...
std::string ShortCutToText(TShortCut ShortCut);

// One item of a menu: a caption, a shortcut, a check mark, sub-items and the click it runs.
class TMenuItem : public TComponent {
public:
    HOST_CLASS_NAME(TMenuItem)
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    std::string GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool IsLine() const { return FCaption == "-"; }
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    std::string GetHint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }

    // --- Sub-items (owned by the item's owner component, listed here) -------------------------------------------
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const;
    // Adds Item at the end; EMenuError when Item already sits in a menu.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    void Clear();
    int IndexOf(const TMenuItem* Item) const;
    // The sub-item whose caption (without '&') matches ACaption case-insensitively, or nil.
    TMenuItem* Find(const std::string& ACaption) const;
    TMenuItem* GetParent() const { return FParent; }
    int GetMenuIndex() const;
    // The menu this item belongs to, or nil.
    TMenu* GetParentMenu() const;

    // Fires OnClick (AutoCheck toggles Checked first); nothing when disabled.
    virtual void Click();
    TNotifyEvent OnClick;

private:
    friend class TMenu;
    std::string FCaption;
    bool FChecked = false, FEnabled = true, FVisible = true, FDefault = false, FRadioItem = false, FAutoCheck = false;
    TShortCut FShortCut = 0;
    std::string FHint;
    int FImageIndex = -1;
    int FGroupIndex = 0;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;
};

class EMenuError : public Exception {
public:
    using Exception::Exception;
};

// The base of menus: a tree of menu items.
class TMenu : public TComponent {
public:
    HOST_CLASS_NAME(TMenu)
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    // The root item; its sub-items are the menu's items.
    TMenuItem* GetItems() const { return FItems.get(); }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // The item whose shortcut is ShortCut (searching sub-menus), or nil.
    TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
    // Clicks the item with this shortcut; true when there was one.
    bool IsShortCut(WORD Key, TShiftState Shift);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TMenuItem> FItems;
    TCustomImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
public:
    HOST_CLASS_NAME(TMainMenu)
    using TMenu::TMenu;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

// A menu that pops up at a point, for a control's context menu.
class TPopupMenu : public TMenu {
public:
    HOST_CLASS_NAME(TPopupMenu)
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    // Only auto menus pop up from a control's context-menu handling.
    bool GetAutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    // The component the menu was popped for (set by the control before Popup).
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    // Fires OnPopup, then shows the menu with its top-left (paLeft) at the screen point X, Y, kept on the screen.
    virtual void Popup(int X, int Y);
    TPoint GetPopupPoint() const { return FPopupPoint; }
    // Closes the menu without a choice (nothing when it does not show).
    void CloseMenu();
    bool IsShowing() const;
    // The window listing the items while the menu shows (for tests: click its items through it).
    class TWinControl* MenuWindow() const;
    // Chooses the visible item at Index as a click on it would: the menu closes, then the item's OnClick fires.
    void ChooseItem(int Index);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    TPoint FPopupPoint;
    class TWinControl* FWindow = nullptr; // owned by the menu while it shows
};

// The popup menu showing now, or nil.
TPopupMenu* ActivePopupMenu();

} // namespace host
