// The data-aware grid control: TOrvCustomDBGrid (object, properties, layout) and TOrvDBGrid, which publishes it.
//
// Sections
//   1. Enumerations, option set, event types
//   2. TOrvGridStyle: the grid's extra spacing
//   3. TOrvCustomDBGrid, one block per topic, each with its operations and its own state:
//        object, locks and layout; metrics and title geometry; properties and events; members the column model
//        calls on; painting; scrolling and record position; keyboard; mouse and title buttons; sort order; row
//        selection; hints and tooltips; stretch mode; master grid and linked grids; editing
//      Tooltip window (TOrvToolTipData, TOrvHintWindow)
//   4. TOrvDBGrid
//
// Vocabulary (used by every grid topic):
//   raw column   a column of the base grid; raw = data column + IndicatorOffset (1 with dgIndicator, else 0).
//   data column  index of a TOrvColumn in Columns (hidden ones included: their raw width is -1).
//   raw row      a row of the base grid; raw = data row + TitleOffset (the number of title rows).
//   fixed        not scrolling: indicator column, title rows, frozen data columns (FixedCols).
//   showing      a column that occupies grid space (visible, not an expanded parent, all ancestors expanded).
//
// Layout locks (the grid's invariants; the layout topic, Layout.cpp, keeps them):
//   1. FUpdateLock >= FLayoutLock >= 0: every BeginLayout also takes one update lock.
//   2. While FLayoutLock > 0 the column collection is inside exactly one BeginUpdate bracket of ours.
//   3. InternalLayout runs only from the EndLayout that takes FLayoutLock from 1 to 0, never recursively; the
//      collection's EndUpdate that follows asks for a layout, which is refused because the locks are still held.
//   4. At most one CM_DEFERLAYOUT waits in the grid's queue.
//   5. Exceptions raised by a layout leave both locks and the collection bracket as they were before BeginLayout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Classes.h"
#include "host/Controls.h"
#include "host/db/DataSet.h"
#include "host/db/Fields.h"
#include "host/Graphics.h"
#include "host/Grids.h"
#include "host/ImgList.h"
#include "host/Menus.h"
#include "host/Messages.h"
#include "runtime/columns/OrvColumnTypes.h"
#include "runtime/grid/OrvBookmarkList.h"

namespace host {
class TReader;
class TWriter;
} // namespace host

namespace orv {

class TOrvColumn;
class TOrvColumnTitle;
class TOrvDBGridColumns;
class TOrvGridDataLink;
class TOrvCustomDBGrid;
class TDBGridInplaceEdit;

// ---------------------------------------------------------------------------------------------------------------
// 1. Enumerations, option set, event types
// ---------------------------------------------------------------------------------------------------------------

// The 32 grid options, bit i = member i. The declared default is the raw set $991BCCFD.
enum TOrvDBGridOption : uint8_t {
    dgEditing,             // 0
    dgAlwaysShowEditor,    // 1
    dgTitles,              // 2
    dgIndicator,           // 3
    dgColumnResize,        // 4
    dgColLines,            // 5
    dgRowLines,            // 6
    dgTabs,                // 7
    dgRowSelect,           // 8
    dgAlwaysShowSelection, // 9
    dgConfirmDelete,       // 10
    dgCancelOnExit,        // 11
    dgMultiSelect,         // 12
    dgRightMoving,         // 13
    dgTitleButtons,        // 14
    dgTitleHeaders,        // 15
    dgTitleWidthOff,       // 16
    dgMarkerAutoAlign,     // 17
    dgMarkerAutoSwitch,    // 18
    dgRowResize,           // 19
    dgRowScroll,           // 20
    dgIndicatorMarkOff,    // 21
    dgAllowDeleteOff,      // 22
    dgAllowInsertOff,      // 23
    dgMarkerAutoToggle,    // 24
    dgMarkerAscendOnly,    // 25
    dgAutoUnselectOff,     // 26
    dgExtendedSelect,      // 27
    dgInternalSelect,      // 28
    dgForceSequence,       // 29
    dgThumbTracking,       // 30
    dgHotButtons           // 31
};
using TOrvDBGridOptions = host::TSet<TOrvDBGridOption>;
inline constexpr TOrvDBGridOptions OrvDBGridDefaultOptions = TOrvDBGridOptions::FromRaw(0x991BCCFDu);

enum TFixedStyle : uint8_t { fsDefault, fsSoft, fsNice, fsFlat, fsFine, fsMild };
enum TFixedTheme : uint8_t { ftNone, ftDefault, ftButtons, ftTabs };
enum THintCell : uint8_t { hcTitle, hcHeader, hcFiller, hcEditor, hcData, hcIndicator };
enum TTextKind : uint8_t { tkEdit, tkDisplay, tkReport };
enum TSelection : uint8_t { slCellSelected, slRowSelected, slMultiSelected, slCellFixed };
using TSelections = host::TSet<TSelection>;
enum TSelectAction : uint8_t { saUnselect, saSelect, saClear, saDelete, saRefresh };
enum TOrvHintOption : uint8_t {
    hoTitleHints,
    hoShowTitleHints,
    hoEditorHints,
    hoShowEditorHints,
    hoShowToolTips,
    hoKeepShowToolTips,
    hoAlwaysShowToolTips,
    hoDataHints,
    hoShowDataHints
};
using TOrvHintOptions = host::TSet<TOrvHintOption>;
inline constexpr TOrvHintOptions OrvDefaultHintOptions{hoTitleHints, hoShowTitleHints, hoEditorHints, hoShowToolTips};

// Spacing presets of TOrvGridStyle.
enum TVisualStyle : uint8_t { vsCustom, vsDefault, vsStandard, vsXPStyle };

using TCalcImageIndexEvent = std::function<void(host::TObject* Sender, TOrvColumn* Column, int& Index)>;
using TDBGridClickEvent = std::function<void(TOrvColumn* Column)>;
using TCellHintEvent =
    std::function<void(host::TObject* Sender, TOrvColumn* Column, int Index, THintCell HintCell, std::string& HintStr)>;
using TColGetTextEvent = std::function<void(TOrvColumn* Column, std::string& Text, TTextKind TextKind)>;
using TColSetTextEvent = std::function<void(TOrvColumn* Column, std::string& Text)>;
using TColumnMovedEvent = std::function<void(host::TObject* Sender, int FromIndex, int ToIndex)>;
using TColumnMovingEvent = std::function<void(host::TObject* Sender, int FromIndex, int ToIndex, bool& Accept)>;
using TColumnScrollEvent = std::function<void(host::TObject* Sender, int LeftIndex)>;
using TDrawDataCellEvent = std::function<void(host::TObject* Sender, const host::TRect& Rect, host::TField* Field,
                                              host::TGridDrawState State)>;
using TDrawColumnCellEvent = std::function<void(host::TObject* Sender, const host::TRect& Rect, int DataCol,
                                                TOrvColumn* Column, host::TGridDrawState State)>;
using THeaderClickEvent = std::function<void(TOrvColumn* Column, int Index)>;
using TPaintColumnCellEvent =
    std::function<void(host::TObject* Sender, const host::TRect& Rect, int DataCol, TOrvColumn* Column, bool Highlight,
                       TSelections Selections, host::TColor& Color, host::TFont* Font, host::TPersistent*& Image)>;
using TRowSelectEvent = std::function<void(host::TObject* Sender, TSelectAction Action)>;

// The grid's private message: a layout that could not run at once (both parameters 0).
inline constexpr unsigned CM_DEFERLAYOUT = 1124; // WM_USER + 100

// Names of the built-in bitmap resources the grid's image lists are cut from (olive is the mask colour).
inline constexpr const char* ORVDBINDICATORS = "ORVDBINDICATORS"; // 128 x 16: 8 images
inline constexpr const char* ORVDBCHECKBOXES = "ORVDBCHECKBOXES"; // 39 x 13: unchecked, checked, grayed
inline constexpr const char* ORVDBMARKERS = "ORVDBMARKERS";       // 320 x 16: 20 sort markers

// ---------------------------------------------------------------------------------------------------------------
// 2. TOrvGridStyle
// ---------------------------------------------------------------------------------------------------------------

// The grid's extra spacing in pixels. A space set directly makes the style vsCustom; a preset sets all four spaces.
// The four spaces are written to the form stream only while the style is vsCustom (IsStyleStored); VisualStyle is
// always written, so that loading a form re-applies vsDefault for the machine it runs on.
class TOrvGridStyle : public host::TPersistent {
public:
    HOST_CLASS_NAME(TOrvGridStyle)
    // Spaces 3, 4, 0, 4 and vsDefault, without applying a preset.
    explicit TOrvGridStyle(TOrvCustomDBGrid* AGrid);

