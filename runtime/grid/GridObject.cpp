// The grid as an object: construction and destruction, owned objects and image lists, removal notifications,
// loading, window creation and size, enabling, hints, focus, fonts and column lookup.
#include "host/Themes.h"
#include "host/Windows.h"
#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"
#include "host/win/User.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/DrawRoutines.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// An image list of square images cut from a bitmap resource, olive being transparent.
std::unique_ptr<host::TImageList> LoadImageList(const char* ResourceName) {
    host::TBitmap Bitmap; // the temporary bitmap goes on every way out
    Bitmap.LoadFromResourceName(ResourceName);
    const int Side = Bitmap.GetHeight();
    auto List = std::make_unique<host::TImageList>(Side, Side);
    List->AddMasked(&Bitmap, host::clOlive);
    return List;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------------------------

TOrvCustomDBGrid::TOrvCustomDBGrid(host::TComponent* AOwner) : host::TCustomGrid(AOwner) {
    // 1. The grid paints every cell itself. A grid has a single border, as its published default says.
    host::TCustomGrid::SetDefaultDrawing(false);
    SetBorderStyle(host::bsSingle);
    // 2. The three image lists.
    CreateImageLists();
    // 3.
    FTitleOffset = 1;
    FIndicatorOffset = 1;
    // 4.
    FOptions = OrvDBGridDefaultOptions;
    if (host::SysLocale.PriLangID == host::LANG_KOREAN) FOptions.Include(dgAlwaysShowEditor);
    // 5.
    SetDesignOptionsBoost({host::goRowSizing, host::goColSizing});
    SetVirtualView(true);
    // 6.
    AcquireTextBitmap();
    // 7. The vertical bar is the grid's own.
    host::TCustomGrid::SetScrollBars(host::ssHorizontal);
    FScrollBars = host::ssBoth;
    // 8. The image of the default Options, with the always-shown editor of a Korean locale: the base grid is the
    // one that keeps the editor open, and a form storing the same options never passes them on again.
    host::TGridOptions Base{host::goFixedVertLine, host::goFixedHorzLine, host::goVertLine, host::goHorzLine,
                            host::goRowSizing,     host::goColSizing,     host::goColMoving, host::goEditing,
                            host::goTabs};
    if (FOptions.Contains(dgAlwaysShowEditor)) Base.Include(host::goAlwaysShowEditor);
    host::TCustomGrid::SetOptions(Base);
    // 9.
    FColumns = CreateColumns();
    FShowingColumns.clear();
    // 10.
    SetRowCount(2);
    SetColCount(2);
    // 11.
    FDataLink = CreateDataLink();
    // 12.
    SetColor(host::clWindow);
    SetParentColor(false);
    // 13.
    FTitleFont = std::make_unique<host::TFont>();
    FTitleFont->Assign(GetFont());
    FTitleFont->OnChange = [this](host::TObject*) { TitleFontChanged(); };
    SetSaveCellExtents(false);
    FDefaultDrawing = true;
    // 14.
    FBookmarks = std::make_unique<TOrvBookmarkList>(this);
    SetDoubleBuffered(true);
    // 15.
    FHeaderColor = host::clBtnFace;
    FHeaderFont = std::make_unique<host::TFont>();
    FHeaderFont->Assign(GetFont());
    FHeaderFont->OnChange = [this](host::TObject*) { TitleFontChanged(); };
    // 16.
    FHeaderLinesCount = 1;
    FTitleLinesCount = 1;
    FLinesCount = 1;
    FLinesCountMax = -1;
    FLinesCountMin = 1;
    FStretchWidthMax = -1;
    FStretchWidthMin = -1;
    FFillerButton = true;
    FFillerColor = host::clBtnFace;
    FHintOptions = OrvDefaultHintOptions;
    FFillerIndex = -7;
    FIndicatorWidth = 11;
    FFixedTheme = ftDefault;
    // 17.
    FGridStyle = CreateGridStyle();
    // 18.
    HideEditor();
}

TOrvCustomDBGrid::~TOrvCustomDBGrid() {
    // From here on layouts and column notifications do nothing.
    Destroying();
    FGridStyle.reset();
    SetIndicatorImages(nullptr);
    SetTitleMarkers(nullptr);
    SetTitleImages(nullptr);
    FCheckBoxes.reset();
    SetMasterGrid(nullptr);
    FHeaderFont.reset();
    FMarkers.reset();
    FColumns.reset();
    FShowingColumns.clear();
    FDataLink.reset();
    FIndicators.reset();
    FTitleFont.reset();
    FBookmarks.reset();
    ReleaseTextBitmap();
}

void TOrvCustomDBGrid::CreateImageLists() {
    FIndicators = LoadImageList(ORVDBINDICATORS);
    FCheckBoxes = LoadImageList(ORVDBCHECKBOXES);
    FMarkers = LoadImageList(ORVDBMARKERS);
}

std::unique_ptr<TOrvDBGridColumns> TOrvCustomDBGrid::CreateColumns() {
    return std::make_unique<TOrvDBGridColumns>(this, &host::CollectionItemFactory<TOrvColumn>);
}

std::unique_ptr<TOrvGridDataLink> TOrvCustomDBGrid::CreateDataLink() {
    return std::make_unique<TOrvGridDataLink>(this);
}

std::unique_ptr<TOrvGridStyle> TOrvCustomDBGrid::CreateGridStyle() {
    return std::make_unique<TOrvGridStyle>(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Component protocol
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::Notification(host::TComponent* AComponent, host::TOperation Operation) {
    host::TCustomGrid::Notification(AComponent, Operation);
    if (Operation != host::opRemove || AComponent == nullptr) return;
    if (AComponent == FFillerPopupMenu) SetFillerPopupMenu(nullptr);
    if (AComponent == FIndicatorPopupMenu) SetIndicatorPopupMenu(nullptr);
    if (AComponent == FIndicatorImages) SetIndicatorImages(nullptr);
    if (AComponent == FTitleMarkers) SetTitleMarkers(nullptr);
    if (AComponent == FTitleImages) SetTitleImages(nullptr);
    if (AComponent == FMasterGrid) SetMasterGrid(nullptr);
    if (AComponent == FManageGrid) FManageGrid = nullptr;
    if (!FColumns) return;
    const int Count = FColumns->Count();
    for (int I = 0; I < Count; ++I) {
        TOrvColumn* Column = FColumns->GetColumn(I);
        if (Column->GetImages() == AComponent) Column->SetImages(nullptr);
        if (Column->GetPopupMenu() == AComponent) Column->SetPopupMenu(nullptr);
        if (Column->GetTitle()->GetPopupMenu() == AComponent) Column->GetTitle()->SetPopupMenu(nullptr);
    }
    if (!FDataLink) return;
    if (AComponent == GetDataSource()) {
        SetDataSource(nullptr);
        return;
    }
    // The host tells of a destroyed component from its base destructor, when the field part of a dying field is
    // already gone and the cast fails. Fields are the only other components the grid watches (the data link asks
    // for every mapped field), so a removed component that is none of the references above is taken for one;
    // the cost of a wrong guess is one layout more.
    if (dynamic_cast<host::TField*>(AComponent) == nullptr && AComponent->Owner() == this) return;
    bool Unbound = false;
    TLayoutBracket Layout(this, TLayoutBracket::lfCancel);
    for (int I = 0; I < FColumns->Count(); ++I) {
        TOrvColumn* Column = FColumns->GetColumn(I);
        if (static_cast<host::TComponent*>(Column->GetField()) == AComponent) {
            Column->SetField(nullptr);
            Unbound = true;
        }
    }
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    if (Unbound && DataSet != nullptr && !DataSet->ComponentState().Contains(host::csDestroying) &&
        !DataSet->ControlsDisabled()) {
        Layout.Commit();
    } else {
        // DeferLayout for this bracket's level.
        PostDeferLayout();
        Layout.Cancel();
    }
}

void TOrvCustomDBGrid::Loaded() {
    host::TCustomGrid::Loaded();
    if (FColumns->Count() > 0) SetColCount(FColumns->Count());
    LayoutChanged();
}

void TOrvCustomDBGrid::CreateWnd() {
    {
        TUpdateBracket Updating(this);
        host::TCustomGrid::CreateWnd();
    }
    UpdateRowCount();
    UpdateActive();
    UpdateScrollBar();
    FSavedImeName = GetImeName();
    FSavedImeMode = static_cast<uint8_t>(GetImeMode());
}

void TOrvCustomDBGrid::WMSize(host::TMessage& Message) {
    host::TCustomGrid::WMSize(Message);
    FSkipNextErase = true;
    if (FUpdateLock == 0) UpdateRowCount();
    UpdateScrollBar();
    InvalidateTitles();
    StretchGrid();
}

void TOrvCustomDBGrid::WndProc(host::TMessage& Message) {
    if (Message.Msg == CM_DEFERLAYOUT) {
        CMDeferLayout(Message);
        return;
    }
    host::TCustomGrid::WndProc(Message);
}

void TOrvCustomDBGrid::SetEnabled(bool Value) {
    if (Value == GetEnabled()) return;
    host::TCustomGrid::SetEnabled(Value);
    Invalidate();
}

void TOrvCustomDBGrid::SetHint(const std::string& Value) {
    FSavedHint = Value;
    host::TCustomGrid::SetHint(Value);
}

bool TOrvCustomDBGrid::AcquireFocus() {
    if (!CanFocus() || IsDesigning()) return true;
    SetFocus();
    if (Focused()) return true;
    host::TWinControl* Editor = InplaceEditor();
    return Editor != nullptr && Editor->Focused();
}

bool TOrvCustomDBGrid::IsGridThemed() const {
#ifdef ORV_HOST_V5
    return false;
#else
    return FFixedTheme != ftNone && host::ThemeServices()->ThemesEnabled();
#endif
}

TOrvColumn* TOrvCustomDBGrid::FindColumn(const std::string& Name) {
    const int Count = FColumns->Count();
    for (int I = 0; I < Count; ++I) {
        TOrvColumn* Column = FColumns->GetColumn(I);
        if (host::AnsiCompareText(Column->GetFieldName(), Name) == 0) return Column;
    }
    return nullptr;
}

TOrvColumn* TOrvCustomDBGrid::ColumnByName(const std::string& Name) {
    TOrvColumn* Column = FindColumn(Name);
    if (Column == nullptr) RaiseGridOperationError(host::Format(host::SFieldNotFound, Name.c_str()));
    return Column;
}

void TOrvCustomDBGrid::SetColumns(TOrvDBGridColumns* Value) {
    FColumns->Assign(Value);
}

// ---------------------------------------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::SetTitleFont(host::TFont* Value) {
    FTitleFont->Assign(Value);
    if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TOrvCustomDBGrid::SetHeaderFont(host::TFont* Value) {
    FHeaderFont->Assign(Value);
    if (FOptions.Contains(dgTitles) && FOptions.Contains(dgTitleHeaders)) LayoutChanged();
}

void TOrvCustomDBGrid::TitleFontChanged() {
    if (!FInParentFontCopy && !IsLoading()) SetParentFont(false);
    if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TOrvCustomDBGrid::CMFontChanged(host::TMessage& Message) {
    host::TCustomGrid::CMFontChanged(Message);
    if (!FColumns) return;
    TLayoutBracket Layout(this);
    for (int I = 0; I < FColumns->Count(); ++I)
        FColumns->GetColumn(I)->RefreshDefaultFont();
    Layout.Commit();
}

void TOrvCustomDBGrid::CMParentFontChanged(host::TMessage& Message) {
    host::TCustomGrid::CMParentFontChanged(Message);
    if (!GetParentFont() || !FTitleFont) return;
    // The copies' change handlers would lay out once each; the update lock drops those, the last call lays out.
    {
        host::TScopeGuard CopyDone([this] { FInParentFontCopy = false; });
        FInParentFontCopy = true;
        TUpdateBracket Updating(this);
        FTitleFont->Assign(GetFont());
        FHeaderFont->Assign(GetFont());
    }
    LayoutChanged();
}

void TOrvCustomDBGrid::CMBiDiModeChanged(host::TMessage& Message) {
    host::TCustomGrid::CMBiDiModeChanged(Message);
    // Popup editor grids owned by this grid follow its reading direction.
    for (int I = 0; I < ComponentCount(); ++I) {
        auto* Grid = dynamic_cast<TOrvCustomDBGrid*>(Components(I));
        if (Grid != nullptr && Grid->GetParent() != nullptr) Grid->GetParent()->SetBiDiMode(GetBiDiMode());
    }
    Synchronize();
}

} // namespace orv
