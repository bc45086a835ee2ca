// The host's data-aware controls: TPopupDataList, the drop-down list of a lookup dataset's records that a cell
// editor shows under itself.
//
// TPopupDataList. RowCount rows over the records of ListSource's dataset (the *list dataset*); each row shows one
// record's ListField text. The record whose KeyField value equals KeyValue is the *selected* one and is painted in
// the highlight colours. The rows are the list's data link's slice of the dataset's record window, so a list over
// 100,000 records reads about RowCount of them, never the whole dataset.
//
// Invariants:
//  1. Height = RowCount x RowHeight + 2 x BorderSize, whatever SetBounds asks for: the rows fill the client exactly.
//  2. The link's BufferCount is RowCount; row i shows the link's record i (0 .. GetShownCount()-1, dataset order).
//  3. Choosing a row (keys, mouse, wheel) moves the list dataset's cursor to it, then KeyValue := its key, so the
//     chosen record is the current one. The vertical bar (shown while there are more records than rows) scrolls
//     the rows by moving the cursor without choosing; the next move by keys or wheel starts from the chosen record. SetKeyValue moves the cursor to the record with that key (Locate) and
//     leaves it where it is when there is none (then no row is selected). Opening the list dataset locates again.
//  4. KeyField and ListField are names, checked against the list dataset whenever it is open: a setter (or
//     SetListSource) given a name the dataset lacks raises EDatabaseError and changes nothing. A dataset opened
//     later that lacks a name shows no text for it (no key field: nothing is selected or chosen).
//  5. The control never takes the focus: the editor that shows it keeps the focus and sends it the keys.
//
// Transitions: SetListSource (connects; nil, or the source being freed, disconnects) -> link ActiveChanged ->
// Locate(KeyValue). SetKeyValue -> Locate. KeyDown / MouseDown / MouseMove / wheel -> MoveBy, First or Last ->
// KeyValue := the current record's key.
#pragma once

#include <memory>
#include <string>

#include "host/Controls.h"
#include "host/DB.h"

namespace host {

namespace detail {
class TPopupDataListLink;
}

// A bordered top-level popup listing a dataset's records. Give it a parent (the editor) and show it at screen
// coordinates without activation (SetBounds, then SetWindowPos with SWP_NOACTIVATE | SWP_SHOWWINDOW); it is created
// hidden. OnMouseUp fires after a button release over it (or after a cancelled press, at (-1, -1)).
class TPopupDataList : public TCustomControl {
public:
    HOST_CLASS_NAME(TPopupDataList)
    explicit TPopupDataList(TComponent* AOwner);
    ~TPopupDataList() override;

    // Rows shown; values are kept within 1..MaxRowCount, as the list box's drop-down count is.
    static constexpr int MaxRowCount = 100;
    int GetRowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    // One field name: a list with several key fields ('A;B') is refused (EDatabaseError).
    const std::string& GetKeyField() const { return FKeyField; }
    void SetKeyField(const std::string& Value);
    // The field each row shows; empty shows the key field.
    const std::string& GetListField() const { return FListField; }
    void SetListField(const std::string& Value);
    TDataSource* GetListSource() const { return FListSource; }
    void SetListSource(TDataSource* Value);
    // Null selects nothing. A value of no record is kept (and selects nothing).
    const Variant& GetKeyValue() const { return FKeyValue; }
    void SetKeyValue(const Variant& Value);

    // Pixel height of a row (the font's height).
    int GetRowHeight() const;
    // Rows that show a record now (<= RowCount; 0 without an open dataset).
    int GetShownCount() const;
    // The ListField text of row Row ("" outside the shown rows or without the field).
    std::string GetRowText(int Row) const;
    // The row of the selected record, -1 when it is not shown (or there is none).
    int GetSelectedRow() const;
    // The row under client point Y, -1 outside the shown rows; the client rectangle of row Row.
    int RowAtPos(int Y) const;
    TRect RowRect(int Row) const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    friend class detail::TPopupDataListLink;

    void CreateParams(TCreateParams& Params) override;
    int BorderSize() const override { return 1; }
    void Paint() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;
    // The bar scrolls the rows without choosing: the list dataset's cursor moves, KeyValue stays.
    void WMVScroll(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CreateWnd() override;

    // Link notifications: the dataset opened or closed (locate KeyValue again), or its rows changed.
    void ListLinkActiveChanged();
    void ListLinkDataChanged();

private:
    // The open list dataset, or nil.
    TDataSet* ListDataSet() const;
    // Fields by the current names in the open list dataset; nil when closed or missing.
    TField* KeyFieldObj() const;
    TField* ListFieldObj() const;
    // Raises unless Name is a usable name for the key (one name) or list field of DataSet (nil: not checked).
    void CheckFieldName(TDataSet* DataSet, const std::string& Name, bool IsKey) const;
    // Moves the dataset to the record whose key is FKeyValue (stays put when there is none).
    void LocateKeyValue();
    // The current record's key is KeyValue.
    bool CurrentSelected() const;
    // KeyValue := the current record's key; repaints.
    void SelectCurrent();
    // Moves the selection by Delta records (a first move with nothing selected selects the current record).
    void MoveSelection(int Delta);
    // Makes shown row Row (clamped into the shown rows) the selection.
    void SelectRow(int Row);
    // Shows the vertical bar while the list dataset has more records than rows, at the first shown record.
    void UpdateScrollBar();
    // Calls Read with the link's active record on Row, putting it back afterwards.
    template <typename F> void WithRow(int Row, F Read) const;

    std::unique_ptr<detail::TPopupDataListLink> FLink;
    TDataSource* FListSource = nullptr;
    std::string FKeyField;
    std::string FListField;
    Variant FKeyValue;
    int FRowCount = 7;
    bool FTracking = false; // a left press is being dragged over the rows
    TPoint FTrackPos;       // client point of the last press or move
};

} // namespace host
