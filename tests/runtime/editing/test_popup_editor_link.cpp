// The popup grid of a nested dataset field lives only as long as the state of the records it was opened on: when
// the grid's dataset closes or opens again, the popup grid and its window go, and the ellipsis opens a new one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "support/Window.h"

using namespace orv;

namespace {

class PopupLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvtest::AdvanceTime(1000);
        Data = orvtest::MakeNestedDataSet(3, Form.Form());
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data.get());
        Grid = Form.Add<TOrvDBGrid>();
        Grid->SetDataSource(Source);
        orvtest::Focus(Grid);
    }
    // Clicks the ellipsis button of the LINES column's editor, as the user opens the popup grid.
    void OpenPopup() {
        TOrvColumn* Lines = Grid->FindColumn("LINES");
        ASSERT_NE(Lines, nullptr);
        Lines->SetButtonStyle(cbsEllipsis);
        Grid->SetSelectedIndex(Lines->GetIndex());
        orvtest::Focus(Grid);
        orvtest::PressKey(host::VK_F2);
        host::TInplaceEdit* E = Grid->InplaceEditor();
        ASSERT_NE(E, nullptr);
        const host::TRect B = static_cast<TDBGridInplaceEdit*>(E)->ButtonRect();
        orvtest::AdvanceTime(1000);
        orvtest::Click(E, B.Left + 3, B.Top + 3);
    }
    // The grids and the windows the grid owns.
    template <typename T>
    std::vector<T*> Owned() {
        std::vector<T*> Found;
        for (int I = 0; I < Grid->ComponentCount(); ++I)
            if (auto* C = dynamic_cast<T*>(Grid->Components(I))) Found.push_back(C);
        return Found;
    }

    orvtest::TestForm Form{600, 300};
    std::unique_ptr<host::TMemDataSet> Data;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
};

TEST_F(PopupLinkTest, ClosingOrReopeningTheDatasetFreesThePopupGridAndItsWindow) {
    for (bool Reopen : {false, true}) {
        OpenPopup();
        ASSERT_EQ(Owned<TOrvCustomDBGrid>().size(), 1u) << (Reopen ? "reopen" : "close");
        ASSERT_EQ(Owned<host::TCustomForm>().size(), 1u);
        Data->Close();
        EXPECT_TRUE(Owned<TOrvCustomDBGrid>().empty()) << (Reopen ? "reopen" : "close");
        EXPECT_TRUE(Owned<host::TCustomForm>().empty());
        Data->Open();
        orvtest::ProcessMessages();
    }
    // Opened again on the new records: one new popup grid on the nested dataset the field has now.
    OpenPopup();
    const std::vector<TOrvCustomDBGrid*> Popups = Owned<TOrvCustomDBGrid>();
    ASSERT_EQ(Popups.size(), 1u);
    auto* Field = dynamic_cast<host::TDataSetField*>(Grid->FindColumn("LINES")->GetField());
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Popups[0]->GetDataSource()->GetDataSet(), Field->GetNestedDataSet());
    EXPECT_TRUE(Popups[0]->GetParent()->GetVisible());
}

// Grids and windows the application gives the grid to own are its own business: a dataset change leaves them.
TEST_F(PopupLinkTest, ComponentsTheApplicationGaveTheGridToOwnStay) {
    auto* Mine = new TOrvDBGrid(Grid);
    auto* Window = new host::TForm(Grid);
    OpenPopup();
    ASSERT_EQ(Owned<TOrvCustomDBGrid>().size(), 2u);
    Data->Close();
    EXPECT_EQ(Owned<TOrvCustomDBGrid>(), std::vector<TOrvCustomDBGrid*>{Mine});
    EXPECT_EQ(Owned<host::TCustomForm>(), std::vector<host::TCustomForm*>{Window});
}

} // namespace
