// The grid as an object: defaults, built-in image lists, options and their effects, grid style presets, fonts,
// removal notifications, column lookup and the small window operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "host/Menus.h"
#include "host/Themes.h"
#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "host/win/User.h"

using namespace orv;
using orvtest::FillPeople;
using orvtest::GridTest;

namespace {

// The default options with some members added and some removed.
TOrvDBGridOptions Opts(std::initializer_list<TOrvDBGridOption> Add, std::initializer_list<TOrvDBGridOption> Remove) {
    // Add is applied before Remove, so an option named in both lists ends up out of the set.
    // Opts({}, {dgTitles}) is simply the default set without dgTitles.
    TOrvDBGridOptions O = OrvDBGridDefaultOptions;
    for (auto A : Add)
        O.Include(A);
    for (auto R : Remove)
        O.Exclude(R);
    return O;
}

} // namespace

// The fixture links Data to Source but does not give Source to the grid, so these are the values
// of an unbound grid. A test that needs records calls Bind first.
TEST_F(GridTest, NewGridHasTheDeclaredDefaults) {
    // Comparing the raw mask instead of OrvDBGridDefaultOptions pins the bit positions as well as
    // the members, so moving an enumerator shows here even when the default set names the same
    // options.
    EXPECT_EQ(Grid->GetOptions().Raw(), 0x991BCCFDu);
    EXPECT_EQ(Grid->GetLinesCount(), 1);
    EXPECT_EQ(Grid->GetLinesCountMax(), -1);
    EXPECT_EQ(Grid->GetLinesCountMin(), 1);
    EXPECT_EQ(Grid->GetTitleLinesCount(), 1);
    EXPECT_EQ(Grid->GetHeaderLinesCount(), 1);
    EXPECT_EQ(Grid->GetFillerIndex(), -7);
    EXPECT_EQ(Grid->GetIndicatorWidth(), 11);
    EXPECT_EQ(Grid->GetFixedCols(), 0);
    EXPECT_EQ(Grid->GetFixedStyle(), fsDefault);
    EXPECT_EQ(Grid->GetFixedTheme(), ftDefault);
    EXPECT_EQ(Grid->GetFillerColor(), host::clBtnFace);
    EXPECT_EQ(Grid->GetHeaderColor(), host::clBtnFace);
    EXPECT_EQ(Grid->GetFixedColor(), host::clBtnFace);
    EXPECT_EQ(Grid->GetColor(), host::clWindow);
    EXPECT_FALSE(Grid->GetParentColor());
    EXPECT_TRUE(Grid->GetFillerButton());
    EXPECT_TRUE(Grid->GetDefaultDrawing());
    EXPECT_FALSE(Grid->GetReadOnly());
    EXPECT_FALSE(Grid->GetStretchMode());
    EXPECT_EQ(Grid->GetStretchWidthMax(), -1);
    EXPECT_EQ(Grid->GetStretchWidthMin(), -1);
    EXPECT_EQ(Grid->GetScrollBars(), host::ssBoth);
    EXPECT_EQ(Grid->TCustomGrid::GetScrollBars(), host::ssHorizontal); // the vertical bar is the grid's own
    EXPECT_EQ(Grid->GetHintOptions(), (TOrvHintOptions{hoTitleHints, hoShowTitleHints, hoEditorHints, hoShowToolTips}));
    EXPECT_EQ(Grid->GetGridStyle()->GetVisualStyle(), vsDefault);
    // The grid and its base class hold separate values: the property above reads true while the
    // qualified call reads false. Dropping the qualifier would test the wrong one.
    EXPECT_FALSE(Grid->TCustomGrid::GetDefaultDrawing());
    EXPECT_EQ(Grid->GetDataSource(), nullptr);
    EXPECT_EQ(Grid->GetMasterGrid(), nullptr);
    EXPECT_EQ(Grid->GetColumns()->Count(), 1); // the empty column of a grid without data
}

