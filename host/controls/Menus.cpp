// Menu items, menus and popup menus: the popup shows as a small top-level window listing the items.
#include "host/Menus.h"

#include <algorithm>

#include "host/Forms.h"
#include "host/ImgList.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

namespace {
// Holds menu trees as nested items, encodes their shortcuts and shows one tree at a time as a
// popup window. An item links to its parent and children; the top of a tree is a hidden root item
// that points back to its menu. Popup snapshots the visible root items into a window, sizes and
// places it, and records the menu in TheActivePopup. Mouse and key input in that window comes back
// through ChooseItem, which closes the menu before it clicks the item. A shortcut skips the
// window: IsShortCut searches the tree and clicks the match.
[[noreturn]] void RaiseMenuIndexError() {
    throw EMenuError("Menu index out of range");
}
} // namespace

// ---- Shortcuts -----------------------------------------------------------------------------------------------------
TShortCut ShortCut(WORD Key, TShiftState Shift) {
    // The key takes the low byte and the shift flags are or-ed in beside it; ShortCutToKey relies
    // on that layout to split the value again.
    TShortCut s = Key & 0xFF;
    if (Shift.Contains(ssShift)) s |= scShift;
    if (Shift.Contains(ssCtrl)) s |= scCtrl;
    if (Shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut S, WORD& Key, TShiftState& Shift) {
    Key = S & 0xFF;
    Shift = {};
    if (S & scShift) Shift.Include(ssShift);
    if (S & scCtrl) Shift.Include(ssCtrl);
    if (S & scAlt) Shift.Include(ssAlt);
}

// Builds the text shown at the right of a popup item. Modifiers come in a fixed order, so
// Ctrl+Shift with 'A' gives "Shift+Ctrl+A", and VK_F5 gives "F5" because its distance from VK_F1
// is 4.
std::string ShortCutToText(TShortCut S) {
    WORD k = S & 0xFF;
    std::string name;
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) name = std::string(1, static_cast<char>(k));
    else if (k >= VK_F1 && k <= VK_F12) name = std::string("F") + std::to_string(k - VK_F1 + 1); // not "F" + ...: a false -Wrestrict of GCC 12
    else {
        switch (k) {
        case VK_BACK: name = "BkSp"; break;
        case VK_TAB: name = "Tab"; break;
        case VK_RETURN: name = "Enter"; break;
        case VK_ESCAPE: name = "Esc"; break;
        case VK_SPACE: name = "Space"; break;
        case VK_PRIOR: name = "PgUp"; break;
        case VK_NEXT: name = "PgDn"; break;
        case VK_END: name = "End"; break;
        case VK_HOME: name = "Home"; break;
        case VK_LEFT: name = "Left"; break;
        case VK_UP: name = "Up"; break;
        case VK_RIGHT: name = "Right"; break;
        case VK_DOWN: name = "Down"; break;
        case VK_INSERT: name = "Ins"; break;
        case VK_DELETE: name = "Del"; break;
        // A key without a name gives an empty text even when modifiers are set; the popup then
        // leaves the shortcut out.
        default: return std::string();
        }
    }
    std::string s;
    if (S & scShift) s += "Shift+";
    if (S & scCtrl) s += "Ctrl+";
    if (S & scAlt) s += "Alt+";
    return s + name;
}

// ---- TMenuItem -------------------------------------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Detaches the item on both sides: the parent drops its pointer and the children lose theirs. The
// children are not deleted here, unlike in Clear.
TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    for (TMenuItem* i : FItems) i->FParent = nullptr;
}

void TMenuItem::SetCaption(const std::string& V) { FCaption = V; }
// Checking a radio item unchecks its siblings of the same group. Their FChecked is written
// directly, so this method is not entered again for them. Unchecking a radio item leaves the
// siblings alone.
void TMenuItem::SetChecked(bool V) {
    if (V == FChecked) return;
    FChecked = V;
    if (V && FRadioItem && FParent)
        for (TMenuItem* s : FParent->FItems)
            if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
}
void TMenuItem::SetEnabled(bool V) { FEnabled = V; }
void TMenuItem::SetVisible(bool V) { FVisible = V; }

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseMenuIndexError();
    return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Index may equal Count(), which appends. The checks run before the list is touched, so a refused
// item leaves both sides unchanged; an item must leave its old parent before it can be inserted
// elsewhere.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) throw EMenuError("Menu item is nil");
    if (Item->FParent) throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > Count()) RaiseMenuIndexError();
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

