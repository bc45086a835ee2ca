// Navigation (BOF/EOF, MoveBy, RecNo) and editing (edit, insert, append, post, cancel, delete) with their errors.
#include <gtest/gtest.h>

#include <climits>

#include "support/DataFixtures.h"

using namespace host;
using orvtest::RecordingLink;

namespace {

// Reads the active record and moves nothing, so it can check the cursor between two steps.
int Id(TDataSet* ds) {
    return ds->FieldByName("ID")->GetAsInteger();
}

// Leaves the cursor on the last record, so callers that need a position set it again afterwards.
// EOF is raised by the Next that finds no further record, not on reaching the last one, so that
// record is included; an empty dataset gives an empty list.
std::vector<int> AllIds(TDataSet* ds) {
    std::vector<int> ids;
    for (ds->First(); !ds->GetEOF(); ds->Next())
        ids.push_back(Id(ds));
    return ids;
}

// A dataset with a source and a recording link whose window shows a few rows. The members are
// destroyed in reverse order, link and source before the dataset, so keep their order when adding
// one.
struct Linked {
    std::unique_ptr<TMemDataSet> ds;
    TDataSource src;
    RecordingLink link;
    explicit Linked(int Rows, int Buffers = 4) : ds(orvtest::MakeMemDataSet(Rows)) {
        src.SetDataSet(ds.get());
        link.SetBufferCount(Buffers);
        link.SetDataSource(&src);
        // Comes last, so that a test's log starts without the events of attaching.
        link.Clear();
    }
};

} // namespace

TEST(Navigation, BofEofAndMoveByReportTheDistanceMoved) {
    auto ds = orvtest::MakeMemDataSet(5);
    EXPECT_TRUE(ds->GetBOF());
    EXPECT_FALSE(ds->GetEOF());
    EXPECT_EQ(ds->MoveBy(-1), 0); // already at BOF
    // From record 1 to 3. The move by 10 that follows finds only two more records, returns 2 and
    // sets EOF.
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_FALSE(ds->GetBOF());
    EXPECT_EQ(ds->MoveBy(10), 2); // short: stops at the last record, EOF
    EXPECT_TRUE(ds->GetEOF());
    EXPECT_EQ(Id(ds.get()), 5);
    EXPECT_EQ(ds->MoveBy(1), 0);
    EXPECT_EQ(ds->MoveBy(-2), -2);
    EXPECT_FALSE(ds->GetEOF());
    // The extremes do not overflow.
    EXPECT_EQ(ds->MoveBy(-INT_MAX), -2);
    EXPECT_TRUE(ds->GetBOF());
    // Starts from record 1 of 5, hence 4; the sum of position and distance must not wrap round.
    EXPECT_EQ(ds->MoveBy(INT_MAX), 4);
    EXPECT_TRUE(ds->GetEOF());
    ds->Last();
    EXPECT_TRUE(ds->GetEOF());
    EXPECT_EQ(ds->GetRecNo(), 5);
    EXPECT_EQ(AllIds(ds.get()), (std::vector<int>{1, 2, 3, 4, 5}));
    std::vector<int> back;
    // BOF mirrors EOF: it is set by the Prior that cannot move, so record 1 is still visited.
    for (ds->Last(); !ds->GetBOF(); ds->Prior())
        back.push_back(Id(ds.get()));
    EXPECT_EQ(back, (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(Navigation, RecNoReadsTheActiveRowAndWritesClamped) {
    auto ds = orvtest::MakeMemDataSet(8);
    EXPECT_EQ(ds->GetRecNo(), 1);
    ds->SetRecNo(6);
    EXPECT_EQ(Id(ds.get()), 6);
    ds->SetRecNo(100);
    EXPECT_EQ(ds->GetRecNo(), 8);
    ds->SetRecNo(-4);
    EXPECT_EQ(ds->GetRecNo(), 1);
    EXPECT_EQ(ds->GetRecordCount(), 8);
    EXPECT_TRUE(ds->IsSequenced());
    ds->SetSequenced(false);
    // A dataset that is not sequenced has no record numbers to give and answers -1, though its
    // cursor is still on a record.
    EXPECT_EQ(ds->GetRecNo(), -1);
}

TEST(Navigation, EmptyAndClosedDatasets) {
    auto ds = orvtest::MakeMemDataSet(0);
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->GetBOF());
    EXPECT_TRUE(ds->GetEOF());
    EXPECT_EQ(ds->MoveBy(3), 0);
    EXPECT_EQ(ds->GetBookmark(), "");
    EXPECT_TRUE(ds->FieldByName("NAME")->IsNull());
    // With no current record a delete is an error, unlike MoveBy, which just reports a distance of
    // 0.
    EXPECT_THROW(ds->Delete(), EDatabaseError);

    ds->Close();
    // These three queries may be asked of a closed dataset and have a neutral answer, so callers
    // need not test Active first; the operations in the loop below raise.
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->GetBookmark(), "");
    EXPECT_EQ(ds->GetRecNo(), -1);
    // Operations that need an open dataset say so.
    for (auto op : std::vector<std::function<void()>>{
             [&] { ds->First(); }, [&] { ds->Next(); }, [&] { ds->Edit(); }, [&] { ds->Append(); }, [&] { ds->Post(); },
             [&] { (void)ds->GetRecordCount(); }, [&] { ds->Locate("ID", 1); }}) {
        // The message is checked because another EDatabaseError, such as an unknown field, would
        // satisfy a plain throw check. ADD_FAILURE lets the loop go on to the remaining operations
        // where FAIL would leave the test.
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(SDataSetClosed), std::string::npos) << e.what();
        }
    }
}

