// Grids tied by MasterGrid into a ring: how joining and leaving relink the ring, what travels around it (widths,
// visibility, moves, the horizontal scroll, frozen columns and the indicator width), the refused cycle, and grids
// freed while in a ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "host/db/SQLite.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;

namespace {

using Strings = std::vector<std::string>;

Strings Names(TOrvCustomDBGrid* G) {
    Strings S;
    for (int I = 0; I < G->GetColumns()->Count(); ++I)
        S.push_back(G->GetColumns()->GetColumn(I)->GetFieldName());
    return S;
}

std::vector<int> Widths(TOrvCustomDBGrid* G, int Count) {
    std::vector<int> W;
    for (int I = 0; I < Count; ++I)
        W.push_back(G->GetColumns()->GetColumn(I)->GetWidth());
    return W;
}

host::TPoint Middle(const host::TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// Three grids one under the other: A and B over people in memory (ID, NAME, CITY, AMOUNT), C over a SQLite
// query of three columns (id, name, amount).
class RingTest : public ::testing::Test {
protected:
    RingTest() : Form(300, 390) {
        orvtest::FillPeople(People, 30);
        PeopleSource->SetDataSet(People);
        Query->SetFileName(orvtest::MakeSQLiteFile(orvtest::TempDir() + "/ring.db", 30));
        Query->SetSQLText("SELECT id, name, amount FROM items");
        QuerySource->SetDataSet(Query);
        Query->Open();
        A = Grid("A", 0, PeopleSource);
        B = Grid("B", 130, PeopleSource);
        C = Grid("C", 260, QuerySource);
    }
    TOrvDBGrid* Grid(const char* Name, int Top, host::TDataSource* Source) {
        auto* G = Form.Add<TOrvDBGrid>(0, Top, 300, 130);
        G->SetName(Name);
        G->SetDataSource(Source);
        return G;
    }
    void ExpectRing(std::initializer_list<TOrvCustomDBGrid*> Ring) {
        const std::vector<TOrvCustomDBGrid*> R(Ring);
        for (size_t I = 0; I < R.size(); ++I) {
            EXPECT_EQ(R[I]->GetManageGrid(), R.size() > 1 ? R[(I + 1) % R.size()] : nullptr) << R[I]->GetName();
            EXPECT_EQ(R[I]->GetMasterGrid(), I > 0 ? R[I - 1] : nullptr) << R[I]->GetName();
        }
    }
    void DragTitle(TOrvCustomDBGrid* G, int FromData, int ToData) {
        const host::TPoint P = Middle(G->CellRect(G->DataToRawColumn(FromData), 0));
        const host::TPoint Q = Middle(G->CellRect(G->DataToRawColumn(ToData), 0));
        orvtest::AdvanceTime(1000);
        orvtest::Drag(G, P.X, P.Y, Q.X, Q.Y, 6);
    }

    orvtest::TestForm Form;
    host::TMemDataSet* People = new host::TMemDataSet(Form.Form());
    host::TDataSource* PeopleSource = new host::TDataSource(Form.Form());
    host::TSQLiteQuery* Query = new host::TSQLiteQuery(Form.Form());
    host::TDataSource* QuerySource = new host::TDataSource(Form.Form());
    TOrvDBGrid* A = nullptr;
    TOrvDBGrid* B = nullptr;
    TOrvDBGrid* C = nullptr;
};

} // namespace

TEST_F(RingTest, JoiningAndLeavingRelinkTheRing) {
    ASSERT_EQ(B->GetColumns()->GetState(), csDefault);
    B->SetMasterGrid(A);
    ExpectRing({A, B});
    EXPECT_EQ(A->GetColumns()->GetState(), csCustomized);
    EXPECT_EQ(B->GetColumns()->GetState(), csCustomized);
    // A cycle is refused and changes nothing.
    EXPECT_THROW(A->SetMasterGrid(B), host::Exception);
    EXPECT_THROW(A->SetMasterGrid(A), host::Exception);
    ExpectRing({A, B});
    // C goes in right after A; B now follows C.
    C->SetMasterGrid(A);
    ExpectRing({A, C, B});
    // C leaves with B behind it.
    C->SetMasterGrid(nullptr);
    ExpectRing({A});
    ExpectRing({C, B});
    // A chain joins as a whole: C and B go in after A.
    C->SetMasterGrid(A);
    ExpectRing({A, C, B});
    B->SetMasterGrid(nullptr);
    ExpectRing({A, C});
    ExpectRing({B});
}

TEST_F(RingTest, AChangeInAnyGridTravelsOnceAroundTheRing) {
    B->SetMasterGrid(A);
    C->SetMasterGrid(B);
    ExpectRing({A, B, C});
    std::vector<std::string> Scrolled;
    for (TOrvDBGrid* G : {A, B, C})
        G->OnColumnScroll = [&, G](host::TObject*, int Left) { Scrolled.push_back(G->GetName() + std::to_string(Left)); };

    for (int I = 0; I < 4; ++I)
        A->GetColumns()->GetColumn(I)->SetWidth(70);
    EXPECT_EQ(Widths(C, 3), (std::vector<int>{70, 70, 70}));

    // A width sized by mouse in the middle grid.
    const host::TRect Name = B->CellRect(B->DataToRawColumn(1), 0);
    orvtest::Drag(B, Name.Right, (Name.Top + Name.Bottom) / 2, Name.Right + 25, (Name.Top + Name.Bottom) / 2, 4);
    const int W = B->GetColumns()->GetColumn(1)->GetWidth();
    EXPECT_EQ(A->GetColumns()->GetColumn(1)->GetWidth(), W);
    EXPECT_EQ(C->GetColumns()->GetColumn(1)->GetWidth(), W);
    EXPECT_EQ(Widths(A, 3), Widths(B, 3));
    EXPECT_EQ(Widths(A, 3), Widths(C, 3));
    EXPECT_GT(W, 70);
    C->GetColumns()->GetColumn(1)->SetWidth(70);
    EXPECT_EQ(A->GetColumns()->GetColumn(1)->GetWidth(), 70);

    // Visibility from the last grid.
    C->GetColumns()->GetColumn(2)->SetVisible(false);
    EXPECT_FALSE(A->GetColumns()->GetColumn(2)->GetVisible());
    EXPECT_FALSE(B->GetColumns()->GetColumn(2)->GetVisible());
    C->GetColumns()->GetColumn(2)->SetVisible(true);
    EXPECT_TRUE(A->GetColumns()->GetColumn(2)->GetVisible());

    // Frozen columns and the indicator width go around as well.
    A->SetFixedCols(1);
    A->SetIndicatorWidth(20);
    for (TOrvDBGrid* G : {B, C}) {
        EXPECT_EQ(G->GetFixedCols(), 1) << G->GetName();
        EXPECT_EQ(G->GetIndicatorWidth(), 20) << G->GetName();
    }
    A->SetFixedCols(0);
    A->SetLeftCol(1); // frozen, the first column had scrolled out of view
    EXPECT_EQ(C->GetLeftCol(), 1);

    // A move by mouse in A: C with three columns follows a move within them.
    DragTitle(A, 2, 0);
    EXPECT_EQ(Names(A), (Strings{"CITY", "ID", "NAME", "AMOUNT"}));
    EXPECT_EQ(Names(B), Names(A));
    EXPECT_EQ(Names(C), (Strings{"amount", "id", "name"}));
    // A move beyond C's columns leaves C alone.
    DragTitle(A, 3, 0);
    EXPECT_EQ(Names(B), (Strings{"AMOUNT", "CITY", "ID", "NAME"}));
    EXPECT_EQ(Names(C), (Strings{"amount", "id", "name"}));
    // A veto in one grid stops nothing elsewhere but its own columns.
    B->OnColumnMoving = [](host::TObject*, int, int, bool& Accept) { Accept = false; };
    DragTitle(A, 1, 0);
    EXPECT_EQ(Names(A), (Strings{"CITY", "AMOUNT", "ID", "NAME"}));
    EXPECT_EQ(Names(B), (Strings{"AMOUNT", "CITY", "ID", "NAME"}));
    for (TOrvDBGrid* G : {A, B, C})
        for (int I = 0; I < G->GetColumns()->Count(); ++I)
            EXPECT_EQ(G->GetColWidths(G->DataToRawColumn(I)), G->GetColumns()->GetColumn(I)->GetWidth());

    // The horizontal scroll of B reaches C and A, also C whose three columns would all fit: a footer grid keeps
    // its columns under those of the grid it follows. Each grid reports its own change once.
    Scrolled.clear();
    B->Perform(host::WM_HSCROLL, host::SB_LINERIGHT, 0);
    EXPECT_EQ(B->GetLeftCol(), 2);
    EXPECT_EQ(A->GetLeftCol(), 2);
    EXPECT_EQ(C->GetLeftCol(), 2);
    std::sort(Scrolled.begin(), Scrolled.end());
    EXPECT_EQ(Scrolled, (Strings{"A1", "B1", "C1"}));
}

TEST_F(RingTest, FreeingAGridOfTheRingLeavesNoReferenceToIt) {
    B->SetMasterGrid(A);
    C->SetMasterGrid(A);
    ExpectRing({A, C, B});
    delete C;
    ExpectRing({A});
    ExpectRing({B});
    // Freeing the head: its follower leaves with it.
    B->SetMasterGrid(A);
    delete A;
    ExpectRing({B});
    B->GetColumns()->GetColumn(0)->SetWidth(77); // nothing to pass on to
    EXPECT_EQ(B->GetColumns()->GetColumn(0)->GetWidth(), 77);
}

// -- Loading a form ----------------------------------------------------------------------------------------------

namespace {

class TRingOwner : public host::TComponent {
public:
    HOST_CLASS_NAME(TRingOwner)
    explicit TRingOwner(host::TComponent* AOwner) : host::TComponent(AOwner) {}
    void GetChildren(const std::function<void(host::TComponent*)>& Proc, host::TComponent* Root) override {
        (void)Root;
        for (int I = 0; I < ComponentCount(); ++I)
            Proc(Components(I));
    }
};

HOST_REGISTER_CLASS(TRingOwner, TComponent)

} // namespace

TEST(RingStream, ACycleInAFormIsDroppedWhileItLoads) {
    const std::string Text = "object Form1: TRingOwner\n"
                             "  object Grid1: TOrvDBGrid\n"
                             "    MasterGrid = Grid2\n"
                             "  end\n"
                             "  object Grid2: TOrvDBGrid\n"
                             "    MasterGrid = Grid1\n"
                             "  end\n"
                             "end\n";
    host::TMemoryStream Source, Binary;
    Source.Write(Text.data(), static_cast<int>(Text.size()));
    Source.SetPosition(0);
    host::ObjectTextToBinary(&Source, &Binary);
    Binary.SetPosition(0);
    TRingOwner Owner(nullptr);
    EXPECT_NO_THROW(host::TReader(&Binary).ReadRootComponent(&Owner));
    auto* G1 = dynamic_cast<TOrvDBGrid*>(Owner.FindComponent("Grid1"));
    auto* G2 = dynamic_cast<TOrvDBGrid*>(Owner.FindComponent("Grid2"));
    ASSERT_TRUE(G1 && G2);
    // One of the two links closes the cycle and is dropped; the other stands.
    EXPECT_TRUE((G1->GetMasterGrid() == G2) != (G2->GetMasterGrid() == G1));
    EXPECT_EQ(G1->GetManageGrid(), G2);
    EXPECT_EQ(G2->GetManageGrid(), G1);
}
