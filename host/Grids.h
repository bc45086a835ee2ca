// The host's base grid: TCustomGrid (cell matrix, geometry, painting, keys, mouse, sizing, column moving, the
// in-place editor frame), the in-place editors TInplaceEdit and TInplaceEditList, TDrawGrid and a test grid.
//
// Vocabulary. A *cell* is (column, row), both counted from 0 over the whole matrix. The first FixedCols columns and
// FixedRows rows are *fixed*: they never scroll and get gdFixed. The other cells *scroll*; the first scrolling
// column and row shown are LeftCol and TopRow (together FTopLeft). A column whose width is negative (-1) is
// *hidden*: it takes no pixel, is never painted and never found under the mouse. Every cell is followed by a grid
// line: GridLineWidth pixels when the matching option is set (goFixedVertLine / goVertLine after a column of the
// fixed / scrolling part, goFixedHorzLine / goHorzLine after a row), else none. CellRect never includes the line.
//
// Call flow of painting (WM_PAINT -> Paint):
//   Paint
//     CalcDrawInfo                      fixed and scrolling extents, last visible cells
//     grid lines of the invalid part    (drawn first: a cell painter may paint over them, merged cells do)
//     for every visible row, then every visible column, whose cell meets the invalid rectangle:
//       [base default drawing: fill with FixedColor / clHighlight / Color]
//       DrawCell(ACol, ARow, Rect, State)      State: gdFixed, gdSelected (Selection, whole row with goRowSelect),
//                                              gdFocused (the current cell of a focused grid)
//       [base default drawing: focus rectangle on the current cell]
//     the area right of and below the last cell is filled with Color
//     sizing line / column moving marker while one is being dragged
//   Only rows and columns that meet the invalid rectangle are visited (binary search over prefix sums), so a frame
//   costs the same for 10 x 100 cells as for 1,000 x 10,000,000.
//
// Mouse state machine (FGridState):
//   gsNormal --MouseDown on a sizing border (CalcSizingState)--> gsColSizing / gsRowSizing
//       MouseMove moves the sizing line (FSizingPos); MouseUp sets ColWidths / RowHeights (-> ColWidthsChanged /
//       RowHeightsChanged) and returns to gsNormal. WM_CANCELMODE returns without a change.
//   gsNormal --MouseDown on a fixed-row cell of a scrolling column with goColMoving--> gsColMoving (pending)
//       MouseMove past the drag threshold (horizontal distance) asks BeginColumnDrag; refused: gsNormal. Then each
//       move asks CheckColumnDrag for the drop column (FMovePos) and shows the marker. MouseUp asks EndColumnDrag
//       and, when accepted and the column changed, MoveColumn(FMoveIndex, FMovePos) -> ColumnMoved. A release
//       before the threshold moves nothing. Rows move the same way (goRowMoving, fixed columns, RowMoved).
//   gsNormal --MouseDown on a scrolling cell--> gsSelecting: the cell becomes current (SelectCell may refuse);
//       a press on the current cell with goEditing shows the editor instead. While held beyond an edge a timer
//       calls TimedScroll(directions). MouseUp returns to gsNormal.
//   OnMouseDown / OnMouseMove / OnMouseUp fire from the base control's handlers after the grid's own work.
//
// Virtual hooks a descendant may override (what the base does by default):
//   DrawCell            nothing (TDrawGrid fires OnDrawCell)
//   SelectCell          true (TDrawGrid fires OnSelectCell)
//   CanEditShow         goEditing set, goRowSelect not set, not designing
//   CanEditAcceptKey    true          CanEditModify       true          CanGridAcceptKey    true
//   GetEditText         ""            SetEditText         nothing       GetEditMask         ""
//   GetEditLimit        0 (none)      GetEditStyle        esSimple
//   CreateEditor        a TInplaceEditList (a TInplaceEdit in the version-5 profile)
//   ColumnMoved/RowMoved  nothing (TDrawGrid fires OnColumnMoved / OnRowMoved)
//   TopLeftChanged      repositions the editor (TDrawGrid fires OnTopLeftChanged)
//   ColWidthsChanged / RowHeightsChanged   re-derive the scroll range, reposition the editor
//   CalcSizingState     the border under the point (a few pixels either side of a line in the fixed rows for
//                       columns with goColSizing, in the fixed columns for rows with goRowSizing)
//   BeginColumnDrag / CheckColumnDrag / EndColumnDrag   true (Origin/Destination may be rewritten)
//   TimedScroll         scrolls one cell in each direction given
//   KeyDown / KeyPress / KeyUp, MouseDown / MouseMove / MouseUp, DoMouseWheelDown / DoMouseWheelUp: the base
//   grid's navigation and the state machine above; Paint, WndProc, CreateWnd as the control's.
//   Minimal override: `void DrawCell(int ACol, int ARow, const TRect& R, TGridDrawState S) override {
//   GetCanvas()->TextRect(R, R.Left + 2, R.Top + 2, Text(ACol, ARow)); }`
//
// Invariants:
//  1. 1 <= ColCount, 1 <= RowCount; 0 <= FixedCols < ColCount and 0 <= FixedRows < RowCount.
//  2. FixedCols <= FCurrent.X < ColCount, FixedRows <= FCurrent.Y < RowCount; the same for FTopLeft and FAnchor.
//  3. Geometry never loops over all rows or columns: it asks the axes (prefix sums) only.
//  4. The editor, once made by CreateEditor, lives until the grid is destroyed (owned as a component).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/Graphics.h"
#include "host/StdCtrls.h"
#include "host/SysUtils.h"
#include "host/Types.h"
#include "host/classes/Sets.h"

