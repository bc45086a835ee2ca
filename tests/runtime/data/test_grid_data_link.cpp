// The data link and the field map: default columns mirroring visible fields, customised columns bound by name,
// persistent versus default fields across close and reopen, frozen columns, coordinates and field access, and the
// refusal of unidirectional datasets.
#include "runtime/columns/ColumnTestSupport.h"

using namespace orv;
using orvtest::GridWorld;
using orvtest::PeopleTable;

namespace {

std::string Names(TOrvDBGridColumns* Cols) {
    std::string S;
    for (int I = 0; I < Cols->Count(); ++I)
        S += Cols->GetColumn(I)->GetFieldName() + ",";
    return S;
}

TEST_F(PeopleTable, DefaultColumnsMirrorVisibleFieldsInOrder) {
    W.Attach(Table);
    W.Grid->LayoutChanged();            // as loading the form does
    EXPECT_EQ(W.Columns()->Count(), 1); // closed, default fields: one empty column
    EXPECT_EQ(W.Col(0)->GetField(), nullptr);
    Table->Open();
    EXPECT_EQ(Names(W.Columns()), "ID,NAME,CITY,NOTE,");
    EXPECT_EQ(W.Grid->GetColCount(), 4 + W.Grid->IndicatorOffset());
    EXPECT_EQ(W.Grid->GetFieldCount(), 4);
    EXPECT_TRUE(W.Grid->DataLink()->CheckConsistency());

    Table->FieldByName("CITY")->SetVisible(false);
    EXPECT_EQ(Names(W.Columns()), "ID,NAME,NOTE,");
    EXPECT_EQ(W.Grid->GetFields(2), Table->FieldByName("NOTE"));
    Table->FieldByName("CITY")->SetVisible(true); // back at its field position
    EXPECT_EQ(Names(W.Columns()), "ID,NAME,CITY,NOTE,");
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(W.Col(I)->GetField(), W.Grid->GetFields(I));
        EXPECT_FALSE(W.Col(I)->GetStored());
    }

    Table->Close();
    EXPECT_EQ(W.Columns()->Count(), 1); // the default fields went with the dataset
    EXPECT_EQ(W.Col(0)->GetField(), nullptr);
    EXPECT_EQ(W.Col(0)->GetFieldName(), "");
}

TEST_F(PeopleTable, PersistentFieldsKeepTheirDefaultColumnsWhileClosed) {
    MakePersistentFields();
    Table->FieldByName("CITY")->SetVisible(false);
    Table->FieldByName("NAME")->SetDisplayLabel("Full name");
    W.Attach(Table);
    W.Grid->LayoutChanged(); // as loading the form does
    EXPECT_EQ(Names(W.Columns()), "ID,NAME,NOTE,");
    EXPECT_EQ(W.Grid->GetColCount(), 3 + W.Grid->IndicatorOffset());
    EXPECT_EQ(W.Col(1)->GetTitle()->GetCaption(), "Full name");
    EXPECT_EQ(W.Columns()->GetState(), csDefault);
    Table->Open();
    Table->Close();
    EXPECT_EQ(Names(W.Columns()), "ID,NAME,NOTE,");
    EXPECT_EQ(W.Col(2)->GetField(), Table->FieldByName("NOTE"));
    EXPECT_TRUE(W.Grid->DataLink()->CheckConsistency());
}