// A plain TEST, because the GridTest constructor already builds a grid, and here the locale has to
// be in place before the grid is constructed.
TEST(GridLocale, KoreanLocaleAddsAlwaysShowEditor) {
    // The grid reads the host's system locale when it is built; the host takes it from the environment.
    const host::TSysLocale Saved = host::SysLocale;
    host::SysLocale.PriLangID = host::LANG_KOREAN;
    // FarEast stays true for the Japanese half below, so the language alone differs between the
    // two cases.
    host::SysLocale.FarEast = true;
    {
        orvtest::TestForm Form;
        auto* G = Form.Add<TOrvDBGrid>();
        EXPECT_TRUE(G->GetOptions().Contains(dgAlwaysShowEditor));
        EXPECT_EQ(G->GetOptions(), OrvDBGridDefaultOptions + dgAlwaysShowEditor);
        // Differing from the declared default, the options reach the form stream.
        host::TMemoryStream Binary, Text;
        // The writer is a temporary that is gone by the end of this statement, before Binary is
        // rewound and read.
        host::TWriter(&Binary).WriteRootComponent(G);
        Binary.SetPosition(0);
        // The binary form is turned into text so that the option can be searched for by name. The
        // conversion reads Binary to its end, which is why it is rewound once more before
        // ReadComponent.
        host::ObjectBinaryToText(&Binary, &Text);
        const std::string Written(reinterpret_cast<const char*>(Text.Memory()), static_cast<size_t>(Text.GetSize()));
        EXPECT_NE(Written.find("dgAlwaysShowEditor"), std::string::npos) << Written;
        // The base grid keeps the editor open, on a new grid and on one read from a form with the same options.
        EXPECT_TRUE(G->TCustomGrid::GetOptions().Contains(host::goAlwaysShowEditor));
        auto* Read = Form.Add<TOrvDBGrid>();
        Binary.SetPosition(0);
        Binary.ReadComponent(Read);
        EXPECT_TRUE(Read->TCustomGrid::GetOptions().Contains(host::goAlwaysShowEditor));
        // So Enter posts and the editor stays.
        auto* Data = new host::TMemDataSet(Form.Form());
        auto* Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        FillPeople(Data, 3);
        Read->SetDataSource(Source);
        orvtest::Focus(Read);
        // Index 1 counts data columns without the indicator, so it is NAME (ID is 0), a string
        // field that takes the typed letter.
        Read->SetSelectedIndex(1);
        orvtest::TypeText("x");
        orvtest::PressKey(host::VK_RETURN);
        EXPECT_TRUE(Read->GetEditorMode());
    }
    host::SysLocale.PriLangID = host::LANG_JAPANESE; // another Far East locale: no change
    {
        orvtest::TestForm Form;
        EXPECT_FALSE(Form.Add<TOrvDBGrid>()->GetOptions().Contains(dgAlwaysShowEditor));
    }
    // The locale is shared by the whole process, so later tests would build their grids under it.
    // A failed EXPECT does not leave the test, so this line still runs after one.
    host::SysLocale = Saved;
}

TEST_F(GridTest, BuiltInImageListsAreCutFromTheBitmapsWithOliveTransparent) {
    struct Case {
        host::TImageList* List;
        int Count, Side;
    } Cases[] = {{Grid->IndicatorsList(), 8, 16}, {Grid->CheckBoxesList(), 3, 13}, {Grid->MarkersList(), 20, 16}};
    for (const Case& C : Cases) {
        // ASSERT ends the test here on a null list, since the next lines dereference it.
        ASSERT_NE(C.List, nullptr);
        EXPECT_EQ(C.List->GetCount(), C.Count);
        EXPECT_EQ(C.List->GetWidth(), C.Side);
        EXPECT_EQ(C.List->GetHeight(), C.Side);
    }
    // Indicator 0 (current record) drawn on white: the corner stays white, the triangle is black.
    host::TBitmap B;
    B.SetSize(16, 16);
    // The white ground is what makes transparency visible: an olive corner drawn opaquely would
    // overwrite the white at (0, 0).
    B.GetCanvas()->GetBrush()->SetColor(host::clWhite);
    B.GetCanvas()->FillRect(host::Rect(0, 0, 16, 16));
    Grid->IndicatorsList()->Draw(B.GetCanvas(), 0, 0, 0);
    EXPECT_EQ(B.GetCanvas()->GetPixel(0, 0), host::clWhite);
    EXPECT_EQ(B.GetCanvas()->GetPixel(6, 8), host::clBlack);
    // The checked box has its mark, the unchecked one a white face.
    host::TBitmap C;
    C.SetSize(13, 13);
    Grid->CheckBoxesList()->Draw(C.GetCanvas(), 0, 0, 1);
    EXPECT_EQ(C.GetCanvas()->GetPixel(5, 8), host::clBlack);
    // Drawn over the checked box without clearing the bitmap, so the same pixel (5, 8) must turn
    // from black to white. If the face were transparent, the black mark of the first drawing would
    // still show.
    Grid->CheckBoxesList()->Draw(C.GetCanvas(), 0, 0, 0);
    EXPECT_EQ(C.GetCanvas()->GetPixel(5, 8), host::clWhite);
}

// --- Options ---------------------------------------------------------------------------------------------------

TEST_F(GridTest, OptionsDeriveTheBaseGridOptions) {
    struct Case {
        TOrvDBGridOption Option;
        host::TGridOptions Base;
    } Cases[] = {
        {dgEditing, {host::goEditing}},
        {dgColumnResize, {host::goColSizing, host::goColMoving}},
        {dgColLines, {host::goFixedVertLine, host::goVertLine}},
        {dgRowLines, {host::goFixedHorzLine, host::goHorzLine}},
        {dgTabs, {host::goTabs}},
        {dgRowResize, {host::goRowSizing}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Option);
        Grid->SetOptions(Opts({}, {C.Option}));
        // Intersects is stricter than a negated ContainsAll: for dgColLines, losing goVertLine but
        // keeping goFixedVertLine would still fail.
        EXPECT_FALSE(Grid->TCustomGrid::GetOptions().Intersects(C.Base));
        // All six options of the table belong to the defaults, so restoring the defaults turns the
        // removed one back on and also prepares the next case.
        Grid->SetOptions(OrvDBGridDefaultOptions);
        EXPECT_TRUE(Grid->TCustomGrid::GetOptions().ContainsAll(C.Base));
    }
    Grid->SetOptions(Opts({dgThumbTracking, dgAlwaysShowEditor}, {}));
    EXPECT_TRUE(Grid->TCustomGrid::GetOptions().ContainsAll({host::goThumbTracking, host::goAlwaysShowEditor}));
}

