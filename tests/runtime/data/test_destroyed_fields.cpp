// Fields destroyed under the grid: columns let go of them and never touch them again.
#include "runtime/columns/ColumnTestSupport.h"

using namespace orv;
using orvtest::GridWorld;

namespace {

TEST(GridFieldMap, DestroyedFieldUnbindsItsColumn) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get(), 2, true);
    W.Attach(DS);
    W.Columns()->SetState(csCustomized);
    host::TField* City = DS->FieldByName("CITY");
    TOrvColumn* Column = W.Grid->ColumnByName("CITY");
    ASSERT_EQ(Column->GetField(), City);
    DS->Close();
    delete City;
    EXPECT_EQ(Column->GetField(), nullptr);
    EXPECT_EQ(Column->GetFieldName(), "CITY"); // a customised column keeps its name
    DS->Open();
    EXPECT_EQ(Column->GetField(), nullptr);
    EXPECT_EQ(W.Columns()->Count(), 3);
}

TEST(GridFieldMap, DestroyedFieldOfAnOpenDatasetLeavesTheDefaultColumns) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get(), 2, true);
    W.Attach(DS);
    ASSERT_EQ(W.Columns()->Count(), 3);
    TOrvColumn* Kept = W.Col(0);
    delete DS->FieldByName("NAME"); // the dataset closes to change its record layout
    for (int I = 0; I < W.Columns()->Count(); ++I)
        EXPECT_NE(W.Col(I)->GetFieldName(), "NAME");
    DS->Open();
    ASSERT_EQ(W.Columns()->Count(), 2);
    EXPECT_EQ(W.Col(0)->GetFieldName(), "ID");
    EXPECT_EQ(W.Col(1)->GetFieldName(), "CITY");
    EXPECT_EQ(W.Col(1)->GetField(), DS->FieldByName("CITY"));
    (void)Kept;
}

TEST(GridFieldMap, TwoColumnsOnOneFieldBothLetGo) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get(), 2, true);
    W.Attach(DS);
    TOrvColumn* A = W.Columns()->Add();
    TOrvColumn* B = W.Columns()->Add();
    A->SetFieldName("CITY");
    B->SetFieldName("CITY");
    A->SetFieldName("NAME"); // A lets go of CITY; B must still be told when CITY goes
    ASSERT_EQ(B->GetField(), DS->FieldByName("CITY"));
    delete DS->FieldByName("CITY");
    EXPECT_EQ(B->GetField(), nullptr);
    EXPECT_EQ(A->GetField(), DS->FieldByName("NAME"));
}

} // namespace
