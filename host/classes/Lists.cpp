// TList, TStrings and TStringList.
#include "host/classes/Lists.h"

#include "host/classes/ScopeGuard.h"
#include "host/classes/ListErrors_p.h"
#include "host/classes/Streams.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace host {

// --- TList ---------------------------------------------------------------------------------------------------------

void TList::CheckIndex(int Index, int Limit) const {
    // Limit is exclusive. Access passes Count(), while insertion passes Count() + 1 so that the
    // index just past the last item is accepted and appends.
    if (Index < 0 || Index >= Limit) detail::RaiseListIndexError(Index);
}

void* TList::Get(int Index) const {
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)];
}

void TList::Put(int Index, void* Item) {
    CheckIndex(Index, Count());
    FItems[static_cast<size_t>(Index)] = Item;
}

int TList::Add(void* Item) {
    FItems.push_back(Item);
    return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int Index) {
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

// Compares addresses, not contents, and takes out the first match only. The list does not own what
// it points to, so the item itself is not freed.
int TList::Remove(void* Item) {
    int i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
}

int TList::IndexOf(const void* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
    // Equal indexes return before the range checks, so Move(9, 9) on a shorter list does nothing
    // instead of raising.
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    void* item = FItems[static_cast<size_t>(CurIndex)];
    // NewIndex is the position after the move, counted with the item already taken out: moving 0
    // to 2 in A B C gives B C A. The largest NewIndex is then the end of the shortened vector,
    // still a valid insertion point.
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, item);
}

// --- TStrings ------------------------------------------------------------------------------------------------------

void TStrings::CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index >= Limit) detail::RaiseListIndexError<EStringListError>(Index);
}

void TStrings::Put(int Index, const std::string& S) {
    // Read the object before the line is deleted, because the deletion drops it. This call also
    // checks the index.
    TObject* obj = GetObject(Index);
    WithUpdate(*this, [&] {
        Delete(Index);
        InsertObject(Index, S, obj);
    });
}

// The base class keeps no objects: reading gives nullptr and PutObject discards its argument, yet
// both still raise on a bad index. A descendant that stores objects overrides the pair.
TObject* TStrings::GetObject(int Index) const {
    CheckIndex(Index, Count());
    return nullptr;
}

void TStrings::PutObject(int Index, TObject* AObject) {
    (void)AObject;
    CheckIndex(Index, Count());
}

int TStrings::Add(const std::string& S) {
    int n = Count();
    Insert(n, S);
    return n;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
    // Use the index Add returns rather than the old count: a sorted TStringList puts the line
    // wherever its order demands.
    int i = Add(S);
    PutObject(i, AObject);
    return i;
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings& Strings) {
    WithUpdate(*this, [&] {
        for (int i = 0; i < Strings.Count(); ++i)
            AddObject(Strings.Get(i), Strings.GetObject(i));
    });
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    // Copies of text and object are taken before the deletion. As in TList::Move, NewIndex counts
    // positions after the line has been removed.
    std::string s = Get(CurIndex);
    TObject* obj = GetObject(CurIndex);
    WithUpdate(*this, [&] {
        Delete(CurIndex);
        InsertObject(NewIndex, s, obj);
    });
}

void TStrings::Exchange(int Index1, int Index2) {
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    BeginUpdate();
    // All four values are read before the first write, as each Put overwrites one of them. The
    // objects are put separately because replacing a line's text keeps its old object.
    std::string s1 = Get(Index1), s2 = Get(Index2);
    TObject *o1 = GetObject(Index1), *o2 = GetObject(Index2);
    Put(Index1, s2);
    PutObject(Index1, o2);
    Put(Index2, s1);
    PutObject(Index2, o1);
    EndUpdate();
}

int TStrings::IndexOf(const std::string& S) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(Get(i), S) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

// Compares the text exactly, case included, unlike IndexOf. The objects do not count.
bool TStrings::Equals(const TStrings& Other) const {
    if (Count() != Other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != Other.Get(i)) return false;
    return true;
}

std::string TStrings::GetText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        // The last line gets its LF too, which keeps trailing empty lines: "a" and "" give
        // "a\n\n", and SetText reads two lines back. A line that itself holds a break comes back
        // as several.
        out += '\n';
    }
    return out;
}

