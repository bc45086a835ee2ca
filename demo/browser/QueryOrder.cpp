// Sorting the browser's records by title clicks.
#include "QueryOrder.h"

#include "host/db/PostgreSQL.h"

namespace demo {

namespace {

// The items of an order text: "name" or "name DESC", split at the commas outside double quotes.
std::vector<std::string> OrderItems(const std::string& OrderFields) {
    std::vector<std::string> Items;
    std::string Item;
    bool Quoted = false;
    for (char C : OrderFields) {
        // Quotes stay in the item. A doubled quote inside a quoted name flips the flag twice and
        // leaves it as it was.
        if (C == '"') Quoted = !Quoted;
        if (C == ',' && !Quoted) {
            Items.push_back(host::Trim(Item));
            Item.clear();
        } else {
            Item += C;
        }
    }
    // The last item has no comma after it. Blank text adds nothing, so an empty order gives an
    // empty list.
    if (!host::Trim(Item).empty()) Items.push_back(host::Trim(Item));
    return Items;
}

bool EndsWithDesc(const std::string& Item) {
    // The length test makes sure that something stands before " DESC"; the letter case does not
    // matter.
    return Item.size() > 5 && host::SameText(Item.substr(Item.size() - 5), " DESC");
}

} // namespace

host::TStrings* QuerySQL(host::TDataSet* DataSet) {
    if (auto* Q = dynamic_cast<host::TSQLiteQuery*>(DataSet)) return Q->GetSQL();
    if (auto* Q = dynamic_cast<host::TPostgresQuery*>(DataSet)) return Q->GetSQL();
    return nullptr;
}

std::string OrderForQuery(host::TDataSet* DataSet, const std::string& OrderFields) {
    std::string Out;
    for (const std::string& Item : OrderItems(OrderFields)) {
        const bool Desc = EndsWithDesc(Item);
        std::string Name = Desc ? Item.substr(0, Item.size() - 5) : Item;
        // Empty and quoted names are not looked up and pass through unchanged.
        const host::TField* Field = Name.empty() || Name[0] == '"' ? nullptr : DataSet->FindField(Name);
        if (Field && Field->GetFieldKind() == host::fkLookup && !Field->GetKeyFields().empty()) {
            const std::string Keys = Field->GetKeyFields();
            // Key fields are separated by semicolons and only the first is used; without a
            // semicolon the whole text is taken. With city looked up by city_id, "city
            // DESC,balance" becomes "city_id DESC,balance".
            Name = Keys.substr(0, Keys.find(';'));
        }
        Out += (Out.empty() ? "" : ",") + Name + (Desc ? " DESC" : "");
    }
    return Out;
}

std::string OrderInWords(const std::string& OrderFields) {
    std::string Out;
    for (const std::string& Item : OrderItems(OrderFields)) {
        const bool Desc = EndsWithDesc(Item);
        Out += (Out.empty() ? "" : ", ") + (Desc ? Item.substr(0, Item.size() - 5) + " descending" : Item);
    }
    return Out;
}

} // namespace demo
