// The grid's sort order: the order update bracket, the OrderFields text built from and applied to the columns'
// markers, the title click hook, and the unit's routines that carry an order text into an SQL text.
//
// The marker setters of the titles and the marker routines of the collection keep the order list (ColumnTitle.cpp,
// ColumnCollection.cpp); everything here reads the list or drives those setters.
//
// Names in an order text: a name is written as it is when it is a plain identifier (ASCII letter or "_", then
// letters, digits or "_"), else double-quoted with inner quotes doubled, so that a field name never changes what
// an SQL text built from the order does. Reading accepts both forms; a quoted name may hold "," and " DESC". A name
// with a line break or NUL is refused on its way into SQL. On the way into SQL an item that is an ordering term of
// its own (the application's SQL: "UPPER(NAME) DESC", "t.name", "2 DESC NULLS LAST") is kept as written.
//
// The SQL text is scanned as SQLite reads it: the clause rewritten is the statement's own top-level ORDER BY
// (not one in a literal, a comment, a subquery or a window), up to a top-level LIMIT or the statement's end, and a
// text holding more than one statement or an open quote is refused, so the result is one statement that reads the
// same tables under the same conditions.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/classes/Filer.h" // MessageText
#include "host/classes/ScopeGuard.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/grid/OrderText.h"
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
        // A space, then the rest appended: GCC 12 reports a false -Wrestrict for a literal joined to a string at -O3.
        Rest.assign(1, ' ');
        Rest += host::UpperCase(Item.substr(std::min(I + 1, Item.size())));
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

// A name holding a line break or NUL would not survive as one name: code that splits the SQL text into lines, or
// hands it on as a C string, would end the quote early and run the rest of the name as SQL.
bool NameBreaksSQL(const std::string& Name) {
    return Name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// --- The SQL text as SQLite reads it -------------------------------------------------------------------------------
// The text is scanned as SQLite's tokenizer does, so that "ORDER BY" inside a literal, a quoted name, a comment or
// parentheses (a subquery, a window) is never taken for the statement's own clause.

enum class TSqlToken { Word, Quoted, Comment, Space, Symbol };

struct TSqlPiece {
    TSqlToken Kind;
    size_t Begin, End; // byte range in the text
    int Depth;         // parentheses open before the token
};

// SQLite's white space: the vertical tab separates words as well as a blank does.
bool IsSqlSpace(char C) {
    return C == ' ' || (C >= '\t' && C <= '\r');
}

bool IsWordByte(char C) {
    const auto U = static_cast<unsigned char>(C);
    return U >= 0x80 || std::isalnum(U) || U == '_' || U == '$';
}

// Splits Text into tokens; false when a literal or quoted name is left open (the text is no SQL to rewrite).
bool ScanSql(const std::string& Text, std::vector<TSqlPiece>& Pieces) {
    int Depth = 0;
    size_t I = 0;
    while (I < Text.size()) {
        const size_t Begin = I;
        const char C = Text[I];
        TSqlToken Kind = TSqlToken::Symbol;
        if (IsSqlSpace(C)) {
            while (I < Text.size() && IsSqlSpace(Text[I]))
                ++I;
            Kind = TSqlToken::Space;
        } else if (C == '-' && I + 1 < Text.size() && Text[I + 1] == '-') {
            I = Text.find('\n', I);
            I = I == std::string::npos ? Text.size() : I;
            Kind = TSqlToken::Comment;
        } else if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '*') {
            I = Text.find("*/", I + 2);
            I = I == std::string::npos ? Text.size() : I + 2; // SQLite ends an open comment at the end of the text
            Kind = TSqlToken::Comment;
        } else if (C == '\'' || C == '"' || C == '`' || C == '[') {
            const char Close = C == '[' ? ']' : C;
            for (++I;; ++I) {
                if (I >= Text.size()) return false;
                if (Text[I] != Close) continue;
                if (Close != ']' && I + 1 < Text.size() && Text[I + 1] == Close) {
                    ++I; // a doubled quote stays inside
                    continue;
                }
                break;
            }
            ++I;
            Kind = TSqlToken::Quoted;
        } else if (IsWordByte(C)) {
            while (I < Text.size() && IsWordByte(Text[I]))
                ++I;
            Kind = TSqlToken::Word;
        } else {
            ++I;
        }
        if (Kind == TSqlToken::Symbol && C == ')') --Depth;
        Pieces.push_back({Kind, Begin, I, Depth});
        if (Kind == TSqlToken::Symbol && C == '(') ++Depth;
    }
    return true;
}