void TStrings::SetText(std::string_view Value) {
    WithUpdate(*this, [&] {
        // The list is emptied before Value is read, so the view must not depend on anything Clear
        // or its event handlers release.
        Clear();
        size_t i = 0;
        while (i < Value.size()) {
            size_t start = i;
            while (i < Value.size() && Value[i] != '\r' && Value[i] != '\n')
                ++i;
            Add(std::string(Value.substr(start, i - start)));
            // The two tests in this order take CR, LF or CR LF as one break, but LF CR as two. A
            // break at the very end starts no further line, so "a\n" is one line and "\n" is one
            // empty line.
            if (i < Value.size() && Value[i] == '\r') ++i;
            if (i < Value.size() && Value[i] == '\n') ++i;
        }
    });
}

std::string TStrings::GetDelimitedText(char Delimiter, char QuoteChar) const {
    // A single empty line would otherwise give empty text, which reads back as a list with no
    // lines. Among several lines an empty one needs no quotes, as the delimiters show it.
    if (Count() == 1 && Get(0).empty()) return std::string(2, QuoteChar);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        std::string s = Get(i);
        // Whatever would end an unquoted item on reading, or start a quoted one, forces quotes.
        // Inner quotes are doubled, so a"b becomes "a""b".
        bool quote = s.find_first_of(std::string{' ', Delimiter, QuoteChar, '\r', '\n', '\t'}) != std::string::npos;
        if (i > 0) out += Delimiter;
        if (quote) {
            out += QuoteChar;
            for (char c : s) {
                if (c == QuoteChar) out += QuoteChar;
                out += c;
            }
            out += QuoteChar;
        } else {
            out += s;
        }
    }
    return out;
}

void TStrings::SetDelimitedText(std::string_view Value, char Delimiter, char QuoteChar) {
    WithUpdate(*this, [&] {
        Clear();
        size_t i = 0;
        auto skipBlanks = [&] {
            // The unsigned cast keeps UTF-8 bytes from 0x80 up from counting as blanks where char
            // is signed.
            while (i < Value.size() && static_cast<unsigned char>(Value[i]) <= ' ')
                ++i;
        };
        skipBlanks();
        // Blanks separate items as the delimiter does, so a b,"c d", gives four items: a, b, c d
        // and an empty one. Every round moves i forward: blanks are already skipped, so an item
        // found empty here stands at a delimiter, which is consumed below.
        while (i < Value.size()) {
            std::string item;
            if (Value[i] == QuoteChar) {
                ++i;
                while (i < Value.size()) {
                    if (Value[i] == QuoteChar) {
                        // A doubled quote is one literal quote and a lone one closes the item.
                        // Without a closing quote the item runs to the end of the text.
                        if (i + 1 < Value.size() && Value[i + 1] == QuoteChar) {
                            item += QuoteChar;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += Value[i++];
                }
            } else {
                // A quote character counts only at the start of an item; further on it is ordinary
                // text.
                while (i < Value.size() && Value[i] != Delimiter && static_cast<unsigned char>(Value[i]) > ' ')
                    item += Value[i++];
            }
            Add(item);
            skipBlanks();
            if (i < Value.size() && Value[i] == Delimiter) {
                ++i;
                skipBlanks();
                // A delimiter with nothing behind it still announces an item, which the loop would
                // not reach. This is what keeps a last empty line through GetDelimitedText and
                // back.
                if (i >= Value.size()) Add("");
            }
        }
    });
}

std::string TStrings::GetCommaText() const {
    return GetDelimitedText(',', '"');
}
void TStrings::SetCommaText(std::string_view Value) {
    SetDelimitedText(Value, ',', '"');
}

std::string TStrings::Names(int Index) const {
    std::string s = Get(Index);
    size_t p = s.find('=');
    // A line without "=" gives an empty name, the same result as a line that starts with "=".
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

int TStrings::IndexOfName(const std::string& Name) const {
    for (int i = 0; i < Count(); ++i) {
        std::string s = Get(i);
        size_t p = s.find('=');
        // Lines without "=" never match, not even an empty Name. The first match wins and case is
        // ignored.
        if (p != std::string::npos && AnsiCompareText(s.substr(0, p), Name) == 0) return i;
    }
    return -1;
}

std::string TStrings::GetValue(const std::string& Name) const {
    int i = IndexOfName(Name);
    // A missing name and an empty value both give an empty string; call IndexOfName to tell them
    // apart.
    if (i < 0) return std::string();
    std::string s = Get(i);
    // IndexOfName returned this line, so it has a "=". Only the first one splits: "a=b=c" has the
    // value "b=c".
    return s.substr(s.find('=') + 1);
}

void TStrings::BeginUpdate() {
    // The state is switched while the count is still 0, because TStringList fires its events only
    // at 0. Counting first would silence OnChanging for the whole bracket.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // A surplus EndUpdate is ignored, so the count never goes negative. The decrement comes before
    // the state switch so that OnChange sees a count of 0 and fires.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TStrings*>(Source)) {
        // Clearing first would destroy the source when a list is assigned to itself.
        if (src == this) return;
        WithUpdate(*this, [&] {
            Clear();
            AddStrings(*src);
        });
        return;
    }
    TPersistent::Assign(Source);
}

// Files go through the file streams, so that errors name the file and the system's reason as theirs do.
void TStrings::LoadFromFile(const std::string& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    // The view points into the memory stream, so m has to live until SetText is done. The file is
    // read completely before the list is touched, and a failed load therefore keeps the old lines.
    std::string_view text(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    SetText(text);
}

void TStrings::SaveToFile(const std::string& FileName) const {
    std::string text = GetText();
    TFileStream f(FileName, fmCreate);
    f.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// --- TStringList ---------------------------------------------------------------------------------------------------

std::string TStringList::Get(int Index) const {
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)].S;
}

void TStringList::Put(int Index, const std::string& S) {
    // Text at a position chosen by the caller could break the order that Find relies on. Lines
    // enter a sorted list through Add.
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(Index, Count());
    Changing();
    FItems[static_cast<size_t>(Index)].S = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const {
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)].Object;
}

// Allowed on a sorted list too, since objects play no part in the order.
void TStringList::PutObject(int Index, TObject* AObject) {
    CheckIndex(Index, Count());
    Changing();
    FItems[static_cast<size_t>(Index)].Object = AObject;
    Changed();
}

void TStringList::Insert(int Index, const std::string& S) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(Index, Count() + 1);
    Changing();
    FItems.insert(FItems.begin() + Index, Item{S, nullptr});
    Changed();
}

