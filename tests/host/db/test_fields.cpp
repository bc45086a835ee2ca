// Fields: value conversions and texts by kind, default versus persistent fields, object, array and nested
// dataset fields, calculated and lookup fields, and what field changes tell the links.
#include <gtest/gtest.h>

#include "host/classes/Streams.h"
#include "support/DataFixtures.h"

using namespace host;
using orvtest::RecordingLink;

namespace {

// Flattens a field list into full names in list order, so one comparison checks both which fields
// exist and how parents and children follow each other.
std::vector<std::string> FullNames(const TFieldList* L) {
    std::vector<std::string> n;
    for (TField* f : *L)
        n.push_back(f->GetFullName());
    return n;
}

} // namespace

// One row per kind: a text written with SetText, what the field reads back and shows, and a text it refuses.
TEST(Fields, TextsRoundTripByKindAndBadTextLeavesTheValue) {
    // A null bad means the kind has no refused text in this table, and the loop then skips the
    // refusal checks.
    struct Case {
        TFieldType type;
        int size;
        const char* in;
        const char* text;
        const char* display;
        const char* bad;
    };
    // The refused texts sit just outside what each kind can hold: "toolong" has 7 characters for a
    // size of 5, 40000 is above the smallint limit of 32767, and 2023 has no 29 February while
    // 2024 does.
    const Case cases[] = {
        {ftString, 5, "abc", "abc", "abc", "toolong"},
        {ftSmallint, 0, " 42 ", "42", "42", "40000"},
        {ftInteger, 0, "-7", "-7", "-7", "1.5"},
        {ftLargeint, 0, "9000000000", "9000000000", "9000000000", "12x"},
        {ftFloat, 0, "2.5", "2.5", "2.5", "2,5"},
        {ftFloat, 2, "29.2", "29.2", "29.20", "2,5"}, // a fixed scale shows all of it (numeric(10,2))
        {ftCurrency, 0, "3", "3", "3.00", "$3"},
        {ftBoolean, 0, "yes", "True", "True", "maybe"},
        {ftDate, 0, "2024-02-29", "2024-02-29", "2024-02-29", "2023-02-29"},
        {ftDateTime, 0, "2024-03-01 13:45:10", "2024-03-01 13:45:10", "2024-03-01 13:45:10", "13:61"},
        {ftTime, 0, "08:30", "08:30:00", "08:30:00", "25:00"},
        {ftMemo, 0, "line 1\nline 2", "line 1\nline 2", "(MEMO)", nullptr},
        {ftBlob, 0, "\x01\x02", "(BLOB)", "(BLOB)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.type));
        // A dataset of its own for each row keeps a failed conversion or a pending edit from
        // reaching the next kind.
        TMemDataSet ds;
        ds.GetFieldDefs()->Add("F", c.type, c.size);
        ds.Open();
        TField* f = ds.FieldByName("F");
        EXPECT_EQ(f->GetDataType(), c.type);
        ds.Append();
        EXPECT_TRUE(f->IsNull());
        f->SetText(c.in);
        EXPECT_EQ(f->GetText(), c.text);
        EXPECT_EQ(f->GetDisplayText(), c.display);
        // A refusal must throw before anything is stored, so the text read afterwards is still the
        // one set above, not empty or half converted.
        if (c.bad) {
            EXPECT_THROW(f->SetText(c.bad), EDatabaseError);
            EXPECT_EQ(f->GetText(), c.text);
        }
        ds.Post();
        EXPECT_EQ(f->GetText(), c.text);
        // Post ended the editing state, so the record has to be put into edit again before the
        // field can be cleared.
        ds.Edit();
        f->SetText(""); // clearing a value
        // The three comparisons together form the condition of the ?: operator. String, memo and
        // blob fields need only read back empty, which leaves open whether they are null; the
        // other kinds have no empty value and must become null.
        EXPECT_TRUE(c.type == ftString || c.type == ftMemo || c.type == ftBlob ? f->GetAsString().empty()
                                                                               : f->IsNull());
    }
}

TEST(Fields, TypedAccessorsConvertBetweenKinds) {
    auto ds = orvtest::MakeMemDataSet(3);
    TField* id = ds->FieldByName("ID");
    TField* amount = ds->FieldByName("AMOUNT");
    TField* active = ds->FieldByName("ACTIVE");
    TField* born = ds->FieldByName("BORN");
    EXPECT_EQ(id->GetAsString(), "1");
    EXPECT_DOUBLE_EQ(id->GetAsFloat(), 1.0);
    EXPECT_EQ(amount->GetAsString(), "1.5");
    // 1.5 gives 2, where cutting off the fraction would give 1.
    EXPECT_EQ(amount->GetAsInteger(), 2); // rounds
    EXPECT_TRUE(active->GetAsBoolean());
    EXPECT_EQ(born->GetAsString(), "2000-01-01");
    EXPECT_DOUBLE_EQ(born->GetAsDateTime(), EncodeDateTime(2000, 1, 1));
    ds->Edit();
    id->SetAsFloat(4.0);
    EXPECT_EQ(id->GetAsInteger(), 4);
    // Zero becomes False, shown with the default text until display values are set on the field
    // below.
    active->SetAsInteger(0);
    EXPECT_EQ(active->GetDisplayText(), STextFalse);
    EXPECT_THROW(ds->FieldByName("NAME")->GetAsInteger(), EDatabaseError); // "Name 1" is no number
    // The pair is the text for true, then the text for false. The field holds False here and so
    // shows "Nein"; the same pair is used to read input, ignoring case, so "ja" sets it to True.
    static_cast<TBooleanField*>(active)->SetDisplayValues("Ja;Nein");
    EXPECT_EQ(active->GetDisplayText(), "Nein");
    active->SetText("ja");
    EXPECT_TRUE(active->GetAsBoolean());
    // The display format changes only what is shown: 1.5 appears as "1.500", while GetText, the
    // text for editing, keeps the plain value.
    static_cast<TNumericField*>(amount)->SetDisplayFormat("%.3f");
    EXPECT_EQ(amount->GetDisplayText(), "1.500");
    EXPECT_EQ(amount->GetText(), "1.5");
    // A format is checked when it is set, not when a value is first shown. It must fit exactly one
    // number: in printf terms "%s" expects a string, and "%d %d" asks for a second argument that a
    // single value cannot supply.
    EXPECT_THROW(static_cast<TNumericField*>(amount)->SetDisplayFormat("%s"), EDatabaseError);
    EXPECT_THROW(static_cast<TNumericField*>(id)->SetDisplayFormat("%d %d"), EDatabaseError);
}

TEST(Fields, PropertiesDefaultsAndCharacterRules) {
    auto ds = orvtest::MakeMemDataSet(1);
    TField* id = ds->FieldByName("id"); // names are case-insensitive
    TField* name = ds->FieldByName("NAME");
    EXPECT_EQ(id->GetAlignment(), taRightJustify);
    EXPECT_EQ(name->GetAlignment(), taLeftJustify);
    EXPECT_EQ(name->GetDisplayWidth(), 20);
    EXPECT_EQ(name->GetSize(), 20);
    EXPECT_EQ(name->GetDisplayName(), "NAME");
    name->SetDisplayLabel("Full name");
    EXPECT_EQ(name->GetDisplayName(), "Full name");
    EXPECT_TRUE(id->IsValidChar('7'));
    EXPECT_TRUE(id->IsValidChar('-'));
    EXPECT_FALSE(id->IsValidChar('a'));
    EXPECT_TRUE(ds->FieldByName("AMOUNT")->IsValidChar('.'));
    // These two bytes are one character in UTF-8, so the check has to take the whole character
    // rather than judge each byte.
    EXPECT_TRUE(name->IsValidChar("\xc3\xa9"));
    EXPECT_FALSE(name->IsBlob());
    EXPECT_EQ(id->GetIndex(), 0);
    EXPECT_EQ(id->GetFieldKind(), fkData);
    // FieldByName throws for an unknown name, and its exact message, with the dataset's name in
    // front, is part of what is checked; FindField below answers the same question with null.
    try {
        ds->FieldByName("MISSING");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "MemData: Field 'MISSING' not found");
    }
    EXPECT_EQ(ds->FindField("MISSING"), nullptr);
    // A second definition with a name already in the list is refused when it is added, before the
    // dataset is opened again.
    EXPECT_THROW(ds->GetFieldDefs()->Add("ID", ftInteger), EDatabaseError);
}

