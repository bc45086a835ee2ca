// The columns dialog as a user meets it: a modal form read from its resource, answered by clicks and keys while
// it shows, writing ticks to the columns' Visible and the list order to their Index.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/StdCtrls.h"
#include "runtime/OrvDBLists.h"
#include "runtime/grid/GridFixture.h"
#include "support/Window.h"

namespace {

using orv::TOrvDBColumnsDialog;
using orv::TOrvDBColumnsForm;
using orv::TOrvDBColumnsOptions;

// Every test starts from the same state: four visible columns in the order ID, NAME, CITY, AMOUNT
// and a dialog already pointed at the grid. Tests drive the dialog through Run and compare two
// strings: Items for what the open list shows and Columns for what has reached the grid.
class ColumnsDialogTest : public orvtest::GridTest {
protected:
    ColumnsDialogTest() {
        Bind(5);
        for (const char* Name : {"ID", "NAME", "CITY", "AMOUNT"}) AddColumn(Name);
        Dialog = new TOrvDBColumnsDialog(Form.Form());
        Dialog->SetDBGrid(Grid);
    }
    // The hook lives in the global Application and captures locals of Run or of a test. When
    // Execute throws, Run never reaches its own reset, so this is what keeps a dead lambda from
    // being called by a later test.
    ~ColumnsDialogTest() override { host::Application->OnModalShow = nullptr; }

    // Appends at the end, so the call order is the column order. An empty name makes a column
    // without a field, which some tests use on purpose and which Columns prints as "?".
    orv::TOrvColumn* AddColumn(const std::string& FieldName) {
        orv::TOrvColumn* Column = Grid->GetColumns()->Add();
        Column->SetFieldName(FieldName);
        return Column;
    }

    // Runs the dialog; Answer acts on the form while it shows, as the user would (it must close the form).
    bool Run(const std::function<void(TOrvDBColumnsForm*)>& Answer) {
        // The hook runs inside Execute, while the form is modal. It returns void, as ASSERT_NE
        // requires, and the reference captures are good only for the duration of this call.
        host::Application->OnModalShow = [&](host::TCustomForm* F) {
            auto* Shown = dynamic_cast<TOrvDBColumnsForm*>(F);
            ASSERT_NE(Shown, nullptr);
            Answer(Shown);
        };
        // Blocks until Answer has closed the form, so checks after Run see the final state of the
        // grid, while checks inside Answer see what was written before closing.
        const bool Result = Dialog->Execute();
        host::Application->OnModalShow = nullptr;
        return Result;
    }

    // Field names of the grid's columns in index order, a "-" before each hidden one.
    std::string Columns() const {
        // A hidden NAME between two visible columns reads "ID -NAME CITY". A column without a
        // field name shows as "?", so a hidden one would be "-?". It reads the grid, not the list,
        // and can therefore be called while the form shows to see whether a change has been
        // applied yet.
        std::string S;
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
            orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I);
            S += (S.empty() ? "" : " ") + std::string(C->GetVisible() ? "" : "-") +
                 (C->GetFieldName().empty() ? "?" : C->GetFieldName());
        }
        return S;
    }

    // Lists the item texts, which come from the column titles, separated by commas with "+" before
    // each ticked one. The sign has the opposite sense to the one in Columns: here it marks a
    // ticked item, there a hidden column.
    static std::string Items(TOrvDBColumnsForm* F) {
        std::string S;
        for (int I = 0; I < F->ColumnsList->Count(); ++I)
            S += (I ? "," : "") + std::string(F->ColumnsList->GetChecked(I) ? "+" : "") +
                 F->ColumnsList->GetItems()->Get(I);
        return S;
    }

    // Points inside item I of the list: on its check box and on its text.
    static int ItemY(TOrvDBColumnsForm* F, int I) { return F->ColumnsList->ItemRect(I).Top + 6; }
    // An x of 6 falls on the check box and toggles it. Drags in these tests start at x 40, on the
    // text, so that they move the item without changing its tick.
    static void ClickCheck(TOrvDBColumnsForm* F, int I) { orvtest::Click(F->ColumnsList, 6, ItemY(F, I)); }
    static void ClickButton(host::TButton* B) { orvtest::Click(B, 10, 10); }

    // Edits the dialog's current options, so successive calls add up; loops that need a known
    // start assign the default set first. Remove is handled after Add, so an option named in both
    // ends up off. The whole set is assigned once, and the dialog may still drop members of it.
    void SetOptions(std::initializer_list<orv::TOrvDBColumnsOption> Add,
                    std::initializer_list<orv::TOrvDBColumnsOption> Remove = {}) {
        TOrvDBColumnsOptions O = Dialog->GetOptions();
        for (auto A : Add) O.Include(A);
        for (auto R : Remove) O.Exclude(R);
        Dialog->SetOptions(O);
    }

    TOrvDBColumnsDialog* Dialog = nullptr;
};