TEST_F(GridTest, RowSelectDropsCellEditing) {
    // dgEditing comes in with the defaults and dgAlwaysShowEditor is asked for in the same call,
    // so this shows that row selection wins over both, whether they were there before or arrive
    // together with it.
    Grid->SetOptions(Opts({dgRowSelect, dgAlwaysShowEditor}, {}));
    EXPECT_TRUE(Grid->GetOptions().Contains(dgRowSelect));
    EXPECT_FALSE(Grid->GetOptions().Contains(dgEditing));
    EXPECT_FALSE(Grid->GetOptions().Contains(dgAlwaysShowEditor));
    EXPECT_TRUE(Grid->TCustomGrid::GetOptions().Contains(host::goRowSelect));
    EXPECT_FALSE(Grid->TCustomGrid::GetOptions().Contains(host::goEditing));
}

TEST_F(GridTest, AlwaysShowEditorIsRefusedWhileACheckBoxOrNonEditingColumnExists) {
    TOrvColumn* A = Grid->GetColumns()->Add();
    A->SetFieldName("NAME");
    A->SetCheckBox(true);
    // The refusal raises nothing: the call returns normally and the option is just missing from
    // the set afterwards.
    Grid->SetOptions(Opts({dgAlwaysShowEditor}, {}));
    EXPECT_FALSE(Grid->GetOptions().Contains(dgAlwaysShowEditor));
    // The check box is taken off before ShowEdit is turned off, so the second refusal can come
    // from ShowEdit alone. The last step clears both and shows that the option is accepted once
    // neither stands in the way.
    A->SetCheckBox(false);
    A->SetShowEdit(false);
    Grid->SetOptions(Opts({dgAlwaysShowEditor}, {}));
    EXPECT_FALSE(Grid->GetOptions().Contains(dgAlwaysShowEditor));
    A->SetShowEdit(true);
    Grid->SetOptions(Opts({dgAlwaysShowEditor}, {}));
    EXPECT_TRUE(Grid->GetOptions().Contains(dgAlwaysShowEditor));
}

TEST_F(GridTest, LayoutOptionsRedoTheLayoutAndOthersDoNot) {
    Bind(5);
    struct Case {
        TOrvDBGridOption Option;
        bool Layout;
    } Cases[] = {
        {dgEditing, true},
        {dgTitles, true},
        {dgIndicator, true},
        {dgColLines, true},
        {dgRowLines, true},
        {dgRowSelect, true},
        {dgMultiSelect, true},
        {dgTitleHeaders, true},
        {dgTitleWidthOff, true},
        {dgMarkerAutoAlign, true},
        {dgIndicatorMarkOff, true},
        {dgInternalSelect, true},
        {dgForceSequence, true},
        {dgAlwaysShowSelection, true},
        {dgAlwaysShowEditor, true},
        {dgColumnResize, false},
        {dgTabs, false},
        {dgConfirmDelete, false},
        {dgCancelOnExit, false},
        {dgRightMoving, false},
        {dgTitleButtons, false},
        {dgRowResize, false},
        {dgRowScroll, false},
        {dgAllowDeleteOff, false},
        {dgAllowInsertOff, false},
        {dgMarkerAutoToggle, false},
        {dgMarkerAutoSwitch, false},
        {dgMarkerAscendOnly, false},
        {dgAutoUnselectOff, false},
        {dgExtendedSelect, false},
        {dgThumbTracking, false},
        {dgHotButtons, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Option);
        TOrvDBGridOptions O = OrvDBGridDefaultOptions;
        // Each option is flipped away from its default, so the call is sure to request a change.
        // Including an option that is already set would request nothing, and the rows that expect
        // no layout would pass without testing anything.
        if (O.Contains(C.Option))
            O.Exclude(C.Option);
        else
            O.Include(C.Option);
        // LayoutCount only matters as a difference here, read afresh for each case so that the
        // layouts caused by restoring the defaults are left out.
        const int64_t Before = Grid->LayoutCount();
        Grid->SetOptions(O);
        // Exactly one layout is expected, not at least one. This holds for dgRowSelect too, where
        // a single call adds one option and drops dgEditing with it.
        EXPECT_EQ(Grid->LayoutCount() - Before, C.Layout ? 1 : 0);
        Grid->SetOptions(OrvDBGridDefaultOptions);
    }
}

TEST_F(GridTest, TitlesAndIndicatorOptionsShapeTheGrid) {
    Bind(5);
    EXPECT_EQ(Grid->TitleOffset(), 1);
    EXPECT_EQ(Grid->IndicatorOffset(), 1);
    EXPECT_EQ(Grid->GetColCount(), 5); // indicator + 4 fields
    Grid->SetOptions(Opts({}, {dgTitles, dgIndicator}));
    EXPECT_EQ(Grid->TitleOffset(), 0);
    EXPECT_EQ(Grid->IndicatorOffset(), 0);
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_EQ(Grid->GetFixedRows(), 0);
    // Read from the base class, because the grid's own FixedCols is 0 on a new grid anyway and
    // would prove nothing.
    EXPECT_EQ(Grid->TCustomGrid::GetFixedCols(), 0);
}

