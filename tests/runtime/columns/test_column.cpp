// Columns: defaults, assigned values and default columns passing values to fields, widths and their bounds, check
// box values, the object-field tree, moves, restore and assign.
#include "runtime/columns/ColumnTestSupport.h"

using namespace orv;
using orvtest::GridWorld;

namespace {

// Read on a column in a collection without a grid, so the checks see the column's own fallbacks:
// widths of 64, the window colour, the button face for the title. Next to a grid, colour and font
// would come from the grid instead.
TEST(ColumnDefaults, NewColumnState) {
    TOrvDBGridColumns Free(nullptr, host::CollectionItemFactory<TOrvColumn>);
    TOrvColumn* C = Free.Add();
    // A column added by hand counts as stored. The columns a grid makes from the fields of its
    // dataset answer false here, and several setters below act differently on the two kinds.
    EXPECT_TRUE(C->GetStored());
    EXPECT_TRUE(C->GetAssignedValues().Empty());
    EXPECT_EQ(C->GetDropDownRows(), 7u);
    EXPECT_EQ(C->GetButtonStyle(), cbsAuto);
    EXPECT_EQ(C->GetImageDraw(), idCenter);
    EXPECT_EQ(C->GetCheckBoxToggle(), ctOnCellClick);
    EXPECT_EQ(C->GetCheckBoxValues(), "True;False");
    EXPECT_EQ(C->GetTransparentColor(), host::clNone);
    // -1 stands for no bound, in both directions; it is also the value that lifts a bound set
    // earlier.
    EXPECT_EQ(C->GetWidthMin(), -1);
    EXPECT_EQ(C->GetWidthMax(), -1);
    EXPECT_EQ(C->GetWidthBase(), 64);
    EXPECT_EQ(C->GetPickOptions(), (TOrvPickOptions{poSelectPickText, poAcceptPickList}));
    EXPECT_EQ(C->GetListOptions(), (TOrvListOptions{loSelectNextValue, loAllowClearValue}));
    EXPECT_EQ(C->GetColor(), host::clWindow);
    EXPECT_EQ(C->GetImeMode(), host::imDontCare);
    EXPECT_EQ(C->DefaultWidth(), 64); // no grid
    EXPECT_EQ(C->GetTitle()->GetColor(), host::clBtnFace);
    // Without a field name the class name is shown, so a column is never listed blank in this
    // state.
    EXPECT_EQ(C->GetDisplayName(), "TOrvColumn");
    C->SetFieldName("NAME");
    EXPECT_EQ(C->GetDisplayName(), "NAME");
}

// A column stores a colour or font only once one is assigned. Until then each read gives the
// grid's current value, and the "stored" queries tell whether the column has a value of its own to
// write out.
TEST(ColumnValues, AssignedColorAndFontStopFollowingTheGrid) {
    GridWorld W;
    TOrvColumn* C = W.Columns()->Add();
    W.Grid->SetColor(host::clCream);
    EXPECT_EQ(C->GetColor(), host::clCream);
    EXPECT_FALSE(C->IsColorStored());
    C->SetColor(host::clRed);
    W.Grid->SetColor(host::clWhite);
    EXPECT_EQ(C->GetColor(), host::clRed);
    EXPECT_TRUE(C->IsColorStored());

    // The font is changed in place on the grid, not replaced, and the column must still see the
    // new size while it has no font of its own.
    W.Grid->GetFont()->SetSize(12);
    EXPECT_EQ(C->GetFont()->GetSize(), 12);
    EXPECT_FALSE(C->IsFontStored());
    host::TFont Big;
    Big.SetSize(20);
    C->SetFont(&Big);
    EXPECT_TRUE(C->IsFontStored());
    W.Grid->GetFont()->SetSize(9);
    EXPECT_EQ(C->GetFont()->GetSize(), 20);
    // Dropping the assigned font makes the column follow the grid again: it reads 9, the grid's
    // size now, not 12, the size it had when the column's own font was set.
    C->RestoreDefaults();
    EXPECT_EQ(C->GetFont()->GetSize(), 9);
    EXPECT_TRUE(C->GetAssignedValues().Empty());
}

// A default column only stands for its field. Setting alignment or read-only writes the value to
// the field and reads it back from there, so the assigned values stay empty and the setting is
// shared with whatever else shows that field.
TEST(ColumnValues, DefaultColumnsPassAlignmentAndReadOnlyToTheField) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    W.Attach(DS);
    // One default column for each field, in field order, which makes index 1 the NAME column.
    ASSERT_EQ(W.Columns()->Count(), 3);
    TOrvColumn* Name = W.Col(1);
    ASSERT_FALSE(Name->GetStored());
    Name->SetAlignment(host::taRightJustify);
    EXPECT_EQ(DS->FieldByName("NAME")->GetAlignment(), host::taRightJustify);
    EXPECT_FALSE(Name->GetAssignedValues().Contains(cvAlignment));
    // The column is fetched from the grid again after the field has changed, so the check does not
    // rest on the earlier pointer still being the grid's column.
    EXPECT_EQ(W.Col(1)->GetAlignment(), host::taRightJustify);
    W.Col(1)->SetReadOnly(true);
    EXPECT_TRUE(DS->FieldByName("NAME")->GetReadOnly());
    EXPECT_TRUE(W.Col(1)->GetReadOnly());
    EXPECT_FALSE(W.Col(1)->GetAssignedValues().Contains(cvReadOnly));