TEST(Navigation, UnidirectionalDatasetRefusesToGoBack) {
    auto ds = orvtest::MakeMemDataSet(3);
    ds->SetUnidirectional(true);
    ds->Next();
    EXPECT_THROW(ds->Prior(), EDatabaseError);
    EXPECT_THROW(ds->Last(), EDatabaseError);
    // The refused moves must leave the cursor on record 2, where the one forward step put it.
    EXPECT_EQ(Id(ds.get()), 2);
}

TEST(Navigation, LocateAndLookupFindByKeyWithOptions) {
    auto ds = orvtest::MakeMemDataSet(20);
    EXPECT_TRUE(ds->Locate("ID", 13));
    EXPECT_EQ(ds->GetRecNo(), 13);
    EXPECT_TRUE(ds->Locate("NAME", "name 7", {loCaseInsensitive}));
    EXPECT_EQ(Id(ds.get()), 7);
    EXPECT_FALSE(ds->Locate("NAME", "name 7"));
    EXPECT_EQ(Id(ds.get()), 7); // not found: stays
    // The cursor is on 7 and record 1 is found, so a search is not limited to the records after
    // the current one.
    EXPECT_TRUE(ds->Locate("NAME", "Name 1", {loPartialKey}));
    EXPECT_EQ(Id(ds.get()), 1);
    // Several keys are given as names joined by semicolons with their values in the same order,
    // and all must match: record 4 has ACTIVE false, so the same ID with true finds nothing.
    EXPECT_TRUE(ds->Locate("ID;ACTIVE", std::vector<Variant>{4, false}));
    EXPECT_EQ(Id(ds.get()), 4);
    EXPECT_FALSE(ds->Locate("ID;ACTIVE", std::vector<Variant>{4, true}));
    EXPECT_EQ(ds->Lookup("ID", 9, "NAME").AsString(), "Name 9");
    EXPECT_TRUE(ds->Lookup("ID", 99, "NAME").IsNull());
    EXPECT_EQ(Id(ds.get()), 4); // Lookup does not move
    EXPECT_THROW(ds->Locate("NOPE", 1), EDatabaseError);
    // The number of values must match the number of key fields; a mismatch raises and does not
    // count as a record not found.
    EXPECT_THROW(ds->Locate("ID;NAME", 1), EDatabaseError);
    EXPECT_THROW(ds->Lookup("ID;NAME", 1, "NAME"), EDatabaseError); // one value for two keys is no "not found"
    EXPECT_THROW(ds->Lookup("ID", 1, "NOPE"), EDatabaseError);
    // None of the calls that raised has moved the cursor either.
    EXPECT_EQ(Id(ds.get()), 4);
}