TEST_F(GridTest, TitleWidthOffDecidesWhetherTitlesWidenDefaultColumns) {
    Bind(3);
    host::TField* Id = Data->FindField("ID");
    // A display width of 2 keeps the data narrow, so the long label decides the width as soon as
    // titles are allowed to count.
    Id->SetDisplayWidth(2);
    Id->SetDisplayLabel("Identification of the person");
    TOrvColumn* Column = Grid->GetColumns()->GetColumn(0);
    // Measured under the defaults, which contain dgTitleWidthOff, so the title has no say in this
    // width yet.
    const int Narrow = Column->GetWidth();
    Grid->SetOptions(OrvDBGridDefaultOptions - dgTitleWidthOff);
    const int Wide = Column->GetWidth();
    EXPECT_EQ(Wide, Grid->GetCanvas()->TextWidth("Identification of the person") + 4);
    EXPECT_GT(Wide, Narrow);
    // Grid column 0 is the indicator, so data column 0 sits at grid index 1.
    EXPECT_EQ(Grid->GetColWidths(1), Wide);
    Grid->SetOptions(OrvDBGridDefaultOptions);
    EXPECT_EQ(Column->GetWidth(), Narrow);
}

TEST_F(GridTest, TurningMultiSelectOffDropsTheSelectedRows) {
    Bind(10);
    Grid->SetOptions(Opts({dgMultiSelect}, {}));
    Grid->SelectedBookmarks()->SetCurrentRowSelected(true);
    // FillPeople leaves the dataset on record 1, so this moves to record 4 and the list holds two
    // separate rows.
    Data->MoveBy(3);
    Grid->SelectedBookmarks()->SetCurrentRowSelected(true);
    ASSERT_EQ(Grid->SelectedBookmarks()->GetCount(), 2);
    std::vector<TSelectAction> Events;
    // Attached after the rows are selected, so their own events are not recorded. The two rows
    // then leave with a single saClear, not with one event each.
    Grid->OnRowSelect = [&](host::TObject*, TSelectAction A) { Events.push_back(A); };
    Grid->SetOptions(OrvDBGridDefaultOptions);
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 0);
    EXPECT_EQ(Events, std::vector<TSelectAction>{saClear});
}

// --- Grid style --------------------------------------------------------------------------------------------------

TEST_F(GridTest, GridStyleSpacesAndPresets) {
    TOrvGridStyle* S = Grid->GetGridStyle();
    // Theming is global and decides what vsDefault means, so it is fixed before the preset is
    // applied.
    host::ThemeServices()->SetThemesEnabled(false);
    S->SetVisualStyle(vsDefault); // unthemed: the standard spacing
    EXPECT_EQ(
        (std::vector<int>{S->GetDataRowSpace(), S->GetHeaderRowSpace(), S->GetTitleColMargin(), S->GetTitleRowSpace()}),
        (std::vector<int>{3, 4, 0, 4}));
    // Changing one space by hand turns the preset into vsCustom, and from then on the style has to
    // be stored. Choosing a preset again overwrites the 6 and makes storing needless.
    S->SetTitleRowSpace(6);
    EXPECT_EQ(S->GetVisualStyle(), vsCustom);
    EXPECT_TRUE(S->IsStyleStored());
    S->SetVisualStyle(vsXPStyle);
    EXPECT_EQ(
        (std::vector<int>{S->GetDataRowSpace(), S->GetHeaderRowSpace(), S->GetTitleColMargin(), S->GetTitleRowSpace()}),
        (std::vector<int>{4, 8, 1, 8}));
    EXPECT_FALSE(S->IsStyleStored());
    S->SetVisualStyle(vsStandard);
    EXPECT_EQ(
        (std::vector<int>{S->GetDataRowSpace(), S->GetHeaderRowSpace(), S->GetTitleColMargin(), S->GetTitleRowSpace()}),
        (std::vector<int>{3, 4, 0, 4}));
    // vsDefault follows the theming, re-applied when FixedTheme switches themes on or off.
    S->SetVisualStyle(vsDefault);
    host::ThemeServices()->SetThemesEnabled(true);
    // Themes are enabled globally, yet ftNone makes this grid use the unthemed data space of 3.
    // ftButtons below brings back the themed 4, with no call to SetVisualStyle in between.
    Grid->SetFixedTheme(ftNone);
    EXPECT_EQ(S->GetDataRowSpace(), 3);
    Grid->SetFixedTheme(ftButtons);
    EXPECT_EQ(S->GetDataRowSpace(), 4);
    EXPECT_EQ(S->GetTitleRowSpace(), 8);
    // Theming outlives this test, so it is switched off to keep the themed spaces out of later
    // tests in the same process.
    host::ThemeServices()->SetThemesEnabled(false);
}

