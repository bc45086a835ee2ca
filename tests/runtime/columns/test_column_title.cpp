// Column titles: header levels and spans, assigned-versus-default caption, colour and font, restore and assign.
#include "runtime/columns/ColumnTestSupport.h"

using namespace orv;
using orvtest::GridWorld;

namespace {

// One row of the header table: Header is assigned, Levels is the level count expected from it, and
// Segment is the text expected at level Index. An empty Segment stands both for a level that
// exists but is blank and for an index outside the levels.
struct HeaderCase {
    const char* Header;
    int Levels;
    int Index;
    const char* Segment;
};

TEST(ColumnTitleHeader, LevelsAndSegments) {
    // Each bar adds a level even when nothing stands beside it: "Sales|" has 2 levels with level 1
    // blank, and "A||C" has 3 with the middle one blank. Only the empty header has 0 levels.
    // Indexes 5 and -1 on "A|B" must give an empty string rather than fail.
    const HeaderCase Cases[] = {
        {"", 0, 0, ""},    {"Sales", 1, 0, "Sales"}, {"Sales|", 2, 1, ""}, {"|Q1", 2, 0, ""},  {"|Q1", 2, 1, "Q1"},
        {"A|B", 2, 5, ""}, {"A|B|C", 3, 2, "C"},     {"A||C", 3, 1, ""},   {"A|B", 2, -1, ""},
    };
    GridWorld W;
    TOrvColumnTitle* T = W.Columns()->Add()->GetTitle();
    // One title serves all the cases, so each SetHeader must fully replace the levels left by the
    // case before it.
    for (const HeaderCase& C : Cases) {
        T->SetHeader(C.Header);
        EXPECT_EQ(T->GetHeaderRowCount(), C.Levels) << C.Header;
        EXPECT_EQ(T->GetHeaderRows(C.Index), C.Segment) << C.Header << " #" << C.Index;
    }
}

// Customised columns A..E with headers; returns the grid.
struct HeaderGrid : ::testing::Test {
    GridWorld W;
    // Columns become neighbours in the order of these calls, and the span checks depend on that
    // order.
    TOrvColumn* Add(const char* Header) {
        TOrvColumn* C = W.Columns()->Add();
        C->GetTitle()->SetHeader(Header);
        return C;
    }
};

TEST_F(HeaderGrid, SharedLevelsSpanNeighbours) {
    TOrvColumn* A = Add("Year|Q1");
    TOrvColumn* B = Add("Year|Q2");
    TOrvColumn* C = Add("year|Q3"); // differs in case only: no span
    // Level 0 is "Year" in both headers, so A and B find each other; at level 1 "Q1" and "Q2"
    // differ and neither finds a neighbour.
    EXPECT_EQ(A->GetTitle()->HeaderRight(0), B);
    EXPECT_EQ(B->GetTitle()->HeaderLeft(0), A);
    EXPECT_EQ(A->GetTitle()->HeaderRight(1), nullptr);
    EXPECT_EQ(B->GetTitle()->HeaderLeft(1), nullptr);
    EXPECT_EQ(B->GetTitle()->HeaderRight(0), nullptr);
    EXPECT_EQ(C->GetTitle()->HeaderLeft(0), nullptr);
    // Levels outside the title's own count never span.
    EXPECT_EQ(A->GetTitle()->HeaderRight(2), nullptr);
    EXPECT_EQ(A->GetTitle()->HeaderRight(-1), nullptr);
}

TEST_F(HeaderGrid, HiddenColumnsAreSkippedFrozenBoundaryIsNot) {
    TOrvColumn* A = Add("Year|Q1");
    TOrvColumn* Hidden = Add("Other");
    TOrvColumn* B = Add("Year|Q2");
    TOrvColumn* C = Add("Year|Q3");
    // Hidden stands between A and B with a different level 0, so A reaches B only if the search
    // steps over invisible columns.
    Hidden->SetVisible(false);
    EXPECT_EQ(A->GetTitle()->HeaderRight(0), B);
    EXPECT_EQ(B->GetTitle()->HeaderLeft(0), A);
    // Freeze A and Hidden: B is the first scrolling column and no longer spans with A.
    W.Grid->SetFixedCols(2);
    // The grid may settle on fewer frozen columns than asked for, and the checks below mean
    // nothing unless the boundary lies right before B. The hidden column counts as one of the two.
    ASSERT_EQ(W.Grid->GetFixedCols(), 2);
    EXPECT_EQ(A->GetTitle()->HeaderRight(0), nullptr);
    EXPECT_EQ(B->GetTitle()->HeaderLeft(0), nullptr);
    // B and C are both on the scrolling side, so their span is untouched by the boundary.
    EXPECT_EQ(B->GetTitle()->HeaderRight(0), C);
}

TEST(ColumnTitleHeader, NoGridNoSpan) {
    TOrvDBGridColumns Free(nullptr, host::CollectionItemFactory<TOrvColumn>);
    TOrvColumn* A = Free.Add();
    TOrvColumn* B = Free.Add();
    A->GetTitle()->SetHeader("X");
    // The headers are equal on purpose: the missing grid is then the only reason left for finding
    // no neighbour.
    B->GetTitle()->SetHeader("X");
    EXPECT_EQ(A->GetTitle()->HeaderRight(0), nullptr);
}

TEST(ColumnTitleCaption, DefaultsToFieldNameThenDisplayName) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    TOrvColumn* C = W.Columns()->Add();
    C->SetFieldName("NAME");
    EXPECT_EQ(C->GetTitle()->GetCaption(), "NAME"); // no data source yet: the field name
    W.Attach(DS);
    // The label changes after the column is attached, so the new caption shows that an unassigned
    // title follows its field.
    DS->FieldByName("NAME")->SetDisplayLabel("Full name");
    EXPECT_EQ(C->GetTitle()->GetCaption(), "Full name");
    EXPECT_FALSE(C->GetTitle()->IsCaptionStored());
    C->GetTitle()->SetCaption("Who");
    // Assigned and stored are separate questions: the first asks whether a value was set, the
    // second also whether it differs from the default. "Who" passes both.
    EXPECT_TRUE(C->GetAssignedValues().Contains(cvTitleCaption));
    EXPECT_TRUE(C->GetTitle()->IsCaptionStored());
    // An assigned caption equal to the default is not written.
    C->GetTitle()->SetCaption("Full name");
    EXPECT_FALSE(C->GetTitle()->IsCaptionStored());
}

