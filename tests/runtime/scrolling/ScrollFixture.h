// Fixture of the scrolling tests: a grid that notes which cells it paints, on a headless form, over the in-memory
// people dataset of the grid tests or over a SQLite table made in a temp dir.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/grid/GridFixture.h"
#include "host/Windows.h"
#include "host/db/SQLite.h"
#include "support/DataFixtures.h"

namespace orvtest {

// Notes every painted cell (raw column, raw row); opens the timed scroll step to the tests.
class TScrollTestGrid : public orv::TOrvDBGrid {
public:
    using orv::TOrvDBGrid::TOrvDBGrid;
    using orv::TOrvCustomDBGrid::TimedScroll;
    std::vector<std::pair<int, int>> Painted;
    // Raw rows of which at least one cell was painted.
    std::set<int> PaintedRows() const {
        std::set<int> Rows;
        for (const auto& [Col, Row] : Painted)
            Rows.insert(Row);
        return Rows;
    }

protected:
    void DrawCell(int ACol, int ARow, const host::TRect& ARect, host::TGridDrawState AState) override {
        Painted.emplace_back(ACol, ARow);
        orv::TOrvCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
    }
};

class ScrollTest : public ::testing::Test {
protected:
    ScrollTest() : Form(400, 300) {
        Grid = Form.Add<TScrollTestGrid>();
        Data = new host::TMemDataSet(Form.Form());
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
    }

    // Opens Rows people records, binds the grid, gives it the focus and paints.
    void Bind(int Rows) {
        FillPeople(Data, Rows);
        Grid->SetDataSource(Source);
        Focus(Grid);
        PaintPending();
    }

    // Binds the grid to a SQLite table of Rows rows (id, name), made with one statement.
    void BindSQLite(int Rows) {
        const std::string File = Dir.File("big.sqlite");
        {
            host::TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT)");
            Db.ExecSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO big (id, name) SELECT i, 'Name ' || i FROM n",
                       {host::Variant(Rows)});
        }
        Table = new host::TSQLiteTable(Form.Form());
        Table->SetFileName(File);
        Table->SetTableName("big");
        Table->Open();
        Source->SetDataSet(Table);
        Grid->SetDataSource(Source);
        Focus(Grid);
        PaintPending();
    }

    host::TDataSet* DataSet() const { return Source->GetDataSet(); }
    int RecNo() const { return DataSet()->GetRecNo(); }
    int VisibleRows() const { return Grid->GetVisibleRowCount(); }

    host::TScrollInfo VertBar() const {
        host::TScrollInfo Info;
        Info.fMask = host::SIF_ALL;
        host::GetScrollInfo(Grid->GetHandle(), host::SB_VERT, Info);
        return Info;
    }

    // A WM_VSCROLL of the grid's own bar, as the window delivers it.
    void VScroll(int Code, int Pos = 0) {
        host::SendMessage(Grid->GetHandle(), host::WM_VSCROLL, host::MakeWParam(Code, Pos), 0);
        ProcessMessages();
    }

    // Client X of the vertical bar's middle, client Y of its thumb's middle and the thumb's travel in pixels.
    int BarX() const { return Grid->GetClientWidth() + host::GetSystemMetrics(host::SM_CXVSCROLL) / 2; }

    TestForm Form;
    class TempDir Dir;
    TScrollTestGrid* Grid = nullptr;
    host::TMemDataSet* Data = nullptr;
    host::TSQLiteTable* Table = nullptr;
    host::TDataSource* Source = nullptr;
};

} // namespace orvtest
