// The column model: column titles, columns, the grid's column collection and the wrapper that carries a column set
// through the host's component streams.
//
// Vocabulary. A column is *customised* (Stored true: added by the programmer or the user, persisted, every set
// property recorded) or *default* (Stored false: built by the grid from the dataset's visible fields at each layout,
// never written; Alignment, ReadOnly, Width and the title Caption pass through to the field). Appearance values are
// *assigned* (bit set in the column's AssignedValues, value kept on the object) or *default* (computed on every
// read from the field, the grid or the column).
//
// Invariants:
//  1. A column owns exactly one title; the title's assigned bits live in the column's AssignedValues.
//  2. Default and customised columns never mix after a layout: the binding step destroys default columns once a
//     customised one exists (see the binding step in runtime/grid/GridColumnSupport.cpp).
//  3. Every change of a column or title ends in its collection item's Changed: false repaints and re-sizes that one
//     column, true re-lays the grid out. Nothing reaches the grid while it is loading.
//  4. A column's field reference is guarded by the grid's free notification; a field being destroyed is never bound.
//  5. The collection's order list holds only columns of this collection; a column leaves it when destroyed.
#pragma once

#include <memory>
#include <string>

#include "host/Classes.h"
#include "host/Controls.h"
#include "host/Graphics.h"
#include "runtime/columns/OrvColumnTypes.h"

namespace host {
class TField;
class TFields;
class TPopupMenu;
class TImageList;
class TBitmap;
class TStream;
} // namespace host

namespace orv {

class TOrvColumn;
class TOrvDBGridColumns;
class TOrvCustomDBGrid;

using host::TImeName;

// ---------------------------------------------------------------------------------------------------------------
// TOrvColumnTitle: the title cell of one column and its share of the multi-level header band.
// ---------------------------------------------------------------------------------------------------------------
class TOrvColumnTitle : public host::TPersistent {
public:
    HOST_CLASS_NAME(TOrvColumnTitle)
    explicit TOrvColumnTitle(TOrvColumn* Column);
    ~TOrvColumnTitle() override;

    // Copies another title (assigned values only where the source has them); any other source raises
    // EConvertError and changes nothing.
    void Assign(host::TPersistent* Source) override;
    TPersistent* GetOwner() const override;
    // Clears the title's assigned bits and resets every title property except PopupMenu.
    virtual void RestoreDefaults();

    TOrvColumn* Column() const { return FColumn; }

    // Default values, computed on every call.
    host::TAlignment DefaultAlignment() const;
    host::TColor DefaultColor() const;
    host::TFont* DefaultFont() const;
    std::string DefaultCaption() const;

    host::TAlignment GetAlignment() const;
    void SetAlignment(host::TAlignment Value);
    bool GetAutoToggle() const { return FAutoToggle; }
    void SetAutoToggle(bool Value) { FAutoToggle = Value; }
    bool GetButton() const { return FButton; }
    void SetButton(bool Value);
    std::string GetCaption() const;
    // On a default column the caption goes to the field's DisplayLabel (only while the grid's link is active).
    virtual void SetCaption(const std::string& Value);
    host::TColor GetColor() const;
    void SetColor(host::TColor Value);
    bool GetEllipsis() const { return FEllipsis; }
    void SetEllipsis(bool Value);
    // The title's own font; an unassigned font is refreshed from DefaultFont first when they differ.
    host::TFont* GetFont() const;
    void SetFont(host::TFont* Value);
    const std::string& GetHeader() const { return FHeader; }
    void SetHeader(const std::string& Value);
    const std::string& GetHeaderHint() const { return FHeaderHint; }
    void SetHeaderHint(const std::string& Value) { FHeaderHint = Value; }
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TMarker GetMarker() const { return FMarker; }
    void SetMarker(TMarker Value);
    int GetMarkerIndex() const { return FMarkerIndex; }
    void SetMarkerIndex(int Value);
    // MarkerIndex itself when negative, else MarkerIndex div 2 (the order number shown).
    int GetOrderIndex() const;
    void SetOrderIndex(int Value);
    // One step of the click cycle: Alone makes this the only sort column (a plain click); otherwise the column is
    // added to or changed within a multi-column order (a click with Ctrl).
    void ToggleMarker(bool Alone);
    host::TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(host::TPopupMenu* Value);
    TVAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    // Stored rules of the published properties.
    bool IsAlignmentStored() const;
    bool IsColorStored() const;
    bool IsCaptionStored() const;
    bool IsFontStored() const;