TEST_F(GridTest, GridStyleSpacesEnterTheRowHeights) {
    Grid->GetGridStyle()->SetVisualStyle(vsStandard);
    Grid->GetGridStyle()->SetDataRowSpace(7);
    // The middle term is the data row space: 7 gives a height of 21, and the 4 of the style
    // assigned below gives 18.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 13 + 7 + 1);
    TOrvGridStyle Other(nullptr);
    Other.SetVisualStyle(vsXPStyle);
    Grid->SetGridStyle(&Other);
    EXPECT_EQ(Grid->GetGridStyle()->GetVisualStyle(), vsXPStyle);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 13 + 4 + 1);
    // Row 0 is the title row and takes the title space instead: 13 + 8 = 21, without the extra 1
    // of the data rows.
    EXPECT_EQ(Grid->GetRowHeights(0), 13 + 8);
}

// --- Fonts -------------------------------------------------------------------------------------------------------

TEST_F(GridTest, TitleFontChangeStopsFollowingTheParentAndRelaysOut) {
    // A new grid follows its parent's font. Were this not so, the check after the change would
    // pass without the change having done anything.
    ASSERT_TRUE(Grid->GetParentFont());
    const int64_t Before = Grid->LayoutCount();
    Grid->GetTitleFont()->SetSize(16);
    EXPECT_FALSE(Grid->GetParentFont());
    EXPECT_GT(Grid->LayoutCount(), Before);
    // With the standard title space of 4 the title row is 13 + 4 = 17 high, so anything above that
    // comes from the larger font.
    EXPECT_GT(Grid->GetRowHeights(0), 17);
}

TEST_F(GridTest, ParentFontChangeIsCopiedIntoTitleAndHeaderFonts) {
    // The change starts at the form and reaches the title font from there, in contrast to the test
    // above, where the title font is changed directly and ParentFont is lost.
    Form->GetFont()->SetSize(14);
    EXPECT_TRUE(Grid->GetParentFont()); // the copy does not count as the grid's own change
    EXPECT_EQ(Grid->GetTitleFont()->GetSize(), 14);
    EXPECT_EQ(Grid->GetHeaderFont()->GetSize(), 14);
    EXPECT_GT(Grid->GetDefaultRowHeight(), 17);
}

// --- Notification --------------------------------------------------------------------------------------------------

TEST_F(GridTest, DestroyedReferencesAreCleared) {
    auto* Images = new host::TImageList(16, 16, Form.Form());
    auto* Menu = new host::TPopupMenu(Form.Form());
    TOrvColumn* Column = Grid->GetColumns()->Add();
    Column->SetFieldName("NAME");
    Grid->SetTitleImages(Images);
    Grid->SetIndicatorImages(Images);
    Grid->SetFillerPopupMenu(Menu);
    Grid->SetIndicatorPopupMenu(Menu);
    Column->SetImages(Images);
    Column->SetPopupMenu(Menu);
    Column->GetTitle()->SetPopupMenu(Menu);
    // The form owns both objects, but they are freed early here. One image list is referenced in
    // three places and one menu in four, so a single deletion has to clear all of its references,
    // those held by the column and its title included.
    delete Images;
    delete Menu;
    EXPECT_EQ(Grid->GetTitleImages(), nullptr);
    EXPECT_EQ(Grid->GetIndicatorImages(), nullptr);
    EXPECT_EQ(Column->GetImages(), nullptr);
    EXPECT_EQ(Grid->GetFillerPopupMenu(), nullptr);
    EXPECT_EQ(Grid->GetIndicatorPopupMenu(), nullptr);
    EXPECT_EQ(Column->GetPopupMenu(), nullptr);
    EXPECT_EQ(Column->GetTitle()->GetPopupMenu(), nullptr);
}

TEST_F(GridTest, DestroyedDataSourceLeavesTheGridUnbound) {
    Bind(3);
    delete Source;
    // The fixture keeps this pointer as a member, so it is cleared to avoid leaving it dangling.
    Source = nullptr;
    EXPECT_EQ(Grid->GetDataSource(), nullptr);
    // Of the three record rows one empty row remains below the titles, so an unbound grid still
    // has a data row.
    EXPECT_EQ(Grid->GetRowCount(), Grid->TitleOffset() + 1);
}

TEST_F(GridTest, DestroyedFieldUnbindsItsColumnAndRelaysOut) {
    // Persistent fields, so the test can free one while the dataset stays open.
    FillPeople(Data, 3);
    // The dataset is closed while one field is created from each definition, and opening it again
    // binds those fields. They belong to the form.
    Data->Close();
    for (int I = 0; I < Data->GetFieldDefs()->Count(); ++I)
        Data->GetFieldDefs()->Items(I)->CreateField(Form.Form());
    Data->Open();
    // The column is added before the data source is set, so the grid shows this customised column
    // instead of building default ones from the fields.
    TOrvColumn* Column = Grid->GetColumns()->Add();
    Column->SetFieldName("CITY");
    Grid->SetDataSource(Source);
    host::TField* City = Data->FindField("CITY");
    // If the column were bound to something else, deleting City would prove nothing, so the test
    // stops here.
    ASSERT_EQ(Column->GetField(), City);
    const int64_t Before = Grid->LayoutCount();
    delete City;
    EXPECT_GT(Grid->LayoutCount(), Before);
    EXPECT_EQ(Column->GetField(), nullptr);
    EXPECT_EQ(Column->GetFieldName(), "CITY"); // a customised column keeps its name
}

