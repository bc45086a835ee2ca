// Selection lists, designer windows and the notifications every designer window receives.
#include <algorithm>

#include "host/DesignIntf.h"

namespace host {

int TDesignerSelections::Add(TPersistent* Item) {
    // Null is refused here, so readers of a selection need not test its items. Duplicates are
    // kept.
    if (Item == nullptr) throw EDesignError("A selection cannot hold nil");
    FItems.push_back(Item);
    return Count() - 1;
}

TPersistent* TDesignerSelections::Get(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EDesignError("Selection index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

bool TDesignerSelections::Contains(const TPersistent* Item) const {
    return std::find(FItems.begin(), FItems.end(), Item) != FItems.end();
}

std::unique_ptr<TDesignerSelections> CreateSelectionList() { return std::make_unique<TDesignerSelections>(); }

namespace {
std::vector<TDesignWindow*>& Windows() {
    // Created on first use, so the list exists however early a window is constructed. Constructors
    // add to it and destructors remove from it.
    static std::vector<TDesignWindow*> List;
    return List;
}

// Invariant 3: a window freed by an earlier notification of the same round is skipped.
template <typename F>
void ForEachWindow(F Call) {
    // A copy, because a handler may create or free windows and so change the list during the loop.
    // A window created during the round is not called in it.
    const std::vector<TDesignWindow*> Snapshot = Windows();
    for (TDesignWindow* W : Snapshot)
        if (std::find(Windows().begin(), Windows().end(), W) != Windows().end()) Call(W);
}
} // namespace

TDesignWindow::TDesignWindow(TComponent* AOwner) : TForm(AOwner) {
    Windows().push_back(this);
    OnActivate = [this](TObject*) {
        // Set before the call, so an override of WindowActivated already finds the window active.
        FActiveDesign = true;
        WindowActivated();
    };
    OnDeactivate = [this](TObject*) { FActiveDesign = false; };
}

TDesignWindow::~TDesignWindow() {
    auto& List = Windows();
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

// The notifications do nothing by default; a window overrides those it needs.
void TDesignWindow::ItemDeleted(const IDesigner*, TPersistent*) {}
void TDesignWindow::ItemsModified(const IDesigner*) {}
void TDesignWindow::SelectionChanged(const IDesigner*, const TDesignerSelections&) {}
void TDesignWindow::DesignerClosed(const IDesigner*, bool) {}
void TDesignWindow::WindowActivated() {}

std::string TDesignWindow::UniqueName(TComponent* Component) {
    // An empty result means no name could be made, as the window has no designer or no component
    // was given.
    if (FDesigner == nullptr || Component == nullptr) return "";
    return FDesigner->UniqueName(Component->ClassName());
}

TEditState TDesignWindow::GetEditState() { return {}; }
bool TDesignWindow::EditAction(TEditAction) { return false; }

void NotifyItemDeleted(const IDesigner* Designer, TPersistent* Item) {
    ForEachWindow([&](TDesignWindow* W) { W->ItemDeleted(Designer, Item); });
}
void NotifyItemsModified(const IDesigner* Designer) {
    ForEachWindow([&](TDesignWindow* W) { W->ItemsModified(Designer); });
}
void NotifySelectionChanged(const IDesigner* Designer, const TDesignerSelections& Selection) {
    ForEachWindow([&](TDesignWindow* W) { W->SelectionChanged(Designer, Selection); });
}
void NotifyDesignerClosed(const IDesigner* Designer, bool GoingDormant) {
    ForEachWindow([&](TDesignWindow* W) { W->DesignerClosed(Designer, GoingDormant); });
}

// Returns a copy: the caller may loop over it while windows come and go, but a pointer in it does
// not outlive its window.
std::vector<TDesignWindow*> DesignWindows() { return Windows(); }

} // namespace host