// The Find moves of value cycling: each says whether it moved, and never moves past the ends.
TEST(Navigation, FindMovesSayWhetherTheyMoved) {
    // The steps build on one another, each starting where the one before ended. The third is
    // refused at record 3, so the prior after it reaches 2.
    auto ds = orvtest::MakeMemDataSet(3);
    const struct {
        const char* move;
        bool moved;
        int id;
    } steps[] = {{"next", true, 2},  {"next", true, 3},   {"next", false, 3}, {"prior", true, 2},
                 {"first", true, 1}, {"prior", false, 1}, {"last", true, 3},  {"prior", true, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.move);
        const std::string m = s.move;
        const bool moved = m == "next"    ? ds->FindNext()
                           : m == "prior" ? ds->FindPrior()
                           : m == "first" ? ds->FindFirst()
                                          : ds->FindLast();
        EXPECT_EQ(moved, s.moved);
        EXPECT_EQ(Id(ds.get()), s.id);
    }
    // After Last (EOF set) FindNext still says no and FindPrior still moves.
    ds->Last();
    EXPECT_FALSE(ds->FindNext());
    EXPECT_TRUE(ds->FindPrior());
    auto empty = orvtest::MakeMemDataSet(0);
    EXPECT_FALSE(empty->FindFirst());
    EXPECT_FALSE(empty->FindLast());
    EXPECT_FALSE(empty->FindNext());
    EXPECT_FALSE(empty->FindPrior());
}

TEST(Editing, EditPostWritesTheRecordAndTellsTheLinksInOrder) {
    Linked t(5);
    t.ds->Next();
    t.link.Clear();
    // The link plays a control holding text not yet written to its field; it hands the text over
    // when the dataset asks for pending input.
    t.link.PendingField = t.ds->FieldByName("NAME");
    t.link.PendingText = "From the control";
    t.ds->Edit();
    EXPECT_EQ(t.ds->GetState(), dsEdit);
    EXPECT_TRUE(t.link.GetEditing());
    // Entering edit state is not a change yet, which is what lets an untouched edit be cancelled
    // instead of posted.
    EXPECT_FALSE(t.ds->GetModified());
    t.ds->FieldByName("AMOUNT")->SetAsString("2.25");
    EXPECT_TRUE(t.ds->GetModified());
    // Asks the links for their pending text first ("update"), so the control's value is stored in
    // the same post, and only then leaves edit state.
    t.ds->Post();
    t.link.PendingField = nullptr;
    // The control's own write during UpdateData is not echoed back to it.
    EXPECT_EQ(t.link.Joined(), "editing 1, record -, record AMOUNT, update, editing 0, changed");
    EXPECT_EQ(t.ds->GetState(), dsBrowse);
    EXPECT_EQ(t.ds->FieldByName("NAME")->GetAsString(), "From the control");
    EXPECT_DOUBLE_EQ(t.ds->FieldByName("AMOUNT")->GetAsFloat(), 2.25);
    // Survives moving away and back.
    t.ds->Last();
    t.ds->SetRecNo(2);
    EXPECT_EQ(t.ds->FieldByName("NAME")->GetAsString(), "From the control");
}

TEST(Editing, CancelRestoresAndNavigationPostsPendingChanges) {
    auto ds = orvtest::MakeMemDataSet(5);
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("changed");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "Name 1");
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("kept");
    ds->Next(); // posts
    EXPECT_EQ(ds->GetState(), dsBrowse);
    ds->Prior();
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "kept");
    // An untouched edit is cancelled by CheckBrowseMode, not posted (the armed failure stays armed).
    ds->FailNextPost("no");
    ds->Edit();
    // Had this tried to post, the armed failure would have been raised here.
    ds->CheckBrowseMode();
    EXPECT_EQ(ds->GetState(), dsBrowse);
    // Closing with a modified record posts it rather than dropping it; a failed post keeps it open.
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("on close");
    // Uses up the failure armed before the untouched edit, which proves that Close does post and
    // that CheckBrowseMode did not.
    EXPECT_THROW(ds->Close(), EDatabaseError);
    EXPECT_TRUE(ds->GetActive());
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "on close");
    // The failure worked once only, so the same pending value is now posted and the close goes
    // through.
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "on close");
}