    void Assign(host::TPersistent* Source) override;
    TOrvCustomDBGrid* Grid() const { return FGrid; }

    int GetDataRowSpace() const { return FDataRowSpace; }
    void SetDataRowSpace(int Value);
    int GetHeaderRowSpace() const { return FHeaderRowSpace; }
    void SetHeaderRowSpace(int Value);
    int GetTitleColMargin() const { return FTitleColMargin; }
    void SetTitleColMargin(int Value);
    int GetTitleRowSpace() const { return FTitleRowSpace; }
    void SetTitleRowSpace(int Value);
    TVisualStyle GetVisualStyle() const { return FVisualStyle; }
    // vsDefault is applied again even when it is the current style (it resolves by the grid's theming).
    void SetVisualStyle(TVisualStyle Value);
    bool IsStyleStored() const { return FVisualStyle == vsCustom; }

private:
    void SetSpace(int& Field, int Value);
    void StyleChanged();

    TOrvCustomDBGrid* FGrid; // owner, not owned
    int FDataRowSpace = 3;
    int FHeaderRowSpace = 4;
    int FTitleColMargin = 0;
    int FTitleRowSpace = 4;
    TVisualStyle FVisualStyle = vsDefault;
};

// ---------------------------------------------------------------------------------------------------------------
// 3. TOrvCustomDBGrid
// ---------------------------------------------------------------------------------------------------------------

// The data-aware grid: the records of a dataset as rows, its fields as columns.
class TOrvCustomDBGrid : public host::TCustomGrid {
    // The collection builds the replacement collection of a stream load through CreateColumns.
    friend class TOrvDBGridColumns;

    // ==== object, locks and layout (GridObject.cpp, Layout.cpp, ColumnSizing.cpp) ====================================
public:
    HOST_CLASS_NAME(TOrvCustomDBGrid)
    explicit TOrvCustomDBGrid(host::TComponent* AOwner);
    ~TOrvCustomDBGrid() override;

    // Update lock: suppresses layouts entirely (a change while only this lock is held is not laid out later).
    void BeginUpdate();
    void EndUpdate();
    // Layout lock: batches changes; the outermost EndLayout lays out once. Close in a finally part.
    void BeginLayout();
    void EndLayout();
    // Releases one layout lock level without laying out.
    void CancelLayout();
    // Takes the layout lock (BeginLayout) only when no lock of either kind is held; false otherwise.
    bool AcquireLayoutLock();
    // Lays out now when no lock is held; otherwise the change is dropped (the lock holder lays out).
    virtual void LayoutChanged();
    // Posts one CM_DEFERLAYOUT (unless one waits already) and cancels the caller's layout lock.
    void DeferLayout();
    int UpdateLock() const { return FUpdateLock; }
    int LayoutLock() const { return FLayoutLock; }
    // Number of completed InternalLayout runs (diagnostics for tests and benchmarks).
    int64_t LayoutCount() const { return FLayoutCount; }
    // Walks the grid's state and throws EInvalidGridOperation naming the first invariant above that is broken
    // (debug builds check it after each outermost layout; tests call it after each step).
    void CheckConsistency() const;

    // Owned objects and coordinates.
    TOrvDBGridColumns* GetColumns() const { return FColumns.get(); }
    // Copies Value into the grid's collection (clear, then add and assign each item).
    void SetColumns(TOrvDBGridColumns* Value);
    TOrvGridDataLink* DataLink() const { return FDataLink.get(); }
    TOrvBookmarkList* SelectedRows() const { return FBookmarks.get(); }
    const std::vector<TOrvColumn*>& ShowingColumns() const { return FShowingColumns; }
    host::TImageList* IndicatorsList() const { return FIndicators.get(); }
    host::TImageList* CheckBoxesList() const { return FCheckBoxes.get(); }
    host::TImageList* MarkersList() const { return FMarkers.get(); }
    int TitleOffset() const { return FTitleOffset; }
    int IndicatorOffset() const { return FIndicatorOffset; }
    int DataToRawColumn(int ACol) const { return ACol + FIndicatorOffset; }
    int RawToDataColumn(int ACol) const { return ACol - FIndicatorOffset; }
    // The column whose FieldName matches (case-insensitive); EInvalidGridOperation with SFieldNotFound if none.
    TOrvColumn* ColumnByName(const std::string& Name);
    // The first column whose FieldName matches (case-insensitive), or nil.
    TOrvColumn* FindColumn(const std::string& Name);
    // True when the grid cannot take the focus or is designed; else focuses and says whether it (or its editor) has
    // the focus now.
    bool AcquireFocus();
    // Drawn with themes: themes enabled and FixedTheme is not ftNone (always false in the version-5 build).
    bool IsGridThemed() const;
    // Repaints the whole grid when the state changes.
    void SetEnabled(bool Value) override;
    bool IsLoading() const { return ComponentState().Contains(host::csLoading); }
    bool IsDesigning() const { return ComponentState().Contains(host::csDesigning); }
    bool IsDestroying() const { return ComponentState().Contains(host::csDestroying); }

protected:
    // Return a new collection of TOrvColumn, data link and spacing object for this grid; descendants may return
    // descendants of these.
    virtual std::unique_ptr<TOrvDBGridColumns> CreateColumns();
    virtual std::unique_ptr<TOrvGridDataLink> CreateDataLink();
    virtual std::unique_ptr<TOrvGridStyle> CreateGridStyle();