    // Customised columns keep their own values.
    W.Columns()->SetState(csCustomized);
    // From here on the same setter ends in the column's assigned values, and the field must stay
    // as it was.
    TOrvColumn* Id = W.Grid->ColumnByName("ID");
    Id->SetAlignment(host::taCenter);
    EXPECT_TRUE(Id->GetAssignedValues().Contains(cvAlignment));
    EXPECT_NE(DS->FieldByName("ID")->GetAlignment(), host::taCenter);
    // Nothing has been assigned for read-only, so the value read below is the default and can
    // follow the grid.
    EXPECT_FALSE(Id->IsReadOnlyStored());
    W.Grid->SetReadOnly(true);
    EXPECT_TRUE(Id->GetReadOnly()); // default follows the grid
}

// Traced through: a width of 40 under a minimum of 50 reads as 50. A maximum of 30 is raised to
// 50, so both bounds pin the width and a request for 500 still reads 50. Only when both bounds are
// lifted does 500 hold.
TEST(ColumnWidth, DefaultsAndBounds) {
    GridWorld W;
    TOrvColumn* C = W.Columns()->Add();
    EXPECT_EQ(C->GetWidth(), W.Grid->GetDefaultColWidth()); // a grid column without field
    C->SetWidth(40);
    C->SetWidthMin(50);
    EXPECT_EQ(C->GetWidth(), 50);
    C->SetWidthMax(30); // below the minimum: becomes the minimum
    EXPECT_EQ(C->GetWidthMax(), 50);
    // Of the negative values tried, -1 lifts a bound while -2 changes nothing, so both bounds must
    // still read 50 afterwards.
    C->SetWidthMin(-2); // ignored
    C->SetWidthMax(-2);
    EXPECT_EQ(C->GetWidthMin(), 50);
    EXPECT_EQ(C->GetWidthMax(), 50);
    C->SetWidth(500);
    EXPECT_EQ(C->GetWidth(), 50);
    // The width is set again after the bounds are gone, so the check shows that a new request is
    // no longer limited.
    C->SetWidthMax(-1);
    C->SetWidthMin(-1);
    C->SetWidth(500);
    EXPECT_EQ(C->GetWidth(), 500);
    C->SetWidth(-5); // records nothing
    EXPECT_EQ(C->GetWidth(), 500);
    // The grid column follows the column's width.
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->DataToRawColumn(C->GetIndex())), 500);
}