TEST(Editing, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd) {
    Linked t(5, 3);
    t.ds->SetRecNo(3);
    t.ds->Insert();
    EXPECT_EQ(t.ds->GetState(), dsInsert);
    // Tells Insert from Append: an inserted record sits before an existing one, while Append below
    // sets EOF.
    EXPECT_FALSE(t.ds->GetEOF());
    EXPECT_FALSE(t.ds->GetModified());
    EXPECT_EQ(t.ds->GetBookmark(), ""); // a new record has no bookmark yet
    EXPECT_EQ(t.ds->GetRecNo(), -1);
    EXPECT_TRUE(t.ds->FieldByName("ID")->IsNull());
    // The new record is not counted until it is posted.
    EXPECT_EQ(t.ds->GetRecordCount(), 5);
    t.ds->FieldByName("ID")->SetAsInteger(100);
    t.ds->Post();
    // The posted record takes place 3 and the old third record moves to 4, as the order of IDs
    // below shows.
    EXPECT_EQ(t.ds->GetRecNo(), 3);
    EXPECT_EQ(AllIds(t.ds.get()), (std::vector<int>{1, 2, 100, 3, 4, 5}));

    // AllIds ended on the last record; starting from the first makes Append bring the window to
    // the end by itself.
    t.ds->First();
    t.ds->Append();
    EXPECT_TRUE(t.ds->GetEOF());
    EXPECT_EQ(t.link.GetActiveRecord(), 2); // the new row is the window's last
    t.ds->Cancel();
    EXPECT_EQ(t.ds->GetState(), dsBrowse);
    // Cancelling an append stays at the end, on the last stored record, and does not return to
    // record 1 where it began.
    EXPECT_EQ(Id(t.ds.get()), 5);
    EXPECT_EQ(t.ds->GetRecordCount(), 6);
    t.ds->Append();
    t.ds->FieldByName("ID")->SetAsInteger(200);
    t.ds->Post();
    EXPECT_EQ(AllIds(t.ds.get()).back(), 200);
    // Edit on an empty dataset starts a new record.
    auto empty = orvtest::MakeMemDataSet(0);
    empty->Edit();
    EXPECT_EQ(empty->GetState(), dsInsert);
}

TEST(Editing, DeleteRemovesTheCurrentRecordAndKeepsTheRow) {
    Linked t(6, 4);
    t.ds->SetRecNo(3);
    const int row = t.link.GetActiveRecord();
    t.ds->Delete();
    // The record after the deleted one moves up into its place, so the highlighted row of a grid
    // does not jump.
    EXPECT_EQ(Id(t.ds.get()), 4);
    EXPECT_EQ(t.link.GetActiveRecord(), row);
    t.ds->Last();
    t.ds->Delete();
    // The deleted record was the last and has no follower, so the one before it becomes current.
    EXPECT_EQ(Id(t.ds.get()), 5);
    EXPECT_EQ(AllIds(t.ds.get()), (std::vector<int>{1, 2, 4, 5}));
    // Deleting a new record just drops it.
    t.ds->Insert();
    t.ds->Delete();
    // The count after the two deletes is unchanged: no stored record next to the new one was
    // removed in its place.
    EXPECT_EQ(t.ds->GetRecordCount(), 4);
}