TEST_F(GridTest, DestroyedFieldsOfAClosedDatasetLayOutNowOrLater) {
    // Persistent fields of a closed dataset: destroying them leaves the dataset closed.
    FillPeople(Data, 3);
    Data->Close();
    for (int I = 0; I < Data->GetFieldDefs()->Count(); ++I)
        Data->GetFieldDefs()->Items(I)->CreateField(Form.Form());
    Data->Open(); // the dataset now knows its fields are persistent
    Data->Close();
    TOrvColumn* Name = Grid->GetColumns()->Add();
    Name->SetFieldName("NAME");
    TOrvColumn* City = Grid->GetColumns()->Add();
    City->SetFieldName("CITY");
    Grid->SetDataSource(Source);
    ASSERT_NE(Name->GetField(), nullptr);
    ASSERT_NE(City->GetField(), nullptr);
    int64_t Before = Grid->LayoutCount();
    // A field no column shows: the layout is deferred to the message queue.
    delete Data->FindField("AMOUNT");
    EXPECT_EQ(Grid->LayoutCount(), Before);
    // The lock is already back at 0 while the layout is still pending, so the delay comes from the
    // message queue and not from a lock left held.
    EXPECT_EQ(Grid->LayoutLock(), 0);
    orvtest::ProcessMessages();
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    // A shown field while the dataset holds its controls: deferred as well.
    Before = Grid->LayoutCount();
    Data->DisableControls();
    delete Data->FindField("CITY");
    // Only the layout waits. The column must let go of the field at once, since the field no
    // longer exists.
    EXPECT_EQ(City->GetField(), nullptr);
    EXPECT_EQ(Grid->LayoutCount(), Before);
    orvtest::ProcessMessages();
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    // Controls are enabled after the count has been checked, and Before is read again below, so a
    // layout caused by this call cannot disturb either measurement.
    Data->EnableControls();
    // A shown field otherwise: at once.
    Before = Grid->LayoutCount();
    delete Data->FindField("NAME");
    EXPECT_EQ(Name->GetField(), nullptr);
    // No messages are processed in between, so this layout ran inside the delete itself.
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
}

// --- Small operations --------------------------------------------------------------------------------------------

TEST_F(GridTest, ColumnByNameIgnoresCaseAndRaisesForUnknownNames) {
    Bind(3);
    // Columns follow the field order ID, NAME, CITY, AMOUNT, which puts CITY at index 2.
    EXPECT_EQ(Grid->ColumnByName("city"), Grid->GetColumns()->GetColumn(2));
    // FindColumn answers an unknown name with null, where ColumnByName raises.
    EXPECT_EQ(Grid->FindColumn("NOPE"), nullptr);
    try {
        Grid->ColumnByName("NOPE");
        // Reached only when nothing was thrown. The exception is caught by hand because its text
        // is checked too: it has to contain the name that was not found.
        FAIL() << "no error";
    } catch (const host::EInvalidGridOperation& E) {
        EXPECT_NE(std::string(E.what()).find("NOPE"), std::string::npos);
    }
}

TEST_F(GridTest, HintKeepsTheProgramsText) {
    Grid->SetHint("Customers");
    EXPECT_EQ(Grid->GetHint(), "Customers");
    EXPECT_EQ(Grid->TCustomGrid::GetHint(), "Customers");
}

TEST_F(GridTest, DisablingRepaintsTheWholeGrid) {
    Bind(3);
    // Binding leaves the grid waiting to be painted. Without this, the whole client area would
    // already be in the update region and the check below would pass whatever SetEnabled does.
    orvtest::PaintPending();
    Grid->SetEnabled(false);
    EXPECT_FALSE(Grid->GetEnabled());
    host::TRect Update;
    EXPECT_TRUE(host::GetUpdateRect(Grid->GetHandle(), Update));
    EXPECT_EQ(Update, Grid->GetClientRect());
}

TEST_F(GridTest, AcquireFocusFocusesTheGrid) {
    EXPECT_TRUE(Grid->AcquireFocus());
    EXPECT_TRUE(Grid->Focused());
    Grid->SetDesigning(true);
    Grid->SetVisible(false); // cannot focus, but a designed grid never refuses
    EXPECT_TRUE(Grid->AcquireFocus());
}