namespace host {

namespace detail {
class TGridAxis;
}

HOST_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

// Message texts of the base grid's errors.
extern const char* const SGridIndexOutOfRange; // "Grid index out of range"
extern const char* const SFixedColTooBig;      // "Fixed column count must be less than column count"
extern const char* const SFixedRowTooBig;      // "Fixed row count must be less than row count"

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

// TScrollStyle (ssNone, ssHorizontal, ssVertical, ssBoth) is the controls' (host/Controls.h).

enum TScrollDirection { sdLeft, sdRight, sdUp, sdDown };
using TScrollDirections = TSet<TScrollDirection>;

enum TEditStyle { esSimple, esEllipsis, esPickList };

// A cell; (-1, -1) is no cell.
struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A range of cells, both corners included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// One axis of the drawing information: pixels are client coordinates along the axis.
struct TGridAxisDrawInfo {
    int EffectiveLineWidth = 0;  // line after a scrolling cell
    int FixedLineWidth = 0;      // line after a fixed cell
    int FixedBoundary = 0;       // end of the fixed cells (their lines included)
    int GridBoundary = 0;        // end of the last cell shown, at most GridExtent
    int GridExtent = 0;          // client size along the axis
    int LastFullVisibleCell = 0; // last scrolling cell shown whole (FirstGridCell - 1 when none)
    int FullVisBoundary = 0;     // end of LastFullVisibleCell
    int FixedCellCount = 0;
    int FirstGridCell = 0; // LeftCol or TopRow
    int GridCellCount = 0; // ColCount or RowCount
};

// The geometry of both axes of a base grid, as painting and hit testing read it.
struct TGridDrawInfo {
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TGetPickListItemsEvent = std::function<void(int ACol, int ARow, TStrings* Items)>;

class TCustomGrid;
class TInplaceEdit;

// ---------------------------------------------------------------------------------------------------------------
// TInplaceEdit: the single-line editor the grid puts over its current cell.
//
// It loads mask, text and limit from the grid (UpdateContents), reports every change of its text to the grid's
// SetEditText, asks CanEditModify once at the user's first change (EditCanModify) and CanEditAcceptKey for every
// typed character. Keys it does not use for its text go to the grid's KeyDown (Up, Down, page keys, Esc, Tab, and
// Left/Right/Home/End at the edges of the text). Undo (Ctrl+Z, WM_UNDO) restores the text as it was loaded.
// An edit mask in the host's syntax (0 9 # L l A a C c literals, \ escape, ";0"/";1" literal saving, ";_" blank)
// makes typing overwrite the mask's positions and skip its literals.
// ---------------------------------------------------------------------------------------------------------------
class TInplaceEdit : public TCustomEdit {
public:
    HOST_CLASS_NAME(TInplaceEdit)
    explicit TInplaceEdit(TComponent* AOwner);
    ~TInplaceEdit() override;