// ---- the form resource -------------------------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, FormIsReadFromItsResourceWithItsLayoutAndHandlers) {
    // The form is built directly, without a dialog, so no options have been applied and the
    // measurements are those of the resource itself: all four buttons in place and CustomPanel at
    // full height.
    TOrvDBColumnsForm F(host::Application);
    EXPECT_EQ(F.GetCaption(), "Show Columns");
    EXPECT_EQ(F.GetFormBorderStyle(), host::bsSizeable); // FormCreate ran
    EXPECT_EQ(F.GetPosition(), host::poScreenCenter);
    EXPECT_EQ(F.GetActiveControl(), F.ColumnsList);
    EXPECT_EQ(F.FormPanel->GetParent(), &F);
    EXPECT_EQ(F.ColumnsList->GetParent(), F.ColumnsGroupBox);
    EXPECT_EQ(F.OKButton->GetParent(), F.ButtonsPanel);
    EXPECT_EQ(F.FormPanel->GetBoundsRect(), host::Rect(8, 8, 323, 242));
    // The heights add up: the group box's 158 and CustomPanel's 40 make 198. A change to one of
    // them in the resource needs the others changed with it.
    EXPECT_EQ(F.ControlsPanel->GetHeight(), 198);
    EXPECT_EQ(F.ColumnsGroupBox->GetHeight(), 158);
    EXPECT_EQ(F.ColumnsList->GetBoundsRect(), host::Rect(8, 16, 307, 150));
    EXPECT_EQ(F.ColumnsList->GetItemHeight(), 13);
    EXPECT_EQ(F.CustomPanel->GetHeight(), 40);
    const std::vector<host::TButton*> Buttons{F.OKButton, F.CancelButton, F.ApplyButton, F.HelpButton};
    for (int I = 0; I < 4; ++I) {
        // Buttons are 75 wide and start 80 apart, so Help, the fourth, spans 240 to 315, which is
        // also the width of FormPanel (323 - 8). The sizing tests below build on these two
        // numbers.
        EXPECT_EQ(Buttons[I]->GetBoundsRect(), host::Rect(80 * I, 8, 80 * I + 75, 33)) << I;
        // The right anchor keeps the buttons at the right edge when the form changes width.
        EXPECT_EQ(Buttons[I]->GetAnchors(), (host::TAnchors{host::akTop, host::akRight, host::akBottom})) << I;
    }
    EXPECT_TRUE(F.OKButton->GetDefault());
    EXPECT_EQ(F.OKButton->GetModalResult(), host::mrOk);
    EXPECT_TRUE(F.CancelButton->GetCancel());
    EXPECT_EQ(F.CancelButton->GetModalResult(), host::mrCancel);
    // Handlers are attached while the form is read, so one left unattached would otherwise show
    // only as a click or key that does nothing.
    EXPECT_TRUE(F.ColumnsList->OnClickCheck && F.ColumnsList->OnDragDrop && F.ColumnsList->OnDragOver &&
                F.ColumnsList->OnKeyDown && F.ApplyButton->OnClick && F.HelpButton->OnClick && F.OnClose);
}

// ---- properties ----------------------------------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, ButtonTitlesAreCutAtSemicolonsAndEmptyTextsRestoreDefaults) {
    // OK, Cancel and Apply each take the text up to the next semicolon, if there is one, and Help
    // takes whatever is left. With "A;B", OK takes "A"; the rest, "B", has no semicolon, so Cancel
    // and Apply stay blank and Help gets "B". With five parts Help gets "D;E". The empty string is
    // different: it brings back all the default captions.
    struct Case {
        const char* Titles;
        std::vector<std::string> Captions; // OK, Cancel, Apply, Help
    } Cases[] = {
        {"A;B;C;D", {"A", "B", "C", "D"}},
        {"A;B", {"A", "", "", "B"}},
        {"A", {"", "", "", "A"}},
        {"A;B;C;D;E", {"A", "B", "C", "D;E"}},
        {"", {"OK", "Cancel", "&Apply", "&Help"}},
    };
    SetOptions({orv::coApplyButton});
    for (const Case& C : Cases) {
        Dialog->SetButtonsTitles(C.Titles);
        std::vector<std::string> Seen;
        Run([&](TOrvDBColumnsForm* F) {
            for (host::TButton* B : {F->OKButton, F->CancelButton, F->ApplyButton, F->HelpButton})
                Seen.push_back(B->GetCaption());
            ClickButton(F->CancelButton);
        });
        EXPECT_EQ(Seen, C.Captions) << C.Titles;
    }
    // Relies on the empty string being the last case above: after it the titles are the defaults
    // again, and default titles are not stored.
    EXPECT_FALSE(Dialog->IsButtonsTitlesStored());
    Dialog->SetTitle("");
    Dialog->SetColumnsTitle("");
    EXPECT_EQ(Dialog->GetTitle(), "Show Columns");
    EXPECT_EQ(Dialog->GetColumnsTitle(), " &Visible Columns ");
    Dialog->SetTitle("Pick");
    Dialog->SetColumnsTitle("Cols");
    Dialog->SetBorderStyle(host::bsNone);
    EXPECT_TRUE(Dialog->IsTitleStored());
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(F->GetCaption(), "Pick");
        EXPECT_EQ(F->ColumnsGroupBox->GetCaption(), "Cols");
        EXPECT_EQ(F->ColumnsList->GetBorderStyle(), host::bsNone);
        ClickButton(F->OKButton);
    });
}

