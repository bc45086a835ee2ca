// The popup editor of nested dataset fields: a grid of the nested records in a window of its own, owned by the
// grid whose ellipsis button opened it and found again on the next click.
//
// The host has no floating dock sites, so the popup grid lives in a plain top-level form (owned by the grid as
// well) placed by the same rules a floating window would be: at the current cell (or the given point), as wide as
// the nested grid's columns up to half the screen (else a quarter), a quarter of the screen high.
#include <climits>
#include <vector>

#include "host/Forms.h"
#include "host/Menus.h"
#include "host/classes/TypInfo.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"
#include "runtime/grid/PopupEditor_p.h"

namespace orv {

namespace {

// Owned by a popup grid and by its window: tells them from grids and forms an application gave the grid to own.
class TPopupEditorMark final : public host::TComponent {
public:
    using host::TComponent::TComponent;
};

bool IsMarked(const host::TComponent* C) {
    for (int I = 0; I < C->ComponentCount(); ++I)
        if (dynamic_cast<const TPopupEditorMark*>(C->Components(I)) != nullptr) return true;
    return false;
}

// The popup menu of the control or of the nearest parent that has one.
host::TPopupMenu* NearestPopupMenu(host::TControl* C) {
    for (; C != nullptr; C = C->GetParent())
        if (host::TPopupMenu* M = C->GetPopupMenu()) return M;
    return nullptr;
}

// A grid of the same registered class as Grid, owned by it.
TOrvCustomDBGrid* NewGridLike(TOrvCustomDBGrid* Grid) {
    if (const host::TClassInfo* Info = host::GetClassInfo(Grid); Info != nullptr && Info->CanCreate()) {
        host::TObject* Made = Info->CreateInstance(Grid);
        if (auto* G = dynamic_cast<TOrvCustomDBGrid*>(Made)) return G;
        delete Made;
    }
    return new TOrvDBGrid(Grid);
}

} // namespace

void TOrvCustomDBGrid::ShowPopupEditor(TOrvColumn* Column, int X, int Y) {
    auto* Field = Column != nullptr ? dynamic_cast<host::TDataSetField*>(Column->GetField()) : nullptr;
    if (Field == nullptr || Field->GetNestedDataSet() == nullptr) return;
    host::TDataSet* Nested = Field->GetNestedDataSet();
    for (int I = 0; I < ComponentCount(); ++I) {
        auto* Shown = dynamic_cast<TOrvCustomDBGrid*>(Components(I));
        if (Shown == nullptr || Shown->GetDataSource() == nullptr || Shown->GetDataSource()->GetDataSet() != Nested)
            continue;
        // A window the user closed comes back too: the same grid, never a second one.
        if (auto* Window = dynamic_cast<host::TCustomForm*>(Shown->GetParent())) Window->Show();
        if (Shown->CanFocus()) Shown->SetFocus();
        return;
    }

    host::TRect Cell = CellRect(GetCol(), GetRow());
    host::TPoint Corner = ClientToScreen(host::TPoint{Cell.Left, Cell.Top});
    if (X != INT_MIN) Corner.X = X;
    if (Y != INT_MIN) Corner.Y = Y;

    TOrvCustomDBGrid* Popup = NewGridLike(this);
    host::TForm* Window = nullptr;
    try {
        new TPopupEditorMark(Popup);
        auto* Source = new host::TDataSource(Popup);
        Source->SetDataSet(Nested);
        Nested->CheckBrowseMode();
        Popup->SetDataSource(Source);
        Popup->GetColumns()->SetState(GetColumns()->GetState());
        if (Popup->GetColumns()->Count() > 0) Popup->GetColumns()->GetColumn(0)->SetExpanded(true);
        Popup->SetVisible(false);

        Window = new host::TForm(this);
        new TPopupEditorMark(Window);
        Window->SetFormBorderStyle(host::bsSizeToolWin);
        Window->SetBiDiMode(GetBiDiMode());
        Window->SetBounds(Corner.X, Corner.Y, GetWidth(), GetHeight());
        Popup->SetParent(Window);

        const int ScreenW = host::Screen->GetWidth(), ScreenH = host::Screen->GetHeight();
        const int ColumnsRight = Popup->CellRect(Popup->GetColCount() - 1, 0).Right;
        if (ColumnsRight > 0 && ColumnsRight < ScreenW / 2)
            Window->SetClientWidth(ColumnsRight);
        else
            Window->SetWidth(ScreenW / 4);
        Window->SetHeight(ScreenH / 4);

        Popup->SetAlign(host::alClient);
        Popup->SetDragKind(host::dkDock);
        Popup->SetColor(GetColor());
        Popup->SetCtl3D(GetCtl3D());
        Popup->SetCursor(GetCursor());
        Popup->SetEnabled(GetEnabled());
        Popup->SetFixedColor(GetFixedColor());
        Popup->SetFixedStyle(GetFixedStyle());
        Popup->SetFixedTheme(GetFixedTheme());
        Popup->SetFont(GetFont());
        Popup->SetHelpContext(GetHelpContext());
        Popup->SetImeMode(GetImeMode());
        Popup->SetImeName(GetImeName());
        Popup->SetTitleFont(GetTitleFont());
        Popup->SetFillerIndex(-1);
        Popup->SetOptions(GetOptions() - dgTitleButtons - dgMarkerAutoToggle);
        Popup->SetPopupMenu(NearestPopupMenu(this));
        Popup->SetVisible(true);
        Window->Show();
    } catch (...) {
        delete Popup;
        delete Window;
        throw;
    }
}

void DestroyPopupEditors(TOrvCustomDBGrid& Grid) {
    std::vector<host::TComponent*> Grids, Windows;
    for (int I = 0; I < Grid.ComponentCount(); ++I) {
        host::TComponent* C = Grid.Components(I);
        if (!IsMarked(C)) continue;
        if (dynamic_cast<TOrvCustomDBGrid*>(C) != nullptr)
            Grids.push_back(C);
        else if (dynamic_cast<host::TCustomForm*>(C) != nullptr)
            Windows.push_back(C);
    }
    // The grids first: a window frees the controls on it, and a popup grid may have been docked elsewhere.
    for (host::TComponent* C : Grids)
        delete C;
    for (host::TComponent* C : Windows)
        delete C;
}

} // namespace orv