    // Copies DefaultFont into an unassigned title font without marking it assigned.
    void RefreshDefaultFont();

    // Multi-level header text: levels of Header separated by '|' (byte comparisons, case-sensitive).
    int GetHeaderRowCount() const;
    static std::string GetHeaderText(const std::string& S, int Index);
    std::string GetHeaderRows(int Index) const { return GetHeaderText(FHeader, Index); }
    std::string GetHeaderHintRows(int Index) const { return GetHeaderText(FHeaderHint, Index); }
    // The neighbouring column that shares this column's header cell on level ARow, or nil.
    TOrvColumn* HeaderLeft(int ARow) const;
    TOrvColumn* HeaderRight(int ARow) const;

protected:
    void FontChanged(host::TObject* Sender);
    // The owning column's collection-item notification.
    void Changed(bool AllItems);

private:
    TOrvColumn* HeaderNeighbour(int ARow, int Step) const;
    TColumnValues& Assigned() const;

    TOrvColumn* FColumn;
    std::string FCaption;
    std::unique_ptr<host::TFont> FFont;
    host::TColor FColor;
    host::TAlignment FAlignment;
    bool FButton = true;
    bool FEllipsis = true;
    TMarker FMarker = tmNone;
    std::string FHeader;
    bool FWordWrap = true;
    TVAlignment FVAlignment = tvCenter;
    std::string FHint;
    std::string FHeaderHint;
    int FImageIndex = -1;
    int FMarkerIndex = -1;
    bool FAutoToggle = true;
    host::TPopupMenu* FPopupMenu = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// TOrvColumn: one column of the grid.
// ---------------------------------------------------------------------------------------------------------------
class TOrvColumn : public host::TCollectionItem {
public:
    HOST_CLASS_NAME(TOrvColumn)
    explicit TOrvColumn(host::TCollection* Collection);
    ~TOrvColumn() override;

    void Assign(host::TPersistent* Source) override;
    std::string GetDisplayName() const override;
    // Customised columns move with their run of direct child columns; a default column also moves its field in
    // the dataset's field order (while the link is active).
    void SetIndex(int Value) override;
    // Resets every appearance property; keeps FieldName, the field, Visible, Expanded, Stored, DropDownRows,
    // PopupMenu, Images and WidthBase.
    virtual void RestoreDefaults();

    // The grid of the owning collection, or nil.
    TOrvCustomDBGrid* GetGrid() const;
    TOrvDBGridColumns* Columns() const;

    // Default values, computed on every call.
    host::TAlignment DefaultAlignment() const;
    host::TColor DefaultColor() const;
    host::TFont* DefaultFont() const;
    host::TImeMode DefaultImeMode() const;
    TImeName DefaultImeName() const;
    bool DefaultReadOnly() const;
    int DefaultWidth() const;
    // The assigned width when cvWidth is assigned, else DefaultWidth.
    int GetTrueWidth() const;

    // Field binding.
    host::TField* GetField() const;
    virtual void SetField(host::TField* Value);
    const std::string& GetFieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);

    // Object-field tree.
    bool GetExpandable() const;
    bool GetExpanded() const;
    void SetExpanded(bool Value);
    TOrvColumn* GetParentColumn() const;
    int Depth() const;
    bool GetShowing() const;
    int GetExpandIndex() const;
    int GetExpandWidth() const;

