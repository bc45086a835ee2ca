// The column stream: column files saved and loaded through TColumnsWrapper, a file written by hand from the
// format's rules, and bad files that must leave the column set as it was.
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "runtime/columns/ColumnTestSupport.h"

using namespace orv;
using orvtest::GridWorld;
using orvtest::TempDir;

namespace {

// The value codes of the binary component stream, written out here rather than taken from the host, so that a
// wrong code in the host's own table shows as a failure.
enum Code : uint8_t {
    kEnd = 0x00, // end of a property list, of a string list, of a collection item or of the collection
    kList = 0x01,
    kInt8 = 0x02,
    kInt16 = 0x03,
    kString = 0x06,
    kIdent = 0x07,
    kFalse = 0x08,
    kTrue = 0x09,
    kSet = 0x0B,
    kCollection = 0x0E,
};

// Builds a binary component stream byte by byte, as the format's rules spell it.
struct Bytes {
    std::vector<uint8_t> B;
    Bytes& Raw(std::initializer_list<uint8_t> V) {
        B.insert(B.end(), V);
        return *this;
    }
    Bytes& Str(const std::string& S) { // short string: length byte, then the bytes
        B.push_back(static_cast<uint8_t>(S.size()));
        B.insert(B.end(), S.begin(), S.end());
        return *this;
    }
    Bytes& Header(const std::string& ClassName) { return Raw({'T', 'P', 'F', '0'}).Str(ClassName).Str(""); }
    Bytes& Prop(const std::string& Name) { return Str(Name); }
    Bytes& String(const std::string& S) { return Raw({kString}).Str(S); }
    Bytes& Ident(const std::string& S) { return Raw({kIdent}).Str(S); }
    Bytes& Int16(int16_t V) { // little-endian
        return Raw({kInt16, static_cast<uint8_t>(V & 0xFF), static_cast<uint8_t>((V >> 8) & 0xFF)});
    }
    Bytes& Int8(int8_t V) { return Raw({kInt8, static_cast<uint8_t>(V)}); }
    void SaveTo(const std::string& Path) const {
        std::ofstream Out(Path, std::ios::binary);
        Out.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
    }
};

std::vector<uint8_t> ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// What a column set looks like, for before/after comparisons.
std::string Describe(TOrvDBGridColumns* Cols) {
    std::string S;
    for (int I = 0; I < Cols->Count(); ++I) {
        TOrvColumn* C = Cols->GetColumn(I);
        S += C->GetFieldName() + ":" + std::to_string(C->GetTrueWidth()) + ":" + (C->GetOwnVisible() ? "v" : "h") +
             ":" + C->GetTitle()->GetCaption() + ":" + std::to_string(C->GetTitle()->GetMarkerIndex()) + ";";
    }
    return S;
}

// The people table open and bound.
struct SqliteGrid : orvtest::PeopleTable {
    void SetUp() override {
        PeopleTable::SetUp();
        Table->Open();
        W.Attach(Table);
    }
};

TEST_F(SqliteGrid, SavedDefaultColumnsLoadBackAsTheSameCustomisedSet) {
    ASSERT_EQ(W.Columns()->GetState(), csDefault);
    ASSERT_EQ(W.Columns()->Count(), 4);
    W.Col(2)->SetWidth(140); // a default column: the width reaches the field's display width
    const std::string Before = Describe(W.Columns());
    const std::string Path = Dir.File("cols.bin");
    W.Columns()->SaveToFile(Path);
    const std::vector<uint8_t> File = ReadFile(Path);
    ASSERT_GE(File.size(), 4u);
    EXPECT_EQ(std::memcmp(File.data(), "TPF0", 4), 0);

    W.Columns()->LoadFromFile(Path);
    EXPECT_EQ(W.Columns()->GetState(), csCustomized);
    EXPECT_EQ(Describe(W.Columns()), Before);
    for (int I = 0; I < W.Columns()->Count(); ++I)
        EXPECT_NE(W.Col(I)->GetField(), nullptr);

    // A second grid on another source reads the same file into its own columns.
    GridWorld Other;
    Other.Attach(Table);
    Other.Columns()->LoadFromFile(Path);
    EXPECT_EQ(Describe(Other.Columns()), Before);
}

TEST_F(SqliteGrid, CustomisedSetKeepsHiddenWidthsCaptionsAndOrder) {
    W.Columns()->SetState(csCustomized);
    W.Grid->ColumnByName("NAME")->SetWidth(111);
    W.Grid->ColumnByName("NAME")->SetVisible(false);
    W.Grid->ColumnByName("CITY")->GetTitle()->SetCaption("Town");
    W.Grid->ColumnByName("CITY")->GetTitle()->SetMarker(tmDescend);
    W.Grid->ColumnByName("NOTE")->SetIndex(0);
    const std::string Order = W.Grid->GetOrderFields();
    const std::string Before = Describe(W.Columns());
    const std::string Path = Dir.File("custom.bin");
    W.Columns()->SaveToFile(Path);

    W.Columns()->SetState(csDefault);
    W.Columns()->LoadFromFile(Path);
    EXPECT_EQ(Describe(W.Columns()), Before);
    EXPECT_EQ(W.Grid->ColumnByName("NAME")->GetTrueWidth(), 111); // hidden, still sized
    EXPECT_EQ(W.Grid->GetOrderFields(), Order);
    EXPECT_EQ(W.Columns()->OrderList()->Count(), 1);
    EXPECT_EQ(W.Columns()->OrderList()->Get(0), W.Grid->ColumnByName("CITY"));
}

TEST_F(SqliteGrid, AnEmptySetLoadsAsDefaultColumns) {
    W.Columns()->SetState(csCustomized);
    delete W.Grid->ColumnByName("CITY");
    ASSERT_EQ(W.Columns()->Count(), 3);
    host::TMemoryStream Empty;
    TOrvDBGridColumns(nullptr, host::CollectionItemFactory<TOrvColumn>).SaveToStream(&Empty);
    Empty.SetPosition(0);
    W.Columns()->LoadFromStream(&Empty);
    EXPECT_EQ(W.Columns()->GetState(), csDefault);
    ASSERT_EQ(W.Columns()->Count(), 4); // the next layout mirrors the fields again
    EXPECT_EQ(W.Col(2)->GetField(), Table->FieldByName("CITY"));
}

TEST_F(SqliteGrid, HandWrittenFileLoads) {
    Bytes F;
    F.Header("TColumnsWrapper");
    F.Prop("Columns").Raw({kCollection});
    // item 1
    F.Raw({kList});
    F.Prop("Color").Ident("clRed");
    F.Prop("Expanded").Raw({kFalse});
    F.Prop("FieldName").String("CITY");
    F.Prop("ListOptions").Raw({kSet}).Str("loAutoDropDown").Str("");
    F.Prop("PickList.Strings").Raw({kList}).String("C0").String("C1").Raw({kEnd});
    F.Prop("Title.Caption").String("Town");
    F.Prop("Title.Font.Height").Int8(-13);
    F.Prop("Visible").Raw({kTrue});
    F.Prop("Width").Int16(150);
    F.Raw({kEnd});
    // item 2
    F.Raw({kList});
    F.Prop("FieldName").String("GONE"); // no such field: loaded all the same, unbound
    F.Prop("Visible").Raw({kFalse});
    F.Raw({kEnd});
    F.Raw({kEnd}); // end of the collection
    F.Prop("OrderFields").String("CITY DESC");
    F.Raw({kEnd, kEnd}); // end of the properties and of the child list
    const std::string Path = Dir.File("hand.bin");
    F.SaveTo(Path);

    W.Columns()->LoadFromFile(Path);
    ASSERT_EQ(W.Columns()->Count(), 2);
    TOrvColumn* City = W.Col(0);
    EXPECT_EQ(City->GetFieldName(), "CITY");
    EXPECT_EQ(City->GetColor(), host::clRed);
    EXPECT_EQ(City->GetListOptions(), TOrvListOptions{loAutoDropDown});
    EXPECT_EQ(City->GetPickList()->GetText(), "C0\nC1\n");
    EXPECT_EQ(City->GetTitle()->GetCaption(), "Town");
    EXPECT_EQ(City->GetTitle()->GetFont()->GetHeight(), -13);
    EXPECT_TRUE(City->GetAssignedValues().Contains(cvTitleFont));
    EXPECT_EQ(City->GetWidth(), 150);
    EXPECT_EQ(City->GetField(), Table->FieldByName("CITY"));
    TOrvColumn* Gone = W.Col(1);
    EXPECT_EQ(Gone->GetFieldName(), "GONE");
    EXPECT_EQ(Gone->GetField(), nullptr);
    EXPECT_FALSE(Gone->GetOwnVisible());
    EXPECT_EQ(W.Grid->GetOrderFields(), "CITY DESC");
}

// A file without columns loaded while its dataset is closed: the grid keeps the order as text until the dataset
// opens, and the application's SQL gets it from there. From a file it is names only, never SQL.
TEST(ColumnStreamOrder, AnOrderReadWithoutColumnsIsNamesOnly) {
    Bytes F;
    F.Header("TColumnsWrapper").Prop("Columns").Raw({kCollection, kEnd});
    F.Prop("OrderFields").String("UPPER(NAME) DESC, x; DROP TABLE T, CITY");
    F.Raw({kEnd, kEnd});
    host::TMemoryStream Stream;
    Stream.Write(F.B.data(), static_cast<int>(F.B.size()));
    Stream.SetPosition(0);
    GridWorld W; // no dataset: the default columns have nothing to carry markers
    W.Columns()->LoadFromStream(&Stream);
    EXPECT_EQ(W.Grid->GetOrderFields(), R"x("UPPER(NAME)" DESC,"x; DROP TABLE T",CITY)x");
    host::TStringList Sql;
    Sql.Add("SELECT * FROM T");
    ModifyOrderFields(&Sql, W.Grid->GetOrderFields());
    EXPECT_EQ(Sql.Get(1), R"x(ORDER BY "UPPER(NAME)" DESC,"x; DROP TABLE T",CITY;)x");
}

// What this build writes is what the format's rules give, byte for byte, so other readers of the format load it.
TEST(ColumnStreamBytes, WriterFollowsTheFormat) {
    GridWorld W; // no dataset: no font or field metrics reach the defaults
    TOrvColumn* City = W.Columns()->Add();
    City->SetFieldName("CITY");
    City->SetWidth(100);
    City->GetTitle()->SetCaption("Town");
    City->SetCheckBoxValues("Y;N");
    W.Grid->SetOrderFields("CITY DESC");
    host::TMemoryStream Stream;
    W.Columns()->SaveToStream(&Stream);

    Bytes Expected;
    Expected.Header("TColumnsWrapper").Prop("Columns").Raw({kCollection, kList});
    Expected.Prop("CheckBoxValues").String("Y;N");
    Expected.Prop("FieldName").String("CITY");
    Expected.Prop("Title.Caption").String("Town");
    Expected.Prop("Title.Marker").Ident("tmDescend"); // the order text marks the title
    Expected.Prop("Title.MarkerIndex").Int8(3);       // first sort column, descending
    Expected.Prop("Visible").Raw({kTrue});            // written whatever its value
    Expected.Prop("Width").Int8(100);                 // the smallest integer form that holds the value
    Expected.Raw({kEnd, kEnd});
    Expected.Prop("OrderFields").String("CITY DESC");
    Expected.Raw({kEnd, kEnd});
    const auto* Data = static_cast<const uint8_t*>(Stream.Memory());
    EXPECT_EQ(std::vector<uint8_t>(Data, Data + Stream.GetSize()), Expected.B);
}

// A table whose field names need quoting in SQL, for the sort text.
struct StaffTable : ::testing::Test {
    TempDir Dir;
    std::string Path;
    void SetUp() override {
        Path = Dir.File("staff.db");
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.Open();
        Db.ExecSQL(R"(CREATE TABLE STAFF (ID INTEGER PRIMARY KEY, "Last Name" TEXT, CITY TEXT))");
        Db.ExecSQL(R"(INSERT INTO STAFF VALUES (1, 'Smith', 'B'), (2, 'Jones', 'A'), (3, 'O''Hara', 'A'))");
        Db.Close();
    }
    host::TSQLiteTable* OpenTable(host::TComponent* Owner) const {
        auto* Table = new host::TSQLiteTable(Owner);
        Table->SetFileName(Path);
        Table->SetTableName("STAFF");
        Table->Open();
        return Table;
    }
};

TEST_F(StaffTable, ColumnsAndSortTextComeBackFromTheFile) {
    const std::string SortText = R"("Last Name" DESC,CITY)";
    const std::string File = Dir.File("staff-columns.bin");
    std::string Before;
    {
        GridWorld W;
        W.Attach(OpenTable(W.Owner.get()));
        W.Columns()->SetState(csCustomized);
        W.Grid->ColumnByName("Last Name")->SetWidth(120);
        W.Grid->ColumnByName("CITY")->GetTitle()->SetCaption("Town");
        W.Grid->ColumnByName("ID")->SetVisible(false);
        W.Grid->SetOrderFields(SortText);
        Before = Describe(W.Columns());
        W.Columns()->SaveToFile(File);
    } // the first grid, its table and its connection are gone

    // The file reads as text, as the stream tool prints it.
    host::TMemoryStream Binary;
    Binary.LoadFromFile(File);
    host::TStringStream Text;
    host::ObjectBinaryToText(&Binary, &Text);
    EXPECT_NE(Text.DataString().find("object TColumnsWrapper"), std::string::npos);
    EXPECT_NE(Text.DataString().find("FieldName = 'Last Name'"), std::string::npos);
    EXPECT_NE(Text.DataString().find("OrderFields = '" + SortText + "'"), std::string::npos) << Text.DataString();

    GridWorld Again;
    host::TSQLiteTable* Table = OpenTable(Again.Owner.get());
    Again.Attach(Table);
    ASSERT_EQ(Again.Columns()->GetState(), csDefault);
    Again.Columns()->LoadFromFile(File);
    EXPECT_EQ(Describe(Again.Columns()), Before);
    EXPECT_EQ(Again.Grid->GetOrderFields(), SortText);
    EXPECT_EQ(Again.Grid->ColumnByName("Last Name")->GetField(), Table->FieldByName("Last Name"));

    // The text is an ORDER BY clause the database takes as it stands.
    host::TSQLiteQuery Query;
    Query.SetFileName(Path);
    Query.SetSQLText("SELECT ID FROM STAFF ORDER BY " + Again.Grid->GetOrderFields());
    Query.Open();
    std::string Ids;
    for (; !Query.GetEOF(); Query.Next())
        Ids += Query.FieldByName("ID")->GetAsString() + ",";
    EXPECT_EQ(Ids, "1,3,2,");
}

TEST_F(SqliteGrid, BadFilesLeaveTheColumnsAsTheyWere) {
    W.Columns()->SetState(csCustomized);
    W.Grid->ColumnByName("CITY")->GetTitle()->SetMarker(tmAscend);
    W.Grid->ColumnByName("ID")->SetWidth(77);
    const std::string Good = Dir.File("good.bin");
    W.Columns()->SaveToFile(Good);
    W.Grid->ColumnByName("ID")->SetWidth(88); // so that a load that went through would show
    const std::string Before = Describe(W.Columns());
    const std::string Order = W.Grid->GetOrderFields();
    const std::vector<uint8_t> GoodBytes = ReadFile(Good);

    struct BadFile {
        const char* Name;
        std::vector<uint8_t> Data;
    };
    std::vector<BadFile> Files = {
        {"truncated", std::vector<uint8_t>(GoodBytes.begin(), GoodBytes.begin() + GoodBytes.size() / 2)},
        {"cut-before-end", std::vector<uint8_t>(GoodBytes.begin(), GoodBytes.end() - 1)},
        {"empty", {}},
        {"not-a-stream", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
    };
    Bytes Foreign; // a well-formed stream of another root class
    Foreign.Raw({'T', 'P', 'F', '0'}).Str("TDataSource").Str("Source1").Raw({kEnd, kEnd});
    Files.push_back({"foreign-root", Foreign.B});
    Bytes BadProp; // the right root with a property it does not have
    BadProp.Header("TColumnsWrapper").Prop("NoSuchThing").Int8(1).Raw({kEnd, kEnd});
    Files.push_back({"unknown-property", BadProp.B});
    // Well-formed streams whose one column item holds a value the column cannot take.
    auto OneItem = [](const std::function<void(Bytes&)>& Props) {
        Bytes F;
        F.Header("TColumnsWrapper").Prop("Columns").Raw({kCollection, kList});
        Props(F);
        F.Raw({kEnd, kEnd, kEnd, kEnd});
        return F.B;
    };
    Files.push_back({"width-as-text", OneItem([](Bytes& F) { F.Prop("Width").String("wide"); })});
    Files.push_back({"unknown-enum-name", OneItem([](Bytes& F) { F.Prop("ImageDraw").Ident("idSideways"); })});
    Files.push_back({"unknown-colour-name", OneItem([](Bytes& F) { F.Prop("Color").Ident("clPlaid"); })});
    Files.push_back({"unknown-title-property", OneItem([](Bytes& F) { F.Prop("Title.Colour").Int8(1); })});
    Files.push_back({"field-name-as-number", OneItem([](Bytes& F) { F.Prop("FieldName").Int8(7); })});
    Bytes NotACollection;
    NotACollection.Header("TColumnsWrapper").Prop("Columns").String("ID,NAME").Raw({kEnd, kEnd});
    Files.push_back({"columns-as-text", NotACollection.B});

    for (const BadFile& Bad : Files) {
        const std::string Path = Dir.File(std::string(Bad.Name) + ".bin");
        Bytes{Bad.Data}.SaveTo(Path);
        EXPECT_THROW(W.Columns()->LoadFromFile(Path), host::EReadError) << Bad.Name;
        EXPECT_EQ(Describe(W.Columns()), Before) << Bad.Name;
        EXPECT_EQ(W.Grid->GetOrderFields(), Order) << Bad.Name;
        ASSERT_EQ(W.Columns()->OrderList()->Count(), 1) << Bad.Name;
        EXPECT_EQ(W.Columns()->OrderList()->Get(0), W.Grid->ColumnByName("CITY")) << Bad.Name;
        EXPECT_EQ(W.Grid->UpdateLock(), 0) << Bad.Name;
        EXPECT_EQ(W.Grid->LayoutLock(), 0) << Bad.Name;
    }
    EXPECT_THROW(W.Columns()->LoadFromFile(Dir.File("missing.bin")), host::EFOpenError);
    EXPECT_THROW(W.Columns()->LoadFromFile(Dir.File("")), host::EFOpenError); // a directory
    EXPECT_THROW(W.Columns()->SaveToFile(Dir.File("no-such-dir/cols.bin")), host::EFCreateError);
    EXPECT_THROW(W.Columns()->LoadFromStream(nullptr), host::EInvalidArgument);
    EXPECT_THROW(W.Columns()->SaveToStream(nullptr), host::EInvalidArgument);
    EXPECT_EQ(Describe(W.Columns()), Before);

    // The good file still loads after all that.
    W.Columns()->LoadFromFile(Good);
    EXPECT_EQ(W.Grid->ColumnByName("ID")->GetTrueWidth(), 77);
}

// The tree of object-field columns comes back with its collapsed and hidden branches.
TEST(ColumnStreamObjectFields, TreeComesBackCollapsedAndHidden) {
    auto Tree = [](TOrvDBGridColumns* Cols) {
        std::string S;
        for (int I = 0; I < Cols->Count(); ++I) {
            TOrvColumn* C = Cols->GetColumn(I);
            S += C->GetFieldName() + ":" + std::to_string(C->Depth()) + (C->GetExpanded() ? "+" : "") +
                 (C->GetShowing() ? "s" : "") + (C->GetVisible() ? "" : "h") + " ";
        }
        return S;
    };
    TempDir Dir;
    const std::string File = Dir.File("tree.bin");
    std::string Before;
    {
        GridWorld W;
        W.Attach(orvtest::MakeAddrGeoDataSet(W.Owner.get()));
        W.Columns()->SetState(csCustomized);
        W.Grid->ColumnByName("ADDR.GEO")->SetExpanded(false);
        W.Grid->ColumnByName("ADDR.STREET")->SetVisible(false);
        Before = Tree(W.Columns());
        ASSERT_EQ(Before, "ID:0s ADDR:0+ ADDR.STREET:1h ADDR.GEO:1s ADDR.GEO.LAT:2 NAME:0s ");
        W.Columns()->SaveToFile(File);
    }
    GridWorld Again;
    Again.Attach(orvtest::MakeAddrGeoDataSet(Again.Owner.get()));
    Again.Columns()->LoadFromFile(File);
    EXPECT_EQ(Tree(Again.Columns()), Before);
    EXPECT_EQ(Again.Grid->TitleOffset(), 2); // the deepest showing column is a sub-field
}

// A hidden object column keeps its children's own visibility through a file: showing it again brings back the
// children as they were, not hidden because their parent was hidden when the file was written.
TEST(ColumnStreamObjectFields, HiddenParentKeepsItsChildrensOwnVisibility) {
    TempDir Dir;
    const std::string File = Dir.File("hidden.bin");
    {
        GridWorld W;
        W.Attach(orvtest::MakeAddrGeoDataSet(W.Owner.get()));
        W.Columns()->SetState(csCustomized);
        W.Grid->ColumnByName("ADDR.STREET")->SetVisible(false);
        W.Grid->ColumnByName("ADDR")->SetVisible(false);
        W.Columns()->SaveToFile(File);
    }
    GridWorld Again;
    Again.Attach(orvtest::MakeAddrGeoDataSet(Again.Owner.get()));
    Again.Columns()->LoadFromFile(File);
    EXPECT_FALSE(Again.Grid->ColumnByName("ADDR.GEO")->GetVisible()); // the parent hides it
    Again.Grid->ColumnByName("ADDR")->SetVisible(true);
    EXPECT_TRUE(Again.Grid->ColumnByName("ADDR.GEO")->GetVisible());
    EXPECT_TRUE(Again.Grid->ColumnByName("ADDR.GEO.LAT")->GetVisible());
    EXPECT_FALSE(Again.Grid->ColumnByName("ADDR.STREET")->GetVisible()); // hidden on its own
}

TEST(ColumnStreamWithoutGrid, RoundTripThroughMemory) {
    TOrvDBGridColumns Cols(nullptr, host::CollectionItemFactory<TOrvColumn>);
    TOrvColumn* C = Cols.Add();
    C->SetFieldName("A");
    C->SetWidth(70);
    C->GetTitle()->SetHeader("Top|A");
    C->SetButtonStyle(cbsEllipsis);
    host::TMemoryStream Stream;
    Cols.SaveToStream(&Stream);
    TOrvDBGridColumns Back(nullptr, host::CollectionItemFactory<TOrvColumn>);
    Stream.SetPosition(0);
    Back.LoadFromStream(&Stream);
    ASSERT_EQ(Back.Count(), 1);
    EXPECT_EQ(Back.GetColumn(0)->GetFieldName(), "A");
    EXPECT_EQ(Back.GetColumn(0)->GetWidth(), 70);
    EXPECT_EQ(Back.GetColumn(0)->GetTitle()->GetHeader(), "Top|A");
    EXPECT_EQ(Back.GetColumn(0)->GetButtonStyle(), cbsEllipsis);
}

} // namespace
