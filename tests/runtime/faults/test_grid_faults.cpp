// Failures the in-memory dataset is told to make where only it can (an edit refused, a bookmark that cannot be
// reached), and the columns dialog's Apply when its handler or the grid raises: each is shown once and leaves the
// records, the columns, the current record and the selection as the user had them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "runtime/OrvDBLists.h"
#include "runtime/grid/GridFixture.h"
#include "runtime/faults/FaultSupport.h"
#include "support/Window.h"

namespace {

using orvtest::PressKey;
using orvtest::TypeText;

// Five records in a focused multi-select grid on NAME; errors collected as a message box shows them, and modal
// forms answered by Answer (OK for confirmations unless a test sets its own).
class GridFaults : public orvtest::GridTest {
protected:
    GridFaults() {
        Bind(5);
        Grid->SetOptions(orv::OrvDBGridDefaultOptions + orv::dgMultiSelect);
        host::Application->OnException = [this](host::TObject*, const std::exception& E) {
            Errors.push_back(E.what());
        };
        host::Application->OnModalShow = [this](host::TCustomForm* F) {
            if (Answer)
                Answer(F);
            else
                F->SetModalResult(host::mrOk);
        };
        orvtest::Focus(Grid);
        Grid->SetSelectedIndex(Grid->FindColumn("NAME")->GetIndex());
    }
    ~GridFaults() override {
        host::Application->OnException = nullptr;
        host::Application->OnModalShow = nullptr;
    }

    int Id() const { return Data->FieldByName("ID")->GetAsInteger(); }
    std::string Records() {
        return orvtest::EachRecord(Data, [this] { return Data->FieldByName("NAME")->GetAsString(); });
    }

    std::vector<std::string> Errors;
    std::function<void(host::TCustomForm*)> Answer;
};

const char* const AllNames = "Name1 Name2 Name3 Name4 Name5";

TEST_F(GridFaults, ARefusedEditKeepsTheRecordUnchangedAndTheNextKeyEdits) {
    const std::string Shown = orvtest::Screen(Grid);
    Data->FailNextEdit("Record is in use");
    TypeText("Z");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("Record is in use"), std::string::npos) << Errors[0];
    // The editor the key opened may stay, but with the field's own text: the refused key changed nothing.
    EXPECT_EQ(orvtest::Screen(Grid).substr(0, Shown.size()), Shown);
    host::TInplaceEdit* Editor = Grid->InplaceEditor();
    if (Editor != nullptr && Editor->GetVisible()) {
        EXPECT_EQ(Editor->GetText(), "Name1");
    }
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    EXPECT_EQ(Records(), AllNames);
    TypeText("Z");
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Records(), "Z Name2 Name3 Name4 Name5");
}

TEST_F(GridFaults, ASelectedRowThatCannotBeReachedStopsTheDeleteBeforeAnythingGoes) {
    orvtest::SelectThreeUpwards();
    ASSERT_EQ(Grid->SelectedBookmarks()->GetCount(), 3);
    const std::string Shown = orvtest::Screen(Grid);
    Data->FailNextBookmarkMove("Bookmark lost");
    PressKey(host::VK_DELETE, {host::ssCtrl});
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("Bookmark lost"), std::string::npos) << Errors[0];
    EXPECT_EQ(orvtest::Screen(Grid), Shown);
    EXPECT_FALSE(Data->ControlsDisabled());
    EXPECT_EQ(Records(), AllNames);
}

TEST_F(GridFaults, ADeleteRefusedHalfwayKeepsTheRowsNotDeletedSelected) {
    // The last selected row goes first; the second is refused: the user stays where they were, the rows left are
    // still selected, and a second Ctrl+Delete finishes the job.
    orvtest::SelectThreeUpwards();
    ASSERT_EQ(Id(), 1);
    int Deletes = 0;
    Data->BeforeDelete = [&](host::TDataSet* DS) {
        (void)DS;
        if (++Deletes == 2) throw host::EDatabaseError("Second delete refused");
    };
    PressKey(host::VK_DELETE, {host::ssCtrl});
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Records(), "Name1 Name2 Name4 Name5");
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 2);
    Data->BeforeDelete = nullptr;
    PressKey(host::VK_DELETE, {host::ssCtrl});
    EXPECT_EQ(Records(), "Name4 Name5");
    EXPECT_EQ(Grid->SelectedBookmarks()->GetCount(), 0);
}

// ---- the columns dialog's Apply ----------------------------------------------------------------------------------

TEST_F(GridFaults, AnApplyWhoseHandlerRaisesIsShownOnceAndTheDialogStays) {
    // The handler is told once the columns are written: what Apply wrote stays (as Cancel after Apply keeps it),
    // the error shows once, the dialog stays open, and the grid is whole and on the same record.
    auto* Dialog = new orv::TOrvDBColumnsDialog(Form.Form());
    Dialog->SetDBGrid(Grid);
    Dialog->SetOptions(Dialog->GetOptions() + orv::coApplyButton);
    Dialog->OnApply = [](host::TObject*) { throw host::Exception("Apply refused"); };
    PressKey(host::VK_DOWN);
    PressKey(host::VK_DOWN, {host::ssShift});
    const std::string Shown = orvtest::Screen(Grid);
    bool StayedOpen = false;
    Answer = [&](host::TCustomForm* F) {
        auto* Columns = dynamic_cast<orv::TOrvDBColumnsForm*>(F);
        ASSERT_NE(Columns, nullptr);
        orvtest::Click(Columns->ColumnsList, 6, Columns->ColumnsList->ItemRect(2).Top + 6); // untick CITY
        orvtest::Click(Columns->ApplyButton, 10, 10);
        StayedOpen = Columns->GetVisible() && Columns->GetModalResult() == 0;
        orvtest::Click(Columns->CancelButton, 10, 10);
    };
    EXPECT_FALSE(Dialog->Execute());
    Answer = nullptr;
    EXPECT_TRUE(StayedOpen);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("Apply refused"), std::string::npos) << Errors[0];
    std::string Expected = Shown;
    const size_t City = Expected.find("CITY:");
    Expected.insert(City, "-");
    Expected.replace(Expected.find(':', City) + 1, 3, "-1"); // a hidden column reports no width
    EXPECT_EQ(orvtest::Screen(Grid), Expected);
    EXPECT_EQ(Records(), AllNames);
    Grid->CheckConsistency();
}

} // namespace