// Whichever value is set last gives way to the one already there. A default width of 0 is an
// exception: it neither limits the minimum width nor is raised by it.
TEST_F(ColumnsDialogTest, CountsAndWidthsAreCorrectedAgainstEachOther) {
    // The four numbers are the state after Set. Starting values are 20, 4, 0 and 0. A minimum
    // count of 2 ends at 4 and one of 30 is cut to the default count, 20; a default count of 2 is
    // raised to the minimum, 4; a negative width ends at 0.
    struct Case {
        const char* What;
        std::function<void(TOrvDBColumnsDialog*)> Set;
        int DefaultCount, MinimumCount, DefaultWidth, MinimumWidth;
    } Cases[] = {
        {"MinimumCount 2", [](auto* D) { D->SetMinimumCount(2); }, 20, 4, 0, 0},
        {"MinimumCount 30", [](auto* D) { D->SetMinimumCount(30); }, 20, 20, 0, 0},
        {"DefaultCount 2", [](auto* D) { D->SetDefaultCount(2); }, 4, 4, 0, 0},
        {"MinimumWidth -5", [](auto* D) { D->SetMinimumWidth(-5); }, 20, 4, 0, 0},
        {"MinimumWidth 300", [](auto* D) { D->SetMinimumWidth(300); }, 20, 4, 0, 300},
        {"DefaultWidth below MinimumWidth",
         [](auto* D) {
             // The order matters: with the minimum of 300 in place, a default of 200 is raised to
             // 300.
             D->SetMinimumWidth(300);
             D->SetDefaultWidth(200);
         },
         20, 4, 300, 300},
        {"MinimumWidth above DefaultWidth",
         [](auto* D) {
             // The reverse order corrects the other property: with a default of 250 in place, a
             // minimum of 400 is cut to 250.
             D->SetDefaultWidth(250);
             D->SetMinimumWidth(400);
         },
         20, 4, 250, 250},
        {"DefaultWidth 0 stays 0",
         [](auto* D) {
             D->SetMinimumWidth(300);
             D->SetDefaultWidth(0);
         },
         20, 4, 0, 300},
    };
    for (const Case& C : Cases) {
        // A fresh dialog for each case, because the properties limit each other and values left by
        // one case would change the result of the next.
        TOrvDBColumnsDialog D(nullptr);
        C.Set(&D);
        EXPECT_EQ(D.GetDefaultCount(), C.DefaultCount) << C.What;
        EXPECT_EQ(D.GetMinimumCount(), C.MinimumCount) << C.What;
        EXPECT_EQ(D.GetDefaultWidth(), C.DefaultWidth) << C.What;
        EXPECT_EQ(D.GetMinimumWidth(), C.MinimumWidth) << C.What;
    }
}

TEST_F(ColumnsDialogTest, UnknownOptionBitsAreDroppedAndBadBorderStylesRefused) {
    // Pins the default set as a number, so reordering the option enumeration or changing the
    // defaults fails here.
    EXPECT_EQ(Dialog->GetOptions().Raw(), 213u);
    // Bits 10 and 63 belong to no option and must vanish, leaving coShowHeaders alone. Bit 63
    // needs the 64-bit literal; shifting a 32-bit one that far is undefined.
    Dialog->SetOptions(TOrvDBColumnsOptions::FromRaw((1u << 10) | (1ull << 63) | (1u << orv::coShowHeaders)));
    EXPECT_EQ(Dialog->GetOptions(), TOrvDBColumnsOptions{orv::coShowHeaders});
    EXPECT_THROW(Dialog->SetBorderStyle(host::bsSizeable), host::EInvalidArgument);
    // A refused style must leave the previous value in place, here the initial bsSingle.
    EXPECT_EQ(Dialog->GetBorderStyle(), host::bsSingle);
    // Automatic update excludes the Cancel and Apply buttons: every change is written at once, so
    // there is nothing left for either to do. The setter removes them from the set itself, not
    // just from the form.
    Dialog->SetOptions({orv::coAutoUpdate, orv::coCancelButton, orv::coApplyButton});
    EXPECT_EQ(Dialog->GetOptions(), TOrvDBColumnsOptions{orv::coAutoUpdate});
}

TEST_F(ColumnsDialogTest, PropertiesGoThroughTheFormStream) {
    TOrvDBColumnsDialog Source(nullptr);
    Source.SetName("Dialog1");
    Source.SetTitle("Pick");
    Source.SetOptions({orv::coAllowMoving, orv::coShowHeaders});
    Source.SetMinimumWidth(120);
    host::TMemoryStream Stream;
    Stream.WriteComponent(&Source);
    // Writing leaves the position at the end of the stream; without the rewind there would be
    // nothing to read.
    Stream.SetPosition(0);
    TOrvDBColumnsDialog Read(nullptr);
    Stream.ReadComponent(&Read);
    EXPECT_EQ(Read.GetTitle(), "Pick");
    EXPECT_EQ(Read.GetOptions(), Source.GetOptions());
    EXPECT_EQ(Read.GetMinimumWidth(), 120);
    // Source never had its button titles set, so the read dialog must answer with the default
    // text.
    EXPECT_EQ(Read.GetButtonsTitles(), "OK;Cancel;&Apply;&Help");
}

// ---- ticks, moves, OK / Cancel / Apply -------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, TicksWriteVisibleOnOkOnly) {
    // One column starts hidden so that the two clicks test both directions: NAME loses its tick
    // and CITY gains one.
    Grid->GetColumns()->GetColumn(2)->SetVisible(false);
    const bool Ok = Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(Items(F), "+ID,+NAME,CITY,+AMOUNT");
        ClickCheck(F, 1);
        ClickCheck(F, 2);
        EXPECT_EQ(Items(F), "+ID,NAME,+CITY,+AMOUNT");
        EXPECT_EQ(Columns(), "ID NAME -CITY AMOUNT"); // nothing applied yet
        ClickButton(F->OKButton);
    });
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Columns(), "ID -NAME CITY AMOUNT");
    EXPECT_FALSE(Grid->GetColumns()->GetColumn(1)->GetVisible());
}