    // Published properties, in declaration order of the column's table.
    host::TAlignment GetAlignment() const;
    virtual void SetAlignment(host::TAlignment Value);
    bool GetAutoNumber() const { return FAutoNumber; }
    void SetAutoNumber(bool Value);
    TColumnButtonStyle GetButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle Value);
    bool GetCheckBox() const { return FCheckBox; }
    void SetCheckBox(bool Value);
    TCheckBoxToggle GetCheckBoxToggle() const { return FCheckBoxToggle; }
    void SetCheckBoxToggle(TCheckBoxToggle Value) { FCheckBoxToggle = Value; }
    const std::string& GetCheckBoxValues() const { return FCheckBoxValues; }
    void SetCheckBoxValues(const std::string& Value);
    host::TColor GetColor() const;
    void SetColor(host::TColor Value);
    unsigned GetDropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(unsigned Value) { FDropDownRows = Value; }
    const std::string& GetEditorHint() const { return FEditorHint; }
    void SetEditorHint(const std::string& Value) { FEditorHint = Value; }
    bool GetEllipsis() const { return FEllipsis; }
    void SetEllipsis(bool Value);
    host::TFont* GetFont() const;
    void SetFont(host::TFont* Value);
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    TImageDraw GetImageDraw() const { return FImageDraw; }
    void SetImageDraw(TImageDraw Value);
    int GetImageOffsetX() const { return FImageOffsetX; }
    void SetImageOffsetX(int Value);
    int GetImageOffsetY() const { return FImageOffsetY; }
    void SetImageOffsetY(int Value);
    host::TImageList* GetImages() const { return FImages; }
    void SetImages(host::TImageList* Value);
    host::TImeMode GetImeMode() const;
    virtual void SetImeMode(host::TImeMode Value);
    TImeName GetImeName() const;
    virtual void SetImeName(const TImeName& Value);
    TOrvListOptions GetListOptions() const { return FListOptions; }
    void SetListOptions(TOrvListOptions Value) { FListOptions = Value; }
    // Created empty on first read.
    host::TStrings* GetPickList() const;
    void SetPickList(host::TStrings* Value);
    TOrvPickOptions GetPickOptions() const { return FPickOptions; }
    void SetPickOptions(TOrvPickOptions Value);
    host::TStrings* GetPickText() const;
    void SetPickText(host::TStrings* Value);
    host::TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(host::TPopupMenu* Value);
    bool GetQuickDraw() const { return FQuickDraw; }
    void SetQuickDraw(bool Value);
    bool GetReadOnly() const;
    virtual void SetReadOnly(bool Value);
    bool GetShowBlob() const { return FShowBlob; }
    void SetShowBlob(bool Value);
    bool GetShowEdit() const { return FShowEdit; }
    void SetShowEdit(bool Value);
    bool GetSuppressRTL() const { return FSuppressRTL; }
    void SetSuppressRTL(bool Value);
    TOrvColumnTitle* GetTitle() const { return FTitle.get(); }
    void SetTitle(TOrvColumnTitle* Value);
    bool GetToolTips() const { return FToolTips; }
    void SetToolTips(bool Value);
    TToolTipsWidth GetToolTipsWidth() const { return FToolTipsWidth; }
    void SetToolTipsWidth(TToolTipsWidth Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    host::TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(host::TColor Value);
    TVAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment Value);
    // The own flag and every ancestor's.
    bool GetVisible() const;
    void SetVisible(bool Value);
    bool GetWallpaper() const { return FWallpaper; }
    void SetWallpaper(bool Value);
    // -1 when the column is not showing (except while the grid is written).
    int GetWidth() const;
    virtual void SetWidth(int Value);
    int GetWidthBase() const;
    void SetWidthBase(int Value);
    int GetWidthMax() const { return FWidthMax; }
    void SetWidthMax(int Value);
    int GetWidthMin() const { return FWidthMin; }
    void SetWidthMin(int Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    // Stored rules.
    bool IsAlignmentStored() const;
    bool IsColorStored() const;
    bool IsFontStored() const;
    bool IsImeModeStored() const;
    bool IsImeNameStored() const;
    bool IsReadOnlyStored() const;
    bool IsWidthStored() const;
    bool IsCheckBoxValuesStored() const;

    TColumnValues GetAssignedValues() const { return FAssignedValues; }
    bool GetStored() const { return FStored; }
    void SetStored(bool Value) { FStored = Value; }
    bool GetOwnVisible() const { return FVisible; }
    // The expanded flag as set, whether or not the column is expandable now.
    bool GetOwnExpanded() const { return FExpanded; }

    // Check boxes. CheckBoxValues is "true text;false text".
    static std::string DefaultCheckBoxValues();
    std::string CheckBoxTrueText() const;
    std::string CheckBoxFalseText() const;
    bool IsCheckBoxValue(bool Value) const;
    void ToggleCheckBoxValue();
    // 1 checked, 0 unchecked, 2 grayed (neither value).
    int GetCheckBoxImageIndex() const;
    // A new bitmap owned by the caller, or nil without grid.
    void GetCheckBoxImage(host::TBitmap*& Bitmap) const;
    // Images.
    int GetImageIndex() const;
    void GetImage(int Index, host::TBitmap*& Bitmap) const;

    void RefreshDefaultFont();
    // Shares width, visibility and order with the grids of the master-grid ring (the grid does the work).
    void Synchronize();

protected:
    // Makes this column's title; descendants return a descendant title.
    virtual TOrvColumnTitle* CreateTitle();
    void FontChanged(host::TObject* Sender);

private:
    friend class TOrvColumnTitle;
    friend class TOrvDBGridColumns;
    bool IsDefaultColumn() const { return !FStored; }
    bool GridLinkActive() const;
    bool GridLoading() const;
    bool GridWriting() const;
    bool GridStretching() const;
    void ApplyWidth(int Value);
    void MoveDefaultField(int Value);
    void RemoveAlwaysShowEditor();
    std::string DisplayedCheckText() const;
    // The bound field is being destroyed: drop it as SetField(nil) does, without touching it.
    void FieldDestroyed();

    host::TField* FField = nullptr;
    std::string FFieldName;
    host::TColor FColor;
    int FWidth = 0;
    std::unique_ptr<TOrvColumnTitle> FTitle;
    std::unique_ptr<host::TFont> FFont;
    host::TImeMode FImeMode;
    TImeName FImeName;
    mutable std::unique_ptr<host::TStringList> FPickList;
    host::TPopupMenu* FPopupMenu = nullptr;
    unsigned FDropDownRows = 7;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    host::TAlignment FAlignment;
    bool FReadOnly = false;
    TColumnValues FAssignedValues;
    bool FVisible = true;
    bool FExpanded = true;
    bool FStored = true;
    bool FEllipsis = true;
    bool FShowBlob = true;
    bool FShowEdit = true;
    bool FWordWrap = true;
    TVAlignment FVAlignment = tvCenter;
    TImageDraw FImageDraw = idCenter;
    bool FQuickDraw = true;
    bool FTransparent = false;
    bool FWallpaper = false;
    int FWidthMax = -1;
    int FWidthMin = -1;
    int FImageOffsetX = 0;
    int FImageOffsetY = 0;
    bool FCheckBox = false;
    std::string FCheckBoxValues;
    TCheckBoxToggle FCheckBoxToggle = ctOnCellClick;
    int FWidthBase = 64;
    std::string FHint;
    std::string FEditorHint;
    bool FToolTips = true;
    TToolTipsWidth FToolTipsWidth = ttAutoWidth;
    host::TImageList* FImages = nullptr;
    host::TColor FTransparentColor;
    mutable std::unique_ptr<host::TStringList> FPickText;
    TOrvPickOptions FPickOptions{poSelectPickText, poAcceptPickList};
    TOrvListOptions FListOptions{loSelectNextValue, loAllowClearValue};
    bool FSuppressRTL = false;
    bool FAutoNumber = false;
};

// ---------------------------------------------------------------------------------------------------------------
// TOrvDBGridColumns: the grid's ordered column collection.
// ---------------------------------------------------------------------------------------------------------------
class TOrvDBGridColumns : public host::TCollection {
public:
    HOST_CLASS_NAME(TOrvDBGridColumns)
    TOrvDBGridColumns(TOrvCustomDBGrid* Grid, host::TCollectionItemClass ColumnClass);
    ~TOrvDBGridColumns() override;