TEST(ColumnWidth, StoredRuleAndHiddenColumns) {
    TOrvDBGridColumns Free(nullptr, host::CollectionItemFactory<TOrvColumn>);
    TOrvColumn* C = Free.Add();
    EXPECT_FALSE(C->IsWidthStored());
    C->SetWidth(64); // the default width without grid, not assigned
    EXPECT_FALSE(C->IsWidthStored());
    C->SetWidth(80);
    C->SetWidth(64); // assigned now: 64 is written although it is the default
    EXPECT_TRUE(C->IsWidthStored());
    C->SetVisible(false);
    // A hidden column reports -1 to the grid's layout, but its real width is kept and can be read
    // separately, so that showing it again need not lose the 64.
    EXPECT_EQ(C->GetWidth(), -1);
    EXPECT_EQ(C->GetTrueWidth(), 64);

    GridWorld W;
    TOrvColumn* G = W.Columns()->Add();
    G->SetWidth(77);
    G->SetVisible(false);
    EXPECT_EQ(G->GetWidth(), -1);
    // The flag is set by hand to imitate a grid being saved. If a hidden column still reported -1
    // at that time, -1 would be saved in place of the 77.
    W.Grid->SetComponentStateFlag(host::csWriting, true);
    EXPECT_EQ(G->GetWidth(), 77); // hidden columns report their width while the grid is written
    W.Grid->SetComponentStateFlag(host::csWriting, false);
}

TEST(ColumnWidth, DefaultWidthMeasuresFieldAndTitle) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    W.Attach(DS);
    TOrvColumn* Name = W.Grid->ColumnByName("NAME");
    host::TFont* F = Name->GetFont();
    // The measured width of one digit includes the font's overhang. It is taken off here and added
    // once for the whole text below; otherwise it would be counted for each digit.
    const int Digit = F->TextWidth("0") - F->Metrics().tmOverhang;
    host::TField* Field = DS->FieldByName("NAME");
    // The field's display width is a number of characters. With digits 7 pixels wide, no overhang
    // and a display width of 20, the column would be 7 * 20 + 0 + 4 = 144 pixels.
    EXPECT_EQ(Name->DefaultWidth(), Digit * Field->GetDisplayWidth() + F->Metrics().tmOverhang + 4);
    // With title widths on, a long caption widens the column.
    W.Grid->SetOptions(W.Grid->GetOptions() - dgTitleWidthOff);
    Field->SetDisplayLabel("A caption far wider than twenty digits of the grid font");
    Name = W.Grid->ColumnByName("NAME");
    // The title is measured in its own font and as real text, not as a number of digits, and the
    // wider of title and field decides. The same 4 pixels are added.
    EXPECT_EQ(Name->DefaultWidth(), Name->GetTitle()->GetFont()->TextWidth(Field->GetDisplayLabel()) + 4);
}

// The image index of a check box column is its state: 0 unchecked, 1 checked, 2 grayed. It is
// worked out from the text of the current record, so the test walks the dataset to get a different
// state for each row.
TEST(ColumnCheckBox, ValuesImagesAndImageDraw) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get(), 0);
    DS->AppendRecord({host::Variant(1), host::Variant("y"), host::Variant("")});
    DS->AppendRecord({host::Variant(2), host::Variant("N"), host::Variant("")});
    DS->AppendRecord({host::Variant(3), host::Variant("X"), host::Variant("")});
    DS->First();
    W.Attach(DS);
    W.Columns()->SetState(csCustomized);
    TOrvColumn* C = W.Grid->ColumnByName("NAME");
    // Accepted while the column is no check box. It is set first so that switching the check box
    // on has something to clamp; the second attempt shows that the clamp also holds afterwards.
    C->SetImageDraw(idTileGrid);
    C->SetCheckBox(true);
    EXPECT_EQ(C->GetImageDraw(), idCenter); // clamped when switched on
    C->SetImageDraw(idTileGrid);
    EXPECT_EQ(C->GetImageDraw(), idCenter);
    C->SetCheckBoxValues("Y;N");
    EXPECT_TRUE(C->IsCheckBoxValuesStored());
    const int Expected[] = {1, 0, 2}; // y (any case) checked, N unchecked, X grayed
    // X equals neither text and so counts as grayed. The general image index must agree with the
    // check box index, as both name the same picture.
    for (int Want : Expected) {
        EXPECT_EQ(C->GetCheckBoxImageIndex(), Want) << DS->GetRecNo();
        EXPECT_EQ(C->GetImageIndex(), Want);
        DS->Next();
    }
    // The texts come back in the case they were given, although the lowercase y of the first
    // record matched.
    EXPECT_EQ(C->CheckBoxTrueText(), "Y");
    EXPECT_EQ(C->CheckBoxFalseText(), "N");
    C->SetCheckBoxValues("");
    EXPECT_EQ(C->GetCheckBoxValues(), "True;False");
    EXPECT_FALSE(C->IsCheckBoxValuesStored());
    // Without a semicolon the whole string is the text for checked.
    C->SetCheckBoxValues("OnlyTrue");
    EXPECT_EQ(C->CheckBoxTrueText(), "OnlyTrue");
    EXPECT_EQ(C->CheckBoxFalseText(), "");
}