TEST(Editing, FailedPostKeepsTheUsersValuesAndFailedDeleteDeletesNothing) {
    auto ds = orvtest::MakeMemDataSet(3);
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("mine");
    // Arms a single failure. The next Post raises it with the dataset's name in front, and the one
    // after that works again.
    ds->FailNextPost("disk full");
    try {
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "MemData: disk full");
    }
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_TRUE(ds->GetModified());
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "mine");
    ds->Post(); // the second try goes through
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "mine");

    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(9);
    ds->FailNextPost();
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsInsert);
    EXPECT_EQ(ds->FieldByName("ID")->GetAsInteger(), 9);
    // The refused record is still in the insert buffer with its ID of 9 but has not reached the
    // store.
    EXPECT_EQ(ds->GetRecordCount(), 3);
    // Needed before First, which would otherwise post the modified new record.
    ds->Cancel();

    ds->First();
    ds->FailNextDelete();
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    EXPECT_EQ(ds->GetRecordCount(), 3);
    EXPECT_EQ(Id(ds.get()), 1);

    ds->FailNextEdit();
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsBrowse);
}

TEST(Editing, WritesOutsideEditStateOrToReadOnlyFieldsAreRefused) {
    auto ds = orvtest::MakeMemDataSet(2);
    TField* name = ds->FieldByName("NAME");
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError); // browsing
    EXPECT_THROW(ds->Post(), EDatabaseError);
    ds->Edit();
    // Blocks this one field while the dataset itself stays in edit state; SetReadOnly on the
    // dataset below refuses every kind of edit.
    name->SetReadOnly(true);
    EXPECT_FALSE(name->GetCanModify());
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);
    name->SetReadOnly(false);
    EXPECT_THROW(ds->FieldByName("ID")->SetAsString("twelve"), EDatabaseError);
    EXPECT_EQ(ds->FieldByName("ID")->GetAsInteger(), 1);
    // Refused writes do not count as changes, neither the one to the read-only field nor the one
    // with text that is no number.
    EXPECT_FALSE(ds->GetModified());
    ds->Cancel();
    ds->SetReadOnly(true);
    EXPECT_FALSE(ds->GetCanModify());
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    EXPECT_THROW(ds->Append(), EDatabaseError);
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST(Editing, RequiredFieldsAndValidationStopThePost) {
    auto ds = orvtest::MakeMemDataSet(1);
    TField* name = ds->FieldByName("NAME");
    // Checked when the record is posted and not when it is created, so Append below succeeds with
    // NAME still Null.
    name->SetRequired(true);
    RecordingLink link;
    TDataSource src;
    src.SetDataSet(ds.get());
    link.SetDataSource(&src);
    ds->Append();
    link.Clear();
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsInsert);
    // "update" comes first because a control may still hold the missing value; only when the field
    // stays empty is the focus asked for and the post stopped.
    EXPECT_EQ(link.Joined(), "update, focus NAME"); // the control showing the field is asked to take the focus
    // The handler sees the new value already in the field. When it raises, the earlier value is
    // put back, here Null.
    name->OnValidate = [](TField* f) {
        if (f->GetAsString() == "bad") throw EDatabaseError("rejected");
    };
    EXPECT_THROW(name->SetAsString("bad"), EDatabaseError);
    EXPECT_TRUE(name->IsNull());
    name->SetAsString("good");
    ds->Post();
    EXPECT_EQ(ds->GetRecordCount(), 2);
}

TEST(Editing, EventsFireAroundEachOperation) {
    auto ds = orvtest::MakeMemDataSet(3);
    std::string log;
    // Builds a handler that adds one letter: capitals for the events before an operation, small
    // letters for those after it.
    auto note = [&log](const char* s) { return [&log, s](TDataSet*) { log += s; }; };
    ds->BeforeEdit = note("E");
    ds->AfterEdit = note("e");
    ds->BeforePost = note("P");
    ds->AfterPost = note("p");
    ds->BeforeInsert = note("I");
    ds->AfterInsert = note("i");
    ds->OnNewRecord = [&log](TDataSet* d) {
        log += "n";
        d->FieldByName("ID")->SetAsInteger(77);
    };
    ds->BeforeDelete = note("D");
    ds->AfterDelete = note("d");
    ds->BeforeScroll = note("S");
    ds->AfterScroll = note("s");
    ds->Edit();
    ds->Post();
    ds->Append();
    // This matters for leaving the record: one that holds nothing but defaults counts as
    // unmodified.
    EXPECT_FALSE(ds->GetModified()); // defaults set by OnNewRecord leave the record untouched
    EXPECT_EQ(ds->FieldByName("ID")->GetAsInteger(), 77);
    ds->Cancel();
    ds->Prior();
    ds->Delete();
    // EePp is the edit and its post, Ini the append with OnNewRecord between the two insert
    // events, Ss the Prior and DSds the delete, whose scroll starts before AfterDelete and ends
    // after it. The cancel has no handler here and adds no scroll.
    EXPECT_EQ(log, "EePpIniSsDSds");
    // A handler that raises stops the operation.
    ds->BeforePost = [](TDataSet*) { Abort(); };
    ds->Edit();
    EXPECT_THROW(ds->Post(), EAbort);
    // The raise came before anything was written, so the record remains in edit state with nothing
    // lost.
    EXPECT_EQ(ds->GetState(), dsEdit);
}