TEST(ColumnTitleCaption, DefaultColumnCaptionGoesToTheField) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    // Closing before attaching keeps the link inactive, so the column below has no field to pass a
    // caption to.
    DS->Close();
    W.Attach(DS);
    // Inactive link: a default column keeps nothing and assigns nothing.
    TOrvColumn* Idle = W.Columns()->InternalAdd();
    Idle->GetTitle()->SetCaption("Ignored");
    EXPECT_FALSE(Idle->GetAssignedValues().Contains(cvTitleCaption));
    EXPECT_EQ(Idle->GetTitle()->GetCaption(), "");
    DS->Open();
    // Only in the default state does a caption go through to the field, so the rest of the test
    // depends on this.
    ASSERT_EQ(W.Columns()->GetState(), csDefault);
    TOrvColumn* Name = W.Grid->ColumnByName("NAME");
    Name->GetTitle()->SetCaption("Person");
    EXPECT_FALSE(Name->GetAssignedValues().Contains(cvTitleCaption));
    EXPECT_EQ(DS->FieldByName("NAME")->GetDisplayLabel(), "Person");
    // The title holds no caption of its own here; "Person" comes back through the field's display
    // label.
    EXPECT_EQ(Name->GetTitle()->GetCaption(), "Person");
}

TEST(ColumnTitleAppearance, ColorAndAlignmentFollowDefaultsUntilAssigned) {
    GridWorld W;
    TOrvColumnTitle* T = W.Columns()->Add()->GetTitle();
    EXPECT_EQ(T->GetColor(), W.Grid->GetFixedColor());
    W.Grid->SetFixedColor(host::clYellow);
    EXPECT_EQ(T->GetColor(), host::clYellow);
    T->SetColor(host::clRed);
    // A third colour, so the next check can tell the title's own red from both the old and the new
    // grid colour.
    W.Grid->SetFixedColor(host::clAqua);
    EXPECT_EQ(T->GetColor(), host::clRed);
    EXPECT_TRUE(T->IsColorStored());
    EXPECT_EQ(T->GetAlignment(), host::taLeftJustify);
    T->SetAlignment(host::taLeftJustify); // assigned, equal to the default: not stored
    EXPECT_TRUE(T->Column()->GetAssignedValues().Contains(cvTitleAlignment));
    EXPECT_FALSE(T->IsAlignmentStored());
    T->SetAlignment(host::taCenter);
    EXPECT_TRUE(T->IsAlignmentStored());
}

