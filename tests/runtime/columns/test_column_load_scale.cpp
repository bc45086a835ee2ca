// Loading a column file of many columns: the widths reach the base grid under one layout, so the work grows with
// the column count and not with its square.
#include "host/grids/GridAxis_p.h"
#include "runtime/columns/ColumnTestSupport.h"
#include "support/Window.h"

using namespace orv;
using orvtest::GridWorld;


namespace {

// A column file of Count columns of varied widths, saved from a column set of no grid (a grid would lay out
// each added column).
std::string WriteColumnFile(const class orvtest::TempDir& Dir, int Count) {
    GridWorld World;
    TOrvDBGridColumns Source(nullptr, World.Columns()->ItemClass());
    for (int I = 0; I < Count; ++I) {
        TOrvColumn* C = Source.Add();
        C->SetFieldName("F" + std::to_string(I));
        C->SetWidth(20 + I % 50);
    }
    const std::string Path = Dir.File("cols" + std::to_string(Count) + ".bin");
    Source.SaveToFile(Path);
    return Path;
}

struct LoadCost {
    int64_t Rebuilds = 0;
    int64_t Layouts = 0;
};

// Loads the file into a shown grid and counts the axis rebuilds and layouts the load took.
LoadCost Load(const std::string& Path, int Count) {
    orvtest::TestForm Form(400, 300);
    GridWorld W;
    W.Grid->SetParent(Form.Form());
    W.Grid->SetBounds(0, 0, 400, 300);
    orvtest::ProcessMessages();
    const int64_t Rebuilds = host::detail::TGridAxis::RebuildCount();
    const int64_t Layouts = W.Grid->LayoutCount();
    W.Columns()->LoadFromFile(Path);
    LoadCost Cost{host::detail::TGridAxis::RebuildCount() - Rebuilds, W.Grid->LayoutCount() - Layouts};
    EXPECT_EQ(W.Columns()->Count(), Count);
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->GetColCount() - 1), 20 + (Count - 1) % 50);
    W.Grid->SetParent(nullptr);
    return Cost;
}

} // namespace

TEST(ColumnLoadScale, ManyColumnsLoadInAFixedNumberOfLayoutsAndAxisRebuilds) {
    class orvtest::TempDir Dir;
    const LoadCost Small = Load(WriteColumnFile(Dir, 200), 200);
    const LoadCost Large = Load(WriteColumnFile(Dir, 20000), 20000);
    // The same few passes whatever the count: one per column would make the load quadratic.
    EXPECT_EQ(Large.Layouts, Small.Layouts);
    EXPECT_EQ(Large.Rebuilds, Small.Rebuilds);
    EXPECT_LE(Large.Rebuilds, 4);
}
