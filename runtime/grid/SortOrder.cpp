// The grid's sort order: the order update bracket, the OrderFields text built from and applied to the columns'
// markers, the title click hook, and the unit's routines that carry an order text into an SQL text.
//
// The marker setters of the titles and the marker routines of the collection keep the order list (ColumnTitle.cpp,
// ColumnCollection.cpp); everything here reads the list or drives those setters.
//
// Names in an order text: a name is written as it is when it is a plain identifier (ASCII letter or "_", then
// letters, digits or "_"), else double-quoted with inner quotes doubled, so that a field name never changes what
// an SQL text built from the order does. Reading accepts both forms; a quoted name may hold "," and " DESC".
#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/classes/ScopeGuard.h"
#include "runtime/OrvDBGrids.h" // the order text routines defined here
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// At most this many columns enter the order by a click or an order text (the built-in images stop at digit 9).
constexpr int MaxOrderColumns = 9;

bool IsPlainIdentifier(std::string_view Name) {
    if (Name.empty()) return false;
    const auto Start = static_cast<unsigned char>(Name.front());
    if (!(std::isalpha(Start) || Start == '_') || Start >= 0x80) return false;
    return std::all_of(Name.begin(), Name.end(), [](char C) {
        const auto U = static_cast<unsigned char>(C);
        return U < 0x80 && (std::isalnum(U) || U == '_');
    });
}

std::string QuoteOrderName(const std::string& Name) {
    if (IsPlainIdentifier(Name)) return Name;
    std::string Quoted = "\"";
    for (char C : Name) {
        if (C == '"') Quoted += '"';
        Quoted += C;
    }
    return Quoted + '"';
}

struct TOrderItem {
    std::string Name;
    bool Descending = false;
};

// Splits Text at the "," that stand outside double quotes; each piece is trimmed.
std::vector<std::string> SplitOrderText(std::string_view Text) {
    std::vector<std::string> Items;
    std::string Current;
    bool Quoted = false;
    for (char C : Text) {
        if (C == '"') Quoted = !Quoted; // a doubled quote toggles twice and stays inside
        if (C == ',' && !Quoted) {
            Items.push_back(host::Trim(Current));
            Current.clear();
        } else {
            Current += C;
        }
    }
    Items.push_back(host::Trim(Current));
    return Items;
}

// One item of an order text: a name, then optionally " DESC" or " ASC" in any letter case; anything after the
// suffix is ignored. A name in double quotes ends at its closing quote.
TOrderItem ParseOrderItem(const std::string& Item) {
    TOrderItem Result;
    std::string Rest;
    if (!Item.empty() && Item.front() == '"') {
        size_t I = 1;
        for (; I < Item.size(); ++I) {
            if (Item[I] != '"') {
                Result.Name += Item[I];
            } else if (I + 1 < Item.size() && Item[I + 1] == '"') {
                Result.Name += '"';
                ++I;
            } else {
                break;
            }
        }
        Rest = " " + host::UpperCase(Item.substr(std::min(I + 1, Item.size())));
        Result.Descending = Rest.find(" DESC") != std::string::npos;
        return Result;
    }
    const std::string Upper = host::UpperCase(Item);
    size_t At = Upper.find(" DESC");
    if (At != std::string::npos) {
        Result.Descending = true;
    } else {
        At = Upper.find(" ASC");
    }
    Result.Name = host::Trim(At == std::string::npos ? Item : Item.substr(0, At));
    return Result;
}

// The 0-based position of "ORDER BY " in Line (ASCII case-insensitive), npos when it has none.
size_t FindOrderBy(const std::string& Line) {
    return host::UpperCase(Line).find("ORDER BY ");
}

bool EndsWithSemicolon(const std::string& Line) {
    const std::string Trimmed = host::TrimRight(Line);
    return !Trimmed.empty() && Trimmed.back() == ';';
}

