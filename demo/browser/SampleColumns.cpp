// The sample's customised look.
#include "SampleColumns.h"

#include <string>

#include "host/Dialogs.h"

namespace demo {

// The browser's column set for the sample table: a frozen name column, a
// two-level header band over the address and the account, right-aligned numbers,
// a centred date that keeps reading left to right in a right-to-left grid, a
// check box, a standing code shown as its text, an image index, a picture scaled
// into its cell and a word-wrapped memo over 2-line rows whose ellipsis button
// shows the whole note. Columns of fields the file lacks (an older sample) are
// left out.
void CustomiseSampleColumns(orv::TOrvCustomDBGrid* Grid, const demo::SampleLayout& Layout, host::TImageList* Status,
                            host::TImageList* TitleIcons) {
    orv::TOrvDBGridColumns* Columns = Grid->GetColumns();
    struct ColumnLook {
        const char* Field;
        const char* Caption;
        const char* Header;
        int Width;
        int TitleImage;
    };
    const ColumnLook Looks[] = {
        {"name", "Name", "", 130, 0},
        {"city", "City", "Address", 96, 1},
        {"street", "Street", "Address", 150, -1},
        {"balance", "Balance", "Account", 86, 2},
        {"orders", "Orders", "Account", 56, -1},
        {"standing", "Standing", "Account", 70, -1},
        {"since", "Customer since", "", 100, -1},
        {"active", "Active", "", 48, -1},
        {"status", "Status", "", 48, -1},
        {"photo", "Photo", "", 64, 4},
        {"notes", "Notes", "", 320, 3},
    };
    Grid->BeginLayout();
    try {
        Columns->Clear();
        for (const ColumnLook& S : Looks) {
            const std::string F = S.Field;
            if ((F == "city" && !Layout.CityId && !Layout.CityName) || (F == "standing" && !Layout.Standing)) continue;
            orv::TOrvColumn* C = Columns->Add();
            C->SetFieldName(S.Field);
            C->SetWidth(S.Width);
            orv::TOrvColumnTitle* T = C->GetTitle();
            T->SetCaption(S.Caption);
            T->SetHeader(S.Header);
            T->SetImageIndex(S.TitleImage);
            if (F == "balance" || F == "orders") C->SetAlignment(host::taRightJustify);
            if (F == "active") C->SetCheckBox(true);
            if (F == "since") {
                C->SetAlignment(host::taCenter);
                C->SetSuppressRTL(true);
            }
            if (F == "standing") {
                // The field stores the code; the cell and the drop-down show its text, and typing either is taken.
                host::TStringList Codes, Texts;
                for (const char* Code : demo::StandingCodes)
                    Codes.Add(Code);
                for (const char* Text : demo::StandingTexts)
                    Texts.Add(Text);
                C->SetPickList(&Codes);
                C->SetPickText(&Texts);
            }
            if (F == "status") {
                // The list's images come on white; white lets the row's colour through.
                C->SetImages(Status);
                C->SetTransparentColor(host::clWhite);
                C->SetTransparent(true);
            }
            if (F == "photo") {
                // The pictures' corner colour (their background) lets the row's colour through.
                C->SetTransparent(true);
                C->SetImageDraw(orv::idScaled);
                C->SetImageOffsetX(2);
                C->SetImageOffsetY(2);
            }
            if (F == "notes") {
                C->SetWordWrap(true);
                C->SetVAlignment(orv::tvTopJustify);
                C->SetButtonStyle(orv::cbsEllipsis);
            }
            if (F == "active" || F == "status" || F == "photo") T->SetAlignment(host::taCenter);
        }
    } catch (...) {
        Grid->EndLayout();
        throw;
    }
    Grid->EndLayout();
    Grid->SetTitleImages(TitleIcons);
    Grid->SetFixedCols(1);
    Grid->SetLinesCount(2);
}

// The customers' city as a lookup of city_id in the cities table: the dataset gets persistent fields (its own
// columns, then the lookup), which a lookup field needs. A file that already has a city column keeps that one.
void AddCityLookup(host::TComponent* Owner, host::TSQLiteDatabase* Db, host::TSQLiteDataSet* Customers) {
    auto* Cities = new host::TSQLiteTable(Owner);
    Cities->SetDatabase(Db);
    Cities->SetTableName("cities");
    Cities->Open();
    Customers->UpdateFieldDefs();
    host::TFieldDefs* Defs = Customers->GetFieldDefs();
    if (Defs->IndexOf("city") >= 0) return;
    for (int I = 0; I < Defs->Count(); ++I)
        Defs->Items(I)->CreateField(Customers);
    auto* City = new host::TStringField(Customers);
    City->SetFieldName("city");
    City->SetFieldKind(host::fkLookup);
    City->SetKeyFields("city_id");
    City->SetLookupDataSet(Cities);
    City->SetLookupKeyFields("id");
    City->SetLookupResultField("name");
    City->SetSize(30);
    City->SetDataSet(Customers);
    if (host::TField* Key = Customers->FindField("city_id")) {
        City->SetIndex(Key->GetIndex() + 1);
        Key->SetVisible(false);
    }
}


// Money with two decimals and counts with thousands separators, in the grid and in the totals; the editor gets
// the plain number.
void ShowSampleNumbers(host::TDataSet* D) {
    if (auto* Balance = dynamic_cast<host::TNumericField*>(D->FindField("balance")))
        Balance->SetDisplayFormat("#,##0.00");
    if (auto* Orders = dynamic_cast<host::TNumericField*>(D->FindField("orders"))) Orders->SetDisplayFormat("#,##0");
}

// The notes column's ellipsis button: the whole note of the current customer in a message box.
void ShowWholeNote(orv::TOrvDBGrid* Grid) {
    host::TDataSet* DataSet = Grid->GetDataSource() ? Grid->GetDataSource()->GetDataSet() : nullptr;
    host::TField* Notes = DataSet ? DataSet->FindField("notes") : nullptr;
    if (!Notes) return;
    const host::TField* Name = DataSet->FindField("name");
    const std::string Text = Notes->GetAsString();
    host::ShowMessage((Name ? Name->GetAsString() + ":\n\n" : std::string()) + (Text.empty() ? "(no note)" : Text));
}

} // namespace demo
