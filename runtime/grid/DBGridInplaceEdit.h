// TDBGridInplaceEdit: the edit box the grid puts over its current cell, with an ellipsis or drop-down button, a
// pick list and the data list of lookup fields.
#pragma once

#include "host/Grids.h"

namespace orv {

class TOrvCustomDBGrid;

#ifndef ORV_HOST_V5
using TDBGridInplaceEditBase = host::TInplaceEditList;
#else
using TDBGridInplaceEditBase = host::TInplaceEdit;
#endif

class TDBGridInplaceEdit : public TDBGridInplaceEditBase {
public:
    HOST_CLASS_NAME(TDBGridInplaceEdit)
    explicit TDBGridInplaceEdit(host::TComponent* AOwner);
    // Forgets the cell of the last automatic drop-down, so that entering it again drops the list again (the
    // grid's mouse press and the closing of the editor).
    void ResetDropCell() {
        FDropCol = -1;
        FDropRow = -1;
    }

protected:
    int FDropCol = 0;
    int FDropRow = 0;
};

} // namespace orv