// The order text as it may reach SQL: every item as its (quoted) name and " DESC" when descending.
std::string SafeOrderText(const std::string& OrderFields) {
    std::string Text;
    for (const std::string& Piece : SplitOrderText(OrderFields)) {
        const TOrderItem Item = ParseOrderItem(Piece);
        if (Item.Name.empty()) continue;
        if (!Text.empty()) Text += ',';
        Text += QuoteOrderName(Item.Name) + (Item.Descending ? " DESC" : "");
    }
    return Text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The order update bracket
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::BeginOrderUpdate() {
    if (++FOrderUpdateDepth != 1) return;
    BeginUpdate();
    FOrderTextSaved = GetOrderFields();
}

void TOrvCustomDBGrid::EndOrderUpdate() {
    if (FOrderUpdateDepth == 0) return;
    if (--FOrderUpdateDepth != 0) return;
    EndUpdate();
    const std::string Text = GetOrderFields();
    if (Text == FOrderTextSaved) return;
    FOrderText = Text;
    if (!IsLoading()) OrderChanged();
}

void TOrvCustomDBGrid::SetupOrderFields(const std::string& Value) {
    // The depth never returns to 0 inside, so OnOrderChanged cannot fire and the update state is left alone.
    host::TCounterHold<int> Hold(FOrderUpdateDepth);
    SetOrderFields(Value);
}

void TOrvCustomDBGrid::OrderChanged() {
    if (OnOrderChanged) OnOrderChanged(this);
}

void TOrvCustomDBGrid::TitleClick(TOrvColumn* Column) {
    if (OnTitleClick) OnTitleClick(Column);
}

// ---------------------------------------------------------------------------------------------------------------
// The order text
// ---------------------------------------------------------------------------------------------------------------

namespace {
// Default columns exist only while the dataset is open; before that the order lives in the stored text alone.
bool OrderHasNoColumns(TOrvDBGridColumns* Columns, TOrvGridDataLink* Link) {
    if (Columns->GetState() != csDefault) return false;
    return !Link || !Link->GetActive() || !Link->GetDataSet() || !Link->GetDataSet()->GetActive();
}
} // namespace

std::string TOrvCustomDBGrid::GetOrderFields() const {
    if (!FColumns || OrderHasNoColumns(FColumns.get(), FDataLink.get()) || !FColumns->OrderList()) return FOrderText;
    std::string Text;
    for (void* Item : FColumns->OrderList()->Items()) {
        auto* Column = static_cast<TOrvColumn*>(Item);
        if (!Text.empty()) Text += ',';
        Text += QuoteOrderName(Column->GetFieldName());
        if (Column->GetTitle()->GetMarker() == tmDescend) Text += " DESC";
    }
    return Text;
}

void TOrvCustomDBGrid::SetOrderFields(const std::string& Value) {
    WithOrderUpdate(this, [&] {
        if (OrderHasNoColumns(FColumns.get(), FDataLink.get())) {
            FOrderText = Value;
            return;
        }
        host::TList* Order = FColumns->OrderList();
        // Loading without the options that number markers: the markers read with the columns stay, and the text
        // only restores their sequence.
        const bool Reorder =
            IsLoading() && !FOptions.Contains(dgMarkerAutoToggle) && !FOptions.Contains(dgMarkerAutoSwitch);
        if (!Reorder) FColumns->RemoveMarkers();
        std::vector<std::string> Items = SplitOrderText(host::Trim(Value));
        if (FOptions.Contains(dgMarkerAutoSwitch)) Items.resize(1);
        int Placed = 0; // reorder mode: entries before this position are in their final place
        for (const std::string& Piece : Items) {
            if (Piece.empty()) continue;
            const TOrderItem Item = ParseOrderItem(Piece);
            TOrvColumn* Column = FindColumn(Item.Name);
            if (!Column) continue;
            if (Reorder) {
                const int At = Order->IndexOf(Column);
                // A column without a stored marker, or named twice, keeps its place.
                if (At < Placed) continue;
                Order->Exchange(Placed, At);
                ++Placed;
            } else if (Order->IndexOf(Column) < 0 && Order->Count() < MaxOrderColumns) {
                Column->GetTitle()->SetMarkerIndex(2 * Order->Count() + 2 + (Item.Descending ? 1 : 0));
            }
        }
        FOrderText = GetOrderFields();
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Text routines of the unit
// ---------------------------------------------------------------------------------------------------------------

void ModifyOrderFields(host::TStrings* Strings, const std::string& OrderFields) {
    if (!Strings) return;
    std::string Order = host::Trim(OrderFields);
    Order = host::UpperCase(Order) == "DESC" ? std::string() : SafeOrderText(Order);
    for (int I = Strings->Count() - 1; I >= 0; --I) {
        const std::string Line = Strings->Get(I);
        const size_t At = FindOrderBy(Line);
        if (At == std::string::npos) continue;
        std::string NewLine = Order.empty() ? Line.substr(0, At) : Line.substr(0, At + 9) + Order;
        if (EndsWithSemicolon(Line)) NewLine += ';';
        Strings->Put(I, NewLine);
        return;
    }
    if (Order.empty()) return;
    while (Strings->Count() > 0 && host::Trim(Strings->Get(Strings->Count() - 1)).empty())
        Strings->Delete(Strings->Count() - 1);
    if (Strings->Count() == 0) return;
    const int Last = Strings->Count() - 1;
    if (EndsWithSemicolon(Strings->Get(Last))) {
        std::string Trimmed = host::TrimRight(Strings->Get(Last));
        Trimmed.pop_back();
        Strings->Put(Last, Trimmed);
    }
    Strings->Add("ORDER BY " + Order + ";");
}

std::string ExtractOrderFields(host::TStrings* Strings) {
    if (!Strings) return {};
    for (int I = Strings->Count() - 1; I >= 0; --I) {
        const std::string Line = Strings->Get(I);
        const size_t At = FindOrderBy(Line);
        if (At == std::string::npos) continue;
        std::string Text = host::Trim(Line.substr(At + 9));
        if (!Text.empty() && Text.back() == ';') {
            Text.pop_back();
            Text = host::Trim(Text);
        }
        return Text;
    }
    return {};
}

std::string CommaToSemicolon(const std::string& S) {
    std::string Result = S;
    std::replace(Result.begin(), Result.end(), ',', ';');
    return Result;
}

std::string SemicolonToComma(const std::string& S) {
    std::string Result = S;
    std::replace(Result.begin(), Result.end(), ';', ',');
    return Result;
}

} // namespace orv
