// Sorting a grid's dataset on title clicks.
#include "runtime/data/OrvSortOnTitleClick.h"

#include <memory>
#include <string>

#include "runtime/grid/OrderText.h"

namespace orv {

namespace {

host::TDataSet* GridDataSet(TOrvDBGrid* Grid) {
    host::TDataSource* Source = Grid->GetDataSource();
    return Source ? Source->GetDataSet() : nullptr;
}

} // namespace

void SortOnTitleClick(TOrvDBGrid* Grid, std::function<void()> AfterSort) {
    if (!Grid) return;
    // Markers the application set stay (they may name a lookup column the SQL sorts by its key).
    host::TDataSet* DataSet = GridDataSet(Grid);
    if (Grid->GetOrderFields().empty() && DataSet && DataSet->GetSortOrder().empty())
        if (host::TStrings* SQL = DataSet->SortSQL()) Grid->SetupOrderFields(ExtractOrderFields(SQL));
    // The grid's text of the order the dataset has, for the markers to go back to after a refusal.
    auto Shown = std::make_shared<std::string>(Grid->GetOrderFields());
    Grid->OnOrderChanged = [Grid, Shown, AfterSort](host::TObject*) {
        host::TDataSet* D = GridDataSet(Grid);
        if (!D) return;
        const std::string Wanted = Grid->GetOrderFields();
        try {
            // A name the result lacks is refused, never a silently unsorted query.
            D->SortBy(Wanted, [D](host::TStrings* SQL, const std::string& Order) { ModifyOrderFieldsFor(SQL, Order, D); });
        } catch (...) {
            Grid->SetupOrderFields(*Shown);
            throw;
        }
        *Shown = Wanted;
        if (AfterSort) AfterSort();
    };
}

} // namespace orv