// Detaches the item but does not free it; Items does the range check and throws on a bad index.
void TMenuItem::Delete(int Index) {
    TMenuItem* i = Items(Index);
    FItems.erase(FItems.begin() + Index);
    i->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
    int i = IndexOf(Item);
    if (i < 0) throw EMenuError("Menu item not found");
    Delete(i);
}

// Frees the children, unlike Delete. FParent is cleared before the delete, or the item's
// destructor would call Remove for an entry that is already gone and throw.
void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* i = FItems.back();
        FItems.pop_back();
        i->FParent = nullptr;
        delete i;
    }
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Drops accelerator marks but keeps a doubled one as a single character: "&Save && Close" becomes
// "Save & Close".
static std::string StripAmp(const std::string& S) {
    std::string r;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '&') {
            if (i + 1 < S.size() && S[i + 1] == '&') r += '&', ++i;
            continue;
        }
        r += S[i];
    }
    return r;
}

// Searches the direct children and ignores case and accelerator marks on both sides, so "open"
// finds "&Open". The first match wins; without one the result is null.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
    for (TMenuItem* i : FItems)
        if (SameText(StripAmp(i->FCaption), StripAmp(ACaption))) return i;
    return nullptr;
}

int TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Climbs to the topmost item and returns its FMenu, which the TMenu constructor sets on the root
// it creates.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->FParent) i = i->FParent;
    return i->FMenu;
}

// A disabled item ignores the click. The check mark changes before OnClick runs, so the handler
// sees the new state.
void TMenuItem::Click() {
    if (!FEnabled) return;
    if (FAutoCheck) SetChecked(!FChecked);
    if (OnClick) OnClick(this);
}

// ---- TMenu -----------------------------------------------------------------------------------------------------------
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // The root gets no component owner because the unique_ptr frees it; a second owner would free
    // it twice.
    FItems = std::make_unique<TMenuItem>(nullptr);
    FItems->FMenu = this;
}

TMenu::~TMenu() = default;

void TMenu::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    // The free notification moves along with the pointer, so Notification can clear FImages when
    // the list is destroyed first.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value) Value->FreeNotification(this);
}

// Searches depth first and tests an item before its submenu, so the first match in menu order
// wins. Zero means no shortcut and matches nothing.
static TMenuItem* FindShortCut(TMenuItem* Root, TShortCut S) {
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem* it = Root->Items(i);
        if (it->GetShortCut() == S && S != 0) return it;
        if (TMenuItem* sub = FindShortCut(it, S)) return sub;
    }
    return nullptr;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut S) const { return FindShortCut(FItems.get(), S); }