    // A new customised column.
    TOrvColumn* Add();
    // A new default column (Stored false); used by the grid's binding step only.
    TOrvColumn* InternalAdd();
    TOrvColumn* GetColumn(int Index) const;
    TOrvColumn* operator[](int Index) const { return GetColumn(Index); }
    // Copies Value into the column at Index (TOrvColumn::Assign).
    void SetColumn(int Index, TOrvColumn* Value);

    TDBGridColumnsState GetState() const;
    void SetState(TDBGridColumnsState Value);
    // Replaces the collection by one customised column per field of the dataset, sub-fields depth-first.
    void RebuildColumns();
    void RestoreDefaults();
    TOrvCustomDBGrid* Grid() const { return FGrid; }
    TPersistent* GetOwner() const override;
    void Update(host::TCollectionItem* Item) override;

    // The column stream: a TColumnsWrapper carrying these columns and the grid's OrderFields text, in the host's
    // binary component stream format. Loading replaces the columns only once the whole stream was read; a bad
    // stream raises EReadError (a missing file EFOpenError) and leaves the columns as they were.
    void SaveToStream(host::TStream* Stream);
    void LoadFromStream(host::TStream* Stream);
    void SaveToFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName);

    // The order list: columns that carry a sort marker, in sort order, the primary sort column first. The titles'
    // marker setters keep it; the collection owns it and drops destroyed columns from it.
    host::TList* OrderList() const { return FOrderList.get(); }
    // Clears the marker of every column (one order update; nothing without a grid).
    void RemoveMarkers();
    // Brings every marker in line with the order list and the grid's marker options: only the primary column
    // under dgMarkerAutoSwitch, numbered images under dgMarkerAutoToggle, ascending ones under dgMarkerAscendOnly.
    void UpdateMarkers();

private:
    friend class TOrvColumn;
    friend class TFieldGuard;
    void AddFieldColumns(host::TFields* Fields);
    // The guard is told when a field a column shows is destroyed; these keep it asking.
    void WatchField(host::TField* Field);
    void UnwatchField(host::TField* Field);
    // Unbinds every column bound to the dying Field (never touching it) and re-lays the grid out.
    void FieldDestroyed(host::TComponent* Field);
    // Drops a dying column from the grid's list of showing columns, which is rebuilt only by the next layout (a
    // loading grid lays out once loaded, and what runs before must not meet the column).
    void ColumnGoing(TOrvColumn* Column);

