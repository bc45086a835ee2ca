// Shared fixture of the sort-order tests: the grid fixture's people grid (ID, NAME, CITY, AMOUNT as default
// columns), clicks on its titles as the mouse delivers them, and a record of OnOrderChanged.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/grid/GridFixture.h"

namespace orvtest {

class SortTest : public GridTest {
protected:
    void SetUp() override {
        Bind(5);
        Grid->OnOrderChanged = [this](host::TObject* Sender) {
            EXPECT_EQ(Sender, Grid);
            Changes.push_back(Grid->GetOrderFields());
        };
    }

    orv::TOrvColumn* Col(const std::string& Name) const { return Grid->FindColumn(Name); }
    host::TRect TitleRect(const std::string& Name) const {
        return Grid->CellRect(Grid->DataToRawColumn(Col(Name)->GetIndex()), 0);
    }
    // A left click in the middle of the column's title; Ctrl held when Name starts with "^".
    void ClickTitle(std::string Name) {
        host::TShiftState Shift;
        if (!Name.empty() && Name[0] == '^') {
            Shift = host::TShiftState{host::ssCtrl};
            Name.erase(0, 1);
        }
        const host::TRect R = TitleRect(Name);
        ASSERT_FALSE(R.IsEmpty()) << Name << " shows no title";
        Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft, Shift);
    }
    // MarkerIndex of every column in collection order, e.g. "-1 2 -1 -1".
    std::string MarkerIndexes() const {
        std::string S;
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
            S += (I ? " " : "") + std::to_string(Grid->GetColumns()->GetColumn(I)->GetTitle()->GetMarkerIndex());
        return S;
    }

    // The OrderFields text at each OnOrderChanged.
    std::vector<std::string> Changes;
};

} // namespace orvtest