TEST_F(PeopleTable, PersistentFieldsAndCustomisedColumnsSurviveReopening) {
    MakePersistentFields();
    W.Attach(Table);
    TOrvColumn* Note = W.Columns()->Add();
    Note->SetFieldName("NOTE");
    TOrvColumn* Missing = W.Columns()->Add();
    Missing->SetFieldName("NOSUCHFIELD");
    TOrvColumn* Name = W.Columns()->Add();
    Name->SetFieldName("name"); // binding by name ignores case; the column takes the field's own name
    Table->Open();
    EXPECT_EQ(W.Columns()->GetState(), csCustomized);
    EXPECT_EQ(Note->GetField(), Table->FieldByName("NOTE"));
    EXPECT_EQ(Missing->GetField(), nullptr);
    EXPECT_EQ(Name->GetFieldName(), "NAME");
    EXPECT_TRUE(W.Grid->DataLink()->GetSparseMap());
    EXPECT_EQ(W.Grid->DataLink()->GetMappedIndex(1), -1);
    EXPECT_FALSE(W.Grid->ValidFieldIndex(1));
    EXPECT_TRUE(W.Grid->ValidFieldIndex(0));
    EXPECT_FALSE(W.Grid->DataLink()->GetDefaultFields());

    Table->Close();
    EXPECT_EQ(Names(W.Columns()), "NOTE,NOSUCHFIELD,NAME,");
    // Persistent fields exist while closed: a customised column binds on its next read.
    EXPECT_EQ(Note->GetField(), Table->FieldByName("NOTE"));
    Table->Open();
    EXPECT_EQ(Names(W.Columns()), "NOTE,NOSUCHFIELD,NAME,");
    EXPECT_EQ(Name->GetField(), Table->FieldByName("NAME"));
    EXPECT_EQ(W.Grid->GetFieldValue(0), "Note1");
}

TEST_F(PeopleTable, CustomisedColumnsWithDefaultFieldsRebindAfterReopen) {
    Table->Open();
    W.Attach(Table);
    W.Columns()->SetState(csCustomized);
    host::TField* OldCity = Table->FieldByName("CITY");
    EXPECT_EQ(W.Grid->ColumnByName("CITY")->GetField(), OldCity);
    Table->Close(); // default fields are destroyed: the columns let go of them
    for (int I = 0; I < W.Columns()->Count(); ++I)
        EXPECT_EQ(W.Col(I)->GetField(), nullptr);
    EXPECT_EQ(Names(W.Columns()), "ID,NAME,CITY,NOTE,");
    Table->Open();
    EXPECT_EQ(W.Grid->ColumnByName("CITY")->GetField(), Table->FieldByName("CITY"));
}

// Binding is by name only: a customised set survives the table being rebuilt in another column order, with a
// column dropped and one added, while the dataset is closed.
TEST_F(PeopleTable, CustomisedSetBindsByNameWhenTheTableChangesShape) {
    Table->Open();
    W.Attach(Table);
    W.Columns()->SetState(csCustomized);
    W.Grid->ColumnByName("CITY")->SetIndex(0);
    W.Grid->ColumnByName("CITY")->GetTitle()->SetCaption("Town");
    W.Grid->ColumnByName("NAME")->SetWidth(140);
    ASSERT_EQ(Names(W.Columns()), "CITY,ID,NAME,NOTE,");
    Table->Close();

    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Table->GetFileName());
        Db.Open();
        Db.ExecSQL("CREATE TABLE P2 (NAME TEXT, EMAIL TEXT, ID INTEGER PRIMARY KEY, CITY TEXT)");
        Db.ExecSQL("INSERT INTO P2 (NAME, EMAIL, ID, CITY) SELECT NAME, 'e' || ID, ID, CITY FROM PEOPLE");
        Db.ExecSQL("DROP TABLE PEOPLE");
        Db.ExecSQL("ALTER TABLE P2 RENAME TO PEOPLE");
        Db.Close();
    }
    Table->Open();
    EXPECT_EQ(Names(W.Columns()), "CITY,ID,NAME,NOTE,"); // the set and its order are the grid's, not the table's
    EXPECT_EQ(W.Grid->GetColCount(), 4 + W.Grid->IndicatorOffset());
    for (const char* Name : {"CITY", "ID", "NAME"})
        EXPECT_EQ(W.Grid->ColumnByName(Name)->GetField(), Table->FieldByName(Name)) << Name;
    EXPECT_EQ(W.Grid->ColumnByName("NOTE")->GetField(), nullptr); // its field went: kept, unbound
    EXPECT_EQ(W.Grid->DataLink()->GetMappedIndex(3), -1);
    EXPECT_TRUE(W.Grid->DataLink()->CheckConsistency());
    EXPECT_EQ(W.Grid->ColumnByName("CITY")->GetTitle()->GetCaption(), "Town");
    EXPECT_EQ(W.Grid->ColumnByName("NAME")->GetWidth(), 140);
    EXPECT_EQ(W.Grid->GetFieldValue(2), "Name1");
    EXPECT_EQ(W.Grid->GetFieldValue(3), "");
}