TEST_F(GridTest, LineCountSettersCorrectOrIgnoreBadValues) {
    struct Case {
        int Min, Max, Set, Expect;
    } Cases[] = {
        {1, -1, 0, 1}, {1, -1, -1, 1}, {1, 3, 5, 3}, {2, -1, 1, 2}, {1, -1, 4, 4},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Min << " " << C.Max << " " << C.Set);
        // The bounds are lifted before the count is reset, or the previous case would leak in:
        // with the minimum still 2, setting the count to 1 would give 2.
        Grid->SetLinesCountMax(-1);
        Grid->SetLinesCountMin(1);
        Grid->SetLinesCount(1);
        Grid->SetLinesCountMin(C.Min);
        Grid->SetLinesCountMax(C.Max);
        // With bounds 1 and 3, a count of 5 becomes 3; with a minimum of 2, a count of 1 becomes
        // 2. A maximum of -1 means no upper bound, so 4 passes unchanged.
        Grid->SetLinesCount(C.Set);
        EXPECT_EQ(Grid->GetLinesCount(), C.Expect);
    }
    Grid->SetLinesCountMax(-1);
    Grid->SetLinesCountMin(1);
    Grid->SetLinesCount(3);
    Grid->SetLinesCountMax(1); // pulls LinesCount down
    EXPECT_EQ(Grid->GetLinesCount(), 1);
    Grid->SetLinesCountMax(-2); // ignored
    EXPECT_EQ(Grid->GetLinesCountMax(), 1);
    Grid->SetLinesCountMin(5); // above the maximum: becomes the maximum
    EXPECT_EQ(Grid->GetLinesCountMin(), 1);
    Grid->SetLinesCountMax(-1);
    Grid->SetLinesCountMin(3); // pushes LinesCount up
    EXPECT_EQ(Grid->GetLinesCount(), 3);
    Grid->SetLinesCountMax(2); // below the minimum: becomes the minimum
    EXPECT_EQ(Grid->GetLinesCountMax(), 3);
    Grid->SetTitleLinesCount(0);
    EXPECT_EQ(Grid->GetTitleLinesCount(), 1);
    Grid->SetHeaderLinesCount(-4);
    EXPECT_EQ(Grid->GetHeaderLinesCount(), 1);
}

TEST_F(GridTest, SmallPropertySettersCorrectTheirValues) {
    Grid->SetIndicatorWidth(4);
    // The default is 11 as well, so this shows that 4 is not taken, but not whether it was raised
    // to 11 or ignored.
    EXPECT_EQ(Grid->GetIndicatorWidth(), 11);
    Grid->SetIndicatorWidth(20);
    EXPECT_EQ(Grid->GetColWidths(0), 20);
    Grid->SetFixedCols(-3);
    EXPECT_EQ(Grid->GetFixedCols(), 0);
    Grid->SetStretchWidthMax(-5);
    EXPECT_EQ(Grid->GetStretchWidthMax(), -1);
    // FixedColor carries FillerColor and HeaderColor along until they are set themselves.
    Grid->SetFixedColor(host::clSilver);
    EXPECT_EQ(Grid->GetFillerColor(), host::clSilver);
    EXPECT_EQ(Grid->GetHeaderColor(), host::clSilver);
    EXPECT_FALSE(Grid->IsFillerColorStored());
    // Once set, the filler colour stops following: the next FixedColor moves the header to gray
    // and leaves the filler red. Only the colour set for itself then needs storing.
    Grid->SetFillerColor(host::clRed);
    Grid->SetFixedColor(host::clGray);
    EXPECT_EQ(Grid->GetFillerColor(), host::clRed);
    EXPECT_EQ(Grid->GetHeaderColor(), host::clGray);
    EXPECT_TRUE(Grid->IsFillerColorStored());
    EXPECT_FALSE(Grid->IsHeaderColorStored());
}

TEST_F(GridTest, MasterGridRefusesACycle) {
    auto* Other = Form.Add<TOrvDBGrid>(0, 0, 100, 100);
    Other->SetMasterGrid(Grid);
    // Other already has Grid as its master, so this link would close a loop of two. The grid as
    // its own master, below, is the shortest such loop. Neither attempt leaves a master behind.
    EXPECT_THROW(Grid->SetMasterGrid(Other), host::EInvalidGridOperation);
    EXPECT_EQ(Grid->GetMasterGrid(), nullptr);
    EXPECT_THROW(Grid->SetMasterGrid(Grid), host::EInvalidGridOperation);
    // Deleting the master must clear the link held by Other. The fixture's pointer is reset
    // because it refers to the deleted grid.
    delete Grid;
    Grid = nullptr;
    EXPECT_EQ(Other->GetMasterGrid(), nullptr);
}

// --- Bad values ----------------------------------------------------------------------------------------------------

