// A books file in a grid: customised columns, a click on a title sorts (the query rewrites its ORDER BY and
// reopens on the same record), cells edit in place. Usage: embed-grid [FILE.sqlite [OUT.png]]; given OUT.png it
// sorts by year and saves the window headless instead of showing it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/data/OrvSortOnTitleClick.h"

int main(int argc, char** argv) try {
    const std::string File = argc > 1 ? argv[1] : "books.sqlite", Png = argc > 2 ? argv[2] : "";
    if (!Png.empty()) setenv("ORV_HEADLESS", "1", 1); // before the first window: the backend is chosen once
    host::TForm* Form = host::Application->CreateForm<host::TForm>();
    Form->SetCaption("Books - " + File);
    Form->SetClientWidth(520);
    Form->SetClientHeight(180);
    auto* Db = new host::TSQLiteDatabase(Form);
    Db->SetFileName(File);
    Db->Open();
    Db->ExecSQL("CREATE TABLE IF NOT EXISTS books (id INTEGER PRIMARY KEY, title TEXT NOT NULL, author TEXT, "
                "year INT, price REAL, read INT)");
    if (Db->QueryValue("SELECT count(*) FROM books").AsInt64() == 0)
        Db->ExecSQL("INSERT INTO books (title, author, year, price, read) VALUES ('Middlemarch', 'Eliot', 1871, "
                    "12.5, 1), ('Ulysses', 'Joyce', 1922, 15, 0), ('Emma', 'Austen', 1815, 8.9, 1)");
    auto* Books = new host::TSQLiteQuery(Form);
    Books->SetDatabase(Db);
    Books->SetSQLText("SELECT * FROM books ORDER BY title");
    auto* Source = new host::TDataSource(Form);
    Source->SetDataSet(Books);

    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    Grid->SetOptions(Grid->GetOptions() + orv::dgEditing); // on by default; taken out, the cells stay read-only
    struct Look {
        const char *Field, *Caption, *Header;
        int Width;
    };
    for (const Look& L :
         {Look{"title", "Title", "", 150}, Look{"author", "Author", "", 90}, Look{"year", "Year", "Edition", 50},
          Look{"price", "Price", "Edition", 60}, Look{"read", "Read", "", 44}}) {
        orv::TOrvColumn* Column = Grid->GetColumns()->Add();
        Column->SetFieldName(L.Field);
        Column->SetWidth(L.Width);
        Column->GetTitle()->SetCaption(L.Caption);
        Column->GetTitle()->SetHeader(L.Header); // neighbours with the same header share one band above the titles
    }
    Grid->FindColumn("price")->SetAlignment(host::taRightJustify);
    orv::TOrvColumn* Read = Grid->FindColumn("read");
    Read->SetCheckBox(true);
    Read->SetCheckBoxValues("1;0"); // the field's texts for a ticked and an empty box; a click toggles
    Grid->SetDataSource(Source);
    Books->Open();
    // A title click sets its column's marker (Ctrl+click adds a column to the order) and sorts the query by it; the
    // markers start from the query's own ORDER BY.
    orv::SortOnTitleClick(Grid);
    Form->Show();
    if (Png.empty()) {
        host::Application->Run();
        return 0;
    }
    Grid->SetOrderFields("year DESC"); // what two clicks on the Year title do
    host::Application->ProcessMessages();
    Form->SaveToPNG(Png);
    std::printf("%d books by %s saved to %s\n", Books->GetRecordCount(), Grid->GetOrderFields().c_str(), Png.c_str());
    return 0;
} catch (const std::exception& E) {
    std::fprintf(stderr, "embed-grid: %s\n", E.what());
    return 1;
}