    TCustomGrid* Grid() const { return FGrid; }
    // Places the editor over R (client coordinates of the grid) and shows it; focuses it when the grid has focus.
    void Move(const TRect& Loc);
    void Hide();
    void SetFocus() override;
    void Deselect();
    void SelectAll();
    void Invalidate() override;
    // Loads mask, text and limit from the grid for its current cell and forgets the modify permission.
    virtual void UpdateContents();
    // Plain text of the editor (mask literals included as shown).
    std::string GetEditMask() const { return FEditMask; }
    void SetEditMask(const std::string& Value);
    // True when the text satisfies the mask's required positions (always true without a mask).
    bool IsMaskComplete() const;
    // Text to store: without the mask's literals when the mask says so (";0").
    std::string GetMaskedValue() const;
    // Restores the text the editor held when it was loaded (the cell's text); reports the change to the grid.
    void Undo();
    bool CanUndo() const { return GetText() != FLoadedText; }
    // Puts Text in place of the selection as a paste does (the first line only, through the mask when there is
    // one); nothing when the grid refuses the change. Returns whether the text was taken.
    bool PasteText(const std::string& Text);

protected:
    friend class TCustomGrid;
    void SetGrid(TCustomGrid* Value) { FGrid = Value; }
    // Asks the grid once (until the next UpdateContents) whether the user may change the text.
    bool EditCanModify();
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(TChar& Key) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void DblClick() override;
    void Change() override;
    void WndProc(TMessage& Message) override;
    virtual void BoundsChanged() {}
    virtual void UpdateLoc(const TRect& Loc);
    // Whether the grid should take this key instead of the editor (caret at the edge of the text).
    bool ParentHandlesKey(WORD Key, TShiftState Shift) const;
    // The grid's KeyDown for a key the editor does not use (Key becomes 0 when it did something).
    void SendToParent(WORD& Key, TShiftState Shift);
    // Mask handling of a typed character; true when the mask took it.
    bool MaskKeyPress(TChar Key);
    bool MaskDelete(bool Backward);
    // Cut / paste keys (Ctrl+X, Shift+Del / Ctrl+V, Shift+Ins): Key becomes 0 when the editor handled or refused it.
    void ClipboardKey(bool Cut, WORD& Key);
    void MaskCut();
    void MaskPaste(const std::string& Text);
    void SetMaskedText(const std::vector<TChar>& Chars, int Caret);
    void WMGetDlgCode(TMessage& Message) override;

    TCustomGrid* FGrid = nullptr;
    bool FClickTime = false;
    bool FCanModifyAsked = false;
    bool FCanModify = false;
    bool FLoading = false; // UpdateContents is filling the text: no SetEditText for it
    std::string FEditMask;
    std::string FLoadedText;

private:
    struct MaskInfo;
    std::unique_ptr<MaskInfo> FMask;
    // The grid has yet to hear of the text: more typed characters for this editor were next in the queue (see
    // Change). Set only between two of them; any other message tells the grid first.
    bool FChangePending = false;
    void TellGrid();
};

#ifndef ORV_HOST_V5
// ---------------------------------------------------------------------------------------------------------------
// TInplaceEditList: the in-place editor with an edge button and a drop-down pick list.
//
// The style comes from the grid's GetEditStyle on every UpdateContents: esSimple (no button), esEllipsis (a push
// button with three dots: release on it, or Ctrl+Enter, calls EditButtonClick -> OnEditButtonClick), esPickList (a
// combo button that drops the list: DropDown fills it through OnGetPickListItems, sizes it to min(items,
// DropDownRows) rows, places it under the editor (above when there is no room), shows it without taking focus).
// While the list is visible, keys the editor does not use go to the list; Enter/Alt+Up/Alt+Down accept (CloseList
// (true) writes the chosen item to the text), Esc cancels. Press on the button, drag into the list and release on
// an item picks it; releasing outside the list closes it unchanged. Losing the focus closes it unchanged.
// ---------------------------------------------------------------------------------------------------------------
class TInplaceEditList : public TInplaceEdit {
public:
    HOST_CLASS_NAME(TInplaceEditList)
    explicit TInplaceEditList(TComponent* AOwner);
    ~TInplaceEditList() override;