TEST_F(GridTest, SettersRefuseValuesOutsideTheirTypesAndChangeNothing) {
    Bind(5);
    // A value other than the default, so that a setter falling back to the default instead of
    // keeping the old value would be noticed.
    Grid->SetFixedStyle(fsSoft);
    // Taken once, after the last legitimate change. No case may cause a layout, so the same number
    // holds through the whole loop.
    const int64_t Layouts = Grid->LayoutCount();
    const TOrvDBGridOptions Options = Grid->GetOptions();
    // The bad values are forced past the type system with casts and raw masks. Bit 32 of Options,
    // for example, is the first one past the 32 options, which take bits 0 to 31.
    struct Case {
        const char* Property;
        std::function<void()> SetBad;
        std::function<bool()> Unchanged;
    } Cases[] = {
        {"FixedStyle", [&] { Grid->SetFixedStyle(static_cast<TFixedStyle>(6)); },
         [&] { return Grid->GetFixedStyle() == fsSoft; }},
        {"FixedTheme", [&] { Grid->SetFixedTheme(static_cast<TFixedTheme>(200)); },
         [&] { return Grid->GetFixedTheme() == ftDefault; }},
        {"ScrollBars", [&] { Grid->SetScrollBars(static_cast<host::TScrollStyle>(4)); },
         [&] { return Grid->GetScrollBars() == host::ssBoth; }},
        {"VisualStyle", [&] { Grid->GetGridStyle()->SetVisualStyle(static_cast<TVisualStyle>(4)); },
         [&] { return Grid->GetGridStyle()->GetVisualStyle() == vsDefault && Grid->GetDefaultRowHeight() == 17; }},
        {"Options", [&] { Grid->SetOptions(TOrvDBGridOptions::FromRaw(Options.Raw() | (1ull << 32))); },
         [&] { return Grid->GetOptions() == Options; }},
        {"HintOptions",
         [&] { Grid->SetHintOptions(TOrvHintOptions::FromRaw(OrvDefaultHintOptions.Raw() | (1ull << 9))); },
         [&] { return Grid->GetHintOptions() == OrvDefaultHintOptions; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Property);
        try {
            C.SetBad();
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the state checks below and the
            // remaining properties are still tried.
            ADD_FAILURE() << "no error";
        } catch (const host::EInvalidArgument& E) {
            EXPECT_NE(std::string(E.what()).find(C.Property), std::string::npos) << E.what();
        }
        EXPECT_TRUE(C.Unchanged());
        EXPECT_EQ(Grid->LayoutCount(), Layouts);
    }
}

TEST_F(GridTest, StretchBoundsNeverCross) {
    struct Case {
        int Min, Max; // set in this order
        int ExpectMin, ExpectMax;
    } Cases[] = {
        {100, 50, 100, 100}, // a maximum below the minimum becomes the minimum
        {-1, 80, -1, 80},    // no minimum: any maximum
        {-2, -3, -1, -1},    // below -1: ignored
        {0, 0, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Min << " " << C.Max);
        Grid->SetStretchWidthMin(-1);
        Grid->SetStretchWidthMax(-1);
        Grid->SetStretchWidthMin(C.Min);
        Grid->SetStretchWidthMax(C.Max);
        EXPECT_EQ(Grid->GetStretchWidthMin(), C.ExpectMin);
        EXPECT_EQ(Grid->GetStretchWidthMax(), C.ExpectMax);
    }
    // The last case left both bounds at 0. A maximum of 60 is accepted above that minimum, and the
    // minimum of 90 is then cut to 60: whichever bound is set second gives way.
    Grid->SetStretchWidthMax(60);
    Grid->SetStretchWidthMin(90); // a minimum above the maximum becomes the maximum
    EXPECT_EQ(Grid->GetStretchWidthMin(), 60);
}

TEST_F(GridTest, NegativeGridStyleSpacesBecomeZero) {
    TOrvGridStyle* S = Grid->GetGridStyle();
    S->SetDataRowSpace(-40);
    S->SetTitleRowSpace(-1);
    S->SetHeaderRowSpace(-7);
    S->SetTitleColMargin(-3);
    EXPECT_EQ(
        (std::vector<int>{S->GetDataRowSpace(), S->GetHeaderRowSpace(), S->GetTitleColMargin(), S->GetTitleRowSpace()}),
        (std::vector<int>{0, 0, 0, 0}));
    // The corrected values still count as a change made by hand, so the preset is left even though
    // the numbers asked for were not taken.
    EXPECT_EQ(S->GetVisualStyle(), vsCustom);
    // Taken literally, -40 would give 13 - 40 + 1 = -26, a negative row height. With the space at
    // 0 it is 14.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 13 + 0 + 1);
    EXPECT_EQ(Grid->GetRowHeights(0), 13);
}

TEST_F(GridTest, AssigningNothingIsAnErrorThatLeavesTheGridAsItWas) {
    Bind(3);
    // Customised columns stay as they are instead of being rebuilt from the fields, so the four
    // counted below are columns a failed assignment could lose.
    Grid->GetColumns()->SetState(csCustomized);
    // Size 11 marks the title font, so a failed assignment that resets it would show. The layout
    // count is read after this change because the change itself causes a layout.
    Grid->GetTitleFont()->SetSize(11);
    const int64_t Layouts = Grid->LayoutCount();
    struct Case {
        const char* Property;
        std::function<void()> Assign;
    } Cases[] = {
        {"TitleFont", [&] { Grid->SetTitleFont(nullptr); }},
        {"HeaderFont", [&] { Grid->SetHeaderFont(nullptr); }},
        {"GridStyle", [&] { Grid->SetGridStyle(nullptr); }},
        {"Columns", [&] { Grid->SetColumns(nullptr); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Property);
        // Caught by the base class, so the test fixes that an error is raised but not which kind.
        EXPECT_THROW(C.Assign(), host::Exception);
        EXPECT_EQ(Grid->GetTitleFont()->GetSize(), 11);
        EXPECT_EQ(Grid->GetGridStyle()->GetVisualStyle(), vsDefault);
        EXPECT_EQ(Grid->GetColumns()->Count(), 4);
        EXPECT_EQ(Grid->LayoutCount(), Layouts);
    }
}
