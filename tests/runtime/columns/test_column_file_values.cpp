// Values a column file may hold that the grid cannot take as they stand: widths and image offsets at the int
// limit, and a saved width that happens to equal the default of the moment it is loaded.
#include <climits>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/columns/ColumnTestSupport.h"
#include "support/Window.h"

using namespace orv;
using orvtest::GridWorld;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& B) {
    std::ofstream Out(Path, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
}

// Replaces every 16-bit integer value Marker of the stream by the 32-bit value INT_MAX (the writer keeps the
// smallest encoding, so a file with INT_MAX can only come from elsewhere).
void RaiseToIntMax(std::vector<uint8_t>& B, int16_t Marker) {
    const std::vector<uint8_t> From{0x03, static_cast<uint8_t>(Marker & 0xFF), static_cast<uint8_t>(Marker >> 8)};
    const std::vector<uint8_t> To{0x04, 0xFF, 0xFF, 0xFF, 0x7F};
    for (size_t I = 0; I + From.size() <= B.size(); ++I)
        if (std::equal(From.begin(), From.end(), B.begin() + static_cast<std::ptrdiff_t>(I))) {
            B.erase(B.begin() + static_cast<std::ptrdiff_t>(I), B.begin() + static_cast<std::ptrdiff_t>(I + 3));
            B.insert(B.begin() + static_cast<std::ptrdiff_t>(I), To.begin(), To.end());
        }
}

} // namespace

// Loaded, laid out, scrolled to the end and painted: under UBSan any overflow in the axis, the painting or the
// draw routines stops the test.
TEST(ColumnFileValues, WidthsAndImageOffsetsAtTheIntLimitAreCutToWhatTheGridLaysOut) {
    class orvtest::TempDir Dir;
    GridWorld World;
    host::TMemDataSet* Data = orvtest::MakeFlatDataSet(World.Owner.get(), 3);
    {
        TOrvDBGridColumns Source(nullptr, World.Columns()->ItemClass());
        for (const char* Name : {"ID", "NAME", "CITY"}) {
            TOrvColumn* C = Source.Add();
            C->SetFieldName(Name);
            C->SetWidth(12345);
            C->SetImageOffsetX(12345);
            C->SetImageOffsetY(12345);
        }
        Source.SaveToFile(Dir.File("cols.bin"));
    }
    std::vector<uint8_t> Bytes = ReadBytes(Dir.File("cols.bin"));
    RaiseToIntMax(Bytes, 12345);
    WriteBytes(Dir.File("cols.bin"), Bytes);

    orvtest::TestForm Form(400, 300);
    World.Grid->SetParent(Form.Form());
    World.Grid->SetBounds(0, 0, 400, 300);
    World.Attach(Data);
    World.Columns()->LoadFromFile(Dir.File("cols.bin"));
    ASSERT_EQ(World.Columns()->Count(), 3);
    const int Max = host::TCustomGrid::MaxCellSize;
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(World.Col(I)->GetWidth(), Max);
        EXPECT_EQ(World.Col(I)->GetImageOffsetX(), Max);
        EXPECT_EQ(World.Col(I)->GetImageOffsetY(), Max);
        EXPECT_EQ(World.Grid->GetColWidths(World.Grid->DataToRawColumn(I)), Max);
    }
    // Code that asks for more gets the same limit.
    World.Grid->SetColWidths(1, INT_MAX);
    World.Grid->SetRowHeights(1, INT_MAX);
    World.Grid->SetGridLineWidth(INT_MAX);
    EXPECT_EQ(World.Grid->GetColWidths(1), Max);
    EXPECT_EQ(World.Grid->GetGridLineWidth(), host::TCustomGrid::MaxGridLineWidth);
    World.Grid->SetGridLineWidth(1);
    orvtest::PaintPending();
    orvtest::Focus(World.Grid);
    orvtest::PressKey(host::VK_END);
    World.Grid->Invalidate();
    orvtest::PaintPending();
    const host::TRect Last = World.Grid->CellRect(World.Grid->GetColCount() - 1, 1);
    EXPECT_LE(Last.Right, World.Grid->GetClientWidth());
}

// A column saved at 64 pixels, loaded while its dataset is closed (when 64 is the grid's default) and shown once
// the dataset opens, where its field's default width is another.
struct SavedLayout : orvtest::PeopleTable {};

TEST_F(SavedLayout, ComesBackAsSavedWhenLoadedBeforeItsDataSetOpens) {
    Table->Open();
    W.Attach(Table);
    W.Columns()->SetState(csCustomized);
    TOrvColumn* Name = W.Grid->ColumnByName("NAME");
    ASSERT_NE(Name, nullptr);
    Name->SetWidth(Name->DefaultWidth() + 30);
    const int FieldDefault = Name->DefaultWidth();
    ASSERT_NE(FieldDefault, 64);
    Name->SetWidth(64);
    W.Columns()->SaveToFile(Dir.File("layout.bin"));
    Table->Close();

    GridWorld Other;
    Other.Attach(Table);
    Other.Columns()->LoadFromFile(Dir.File("layout.bin"));
    Table->Open();
    TOrvColumn* Loaded = Other.Grid->ColumnByName("NAME");
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->GetWidth(), 64);
    EXPECT_EQ(Other.Grid->GetColWidths(Other.Grid->DataToRawColumn(Loaded->GetIndex())), 64);
}

// Values the user assigned while the dataset was open, saved after it closed (no field bound, so no field default
// to compare with), come back when the file is loaded and the dataset opens again.
TEST(ColumnFileValues, AssignedValuesSavedWithTheDataSetClosedComeBack) {
    class orvtest::TempDir Dir;
    host::TComponent Owner(nullptr);
    auto* DS = new host::TMemDataSet(&Owner);
    DS->GetFieldDefs()->Add("ID", host::ftInteger)->SetReadOnly(true); // right-aligned, read-only by default
    host::TFieldDef* Addr = DS->GetFieldDefs()->Add("ADDR", host::ftADT);
    Addr->GetChildDefs()->Add("STREET", host::ftString, 20);
    DS->SetObjectView(true);
    DS->Open();
    {
        GridWorld W;
        W.Attach(DS);
        W.Columns()->SetState(csCustomized);
        TOrvColumn* Id = W.Grid->ColumnByName("ID");
        TOrvColumn* AddrColumn = W.Grid->ColumnByName("ADDR");
        ASSERT_NE(Id, nullptr);
        ASSERT_NE(AddrColumn, nullptr);
        ASSERT_EQ(Id->GetAlignment(), host::taRightJustify);
        ASSERT_TRUE(Id->GetReadOnly());
        ASSERT_TRUE(AddrColumn->GetExpanded());
        Id->SetAlignment(host::taLeftJustify);
        Id->SetReadOnly(false);
        DS->Close();
        W.Columns()->SaveToFile(Dir.File("closed.bin"));
    }
    GridWorld Other;
    Other.Attach(DS);
    Other.Columns()->LoadFromFile(Dir.File("closed.bin"));
    DS->Open();
    TOrvColumn* Id = Other.Grid->ColumnByName("ID");
    ASSERT_NE(Id, nullptr);
    EXPECT_EQ(Id->GetAlignment(), host::taLeftJustify);
    EXPECT_FALSE(Id->GetReadOnly());
    EXPECT_TRUE(Other.Grid->ColumnByName("ADDR")->GetExpanded()); // the object column stays open
    EXPECT_NE(Other.Grid->ColumnByName("ADDR.STREET"), nullptr);
}