TEST(Fields, PropertyChangesReachLinksAsLayoutOrDataChanges) {
    auto ds = orvtest::MakeMemDataSet(3);
    TDataSource src;
    src.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&src);
    // Attaching the link may itself record events; clearing here leaves only those of the property
    // changes below.
    link.Clear();
    TField* name = ds->FieldByName("NAME");
    name->SetDisplayWidth(12);
    name->SetDisplayWidth(12); // unchanged: nothing
    name->SetVisible(false);
    name->SetDisplayLabel("N");
    name->SetAlignment(taCenter);
    name->SetIndex(0);
    // Six calls give five events: width, visibility, label and position each count as layout,
    // alignment only as changed, and the repeated width as nothing.
    EXPECT_EQ(link.Joined(), "layout, layout, layout, changed, layout");
    EXPECT_EQ(ds->GetFields()->Fields(0), name);
    // The move to the front must show both in the top-level fields and in the flattened list that
    // includes subfields.
    EXPECT_EQ(ds->GetFieldList()->Fields(0), name);
    // Writing a value reports the field; the record read again reports none.
    link.Clear();
    ds->Edit();
    name->SetAsString("x");
    ds->Cancel();
    // Edit gives the first two events, "-" standing for a record event that names no field; the
    // write gives "record NAME"; Cancel gives the last two.
    EXPECT_EQ(link.Joined(), "editing 1, record -, record NAME, editing 0, changed");
}