bool IsKeyword(const std::string& Text, const TSqlPiece& P, const char* Word) {
    return P.Kind == TSqlToken::Word && host::SameText(Text.substr(P.Begin, P.End - P.Begin), Word);
}

bool IsSignificant(const TSqlPiece& P) {
    return P.Kind != TSqlToken::Space && P.Kind != TSqlToken::Comment;
}

// Where the statement's own clauses are: its tokens end at the first ";" outside parentheses.
struct TStatementShape {
    size_t End = 0;                     // index of the ending ";" token, or the token count
    size_t OrderAt = std::string::npos; // index of the last top-level ORDER token followed by BY
    size_t ByAt = 0;                    // index of that BY token
    size_t ClauseEnd = 0;               // index of the token after the clause's last significant token
    size_t LimitAt = std::string::npos; // index of the top-level LIMIT token
    size_t LastSignificant = std::string::npos;
};

TStatementShape ShapeOf(const std::string& Text, const std::vector<TSqlPiece>& Pieces) {
    TStatementShape S;
    S.End = Pieces.size();
    for (size_t I = 0; I < Pieces.size(); ++I) {
        const TSqlPiece& P = Pieces[I];
        if (P.Kind == TSqlToken::Symbol && Text[P.Begin] == ';' && P.Depth <= 0) {
            S.End = I;
            break;
        }
        if (IsSignificant(P)) S.LastSignificant = I;
        if (P.Depth != 0) continue;
        if (IsKeyword(Text, P, "LIMIT")) S.LimitAt = I;
        if (IsKeyword(Text, P, "ORDER")) {
            size_t J = I + 1;
            while (J < Pieces.size() && !IsSignificant(Pieces[J]))
                ++J;
            if (J < Pieces.size() && IsKeyword(Text, Pieces[J], "BY")) {
                S.OrderAt = I;
                S.ByAt = J;
                S.LimitAt = std::string::npos; // a LIMIT before it belongs to no clause of ours
            }
        }
    }
    if (S.OrderAt != std::string::npos) {
        S.ClauseEnd = S.ByAt + 1;
        for (size_t I = S.ByAt + 1; I < S.End; ++I) {
            const TSqlPiece& P = Pieces[I];
            if (P.Depth == 0 && IsKeyword(Text, P, "LIMIT")) break;
            if (IsSignificant(P)) S.ClauseEnd = I + 1;
        }
    }
    return S;
}

// --- Order items on their way into SQL ------------------------------------------------------------------------------
// An item that reads as an ordering term of its own (a name, a qualified name, an ordinal, a function call or a
// small expression over those, then ASC or DESC and NULLS FIRST or LAST) is the application's SQL and is written
// as written. Anything else is one name and is written double-quoted, so text that is no such term (a user's input,
// a column file's field name: "NAME; DROP TABLE T --", "x y") never becomes SQL. A term never holds a subquery, a
// clause word, a comment or a ";", so the statement keeps reading the same tables under the same conditions.

// Words that end or extend a clause, open a subquery or belong to the item's suffix: never part of a term.
bool IsClauseWord(std::string_view Word) {
    static const char* const Words[] = {"SELECT", "FROM",  "WHERE",  "GROUP",   "HAVING", "ORDER",    "LIMIT",
                                        "OFFSET", "UNION", "EXCEPT", "WINDOW",  "VALUES", "WITH",     "INTERSECT",
                                        "ASC",    "DESC",  "NULLS",  "COLLATE", "BY",     "RETURNING"};
    for (const char* W : Words)
        if (host::SameText(std::string(Word), W)) return true;
    return false;
}

bool IsOperatorWord(std::string_view Word) {
    static const char* const Words[] = {"AND", "OR", "IS", "NOT", "LIKE", "GLOB", "IN", "BETWEEN", "ISNULL", "NOTNULL"};
    for (const char* W : Words)
        if (host::SameText(std::string(Word), W)) return true;
    return false;
}

// A recursive-descent reader of one ordering term over the significant tokens of an item.
class TTermReader {
public:
    TTermReader(const std::string& Text, std::vector<TSqlPiece> Tokens) : FText(Text), FTokens(std::move(Tokens)) {}

