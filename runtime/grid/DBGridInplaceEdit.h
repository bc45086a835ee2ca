// TDBGridInplaceEdit: the edit box the grid puts over its current cell, with an ellipsis or drop-down button, a
// pick list and the data list of lookup fields, value cycling (+, -, double click) and clearing (Delete).
//
// One source, two hosts. On the full host the editor derives from the list-capable base editor, which paints and
// tracks the button, sizes and places the pick list and forwards keys to it; this class adds the data list, the
// value shortcuts and the grid's write rules. The version-5 host (ORV_HOST_V5) has only a plain in-place editor,
// so there the class carries the button, its tracking, the text rectangle, key forwarding and its own list box
// (TPopupListbox) itself, with the same behaviour.
//
// Lists. The pick list (PickText or PickList of the column) and the data list (a TPopupDataList over the lookup
// field's LookupDataSet) are made on first use, hidden, and kept. A list is open from DropDown to CloseList; an
// accepted choice goes straight into the field (the key field for the data list, ColSetText of the chosen text
// for the pick list), never into the editor's text: the field change reloads the editor through the grid.
#pragma once

#include "host/db/DataSet.h"
#include "host/db/Fields.h"
#include "host/Grids.h"

namespace host {
class TPopupDataList;
}

namespace orv {

class TOrvCustomDBGrid;
class TOrvColumn;
#ifdef ORV_HOST_V5
class TPopupListbox;
#endif

#ifndef ORV_HOST_V5
using TDBGridInplaceEditBase = host::TInplaceEditList;
#else
using TDBGridInplaceEditBase = host::TInplaceEdit;
#endif

// The grid's in-place editor, with the pick list and lookup list drop-downs and the ellipsis button.
class TDBGridInplaceEdit : public TDBGridInplaceEditBase {
public:
    HOST_CLASS_NAME(TDBGridInplaceEdit)
    explicit TDBGridInplaceEdit(host::TComponent* AOwner);
    ~TDBGridInplaceEdit() override;

    // Forgets the cell of the last automatic drop-down, so that entering it again drops the list again (the
    // grid's mouse press and the closing of the editor).
    void ResetDropCell() {
        FDropCol = -1;
        FDropRow = -1;
    }
    // Set by the grid's edit style step: the current column is a modifiable lookup column, so the drop-down shows
    // the data list instead of the pick list.
    void SetLookupListWanted(bool Value) { FLookupListWanted = Value; }
    bool GetLookupListWanted() const { return FLookupListWanted; }

    void UpdateContents() override;
    // The list that drops down for this cell (pick list or data list), nil without one.
    host::TWinControl* GetCurrentList() const;
    // True while the data list is the active list.
    bool DataListActive() const;
    // The data list (nil until first used).
    host::TPopupDataList* GetLookupList() const { return FLookupList; }
    bool IsListOpen() const;
    // Keypad +/- and double click: the next or previous list value into the field; true when it changed it.
    bool SelectNextValue(bool Next);
    // Delete on the whole text: the value cleared (lookup always, pick list only with poDropDownList).
    bool ClearValue();

#ifndef ORV_HOST_V5
    void DropDown() override;
    void CloseUp(bool Accept) override;
#else
    // The own button and list of this host (0 simple, 1 ellipsis, 2 pick list, 3 data list).
    enum TButtonKind { bkSimple, bkEllipsis, bkPickList, bkDataList };
    TButtonKind GetButtonKind() const { return FButtonKind; }
    int GetButtonSize() const { return FButtonSize; }
    host::TRect ButtonRect() const;
    bool GetButtonDown() const { return FButtonDown; }
    TPopupListbox* GetPopupList() const { return FPopupList; }
    virtual void DropDown();
    virtual void CloseList(bool Accept);
#endif

protected:
    TOrvCustomDBGrid* DBGrid() const;
    TOrvColumn* Column() const;
    // The dataset field named by the lookup field's KeyFields (raises when it names none).
    host::TField* LookupKeyField() const;
    // The data list made on first use: hidden, parented to the editor, its release routed to the list handling.
    host::TPopupDataList* LookupList();
    // The data list: the chosen key into the key field; the pick list: ColSetText of the chosen text into the field.
    void WriteChoice(bool FromDataList, bool Chosen, const host::Variant& Key, const std::string& Text);
    // After a lookup's key field was written: the lookup's cell and the editor show the new value.
    void LookupKeyWritten();
    // Connects the data list to the lookup dataset with the key field's value selected.
    void PrepareDataList();
    // Hides the open list, disconnects the data list and, with Accept, writes the choice.
    void CloseCurrentList(bool Accept);
    // The editor may write the field: the base permission, or the grid's while the text is read-only.
    bool MayModify();
    bool HasButton() const;
    bool HasEllipsis() const;

#ifndef ORV_HOST_V5
    void DoDropDownKeys(host::WORD& Key, host::TShiftState Shift) override;
    void DoEditButtonClick() override;
    void DoGetPickListItems() override;
#else
    virtual void DoDropDownKeys(host::WORD& Key, host::TShiftState Shift);
    void WndProc(host::TMessage& Message) override;
    void PaintWindow(host::TCanvas* Canvas) override;
    void BoundsChanged() override;
    void MouseDown(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) override;
    void MouseMove(host::TShiftState Shift, int X, int Y) override;
    void MouseUp(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) override;
    void WMSetCursor(host::TMessage& Message) override;
    void WMCancelMode(host::TMessage& Message) override;
    void WMKillFocus(host::TMessage& Message) override;
    void CMCancelMode(host::TMessage& Message) override;
    // The style by the grid's rules (this host's grid has no edit style hook of its own).
    TButtonKind ComputeButtonKind();
    void SetButtonKind(TButtonKind Value);
    bool OverButton(const host::TPoint& P) const;
    void TrackButton(int X, int Y);
    void StopTracking();
    void PaintButton(host::TCanvas* Canvas);
    TPopupListbox* PopupList();
    void ListMouseUp(host::TObject* Sender, host::TMouseButton Button, host::TShiftState Shift, int X, int Y);
#endif
    void KeyDown(host::WORD& Key, host::TShiftState Shift) override;
    void KeyPress(host::TChar& Key) override;
    void CMHintShow(host::TMessage& Message) override;
    void WMLButtonDblClk(host::TMessage& Message) override;

    host::TPopupDataList* FLookupList = nullptr; // owned as a component
    host::TDataSource* FListSource = nullptr;    // owned as a component
    int FDropCol = 0;
    int FDropRow = 0;
    bool FLookupListWanted = false;
#ifdef ORV_HOST_V5
    int FButtonSize = 0;
    TPopupListbox* FPopupList = nullptr; // owned as a component
    host::TWinControl* FCurrentList = nullptr;
    TButtonKind FButtonKind = bkSimple;
    bool FListOpen = false;
    bool FButtonHeld = false;
    bool FButtonDown = false;
#endif
};

} // namespace orv
