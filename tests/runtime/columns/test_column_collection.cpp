// The column collection: state, rebuilding from fields, change routing to the grid and the loading rule.
#include "runtime/columns/ColumnTestSupport.h"

using namespace orv;
using orvtest::GridWorld;

namespace {

TEST(ColumnCollectionState, DefaultUntilACustomisedColumnExists) {
    GridWorld W;
    // An unbound grid has one empty default column.
    EXPECT_EQ(W.Columns()->GetState(), csDefault);
    // LayoutCount is a running total, so the tests take a snapshot and compare against it instead
    // of expecting an absolute number.
    const int64_t Layouts = W.Grid->LayoutCount();
    W.Columns()->SetState(csDefault); // unchanged: nothing happens
    EXPECT_EQ(W.Grid->LayoutCount(), Layouts);
    // Without a dataset a rebuild leaves no column at all, and the state is default again.
    W.Columns()->SetState(csCustomized);
    EXPECT_EQ(W.Columns()->GetState(), csDefault);

    // One stored column is enough to turn the state to customised; the state is read from the
    // columns present, as the failed switch above shows.
    TOrvColumn* Added = W.Columns()->Add();
    EXPECT_TRUE(Added->GetStored());
    EXPECT_EQ(W.Columns()->GetState(), csCustomized);
    TOrvColumn* Internal = W.Columns()->InternalAdd();
    EXPECT_FALSE(Internal->GetStored());
}

TEST(ColumnCollectionState, CustomisedColumnRemovesDefaultOnes) {
    GridWorld W;
    W.Attach(orvtest::MakeFlatDataSet(W.Owner.get()));
    ASSERT_EQ(W.Columns()->Count(), 3);
    ASSERT_EQ(W.Columns()->GetState(), csDefault);
    // Add replaces the three default columns instead of joining them, so the count below is 1 and
    // not 4.
    TOrvColumn* Mine = W.Columns()->Add();
    Mine->SetFieldName("CITY");
    ASSERT_EQ(W.Columns()->Count(), 1);
    EXPECT_EQ(W.Col(0), Mine);
    EXPECT_EQ(Mine->GetField(), W.Source->GetDataSet()->FieldByName("CITY"));
    // Back to default columns: the set mirrors the fields again.
    W.Columns()->SetState(csDefault);
    EXPECT_EQ(W.Columns()->Count(), 3);
    EXPECT_EQ(W.Columns()->GetState(), csDefault);
}

TEST(ColumnCollectionRebuild, ObjectFieldsDepthFirst) {
    GridWorld W;
    W.Attach(orvtest::MakeAddrGeoDataSet(W.Owner.get()));
    // The rebuild makes stored columns out of the fields, which is why the state reads customised
    // without a SetState call.
    W.Columns()->RebuildColumns();
    EXPECT_EQ(W.Columns()->GetState(), csCustomized);
    // A parent comes directly before its own subtree: ADDR.GEO.LAT follows ADDR.GEO, and NAME
    // waits until the whole ADDR branch is done.
    const char* Order[] = {"ID", "ADDR", "ADDR.STREET", "ADDR.GEO", "ADDR.GEO.LAT", "NAME"};
    ASSERT_EQ(W.Columns()->Count(), 6);
    for (int I = 0; I < 6; ++I) {
        EXPECT_EQ(W.Col(I)->GetFieldName(), Order[I]);
        EXPECT_TRUE(W.Col(I)->GetStored());
    }
}

TEST(ColumnCollectionUpdate, ItemChangeResizesOneColumnAllItemsRelayOut) {
    GridWorld W;
    W.Attach(orvtest::MakeFlatDataSet(W.Owner.get()));
    W.Columns()->SetState(csCustomized);
    const int64_t Layouts = W.Grid->LayoutCount();
    W.Col(1)->SetWidth(91); // one item: no layout, the grid column follows
    EXPECT_EQ(W.Grid->LayoutCount(), Layouts);
    // Column indexes of the collection and of the grid can differ, so each grid lookup goes
    // through DataToRawColumn.
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->DataToRawColumn(1)), 91);
    W.Col(1)->GetTitle()->SetHeader("Top"); // all items: one layout
    // The snapshot predates the width change, so exactly one more means the header alone caused
    // the layout.
    EXPECT_EQ(W.Grid->LayoutCount(), Layouts + 1);
    W.Col(1)->SetVisible(false);
    // A hidden column keeps its place in the grid and reports -1 as its width there.
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->DataToRawColumn(1)), -1);
}