TEST(ColumnCheckBox, ToggleWritesTheOtherValue) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get(), 0);
    DS->AppendRecord({host::Variant(1), host::Variant("X"), host::Variant("")});
    DS->First();
    W.Attach(DS);
    W.Columns()->SetState(csCustomized);
    TOrvColumn* C = W.Grid->ColumnByName("NAME");
    C->SetCheckBoxValues("Y;N");
    C->ToggleCheckBoxValue(); // not a check box column yet: nothing
    EXPECT_EQ(DS->FieldByName("NAME")->GetAsString(), "X");
    C->SetCheckBox(true);
    // The toggles change the field within this pending edit. Nothing is posted, so the values are
    // read from the field itself.
    DS->Edit();
    const char* Cycle[] = {"Y", "N", "Y"}; // a grayed value toggles to true
    // X matches neither text, so the first toggle gives Y; from then on the two texts alternate.
    // The last value, Y, is also what the refused toggle further down must leave.
    for (const char* Want : Cycle) {
        C->ToggleCheckBoxValue();
        EXPECT_EQ(DS->FieldByName("NAME")->GetAsString(), Want);
    }
    W.Grid->SetReadOnly(true); // the grid refuses the change
    C->ToggleCheckBoxValue();
    EXPECT_EQ(DS->FieldByName("NAME")->GetAsString(), "Y");
}

// A check box column without a field has no value to show, so it mirrors whether the current
// record is among the grid's selected rows. Toggling selects or deselects that row and leaves the
// data alone.
TEST(ColumnCheckBox, WithoutFieldItShowsAndTogglesTheRowSelection) {
    GridWorld W;
    W.Attach(orvtest::MakeFlatDataSet(W.Owner.get()));
    W.Columns()->SetState(csCustomized);
    TOrvColumn* Marker = W.Columns()->Add();
    Marker->SetCheckBox(true);
    ASSERT_EQ(Marker->GetField(), nullptr);
    EXPECT_EQ(Marker->GetCheckBoxImageIndex(), 0);
    Marker->ToggleCheckBoxValue();
    EXPECT_TRUE(W.Grid->SelectedRows()->GetCurrentRowSelected());
    EXPECT_EQ(Marker->GetCheckBoxImageIndex(), 1);
    Marker->ToggleCheckBoxValue();
    EXPECT_EQ(Marker->GetCheckBoxImageIndex(), 0);
}

// The option belongs to the whole grid, so a single check box column switches it off for all the
// others too. The option is asserted first, as the test would otherwise pass on a grid that never
// had it.
TEST(ColumnCheckBox, SwitchingOnDropsAlwaysShowEditor) {
    GridWorld W;
    TOrvColumn* C = W.Columns()->Add();
    W.Grid->SetOptions(W.Grid->GetOptions() + dgAlwaysShowEditor);
    ASSERT_TRUE(W.Grid->GetOptions().Contains(dgAlwaysShowEditor));
    C->SetCheckBox(true);
    EXPECT_FALSE(W.Grid->GetOptions().Contains(dgAlwaysShowEditor));
}