int TStringList::Add(const std::string& S) {
    if (!FSorted) return TStrings::Add(S);
    int index = 0;
    // The result is ignored, so duplicates are kept. Find gives the first equal position, and the
    // new line lands before its equals: adding b to a, b, c returns 1.
    Find(S, index);
    Changing();
    FItems.insert(FItems.begin() + index, Item{S, nullptr});
    Changed();
    return index;
}

void TStringList::Delete(int Index) {
    CheckIndex(Index, Count());
    Changing();
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (FItems.empty()) return;
    Changing();
    FItems.clear();
    Changed();
}

void TStringList::SetText(std::string_view Value) {
    TStrings::SetText(Value);
}

// The one ordering behind Sort, Find and IndexOf. They must agree, or the binary search would miss
// lines.
int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
    return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::IndexOf(const std::string& S) const {
    if (!FSorted) {
        for (int i = 0; i < Count(); ++i)
            if (CompareStrings(FItems[static_cast<size_t>(i)].S, S) == 0) return i;
        return -1;
    }
    int index = 0;
    return Find(S, index) ? index : -1;
}

// Needs lines already in CompareStrings order and does not check for it. The search goes on to the
// left after a match, so Index is the first of several equals: for b in a, b, b, c it tries 1,
// then 0, and ends with 1. With no match, Index is where S belongs, up to Count().
bool TStringList::Find(const std::string& S, int& Index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(FItems[static_cast<size_t>(mid)].S, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;
        }
    }
    Index = lo;
    return found;
}

void TStringList::Sort() {
    Changing();
    // Stable, so lines that compare equal keep their order. The list is ordered once and does not
    // become a sorted list by this.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Lines are put in order before the flag is set, as Find and Add trust it from then on.
    // Switching it off leaves the lines where they are.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    // The flag goes first because the comparison used by Sort reads it. A sorted list must be
    // ordered anew, since the two comparisons can rank lines differently.
    FCaseSensitive = Value;
    if (FSorted) Sort();
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing() {
    // Inside an update bracket single changes stay silent; SetUpdateState calls this once as the
    // outermost bracket opens, and Changed once as it closes.
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

} // namespace host