// Returns true when the key was used. The first match decides: if it is disabled or hidden, the
// result is false and the search does not go on to a later item with the same shortcut.
bool TMenu::IsShortCut(WORD Key, TShiftState Shift) {
    TMenuItem* it = FindItemByShortCut(ShortCut(Key, Shift));
    if (!it || !it->GetEnabled() || !it->GetVisible()) return false;
    it->Click();
    return true;
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

// ---- Popup window ----------------------------------------------------------------------------------------------------
static TPopupMenu* TheActivePopup = nullptr;
// Null while no popup is showing.
TPopupMenu* ActivePopupMenu() { return TheActivePopup; }

namespace {
// ItemTop, ItemAt, Extent and Paint share these heights; drawing and hit testing stay in step as
// long as they do.
constexpr int ItemHeight = 20;
constexpr int SeparatorHeight = 8;

class TPopupMenuWindow : public TCustomControl {
public:
    HOST_CLASS_NAME(TPopupMenuWindow)
    TPopupMenuWindow(TPopupMenu* Menu) : TCustomControl(nullptr), FMenu(Menu) {
        FVisible = false;
        FColor = clMenu;
        FParentColor = false;
        FParentFont = false;
        FFont->Assign(Screen->GetMenuFont());
        // Replaces the whole style set, which also leaves out csDoubleClicks. With csOpaque,
        // Invalidate asks for no background erase, so Paint has to fill the client area itself.
        FControlStyle = TControlStyle{csOpaque, csCaptureMouse};
    }
    std::vector<TMenuItem*> Items;
    int Hot = -1;

    // Hidden items are left out, so positions in Items can differ from positions in the menu: if
    // the first root item is hidden, index 0 here is the second one.
    void Build() {
        Items.clear();
        TMenuItem* root = FMenu->GetItems();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->GetVisible()) Items.push_back(root->Items(i));
    }
    int ItemTop(int Index) const {
        int y = 2;
        for (int i = 0; i < Index; ++i) y += Items[static_cast<size_t>(i)]->IsLine() ? SeparatorHeight : ItemHeight;
        return y;
    }
    int ItemAt(int Y) const {
        for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
            int t = ItemTop(i), h = Items[static_cast<size_t>(i)]->IsLine() ? SeparatorHeight : ItemHeight;
            if (Y >= t && Y < t + h) return i;
        }
        return -1;
    }
    // The starting height of 4 covers the 2 pixels above the first item and the 1-pixel border at
    // top and bottom: three items and a separator give 4 + 60 + 8 = 72. A 60-pixel caption with a
    // 40-pixel shortcut gives a width of 60 + 24 + 40 + 48 = 172; the minimum is 80.
    TSize Extent() {
        int w = 80, h = 4;
        for (TMenuItem* it : Items) {
            h += it->IsLine() ? SeparatorHeight : ItemHeight;
            int tw = GetFont()->TextWidth(StripAmp(it->GetCaption()));
            std::string sc = ShortCutToText(it->GetShortCut());
            if (!sc.empty()) tw += 24 + GetFont()->TextWidth(sc);
            w = std::max(w, tw + 48);
        }
        return {w, h};
    }
    // Accepts an index out of range, such as the -1 from ItemAt or an unset Hot, and answers
    // false.
    bool Selectable(int i) const {
        return i >= 0 && i < static_cast<int>(Items.size()) && !Items[static_cast<size_t>(i)]->IsLine() &&
               Items[static_cast<size_t>(i)]->GetEnabled();
    }
    void SetHot(int i) {
        if (i == Hot) return;
        Hot = i;
        Invalidate();
    }
    void MoveHot(int Dir) {
        int n = static_cast<int>(Items.size());
        if (!n) return;
        // With no item hot yet, Down starts at the first item and Up at the last.
        int i = Hot >= 0 ? Hot : Dir > 0 ? -1 : 0;
        // Steps round the list at most once, wrapping at the ends and passing over separators and
        // disabled items. If nothing is selectable, Hot stays as it was.
        for (int k = 0; k < n; ++k) {
            i = (i + Dir + n) % n;
            if (Selectable(i)) {
                SetHot(i);
                return;
            }
        }
    }

protected:
    void CreateParams(TCreateParams& P) override {
        TCustomControl::CreateParams(P);
        // Replaces the child style of the base class. Without WS_CHILD the window needs no parent,
        // so CreateWnd accepts a WndParent of 0.
        P.Style = WS_POPUP | WS_BORDER;
        P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        P.WndParent = 0;
    }
    int BorderSize() const override { return 1; }
    void Paint() override {
        TCanvas* C = GetCanvas();
        TRect cr = GetClientRect();
        C->GetBrush()->SetColor(clMenu);
        C->FillRect(cr);
        for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
            TMenuItem* it = Items[static_cast<size_t>(i)];
            int t = ItemTop(i);
            if (it->IsLine()) {
                DrawEdge(C, Rect(4, t + 3, cr.Right - 4, t + 5), EDGE_ETCHED, BF_TOP);
                continue;
            }
            TRect r = Rect(2, t, cr.Right - 2, t + ItemHeight);
            bool hot = i == Hot && it->GetEnabled();
            if (hot) {
                C->GetBrush()->SetColor(clHighlight);
                C->FillRect(r);
            }
            // A clear brush keeps the text from painting over the highlight bar.
            C->GetBrush()->SetStyle(bsClear);
            C->GetFont()->SetColor(!it->GetEnabled() ? clGrayText : hot ? clHighlightText : clMenuText);
            TRect tr = Rect(24, t, r.Right - 8, t + ItemHeight);
            DrawText(C, it->GetCaption(), tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            std::string sc = ShortCutToText(it->GetShortCut());
            // DT_NOPREFIX prints the shortcut literally, whereas the caption above has its '&'
            // marks interpreted.
            if (!sc.empty()) DrawText(C, sc, tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (it->GetChecked()) {
                // The check mark is a filled 8 by 8 square in the text colour, placed in the
                // margin left of the caption at 24.
                TRect cr2 = Rect(6, t + 6, 14, t + 14);
                C->GetBrush()->SetColor(C->GetFont()->GetColor());
                C->GetBrush()->SetStyle(bsSolid);
                C->FillRect(cr2);
            }
            // The fills of the next item need a solid brush again.
            C->GetBrush()->SetStyle(bsSolid);
        }
    }
    void MouseMove(TShiftState Shift, int X, int Y) override {
        (void)Shift;
        int i = ItemAt(Y);
        // ItemAt looks at Y alone, so X is tested here; leaving the sides clears the highlight.
        SetHot(X >= 0 && X < GetWidth() && Selectable(i) ? i : -1);
    }
    // A press does nothing; the choice is made on release in MouseUp.
    void MouseDown(TMouseButton, TShiftState, int, int) override {}
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        (void)Button;
        (void)Shift;
        int i = ItemAt(Y);
        if (X >= 0 && X < GetWidth() && Selectable(i)) FMenu->ChooseItem(i);
    }
    void KeyDown(WORD& Key, TShiftState Shift) override {
        (void)Shift;
        switch (Key) {
        case VK_ESCAPE: FMenu->CloseMenu(); break;
        case VK_UP: MoveHot(-1); break;
        case VK_DOWN: MoveHot(1); break;
        case VK_RETURN: case VK_SPACE:
            if (Selectable(Hot)) FMenu->ChooseItem(Hot);
            break;
        default: break;
        }
        // Zero marks the key as used, so DoKeyDown reports it handled and no default handling
        // follows.
        Key = 0;
    }

private:
    TPopupMenu* FMenu;
};
} // namespace

