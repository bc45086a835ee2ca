// Sorting a dataset: the grid's order text mapped onto the store's fields, written into the SQL the records are
// read with, the dataset reopened on the record the user was on.
#include <cctype>

#include "host/db/DataSet.h"

namespace host {

namespace {

const char* const SCannotSort = "The dataset's records cannot be sorted by its SQL";

// The items of an order text, split at the commas outside double quotes and parentheses.
std::vector<std::string> OrderItems(const std::string& OrderFields) {
    std::vector<std::string> Items;
    std::string Item;
    bool Quoted = false;
    int Depth = 0;
    for (char C : OrderFields) {
        if (C == '"') Quoted = !Quoted;
        if (!Quoted && C == '(') ++Depth;
        if (!Quoted && C == ')' && Depth > 0) --Depth;
        if (C == ',' && !Quoted && Depth == 0) {
            Items.push_back(Item);
            Item.clear();
        } else {
            Item += C;
        }
    }
    Items.push_back(Item);
    return Items;
}

// Where the leading name of an order item ends: a plain name up to the first blank, a quoted one after its
// closing quote.
size_t NameEnd(const std::string& Item, size_t From) {
    if (From < Item.size() && Item[From] == '"') {
        for (size_t I = From + 1; I < Item.size(); ++I) {
            if (Item[I] != '"') continue;
            if (I + 1 < Item.size() && Item[I + 1] == '"') {
                ++I;
                continue;
            }
            return I + 1;
        }
        return Item.size();
    }
    size_t I = From;
    while (I < Item.size() && !std::isspace(static_cast<unsigned char>(Item[I])))
        ++I;
    return I;
}

// A lookup field stands for its first key field; anything else of the text is passed on as written.
std::string StoreOrder(const TDataSet* DataSet, const std::string& OrderFields) {
    if (Trim(OrderFields).empty()) return std::string();
    std::string Out;
    for (const std::string& Raw : OrderItems(OrderFields)) {
        const std::string Item = Trim(Raw);
        const size_t End = NameEnd(Item, 0);
        std::string Name = Item.substr(0, End);
        if (Name.size() >= 2 && Name.front() == '"') {
            std::string Unquoted;
            for (size_t I = 1; I + 1 < Name.size(); ++I) {
                Unquoted += Name[I];
                if (Name[I] == '"') ++I;
            }
            Name = Unquoted;
        }
        const TField* Field = Name.empty() ? nullptr : DataSet->FindField(Name);
        std::string Mapped = Item;
        if (Field && Field->GetFieldKind() == fkLookup && !Field->GetKeyFields().empty()) {
            const std::string Keys = Field->GetKeyFields();
            Mapped = Trim(Keys.substr(0, Keys.find(';'))) + Item.substr(End);
        }
        Out += (Out.empty() ? "" : ",") + Mapped;
    }
    return Out;
}

} // namespace

void TDataSet::SortBy(const std::string& OrderFields, const TOrderRewrite& Rewrite) {
    TStrings* SQL = SortSQL();
    if (!SQL || !Rewrite) DatabaseError(SCannotSort, this);
    const bool WasActive = GetActive();
    if (WasActive) CheckBrowseMode();
    const std::string Order = StoreOrder(this, OrderFields);
    const std::string BeforeSQL = SQL->GetText(), BeforeOrder = FSortOrder;
    const TBookmark Mark = WasActive ? GetBookmark() : TBookmark();
    // Back on the record the user was on, when it is still there (it may sort anywhere now).
    auto Return = [&] {
        if (!Mark.empty() && BookmarkValid(Mark)) SetBookmark(Mark);
    };
    try {
        if (WasActive) Close();
        Rewrite(SQL, Order);
        FSortOrder = Order;
        if (WasActive) {
            Open();
            Return();
        }
    } catch (...) {
        SQL->SetText(BeforeSQL);
        FSortOrder = BeforeOrder;
        if (WasActive) {
            try {
                if (!GetActive()) Open();
                Return();
            } catch (...) {
                // The first error is the one to report; the dataset stays as far as it got back.
            }
        }
        throw;
    }
}

} // namespace host