TEST(Fields, DefaultFieldsComeAndGoWithOpenAndCloseAndSendFreeNotification) {
    auto ds = orvtest::MakeMemDataSetDefs();
    EXPECT_EQ(ds->GetFieldCount(), 0);
    ds->Open();
    EXPECT_TRUE(ds->GetDefaultFields());
    ASSERT_EQ(ds->GetFieldCount(), 5);
    TField* name = ds->FieldByName("NAME");
    EXPECT_EQ(name->Owner(), ds.get());

    // Stands in for a component that keeps a pointer to a field it does not own, and must drop
    // that pointer when the field is freed.
    struct Watcher : TComponent {
        TField* Watched = nullptr;
        using TComponent::TComponent;
        void Notification(TComponent* C, TOperation Op) override {
            TComponent::Notification(C, Op);
            if (Op == opRemove && C == Watched) Watched = nullptr;
        }
    } w(nullptr);
    w.Watched = name;
    // The watcher and the field have different owners, so without this request the watcher would
    // not hear of the field's removal and would keep a dangling pointer.
    w.FreeNotification(name);
    // Closing frees the default fields, so name must not be used from here on; the watcher's
    // pointer is compared instead.
    ds->Close();
    EXPECT_EQ(w.Watched, nullptr);
    EXPECT_EQ(ds->GetFieldCount(), 0);
    TStringList names;
    // With no fields left, the names come from the field definitions, which stay when the dataset
    // closes.
    ds->GetFieldNames(&names);
    EXPECT_EQ(names.GetCommaText(), "ID,NAME,AMOUNT,ACTIVE,BORN");
}