    // The whole layout; reached only through EndLayout (invariant 3).
    void InternalLayout();
    void UpdateRowCount();
    void RowHeightsChanged() override;
    // A width the base grid changed (the user's sizing included) becomes the column's Width (ColumnSizing.cpp).
    void ColWidthsChanged() override;
    // A data column whose width in the base grid differs from its column's Width.
    struct TNewColWidth {
        int Index, Width; // data column, width in the base grid
    };
    // The base grid's widths that differ from their columns' Width.
    std::vector<TNewColWidth> ChangedColWidths() const;
    // Tab stops and widths of the raw columns, the indicator width: the layout's last column step.
    virtual void SetColumnAttributes();

    // Overrides of the host.
    void DefineProperties(host::TFiler* Filer) override;
    void Loaded() override;
    void Notification(host::TComponent* AComponent, host::TOperation Operation) override;
    void CreateWnd() override;
    // Routes CM_DEFERLAYOUT to CMDeferLayout; everything else to the base grid.
    void WndProc(host::TMessage& Message) override;

    // Message handlers; each runs the base handling first where the base has one.
    void CMDeferLayout(host::TMessage& Message);
    void WMSize(host::TMessage& Message) override;
    void CMFontChanged(host::TMessage& Message) override;
    void CMParentFontChanged(host::TMessage& Message) override;
    void CMBiDiModeChanged(host::TMessage& Message) override;

private:
    void ReadColumns(host::TReader* Reader);
    void WriteColumns(host::TWriter* Writer);
    void CreateImageLists();
    // Posts CM_DEFERLAYOUT unless one waits already (no lock is touched).
    void PostDeferLayout();

    // Owned (created in the constructor's order, freed in the destructor's).
    std::unique_ptr<host::TImageList> FIndicators;
    std::unique_ptr<host::TImageList> FCheckBoxes;
    std::unique_ptr<host::TImageList> FMarkers;
    std::unique_ptr<TOrvDBGridColumns> FColumns;
    std::vector<TOrvColumn*> FShowingColumns; // the showing columns in collection order (not owned items)
    std::unique_ptr<TOrvGridDataLink> FDataLink;
    std::unique_ptr<host::TFont> FTitleFont;
    std::unique_ptr<TOrvBookmarkList> FBookmarks;
    std::unique_ptr<host::TFont> FHeaderFont;
    std::unique_ptr<TOrvGridStyle> FGridStyle;

    int FTitleOffset = 1;     // number of title rows: 0, 1 or 1 + deepest column depth
    int FIndicatorOffset = 1; // 1 with dgIndicator
    int FUpdateLock = 0;
    int FLayoutLock = 0;
    int FRowCountHold = 0; // operations during which UpdateRowCount pauses in row-scroll mode
    int64_t FLayoutCount = 0;

    // ==== metrics and title geometry (Layout.cpp) ===================================================================
public:
    int GetRowHeight() const;
    int GetTitleHeight() const;
    int GetScrollBarHeight() const;
    int GetScrollBarWidth() const;
    int GetRowLineWidth() const;
    int GetColLineWidth() const;
    // Header metrics of the last layout: NH, the largest header level count, and H, one level's height.
    int GetHeaderRowCount() const { return FHeaderRowCount; }
    int GetHeaderHeight() const { return FHeaderHeight; }
    // T, the line height of the grid font at the last layout.
    int GetDataTextHeight() const { return FDataTextHeight; }
    // Height of the text "Wg" in Font on the grid canvas (a screen context is lent when there is no window).
    int TextLineHeight(host::TFont* Font);
    // The ancestor of Column at Depth (Column itself when it is not deeper); nil for nil.
    static TOrvColumn* ColumnAtDepth(TOrvColumn* Column, int Depth);
    // Rectangle of the title cell that Column shows in title row Row; MasterCol receives the column of that cell.
    host::TRect CalcTitleRect(TOrvColumn* Column, int Row, TOrvColumn*& MasterCol);
    // The whole header cell of Level over CellRect, and in VisibleRect the part on Column's side of the scroll.
    host::TRect HeaderRect(TOrvColumn* Column, int Level, const host::TRect& CellRect, host::TRect& VisibleRect);
    // Header level under client Y in Column's title cell, -1 when none.
    int HeaderRow(int Y, TOrvColumn* Column);
    // Invalidates the band of title rows over the whole width (when the window exists and titles show).
    void InvalidateTitles();

private:
    void TitleFontChanged();
    // Heights, step 5 of InternalLayout.
    void LayoutHeights();

    int FHeaderRowCount = 0;      // NH
    int FHeaderHeight = 0;        // H
    int FDataTextHeight = 0;      // T
    int FLastRowResizeHeight = 0; // default row height at the last OnRowResize
    bool FHeightsRecomputed = false;