    // True when the tokens are one term, then optionally ASC|DESC and NULLS FIRST|LAST, and nothing else.
    bool Read(bool& Descending, std::string& Nulls, size_t& TermEnd) {
        if (!Expression() || FAt == 0) return false;
        TermEnd = FAt;
        if (Word("ASC")) {
        } else if (Word("DESC")) {
            Descending = true;
        }
        if (Word("NULLS")) {
            if (Word("FIRST"))
                Nulls = "FIRST";
            else if (Word("LAST"))
                Nulls = "LAST";
            else
                return false;
        }
        return FAt == FTokens.size();
    }

private:
    std::string_view Tok(size_t I) const {
        return std::string_view(FText).substr(FTokens[I].Begin, FTokens[I].End - FTokens[I].Begin);
    }
    bool More() const { return FAt < FTokens.size(); }
    bool IsSymbol(char C) const {
        return More() && FTokens[FAt].Kind == TSqlToken::Symbol && FText[FTokens[FAt].Begin] == C;
    }
    bool Symbol(char C) {
        if (!IsSymbol(C)) return false;
        ++FAt;
        return true;
    }
    bool Word(const char* W) {
        if (!More() || FTokens[FAt].Kind != TSqlToken::Word || !host::SameText(std::string(Tok(FAt)), W)) return false;
        ++FAt;
        return true;
    }
    bool Name() { // an identifier that is no clause or operator word, or a quoted name
        if (!More()) return false;
        const TSqlPiece& P = FTokens[FAt];
        if (P.Kind == TSqlToken::Quoted) {
            const char Open = FText[P.Begin];
            if (Open == '\'') return false; // a string literal is no name
            ++FAt;
            return true;
        }
        if (P.Kind != TSqlToken::Word || IsClauseWord(Tok(FAt)) || IsOperatorWord(Tok(FAt))) return false;
        ++FAt;
        return true;
    }
    bool Operand() {
        if (++FDepth > 32) return false; // an order item is short; deep nesting is no order of ours
        while (Symbol('-') || Symbol('+') || Symbol('~') || Word("NOT")) {
        }
        bool Ok = false;
        if (Symbol('(')) {
            Ok = Expression() && Symbol(')');
        } else if (More() && FTokens[FAt].Kind == TSqlToken::Quoted && FText[FTokens[FAt].Begin] == '\'') {
            ++FAt; // a string literal
            Ok = true;
        } else if (More() && FTokens[FAt].Kind == TSqlToken::Word &&
                   std::isdigit(static_cast<unsigned char>(Tok(FAt)[0]))) {
            ++FAt; // a number: an ordinal, or a constant of an expression (digits, "." digits)
            if (Symbol('.') && More() && FTokens[FAt].Kind == TSqlToken::Word) ++FAt;
            Ok = true;
        } else if (Name()) {
            Ok = true;
            while (Ok && Symbol('.'))
                Ok = Name();         // a qualified name: t.name, "t"."name"
            if (Ok && Symbol('(')) { // a function call
                if (Symbol('*')) {
                    Ok = Symbol(')');
                } else if (!Symbol(')')) {
                    Word("DISTINCT");
                    Ok = Expression() && Symbol(')');
                }
            }
        }
        if (Ok && Word("COLLATE")) Ok = Name();
        --FDepth;
        return Ok;
    }
    bool Operator() {
        static const std::string_view Ops = "+-*/%|<>=!&";
        size_t Chars = 0;
        while (Chars < 2 && More() && FTokens[FAt].Kind == TSqlToken::Symbol &&
               Ops.find(FText[FTokens[FAt].Begin]) != std::string_view::npos) {
            ++FAt;
            ++Chars;
        }
        if (Chars > 0) return true;
        if (More() && FTokens[FAt].Kind == TSqlToken::Word && IsOperatorWord(Tok(FAt))) {
            while (More() && FTokens[FAt].Kind == TSqlToken::Word && IsOperatorWord(Tok(FAt)))
                ++FAt; // IS NOT, NOT LIKE
            return true;
        }
        return false;
    }
    bool Expression() {
        if (!Operand()) return false;
        for (;;) {
            const size_t Mark = FAt;
            if (Symbol(',')) { // argument lists only: an item holds no top-level comma
                if (!Operand()) return false;
                continue;
            }
            if (!Operator()) {
                FAt = Mark;
                return true;
            }
            if (!Operand()) return false;
        }
    }

    const std::string& FText;
    std::vector<TSqlPiece> FTokens;
    size_t FAt = 0;
    int FDepth = 0;
};

void RaiseBrokenName(const std::string& Name) {
    RaiseGridOperationError("The order cannot be written into SQL: field name \"" + host::MessageText(Name) +
                            "\" holds a line break or NUL");
}

// The name a quoted name token stands for (quotes removed, doubled quotes single).
std::string UnquotedName(std::string_view Token) {
    std::string Name;
    for (size_t I = 1; I + 1 < Token.size(); ++I) {
        Name += Token[I];
        if (Token[I] == Token.front() && Token.front() != '[') ++I;
    }
    return Name;
}