TEST(Fields, PersistentFieldsStayAcrossCloseAndBindByName) {
    // Declared before the dataset, so that it is destroyed after it; it also owns the persistent
    // fields created with new below, which are therefore not deleted at the end.
    TComponent form(nullptr);
    auto ds = orvtest::MakeMemDataSetDefs(&form);
    auto* name = new TStringField(&form);
    name->SetFieldName("NAME");
    name->SetSize(20);
    name->SetDataSet(ds.get());
    auto* calc = new TStringField(&form);
    calc->SetFieldName("SHOUT");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(ds.get());
    // Runs whenever calculated values are needed and is the one place where calc may be written;
    // the same write outside it throws, as checked below.
    ds->OnCalcFields = [&](TDataSet*) { calc->SetAsString(AnsiUpperCase(name->GetAsString())); };
    ds->Open();
    EXPECT_FALSE(ds->GetDefaultFields());
    // Having persistent fields stops the default ones from being created, so of the five defined
    // columns only NAME is reachable, next to the calculated SHOUT.
    EXPECT_EQ(ds->GetFieldCount(), 2);
    EXPECT_EQ(ds->FindField("ID"), nullptr); // only the persistent ones
    // The values are assigned by field position, so the single one goes to NAME, the first
    // persistent field.
    ds->AppendRecord({"Ann"});
    EXPECT_EQ(calc->GetAsString(), "ANN");
    ds->Edit();
    name->SetAsString("bob");
    EXPECT_EQ(calc->GetAsString(), "BOB"); // recalculated on change
    EXPECT_FALSE(calc->GetCanModify());
    EXPECT_THROW(calc->SetAsString("x"), EDatabaseError);
    ds->Post();
    ds->Close();
    EXPECT_EQ(ds->GetFieldCount(), 2);
    EXPECT_EQ(name->GetDataSet(), ds.get());
    EXPECT_THROW(name->GetAsString(), EDatabaseError); // closed
    ds->Open();
    // The records outlive the close, so the value posted before it is read again through the same
    // field object.
    EXPECT_EQ(name->GetAsString(), "bob");
    // A persistent field naming no column keeps the dataset closed.
    ds->Close();
    auto* wrong = new TIntegerField(&form);
    wrong->SetFieldName("NOPE");
    wrong->SetDataSet(ds.get());
    EXPECT_THROW(ds->Open(), EDatabaseError);
    EXPECT_FALSE(ds->GetActive());
    // The field has to go before the next attempt, or its unknown name would make that open fail
    // too and hide the reason being tested.
    delete wrong;
    // A field of the wrong type likewise.
    auto* typed = new TIntegerField(&form);
    // The column exists, but it holds a date, so an integer field cannot bind to it.
    typed->SetFieldName("BORN");
    typed->SetDataSet(ds.get());
    EXPECT_THROW(ds->Open(), EDatabaseError);
    delete typed;
    ds->Open();
    EXPECT_TRUE(ds->GetActive());
    // Freeing a persistent field of an open dataset closes it first.
    delete calc;
    EXPECT_FALSE(ds->GetActive());
    EXPECT_EQ(ds->GetFieldCount(), 1);
    // The dataset going first leaves the form's fields detached.
    ds.reset();
    // The field belongs to the form and is still valid after the dataset is gone; only its link to
    // the dataset is cleared.
    EXPECT_EQ(name->GetDataSet(), nullptr);
}