    TOrvCustomDBGrid* FGrid;
    std::unique_ptr<host::TList> FOrderList;
    // A component of our own that receives the free notifications of the columns' fields. It compares pointers
    // only: the host notifies from the component base's destructor, when the field is no longer a TField.
    std::unique_ptr<host::TComponent> FFieldGuard;
};

// ---------------------------------------------------------------------------------------------------------------
// TColumnsWrapper: the root component of a column stream. Never owns the collection it carries.
// ---------------------------------------------------------------------------------------------------------------
class TColumnsWrapper : public host::TComponent {
public:
    HOST_CLASS_NAME(TColumnsWrapper)
    explicit TColumnsWrapper(host::TComponent* AOwner) : host::TComponent(AOwner) {}
    TOrvDBGridColumns* GetColumns() const { return FColumns; }
    void SetColumns(TOrvDBGridColumns* Value) { FColumns = Value; }
    const std::string& GetOrderFields() const { return FOrderFields; }
    void SetOrderFields(const std::string& Value) { FOrderFields = Value; }

private:
    TOrvDBGridColumns* FColumns = nullptr;
    std::string FOrderFields;
};

// Registers the title, column, collection and wrapper classes with their published properties (idempotent;
// the library does it at load time).
void RegisterColumnClasses();

} // namespace orv