// A column that is no check box takes its image index straight from the field's value, 4 here;
// text that cannot be read as a number gives -1, no image.
TEST(ColumnImages, IndexFromFieldValues) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get(), 0);
    DS->AppendRecord({host::Variant(4), host::Variant("seven"), host::Variant("")});
    DS->First();
    W.Attach(DS);
    EXPECT_EQ(W.Grid->ColumnByName("ID")->GetImageIndex(), 4);
    EXPECT_EQ(W.Grid->ColumnByName("NAME")->GetImageIndex(), -1); // not a number
    // A pointer that is not null but points at nothing real, so that the check can tell a written
    // null from an untouched variable. It must never be dereferenced.
    host::TBitmap* Bitmap = reinterpret_cast<host::TBitmap*>(1);
    W.Grid->ColumnByName("ID")->GetImage(0, Bitmap); // no image list
    EXPECT_EQ(Bitmap, nullptr);
}

// ---- object-field tree ----------------------------------------------------------------------------------------

struct ObjectColumns : ::testing::Test {
    GridWorld W;
    host::TMemDataSet* DS = nullptr;
    // The dataset has fields but no records, as these tests need only the shape of the tree. It
    // belongs to the owner in W and is not deleted here.
    void SetUp() override {
        DS = orvtest::MakeAddrGeoDataSet(W.Owner.get());
        W.Attach(DS);
    }
    // Looks the column up by its full field name on each call, so the tests stay right when
    // columns change their index.
    TOrvColumn* By(const char* Name) { return W.Grid->ColumnByName(Name); }
};

TEST_F(ObjectColumns, TreeShape) {
    ASSERT_EQ(W.Columns()->Count(), 6);
    const char* Order[] = {"ID", "ADDR", "ADDR.STREET", "ADDR.GEO", "ADDR.GEO.LAT", "NAME"};
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(W.Col(I)->GetFieldName(), Order[I]);
    EXPECT_TRUE(By("ADDR")->GetExpandable());
    EXPECT_TRUE(By("ADDR")->GetExpanded());
    EXPECT_FALSE(By("ID")->GetExpandable());
    EXPECT_FALSE(By("ID")->GetExpanded()); // not expandable: never expanded
    EXPECT_EQ(By("ADDR.GEO.LAT")->GetParentColumn(), By("ADDR.GEO"));
    EXPECT_EQ(By("ADDR.GEO.LAT")->Depth(), 2);
    EXPECT_EQ(By("ADDR")->Depth(), 0);
    // The expand index is the last index of a column's subtree: ADDR stands at 1 and its
    // descendants run to 4, ADDR.GEO at 3 has one child at 4, and a column without children gives
    // its own index.
    EXPECT_EQ(By("ADDR")->GetExpandIndex(), 4);
    EXPECT_EQ(By("ADDR.GEO")->GetExpandIndex(), 4);
    EXPECT_EQ(By("ID")->GetExpandIndex(), 0);
    EXPECT_FALSE(By("ADDR")->GetShowing()); // an expanded parent gives way to its children
    EXPECT_TRUE(By("ADDR.STREET")->GetShowing());
    // ADDR.GEO.LAT shows at depth 2, which gives three title rows.
    EXPECT_EQ(W.Grid->TitleOffset(), 3); // object view: 1 + deepest showing depth

    const int Line = W.Grid->GetColLineWidth();
    // Only columns that show count: ADDR.GEO is expanded and so adds nothing itself. Each of the
    // two leaves brings its width and one grid line.
    EXPECT_EQ(By("ADDR")->GetExpandWidth(), By("ADDR.STREET")->GetWidth() + By("ADDR.GEO.LAT")->GetWidth() + 2 * Line);

    // Collapsing swaps the roles: the parent shows in place of its child. The subtree of ADDR now
    // ends at ADDR.GEO, index 3, as the hidden LAT at 4 no longer counts.
    By("ADDR.GEO")->SetExpanded(false);
    EXPECT_TRUE(By("ADDR.GEO")->GetShowing());
    EXPECT_FALSE(By("ADDR.GEO.LAT")->GetShowing());
    EXPECT_EQ(By("ADDR")->GetExpandIndex(), 3); // a collapsed child counts with its own index
    By("ADDR")->SetVisible(false);
    EXPECT_FALSE(By("ADDR.STREET")->GetVisible()); // a hidden parent hides its subtree
    EXPECT_EQ(By("ADDR")->GetExpandWidth(), 0);
}