    TEditStyle GetEditStyle() const { return FEditStyle; }
    bool GetListVisible() const { return FListVisible; }
    int GetDropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int Value) { FDropDownRows = Value < 1 ? 1 : Value; }
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    // The list the drop-down shows (the built-in pick list unless a descendant made another one active).
    TWinControl* GetActiveList() const { return FActiveList; }
    void SetActiveList(TWinControl* Value);
    TCustomListBox* GetPickList();
    bool GetPressed() const { return FPressed; }
    TRect ButtonRect() const;
    TRect TextRect() const;

    virtual void DropDown();
    virtual void CloseUp(bool Accept);
    void CloseList(bool Accept) { CloseUp(Accept); }
    void UpdateContents() override;

    TNotifyEvent OnEditButtonClick;
    TGetPickListItemsEvent OnGetPickListItems;

protected:
    virtual void DoEditButtonClick();
    virtual void DoGetPickListItems();
    virtual void DoDropDownKeys(WORD& Key, TShiftState Shift);
    // The list's mouse-up: a left release closes the list, accepting when the point lies in its client area.
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void PaintWindow(TCanvas* Canvas) override;
    void WndProc(TMessage& Message) override;
    void BoundsChanged() override;
    void DblClick() override;
    bool OverButton(const TPoint& P) const;
    void TrackButton(int X, int Y);
    void StopTracking();
    void PaintButton(TCanvas* Canvas);

    TEditStyle FEditStyle = esSimple;
    int FDropDownRows = 7;
    int FButtonWidth = 0;
    bool FListVisible = false;
    bool FTracking = false;
    bool FPressed = false;
    bool FMouseInControl = false;
    TWinControl* FActiveList = nullptr;  // owned as a component (the pick list) or by a descendant
    TCustomListBox* FPickList = nullptr; // owned as a component, made on first use
};
#endif

// ---------------------------------------------------------------------------------------------------------------
// TCustomGrid
// ---------------------------------------------------------------------------------------------------------------
class TCustomGrid : public TCustomControl {
public:
    HOST_CLASS_NAME(TCustomGrid)
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    // --- Cell matrix ------------------------------------------------------------------------------------------
    int GetColCount() const;
    // Values below 1 become 1; FixedCols shrinks to stay below the count; Col/LeftCol follow.
    void SetColCount(int Value);
    int GetRowCount() const;
    void SetRowCount(int Value);
    int GetFixedCols() const { return FFixedCols; }
    // Raises EInvalidGridOperation: negative ("Grid index out of range"), not below ColCount (SFixedColTooBig).
    void SetFixedCols(int Value);
    int GetFixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    // Largest cell width or height and grid line width: larger values are cut to these, so that every cell edge
    // and every pixel the painting computes from one stays inside the int range.
    static constexpr int MaxCellSize = 1 << 24;
    static constexpr int MaxGridLineWidth = 1 << 16;
    int GetColWidths(int Index) const;
    // -1 hides the column; values below -1 are ignored. Fires ColWidthsChanged. Index out of range raises.
    void SetColWidths(int Index, int Value);
    // The widths of columns First, First + 1, ... in one change: one repaint and one ColWidthsChanged for all,
    // so a layout of many columns costs one pass over the axis rather than one per column.
    void SetColWidthsFrom(int First, const std::vector<int>& Widths);
    int GetRowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    int GetDefaultColWidth() const;
    // Resets every column to the new width (negative values are ignored); fires ColWidthsChanged.
    void SetDefaultColWidth(int Value);
    int GetDefaultRowHeight() const;
    void SetDefaultRowHeight(int Value);
    int GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    bool GetTabStops(int Index) const;
    void SetTabStops(int Index, bool Value);
    TColor GetFixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    // Total extent of all cells (lines included), in pixels.
    int64_t GetGridWidth() const;
    int64_t GetGridHeight() const;