TEST_F(ColumnsDialogTest, CancelLeavesTheGridAsItWasButKeepsWhatApplyWrote) {
    SetOptions({orv::coApplyButton});
    std::vector<std::string> Applied;
    // Columns is read inside the handler, so the recorded string also proves that the grid has
    // already been written when OnApply fires. The class name shows that the sender is the form
    // and not the dialog.
    Dialog->OnApply = [&](host::TObject* Sender) {
        Applied.push_back(Sender->ClassName() + std::string(" ") + Columns());
    };
    bool Ok = Run([&](TOrvDBColumnsForm* F) {
        ClickCheck(F, 0);
        orvtest::Focus(F->ColumnsList);
        orvtest::PressKey(host::VK_DOWN, {host::ssShift});
        ClickButton(F->CancelButton);
    });
    EXPECT_FALSE(Ok);
    EXPECT_EQ(Columns(), "ID NAME CITY AMOUNT");
    // Neither the tick nor the moved item reached the grid, and Cancel did not fire OnApply.
    EXPECT_TRUE(Applied.empty());
    Ok = Run([&](TOrvDBColumnsForm* F) {
        ClickCheck(F, 3);
        ClickButton(F->ApplyButton);
        EXPECT_EQ(Columns(), "ID NAME CITY -AMOUNT");
        // This tick comes after Apply, so Cancel drops it: ID stays visible while AMOUNT stays
        // hidden.
        ClickCheck(F, 0);
        ClickButton(F->CancelButton);
    });
    EXPECT_FALSE(Ok);
    EXPECT_EQ(Columns(), "ID NAME CITY -AMOUNT");
    EXPECT_EQ(Applied, std::vector<std::string>{"TOrvDBColumnsForm ID NAME CITY -AMOUNT"});
}

TEST_F(ColumnsDialogTest, ShiftArrowsMoveTheCurrentItemAndOkWritesIndex) {
    // Start is the item selected first and Current the index expected after the keys, since the
    // selection travels with the moved item. Starting at 3, two presses of Up take AMOUNT to 2 and
    // then to 1, giving "ID,AMOUNT,NAME,CITY".
    struct Case {
        int Start;
        std::vector<host::WORD> Keys;
        const char* Items;
        int Current;
    } Cases[] = {
        {0, {host::VK_DOWN}, "NAME,ID,CITY,AMOUNT", 1},
        {0, {host::VK_DOWN, host::VK_DOWN, host::VK_DOWN}, "NAME,CITY,AMOUNT,ID", 3},
        {3, {host::VK_UP, host::VK_UP}, "ID,AMOUNT,NAME,CITY", 1},
        {0, {host::VK_UP}, "ID,NAME,CITY,AMOUNT", 0},   // nothing above the first
        {3, {host::VK_DOWN}, "ID,NAME,CITY,AMOUNT", 3}, // nothing below the last
    };
    // Without the marks no item carries a "+", so the expected list turns into the expected
    // Columns string by replacing commas with spaces.
    SetOptions({}, {orv::coMarkVisibleCols});
    for (const Case& C : Cases) {
        // OK writes each case's order to the grid, so the columns are rebuilt before the next
        // case.
        Grid->GetColumns()->Clear();
        for (const char* Name : {"ID", "NAME", "CITY", "AMOUNT"}) AddColumn(Name);
        Run([&](TOrvDBColumnsForm* F) {
            // PressKey needs the focus on the list, and the selection then decides which item the
            // keys move.
            orvtest::Focus(F->ColumnsList);
            F->SelectItem(C.Start, true);
            for (host::WORD K : C.Keys) orvtest::PressKey(K, {host::ssShift});
            EXPECT_EQ(Items(F), C.Items) << C.Start;
            EXPECT_EQ(F->ColumnsList->GetItemIndex(), C.Current) << C.Start;
            ClickButton(F->OKButton);
        });
        std::string Expected = C.Items;
        std::replace(Expected.begin(), Expected.end(), ',', ' ');
        EXPECT_EQ(Columns(), Expected);
    }
}

TEST_F(ColumnsDialogTest, DraggingAnItemOntoAnotherMovesIt) {
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(F->ColumnsList->GetDragMode(), host::dmAutomatic);
        // The dragged item takes the index of the one it is dropped on and those between close up:
        // ID goes from 0 to 2, and NAME and CITY each move up one.
        orvtest::Drag(F->ColumnsList, 40, ItemY(F, 0), 40, ItemY(F, 2), 6);
        EXPECT_EQ(Items(F), "+NAME,+CITY,+ID,+AMOUNT");
        EXPECT_EQ(F->ColumnsList->GetItemIndex(), 2);
        ClickButton(F->OKButton);
    });
    EXPECT_EQ(Columns(), "NAME CITY ID AMOUNT");
}

TEST_F(ColumnsDialogTest, WithoutMovingNeitherDragNorKeysReorder) {
    SetOptions({}, {orv::coAllowMoving});
    Run([&](TOrvDBColumnsForm* F) {
        // Manual drag mode stops the mouse from starting a drag; the Shift+Down below checks the
        // keyboard route separately, as it does not depend on the drag mode.
        EXPECT_EQ(F->ColumnsList->GetDragMode(), host::dmManual);
        orvtest::Drag(F->ColumnsList, 40, ItemY(F, 0), 40, ItemY(F, 2), 6);
        orvtest::Focus(F->ColumnsList);
        F->SelectItem(1, true);
        orvtest::PressKey(host::VK_DOWN, {host::ssShift});
        EXPECT_EQ(Items(F), "+ID,+NAME,+CITY,+AMOUNT");
        ClickButton(F->OKButton);
    });
    EXPECT_EQ(Columns(), "ID NAME CITY AMOUNT");
}