TEST(ColumnTitleAppearance, FontFollowsTitleFontUntilAssigned) {
    GridWorld W;
    TOrvColumn* Plain = W.Columns()->Add();
    TOrvColumn* Custom = W.Columns()->Add();
    // No font is assigned to the title: changing the object that GetFont returns is enough to mark
    // the title font as assigned.
    Custom->GetTitle()->GetFont()->SetSize(14);
    EXPECT_TRUE(Custom->GetAssignedValues().Contains(cvTitleFont));
    EXPECT_FALSE(Plain->GetAssignedValues().Contains(cvTitleFont));

    W.Grid->GetTitleFont()->SetName("DejaVu Serif");
    W.Grid->GetTitleFont()->SetColor(host::clMaroon);
    EXPECT_EQ(Plain->GetTitle()->GetFont()->GetName(), "DejaVu Serif");
    EXPECT_EQ(Plain->GetTitle()->GetFont()->GetColor(), host::clMaroon);
    EXPECT_FALSE(Plain->GetAssignedValues().Contains(cvTitleFont)); // the refresh assigns nothing
    // Only the size was changed on Custom, yet its name stays behind too: a title font is assigned
    // as a whole, not property by property.
    EXPECT_NE(Custom->GetTitle()->GetFont()->GetName(), "DejaVu Serif");

    // Restoring must do more than clear the assigned flag: the title font has to take on the
    // grid's current name and size again, replacing the 14 set above.
    Custom->GetTitle()->RestoreDefaults();
    EXPECT_FALSE(Custom->GetAssignedValues().Contains(cvTitleFont));
    EXPECT_EQ(Custom->GetTitle()->GetFont()->GetName(), "DejaVu Serif");
    EXPECT_EQ(Custom->GetTitle()->GetFont()->GetSize(), W.Grid->GetTitleFont()->GetSize());
}

TEST(ColumnTitleAppearance, WithoutGridAnUnassignedTitleFontFollowsTheColumnFont) {
    TOrvDBGridColumns Free(nullptr, host::CollectionItemFactory<TOrvColumn>);
    TOrvColumn* C = Free.Add();
    C->GetFont()->SetSize(16);
    EXPECT_EQ(C->GetTitle()->GetFont()->GetSize(), 16);
    EXPECT_FALSE(C->GetAssignedValues().Contains(cvTitleFont));
}

TEST(ColumnTitleRestore, KeepsPopupMenuAndColumnBits) {
    GridWorld W;
    TOrvColumn* C = W.Columns()->Add();
    auto* Menu = new host::TPopupMenu(W.Owner.get());
    TOrvColumnTitle* T = C->GetTitle();
    // The column's own colour shares one set of assigned values with the title's, so it shows
    // whether restoring the title clears too much.
    C->SetColor(host::clRed);
    T->SetColor(host::clBlue);
    T->SetCaption("X");
    T->SetHeader("A|B");
    T->SetButton(false);
    T->SetImageIndex(3);
    T->SetHint("h");
    T->SetPopupMenu(Menu);
    T->RestoreDefaults();
    // Comparing the whole set catches both errors at once: a title value left assigned, or the
    // column's colour flag lost.
    EXPECT_EQ(C->GetAssignedValues(), TColumnValues{cvColor});
    EXPECT_EQ(T->GetPopupMenu(), Menu);
    EXPECT_EQ(T->GetHeader(), "");
    EXPECT_TRUE(T->GetButton());
    EXPECT_EQ(T->GetImageIndex(), -1);
    EXPECT_EQ(T->GetHint(), "");
    EXPECT_EQ(T->GetColor(), W.Grid->GetFixedColor());
}

TEST(ColumnTitleAssign, CopiesOnlyAssignedValuesAndRefusesOthers) {
    GridWorld W;
    TOrvColumn* Src = W.Columns()->Add();
    TOrvColumn* Dst = W.Columns()->Add();
    Src->GetTitle()->SetCaption("Caption");
    Src->GetTitle()->SetHeader("H1|H2");
    Src->GetTitle()->SetWordWrap(false);
    Src->GetTitle()->SetAutoToggle(false);
    // Set before the copy, so it would be lost if Assign reset the target first or copied the
    // source's default colour.
    Dst->GetTitle()->SetColor(host::clRed);
    Dst->GetTitle()->Assign(Src->GetTitle());
    EXPECT_EQ(Dst->GetTitle()->GetCaption(), "Caption");
    EXPECT_EQ(Dst->GetTitle()->GetHeader(), "H1|H2");
    EXPECT_FALSE(Dst->GetTitle()->GetWordWrap());
    EXPECT_FALSE(Dst->GetTitle()->GetAutoToggle());
    EXPECT_EQ(Dst->GetTitle()->GetColor(), host::clRed); // the source had no colour of its own

    host::TStringList Foreign;
    EXPECT_THROW(Dst->GetTitle()->Assign(&Foreign), host::EConvertError);
    // A refused Assign must leave the title as it was.
    EXPECT_EQ(Dst->GetTitle()->GetCaption(), "Caption");
}

} // namespace