    // ==== properties (GridObject.cpp, GridProperties.cpp, GridOptions.cpp) ========================================
public:
    TOrvDBGridOptions GetOptions() const { return FOptions; }
    // Corrects conflicting members (see GridOptions.cpp); refuses bits beyond the 32 options (EInvalidArgument).
    void SetOptions(TOrvDBGridOptions Value);
    TOrvGridStyle* GetGridStyle() const { return FGridStyle.get(); }
    void SetGridStyle(TOrvGridStyle* Value);
    host::TFont* GetTitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(host::TFont* Value);
    host::TFont* GetHeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(host::TFont* Value);
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
    bool GetDragRows() const { return FDragRows; }
    void SetDragRows(bool Value) { FDragRows = Value; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int GetLinesCount() const { return FLinesCount; }
    void SetLinesCount(int Value);
    int GetLinesCountMax() const { return FLinesCountMax; }
    void SetLinesCountMax(int Value);
    int GetLinesCountMin() const { return FLinesCountMin; }
    void SetLinesCountMin(int Value);
    int GetTitleLinesCount() const { return FTitleLinesCount; }
    void SetTitleLinesCount(int Value);
    int GetHeaderLinesCount() const { return FHeaderLinesCount; }
    void SetHeaderLinesCount(int Value);
    // The grid's own frozen data column count (the base's fixed column count is IndicatorOffset + this).
    int GetFixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    // FillerColor and HeaderColor follow FixedColor until they are set themselves.
    void SetFixedColor(host::TColor Value);
    host::TColor GetFillerColor() const { return FFillerColor; }
    void SetFillerColor(host::TColor Value);
    bool IsFillerColorStored() const { return FFillerColorSet; }
    host::TColor GetHeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(host::TColor Value);
    bool IsHeaderColorStored() const { return FHeaderColorSet; }
    bool GetFillerButton() const { return FFillerButton; }
    void SetFillerButton(bool Value) { FFillerButton = Value; }
    int GetFillerIndex() const { return FFillerIndex; }
    void SetFillerIndex(int Value);
    host::TPopupMenu* GetFillerPopupMenu() const { return FFillerPopupMenu; }
    void SetFillerPopupMenu(host::TPopupMenu* Value);
    host::TPopupMenu* GetIndicatorPopupMenu() const { return FIndicatorPopupMenu; }
    void SetIndicatorPopupMenu(host::TPopupMenu* Value);
    TFixedStyle GetFixedStyle() const { return FFixedStyle; }
    void SetFixedStyle(TFixedStyle Value);
    TFixedTheme GetFixedTheme() const { return FFixedTheme; }
    void SetFixedTheme(TFixedTheme Value);
    host::TImageList* GetIndicatorImages() const { return FIndicatorImages; }
    void SetIndicatorImages(host::TImageList* Value);
    host::TImageList* GetTitleImages() const { return FTitleImages; }
    void SetTitleImages(host::TImageList* Value);
    host::TImageList* GetTitleMarkers() const { return FTitleMarkers; }
    void SetTitleMarkers(host::TImageList* Value);
    int GetIndicatorWidth() const { return FIndicatorWidth; }
    void SetIndicatorWidth(int Value);
    host::TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(host::TScrollStyle Value);
    bool StoreColumns() const;

    // Events.
    TCalcImageIndexEvent OnCalcImageIndex;
    TDBGridClickEvent OnCellClick;
    TCellHintEvent OnCellHint;
    host::TNotifyEvent OnColEnter;
    host::TNotifyEvent OnColExit;
    TDBGridClickEvent OnColExpand;
    TColGetTextEvent OnColGetText;
    TColSetTextEvent OnColSetText;
    TColumnMovedEvent OnColumnMoved;
    TColumnMovingEvent OnColumnMoving;
    host::TNotifyEvent OnColumnResize;
    TColumnScrollEvent OnColumnScroll;
    TDrawDataCellEvent OnDrawDataCell;
    TDrawColumnCellEvent OnDrawColumnCell;
    host::TNotifyEvent OnEditButtonClick;
    host::TNotifyEvent OnFillerClick;
    host::TNotifyEvent OnIndicatorClick;
    THeaderClickEvent OnHeaderClick;
    host::TNotifyEvent OnOrderChanged;
    TPaintColumnCellEvent OnPaintColumnCell;
    host::TNotifyEvent OnRowResize;
    TRowSelectEvent OnRowSelect;
    TDBGridClickEvent OnTitleClick;

private:
    // References, guarded by free notification.
    host::TPopupMenu* FFillerPopupMenu = nullptr;
    host::TPopupMenu* FIndicatorPopupMenu = nullptr;
    host::TImageList* FIndicatorImages = nullptr;
    host::TImageList* FTitleImages = nullptr;
    host::TImageList* FTitleMarkers = nullptr;

    bool FReadOnly = false;
    TOrvDBGridOptions FOptions;
    bool FInParentFontCopy = false; // copying the parent's font into the title and header fonts
    bool FDefaultDrawing = true;
    int FHeaderLinesCount = 1;
    int FTitleLinesCount = 1;
    int FLinesCount = 1;
    int FLinesCountMax = -1;
    int FLinesCountMin = 1;
    int FFixedCols = 0;
    host::TColor FFillerColor;
    bool FFillerColorSet = false;
    host::TColor FHeaderColor;
    bool FHeaderColorSet = false;
    bool FFillerButton = true;
    int FFillerIndex = -7;
    TFixedStyle FFixedStyle = fsDefault;
    TFixedTheme FFixedTheme = ftDefault;
    int FIndicatorWidth = 11;
    host::TScrollStyle FScrollBars;
    bool FDragRows = false;

    // ==== members the column model calls on ==========================================================================
    // Defined by the column model and data link topic in runtime/grid/GridColumnSupport.cpp.
public:
    // Data link and field map:
    host::TDataSource* GetDataSource() const;
    // Refuses a unidirectional dataset's source with EDatabaseError (SDataSetUnidirectional), keeping the old one.
    void SetDataSource(host::TDataSource* Value);
    int GetFieldCount() const;
    host::TField* GetFields(int Index) const;
    bool ValidFieldIndex(int Index) const;
    host::TField* GetColField(int DataCol) const;
    std::string GetFieldValue(int DataCol);
    int GetSelectedIndex() const;
    void SetSelectedIndex(int Value);
    host::TField* GetSelectedField() const;
    void SetSelectedField(host::TField* Value);
    bool UseRightToLeftAlignmentForField(host::TField* Field, host::TAlignment Alignment) const;
    // Whole data changed: row count, scroll bar, active row, editor, repaint (only with a window).
    void DataChanged();
    // Step 3 of InternalLayout: pass-through clean-up, indicator offset, field map, re-binding, showing columns,
    // base column count, frozen columns and TitleOffset.
    void BindColumns();
    // Field map of the layout: one entry per customised column by FieldName
    // (sparse), or one per visible field of the dataset's FieldList (called only while the link is active).
    virtual void DefineFieldMap();
    // The data link opened or closed: resets the selection, re-lays out, re-applies the stored order.
    virtual void LinkActive(bool Value);
    // Makes raw column RawCol current (Keyboard.cpp): posts the pending cell edit, clamps RawCol to the enterable
    // columns (after the frozen ones), skips hidden columns towards Direction when it is not 0 (none left: no
    // change), then fires ColExit and ColEnter around the move; an OnColExit handler that moves the cell wins.
    void MoveCol(int RawCol, int Direction);
    // The data link's window moved by Distance records.
    virtual void Scroll(int Distance);
    // Applies an order text without firing OnOrderChanged (the stored order on new default columns).
    void SetupOrderFields(const std::string& Value);
    // Value with every item read as one field name and its direction, written as the grid writes names (quoted
    // unless a plain identifier): an order text from a file, stored as it is while the dataset is closed, then
    // reaches an application's SQL as names only.
    static std::string OrderTextOfNames(const std::string& Value);
    // Fires OnColExpand (called by a column whose expansion changed).
    virtual void ColExpand(TOrvColumn* Column);

    // ==== painting (CellPainting.cpp, FixedPainting.cpp) ============================================================
public:
    // Paints a data cell as the default drawing does, for use inside OnDrawColumnCell (the painted row is the data
    // link's active record there, and the cell's highlight and selections are those of the cell being painted).
    void DefaultDrawColumnCell(const host::TRect& Rect, int DataCol, TOrvColumn* Column, host::TGridDrawState State);
    // Writes the field's display text with the field's alignment (State is not used).
    void DefaultDrawDataCell(const host::TRect& Rect, host::TField* Field, host::TGridDrawState State);
    // Repaints raw row ARow without erasing (when the window exists).
    void InvalidateRow(int ARow);
    // Invalidates the whole grid and returns true when a showing column tiles with Mode or idTileGrid.
    bool InvalidateTile(TImageDraw Mode);
    // IndicatorImages when assigned, else the built-in indicator list; TitleMarkers, else the built-in markers.
    host::TImageList* GetIndicators() const;
    host::TImageList* GetMarkers() const;
    // While a row other than the current one is painted: its distance in rows from the active record; else 0.
    int GetPaintRowOffset() const { return FPaintRowOffset; }
    // Raw row of the last painted indicator cell of the current record (-1 before the first).
    int GetIndicatorRow() const { return FIndicatorRow; }
    TSelections GetCellSelections() const { return FCellSelections; }
    bool GetCellHighlight() const { return FCellHighlight; }
    // The text a data cell of Column shows for the dataset's current record: the field's display text (a memo's
    // text when the column shows blobs), then OnColGetText and the pick list's text.
    std::string CellDisplayText(TOrvColumn* Column);

protected:
    // The cell painter of the base grid: every visible cell, raw coordinates.
    void DrawCell(int ACol, int ARow, const host::TRect& ARect, host::TGridDrawState AState) override;
    // Whether a data cell shows highlighted (selected row of a multi-selection, or the selected cell). Value is
    // not used here. Minimal override: `return DataRow % 2 == 0 || TOrvCustomDBGrid::HighlightCell(...)`.
    virtual bool HighlightCell(int DataCol, int DataRow, const std::string& Value, host::TGridDrawState State);
    // Fires OnPaintColumnCell: the handler may change the background colour, the font and the image.
    virtual void PaintColumnCell(const host::TRect& Rect, int DataCol, TOrvColumn* Column, bool Highlight,
                                 TSelections Selections, host::TColor& Color, host::TFont* Font,
                                 host::TPersistent*& Image);
    // Fires OnCalcImageIndex; a handler's exception gives Index -1. Column is nil for an indicator image.
    virtual void CalcImageIndex(TOrvColumn* Column, int& Index);
    // Fire OnDrawDataCell / OnDrawColumnCell.
    virtual void DrawDataCell(const host::TRect& Rect, host::TField* Field, host::TGridDrawState State);
    virtual void DrawColumnCell(const host::TRect& Rect, int DataCol, TOrvColumn* Column, host::TGridDrawState State);
    // Skips the first erase after a resize (FSkipNextErase).
    void WMEraseBkgnd(host::TMessage& Message) override;
    // The painted (active) record is in the selection / is the anchor of an extended selection.
    bool RowInSelection();
    bool RowIsAnchor();

    bool FSkipNextErase = false; // set by WMSize: the next background erase is skipped

#ifdef ORV_HOST_V5
    // The version-5 base grid cannot map its canvas: the grid maps it itself, right to left (mirrored over the
    // client area) or left to right, as the version-7 base grid's operation of the same name does.
    void ChangeGridOrientation(bool RightToLeft);
#endif

private:
    struct TCellPaint; // the state DrawCell shares with its painters
    void DrawIndicatorCell(TCellPaint& P);
    void DrawTitleCell(TCellPaint& P, TOrvColumn* Column);
    void DrawThemedFixedCell(TCellPaint& P, const host::TRect& Rect, bool IsTitle, TOrvColumn* Column);
    void DrawFixedCellEdges(TCellPaint& P, const host::TRect& Rect, bool IsTitle, TOrvColumn* Column);
    void ShiftPressedContent(const TCellPaint& P, host::TRect& Rect, int DX, int DY);
    void PaintDataCell(TCellPaint& P, TOrvColumn* Column);
    void DefaultDrawCell(TCellPaint& P, TOrvColumn* Column, const std::string& Text);
    void InvalidateFiller();

    TSelections FCellSelections; // of the data cell being painted (read by DefaultDrawColumnCell)
    bool FCellHighlight = false; // HighlightCell of the data cell being painted
    int FPaintRowOffset = 0;
    int FIndicatorRow = -1;

    // ==== scrolling and record position (Scrolling.cpp) =============================================================
public:
    // 1-based number of the current record, -1 when there is none (inactive link, the new row of an insert with
    // dgForceSequence). Writing moves there: relative to the counted number with dgForceSequence, else by RecNo.
    int GetRecNumber() const;
    void SetRecNumber(int Value);
    // Number of records: the counted one with dgForceSequence, else the dataset's; 0 while the link is inactive.
    int GetRecCount() const;
    // dgForceSequence is in Options and the data link is active.
    bool ForcedSequence() const;
    // Store a counted record number / count when ForcedSequence; return ForcedSequence.
    bool SetupRecNumber(int Value);
    bool SetupRecCount(int Value);
    // Both dgRowSelect and dgRowScroll: horizontal keys and clicks scroll the columns.
    bool RowScroll() const { return RowScrollMode(); }
    // The leftmost scrollable raw column; the indicator and frozen columns never scroll out.
    void SetLeftCol(int Value);
    // Recomputes the grid's own vertical scroll bar.
    void UpdateScrollBar();
    // Puts the current row on the data link's active record.
    void UpdateActive();
    // Counts the records for dgForceSequence.
    virtual void UpdateSequence();

protected:
    // The vertical bar is the grid's own, driven from the record number and count.
    void WMVScroll(host::TMessage& Message) override;
    // One record per notch, the current record staying on its screen row; always handled.
    bool DoMouseWheelDown(host::TShiftState Shift, host::TPoint MousePos) override;
    bool DoMouseWheelUp(host::TShiftState Shift, host::TPoint MousePos) override;
    // Up and down move the dataset past the buffered rows; left and right go to the base grid.
    void TimedScroll(host::TScrollDirections Direction) override;
    // Repaints the titles, reports OnColumnScroll and passes the left column on to the manage grid.
    void TopLeftChanged() override;

private:
    bool RowScrollMode() const { return FOptions.Contains(dgRowSelect) && FOptions.Contains(dgRowScroll); }
    void ApplyBaseScrollBars();
    // One wheel notch: Direction +1 towards the next record, -1 towards the previous one.
    void WheelStep(int Direction);

    int FSequenceCount = 0;  // dgForceSequence: the records counted by UpdateSequence
    int FSequenceNumber = 0; // dgForceSequence: 1-based number of the current record
    int FLastLeftCol = 0;    // the raw LeftCol last reported to OnColumnScroll

    // ==== keyboard (Keyboard.cpp) ===================================================================================
protected:
    // The grid's whole key table; replaces the base grid's navigation (never calls it). OnKeyDown fires first,
    // also with an inactive link; a handler that sets Key to 0 stops everything else.
    void KeyDown(host::WORD& Key, host::TShiftState Shift) override;
    // Enter or Space toggles a keyboard-toggled check box column; else Enter posts the pending cell edit and the
    // base grid opens or closes the editor.
    void KeyPress(host::TChar& Key) override;
    // Typed characters never open the editor in a column without ShowEdit, a check box or an auto-number column.
    void WMChar(host::TMessage& Message) override;
    // Fire OnColEnter / OnColExit around a change of the current column made by MoveCol.
    virtual void ColEnter();
    virtual void ColExit();
    // One record down / up the way the keys move (an untouched new record is dropped; Down past the last record
    // appends one when inserting is allowed). Select and Shift as for StepRow.
    void GoNextRow(bool Select, host::TShiftState Shift);
    void GoPriorRow(bool Select, host::TShiftState Shift);
    // The next (previous) tab stop in reading order, wrapping to the next (previous) record.
    void TabCell(bool Forward);
    // Whether the records Ctrl+Delete would delete may go: asks with dgConfirmDelete, else yes.
    bool ConfirmRecordDelete();
    // Row-scroll mode: a horizontal scroll code sent to the grid's own window, then SB_ENDSCROLL.
    void ScrollByKey(int Code);

private:
    bool FColExiting = false; // inside ColExit: a nested MoveCol skips it
    // Under a Korean system locale: Esc was pressed and no character since. Only then does a changed field reach
    // the open editor (RecordChanged), so that a record change never breaks a composition in progress.
    bool FKoreanEscape = false;

    // ==== mouse and title buttons (Mouse.cpp, TitleButtons.cpp) =====================================================
public:
    // Hot tracking of title and filler buttons from a mouse position; (-1, -1) clears it.
    void UpdateHotButtons(int X, int Y);
    bool GetHotButton() const { return FHotButton; }
    TOrvColumn* GetHeldColumn() const { return FHeldColumn; }
    bool GetHeldDown() const { return FHeldDown; }
    // The base grid's cell under a client point ((-1, -1) for none), with the column of a title row replaced by
    // the nested column's ancestor that owns that row.
    host::TGridCoord MouseCoord(int X, int Y) const;
    // Whether the point lies on the expand button of an expandable title; Column receives the title's column.
    bool PtInExpandButton(int X, int Y, TOrvColumn*& Column);
    // The column being dragged in object view (nil otherwise).
    TOrvColumn* GetMovingColumn() const { return FMovingColumn; }
    // A column is being freed: the mouse state forgets it.
    void ColumnGoing(const TOrvColumn* Column);

protected:
    // Asks OnColumnMoving with data indexes (raw columns in); a raising handler vetoes.
    virtual void ColumnMoving(int FromIndex, int ToIndex, bool& Accept);
    // A column dropped by the base grid (raw columns): the column itself moves, the ring follows, OnColumnMoved.
    void ColumnMoved(int FromIndex, int ToIndex) override;
    // No column sizing in a parent's title row of nested columns.
    void CalcSizingState(int X, int Y, host::TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                         host::TGridDrawInfo& FixedInfo) override;
    // Object view: a drag takes the nested column's whole subtree and stays among its siblings.
    bool BeginColumnDrag(int& Origin, int& Destination, const host::TPoint& MousePt) override;
    bool CheckColumnDrag(int& Origin, int& Destination, const host::TPoint& MousePt) override;
    bool EndColumnDrag(int& Origin, int& Destination, const host::TPoint& MousePt) override;
    // The wheel, like a press, starts the pause of the next cell hint afresh.
    bool DoMouseWheel(host::TShiftState Shift, int WheelDelta, host::TPoint MousePos) override;
    // At design time default columns show no sizing cursor and take no designer mouse; expand buttons do.
    void WMSetCursor(host::TMessage& Message) override;
    void CMDesignHitTest(host::TMessage& Message) override;
    // With dgTitleButtons a left press on a title (or the filler) holds it with the capture instead of reaching
    // MouseDown.
    void WMLButtonDown(host::TMessage& Message) override;
    // The release: after MouseUp and OnMouseUp, the click of the area under the pointer. A title click (the marker
    // step, then TitleClick), FillerClick and, with title buttons, both only after a held press on that cell;
    // HeaderClick in a header band; IndicatorClick; CellClick on data cells unless a title was held.
    void WMLButtonUp(host::TMessage& Message) override;
    void WMMouseMove(host::TMessage& Message) override;
    void WMCancelMode(host::TMessage& Message) override;
    // Draws the held button pressed while the pointer is over it; a sideways drag beyond the drag threshold hands
    // the press over to the base grid as the start of a column move.
    void TrackButton(int X, int Y);
    // Ends a held button (drawn released, capture released).
    void StopTracking();
    // Whether Column is one of the grid's columns now.
    bool HasColumn(const TOrvColumn* Column) const;
    // Fire OnFillerClick, OnHeaderClick (Index: the header row) and OnIndicatorClick; they change nothing else.
    virtual void FillerClick();
    virtual void HeaderClick(TOrvColumn* Column, int Index);
    virtual void IndicatorClick();
    // Toggles Column's check box when it is clickable and toggled by a cell click (ctOnCellClick), then fires
    // OnCellClick(Column). A left release on a data cell calls it after OnMouseUp.
    virtual void CellClick(TOrvColumn* Column);
    // Whether a click may toggle Column's check box: a check box column with ShowEdit, unbound or with dgEditing.
    bool CheckBoxClickable(const TOrvColumn* Column) const;
    // The press on the data rows (indicator cells included; RowSelection.cpp); presses elsewhere go to the base
    // grid. It makes the row's record (and the column) current, runs ClickSelection, toggles a ctSelectClick check
    // box or opens or refreshes the editor, starts the held-press scrolling (BeginTimedScroll) and fires OnMouseDown.
    void MouseDown(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) override;
    // A left press on a scrolling data cell is held like the base grid's selecting press: the current record and
    // column follow the pointer, and held beyond an edge the base grid's timer scrolls (TimedScroll).
    void BeginTimedScroll(int X, int Y);
    void MouseMove(host::TShiftState Shift, int X, int Y) override;
    // A right-button release pops up the menu of its area: outside the cells the grid's PopupMenu, the filler's and
    // the indicator's own menus, a title's PopupMenu (not in a header band, nor where the right button moves the
    // columns), on a data cell its column's PopupMenu, else the grid's own menu by the host's context handling.
    void DefaultHandler(host::TMessage& Message) override;
    // Pops Menu up for the grid at the client point; HideEdit: the editor is hidden meanwhile.
    void PopUpAreaMenu(host::TPopupMenu* Menu, int X, int Y, bool HideEdit);

    // The held title or filler button (FTitleHeld, FHeldDown; FHeldColumn nil means the filler cell, only compared,
    // never dereferenced) and the hot-tracked one (FHotButton).
    TOrvColumn* FHeldColumn = nullptr;
    bool FHeldDown = false;

private:
    // The designer shows default columns as they come from the dataset: nothing to size or expand there.
    bool DesignDefaultColumns() const;
    // The accepted move of raw column FromIndex to ToIndex reaches the columns and the ring; BaseMoved: the base
    // grid moved its width and tab stop already (a drop here, not an echo from the ring).
    void ApplyColumnMove(int FromIndex, int ToIndex, bool BaseMoved);

    bool FHotButton = false;
    bool FTitleHeld = false;
    int FHeldCol = -1;         // raw column of the last left press in the title rows
    host::TPoint FHeldPoint{}; // client point of that press
    TOrvColumn* FMovingColumn = nullptr; // from BeginColumnDrag to EndColumnDrag in object view
    bool FColumnMoveGuard = false;       // a move being undone or echoed from the ring: ColumnMoved ignores it

    // ==== sort order (SortOrder.cpp) ================================================================================
public:
    // The sort order as text: field names joined by ",", descending ones followed by " DESC".
    std::string GetOrderFields() const;
    void SetOrderFields(const std::string& Value);
    // Order update bracket: OnOrderChanged fires once at the outermost close when the text changed (not loading).
    void BeginOrderUpdate();
    void EndOrderUpdate();
    // Fires OnOrderChanged.
    virtual void OrderChanged();
    // Fires OnTitleClick; the title click calls it after the marker step.
    virtual void TitleClick(TOrvColumn* Column);

private:
    void ReadOrderFields(host::TReader* Reader);
    void WriteOrderFields(host::TWriter* Writer);

    int FOrderUpdateDepth = 0;
    std::string FOrderText;      // the last known OrderFields text
    std::string FOrderTextSaved; // the text at the start of the outermost order update

    // ==== row selection (RowSelection.cpp) ==========================================================================
public:
    // Fires OnRowSelect (not while the grid is being destroyed); the bookmark list reports every change here.
    virtual void SelectionChanged(TSelectAction Action);
    // Whether a change must be reported record by record on its record (OnRowSelect is assigned); bulk operations
    // that nobody listens to take their records from the dataset's key index without moving to them, and report
    // each kind of change once. A descendant whose SelectionChanged must hear every record overrides this too.
    virtual bool SelectionListened() const;
    TOrvBookmarkList* SelectedBookmarks() const { return FBookmarks.get(); }
    // The fixed end of range operations and Shift+arrow runs; empty: no anchor. A non-empty anchor must be a
    // bookmark of a record of the open dataset (EInvalidGridOperation otherwise, the anchor unchanged).
    const host::TBookmark& GetSelectionAnchor() const { return FSelectionAnchor; }
    void SetSelectionAnchor(const host::TBookmark& Value);
    // CompareBookmarks of the current record and the anchor (<0: the current record comes first); the closed
    // dataset raises EInvalidGridOperation.
    int CompareRows();
    // The current record: nothing happens without a dataset or for a record without bookmark (a new one).
    void SelectRow();
    void UnselectRow();
    void InvertRow();
    // Every record from the anchor to the current one, both included (the current one becomes the anchor when
    // there is none, or when the anchor's record is gone). Nothing happens while the link is inactive.
    void SelectRows();
    void UnselectRows();
    void InvertRows();
    // Every record of the dataset; SelectAll makes the current record the anchor, InvertAll keeps the anchor.
    void SelectAll();
    void InvertAll();
    // Empties the selection and the anchor.
    void UnselectAll();
    // Position bracket of bulk operations: saves the current record and its screen row, disables the dataset's
    // controls; the outermost EnablePosition restores both (KeepCurrent: the record reached stays current).
    void DisablePosition();
    void EnablePosition(bool KeepCurrent);
    bool PositionDisabled() const { return FPositionLock > 0; }
    // A Shift+Up/Down run is under way.
    bool GetShiftSelecting() const { return FShiftSelecting; }

protected:
    // The selection step of a left press on a data row (the record and column are current by then).
    void ClickSelection(host::TShiftState Shift);
    // Ends a Shift+arrow run; clears the selection too unless dgAutoUnselectOff (only with dgMultiSelect).
    void ResetSelection();
    // One record up (Direction -1) or down (+1); Select: Shift extends or shrinks a multi-row selection.
    void StepRow(bool Select, int Direction, host::TShiftState Shift);

private:
    // A range operation on the records from the current one to the anchor: Step on each record in turn while
    // SelectionListened, else the bookmark list's Run over their numbers.
    void WalkToAnchor(void (TOrvCustomDBGrid::*Step)(),
                      void (TOrvBookmarkList::*Run)(int First, int Last, bool Backwards,
                                                    const std::vector<int64_t>* Keys));

    std::string FSelectionAnchor;
    bool FShiftSelecting = false;
    int FPositionLock = 0;
    host::TDataSet* FPositionDataSet = nullptr; // whose controls the outermost DisablePosition disabled
    host::TBookmark FSavedPosition;
    int FSavedActiveRow = 0;

    // ==== hints and tooltips (Hints.cpp) ============================================================================
public:
    const std::string& GetFillerHint() const { return FFillerHint; }
    void SetFillerHint(const std::string& Value) { FFillerHint = Value; }
    const std::string& GetIndicatorHint() const { return FIndicatorHint; }
    void SetIndicatorHint(const std::string& Value) { FIndicatorHint = Value; }
    TOrvHintOptions GetHintOptions() const { return FHintOptions; }
    // Refuses members beyond hoShowDataHints (EInvalidArgument).
    void SetHintOptions(TOrvHintOptions Value);
    // The program's hint; cell hints pass through the base Hint and return to this copy.
    const std::string& GetHint() const { return FSavedHint; }
    void SetHint(const std::string& Value) override;
    // The in-place editor's hint: EditorHint through OnCellHint with hoEditorHints, else the program's hint.
    // Returns the CM_HINTSHOW result (0 shows, 1 suppresses) and sets the editor's Hint to the text.
    int EditorHintShow(host::TControl* Editor, std::string& HintStr);
    int GetHintState() const { return FHintState; }

protected:
    // The hint machinery asks per cell: title, header and filler hints, tooltips over data cells whose text does
    // not fit, data and indicator hints, as HintOptions say. A computed hint that is not shown goes to the base Hint
    // for a status line; leaving the grid restores the program's own hint.
    void CMHintShow(host::TMessage& Message) override;
    void CMHintShowPause(host::TMessage& Message) override;
    void CMMouseLeave(host::TMessage& Message) override;
    // Fires OnCellHint; a handler's exception empties HintStr.
    virtual void CellHint(TOrvColumn* Column, int Index, THintCell HintCell, std::string& HintStr);
    // The text the cell of buffered data row DataRow would show in Column; empty for a picture cell, a column
    // without field, an inactive link or a row beyond the buffer.
    std::string CellHintText(int DataRow, TOrvColumn* Column);
    // The tooltip step of CMHintShow over data cell Cell; Continue says whether data hints answer after it.
    void ToolTip(host::THintInfo& Info, host::TMessage& Message, const host::TGridCoord& Cell, bool& Continue);

private:
    std::string FFillerHint;
    std::string FIndicatorHint;
    TOrvHintOptions FHintOptions = OrvDefaultHintOptions;
    std::string FSavedHint;
    // 0 ordinary control hint, 1 tooltip or a hint not shown (short pause next), 2 a shown cell hint (full pause).
    int FHintState = 0;

    // ==== stretch mode (Stretch.cpp) ================================================================================
public:
    bool GetStretchMode() const { return FStretchMode; }
    void SetStretchMode(bool Value);
    int GetStretchWidthMax() const { return FStretchWidthMax; }
    void SetStretchWidthMax(int Value);
    int GetStretchWidthMin() const { return FStretchWidthMin; }
    void SetStretchWidthMin(int Value);
    // Fits the columns into the client width in stretch mode (re-entry guarded by the stretching flag).
    virtual void StretchGrid();
    // Re-evaluates whether stretch mode is in force (StretchMode and an active link).
    void SetStretchActive();
    // The column model's reading of the stretch state.
    bool GetStretchActive() const { return FStretchActive; }
    bool GetStretching() const { return FStretching; }
    void SetStretching(bool Value) { FStretching = Value; }
    int GetStretchRemainWidth() const { return FStretchRemainWidth; }
    int GetStretchRemainBase() const { return FStretchRemainBase; }

private:
    bool FStretchActive = false;
    bool FStretchMode = false;
    bool FStretching = false;
    int FStretchRemainWidth = 0;
    int FStretchRemainBase = 0;
    int FStretchWidthMax = -1;
    int FStretchWidthMin = -1;

    // ==== master grid and linked grids ==============================================================================
public:
    TOrvCustomDBGrid* GetMasterGrid() const { return FMasterGrid; }
    void SetMasterGrid(TOrvCustomDBGrid* Value);
    TOrvCustomDBGrid* GetManageGrid() const { return FManageGrid; }
    // Copies this grid's column layout around its master-grid ring.
    void Synchronize();
    bool GetSynchronizing() const { return FSynchronizing; }
    // Passes one column's expansion, visibility and width to the same column of the successor (and on around).
    void SynchronizeColumn(TOrvColumn* Column);

private:
    void SetManageGrid(TOrvCustomDBGrid* Value);
    // The last grid of this grid's chain of followers (this grid when none follows it).
    TOrvCustomDBGrid* RingTail();
    // Copies Source's expansion, visibility and width onto Target (columns of two grids of one ring).
    static void CopyColumnLayout(TOrvColumn* Source, TOrvColumn* Target);

    TOrvCustomDBGrid* FMasterGrid = nullptr; // guarded by free notification
    TOrvCustomDBGrid* FManageGrid = nullptr; // guarded by free notification
    bool FSynchronizing = false;

    // ==== editing: cell text (CellText.cpp) and the in-place editor (InplaceEditor.cpp) ==============================
public:
    // The text of a cell from its field's text Value, for editing (tkEdit), painting and hints (tkDisplay) or the
    // application's reports (tkReport): an AutoNumber column's record number, a stored value's pick text, then
    // OnColGetText.
    virtual void ColGetText(TOrvColumn* Column, const std::string& Value, std::string& Text, TTextKind TextKind);
    // The text to store for a typed or picked Value: OnColSetText first, then the pick mapping.
    virtual void ColSetText(TOrvColumn* Column, const std::string& Value, std::string& Text);
    // Whether Column's field may be written now; when it may, the dataset is in edit state and the data link's
    // modified flag is set.
    virtual bool CanColumnModify(TOrvColumn* Column);
    // Reported by the data link: the dataset's edit state changed, a record or one field changed, and its request
    // to write the pending cell edit into the field (field errors pass to the caller).
    void EditingChanged();
    void RecordChanged(host::TField* Field);
    void UpdateData();
    // The text last loaded into or typed into the in-place editor.
    const std::string& GetCellEditText() const { return FCellEditText; }
    // The input method of the current column (Far East locales only).
    void SetIme();
    void UpdateIme();
    // Actions run on the grid's data source when the data link takes them (false without one); the grid itself
    // handles no action.
    virtual bool ExecuteAction(host::TBasicAction* Action);
    virtual bool UpdateAction(host::TBasicAction* Action);

protected:
    bool CanEditShow() override;
    bool CanEditAcceptKey(host::TChar Key) override;
    bool CanEditModify() override;
    std::string GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const std::string& Value) override;
    std::string GetEditMask(int ACol, int ARow) override;
    int GetEditLimit() override;
    host::TEditStyle GetEditStyle(int ACol, int ARow) override;
    // The editor's button: OnEditButtonClick when assigned, else ShowPopupEditor at the current cell.
    void EditButtonClick() override;
    // Leaving the grid: drops an untouched new record (dgCancelOnExit) or posts the cell edit; keeps the focus when
    // that fails.
    void CMExit(host::TMessage& Message) override;
    // Ends the editor's flash of a refused key (CellText.cpp); other timers go to the base grid.
    void WMTimer(host::TMessage& Message) override;
    // Input method steps of focus changes and compositions (InputMethod.cpp).
    void WMSetFocus(host::TMessage& Message) override;
    void WMKillFocus(host::TMessage& Message) override;
    void WMIMEStartComposition(host::TMessage& Message) override;
    // A TDBGridInplaceEdit (InplaceEditor.cpp).
    host::TInplaceEdit* CreateEditor() override;
    // The default action of an ellipsis button on a nested dataset field: a floating grid of the nested records,
    // owned by this grid and found again on the next click. X, Y: its screen position, or INT_MIN for the current
    // cell. Other fields: nothing happens.
    virtual void ShowPopupEditor(TOrvColumn* Column, int X, int Y);

private:
    friend class TDBGridInplaceEdit;
    // False while a check box column or a column with ShowEdit off exists.
    bool CanAlwaysShowEditor() const;
    // The column of the current cell, or nil (no columns).
    TOrvColumn* CurrentColumn() const;
    // The editor, when it is the grid's own kind (the lookup list, the automatic drop-down).
    TDBGridInplaceEdit* GridEditor() const;
    // Writes the pending cell edit when a press starts in the grid, and makes the editor drop its list again.
    void PressStarts();
    // A key the field refuses is dropped with a sign: the desktop's beep and a short flash of the editor, so a
    // value never changes tenfold unnoticed ("12.5" typed into an integer field).
    void SignalRefusedKey();
    void EndEditorFlash();