TEST(Fields, ObjectFieldsNestSubFieldsDepthFirstWithDottedNames) {
    auto ds = orvtest::MakeObjectDataSet(3);
    EXPECT_EQ(ds->GetFieldCount(), 3);
    // The field count covers the three top-level fields, while this list has six entries, each
    // object followed directly by its own subfields.
    EXPECT_EQ(FullNames(ds->GetFieldList()), (std::vector<std::string>{"ID", "ADDRESS", "ADDRESS.STREET",
                                                                       "ADDRESS.CITY", "ADDRESS.CITY.NAME", "NOTE"}));
    auto* addr = dynamic_cast<TADTField*>(ds->FieldByName("ADDRESS"));
    ASSERT_NE(addr, nullptr);
    EXPECT_EQ(addr->GetFieldCount(), 2);
    TField* city = ds->FieldByName("ADDRESS.CITY.NAME");
    EXPECT_EQ(city->GetFieldName(), "NAME");
    EXPECT_EQ(city->GetParentField(), ds->FieldByName("ADDRESS.CITY"));
    EXPECT_EQ(city->GetParentField()->GetParentField(), addr);
    EXPECT_EQ(addr->GetParentField(), nullptr);
    EXPECT_TRUE(ds->GetObjectView());
    ds->Next();
    EXPECT_EQ(city->GetAsString(), "City 2");
    // An object shows its subfields' texts in parentheses, and a nested object does the same
    // inside it, hence the inner pair around the city.
    EXPECT_EQ(addr->GetDisplayText(), "(Street 2, (City 2))");
    EXPECT_FALSE(addr->GetCanModify() && addr->IsValidChar('a'));
    ds->Edit();
    // The object as a whole takes no text even while editing; a change goes through one of its
    // leaf fields, as on the next line.
    EXPECT_THROW(addr->SetAsString("x"), EDatabaseError);
    city->SetAsString("Elsewhere");
    ds->Post();
    // Moving away and back to the second record makes the check read the stored value, not the
    // buffer that was edited.
    ds->First();
    ds->Next();
    EXPECT_EQ(ds->FieldByName("address.city.name")->GetAsString(), "Elsewhere");
    ds->Close();
    EXPECT_EQ(ds->GetFieldList()->Count(), 0);
}

TEST(Fields, ArrayAndNestedDatasetFields) {
    auto ds = orvtest::MakeNestedDataSet(3);
    // Array elements are listed as subfields with a zero-based index. The columns of the nested
    // dataset do not appear, since they belong to that dataset's own list.
    EXPECT_EQ(FullNames(ds->GetFieldList()),
              (std::vector<std::string>{"ID", "PHONES", "PHONES[0]", "PHONES[1]", "LINES"}));
    auto* lines = dynamic_cast<TDataSetField*>(ds->FieldByName("LINES"));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetDisplayText(), "(DATASET)");
    TDataSet* nd = lines->GetNestedDataSet();
    ASSERT_NE(nd, nullptr);
    EXPECT_TRUE(nd->GetActive());
    // The fixture gives record n of the master n lines, so the count goes 1, 2, 3 as the master
    // moves.
    EXPECT_EQ(nd->GetRecordCount(), 1);
    ds->Next();
    EXPECT_EQ(ds->FieldByName("PHONES[1]")->GetAsString(), "2-1");
    EXPECT_EQ(nd->GetRecordCount(), 2); // follows the master
    nd->Last();
    EXPECT_EQ(nd->FieldByName("ITEM")->GetAsString(), "Item 2");
    nd->Edit();
    nd->FieldByName("QTY")->SetAsInteger(50);
    // Finishes the pending detail edit before the master moves, since moving replaces the lines
    // the nested dataset shows.
    nd->CheckBrowseMode();
    ds->Last();
    EXPECT_EQ(nd->GetRecordCount(), 3);
    // Back on the second master record, its last line must still have the changed quantity: detail
    // edits are stored with their master record.
    ds->SetRecNo(2);
    nd->Last();
    EXPECT_EQ(nd->FieldByName("QTY")->GetAsInteger(), 50);
    ds->Close();
    EXPECT_FALSE(nd != nullptr && ds->FindField("LINES") != nullptr);
}