// One item of an order text as it may reach SQL. Names: the names the item asks the result for by a quoted name,
// which a database may otherwise read as a string literal (SQLite does) and sort nothing.
std::string OrderItemSQL(const std::string& Piece, std::vector<std::string>& Names) {
    std::vector<TSqlPiece> Pieces;
    std::vector<TSqlPiece> Significant;
    bool Clean = ScanSql(Piece, Pieces);
    for (const TSqlPiece& P : Pieces) {
        if (P.Kind == TSqlToken::Comment || (P.Kind == TSqlToken::Symbol && Piece[P.Begin] == ';')) Clean = false;
        if (IsSignificant(P)) Significant.push_back(P);
    }
    if (Clean && Piece.find('\0') == std::string::npos) {
        bool Descending = false;
        std::string Nulls;
        size_t TermEnd = 0;
        TTermReader Reader(Piece, Significant);
        if (Reader.Read(Descending, Nulls, TermEnd)) {
            for (size_t I = 0; I < TermEnd; ++I) {
                const std::string Token = Piece.substr(Significant[I].Begin, Significant[I].End - Significant[I].Begin);
                if (Significant[I].Kind == TSqlToken::Quoted && NameBreaksSQL(Token)) RaiseBrokenName(Token);
            }
            const TSqlPiece& First = Significant.front();
            if (TermEnd == 1 && First.Kind == TSqlToken::Quoted)
                Names.push_back(UnquotedName(std::string_view(Piece).substr(First.Begin, First.End - First.Begin)));
            std::string Out = Piece.substr(First.Begin, Significant[TermEnd - 1].End - First.Begin);
            if (Descending) Out += " DESC";
            if (!Nulls.empty()) Out += " NULLS " + Nulls;
            return Out;
        }
    }
    // One name: its direction and NULLS placement are read off its end, the rest is the name.
    std::string Rest = Piece, Nulls;
    const std::string Upper = host::UpperCase(Rest);
    for (const char* Suffix : {" NULLS FIRST", " NULLS LAST"}) {
        const std::string S = Suffix;
        if (Upper.size() > S.size() && Upper.compare(Upper.size() - S.size(), S.size(), S) == 0) {
            Nulls = S.substr(7);
            Rest = host::TrimRight(Rest.substr(0, Rest.size() - S.size()));
            break;
        }
    }
    const TOrderItem Item = ParseOrderItem(Rest);
    if (Item.Name.empty()) return {};
    if (NameBreaksSQL(Item.Name)) RaiseBrokenName(Item.Name);
    if (!IsPlainIdentifier(Item.Name)) Names.push_back(Item.Name);
    return QuoteOrderName(Item.Name) + (Item.Descending ? " DESC" : "") + (Nulls.empty() ? "" : " NULLS " + Nulls);
}

// Splits an order text at the commas outside quotes and parentheses (a function's arguments stay with it).
std::vector<std::string> SplitOrderItems(const std::string& Text) {
    std::vector<TSqlPiece> Pieces;
    if (!ScanSql(Text, Pieces)) return SplitOrderText(Text); // an open quote: the name reader takes it as it is
    std::vector<std::string> Items;
    size_t Start = 0;
    for (const TSqlPiece& P : Pieces)
        if (P.Kind == TSqlToken::Symbol && Text[P.Begin] == ',' && P.Depth == 0) {
            Items.push_back(host::Trim(Text.substr(Start, P.Begin - Start)));
            Start = P.End;
        }
    Items.push_back(host::Trim(Text.substr(Start)));
    return Items;
}

// The order text as it goes into the clause; Names as for OrderItemSQL.
std::string SafeOrderText(const std::string& OrderFields, std::vector<std::string>& Names) {
    std::string Text;
    for (const std::string& Piece : SplitOrderItems(OrderFields)) {
        if (Piece.empty()) continue;
        const std::string Item = OrderItemSQL(Piece, Names);
        if (Item.empty()) continue;
        if (!Text.empty()) Text += ',';
        Text += Item;
    }
    return Text;
}

std::string JoinLines(const host::TStrings& Strings) {
    std::string Text;
    for (int I = 0; I < Strings.Count(); ++I) {
        if (I) Text += '\n'; // two appends: a literal + string gives GCC 12 a false -Wrestrict
        Text += Strings.Get(I);
    }
    return Text;
}