    std::string FCellEditText; // loaded by GetEditText, overwritten by SetEditText, posted by UpdateData
    std::string FSavedImeName; // ImeName and ImeMode taken when the window is created
    uint8_t FSavedImeMode = 0;
    bool FEditorFlashing = false;         // the editor shows the flash colour until the flash timer fires
    host::TColor FEditorFlashSaved = 0;   // the editor's colour before the flash
};

// ---------------------------------------------------------------------------------------------------------------
// Tooltip window
// ---------------------------------------------------------------------------------------------------------------

// What a tooltip hands its window as hint data: the cell's font (not owned), alignment, and whether the text wraps
// at the given width.
struct TOrvToolTipData {
    host::TFont* Font = nullptr;
    host::TAlignment Alignment = host::taLeftJustify;
    bool WordWrap = false;
    bool RightToLeft = false;
};

// The hint window of tooltips: lays the text out like the cell it covers (font, alignment, wrapping). Without
// tooltip data it measures and paints as the host's hint window, left aligned in the hint font.
class TOrvHintWindow : public host::THintWindow {
public:
    HOST_CLASS_NAME(TOrvHintWindow)
    using host::THintWindow::THintWindow;
    host::TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) override;
    host::TAlignment GetTextAlignment() const { return FAlignment; }
    bool GetWordWrap() const { return FWordWrap; }

protected:
    void Paint() override;

private:
    host::TAlignment FAlignment = host::taLeftJustify;
    bool FWordWrap = false;
};

// ---------------------------------------------------------------------------------------------------------------
// 4. TOrvDBGrid
// ---------------------------------------------------------------------------------------------------------------

// The grid as applications place it on a form: publishes the properties and events; registered for streaming.
class TOrvDBGrid : public TOrvCustomDBGrid {
public:
    HOST_CLASS_NAME(TOrvDBGrid)
    explicit TOrvDBGrid(host::TComponent* AOwner) : TOrvCustomDBGrid(AOwner) {}
};

// Registers TOrvGridStyle, TOrvCustomDBGrid and TOrvDBGrid with their published properties (idempotent; also
// run when the library loads).
void RegisterOrvDBGridClasses();

// Raises EInvalidArgument naming Property when Value is not an ordinal from 0 to Last: the enumeration setters
// refuse such values before they change anything.
void CheckOrdinalProperty(const char* Property, int Value, int Last);

} // namespace orv