TEST(Fields, LookupFieldsReadTheirResultFromTheLookupDataset) {
    TComponent form(nullptr);
    auto cities = std::make_unique<TMemDataSet>(&form);
    cities->GetFieldDefs()->Add("CODE", ftInteger);
    cities->GetFieldDefs()->Add("CITY", ftString, 20);
    cities->Open();
    cities->AppendRecord({1, "Oslo"});
    cities->AppendRecord({2, "Lima"});
    auto ds = std::make_unique<TMemDataSet>(&form);
    ds->GetFieldDefs()->Add("ID", ftInteger);
    ds->GetFieldDefs()->Add("CITYCODE", ftInteger);
    // The lookup field is persistent and so suppresses default fields; the two data columns need
    // persistent fields of their own or the lookup would have no key to read.
    for (const char* n : {"ID", "CITYCODE"}) {
        auto* f = new TIntegerField(&form);
        f->SetFieldName(n);
        f->SetDataSet(ds.get());
    }
    auto* look = new TStringField(&form);
    look->SetFieldName("CITYNAME");
    look->SetFieldKind(fkLookup);
    // The value of CITYCODE is searched in CODE of the lookup dataset, and CITY of the record
    // found becomes this field's value: 2 finds "Lima".
    look->SetKeyFields("CITYCODE");
    look->SetLookupDataSet(cities.get());
    look->SetLookupKeyFields("CODE");
    look->SetLookupResultField("CITY");
    look->SetDataSet(ds.get());
    ds->Open();
    ds->AppendRecord({10, 2});
    EXPECT_EQ(look->GetAsString(), "Lima");
    EXPECT_FALSE(look->GetCanModify());
    ds->Edit();
    ds->FieldByName("CITYCODE")->SetAsInteger(1);
    EXPECT_EQ(look->GetAsString(), "Oslo");
    ds->FieldByName("CITYCODE")->SetAsInteger(3);
    // No city has code 3, so the field turns null instead of keeping the "Oslo" of the previous
    // key.
    EXPECT_TRUE(look->IsNull());
    ds->Cancel();
    // Cancel brings back key 2, and the looked-up value has to follow it although it was never
    // stored.
    EXPECT_EQ(look->GetAsString(), "Lima");
    // The cursor has been on the second city since it was appended, even though code 1 was looked
    // up in between.
    EXPECT_EQ(cities->GetRecNo(), 2); // the lookup dataset did not move
    // The lookup dataset going away leaves the field without one.
    cities.reset();
    EXPECT_EQ(look->GetLookupDataSet(), nullptr);
    // Reads the record again so that the lookup is worked out anew, now without a dataset to
    // search.
    ds->Refresh();
    EXPECT_TRUE(look->IsNull());
}

TEST(Fields, BlobFieldsHandTheirBytesToStreams) {
    TMemDataSet ds;
    ds.GetFieldDefs()->Add("PIC", ftGraphic);
    ds.Open();
    auto* pic = dynamic_cast<TGraphicField*>(ds.FieldByName("PIC"));
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->IsBlob());
    ds.Append();
    // The explicit length is needed because the data contains a zero byte: 8 bytes up to the
    // second newline, then 0, 1 and 2, make 11. Built from the literal alone, the string would end
    // before the zero.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\1\2", 11);
    TStringStream in(bytes);
    pic->LoadFromStream(&in);
    ds.Post();
    EXPECT_EQ(pic->GetDisplayText(), "(GRAPHIC)");
    TMemoryStream out;
    // Saving goes through the interface, as code that knows nothing of fields would do it, and
    // must give the same bytes that were loaded.
    IStreamPersist* persist = pic;
    persist->SaveToStream(&out);
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), bytes);
}

