// The sample's totals row, summed in slices of rowids so that no idle slice holds the user up.
#include "TotalsRow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace demo {

namespace {

const char* const SPlaceholder = "\xE2\x80\xA6"; // shown while the sums are made

bool Summable(orv::TOrvColumn* C) {
    host::TField* F = C->GetField();
    // Codes shown as images or check boxes have no sum worth showing.
    return F && F->GetFieldKind() == host::fkData && !C->GetImages() && !C->GetCheckBox() &&
           (F->GetDataType() == host::ftSmallint || F->GetDataType() == host::ftInteger ||
            F->GetDataType() == host::ftLargeint || F->GetDataType() == host::ftFloat ||
            F->GetDataType() == host::ftCurrency);
}

} // namespace

struct TTotalsRow::TImpl {
    host::TSQLiteDatabase* Db = nullptr;
    orv::TOrvDBGrid* Grid = nullptr;       // the main grid, whose column widths the ring shares
    orv::TOrvDBGrid* Totals = nullptr;
    host::TDataSet* DataSet = nullptr; // whose posts and deletes make the sums again
    host::TMemDataSet* Row = nullptr;      // the one record the totals grid shows
    std::vector<std::string> Names;        // the summed columns
    std::vector<bool> Whole;               // whether a column sums whole numbers
    std::vector<std::string> Sums;         // per column: "SELECT total(a) FROM customers WHERE rowid BETWEEN ? AND ?"
    std::vector<double> Acc;               // the sums so far
    int64_t Next = 1, Last = 0;            // the rowids left to sum
    int64_t Span = 32768;                  // rowids a statement sums, fitted to the budget
    bool Summing = false, Shown = false;

    void Restart() {
        Acc.assign(Names.size(), 0.0);
        const host::Variant Lo = Db->QueryValue("SELECT min(rowid) FROM customers");
        const host::Variant Hi = Db->QueryValue("SELECT max(rowid) FROM customers");
        Next = Lo.IsNull() ? 1 : Lo.AsInt64();
        Last = Hi.IsNull() ? 0 : Hi.AsInt64();
        Summing = true;
    }
    void Show() {
        Row->Edit();
        for (size_t I = 0; I < Names.size(); ++I) {
            char Text[64];
            if (Whole[I]) std::snprintf(Text, sizeof Text, "%lld", static_cast<long long>(Acc[I]));
            else std::snprintf(Text, sizeof Text, "%.2f", Acc[I]);
            Row->FieldByName(Names[I])->SetAsString(Text);
        }
        Row->Post();
        Shown = true;
        FitSums();
    }
    // A sum wider than its column (the orders of a large sample) widens the column, which the ring passes on: a
    // total is never cut to an ellipsis.
    void FitSums() {
        host::TCanvas Measure;
        for (int I = 0; I < Totals->GetColumns()->Count() && I < Grid->GetColumns()->Count(); ++I) {
            orv::TOrvColumn* Sum = Totals->GetColumns()->GetColumn(I);
            if (!Sum->GetField() || Sum->GetField()->IsNull()) continue;
            Measure.SetFont(Sum->GetFont());
            const int Needed = Measure.TextWidth(Sum->GetField()->GetDisplayText()) + 12;
            orv::TOrvColumn* Column = Grid->GetColumns()->GetColumn(I);
            if (Column->GetWidth() < Needed) Column->SetWidth(Needed);
        }
    }
    bool Continue(int BudgetMs) {
        if (!Summing) return false;
        using Clock = std::chrono::steady_clock;
        const auto Until = Clock::now() + std::chrono::milliseconds(BudgetMs);
        while (Next <= Last) {
            const auto Start = Clock::now();
            const int64_t To = std::min(Last, Next + Span - 1);
            // A read of the connection, kept by its text: no listing of the main grid is completed for it.
            for (size_t I = 0; I < Names.size(); ++I)
                Acc[I] += Db->QueryValue(Sums[I], {host::Variant(Next), host::Variant(To)}).AsDouble();
            Next = To + 1;
            const auto Took = Clock::now() - Start;
            // A statement of a quarter of the budget or less: a few fit in one slice.
            if (Took * 8 < std::chrono::milliseconds(BudgetMs)) Span *= 2;
            else if (Took * 2 > std::chrono::milliseconds(BudgetMs) && Span > 1024) Span /= 2;
            if (Clock::now() >= Until) break;
        }
        if (Next <= Last) return true;
        Summing = false;
        Show();
        return false;
    }
};

TTotalsRow::TTotalsRow(host::TForm* Form, host::TSQLiteDatabase* Db, orv::TOrvDBGrid* Grid, orv::TOrvDBGrid* Totals,
                       host::TDataSet* DataSet)
    : FImpl(std::make_unique<TImpl>()) {
    TImpl& Im = *FImpl;
    Im.Db = Db;
    Im.Grid = Grid;
    Im.Totals = Totals;
    Im.DataSet = DataSet;
    Im.Row = new host::TMemDataSet(Form);
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
        orv::TOrvColumn* C = Grid->GetColumns()->GetColumn(I);
        const std::string Name = C->GetFieldName();
        if (Name.empty() || Im.Row->GetFieldDefs()->IndexOf(Name) >= 0) continue;
        Im.Row->GetFieldDefs()->Add(Name, host::ftString, 40);
        if (!Summable(C)) continue;
        const host::TFieldType T = C->GetField()->GetDataType();
        Im.Names.push_back(Name);
        Im.Whole.push_back(T != host::ftFloat && T != host::ftCurrency);
        Im.Sums.push_back("SELECT total(" + host::TSQLiteDatabase::QuoteIdentifier(Name) +
                          ") FROM customers WHERE rowid BETWEEN ? AND ?");
    }
    if (Im.Names.empty()) return;
    Im.Row->CreateDataSet();
    Im.Row->Append();
    for (const std::string& Name : Im.Names)
        Im.Row->FieldByName(Name)->SetAsString(SPlaceholder);
    Im.Row->Post();
    auto* Source = new host::TDataSource(Form);
    Source->SetDataSet(Im.Row);
    Totals->SetHeight(Grid->GetDefaultRowHeight() + 4);
    Totals->SetOptions(Grid->GetOptions() - orv::dgTitles - orv::dgEditing - orv::dgMultiSelect -
                       orv::dgAlwaysShowSelection);
    Totals->SetScrollBars(host::ssNone);
    Totals->SetReadOnly(true);
    Totals->SetTabStop(false);
    Totals->BeginLayout();
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
        orv::TOrvColumn* From = Grid->GetColumns()->GetColumn(I);
        orv::TOrvColumn* To = Totals->GetColumns()->Add();
        To->SetFieldName(From->GetFieldName());
        To->SetAlignment(From->GetAlignment());
    }
    Totals->EndLayout();
    Totals->SetDataSource(Source);
    // Joined once filled: joining makes the main grid's layout the ring's.
    Totals->SetMasterGrid(Grid);
    Im.Restart();
    // An edit changes the sums: they are made again, the old ones showing meanwhile.
    auto Again = [this](host::TDataSet*) { FImpl->Restart(); };
    DataSet->AfterPost = Again;
    DataSet->AfterDelete = Again;
}

TTotalsRow::~TTotalsRow() {
    if (FImpl->Names.empty()) return;
    FImpl->DataSet->AfterPost = nullptr;
    FImpl->DataSet->AfterDelete = nullptr;
}

bool TTotalsRow::Continue(int BudgetMs) {
    return FImpl->Continue(BudgetMs);
}

bool TTotalsRow::Ready() const {
    return !FImpl->Summing && FImpl->Shown;
}

} // namespace demo
