// Published tables of the classes the columns dialog's form resource names: the standard controls it is built
// from, the form itself and the dialog component. The reader creates and fills them by these names.
#include "host/classes/TypInfo.h"
#include "host/Graphics.h"
#include "host/StdCtrls.h"
#include "runtime/dialogs/OrvDBColumnsDialog.h"

namespace host {
namespace {

// The table is a function-local static, built at the first call and kept for the rest of the run,
// so the reference handed to P.Enum and P.Set stays valid. The other enum tables here work the
// same way.
const TEnumInfo& AlignKindInfo() {
    static const TEnumInfo Info("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return Info;
}
const TEnumInfo& AnchorKindInfo() {
    static const TEnumInfo Info("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
    return Info;
}
// Frame of a control such as the list box, with two styles. A form's property is also called
// BorderStyle but takes its six names from FormBorderInfo, so the two tables must not be swapped.
const TEnumInfo& ControlBorderInfo() {
    static const TEnumInfo Info("TBorderStyle", {"bsNone", "bsSingle"});
    return Info;
}
const TEnumInfo& FormBorderInfo() {
    static const TEnumInfo Info("TFormBorderStyle",
                                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return Info;
}
const TEnumInfo& BorderIconInfo() {
    static const TEnumInfo Info("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return Info;
}
const TEnumInfo& PositionInfo() {
    static const TEnumInfo Info("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                              "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                              "poOwnerFormCenter"});
    return Info;
}
const TEnumInfo& BevelCutInfo() {
    static const TEnumInfo Info("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return Info;
}
const TEnumInfo& DragModeKindInfo() {
    static const TEnumInfo Info("TDragMode", {"dmManual", "dmAutomatic"});
    return Info;
}

} // namespace

// The second argument names the parent class. Descendants list only what they add: TWinControl,
// for example, has no Left or Top of its own.
HOST_PUBLISHED(TControl, TComponent, P) {
    using C = TControl;
    P.Int("Left", &C::GetLeft, &C::SetLeft);
    P.Int("Top", &C::GetTop, &C::SetTop);
    P.Int("Width", &C::GetWidth, &C::SetWidth);
    P.Int("Height", &C::GetHeight, &C::SetHeight);
    P.Enum("Align", &C::GetAlign, &C::SetAlign, AlignKindInfo()).Default(alNone);
    // The default has to match what a new control starts with, because a value equal to it may be
    // left out of a stream. A control anchored only left and top therefore needs no Anchors entry.
    P.Set("Anchors", &C::GetAnchors, &C::SetAnchors, AnchorKindInfo()).Default(TAnchors{akLeft, akTop});
    P.String("Caption", &C::GetCaption, &C::SetCaption);
    // Idents lets the integer also be given as a colour name from ColorIdents.
    P.Int("Color", &C::GetColor, &C::SetColor).Idents(ColorIdents());
    P.Enum("DragMode", &C::GetDragMode, &C::SetDragMode, DragModeKindInfo()).Default(dmManual);
    P.Bool("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    // There is a getter but no setter: the control keeps its own font object, and a reader changes
    // that object's properties in place.
    P.Object("Font", &C::GetFont);
    P.Int("HelpContext", &C::GetHelpContext, &C::SetHelpContext).Default(0);
    P.String("Hint", &C::GetHint, &C::SetHint);
    P.Bool("ParentColor", &C::GetParentColor, &C::SetParentColor);
    P.Bool("Visible", &C::GetVisible, &C::SetVisible).Default(true);
    // Events are published by name alone, without accessors. Handlers named in the columns form's
    // resource are connected by the form's BindHandler.
    for (const char* Event : {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnConstrainedResize", "OnResize"})
        P.Event(Event);
}

HOST_PUBLISHED(TWinControl, TControl, P) {
    using C = TWinControl;
    P.Int("TabOrder", &C::GetTabOrder, &C::SetTabOrder).Default(-1);
    P.Bool("TabStop", &C::GetTabStop, &C::SetTabStop);
    for (const char* Event : {"OnEnter", "OnExit", "OnKeyDown", "OnKeyUp"})
        P.Event(Event);
}

HOST_REGISTER_CLASS(TCustomControl, TWinControl)

HOST_PUBLISHED(TCustomForm, TWinControl, P) {
    using C = TCustomForm;
    // Three of the four icons are on by default; biHelp is the one that has to be asked for.
    P.Set("BorderIcons", &C::GetBorderIcons, &C::SetBorderIcons, BorderIconInfo())
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    P.Enum("BorderStyle", &C::GetFormBorderStyle, &C::SetFormBorderStyle, FormBorderInfo()).Default(bsSizeable);
    // Stored(false) keeps the client size out of written streams, while a resource that contains
    // it can still set it through the setter.
    P.Int("ClientWidth", &C::GetClientWidth, &C::SetClientWidth).Stored(false);
    P.Int("ClientHeight", &C::GetClientHeight, &C::SetClientHeight).Stored(false);
    P.Enum("Position", &C::GetPosition, &C::SetPosition, PositionInfo()).Default(poDesigned);
    // This is a reference to another component, not an object the form owns as it does its Font.
    P.Component("ActiveControl", &C::GetActiveControl, &C::SetActiveControl);
    for (const char* Event : {"OnActivate", "OnClose", "OnCreate", "OnDeactivate", "OnDestroy", "OnHide", "OnShow"})
        P.Event(Event);
}

HOST_REGISTER_CLASS(TForm, TCustomForm)

HOST_REGISTER_CLASS(TCustomPanel, TCustomControl)

HOST_PUBLISHED(TPanel, TCustomPanel, P) {
    using C = TPanel;
    P.Enum("BevelInner", &C::GetBevelInner, &C::SetBevelInner, BevelCutInfo()).Default(bvNone);
    // Unlike BevelInner, the outer bevel is raised by default, so a flat panel has to state bvNone
    // explicitly.
    P.Enum("BevelOuter", &C::GetBevelOuter, &C::SetBevelOuter, BevelCutInfo()).Default(bvRaised);
}

HOST_REGISTER_CLASS(TGroupBox, TCustomControl)

HOST_PUBLISHED(TButton, TWinControl, P) {
    using C = TButton;
    P.Bool("Cancel", &C::GetCancel, &C::SetCancel).Default(false);
    P.Bool("Default", &C::GetDefault, &C::SetDefault).Default(false);
    P.Int("ModalResult", &C::GetModalResult, &C::SetModalResult).Default(mrNone);
}

HOST_PUBLISHED(TCustomListBox, TWinControl, P) {
    using C = TCustomListBox;
    P.Enum("BorderStyle", &C::GetBorderStyle, &C::SetBorderStyle, ControlBorderInfo()).Default(bsSingle);
    P.Int("ItemHeight", &C::GetItemHeight, &C::SetItemHeight);
}

HOST_REGISTER_CLASS(TListBox, TCustomListBox)

HOST_PUBLISHED(TCheckListBox, TCustomListBox, P) {
    P.Event("OnClickCheck");
}

} // namespace host

namespace orv {

using host::TCustomForm;
using host::TComponent;

// Nothing is published beyond what TForm has: the grid, the counts, the widths and the options are
// plain fields that the dialog sets before Execute.
HOST_REGISTER_CLASS(TOrvDBColumnsForm, TForm)

namespace {
// The names stand in the order of TOrvDBColumnsOption, so a name's position equals its bit in the
// set. Moving or inserting a name here without the same change in the enum would make streams set
// the wrong option.
const host::TEnumInfo& ColumnsOptionInfo() {
    static const host::TEnumInfo Info(
        "TOrvDBColumnsOption", {"coAllowMoving", "coAutoUpdate", "coCancelButton", "coApplyButton", "coHelpButton",
                                "coMarkPrintedCols", "coMarkVisibleCols", "coShowEmptyCols", "coShowFixedCols",
                                "coShowHeaders"});
    return Info;
}
// Just the two styles that SetBorderStyle accepts; it raises EInvalidArgument for others.
const host::TEnumInfo& DialogBorderInfo() {
    static const host::TEnumInfo Info("TBorderStyle", {"bsNone", "bsSingle"});
    return Info;
}
} // namespace

// The numeric defaults repeat the initializers of the dialog's fields (20, 0, 0, 4, 0). Change
// both together, or a value left out as default would come back as a different one.
HOST_PUBLISHED(TOrvDBColumnsDialog, TComponent, P) {
    using D = TOrvDBColumnsDialog;
    P.Enum("BorderStyle", &D::GetBorderStyle, &D::SetBorderStyle, DialogBorderInfo()).Default(host::bsSingle);
    // Whether the text is stored is decided by comparison with the virtual default, not by whether
    // it was set. A descendant's translated default is therefore not written, and setting exactly
    // the default text counts as not set.
    P.String("ButtonsTitles", &D::GetButtonsTitles, &D::SetButtonsTitles).Stored(&D::IsButtonsTitlesStored);
    P.String("ColumnsTitle", &D::GetColumnsTitle, &D::SetColumnsTitle).Stored(&D::IsColumnsTitleStored);
    P.Component("DBGrid", &D::GetDBGrid, &D::SetDBGrid);
    P.Int("DefaultCount", &D::GetDefaultCount, &D::SetDefaultCount).Default(20);
    P.Int("DefaultWidth", &D::GetDefaultWidth, &D::SetDefaultWidth).Default(0);
    P.Int("HelpContext", &D::GetHelpContext, &D::SetHelpContext).Default(0);
    P.Int("MinimumCount", &D::GetMinimumCount, &D::SetMinimumCount).Default(4);
    P.Int("MinimumWidth", &D::GetMinimumWidth, &D::SetMinimumWidth).Default(0);
    // The default is raw 213 = 1 + 4 + 16 + 64 + 128, that is bits 0, 2, 4, 6 and 7 of the names
    // above.
    P.Set("Options", &D::GetOptions, &D::SetOptions, ColumnsOptionInfo()).Default(OrvDBColumnsDefaultOptions);
    P.String("Title", &D::GetTitle, &D::SetTitle).Stored(&D::IsTitleStored);
    for (const char* Event : {"OnApply", "OnClose", "OnCreate", "OnShow"})
        P.Event(Event);
}

} // namespace orv
