// A grid on a headless form over a small in-memory dataset, for the painting tests: four fields (a text, a number,
// a flag, a memo), a handful of records, theme drawing off unless a test turns it on.
#pragma once

#include <memory>
#include <string>

#include "PaintProbe.h"
#include "host/DB.h"
#include "host/Themes.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

namespace orv {

// Opens the grid's protected painting state to the tests.
class TPaintTestGrid : public TOrvDBGrid {
public:
    using TOrvCustomDBGrid::DrawCell;
    using TOrvCustomDBGrid::FHeldColumn;
    using TOrvCustomDBGrid::FHeldDown;
    using TOrvCustomDBGrid::FSkipNextErase;
    using TOrvDBGrid::TOrvDBGrid;
};

struct PaintGrid {
    orvtest::TestForm Form;
    host::TMemDataSet* Data;
    host::TDataSource* Source;
    TPaintTestGrid* Grid;

    explicit PaintGrid(int Records = 5, int Width = 420, int Height = 220) : Form(Width, Height) {
        host::ThemeServices()->SetThemesEnabled(false);
        Data = new host::TMemDataSet(Form.Form());
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Add("name", host::ftString, 30);
        Defs->Add("qty", host::ftInteger);
        Defs->Add("flag", host::ftBoolean);
        Defs->Add("memo", host::ftMemo);
        Data->CreateDataSet();
        for (int I = 0; I < Records; ++I)
            Data->AppendRecord({host::Variant("Row " + std::to_string(I)), host::Variant(I), host::Variant(I % 2 == 0),
                                host::Variant("first " + std::to_string(I) + "\nsecond")});
        Data->First();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid = Form.Add<TPaintTestGrid>(0, 0, Width, Height);
        Grid->SetDataSource(Source);
    }
    ~PaintGrid() { host::ThemeServices()->SetThemesEnabled(true); }

    // Client rectangle of data cell (DataCol, DataRow).
    host::TRect Cell(int DataCol, int DataRow) const {
        return Grid->CellRect(Grid->DataToRawColumn(DataCol), DataRow + Grid->TitleOffset());
    }
    host::TRect Title(int DataCol) const { return Grid->CellRect(Grid->DataToRawColumn(DataCol), 0); }
    host::TRect Indicator(int DataRow) const { return Grid->CellRect(0, DataRow + Grid->TitleOffset()); }
    host::TColor Pixel(int X, int Y) const { return orvtest::Pixel(Grid, X, Y); }
    // Bounds of the pixels of R (client) that differ from Background / equal Colour, after painting what waits.
    host::TRect Ink(const host::TRect& R, host::TColor Background) const { return Scan(R, Background, false); }
    host::TRect Where(const host::TRect& R, host::TColor Colour) const { return Scan(R, Colour, true); }
    int Count(const host::TRect& R, host::TColor Colour) const { return orvtest::CountPixels(Grid, R, Colour); }
    void Save(const std::string& Path) { orvtest::SavePNG(Grid, Path); }
    void Repaint() {
        Grid->Invalidate();
        orvtest::PaintPending();
    }

private:
    host::TRect Scan(const host::TRect& R, host::TColor C, bool Match) const {
        orvtest::PaintPending();
        host::TRect B{R.Right, R.Bottom, R.Left, R.Top};
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                if ((orvtest::Pixel(Grid, X, Y) == C) != Match) continue;
                B.Left = std::min(B.Left, X);
                B.Top = std::min(B.Top, Y);
                B.Right = std::max(B.Right, X + 1);
                B.Bottom = std::max(B.Bottom, Y + 1);
            }
        return B.IsEmpty() ? host::TRect{} : B;
    }
};

inline host::TColor RGBOf(host::TColor C) {
    return static_cast<host::TColor>(host::ColorToRGB(C));
}

// A W x H bitmap of one colour.
inline std::unique_ptr<host::TBitmap> SolidBitmap(int W, int H, host::TColor Colour) {
    auto B = std::make_unique<host::TBitmap>(W, H);
    B->GetCanvas()->GetBrush()->SetColor(Colour);
    B->GetCanvas()->FillRect({0, 0, W, H});
    return B;
}

} // namespace orv