TEST_F(ObjectColumns, CollapsingMovesTheCursorOffAHiddenChild) {
    W.Grid->SetSelectedIndex(By("ADDR.GEO.LAT")->GetIndex());
    ASSERT_EQ(W.Grid->GetSelectedIndex(), 4);
    // Collects the field name for each expand event, so the test sees both which column raised it
    // and how often.
    std::vector<std::string> Expanded;
    W.Grid->OnColExpand = [&](TOrvColumn* Column) { Expanded.push_back(Column->GetFieldName()); };
    By("ADDR.GEO")->SetExpanded(false);
    EXPECT_EQ(W.Grid->GetSelectedIndex(), 3); // one step left, onto the collapsed column itself
    // The hidden child keeps its place among the columns; only its width in the grid drops to -1.
    EXPECT_EQ(W.Grid->GetColWidths(W.Grid->DataToRawColumn(4)), -1);
    EXPECT_EQ(Expanded, std::vector<std::string>{"ADDR.GEO"});
    By("ID")->SetExpanded(false); // not expandable: the flag changes, no expand event
    EXPECT_EQ(Expanded.size(), 1u);
}

TEST_F(ObjectColumns, CustomisedColumnsMoveWithTheirSubtree) {
    // Customised columns are moved themselves. In the default state the same call would move the
    // dataset's field instead.
    W.Columns()->SetState(csCustomized);
    ASSERT_EQ(W.Columns()->Count(), 6);
    auto Names = [&] {
        std::string S;
        for (int I = 0; I < W.Columns()->Count(); ++I)
            S += W.Col(I)->GetFieldName() + " ";
        return S;
    };
    By("NAME")->SetIndex(0);
    EXPECT_EQ(Names(), "NAME ID ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT ");
    By("ADDR")->SetIndex(0); // left: the block starts at 0
    EXPECT_EQ(Names(), "ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT NAME ID ");
    // The index given is where the block's far end lands. ADDR and its three descendants take 2 to
    // 5, so ADDR itself ends at 2, not at 5.
    By("ADDR")->SetIndex(5); // right: the block ends at 5
    EXPECT_EQ(Names(), "NAME ID ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT ");
    // GEO and LAT go from 4 and 5 to 2 and 3, which pushes ADDR and STREET to the right. A child
    // may thus end up left of its own parent.
    By("ADDR.GEO")->SetIndex(2); // a sub-object moves with its own child
    EXPECT_EQ(Names(), "NAME ID ADDR.GEO ADDR.GEO.LAT ADDR ADDR.STREET ");
    By("ID")->SetIndex(-1); // ignored
    EXPECT_EQ(W.Col(1)->GetFieldName(), "ID");
}

// A column class of its own sees the moves of child columns, and the blocks land as with plain columns; an
// index past the end moves to the end.
struct TMoveRecordingColumn : TOrvColumn {
    using TOrvColumn::TOrvColumn;
    // Static because the collection's factory creates the columns and leaves no way to hand them a
    // list. Null means that nothing is recorded.
    static inline std::vector<std::string>* Moves = nullptr;
    // The call is noted before the base class acts, so a parent comes ahead of the child moves it
    // causes. The index noted is the one asked for, such as 99, not the one it is cut down to.
    void SetIndex(int Value) override {
        if (Moves) Moves->push_back(GetFieldName() + ">" + std::to_string(Value));
        TOrvColumn::SetIndex(Value);
    }
};