// ---- TPopupMenu --------------------------------------------------------------------------------------------------------
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() {
    // Clears the shared pointer so that ActivePopupMenu and the next Popup do not reach a
    // destroyed menu. OnClose is not fired on this path.
    if (TheActivePopup == this) TheActivePopup = nullptr;
    if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
    delete FWindow;
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (Value == FPopupComponent) return;
    if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
    if (TheActivePopup) TheActivePopup->CloseMenu();
    // Runs before Build, so the handler can still add, hide or rename items for this showing.
    if (OnPopup) OnPopup(this);
    FPopupPoint = {X, Y};
    auto* W = static_cast<TPopupMenuWindow*>(FWindow);
    if (!W) {
        W = new TPopupMenuWindow(this);
        FWindow = W;
    }
    W->Build();
    // Nothing visible means no window, and the menu does not become the active one.
    if (W->Items.empty()) return;
    TSize e = W->Extent();
    int x = X, y = Y;
    if (FAlignment == paRight) x -= e.cx;
    else if (FAlignment == paCenter) x -= e.cx / 2;
    int sw = Screen->GetWidth(), sh = Screen->GetHeight();
    if (x + e.cx > sw) x = sw - e.cx;
    // A menu that would pass the bottom opens upwards from Y: on a screen 600 high, Y = 590 and a
    // height of 104 give 486.
    if (y + e.cy > sh) y = std::max(0, Y - e.cy);
    // Comes last, so a menu wider than the screen keeps its left edge visible.
    x = std::max(0, x);
    W->Hot = -1;
    W->SetBounds(x, y, e.cx, e.cy);
    W->HandleNeeded();
    SetWindowPos(W->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    W->SetVisible(true);
    TheActivePopup = this;
}

void TPopupMenu::CloseMenu() {
    if (TheActivePopup != this) return;
    // Cleared first, so a nested call to CloseMenu returns at once and OnClose fires one time. The
    // window object is kept for the next Popup; its handle is not.
    TheActivePopup = nullptr;
    if (FWindow) {
        if (FWindow->GetMouseCapture()) FWindow->SetMouseCapture(false);
        FWindow->SetVisible(false);
        FWindow->DestroyHandle();
    }
    if (OnClose) OnClose(this);
}

bool TPopupMenu::IsShowing() const { return TheActivePopup == this; }

TWinControl* TPopupMenu::MenuWindow() const { return FWindow; }

// Index counts the entries of the popup window, not those of the root item. It does nothing unless
// this menu is showing.
void TPopupMenu::ChooseItem(int Index) {
    auto* W = static_cast<TPopupMenuWindow*>(FWindow);
    if (!W || !IsShowing()) return;
    if (Index < 0 || Index >= static_cast<int>(W->Items.size())) RaiseMenuIndexError();
    TMenuItem* it = W->Items[static_cast<size_t>(Index)];
    // The item is fetched first and the menu closed before the click, so the handler runs with no
    // popup active and may open another.
    CloseMenu();
    if (!it->IsLine()) it->Click();
}

} // namespace host