// Building columns in code costs one layout per column, or one for all inside the caller's bracket.
TEST(ColumnCollectionUpdate, AddingColumnsLaysOutOncePerColumnOrOncePerBracket) {
    GridWorld W;
    W.Attach(orvtest::MakeFlatDataSet(W.Owner.get()));
    for (bool Bracketed : {false, true}) {
        W.Columns()->Clear();
        // Taken after Clear, so that a layout caused by emptying the set is not counted in either
        // pass.
        const int64_t Layouts = W.Grid->LayoutCount();
        if (Bracketed) W.Grid->BeginLayout();
        for (int I = 0; I < 3; ++I) W.Columns()->Add();
        if (Bracketed) W.Grid->EndLayout();
        EXPECT_EQ(W.Grid->LayoutCount() - Layouts, Bracketed ? 1 : 3) << Bracketed;
        EXPECT_EQ(W.Grid->GetColCount(), W.Grid->DataToRawColumn(0) + 3) << Bracketed;
    }
}

TEST(ColumnCollectionUpdate, NothingReachesALoadingGrid) {
    GridWorld W;
    W.Columns()->Add();
    W.Columns()->Add();
    const int64_t Layouts = W.Grid->LayoutCount();
    // Read before the flag goes up; adding 40 to it ensures that a width leaking through to the
    // grid would show.
    const int RawWidth = W.Grid->GetColWidths(W.Grid->DataToRawColumn(0));
    W.Grid->SetComponentStateFlag(host::csLoading, true);
    W.Col(0)->SetWidth(RawWidth + 40);
    W.Col(0)->GetTitle()->SetHeader("A|B");
    W.Columns()->Add();
    EXPECT_EQ(W.Grid->LayoutCount(), Layouts);
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->DataToRawColumn(0)), RawWidth);
    W.Grid->SetComponentStateFlag(host::csLoading, false);
    // The column kept its new width while the grid was loading, and this layout carries it over.
    W.Grid->LayoutChanged();
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->DataToRawColumn(0)), RawWidth + 40);
}

TEST(ColumnCollectionItems, SetColumnCopiesAndRestoreDefaultsResetsAll) {
    GridWorld W;
    TOrvColumn* A = W.Columns()->Add();
    TOrvColumn* B = W.Columns()->Add();
    A->SetFieldName("X");
    A->SetColor(host::clRed);
    // The values of A are copied into the existing item at index 1, so B stays a valid pointer.
    W.Columns()->SetColumn(1, A);
    EXPECT_EQ(B->GetFieldName(), "X");
    EXPECT_EQ(B->GetColor(), host::clRed);
    W.Columns()->RestoreDefaults();
    EXPECT_TRUE(A->GetAssignedValues().Empty());
    EXPECT_TRUE(B->GetAssignedValues().Empty());
    // The field name is not one of the assigned values, so the reset that drops the red colour
    // leaves it alone.
    EXPECT_EQ(B->GetFieldName(), "X");
    EXPECT_EQ(W.Columns()->GetOwner(), W.Grid);
    EXPECT_EQ(B->GetNamePath(), "Grid1.Columns[1]");
}

TEST(ColumnCollectionLifetime, DestroyedColumnsLeaveTheOrderList) {
    GridWorld W;
    TOrvColumn* A = W.Columns()->Add();
    TOrvColumn* B = W.Columns()->Add();
    // Setting a sort marker is what enters a column in the order list.
    A->GetTitle()->SetMarker(tmAscend);
    B->GetTitle()->SetMarker(tmDescend);
    ASSERT_EQ(W.Columns()->OrderList()->Count(), 2);
    // Deleted directly, not through the collection: the list holds column pointers, so an entry
    // left behind would dangle.
    delete A;
    ASSERT_EQ(W.Columns()->OrderList()->Count(), 1);
    EXPECT_EQ(W.Columns()->OrderList()->Get(0), B);
    // B still carries its marker here, so clearing the set has to empty the order list too.
    W.Columns()->Clear();
    EXPECT_EQ(W.Columns()->OrderList()->Count(), 0);
}

} // namespace