TEST_F(ColumnsDialogTest, FrozenColumnsAreListedOnlyOnRequestAndNeverDragged) {
    // Freezes ID. It is absent from the list, so list index 0 is now grid column 1, and writing
    // back must allow for that shift.
    Grid->SetFixedCols(1);
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(Items(F), "+NAME,+CITY,+AMOUNT");
        orvtest::Drag(F->ColumnsList, 40, ItemY(F, 2), 40, ItemY(F, 0), 6);
        EXPECT_EQ(Items(F), "+AMOUNT,+NAME,+CITY");
        ClickCheck(F, 1);
        ClickButton(F->OKButton);
    });
    // AMOUNT went to the front of the list but not of the grid: ID keeps column 0 and the listed
    // columns fill the places after it.
    EXPECT_EQ(Columns(), "ID AMOUNT -NAME CITY");
    SetOptions({orv::coShowFixedCols});
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(Items(F), "+ID,+AMOUNT,NAME,+CITY");
        orvtest::Drag(F->ColumnsList, 40, ItemY(F, 0), 40, ItemY(F, 2), 6); // the frozen one does not move
        orvtest::Drag(F->ColumnsList, 40, ItemY(F, 3), 40, ItemY(F, 0), 6); // nor is anything dropped on it
        EXPECT_EQ(Items(F), "+ID,+AMOUNT,NAME,+CITY");
        orvtest::AdvanceTime(1000); // a new press, not a double click
        // Item 1 is the first place behind the frozen column and accepts the drop: CITY moves from
        // 3 to 1, pushing AMOUNT and NAME down.
        orvtest::Drag(F->ColumnsList, 40, ItemY(F, 3), 40, ItemY(F, 1), 6);
        EXPECT_EQ(Items(F), "+ID,+CITY,+AMOUNT,NAME");
        ClickButton(F->OKButton);
    });
    EXPECT_EQ(Columns(), "ID CITY AMOUNT -NAME");
}

// ---- options -------------------------------------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, AutoUpdateAppliesEveryChangeAndTheCloseBoxCountsAsOk) {
    // coApplyButton is asked for, yet automatic update removes it, so Apply is expected to be
    // hidden below.
    SetOptions({orv::coAutoUpdate, orv::coApplyButton});
    int Applied = 0;
    Dialog->OnApply = [&](host::TObject*) { ++Applied; };
    const bool Ok = Run([&](TOrvDBColumnsForm* F) {
        EXPECT_TRUE(F->OKButton->GetVisible());
        EXPECT_TRUE(F->HelpButton->GetVisible());
        EXPECT_FALSE(F->CancelButton->GetVisible());
        EXPECT_FALSE(F->ApplyButton->GetVisible());
        ClickCheck(F, 1);
        // Read while the form still shows: the tick is already in the grid without OK.
        EXPECT_EQ(Columns(), "ID -NAME CITY AMOUNT");
        orvtest::Focus(F->ColumnsList);
        F->SelectItem(3, true);
        orvtest::PressKey(host::VK_UP, {host::ssShift});
        EXPECT_EQ(Columns(), "ID -NAME AMOUNT CITY");
        F->Close(); // the window's close box
    });
    EXPECT_TRUE(Ok);
    // One for the tick and one for the move.
    EXPECT_EQ(Applied, 2); // closing applies nothing again
    EXPECT_EQ(Columns(), "ID -NAME AMOUNT CITY");
}

TEST_F(ColumnsDialogTest, WithoutCancelButtonEscapePressesOk) {
    SetOptions({}, {orv::coCancelButton});
    const bool Ok = Run([&](TOrvDBColumnsForm* F) {
        EXPECT_FALSE(F->CancelButton->GetVisible());
        // With Cancel hidden, OK takes over the Escape key. Escape therefore accepts, and the
        // cleared tick on ID is written to the grid.
        EXPECT_TRUE(F->OKButton->GetCancel());
        ClickCheck(F, 0);
        orvtest::Focus(F->ColumnsList);
        orvtest::PressKey(host::VK_ESCAPE);
    });
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Columns(), "-ID NAME CITY AMOUNT");
}

TEST_F(ColumnsDialogTest, HiddenButtonsCloseUpToTheRightAndTheFormNarrows) {
    // Each hidden button narrows the form by 80, its 75 plus the gap of 5, but only down to the
    // room for two: with three hidden the difference stays at 160.
    struct Case {
        std::initializer_list<orv::TOrvDBColumnsOption> Add, Remove;
        std::vector<bool> Visible; // OK, Cancel, Apply, Help
        int Narrower;
    } Cases[] = {
        {{orv::coApplyButton}, {}, {true, true, true, true}, 0},
        {{}, {}, {true, true, false, true}, 80},
        {{}, {orv::coHelpButton}, {true, true, false, false}, 160},
        {{}, {orv::coHelpButton, orv::coCancelButton}, {true, false, false, false}, 160},
    };
    // Taken from the first case, the only one showing all four buttons, so that case must stay
    // first.
    int FullWidth = 0;
    for (const Case& C : Cases) {
        // The helper edits the current options, so without this reset a button removed in one case
        // would stay away in the next.
        Dialog->SetOptions(orv::OrvDBColumnsDefaultOptions);
        SetOptions(C.Add, C.Remove);
        Run([&](TOrvDBColumnsForm* F) {
            if (FullWidth == 0) FullWidth = F->GetWidth();
            std::vector<bool> Visible;
            int RightEdge = 0;
            for (host::TButton* B : {F->OKButton, F->CancelButton, F->ApplyButton, F->HelpButton}) {
                Visible.push_back(B->GetVisible());
                if (B->GetVisible()) RightEdge = std::max(RightEdge, B->GetBoundsRect().Right);
            }
            EXPECT_EQ(Visible, C.Visible);
            EXPECT_EQ(F->GetWidth(), FullWidth - C.Narrower);
            EXPECT_EQ(RightEdge, F->ButtonsPanel->GetClientWidth()); // the last visible button ends at the edge
            // Every visible button after OK takes 80 from the right edge. With Cancel and Help
            // visible OK ends 160 before it; alone, it ends at the edge. The count skips the first
            // entry, which is OK itself.
            EXPECT_EQ(F->OKButton->GetBoundsRect().Right,
                      F->ButtonsPanel->GetClientWidth() - 80 * std::count(Visible.begin() + 1, Visible.end(), true));
            // Closes without a click, since Cancel is hidden in one of the cases.
            F->SetModalResult(host::mrCancel);
        });
    }
}