TEST(Editing, LinksEditThroughTheSourceAndTheSourceReportsChanges) {
    Linked t(3);
    std::vector<std::string> log;
    t.src.OnStateChange = [&](TObject*) { log.push_back("state " + IntToStr(t.src.GetState())); };
    t.src.OnDataChange = [&](TObject*, TField* f) { log.push_back(f ? "data " + f->GetFieldName() : "data"); };
    // Without AutoEdit a control cannot start an edit through its link, which answers false
    // instead of raising; a read-only link answers the same.
    t.src.SetAutoEdit(false);
    EXPECT_FALSE(t.link.Edit());
    EXPECT_EQ(t.ds->GetState(), dsBrowse);
    t.src.SetAutoEdit(true);
    t.link.SetReadOnly(true);
    EXPECT_FALSE(t.link.Edit());
    t.link.SetReadOnly(false);
    EXPECT_TRUE(t.link.Edit());
    t.ds->FieldByName("NAME")->SetAsString("x");
    t.ds->Post();
    t.ds->Next();
    // Edit gives "state 2" and "data", the write "data NAME", the post "state 1" and "data", and
    // Next the last "data". The two refused edits left no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"state 2", "data", "data NAME", "state 1", "data", "data"}));
    // A read-only link never reports editing, even while the dataset edits.
    t.link.SetReadOnly(true);
    t.ds->Edit();
    EXPECT_FALSE(t.link.GetEditing());
    t.ds->Cancel();
}

TEST(Editing, RecordsByValueAndClearedFields) {
    auto ds = orvtest::MakeMemDataSet(2);
    ds->Last();
    ds->InsertRecord({7, "Seven"}); // before the current record; missing values stay Null
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(AllIds(ds.get()), (std::vector<int>{1, 7, 2}));
    // AllIds moved the cursor to the end, so the inserted record has to be visited again.
    ds->SetRecNo(2);
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "Seven");
    EXPECT_TRUE(ds->FieldByName("AMOUNT")->IsNull());
    // Values are matched to the fields by position, so an empty Variant is needed to skip NAME and
    // reach AMOUNT.
    ds->AppendRecord({8, Variant(), 4.5});
    EXPECT_EQ(AllIds(ds.get()).back(), 8);
    ds->Last();
    EXPECT_TRUE(ds->FieldByName("NAME")->IsNull());
    EXPECT_DOUBLE_EQ(ds->FieldByName("AMOUNT")->GetAsFloat(), 4.5);
    // A value the field refuses, or a failed post, leaves no half-made record behind and the position as it was.
    ds->SetRecNo(2);
    // The text goes to ID, an integer field that cannot take it. The record was already begun at
    // that point and must be cancelled again.
    EXPECT_THROW(ds->AppendRecord({"nine"}), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsBrowse);
    ds->FailNextPost();
    EXPECT_THROW(ds->InsertRecord({9}), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsBrowse);
    // The two records of the fixture and those with ID 7 and 8; neither failed call added one.
    EXPECT_EQ(ds->GetRecordCount(), 4);
    EXPECT_EQ(Id(ds.get()), 7);

    EXPECT_THROW(ds->ClearFields(), EDatabaseError); // browsing
    ds->First();
    ds->Edit();
    ds->ClearFields();
    // Clearing counts as a change, so moving away now would post the empty values; Cancel brings
    // the old ones back.
    EXPECT_TRUE(ds->GetModified());
    EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
    EXPECT_TRUE(ds->FieldByName("NAME")->IsNull());
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "Name 1");
}