TEST_F(PeopleTable, UnidirectionalDatasetsAreRefused) {
    auto* Forward = new host::TMemDataSet(W.Owner.get());
    Forward->GetFieldDefs()->Add("A", host::ftInteger);
    Forward->SetUnidirectional(true);
    auto* ForwardSource = new host::TDataSource(W.Owner.get());
    ForwardSource->SetDataSet(Forward);
    W.Attach(Table);
    try {
        W.Grid->SetDataSource(ForwardSource);
        FAIL() << "a unidirectional source was accepted";
    } catch (const host::EDatabaseError& E) {
        EXPECT_EQ(E.Message(), host::SDataSetUnidirectional);
    }
    EXPECT_EQ(W.Grid->GetDataSource(), W.Source); // the old source stays
    // A source whose dataset becomes unidirectional later is refused when it opens.
    W.Source->SetDataSet(Forward);
    EXPECT_THROW(Forward->Open(), host::EDatabaseError);
}

TEST(GridFieldMap, FrozenColumnsAreLimitedAndKeepSubtrees) {
    GridWorld W;
    W.Attach(orvtest::MakeFlatDataSet(W.Owner.get()));
    W.Grid->SetFixedCols(5);
    EXPECT_EQ(W.Grid->GetFixedCols(), 2); // at least one column keeps scrolling
    EXPECT_EQ(W.Grid->host::TCustomGrid::GetFixedCols(), 2 + W.Grid->IndicatorOffset());

    GridWorld O;
    O.Attach(orvtest::MakeAddrGeoDataSet(O.Owner.get()));
    O.Grid->SetFixedCols(3);              // ID, ADDR, ADDR.STREET: the last frozen column is inside ADDR's subtree
    EXPECT_EQ(O.Grid->GetFixedCols(), 5); // the whole subtree of ADDR freezes
    O.Grid->SetFixedCols(6);
    EXPECT_EQ(O.Grid->GetFixedCols(), 5);

    GridWorld Only; // a single object column and its subtree: freezing it would freeze every column
    auto* DS = new host::TMemDataSet(Only.Owner.get());
    host::TFieldDef* Addr = DS->GetFieldDefs()->Add("ADDR", host::ftADT);
    Addr->GetChildDefs()->Add("STREET", host::ftString, 10);
    Addr->GetChildDefs()->Add("ZIP", host::ftString, 10);
    DS->Open();
    Only.Attach(DS);
    Only.Grid->SetFixedCols(1);
    EXPECT_EQ(Only.Grid->GetFixedCols(), 0);
}

TEST(GridFieldMap, TitleRowsAndIndicatorOffset) {
    GridWorld W;
    W.Attach(orvtest::MakeAddrGeoDataSet(W.Owner.get(), false));
    EXPECT_EQ(W.Grid->TitleOffset(), 1); // without object view every column has one title row
    W.Grid->SetOptions(W.Grid->GetOptions() - dgTitles - dgIndicator);
    EXPECT_EQ(W.Grid->TitleOffset(), 0);
    EXPECT_EQ(W.Grid->IndicatorOffset(), 0);
    EXPECT_EQ(W.Grid->GetColCount(), W.Columns()->Count());
    EXPECT_EQ(W.Grid->DataToRawColumn(2), 2);
    W.Grid->SetOptions(W.Grid->GetOptions() + dgIndicator);
    EXPECT_EQ(W.Grid->DataToRawColumn(2), 3);
    EXPECT_EQ(W.Grid->RawToDataColumn(0), -1);
}

