// The OrderFields text in and out, OnOrderChanged exactly when the text changes, the marker setters under the
// marker options, the stored text of a grid without columns, and the order through a form stream.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SortFixture.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "host/classes/TypInfo.h"

using namespace orv;
using orvtest::SortTest;

TEST_F(SortTest, OrderTextIsReadIntoMarkersAndWrittenBackNormalized) {
    struct Case {
        const char* In;
        const char* Out;
        const char* Indexes; // ID NAME CITY AMOUNT
    };
    const Case Cases[] = {
        {" name desc , city asc,Other, ID ", "NAME DESC,CITY,ID", "6 3 4 -1"}, // Other names no column
        {"", "", "-1 -1 -1 -1"},
        {"city,CITY desc", "CITY", "-1 -1 2 -1"},                // a repeat keeps its first place and direction
        {"AMOUNT Desc nulls last", "AMOUNT DESC", "-1 -1 -1 3"}, // text after the suffix is ignored
        {",,NAME,", "NAME", "-1 2 -1 -1"},
        {"\"name\" desc,\"CITY\"", "NAME DESC,CITY", "-1 3 4 -1"}, // quoted names are read too
        {"\"NAME,CITY", "", "-1 -1 -1 -1"}, // an open quote runs to the end: one name, matching no column
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.In);
        Grid->SetOrderFields(C.In);
        EXPECT_EQ(Grid->GetOrderFields(), C.Out);
        EXPECT_EQ(MarkerIndexes(), C.Indexes);
    }
    // With dgMarkerAutoSwitch only the first item counts, with a plain arrow.
    Grid->SetOptions(Grid->GetOptions() + dgMarkerAutoSwitch);
    Grid->SetOrderFields("CITY DESC,NAME");
    EXPECT_EQ(Grid->GetOrderFields(), "CITY DESC");
    EXPECT_EQ(MarkerIndexes(), "-1 -1 1 -1");
}

// Field names that are no plain identifiers: written double-quoted with inner quotes doubled, read either way.
class OddNames : public SortTest {
protected:
    void SetUp() override {
        SortTest::SetUp();
        Data->Close();
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Clear();
        Defs->Add("Last Name", host::ftString, 20);
        Defs->Add("Say \"Hi\"", host::ftString, 20);
        Defs->Add("a,b DESC", host::ftString, 20);
        Defs->Add("plain_1", host::ftInteger);
        Data->CreateDataSet();
    }
};

