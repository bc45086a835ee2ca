// The grid's property editors.
#include <algorithm>

#include "design/IDEGridsDlg.h"
#include "runtime/OrvDBGrids.h"

namespace orv {

using namespace host;

TPropertyAttributes TOrvDBGridColumnsProperty::GetAttributes() { return {paDialog, paReadOnly}; }

// Shows the class name of the current object in parentheses. With no object it falls back to the
// class name in the property's type information, so the inspector cell is not left blank.
std::string TOrvDBGridColumnsProperty::GetValue() {
    TObject* Value = GetObjectValue();
    // Appended, not prepended: GCC 12 at -O3 reports a false -Wrestrict inside operator+(const char*, string&&).
    return std::string("(") + (Value != nullptr ? Value->ClassName() : FPropType.ClassName.c_str()) + ")";
}

// Works on the first selected component only, and does nothing when that is not a grid.
void TOrvDBGridColumnsProperty::Edit() {
    auto* Grid = dynamic_cast<TOrvCustomDBGrid*>(GetComponent(0));
    if (Grid != nullptr) ShowColumnsEditor(GetDesigner(), Grid);
}

// FilterProc receives just the name, so the caller's callback is parked in FProc for the duration
// of the inherited enumeration. The guard empties it on return and on an exception alike.
void TOrvDBGridMasterGridProperty::GetValues(const TGetStrProc& Proc) {
    FProc = Proc;
    TScopeGuard Clear([this] { FProc = nullptr; });
    TComponentProperty::GetValues([this](const std::string& S) { FilterProc(S); });
}

// Offers a name only if choosing it would not make the grid its own master, directly or through
// others. If grid B already has A as master, the walk from B reaches A, so B is not offered for A;
// A itself is rejected at the first step. A name that resolves to no grid skips the walk and is
// passed on.
void TOrvDBGridMasterGridProperty::FilterProc(const std::string& S) {
    auto* Self = dynamic_cast<TOrvCustomDBGrid*>(GetComponent(0));
    TComponent* C = GetDesigner() != nullptr ? GetDesigner()->GetComponent(S) : nullptr;
    // A ring that does not pass through Self still ends: the walk stops when it comes back to where it started.
    auto* Walk = dynamic_cast<TOrvCustomDBGrid*>(C);
    TOrvCustomDBGrid* Start = Walk;
    bool Cycle = false;
    while (Walk != nullptr) {
        if (Walk == Self) {
            Cycle = true;
            break;
        }
        Walk = Walk->GetMasterGrid();
        if (Walk == Start) break;
    }
    if (!Cycle && FProc) FProc(S);
}

TPropertyAttributes TOrvDBGridFieldNameProperty::GetAttributes() {
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

namespace {
// Lists a parent field before its children and recurses through nested object fields, using full
// names.
void EnumerateFields(const TFields* Fields, const TGetStrProc& Proc) {
    for (TField* F : *Fields) {
        Proc(F->GetFullName());
        if (F->GetDataType() == ftADT || F->GetDataType() == ftArray)
            if (auto* Object = dynamic_cast<TObjectField*>(F)) EnumerateFields(Object->GetFields(), Proc);
    }
}
} // namespace

// Follows column, grid, data source and dataset; a missing link gives an empty list. An open
// dataset is read as it stands and stays open, while a closed one is opened just for the
// enumeration.
void TOrvDBGridFieldNameProperty::GetValues(const TGetStrProc& Proc) {
    auto* Column = dynamic_cast<TOrvColumn*>(GetComponent(0));
    TOrvCustomDBGrid* Grid = Column != nullptr ? Column->GetGrid() : nullptr;
    TDataSource* Source = Grid != nullptr ? Grid->GetDataSource() : nullptr;
    TDataSet* Data = Source != nullptr ? Source->GetDataSet() : nullptr;
    if (Data == nullptr) return;
    if (Data->GetActive()) {
        EnumerateFields(Data->GetFields(), Proc);
        return;
    }
    // The closes run in the open on success, so their own errors reach the inspector.
    Data->DisableControls();
    CloseAfter(
        [&] {
            Data->Open();
            // Armed only after Open has succeeded, so an error while listing the fields still
            // closes the dataset.
            auto CloseOnError = CloseOnFailure([Data] { Data->Close(); });
            EnumerateFields(Data->GetFields(), Proc);
            Data->Close();
        },
        [Data] { Data->EnableControls(); });
}

TPropertyAttributes TOrvDBGridImageIndexProperty::GetAttributes() { return {paValueList, paMultiSelect, paRevertable}; }

// The list depends on both the edited object and the property name. Null, as for a title whose
// column has no grid, means plain text without thumbnails.
TCustomImageList* TOrvDBGridImageIndexProperty::GetImageList() {
    TPersistent* P = GetComponent(0);
    const std::string& Name = FProp->Name;
    if (auto* Grid = dynamic_cast<TOrvDBGrid*>(P)) return Name == "FillerIndex" ? Grid->GetTitleImages() : nullptr;
    if (auto* Title = dynamic_cast<TOrvColumnTitle*>(P)) {
        TOrvCustomDBGrid* Grid = Title->Column() != nullptr ? Title->Column()->GetGrid() : nullptr;
        if (Grid == nullptr) return nullptr;
        if (Name == "MarkerIndex") return Grid->GetMarkers();
        if (Name == "ImageIndex") return Grid->GetTitleImages();
    }
    return nullptr;
}

TCustomImageList* TOrvDBGridImageIndexProperty::GetIndicators() {
    auto* Grid = dynamic_cast<TOrvDBGrid*>(GetComponent(0));
    return Grid != nullptr && FProp->Name == "FillerIndex" ? Grid->GetIndicators() : nullptr;
}

// Title images or markers count up from 0 and indicators count down from -2, leaving -1 out. Three
// indicators are offered as -2, -3 and -4.
void TOrvDBGridImageIndexProperty::GetValues(const TGetStrProc& Proc) {
    if (TCustomImageList* List = GetImageList())
        for (int I = 0; I < List->GetCount(); ++I) Proc(std::to_string(I));
    if (TCustomImageList* Indicators = GetIndicators())
        for (int I = 0; I < Indicators->GetCount(); ++I) Proc(std::to_string(-2 - I));
}

// Reserves the wider of the two lists plus 4 pixels: widths 16 and 20 add 24.
void TOrvDBGridImageIndexProperty::ListMeasureWidth(const std::string&, TCanvas*, int& AWidth) {
    TCustomImageList* Indicators = GetIndicators();
    TCustomImageList* List = GetImageList();
    int W = Indicators != nullptr ? Indicators->GetWidth() : 0;
    if (List != nullptr) W = std::max(W, List->GetWidth());
    if (W > 0) AWidth += W + 4;
}

void TOrvDBGridImageIndexProperty::ListMeasureHeight(const std::string&, TCanvas*, int& AHeight) {
    if (TCustomImageList* List = GetImageList()) AHeight = std::max(AHeight, List->GetHeight() + 4);
    if (TCustomImageList* Indicators = GetIndicators()) AHeight = std::max(AHeight, Indicators->GetHeight() + 4);
}

void TOrvDBGridImageIndexProperty::ListDrawValue(const std::string& Value, TCanvas* ACanvas, const TRect& ARect,
                                                 bool ASelected) {
    // Text that is not a number becomes -1, which fails the range check below and is drawn as
    // plain text.
    int Index = static_cast<int>(StrToIntDef(Trim(Value), -1));
    TCustomImageList* List = nullptr;
    if (Index < -1) {
        List = GetIndicators();
        // Reverses the numbering of GetValues: -4 becomes indicator 2.
        Index = -Index - 2;
    } else {
        List = GetImageList();
    }
    if (ACanvas == nullptr || List == nullptr || Index < 0 || Index >= List->GetCount() ||
        ARect.Height() < List->GetHeight() + 4 || ARect.Width() < List->GetWidth() + 4) {
        DefaultPropertyListDrawValue(Value, ACanvas, ARect, ASelected);
        return;
    }
    const int X = ARect.Left + List->GetWidth() + 4;
    {
        // Guards run in reverse order, so the pen colour is restored first and the text is drawn
        // last, to the right of the thumbnail, even if drawing the image throws.
        TScopeGuard Text([&] { DefaultPropertyListDrawValue(Value, ACanvas, Rect(X, ARect.Top, ARect.Right, ARect.Bottom), ASelected); });
        const TColor PenColor = ACanvas->GetPen()->GetColor();
        TScopeGuard Pen([&] { ACanvas->GetPen()->SetColor(PenColor); });
        // The outline takes the brush colour, so the rectangle reads as plain background.
        ACanvas->GetPen()->SetColor(ACanvas->GetBrush()->GetColor());
        ACanvas->Rectangle(ARect.Left, ARect.Top, X, ARect.Bottom);
        // Centres the image vertically: a 16 pixel image in a 24 pixel row starts 2 + 2 = 4 pixels
        // down.
        List->Draw(ACanvas, ARect.Left + 2,
                   ARect.Top + 2 + std::max(0, (ARect.Height() - List->GetHeight() - 4) / 2), Index, true);
    }
}

void TOrvDBGridImageIndexProperty::PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool) {
    DefaultPropertyDrawName(this, ACanvas, ARect);
}

// The value cell shows the thumbnail too.
void TOrvDBGridImageIndexProperty::PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
    PropertyDrawValueAsListItem(this, this, ACanvas, ARect, ASelected);
}

} // namespace orv