TEST(GridFieldAccess, SelectionAndValuesGoThroughTheColumns) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    W.Attach(DS);
    EXPECT_EQ(W.Grid->GetSelectedIndex(), 0);
    W.Grid->SetSelectedField(DS->FieldByName("CITY"));
    EXPECT_EQ(W.Grid->GetSelectedIndex(), 2);
    EXPECT_EQ(W.Grid->GetSelectedField(), DS->FieldByName("CITY"));
    W.Grid->SetSelectedIndex(1);
    EXPECT_EQ(W.Grid->GetSelectedField(), DS->FieldByName("NAME"));

    std::vector<int> Seen;
    W.Grid->OnColGetText = [&](TOrvColumn* Column, std::string& Text, TTextKind Kind) {
        Seen.push_back(Column->GetIndex());
        if (Kind == tkDisplay) Text = "<" + Text + ">";
    };
    EXPECT_EQ(W.Grid->GetFieldValue(1), "<N1>");
    EXPECT_EQ(Seen, std::vector<int>{1}); // the same column's text hook
    EXPECT_EQ(W.Grid->GetFieldValue(7), "");
    EXPECT_EQ(W.Grid->GetFieldValue(-1), "");
    EXPECT_EQ(W.Grid->GetColField(2), DS->FieldByName("CITY"));
    DS->Close();
    EXPECT_EQ(W.Grid->GetColField(0), nullptr);
}

TEST(GridDataLinkEvents, ModifiedFlagAndReset) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    W.Attach(DS);
    TOrvGridDataLink* Link = W.Grid->DataLink();
    EXPECT_FALSE(Link->IsModified());
    Link->Modified();
    EXPECT_TRUE(Link->IsModified());
    DS->Refresh(); // a data set change drops the grid's pending edit
    EXPECT_FALSE(Link->IsModified());

    DS->Edit();
    Link->Modified();
    DS->FieldByName("NAME")->SetAsString("Changed");
    DS->Post(); // the link is asked for its data before the post
    EXPECT_FALSE(Link->IsModified());
    EXPECT_FALSE(Link->InUpdate());
    EXPECT_EQ(DS->FieldByName("NAME")->GetAsString(), "Changed");

    DS->Edit();
    ASSERT_EQ(DS->GetState(), host::dsEdit);
    Link->Reset(); // nothing pending in the grid: the dataset's edit is cancelled
    EXPECT_EQ(DS->GetState(), host::dsBrowse);
}

TEST(GridDataLinkMap, LookupsOutsideTheMap) {
    GridWorld W;
    TOrvGridDataLink* Link = W.Grid->DataLink();
    EXPECT_EQ(Link->GetMappedIndex(0), -1);
    EXPECT_EQ(Link->GetFields(-1), nullptr);
    EXPECT_TRUE(Link->GetDefaultFields()); // no dataset
    EXPECT_FALSE(Link->IsAggRow(0));
    W.Attach(orvtest::MakeFlatDataSet(W.Owner.get()));
    EXPECT_EQ(Link->MapCount(), 3);
    EXPECT_EQ(Link->GetMappedIndex(3), -1);
    EXPECT_EQ(Link->GetFields(3), nullptr);
    Link->SetSparseMap(false);
    EXPECT_THROW(Link->AddMapping("NOPE"), host::EDatabaseError); // default columns need every field
    Link->SetSparseMap(true);
    EXPECT_TRUE(Link->AddMapping("NOPE"));
    EXPECT_EQ(Link->GetMappedIndex(3), -1);
    EXPECT_TRUE(Link->CheckConsistency());
    Link->ClearMapping();
    EXPECT_EQ(Link->MapCount(), 0);
}

} // namespace