void PutLines(host::TStrings& Strings, const std::string& Text) {
    std::vector<std::string> Lines;
    size_t Start = 0;
    for (size_t At; (At = Text.find('\n', Start)) != std::string::npos; Start = At + 1)
        Lines.push_back(Text.substr(Start, At - Start));
    Lines.push_back(Text.substr(Start));
    host::WithUpdate(Strings, [&] {
        Strings.Clear();
        for (const std::string& Line : Lines)
            Strings.Add(Line);
    });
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

std::string TOrvCustomDBGrid::OrderTextOfNames(const std::string& Value) {
    std::string Text;
    for (const std::string& Piece : SplitOrderText(host::Trim(Value))) {
        const TOrderItem Item = ParseOrderItem(Piece);
        if (Item.Name.empty()) continue;
        Text += (Text.empty() ? "" : ",") + QuoteOrderName(Item.Name) + (Item.Descending ? " DESC" : "");
    }
    return Text;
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
    ModifyOrderFieldsFor(Strings, OrderFields, nullptr);
}

void ModifyOrderFieldsFor(host::TStrings* Strings, const std::string& OrderFields, host::TDataSet* Result) {
    if (!Strings) return;
    std::string Order = host::Trim(OrderFields);
    std::vector<std::string> Names;
    Order = host::UpperCase(Order) == "DESC" ? std::string() : SafeOrderText(Order, Names);
    // A dataset that knows no fields yet (never opened) cannot tell a missing name from one it has.
    if (Result && (Result->GetFieldCount() > 0 || Result->GetFieldDefs()->Count() > 0))
        for (const std::string& Name : Names)
            if (!Result->FindField(Name) && Result->GetFieldDefs()->IndexOf(Name) < 0)
                RaiseGridOperationError("The order cannot be written into the SQL: the result has no field \"" +
                                        host::MessageText(Name) + "\"");
    const std::string Text = JoinLines(*Strings);
    std::vector<TSqlPiece> Pieces;
    if (!ScanSql(Text, Pieces))
        RaiseGridOperationError("The order cannot be written into the SQL: a quote in the SQL is left open");
    const TStatementShape S = ShapeOf(Text, Pieces);
    for (size_t I = S.End + 1; I < Pieces.size(); ++I)
        if (IsSignificant(Pieces[I]) && !(Pieces[I].Kind == TSqlToken::Symbol && Text[Pieces[I].Begin] == ';'))
            RaiseGridOperationError("The order cannot be written into the SQL: it holds more than one statement");
    if (S.LastSignificant == std::string::npos) {
        // No statement: blank lines are dropped, as they are after one.
        if (Order.empty()) return;
        while (Strings->Count() > 0 && host::Trim(Strings->Get(Strings->Count() - 1)).empty())
            Strings->Delete(Strings->Count() - 1);
        return;
    }
    std::string NewText;
    if (S.OrderAt != std::string::npos) {
        const std::string After = Text.substr(Pieces[S.ClauseEnd - 1].End);
        NewText = Order.empty() ? Text.substr(0, Pieces[S.OrderAt].Begin) + After
                                : Text.substr(0, Pieces[S.ByAt].End) + " " + Order + After;
    } else if (Order.empty()) {
        return;
    } else if (S.LimitAt != std::string::npos) {
        const size_t At = Pieces[S.LimitAt].Begin;
        NewText = Text.substr(0, At) + "ORDER BY " + Order + " " + Text.substr(At);
    } else {
        // A clause of its own on a new line after the statement, which ends with ";" there.
        const size_t Last = Pieces[S.LastSignificant].End;
        const size_t End = S.End < Pieces.size() ? Pieces[S.End].Begin : Text.size();
        const std::string Rest = S.End < Pieces.size() ? host::TrimRight(Text.substr(Pieces[S.End].End)) : "";
        NewText = Text.substr(0, Last) + host::TrimRight(Text.substr(Last, End - Last)) + "\nORDER BY " + Order + ";" +
                  Rest;
    }
    PutLines(*Strings, NewText);
}

std::string ExtractOrderFields(host::TStrings* Strings) {
    if (!Strings) return {};
    const std::string Text = JoinLines(*Strings);
    std::vector<TSqlPiece> Pieces;
    if (!ScanSql(Text, Pieces)) return {};
    const TStatementShape S = ShapeOf(Text, Pieces);
    if (S.OrderAt == std::string::npos) return {};
    // The clause as far as its line goes: an order text has no line breaks.
    size_t End = Pieces[S.ByAt].End;
    for (size_t I = S.ByAt + 1; I < S.ClauseEnd; ++I) {
        const TSqlPiece& P = Pieces[I];
        const bool EndsLine = Text.find('\n', P.Begin) < P.End || Text.compare(P.Begin, 2, "--") == 0;
        if (!IsSignificant(P) && EndsLine) break;
        if (IsSignificant(P)) End = P.End;
    }
    return host::Trim(Text.substr(Pieces[S.ByAt].End, End - Pieces[S.ByAt].End));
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
