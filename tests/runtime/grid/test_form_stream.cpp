// A whole grid in a form stream: written with its owner (a form-like component holding a grid, a data source and
// a dataset) and read back into a fresh owner, keeping every property that differs from its default, the
// customised columns and the OrderFields text, and writing nothing for defaults.
#include <gtest/gtest.h>

#include <string>

#include "host/DB.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "host/classes/TypInfo.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"

using namespace orv;

namespace {

// The root of a form stream: writes its owned components as children, as a form does.
class TStreamOwner : public host::TComponent {
public:
    HOST_CLASS_NAME(TStreamOwner)
    explicit TStreamOwner(host::TComponent* AOwner) : host::TComponent(AOwner) {}
    // The writer asks the root for its children here. They are passed on in index order, whichever
    // root is being written.
    void GetChildren(const std::function<void(host::TComponent*)>& Proc, host::TComponent* Root) override {
        (void)Root;
        for (int I = 0; I < ComponentCount(); ++I)
            Proc(Components(I));
    }
};

// The reader meets classes only as names in the stream, so each class it has to create must be
// registered under its name.
HOST_REGISTER_CLASS(TStreamOwner, TComponent)

// The database layer's and the font's classes as a form stream needs them (a registration the layer makes itself comes
// first).
using host::TDataSource;
using host::TMemDataSet;
// The dataset is published as a component reference: the stream holds its name, and reading links
// the source to the component of that name in the new owner.
HOST_PUBLISHED(TDataSource, TComponent, P) {
    P.Component("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet);
}
HOST_REGISTER_CLASS(TMemDataSet, TDataSet)
using host::TFont;
const host::TEnumInfo& FontStyleInfo() {
    // A function-local static, built on the first call, so the returned reference stays valid. The
    // names stand in the order of the enum's values.
    static const host::TEnumInfo Info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return Info;
}
// Size is not in this list, so under this registration a size set by a test travels as Height.
HOST_PUBLISHED(TFont, TPersistent, P) {
    P.Int("Color", &TFont::GetColor, &TFont::SetColor);
    P.Int("Height", &TFont::GetHeight, &TFont::SetHeight);
    P.String("Name", &TFont::GetName, &TFont::SetName);
    P.Set("Style", &TFont::GetStyle, &TFont::SetStyle, FontStyleInfo());
}

std::string ToText(host::TMemoryStream& Binary) {
    // Writing leaves the position at the end, so the stream is rewound before the conversion. The
    // conversion moves it again, and a caller that wants to read the same stream afterwards has to
    // rewind it once more.
    Binary.SetPosition(0);
    host::TMemoryStream Text;
    host::ObjectBinaryToText(&Binary, &Text);
    // The length is passed because the stream's memory is not a terminated string.
    return std::string(reinterpret_cast<const char*>(Text.Memory()), static_cast<size_t>(Text.GetSize()));
}

// The three components belong to Owner and go with it, so nothing here deletes them. The grid is
// left unbound and the dataset without fields; tests that need more add it. The names matter,
// since the stream refers to components by them.
struct TOwnerWithGrid {
    TStreamOwner Owner{nullptr};
    TOrvDBGrid* Grid;
    host::TDataSource* Source;
    host::TMemDataSet* Data;
    TOwnerWithGrid() {
        Owner.SetName("Form1");
        Data = new host::TMemDataSet(&Owner);
        Data->SetName("People");
        Source = new host::TDataSource(&Owner);
        Source->SetName("PeopleSource");
        Source->SetDataSet(Data);
        Grid = new TOrvDBGrid(&Owner);
        Grid->SetName("Grid1");
    }
};

} // namespace

TEST(GridFormStream, AGridOfDefaultsWritesOnlyWhatDiffers) {
    TOwnerWithGrid W;
    host::TMemoryStream S;
    // The writer lives for this statement only, so it is done with the stream before ToText
    // rewinds it.
    host::TWriter(&S).WriteRootComponent(&W.Owner);
    const std::string Text = ToText(S);
    // Shows that the grid was written at all; without it, the absences below would prove nothing.
    EXPECT_NE(Text.find("object Grid1: TOrvDBGrid"), std::string::npos) << Text;
    // These are plain substring searches, so one entry covers several properties: LinesCount also
    // rules out TitleLinesCount and LinesCountMax, and Options rules out HintOptions.
    for (const char* Absent : {"LinesCount", "Options", "FillerIndex", "IndicatorWidth", "FixedCols", "ReadOnly",
                               "FillerColor", "HeaderColor", "ScrollBars", "OrderFields", "Columns", "DataRowSpace"})
        EXPECT_EQ(Text.find(Absent), std::string::npos) << Absent << "\n" << Text;
    EXPECT_NE(Text.find("VisualStyle = vsDefault"), std::string::npos) << Text; // always written
}

// Nearly every value set here differs from the grid's default, since a property left at its
// default is not written and its return would prove nothing about the stream.
TEST(GridFormStream, RoundTripKeepsPropertiesColumnsAndOrderFields) {
    TOwnerWithGrid W;
    TOrvDBGrid* G = W.Grid;
    G->SetDataSource(W.Source);
    G->SetBounds(8, 16, 320, 240);
    G->SetOptions((OrvDBGridDefaultOptions - dgTitleButtons) + dgMultiSelect);
    G->SetLinesCountMax(4);
    G->SetLinesCount(2);
    G->SetTitleLinesCount(2);
    G->SetHeaderLinesCount(3);
    G->SetFillerColor(host::clRed);
    G->SetHeaderColor(host::clYellow);
    G->SetFixedStyle(fsFlat);
    G->SetFixedTheme(ftButtons);
    G->SetIndicatorWidth(20);
    G->SetFillerIndex(3);
    G->SetFillerHint("Filler hint");
    G->SetIndicatorHint("Indicator hint");
    G->SetHintOptions({hoDataHints, hoShowDataHints});
    G->SetReadOnly(true);
    G->SetDragRows(true);
    G->SetDefaultDrawing(false);
    G->SetScrollBars(host::ssVertical);
    G->SetStretchWidthMax(300);
    // VisualStyle is not set here, yet the loaded grid is expected to have vsCustom: changing a
    // single spacing moves the style away from vsDefault.
    G->GetGridStyle()->SetTitleRowSpace(9);
    G->GetTitleFont()->SetSize(12);
    G->GetTitleFont()->SetStyle({host::fsBold});
    G->GetHeaderFont()->SetColor(host::clNavy);
    // Adding a column by hand makes the collection csCustomized, the state in which columns are
    // written to the stream.
    TOrvColumn* Name = G->GetColumns()->Add();
    Name->SetFieldName("NAME");
    Name->SetWidth(120);
    Name->GetTitle()->SetCaption("Full name");
    Name->GetTitle()->SetHeader("Person");
    TOrvColumn* City = G->GetColumns()->Add();
    City->SetFieldName("CITY");
    G->SetFixedCols(1); // after the columns: the layout limits it to the columns there are
    G->SetOrderFields("NAME,CITY DESC");

    host::TMemoryStream S;
    host::TWriter(&S).WriteRootComponent(&W.Owner);
    const std::string Text = ToText(S);
    // Defined properties come after the published ones, OrderFields after Columns.
    const size_t Cols = Text.find("Columns = <");
    const size_t Order = Text.find("OrderFields = 'NAME,CITY DESC'");
    // Both positions have to exist before they are compared: a missing OrderFields would give
    // npos, the largest value, and pass as coming last.
    ASSERT_NE(Cols, std::string::npos) << Text;
    ASSERT_NE(Order, std::string::npos) << Text;
    EXPECT_LT(Text.find("TitleLinesCount"), Cols);
    EXPECT_LT(Cols, Order);

    TStreamOwner Loaded(nullptr);
    // ToText left the position elsewhere, and the reader starts from the current one.
    S.SetPosition(0);
    host::TReader(&S).ReadRootComponent(&Loaded);
    auto* L = dynamic_cast<TOrvDBGrid*>(Loaded.FindComponent("Grid1"));
    ASSERT_NE(L, nullptr);
    // The grid has to point to the source read along with it, not to the one in the owner that was
    // written.
    EXPECT_EQ(L->GetDataSource(), Loaded.FindComponent("PeopleSource"));
    // SetBounds takes width and height, the rectangle holds edges: 8 + 320 = 328 and 16 + 240 =
    // 256.
    EXPECT_EQ(L->GetBoundsRect(), host::Rect(8, 16, 328, 256));
    EXPECT_EQ(L->GetOptions(), G->GetOptions());
    EXPECT_EQ(L->GetLinesCountMax(), 4);
    EXPECT_EQ(L->GetLinesCount(), 2);
    EXPECT_EQ(L->GetTitleLinesCount(), 2);
    EXPECT_EQ(L->GetHeaderLinesCount(), 3);
    EXPECT_EQ(L->GetFixedCols(), 1);
    EXPECT_EQ(L->GetFillerColor(), host::clRed);
    EXPECT_TRUE(L->IsFillerColorStored());
    EXPECT_EQ(L->GetHeaderColor(), host::clYellow);
    EXPECT_EQ(L->GetFixedStyle(), fsFlat);
    EXPECT_EQ(L->GetFixedTheme(), ftButtons);
    EXPECT_EQ(L->GetIndicatorWidth(), 20);
    EXPECT_EQ(L->GetFillerIndex(), 3);
    EXPECT_EQ(L->GetFillerHint(), "Filler hint");
    EXPECT_EQ(L->GetIndicatorHint(), "Indicator hint");
    EXPECT_EQ(L->GetHintOptions(), (TOrvHintOptions{hoDataHints, hoShowDataHints}));
    EXPECT_TRUE(L->GetReadOnly());
    EXPECT_TRUE(L->GetDragRows());
    EXPECT_FALSE(L->GetDefaultDrawing());
    EXPECT_EQ(L->GetScrollBars(), host::ssVertical);
    EXPECT_EQ(L->GetStretchWidthMax(), 300);
    EXPECT_EQ(L->GetGridStyle()->GetVisualStyle(), vsCustom);
    EXPECT_EQ(L->GetGridStyle()->GetTitleRowSpace(), 9);
    EXPECT_EQ(L->GetTitleFont()->GetSize(), 12);
    EXPECT_EQ(L->GetTitleFont()->GetStyle(), (host::TFontStyles{host::fsBold}));
    EXPECT_EQ(L->GetHeaderFont()->GetColor(), host::clNavy);
    // Stops the test if the count is wrong, since the columns are fetched by index below.
    ASSERT_EQ(L->GetColumns()->Count(), 2);
    EXPECT_EQ(L->GetColumns()->GetState(), csCustomized);
    TOrvColumn* LName = L->GetColumns()->GetColumn(0);
    EXPECT_EQ(LName->GetFieldName(), "NAME");
    EXPECT_EQ(LName->GetTitle()->GetCaption(), "Full name");
    EXPECT_EQ(LName->GetTitle()->GetHeader(), "Person");
    EXPECT_EQ(L->GetColumns()->GetColumn(1)->GetFieldName(), "CITY");
    EXPECT_EQ(L->GetOrderFields(), "NAME,CITY DESC");
    // Reading lays the grid out once the stream is done, not while it loads.
    EXPECT_FALSE(L->IsLoading());
    // Two lines of 13, a data row space of 3 and 1 more make 30. The 2 comes from the LinesCount
    // that was read, so a layout made before that value arrived would give another height.
    EXPECT_EQ(L->GetDefaultRowHeight(), 2 * 13 + 3 + 1);
}

TEST(GridFormStream, DefaultColumnsAreNotWritten) {
    TOwnerWithGrid W;
    W.Data->GetFieldDefs()->Add("NAME", host::ftString, 10);
    W.Data->CreateDataSet();
    W.Grid->SetDataSource(W.Source);
    // The grid has made one column from the dataset's only field. Both conditions are required
    // first, so that the missing Columns entry means a default column was left out and not that
    // there was none.
    ASSERT_EQ(W.Grid->GetColumns()->GetState(), csDefault);
    ASSERT_EQ(W.Grid->GetColumns()->Count(), 1);
    host::TMemoryStream S;
    host::TWriter(&S).WriteRootComponent(&W.Owner);
    EXPECT_EQ(ToText(S).find("Columns"), std::string::npos);
}

namespace {

// Reads a form given as text into Owner.
void ReadFormText(const std::string& Text, TStreamOwner& Owner) {
    // The text is turned into the binary form first, because the reader takes only that. Each
    // stream is rewound between being filled and being read. Errors from any stage pass to the
    // caller.
    host::TMemoryStream Source, Binary;
    Source.Write(Text.data(), static_cast<int>(Text.size()));
    Source.SetPosition(0);
    host::ObjectTextToBinary(&Source, &Binary);
    Binary.SetPosition(0);
    host::TReader(&Binary).ReadRootComponent(&Owner);
}

} // namespace

TEST(GridFormStream, ValuesOutOfRangeAreCorrectedAsTheSettersDo) {
    TStreamOwner Owner(nullptr);
    // The values go through the stream as they are, and reading has to limit them as a direct call
    // of the setter would. DataRowSpace comes before VisualStyle, so its corrected 0 also has to
    // survive the switch to vsCustom.
    ReadFormText("object Form1: TStreamOwner\n"
                 "  object Grid1: TOrvDBGrid\n"
                 "    FixedCols = -2\n"
                 "    GridStyle.DataRowSpace = -5\n"
                 "    GridStyle.VisualStyle = vsCustom\n"
                 "    IndicatorWidth = 3\n"
                 "    LinesCount = 0\n"
                 "    LinesCountMin = -4\n"
                 "    TitleLinesCount = -1\n"
                 "  end\n"
                 "end\n",
                 Owner);
    auto* G = dynamic_cast<TOrvDBGrid*>(Owner.FindComponent("Grid1"));
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->GetFixedCols(), 0);
    EXPECT_EQ(G->GetGridStyle()->GetDataRowSpace(), 0);
    // A width of 3 is raised to the smallest one allowed, 11.
    EXPECT_EQ(G->GetIndicatorWidth(), 11);
    EXPECT_EQ(G->GetLinesCount(), 1);
    EXPECT_EQ(G->GetLinesCountMin(), 1);
    EXPECT_EQ(G->GetTitleLinesCount(), 1);
    // One line of 13, the row space corrected from -5 to 0, and 1 more make 14, so the layout used
    // the corrected values and not those in the text.
    EXPECT_EQ(G->GetDefaultRowHeight(), 13 + 0 + 1);
}

// Each case puts one bad line into an otherwise valid form. In the Options case dgTitles is a
// known name, so a single unknown member is enough to refuse the whole set. For a nested property,
// the last part of its path is what the message must contain.
TEST(GridFormStream, UnknownIdentifiersAreReadErrorsNamingTheProperty) {
    struct Case {
        const char* Line;
        const char* Property;
    } Cases[] = {
        {"FixedStyle = fsBogus", "FixedStyle"},
        {"Options = [dgTitles, dgNoSuchOption]", "Options"},
        {"GridStyle.VisualStyle = vsShiny", "VisualStyle"},
        {"ScrollBars = ssDiagonal", "ScrollBars"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        // A new owner for each case, so nothing read before one error carries over into the next.
        TStreamOwner Owner(nullptr);
        try {
            ReadFormText(std::string("object Form1: TStreamOwner\n  object Grid1: TOrvDBGrid\n    ") + C.Line +
                             "\n  end\nend\n",
                         Owner);
            ADD_FAILURE() << "no error";
        } catch (const host::EReadError& E) {
            EXPECT_NE(std::string(E.what()).find(C.Property), std::string::npos) << E.what();
        }
    }
}