TEST_F(ColumnsDialogTest, ListingFollowsTheEmptyHeaderAndMarkOptions) {
    // A column without a field but with a title: it is listed as "Note", yet Columns shows it as
    // "?".
    orv::TOrvColumn* Empty = AddColumn("");
    Empty->GetTitle()->SetCaption("Note");
    Grid->GetColumns()->GetColumn(1)->GetTitle()->SetCaption("Q1");
    Grid->GetColumns()->GetColumn(1)->GetTitle()->SetHeader("Year|Sales");
    Grid->GetColumns()->GetColumn(2)->GetTitle()->SetCaption("Two\rLines");
    Grid->GetColumns()->GetColumn(3)->SetVisible(false);
    // The header's parts and the caption are joined by a "»" between spaces, and a line break in a
    // caption becomes a no-break space; both are written as UTF-8 bytes. A hex escape swallows any
    // hex digit that follows it, which the "L" and the blank after these are not.
    struct Case {
        std::initializer_list<orv::TOrvDBColumnsOption> Add, Remove;
        const char* Items;
    } Cases[] = {
        {{}, {}, "+ID,+Q1,+Two\xC2\xA0Lines,AMOUNT,+Note"},
        {{orv::coShowHeaders}, {}, "+ID,+Year \xC2\xBB Sales \xC2\xBB Q1,+Two\xC2\xA0Lines,AMOUNT,+Note"},
        {{}, {orv::coShowEmptyCols}, "+ID,+Q1,+Two\xC2\xA0Lines,AMOUNT"},
        {{}, {orv::coMarkVisibleCols}, "ID,Q1,Two\xC2\xA0Lines,AMOUNT,Note"},
    };
    for (const Case& C : Cases) {
        Dialog->SetOptions(orv::OrvDBColumnsDefaultOptions);
        SetOptions(C.Add, C.Remove);
        Run([&](TOrvDBColumnsForm* F) {
            EXPECT_EQ(Items(F), C.Items);
            ClickButton(F->OKButton);
        });
        // Holds in every case: AMOUNT stays hidden even where the list shows no marks, and the
        // empty column stays last even where it is not listed.
        EXPECT_EQ(Columns(), "ID NAME CITY -AMOUNT ?") << C.Items; // OK writes back the same state
    }
    // Without the marks, ticks are not written; without empty columns, the empty one is neither listed nor changed.
    Dialog->SetOptions(orv::OrvDBColumnsDefaultOptions);
    SetOptions({}, {orv::coMarkVisibleCols, orv::coShowEmptyCols});
    Run([&](TOrvDBColumnsForm* F) {
        ClickCheck(F, 0);
        ClickButton(F->OKButton);
    });
    EXPECT_EQ(Columns(), "ID NAME CITY -AMOUNT ?");
}

// Columns the list leaves out keep their places, whatever OK does with the listed ones.
TEST_F(ColumnsDialogTest, UnlistedColumnsKeepTheirPlacesOnOk) {
    Grid->GetColumns()->Clear();
    // The columns without a field sit at 1 and 4, between listed ones, so the listed items own the
    // places 0, 2, 3 and 5.
    for (const char* Name : {"ID", "", "NAME", "CITY", "", "AMOUNT"}) AddColumn(Name);
    SetOptions({}, {orv::coShowEmptyCols});
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(Items(F), "+ID,+NAME,+CITY,+AMOUNT");
        ClickButton(F->OKButton);
    });
    EXPECT_EQ(Columns(), "ID ? NAME CITY ? AMOUNT");
    Run([&](TOrvDBColumnsForm* F) {
        orvtest::Focus(F->ColumnsList);
        F->SelectItem(3, true);
        // Each press moves AMOUNT up one: from 3 to 2, 1 and 0.
        orvtest::PressKey(host::VK_UP, {host::ssShift});
        orvtest::PressKey(host::VK_UP, {host::ssShift});
        orvtest::PressKey(host::VK_UP, {host::ssShift});
        EXPECT_EQ(Items(F), "+AMOUNT,+ID,+NAME,+CITY");
        ClickButton(F->OKButton);
    });
    // The list order is dealt out to the places the listed columns held: AMOUNT to 0, ID to 2,
    // NAME to 3 and CITY to 5. The empty columns at 1 and 4 are not touched.
    EXPECT_EQ(Columns(), "AMOUNT ? ID NAME ? CITY");
    // Frozen and unlisted: the frozen column stays first, the empty ones where they are.
    Grid->SetFixedCols(1);
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(Items(F), "+ID,+NAME,+CITY");
        orvtest::Focus(F->ColumnsList);
        F->SelectItem(2, true);
        orvtest::PressKey(host::VK_UP, {host::ssShift});
        ClickButton(F->OKButton);
    });
    // Now only 2, 3 and 5 are dealt out, because AMOUNT at 0 is frozen and unlisted: ID, CITY and
    // NAME in turn.
    EXPECT_EQ(Columns(), "AMOUNT ? ID CITY ? NAME");
}

