// The record window against a plain model: random moves, edits and buffer changes, checking after each step
// that the links show a full, contiguous slice around the current record.
#include <gtest/gtest.h>

#include <random>

#include "support/DataFixtures.h"

using namespace host;
using orvtest::RecordingLink;

namespace {

// Runs Steps random operations on an open dataset of Rows records (field ID = 1..Rows in order) seen by two links,
// checking the invariants after each.
void RunWindowModel(TDataSet* ds, int Rows, unsigned Seed, int Steps) {
    TDataSource src;
    src.SetDataSet(ds);
    RecordingLink big, small;
    big.SetBufferCount(7);
    small.SetBufferCount(3);
    big.SetDataSource(&src);
    small.SetDataSource(&src);
    std::vector<int> model; // IDs in order
    for (int i = 1; i <= Rows; ++i)
        model.push_back(i);
    int cur = 0, nextId = 1000;
    std::mt19937 rng(Seed);
    TField* id = ds->FieldByName("ID");
    auto check = [&](int step) {
        SCOPED_TRACE(step);
        ASSERT_NO_THROW(ds->CheckConsistency());
        const int n = static_cast<int>(model.size());
        ASSERT_EQ(ds->GetRecordCount(), n);
        if (n == 0) {
            EXPECT_TRUE(ds->IsEmpty());
            return;
        }
        ASSERT_EQ(id->GetAsInteger(), model[static_cast<size_t>(cur)]);
        ASSERT_EQ(ds->GetRecNo(), cur + 1);
        for (RecordingLink* l : {&big, &small}) {
            const int rows = l->GetRecordCount();
            ASSERT_EQ(rows, std::min(n, l->GetBufferCount()));
            const int active = l->GetActiveRecord();
            ASSERT_GE(active, 0);
            ASSERT_LT(active, rows);
            const int top = cur - active;
            for (int r = 0; r < rows; ++r) {
                l->SetActiveRecord(r);
                ASSERT_EQ(id->GetAsInteger(), model[static_cast<size_t>(top + r)]) << "row " << r;
            }
            l->SetActiveRecord(active);
            ASSERT_EQ(id->GetAsInteger(), model[static_cast<size_t>(cur)]);
        }
    };
    check(-1);
    for (int step = 0; step < Steps; ++step) {
        const int n = static_cast<int>(model.size());
        switch (rng() % 10) {
        case 0:
        case 1: {
            int d = static_cast<int>(rng() % 21) - 10;
            int moved = ds->MoveBy(d);
            int want = std::clamp(cur + d, 0, std::max(0, n - 1)) - cur;
            if ((d > 0 && ds->GetEOF() && moved == 0) || (d < 0 && ds->GetBOF() && moved == 0)) want = moved;
            ASSERT_EQ(moved, want);
            cur += moved;
            break;
        }
        case 2:
            ds->First();
            cur = 0;
            break;
        case 3:
            ds->Last();
            cur = std::max(0, n - 1);
            break;
        case 4:
            if (n > 0) {
                cur = static_cast<int>(rng() % static_cast<unsigned>(n));
                ds->SetRecNo(cur + 1);
            }
            break;
        case 5: {
            const bool append = rng() % 2;
            append ? ds->Append() : ds->Insert();
            id->SetAsInteger(nextId);
            ds->Post();
            const int at = (append || n == 0) ? n : cur;
            model.insert(model.begin() + at, nextId++);
            cur = at;
            break;
        }
        case 6:
            if (n > 0 && rng() % 2) {
                ds->Delete();
                model.erase(model.begin() + cur);
                cur = std::min(cur, static_cast<int>(model.size()) - 1);
                cur = std::max(cur, 0);
            }
            break;
        case 7:
            (rng() % 2 ? big : small).SetBufferCount(1 + static_cast<int>(rng() % 9));
            break;
        case 8:
            if (n > 0) {
                ds->Edit();
                id->SetAsInteger(model[static_cast<size_t>(cur)]);
                rng() % 2 ? ds->Post() : ds->Cancel();
            }
            break;
        case 9: {
            // A new record dropped again: the cursor comes back to the record it was on (the last one after an
            // append).
            const bool append = rng() % 2;
            append ? ds->Append() : ds->Insert();
            id->SetAsInteger(nextId);
            ds->Cancel();
            if (append) cur = std::max(0, n - 1);
            break;
        }
        }
        check(step);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace

// Large datasets keep the window full and move it; small ones (fewer records than buffers) show every record in
// every link, however the records came and went.
TEST(WindowModel, RandomOperationsKeepEveryInvariant) {
    const struct {
        int rows;
        unsigned seed;
    } cases[] = {{40, 12345}, {40, 777}, {5, 4242}, {1, 99}, {0, 2024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, seed " << c.seed);
        auto ds = orvtest::MakeMemDataSet(c.rows);
        RunWindowModel(ds.get(), c.rows, c.seed, 3000);
        if (HasFatalFailure()) return;
    }
}

// The same model on a SQLite table: its key list follows inserts, deletes and a window read in batches.
TEST(WindowModel, SQLiteTableKeepsEveryInvariant) {
    orvtest::TempDir dir;
    for (const int rows : {40, 4}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        TSQLiteTable t;
        t.SetFileName(orvtest::MakeSQLiteFile(dir.File("model" + IntToStr(rows) + ".db"), rows));
        t.SetTableName("items");
        t.Open();
        RunWindowModel(&t, rows, 31337, 1000);
        if (HasFatalFailure()) return;
    }
}