TEST_F(ObjectColumns, ChildrenMoveThroughTheVirtualSetIndex) {
    // A second collection on the same grid, needed because the grid's own columns are not of the
    // recording class. It is filled while Moves is still null, so building it leaves no entries.
    TOrvDBGridColumns Cols(W.Grid, &host::CollectionItemFactory<TMoveRecordingColumn>);
    for (const char* Name : {"ID", "ADDR", "ADDR.STREET", "ADDR.GEO", "ADDR.GEO.LAT", "NAME"})
        Cols.Add()->SetFieldName(Name);
    auto Names = [&] {
        std::string S;
        for (int I = 0; I < Cols.Count(); ++I) S += Cols.GetColumn(I)->GetFieldName() + " ";
        return S;
    };
    // The cases build on each other: each starts from the order the one before it left, so they
    // cannot be reordered or removed singly.
    struct Case {
        const char* Column;
        int Index;
        const char* Order;
        // Calls expected, in order. To the right, each child sent to 5 lands behind the one before
        // it, so they go first to last. To the left, each child sent to 0 lands in front of the
        // earlier ones, so they go last to first. A target inside the block, 3 for ADDR spanning 2
        // to 5, moves no child.
        std::vector<std::string> Moves;
    } Cases[] = {
        {"NAME", 0, "NAME ID ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT ", {"NAME>0"}},
        // Left: the children last first, each taking its own subtree along (GEO moves LAT).
        {"ADDR", 0, "ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT NAME ID ", {"ADDR>0", "ADDR.GEO>0", "ADDR.GEO.LAT>0", "ADDR.STREET>0"}},
        // Right, past the end: the block ends at the last index.
        {"ADDR", 99, "NAME ID ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT ", {"ADDR>99", "ADDR.STREET>5", "ADDR.GEO>5", "ADDR.GEO.LAT>5"}},
        {"ADDR", 3, "NAME ID ADDR ADDR.STREET ADDR.GEO ADDR.GEO.LAT ", {"ADDR>3"}}, // inside its own subtree
        {"ADDR.GEO", 2, "NAME ID ADDR.GEO ADDR.GEO.LAT ADDR ADDR.STREET ", {"ADDR.GEO>2", "ADDR.GEO.LAT>2"}},
    };
    std::vector<std::string> Moves;
    TMoveRecordingColumn::Moves = &Moves;
    for (const Case& C : Cases) {
        Moves.clear();
        // Searched for in this collection, as the grid's own lookup by name would find the grid's
        // columns instead. Each name in the table must be one added above, since the result is
        // used directly.
        TOrvColumn* Column = nullptr;
        for (int I = 0; I < Cols.Count(); ++I)
            if (Cols.GetColumn(I)->GetFieldName() == C.Column) Column = Cols.GetColumn(I);
        Column->SetIndex(C.Index);
        EXPECT_EQ(Names(), C.Order) << C.Column << " " << C.Index;
        EXPECT_EQ(Moves, C.Moves) << C.Column << " " << C.Index;
    }
    // The list is a local variable, so the static pointer is cleared before it goes. The checks in
    // the loop do not end the test on a mismatch, so this line is still reached then.
    TMoveRecordingColumn::Moves = nullptr;
}

TEST(ColumnMove, DefaultColumnMovesItsField) {
    GridWorld W;
    host::TMemDataSet* DS = orvtest::MakeFlatDataSet(W.Owner.get());
    W.Attach(DS);
    // A default column has no order of its own: the move is made on the dataset's field and the
    // columns follow it. ID and NAME shift one place right, and the columns must not become
    // customised by this.
    W.Grid->ColumnByName("CITY")->SetIndex(0);
    EXPECT_EQ(DS->FieldByName("CITY")->GetIndex(), 0);
    EXPECT_EQ(W.Col(0)->GetFieldName(), "CITY");
    EXPECT_EQ(W.Col(1)->GetFieldName(), "ID");
    EXPECT_EQ(W.Columns()->GetState(), csDefault);
}

// ---- restore and assign -----------------------------------------------------------------------------------------