// A descendant's default texts are the ones a plain dialog shows, also before anything was set.
TEST_F(ColumnsDialogTest, ADescendantsDefaultTextsApply) {
    // Only the three virtual default texts are replaced; nothing is assigned, so the checks below
    // show that the getters and the stored flags ask these functions each time.
    class TTranslatedDialog : public TOrvDBColumnsDialog {
    public:
        using TOrvDBColumnsDialog::TOrvDBColumnsDialog;

    protected:
        std::string DefaultButtonsTitles() const override { return "Ja;Nein;Anwenden;Hilfe"; }
        std::string DefaultColumnsTitle() const override { return "Sichtbare Spalten"; }
        std::string DefaultTitle() const override { return "Spalten"; }
    };
    TTranslatedDialog Translated(Form.Form());
    Translated.SetDBGrid(Grid);
    Translated.SetOptions(orv::OrvDBColumnsDefaultOptions + orv::coApplyButton);
    EXPECT_EQ(Translated.GetTitle(), "Spalten");
    EXPECT_FALSE(Translated.IsTitleStored() || Translated.IsColumnsTitleStored() ||
                 Translated.IsButtonsTitlesStored());
    std::vector<std::string> Seen;
    // Collects the form's texts and closes it with a cancel result, so neither dialog writes to
    // the grid. It is shared by the hook below and by Run.
    auto Look = [&](TOrvDBColumnsForm* F) {
        Seen = {F->GetCaption(), F->ColumnsGroupBox->GetCaption()};
        for (host::TButton* B : {F->OKButton, F->CancelButton, F->ApplyButton, F->HelpButton})
            Seen.push_back(B->GetCaption());
        F->SetModalResult(host::mrCancel);
    };
    // Run executes the fixture's own dialog, so the hook is set by hand for this one. The Run at
    // the end of the test replaces it and then clears it.
    host::Application->OnModalShow = [&](host::TCustomForm* F) { Look(dynamic_cast<TOrvDBColumnsForm*>(F)); };
    Translated.Execute();
    EXPECT_EQ(Seen, (std::vector<std::string>{"Spalten", "Sichtbare Spalten", "Ja", "Nein", "Anwenden", "Hilfe"}));
    Translated.SetTitle("Eigene");
    EXPECT_TRUE(Translated.IsTitleStored());
    // An empty title returns to the descendant's default, not to the base class's.
    Translated.SetTitle("");
    EXPECT_EQ(Translated.GetTitle(), "Spalten");
    // The plain dialog keeps its own texts.
    Run([&](TOrvDBColumnsForm* F) {
        Look(F);
    });
    EXPECT_EQ(Seen, (std::vector<std::string>{"Show Columns", " &Visible Columns ", "OK", "Cancel", "&Apply",
                                              "&Help"}));
}

TEST_F(ColumnsDialogTest, HelpButtonAsksForTheHelpContext) {
    Dialog->SetHelpContext(77);
    Run([&](TOrvDBColumnsForm* F) {
        ClickButton(F->HelpButton);
        EXPECT_EQ(host::Application->LastHelpContext(), 77);
        // Asking for help must not close the form, unlike the other ways out of it.
        EXPECT_TRUE(F->IsShowing());
        ClickButton(F->CancelButton);
    });
}

// ---- sizing --------------------------------------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, OpensWithRoomForItsRowsAndResizesWithinLimits) {
    // Leaves three columns, one below the minimum count of 4, which separates the opening height
    // from the limits for resizing.
    delete Grid->GetColumns()->GetColumn(3);
    Run([&](TOrvDBColumnsForm* F) {
        const int Row = F->ColumnsList->GetItemHeight();
        // The opening form fits the rows there are, three, and not the minimum count.
        EXPECT_EQ(F->ColumnsList->GetClientHeight(), 3 * Row);
        EXPECT_FALSE(F->CustomPanel->GetVisible());
        // The part of the form's height that is not rows. It is measured after CustomPanel has
        // been hidden, so it holds for the later heights too.
        const int Extra = F->GetHeight() - F->ColumnsList->GetClientHeight();
        F->SetHeight(F->GetHeight() + 200);
        EXPECT_EQ(F->GetHeight(), Extra + 4 * Row); // no taller than the minimum count of rows
        F->SetHeight(40);
        EXPECT_EQ(F->GetHeight(), Extra + 4 * Row); // nor shorter
        F->SetWidth(50);
        // The form's width cancels out, so this says that the buttons panel is 235 wide: OK,
        // Cancel and Help at 80 + 80 + 75, with Apply hidden by default.
        EXPECT_EQ(F->GetWidth(), F->GetWidth() - F->ButtonsPanel->GetClientWidth() + 235); // OK to Help fit
        EXPECT_EQ(F->HelpButton->GetBoundsRect().Right, F->ButtonsPanel->GetClientWidth());
        EXPECT_GE(F->OKButton->GetLeft(), 0);
        ClickButton(F->CancelButton);
    });
}

TEST_F(ColumnsDialogTest, DefaultCountAndWidthSizeTheOpeningFormAndMinimumWidthLimitsIt) {
    // Makes ten columns with the fixture's four. Several columns may share one field.
    for (int I = 0; I < 6; ++I) AddColumn("NAME");
    Dialog->SetDefaultCount(6);
    Dialog->SetDefaultWidth(500);
    Dialog->SetMinimumWidth(450);
    Run([&](TOrvDBColumnsForm* F) {
        const int Row = F->ColumnsList->GetItemHeight();
        EXPECT_EQ(F->ColumnsList->GetClientHeight(), 6 * Row);
        EXPECT_EQ(F->GetWidth(), 500);
        F->SetWidth(300);
        EXPECT_EQ(F->GetWidth(), 450);
        F->SetHeight(F->GetHeight() + 100 * Row); // up to all ten rows
        // With more columns than the minimum count, the number of columns sets the greatest
        // height: ten rows, although the form opened with six.
        EXPECT_EQ(F->ColumnsList->GetClientHeight(), 10 * Row);
        ClickButton(F->CancelButton);
    });
}