TEST(Editing, OpenCloseAndCancelEventsAndARefusedOpen) {
    auto ds = orvtest::MakeMemDataSet(2);
    ds->Close();
    std::string log;
    auto note = [&log](const char* s) { return [&log, s](TDataSet*) { log += s; }; };
    ds->BeforeOpen = note("O");
    ds->AfterOpen = note("o");
    ds->BeforeClose = note("C");
    ds->AfterClose = note("c");
    ds->BeforeCancel = note("X");
    ds->AfterCancel = note("x");
    ds->AfterScroll = note("s");
    ds->Open();
    ds->Edit();
    ds->Cancel();
    ds->Cancel(); // browsing: nothing to drop, no events
    ds->Close();
    // Opening ends with a scroll event as the first record becomes current ("Oos"); the second
    // Cancel adds nothing and closing gives no scroll.
    EXPECT_EQ(log, "OosXxCc");
    // A handler that refuses the open leaves the dataset closed with its default fields gone; the next open works.
    ds->BeforeOpen = [](TDataSet*) { throw EDatabaseError("not now"); };
    EXPECT_THROW(ds->Open(), EDatabaseError);
    EXPECT_FALSE(ds->GetActive());
    EXPECT_EQ(ds->GetFieldCount(), 0);
    ds->BeforeOpen = nullptr;
    ds->Open();
    EXPECT_EQ(ds->GetRecordCount(), 2);
}

namespace {
// A store whose next read fails: an open that fails there must undo itself.
class TReadFails : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    // Makes one fetch fail, then clears itself.
    bool FailNextRead = false;
    // Counts the calls of InternalClose, so that a test can see whether a failed open closed the
    // store again.
    int Closes = 0;

protected:
    void InternalFetch(int First, int Count, TRecBuf* Buffers) override {
        if (FailNextRead) {
            // Cleared before the raise, which leaves the function; otherwise the retry would fail
            // as well.
            FailNextRead = false;
            DatabaseError("The read failed", this);
        }
        // Passes normal reads on unchanged, so apart from the armed failure this behaves as a
        // plain memory dataset.
        TMemDataSet::InternalFetch(First, Count, Buffers);
    }
    void InternalClose() override {
        ++Closes;
        TMemDataSet::InternalClose();
    }
};
} // namespace

TEST(Navigation, AnOpenWhoseFirstReadFailsClosesItsStoreQuietlyAndCanBeRetried) {
    TReadFails ds;
    ds.GetFieldDefs()->Add("ID", ftInteger);
    ds.GetFieldDefs()->Add("NAME", ftString, 20);
    // Leaves the dataset open, as the records are appended right after it.
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i)
        ds.AppendRecord({Variant(i), Variant("N" + std::to_string(i))});
    ds.Close();
    TDataSource src;
    src.SetDataSet(&ds);
    RecordingLink link;
    link.SetDataSource(&src);
    // Taken after the close that ends the preparation, so the difference counts the failed open
    // alone.
    const int closes = ds.Closes;
    ds.FailNextRead = true;
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.GetActive());
    EXPECT_EQ(ds.Closes, closes + 1) << "the store opened for the read is closed again";
    EXPECT_EQ(ds.GetFieldCount(), 0) << "the fields made for the open are gone";
    EXPECT_TRUE(link.Events.empty()) << "the links never heard of the open";
    ds.Open();
    EXPECT_EQ(ds.GetRecordCount(), 3);
    EXPECT_EQ(ds.FieldByName("NAME")->GetAsString(), "N1");
    // The first event the link ever gets is the successful open, so there is no stray "active 0"
    // left from the failed one.
    EXPECT_EQ(link.Events.front(), "active 1");
}