TEST_F(OddNames, AreQuotedSafelyInTheOrderText) {
    const std::string Quoted = R"("Last Name" DESC,"Say ""Hi""","a,b DESC" DESC,plain_1)";
    Grid->SetOrderFields(Quoted);
    EXPECT_EQ(Grid->GetOrderFields(), Quoted);
    EXPECT_EQ(MarkerIndexes(), "3 4 7 8");
    Grid->SetOrderFields("last name desc");
    EXPECT_EQ(Grid->GetOrderFields(), R"("Last Name" DESC)");
}

TEST_F(SortTest, OnOrderChangedFiresOncePerChangedTextAndNeverForTheSameText) {
    struct Step {
        const char* What;
        std::function<void()> Do;
        std::vector<std::string> Fired; // the texts OnOrderChanged saw
    };
    TOrvColumnTitle* Name = Col("NAME")->GetTitle();
    TOrvColumnTitle* City = Col("CITY")->GetTitle();
    const std::vector<Step> Steps = {
        {"set a text", [&] { Grid->SetOrderFields("NAME DESC,CITY"); }, {"NAME DESC,CITY"}},
        {"the same order in other words", [&] { Grid->SetOrderFields(" name  DESC , city ASC"); }, {}},
        {"a marker setter", [&] { City->SetMarker(tmDescend); }, {"NAME DESC,CITY DESC"}},
        {"a bracket of several changes",
         [&] {
             Grid->BeginOrderUpdate();
             Name->SetMarker(tmAscend);
             City->SetMarker(tmNone);
             Col("ID")->GetTitle()->SetMarker(tmAscend);
             Grid->EndOrderUpdate();
         },
         {"NAME,ID"}},
        {"a bracket that ends where it began",
         [&] {
             Grid->BeginOrderUpdate();
             Name->SetMarker(tmDescend);
             Name->SetMarker(tmAscend);
             Grid->EndOrderUpdate();
         },
         {}},
        {"an extra EndOrderUpdate", [&] { Grid->EndOrderUpdate(); }, {}},
        {"auto-switch drops the secondary column",
         [&] { Grid->SetOptions(Grid->GetOptions() + dgMarkerAutoSwitch); },
         {"NAME"}},
        {"ascend-only turns a descending marker",
         [&] {
             Grid->SetOptions(Grid->GetOptions() - dgMarkerAutoSwitch);
             Name->SetMarker(tmDescend);
             Changes.clear();
             Grid->SetOptions(Grid->GetOptions() + dgMarkerAscendOnly);
         },
         {"NAME"}},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        Changes.clear();
        S.Do();
        EXPECT_EQ(Changes, S.Fired);
    }
}

TEST_F(SortTest, MarkerSettersRenumberAndMoveColumnsInTheOrder) {
    TOrvColumnTitle* Id = Col("ID")->GetTitle();
    TOrvColumnTitle* Name = Col("NAME")->GetTitle();
    TOrvColumnTitle* City = Col("CITY")->GetTitle();
    TOrvColumnTitle* Amount = Col("AMOUNT")->GetTitle();
    struct Case {
        const char* What;
        TOrvDBGridOptions Add;
        std::function<void()> Do;
        const char* Order;
        const char* Indexes; // ID NAME CITY AMOUNT
    };
    const Case Cases[] = {
        {"the middle column leaves, the rest renumber", {}, [&] { Name->SetMarker(tmNone); }, "ID,CITY", "2 -1 4 -1"},
        {"OrderIndex 1 moves a column first", {}, [&] { City->SetOrderIndex(1); }, "CITY,ID,NAME", "4 6 2 -1"},
        {"OrderIndex 0 does the same", {}, [&] { City->SetOrderIndex(0); }, "CITY,ID,NAME", "4 6 2 -1"},
        {"OrderIndex beyond the end appends", {}, [&] { Amount->SetOrderIndex(7); }, "ID,NAME,CITY,AMOUNT", "2 4 6 8"},
        {"OrderIndex -1 takes the column out", {}, [&] { Id->SetOrderIndex(-1); }, "NAME,CITY", "-1 2 4 -1"},
        {"MarkerIndex is renumbered from the position",
         {},
         [&] { Amount->SetMarkerIndex(17); },
         "ID,NAME,CITY,AMOUNT DESC",
         "2 4 6 9"},
        {"ascend-only: Marker tmDescend gives tmAscend",
         {dgMarkerAscendOnly},
         [&] { Amount->SetMarker(tmDescend); },
         "ID,NAME,CITY,AMOUNT",
         "2 4 6 8"},
        {"ascend-only: an odd MarkerIndex is made even",
         {dgMarkerAscendOnly},
         [&] { Amount->SetMarkerIndex(5); },
         "ID,NAME,CITY,AMOUNT",
         "2 4 6 8"},
        {"auto-switch: a new marker clears the others",
         {dgMarkerAutoSwitch},
         [&] { Amount->SetMarker(tmDescend); },
         "AMOUNT DESC",
         "-1 -1 -1 1"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetOptions(OrvDBGridDefaultOptions);
        Grid->SetOrderFields("ID,NAME,CITY");
        Grid->SetOptions(OrvDBGridDefaultOptions + C.Add);
        C.Do();
        EXPECT_EQ(Grid->GetOrderFields(), C.Order);
        EXPECT_EQ(MarkerIndexes(), C.Indexes);
    }
}

TEST_F(SortTest, WithoutTheNumberingOptionsMarkerIndexIsKeptAsGiven) {
    Grid->SetOptions(Grid->GetOptions() - dgMarkerAutoToggle);
    TOrvColumnTitle* City = Col("CITY")->GetTitle();
    City->SetMarkerIndex(5);
    EXPECT_EQ(City->GetMarker(), tmDescend);
    EXPECT_EQ(City->GetOrderIndex(), 2);
    City->SetMarker(tmAscend); // the direction bit follows, the number stays
    EXPECT_EQ(City->GetMarkerIndex(), 4);
    Grid->SetOptions(Grid->GetOptions() + dgMarkerAscendOnly);
    City->SetMarkerIndex(7);
    EXPECT_EQ(City->GetMarkerIndex(), 6);
    EXPECT_EQ(Grid->GetOrderFields(), "CITY");
    City->SetOrderIndex(std::numeric_limits<int>::max()); // the largest even index, no overflow
    EXPECT_EQ(City->GetMarkerIndex(), std::numeric_limits<int>::max() - 1);
    // Turning the numbering on renumbers the marked columns by their order.
    Grid->SetOptions(Grid->GetOptions() - dgMarkerAscendOnly + dgMarkerAutoToggle);
    EXPECT_EQ(City->GetMarkerIndex(), 2);
}

TEST_F(SortTest, TheOrderFollowsColumnObjects) {
    Grid->GetColumns()->SetState(csCustomized);
    Grid->SetOrderFields("CITY DESC,NAME");
    Col("NAME")->SetIndex(0); // moving a column keeps its sort place
    EXPECT_EQ(Grid->GetOrderFields(), "CITY DESC,NAME");
    Col("CITY")->SetFieldName("AMOUNT"); // the text shows the current field names
    EXPECT_EQ(Grid->GetOrderFields(), "AMOUNT DESC,NAME");
    Col("AMOUNT")->GetTitle()->RestoreDefaults(); // takes the column out, the rest renumber
    EXPECT_EQ(Grid->GetOrderFields(), "NAME");
    EXPECT_EQ(Col("NAME")->GetTitle()->GetMarkerIndex(), 2);
    Col("AMOUNT")->GetTitle()->SetMarker(tmAscend);
    delete Grid->FindColumn("NAME"); // a destroyed column leaves the order
    EXPECT_EQ(Grid->GetOrderFields(), "AMOUNT");
}

TEST_F(SortTest, BadMarkersAndColumnsOutsideAGridChangeNothing) {
    Grid->SetOrderFields("NAME");
    Changes.clear();
    TOrvColumnTitle* City = Col("CITY")->GetTitle();
    EXPECT_THROW(City->SetMarker(static_cast<TMarker>(3)), host::EInvalidArgument);
    EXPECT_EQ(City->GetMarker(), tmNone);
    EXPECT_EQ(Grid->GetOrderFields(), "NAME");
    EXPECT_TRUE(Changes.empty());

    TOrvDBGridColumns Loose(nullptr, Grid->GetColumns()->ItemClass());
    TOrvColumnTitle* T = Loose.Add()->GetTitle();
    T->SetMarker(tmAscend);
    T->SetMarkerIndex(3);
    T->SetOrderIndex(2);
    T->ToggleMarker(true);
    EXPECT_EQ(T->GetMarker(), tmNone);
    EXPECT_EQ(T->GetMarkerIndex(), -1);
    EXPECT_EQ(Loose.OrderList()->Count(), 0);
}

// A grid with default columns and a closed dataset keeps the text itself; opening gives it to the new columns.
class UnboundSort : public orvtest::GridTest {};

TEST_F(UnboundSort, TheStoredTextReachesTheColumnsWhenTheDataSetOpens) {
    std::vector<std::string> Changes;
    Grid->OnOrderChanged = [&](host::TObject*) { Changes.push_back(Grid->GetOrderFields()); };
    Grid->SetOrderFields("  name   desc ");
    EXPECT_EQ(Grid->GetOrderFields(), "  name   desc ") << "kept as given while there are no columns";
    EXPECT_EQ(Changes, std::vector<std::string>{"  name   desc "});
    Changes.clear();

    Bind(3);
    EXPECT_EQ(Grid->GetOrderFields(), "NAME DESC");
    EXPECT_EQ(Grid->FindColumn("NAME")->GetTitle()->GetMarkerIndex(), 3);
    EXPECT_TRUE(Changes.empty()) << "the stored order reaches new columns silently";

    Grid->FindColumn("CITY")->GetTitle()->ToggleMarker(false);
    EXPECT_EQ(Changes, std::vector<std::string>{"NAME DESC,CITY"});
    // Closing and reopening the dataset keeps the order on the new default columns.
    Data->Close();
    EXPECT_EQ(Grid->GetOrderFields(), "NAME DESC,CITY");
    Data->Open();
    EXPECT_EQ(Grid->GetOrderFields(), "NAME DESC,CITY");
    EXPECT_EQ(Grid->FindColumn("CITY")->GetTitle()->GetMarkerIndex(), 4);
    EXPECT_EQ(Changes.size(), 1u);
}

// ---- the order through a form stream ----

namespace {

class TStreamOwner : public host::TComponent {
public:
    HOST_CLASS_NAME(TStreamOwner)
    explicit TStreamOwner(host::TComponent* AOwner) : host::TComponent(AOwner) {}
    void GetChildren(const std::function<void(host::TComponent*)>& Proc, host::TComponent* Root) override {
        (void)Root;
        for (int I = 0; I < ComponentCount(); ++I)
            Proc(Components(I));
    }
};

// A grid that notes every OrderChanged, also those that would come while it is read from a stream.
int OrderChangedCalls = 0;
class TNotingGrid : public TOrvDBGrid {
public:
    HOST_CLASS_NAME(TNotingGrid)
    explicit TNotingGrid(host::TComponent* AOwner) : TOrvDBGrid(AOwner) {}
    void OrderChanged() override {
        ++OrderChangedCalls;
        TOrvDBGrid::OrderChanged();
    }
};

} // namespace

HOST_REGISTER_CLASS(TStreamOwner, TComponent)
HOST_REGISTER_CLASS(TNotingGrid, TOrvDBGrid)

TEST(SortFormStream, LoadingRestoresTheOrderWithoutOnOrderChanged) {
    // With the numbering options the text rebuilds the markers; without them the stored markers stay and the text
    // only restores their sequence, also past a name that matches no column.
    for (const TOrvDBGridOptions Options : {OrvDBGridDefaultOptions, OrvDBGridDefaultOptions - dgMarkerAutoToggle}) {
        SCOPED_TRACE(Options.Contains(dgMarkerAutoToggle) ? "numbered" : "stored markers");
        TStreamOwner Owner(nullptr);
        Owner.SetName("Form1");
        auto* Grid = new TNotingGrid(&Owner);
        Grid->SetName("Grid1");
        Grid->SetOptions(Options);
        for (const char* Name : {"NAME", "CITY", "ID"})
            Grid->GetColumns()->Add()->SetFieldName(Name);
        Grid->SetOrderFields("CITY DESC,ID,NAME");
        ASSERT_EQ(Grid->GetOrderFields(), "CITY DESC,ID,NAME");

        host::TMemoryStream Binary, Text, Edited, Back;
        host::TWriter(&Binary).WriteRootComponent(&Owner);
        Binary.SetPosition(0);
        host::ObjectBinaryToText(&Binary, &Text);
        std::string Form(reinterpret_cast<const char*>(Text.Memory()), static_cast<size_t>(Text.GetSize()));
        const std::string Stored = "OrderFields = 'CITY DESC,ID,NAME'";
        ASSERT_NE(Form.find(Stored), std::string::npos) << Form;
        Form.replace(Form.find(Stored), Stored.size(), "OrderFields = 'GONE,CITY DESC,ID,NAME'");
        Edited.Write(Form.data(), static_cast<int64_t>(Form.size()));
        Edited.SetPosition(0);
        host::ObjectTextToBinary(&Edited, &Back);

        OrderChangedCalls = 0;
        TStreamOwner Loaded(nullptr);
        Back.SetPosition(0);
        host::TReader(&Back).ReadRootComponent(&Loaded);
        auto* L = dynamic_cast<TNotingGrid*>(Loaded.FindComponent("Grid1"));
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(L->GetOrderFields(), "CITY DESC,ID,NAME");
        EXPECT_EQ(L->FindColumn("CITY")->GetTitle()->GetMarkerIndex(), 3);
        EXPECT_EQ(L->FindColumn("ID")->GetTitle()->GetMarkerIndex(), 4);
        EXPECT_EQ(L->FindColumn("NAME")->GetTitle()->GetMarkerIndex(), 6);
        EXPECT_EQ(OrderChangedCalls, 0);
    }
}
