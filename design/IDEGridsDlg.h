// The grid's property editors and the columns editor window.
#pragma once

#include <string>

#include "host/ComCtrls.h"
#include "host/DesignIntf.h"
#include "host/ImgList.h"
#include "host/Menus.h"

namespace orv {

class TOrvCustomDBGrid;
class TOrvColumn;

// Columns: "(TOrvDBGridColumns)"; the ellipsis opens (or brings forward) the grid's columns editor.
class TOrvDBGridColumnsProperty : public host::TClassProperty {
public:
    using host::TClassProperty::TClassProperty;
    void Edit() override;
    host::TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
};

// MasterGrid: the grids of the form that can be made the master without closing a cycle.
class TOrvDBGridMasterGridProperty : public host::TComponentProperty {
public:
    using host::TComponentProperty::TComponentProperty;
    void GetValues(const host::TGetStrProc& Proc) override;

private:
    void FilterProc(const std::string& S);
    host::TGetStrProc FProc; // set only while GetValues runs
};

// A column's FieldName: the dataset's field names, object fields followed by their sub-fields.
class TOrvDBGridFieldNameProperty : public host::TStringProperty {
public:
    using host::TStringProperty::TStringProperty;
    host::TPropertyAttributes GetAttributes() override;
    void GetValues(const host::TGetStrProc& Proc) override;
};

// FillerIndex, ImageIndex and MarkerIndex: the valid indexes of the image list, drawn with their images.
class TOrvDBGridImageIndexProperty : public host::TIntegerProperty,
                                     public host::ICustomPropertyListDrawing,
                                     public host::ICustomPropertyDrawing {
public:
    using host::TIntegerProperty::TIntegerProperty;
    host::TPropertyAttributes GetAttributes() override;
    void GetValues(const host::TGetStrProc& Proc) override;
    virtual host::TCustomImageList* GetImageList();
    virtual host::TCustomImageList* GetIndicators();
    void ListMeasureWidth(const std::string& Value, host::TCanvas* ACanvas, int& AWidth) override;
    void ListMeasureHeight(const std::string& Value, host::TCanvas* ACanvas, int& AHeight) override;
    void ListDrawValue(const std::string& Value, host::TCanvas* ACanvas, const host::TRect& ARect,
                       bool ASelected) override;
    void PropDrawName(host::TCanvas* ACanvas, const host::TRect& ARect, bool ASelected) override;
    void PropDrawValue(host::TCanvas* ACanvas, const host::TRect& ARect, bool ASelected) override;
};

// Opens the columns editor of Grid for Designer, or brings the one already open to the front.
class TOrvDBGridColumnsEditor;
TOrvDBGridColumnsEditor* ShowColumnsEditor(host::IDesigner* Designer, TOrvCustomDBGrid* Grid);

} // namespace orv

#include "design/ColumnsEditor.h"