TEST(ColumnRestore, ResetsAppearanceKeepsIdentity) {
    GridWorld W;
    // Menu and image list belong to the owner; the column merely refers to them, and the restore
    // below must leave those references in place.
    auto* Menu = new host::TPopupMenu(W.Owner.get());
    auto* Images = new host::TImageList(W.Owner.get());
    TOrvColumn* C = W.Columns()->Add();
    C->SetFieldName("NAME");
    C->SetVisible(false);
    C->SetDropDownRows(12);
    C->SetPopupMenu(Menu);
    C->SetImages(Images);
    C->SetColor(host::clRed);
    C->SetWidth(99);
    C->SetCheckBox(true);
    C->SetHint("h");
    C->GetPickList()->Add("a");
    C->SetWidthMin(10);
    // Resets the assigned values and also the check box, hint, pick list and minimum width. What
    // ties the column to its data and surroundings stays: field name, own visibility, drop-down
    // rows, menu and images.
    C->RestoreDefaults();
    EXPECT_TRUE(C->GetAssignedValues().Empty());
    EXPECT_EQ(C->GetFieldName(), "NAME");
    // The column's own flag is read, since the general visibility also depends on the parent
    // columns.
    EXPECT_FALSE(C->GetOwnVisible());
    EXPECT_EQ(C->GetDropDownRows(), 12u);
    EXPECT_EQ(C->GetPopupMenu(), Menu);
    EXPECT_EQ(C->GetImages(), Images);
    EXPECT_FALSE(C->GetCheckBox());
    EXPECT_EQ(C->GetHint(), "");
    EXPECT_EQ(C->GetPickList()->Count(), 0);
    EXPECT_EQ(C->GetWidthMin(), -1);
}

TEST(ColumnAssign, CopiesAssignedValuesAndPlainProperties) {
    GridWorld W;
    TOrvColumn* Src = W.Columns()->Add();
    TOrvColumn* Dst = W.Columns()->Add();
    Src->SetFieldName("CITY");
    Src->SetWidth(123);
    Src->SetColor(host::clTeal);
    Src->SetWordWrap(false);
    Src->SetCheckBoxValues("Yes;No");
    Src->GetPickList()->Add("one");
    Src->GetPickText()->Add("One");
    Src->GetTitle()->SetCaption("Town");
    // Values the source does not have, set so that the test can tell a full replacement from a
    // mere merge.
    Dst->SetHint("old");
    Dst->SetReadOnly(true);
    Dst->Assign(Src);
    EXPECT_EQ(Dst->GetFieldName(), "CITY");
    EXPECT_EQ(Dst->GetWidth(), 123);
    EXPECT_EQ(Dst->GetColor(), host::clTeal);
    EXPECT_FALSE(Dst->GetWordWrap());
    EXPECT_EQ(Dst->GetCheckBoxValues(), "Yes;No");
    // The list's text ends each entry with a line break, hence the one after a single entry.
    EXPECT_EQ(Dst->GetPickList()->GetText(), "one\n");
    EXPECT_EQ(Dst->GetPickText()->GetText(), "One\n");
    EXPECT_EQ(Dst->GetTitle()->GetCaption(), "Town");
    EXPECT_EQ(Dst->GetHint(), "");                               // restored first, then copied
    EXPECT_FALSE(Dst->GetAssignedValues().Contains(cvReadOnly)); // not assigned on the source
    // Equal sets cover both directions: what the source had assigned has arrived, and what only
    // the target had is gone.
    EXPECT_EQ(Dst->GetAssignedValues(), Src->GetAssignedValues());

    // A list of strings is no column. The refusal must come before anything is reset, so the
    // target still has its field name.
    host::TStringList Foreign;
    EXPECT_THROW(Dst->Assign(&Foreign), host::EConvertError);
    EXPECT_EQ(Dst->GetFieldName(), "CITY");

    // A column copied onto itself, directly or through the collection, keeps what it had.
    Dst->Assign(Dst);
    // Assigning restores the target before it copies. With source and target the same column, that
    // would wipe the values before they are read, so the self-copy has to be recognised on this
    // path as well.
    W.Columns()->SetColumn(Dst->GetIndex(), Dst);
    EXPECT_EQ(Dst->GetWidth(), 123);
    EXPECT_EQ(Dst->GetColor(), host::clTeal);
    EXPECT_EQ(Dst->GetPickList()->GetText(), "one\n");
    EXPECT_EQ(Dst->GetTitle()->GetCaption(), "Town");
    EXPECT_EQ(Dst->GetAssignedValues(), Src->GetAssignedValues());
}

} // namespace