// Persistent object fields made from the defs on a form: bound by full name at open, kept across close, and
// freed safely whichever of the dataset and the form goes first.
TEST(Fields, PersistentObjectFieldsBindByFullNameAndOutliveTheirDataset) {
    for (const bool datasetFirst : {true, false}) {
        SCOPED_TRACE(datasetFirst ? "dataset freed first" : "form frees both");
        auto form = std::make_unique<TComponent>(nullptr);
        // Held by a plain pointer because the form owns it; a smart pointer here would leave no
        // case in which the form frees the dataset.
        auto* ds = new TMemDataSet(form.get());
        TFieldDefs* d = ds->GetFieldDefs();
        d->Add("ID", ftInteger);
        TFieldDef* addr = d->Add("ADDRESS", ftADT);
        addr->GetChildDefs()->Add("STREET", ftString, 30);
        addr->GetChildDefs()->Add("CITY", ftADT)->GetChildDefs()->Add("NAME", ftString, 20);
        // Size 2 with one child definition yields two elements, PHONES[0] and PHONES[1].
        d->Add("PHONES", ftArray, 2)->GetChildDefs()->Add("PHONE", ftString, 12);
        // Only the three top-level definitions are visited; creating a field from an object or
        // array definition creates its subfields as well, giving the eight names below.
        for (int i = 0; i < d->Count(); ++i)
            d->Items(i)->CreateField(form.get());
        EXPECT_EQ(FullNames(ds->GetFieldList()),
                  (std::vector<std::string>{"ID", "ADDRESS", "ADDRESS.STREET", "ADDRESS.CITY", "ADDRESS.CITY.NAME",
                                            "PHONES", "PHONES[0]", "PHONES[1]"}));
        ds->Open();
        EXPECT_FALSE(ds->GetDefaultFields());
        ds->Append();
        ds->FieldByName("ADDRESS.CITY.NAME")->SetAsString("Oslo");
        ds->FieldByName("PHONES[1]")->SetAsString("555");
        ds->Post();
        ds->Close();
        // Persistent subfields stay listed after closing, whereas the default ones of an object
        // dataset disappear.
        EXPECT_EQ(ds->GetFieldList()->Count(), 8);
        ds->Open();
        EXPECT_EQ(ds->FieldByName("address.city.name")->GetAsString(), "Oslo");
        EXPECT_EQ(ds->FieldByName("PHONES[1]")->GetAsString(), "555");
        // Fetched while the dataset still exists, since the lookup by name goes through it.
        TField* street = ds->FieldByName("ADDRESS.STREET");
        if (datasetFirst) {
            // Deleting the dataset must also take it off the form's list, or the form would free
            // it a second time below.
            delete ds;
            EXPECT_EQ(street->GetDataSet(), nullptr);
            EXPECT_NE(street->GetParentField(), nullptr); // the object structure stays with the form's fields
        }
        form.reset(); // frees the fields (and the dataset when it is still there) without freeing any twice
    }
}

// Detail records entered while the master's record is new go into that record when it is posted (they alone make
// it worth posting), and go with it when it is cancelled.
TEST(Fields, NestedDetailsOfANewMasterRecordGoWithIt) {
    auto ds = orvtest::MakeNestedDataSet(2);
    TDataSet* nd = static_cast<TDataSetField*>(ds->FieldByName("LINES"))->GetNestedDataSet();
    ds->Append();
    EXPECT_TRUE(nd->GetActive());
    EXPECT_TRUE(nd->IsEmpty());
    nd->AppendRecord({5, "first"});
    // None of the master's own fields was written; the detail record alone marks it as modified.
    EXPECT_TRUE(ds->GetModified());
    ds->First(); // leaving the new record posts it, with its details
    EXPECT_EQ(ds->GetRecordCount(), 3);
    ds->Last();
    // One line, although the two records made by the fixture have lines of their own: the new
    // master got just the one entered for it.
    ASSERT_EQ(nd->GetRecordCount(), 1);
    EXPECT_EQ(nd->FieldByName("ITEM")->GetAsString(), "first");

    ds->Append();
    nd->AppendRecord({6, "dropped"});
    ds->Cancel();
    EXPECT_EQ(ds->GetRecordCount(), 3);
    ds->Append();
    EXPECT_TRUE(nd->IsEmpty()); // the cancelled record's details did not wait for the next one
    // Ends the empty new record, so that Last goes to the posted one, whose single line must be
    // untouched by the cancelled entry.
    ds->Cancel();
    ds->Last();
    EXPECT_EQ(nd->GetRecordCount(), 1);
}