// ---- component life ------------------------------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, EventsComeWithTheFormAndTheEditorOptionIsRestored) {
    // The option is switched on so that both its absence while the form shows and its return
    // afterwards can be seen.
    Grid->SetOptions(Grid->GetOptions().Include(orv::dgAlwaysShowEditor));
    std::vector<std::string> Events;
    host::TObject* Created = nullptr;
    Dialog->OnCreate = [&](host::TObject* S) {
        Created = S;
        Events.push_back("create");
        // The place for the application's own controls: the panel stays when it holds one.
        auto* F = static_cast<TOrvDBColumnsForm*>(S);
        // The label is owned by the form and goes with it. Without a control in it CustomPanel is
        // hidden, as the sizing test expects.
        auto* Label = new host::TLabel(F);
        Label->SetParent(F->CustomPanel);
        Label->SetCaption("Extra");
    };
    Dialog->OnShow = [&](host::TObject* S) {
        // A sender other than the form from OnCreate would be recorded as "show?" and fail the
        // comparison of events below.
        Events.push_back(S == Created ? "show" : "show?");
        EXPECT_FALSE(Grid->GetOptions().Contains(orv::dgAlwaysShowEditor));
    };
    Dialog->OnClose = [&](host::TObject* S) { Events.push_back(S == Created ? "close" : "close?"); };
    const int Forms = host::Screen->FormCount();
    Run([&](TOrvDBColumnsForm* F) {
        EXPECT_TRUE(F->CustomPanel->GetVisible());
        ClickButton(F->OKButton);
    });
    EXPECT_EQ(Events, (std::vector<std::string>{"create", "show", "close"}));
    EXPECT_TRUE(Grid->GetOptions().Contains(orv::dgAlwaysShowEditor));
    // The form is destroyed when Execute returns, not merely hidden.
    EXPECT_EQ(host::Screen->FormCount(), Forms);

    // A handler that raises: the form still goes and the option comes back.
    Dialog->OnShow = [](host::TObject*) { throw host::EInvalidOperation("handler failed"); };
    // The answer does not close the form, so it is the exception that must end Execute. It also
    // passes through Run before the hook is reset there, which leaves that to the fixture's
    // destructor.
    EXPECT_THROW(Run([](TOrvDBColumnsForm*) {}), host::EInvalidOperation);
    EXPECT_TRUE(Grid->GetOptions().Contains(orv::dgAlwaysShowEditor));
    EXPECT_EQ(host::Screen->FormCount(), Forms);
    EXPECT_EQ(Columns(), "ID NAME CITY AMOUNT");
}

TEST_F(ColumnsDialogTest, WithoutGridTheListIsEmptyAndAFreedGridIsForgotten) {
    Dialog->SetDBGrid(nullptr);
    const bool Ok = Run([&](TOrvDBColumnsForm* F) {
        EXPECT_EQ(F->ColumnsList->Count(), 0);
        // A click and a move on a list without items must do nothing, and OK still counts as
        // accepted.
        ClickCheck(F, 0);
        orvtest::Focus(F->ColumnsList);
        orvtest::PressKey(host::VK_DOWN, {host::ssShift});
        ClickButton(F->OKButton);
    });
    EXPECT_TRUE(Ok);
    Dialog->SetDBGrid(Grid);
    delete Grid;
    // The dialog has to learn of the deletion by itself. The fixture's pointer is cleared as well,
    // and Columns can no longer be called because it reads the grid.
    Grid = nullptr;
    EXPECT_EQ(Dialog->GetDBGrid(), nullptr);
}

TEST_F(ColumnsDialogTest, AGridFreedWhileTheDialogShowsIsLetGoAndASecondExecuteIsRefused) {
    // Shows that the answer ran past the nested call; without it a form that never appeared could
    // go unnoticed.
    bool Nested = false;
    const bool Ok = Run([&](TOrvDBColumnsForm* F) {
        EXPECT_THROW(Dialog->Execute(), host::EInvalidOperation);
        Nested = true;
        delete Grid;
        Grid = nullptr;
        // The list empties as soon as the grid goes, while the form is still open, so the OK that
        // follows has no columns to write to.
        EXPECT_EQ(F->ColumnsList->Count(), 0);
        ClickButton(F->OKButton);
    });
    EXPECT_TRUE(Nested);
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Dialog->GetDBGrid(), nullptr);
}

// ---- look ----------------------------------------------------------------------------------------------------------

TEST_F(ColumnsDialogTest, TicksShowInTheListAndHiddenButtonsLeaveFormColour) {
    Grid->GetColumns()->GetColumn(1)->SetVisible(false);
    Run([&](TOrvDBColumnsForm* F) {
        // The strip from x 2 to 15 at the left of an item holds its check box, leaving out the
        // text, whose pixels would differ between the two items.
        const host::TRect Box0{2, F->ColumnsList->ItemRect(0).Top, 15, F->ColumnsList->ItemRect(0).Bottom};
        const host::TRect Box1{2, F->ColumnsList->ItemRect(1).Top, 15, F->ColumnsList->ItemRect(1).Bottom};
        // A tick covers part of the box's white inside.
        const host::TColor Inside = static_cast<host::TColor>(host::ColorToRGB(host::clWindow));
        EXPECT_LT(orvtest::CountPixels(F->ColumnsList, Box0, Inside), orvtest::CountPixels(F->ColumnsList, Box1, Inside));
        ClickCheck(F, 1);
        // With both items ticked the boxes are drawn alike, so the counts must match exactly.
        EXPECT_EQ(orvtest::CountPixels(F->ColumnsList, Box0, Inside), orvtest::CountPixels(F->ColumnsList, Box1, Inside));
        // Apply is hidden by default: the panel's left part where the buttons closed up from is plain face colour.
        EXPECT_TRUE(orvtest::AllPixels(F->ButtonsPanel, host::Rect(0, 0, F->OKButton->GetLeft(), 36),
                                       host::clBtnFace));
        EXPECT_FALSE(orvtest::AllPixels(F->ButtonsPanel, F->OKButton->GetBoundsRect(), host::clBtnFace));
        // The picture is for looking at; no check reads it.
        orvtest::SavePNG(F, orvtest::TempDir() + "/columns_dialog.png");
        ClickButton(F->CancelButton);
    });
}

} // namespace