    // --- Current cell, selection, top-left -------------------------------------------------------------------
    int GetCol() const { return FCurrent.X; }
    // Moves the current cell (scrolled into view, SelectCell asked, editor follows). Out of range raises.
    void SetCol(int Value);
    int GetRow() const { return FCurrent.Y; }
    void SetRow(int Value);
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& Value);
    int GetLeftCol() const { return FTopLeft.X; }
    // Clamped to [FixedCols, ColCount - 1]; fires TopLeftChanged when it moves.
    void SetLeftCol(int Value);
    int GetTopRow() const { return FTopLeft.Y; }
    void SetTopRow(int Value);
    // Number of scrolling columns / rows shown whole from LeftCol / TopRow (at least 1 when one shows at all).
    int GetVisibleColCount() const;
    int GetVisibleRowCount() const;
    // Makes (ACol, ARow) current; MoveAnchor also moves the selection anchor; Show scrolls it into view.
    void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    // Moves a column / row with its width / height and tab stop, then calls ColumnMoved / RowMoved.
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);

    // --- Options and modes -------------------------------------------------------------------------------------
    TGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    // Options added while the grid is being designed (the design-time option boost).
    TGridOptions GetDesignOptionsBoost() const { return FDesignOptionsBoost; }
    void SetDesignOptionsBoost(TGridOptions Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    // Shows or hides the base grid's own bars; a descendant drives any bar it leaves out itself.
    void SetScrollBars(TScrollStyle Value);
    // Base default drawing: fill every cell and draw the focus rectangle around DrawCell (off: only DrawCell).
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    // Virtual view: the grid holds no per-cell data of its own (always true here; kept for descendants).
    bool GetVirtualView() const { return FVirtualView; }
    void SetVirtualView(bool Value) { FVirtualView = Value; }
    // Save-cell-extents: whether the widths and heights belong to the form stream (descendants switch it off).
    bool GetSaveCellExtents() const { return FSaveCellExtents; }
    void SetSaveCellExtents(bool Value) { FSaveCellExtents = Value; }
    TGridState GetGridState() const { return FGridState; }

    // --- Geometry ------------------------------------------------------------------------------------------
    // Client rectangle of a cell without its lines; an empty rectangle (0, 0, 0, 0) when it is not shown.
    TRect CellRect(int ACol, int ARow) const;
    // Rectangle of a cell range clipped to what is shown; accepts rows and columns beyond the counts.
    TRect BoxRect(int ALeft, int ATop, int ARight, int ABottom) const;
    // The cell under a client point, (-1, -1) when there is none.
    TGridCoord MouseCoord(int X, int Y) const;
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    // True when the point lies on a column or row sizing border.
    bool Sizing(int X, int Y);
    void CalcDrawInfo(TGridDrawInfo& DrawInfo) const;
    // Drawing information of the fixed cells only (scrolling part treated as empty): Vert.FixedBoundary is the
    // bottom of the fixed rows.
    void CalcFixedInfo(TGridDrawInfo& DrawInfo) const;
#ifndef ORV_HOST_V5
    // Maps the canvas for right-to-left (mirrored) or left-to-right drawing. The version-5 base grid has none:
    // a descendant that switches orientation while painting carries its own.
    void ChangeGridOrientation(bool RightToLeft);
#endif

    // --- Invalidation ----------------------------------------------------------------------------------------
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid();
    void InvalidateRect(const TGridRect& ARect);

    // --- Editor --------------------------------------------------------------------------------------------
    bool GetEditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    void ShowEditor();
    void HideEditor();
    // The editor reloads its contents and position (when it is showing).
    void InvalidateEditor();
    // Puts the editor on the current cell when editor mode is on and CanEditShow allows; else hides it.
    void UpdateEditor();
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
    // Tells the designer of the grid's form that the grid changed itself (at design time only).
    virtual void UpdateDesigner();

    // --- Messages -----------------------------------------------------------------------------------------
    void WndProc(TMessage& Message) override;

    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyEvent OnTopLeftChanged;

protected:
    friend class TInplaceEdit;
#ifndef ORV_HOST_V5
    friend class TInplaceEditList;
#endif

    // --- Hooks (see the table at the top) --------------------------------------------------------------------
    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    virtual bool SelectCell(int ACol, int ARow);
    virtual bool CanEditShow();
    virtual bool CanEditAcceptKey(TChar Key);
    virtual bool CanEditModify();
    virtual bool CanGridAcceptKey(WORD Key, TShiftState Shift);
    virtual std::string GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const std::string& Value);
    virtual std::string GetEditMask(int ACol, int ARow);
    virtual int GetEditLimit();
    virtual TEditStyle GetEditStyle(int ACol, int ARow);
    virtual TInplaceEdit* CreateEditor();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                 TGridDrawInfo& FixedInfo);
    virtual bool BeginColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool CheckColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool EndColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool BeginRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool CheckRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool EndRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual void TimedScroll(TScrollDirections Direction);
    // Called when the editor's button was clicked (TInplaceEditList); the base does nothing.
    virtual void EditButtonClick() {}
    virtual void GetPickListItems(int ACol, int ARow, TStrings* Items) {
        (void)ACol, (void)ARow, (void)Items;
    }

    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(TChar& Key) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void Paint() override;
    void CreateWnd() override;

    // --- Services for descendants ---------------------------------------------------------------------------
    // Moves the current cell to (ACol, ARow) when SelectCell allows; MoveAnchor as for MoveColRow.
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void MoveAnchor(const TGridCoord& NewAnchor);
    // Scrolls so that the current cell is shown.
    void ClampInView(const TGridCoord& Coord);
    void MoveTopLeft(int ALeft, int ATop);
    // Moves the pixels of the scrolling area for a top-left change (or invalidates it when the move is far).
    void ScrollDataInfo(int DX, int DY, const TGridDrawInfo& DrawInfo);
    void UpdateScrollRange();
    void UpdateScrollPos();
    // The largest LeftCol / TopRow with which the last column / row still ends inside the client area.
    TGridCoord CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo) const;
    // Right-to-left: client X mirrored (the grid's logical coordinates are left-to-right).
    int LogicalX(int X) const;
    bool IsActiveControl();
    void InvalidateEditorRect();
    void DrawSizingFeedback();
    void DrawMoveFeedback();
    // Effective options (Options plus the design-time boost while designing).
    TGridOptions EffectiveOptions() const;
    bool DesignMode() const {
        return ComponentState().Contains(csDesigning);
    }

    void WMHScroll(TMessage& Message) override;
    void WMVScroll(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMSetCursor(TMessage& Message) override;
    void WMChar(TMessage& Message) override;
    void WMTimer(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CMDesignHitTest(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos);

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // --- State shared with descendants (see the state machine at the top) -----------------------------------
    TGridState FGridState = gsNormal;
    int FSizingIndex = -1;     // column or row being sized
    int FSizingPos = 0;        // client pixel of the sizing line
    int FSizingOfs = 0;        // distance from the pointer to the line at the press
    int FMoveIndex = -1;       // column or row being moved
    int FMovePos = -1;         // where it would be dropped
    bool FMoveStarted = false; // the drag threshold was passed and BeginColumnDrag accepted
    TPoint FMoveStartPt;       // press point of a pending move
    TInplaceEdit* FInplaceEdit = nullptr;
    int FInplaceCol = -1; // cell the editor was last loaded for (-1: reload on the next UpdateEditor)
    int FInplaceRow = -1;
    bool FEditorMode = false;
    bool FCanEditModify = false;
    TGridCoord FAnchor;
    TGridCoord FCurrent;
    TGridCoord FTopLeft;
    int FColOffset = 0; // pixel offset of the horizontal scroll inside LeftCol (whole columns here: 0)
    TPoint FLastMouse;  // last pointer position the grid saw (timed scrolling reads it)
    bool FTimerRunning = false;

private:
    void ChangeSize(int NewColCount, int NewRowCount);
    void CheckColIndex(int Index) const;
    void CheckRowIndex(int Index) const;
    void UpdateLines();
    void CalcAxis(const detail::TGridAxis& Axis, int FixedCount, int First, int Extent, TGridAxisDrawInfo& Info) const;
    int AxisPixel(const detail::TGridAxis& Axis, int FixedCount, int First, int Index) const;
    int MaxFirst(const detail::TGridAxis& Axis, int FixedCount, int Extent) const;
    int NextVisible(const detail::TGridAxis& Axis, int From, int Step, int Lo) const;
    void PaintLines(TCanvas* C, const TRect& Clip, const TGridDrawInfo& DI);
    void PaintCells(TCanvas* C, const TRect& Clip, const TGridDrawInfo& DI);
    TScrollDirections EdgeDirections(int X, int Y) const;
    void CancelMouseMode();

    std::unique_ptr<detail::TGridAxis> FCols;
    std::unique_ptr<detail::TGridAxis> FRows;
    std::vector<bool> FTabStops; // per column; resized with ColCount
    int FFixedCols = 0;
    int FFixedRows = 0;
    int FGridLineWidth = 1;
    TGridOptions FOptions;
    TGridOptions FDesignOptionsBoost;
    TScrollStyle FScrollBars = ssBoth;
    TColor FFixedColor = clBtnFace;
    bool FDefaultDrawing = true;
    bool FVirtualView = false;
    bool FSaveCellExtents = true;
    bool FUpdatingScrollRange = false;
    TGridCoord FSizingCell{-1, -1};
};

// ---------------------------------------------------------------------------------------------------------------
// TDrawGrid: a grid whose cells the application paints (OnDrawCell) and whose hooks fire events.
// ---------------------------------------------------------------------------------------------------------------
class TDrawGrid : public TCustomGrid {
public:
    HOST_CLASS_NAME(TDrawGrid)
    explicit TDrawGrid(TComponent* AOwner);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TGetEditEvent OnGetEditMask;
    TSetEditEvent OnSetEditText;
    TNotifyEvent OnEditButtonClick;
    TGetPickListItemsEvent OnGetPickListItems;
    std::function<TEditStyle(int ACol, int ARow)> OnGetEditStyle;

    TCanvas* GetGridCanvas() { return GetCanvas(); }

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    std::string GetEditText(int ACol, int ARow) override;
    std::string GetEditMask(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const std::string& Value) override;
    TEditStyle GetEditStyle(int ACol, int ARow) override;
    void EditButtonClick() override;
    void GetPickListItems(int ACol, int ARow, TStrings* Items) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void TopLeftChanged() override;
};

// ---------------------------------------------------------------------------------------------------------------
// TCoordGrid: the host's plain test grid. Fixed cells show their index ("3" in the fixed row above column 3, the
// row number in the fixed column), scrolling cells "col:row" or the text last edited into them; every cell is
// editable with goEditing. Used by the base grid's tests, which need the base grid without the data grid.
// ---------------------------------------------------------------------------------------------------------------
class TCoordGrid : public TDrawGrid {
public:
    HOST_CLASS_NAME(TCoordGrid)
    explicit TCoordGrid(TComponent* AOwner);
    ~TCoordGrid() override;

    // The text a cell shows (edited text when the user changed it).
    std::string CellText(int ACol, int ARow) const;
    // Count of DrawCell calls since the last reset (tests and benchmarks read it).
    int DrawCount() const { return FDrawCount; }
    void ResetDrawCount() { FDrawCount = 0; }
    // Cells painted by the last Paint, in order.
    // Cells painted since recording started or the last clear, in order.
    const std::vector<TGridCoord>& DrawnCells() const { return FDrawn; }
    void SetRecordDrawnCells(bool Value) { FRecordDrawn = Value; }
    void ClearDrawnCells() { FDrawn.clear(); }
    // Fills each scrolling cell with a colour of its row (RowColour), so moved pixels can be told apart.
    void SetRowColours(bool Value) {
        FRowColours = Value;
        Invalidate();
    }
    static TColor RowColour(int ARow);

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    std::string GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const std::string& Value) override;

private:
    struct Edits;
    std::unique_ptr<Edits> FEdits;
    int FDrawCount = 0;
    bool FRecordDrawn = false;
    bool FRowColours = false;
    std::vector<TGridCoord> FDrawn;
};

} // namespace host
