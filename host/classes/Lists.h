// Lists: TList (references), TStrings / TStringList (lines of UTF-8 text with optional objects).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/classes/Persistent.h"

namespace host {

// A plain, growable list of untyped references; raises EListError on bad indexes.
class TList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void* Get(int Index) const;
    void Put(int Index, void* Item);
    int Add(void* Item);
    void Insert(int Index, void* Item);
    void Delete(int Index);
    // Removes the first occurrence; returns its former index or -1.
    int Remove(void* Item);
    int IndexOf(const void* Item) const;
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    void Clear() { FItems.clear(); }
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }
    const std::vector<void*>& Items() const { return FItems; }

private:
    void CheckIndex(int Index, int Limit) const;
    std::vector<void*> FItems;
};

// Abstract list of strings. Lines of Text are split at CR, LF and CR LF; Text joins them with LF ending each line.
class TStrings : public TPersistent {
public:
    HOST_CLASS_NAME(TStrings)
    virtual int Count() const = 0;
    virtual std::string Get(int Index) const = 0;
    virtual void Put(int Index, const std::string& S);
    virtual TObject* GetObject(int Index) const;
    virtual void PutObject(int Index, TObject* AObject);
    virtual void Insert(int Index, const std::string& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    std::string Strings(int Index) const { return Get(Index); }
    TObject* Objects(int Index) const { return GetObject(Index); }
    virtual int Add(const std::string& S);
    int AddObject(const std::string& S, TObject* AObject);
    void InsertObject(int Index, const std::string& S, TObject* AObject);
    void AddStrings(const TStrings& Strings);
    virtual void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);
    // Case-insensitive search by locale rules, as the host's lists do; -1 when absent.
    virtual int IndexOf(const std::string& S) const;
    int IndexOfObject(const TObject* AObject) const;
    bool Equals(const TStrings& Other) const;

    std::string GetText() const;
    virtual void SetText(std::string_view Value);
    // Comma text: items separated by commas; an item holding a space, comma or quote is double-quoted with inner
    // quotes doubled. Reading also accepts spaces as separators outside quotes.
    std::string GetCommaText() const;
    void SetCommaText(std::string_view Value);
    // Delimited text with any delimiter and quote character (CommaText is ',' and '"').
    std::string GetDelimitedText(char Delimiter, char QuoteChar) const;
    void SetDelimitedText(std::string_view Value, char Delimiter, char QuoteChar);
    // name=value access.
    std::string Names(int Index) const;
    std::string GetValue(const std::string& Name) const;
    int IndexOfName(const std::string& Name) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void Assign(TPersistent* Source) override;
    // Streams the lines as the defined property "Strings" (a list of strings), written when there are any.
    void DefineProperties(TFiler* Filer) override;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

protected:
    // Called when the outermost update bracket opens (Updating true) and closes (false).
    virtual void SetUpdateState(bool Updating) { (void)Updating; }
    void CheckIndex(int Index, int Limit) const;

private:
    int FUpdateCount = 0;
};

// A list of strings with objects, optionally sorted; fires OnChanging / OnChange around each change, once per
// outermost update bracket while updating.
class TStringList : public TStrings {
public:
    HOST_CLASS_NAME(TStringList)
    int Count() const override { return static_cast<int>(FItems.size()); }
    std::string Get(int Index) const override;
    void Put(int Index, const std::string& S) override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override;
    int Add(const std::string& S) override;
    int IndexOf(const std::string& S) const override;
    void SetText(std::string_view Value) override;

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // Binary search of a sorted list: true when found; Index = position found or insertion point.
    bool Find(const std::string& S, int& Index) const;
    void Sort();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool Updating) override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        std::string S;
        TObject* Object = nullptr;
    };
    int CompareStrings(const std::string& a, const std::string& b) const;
    std::vector<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
};

} // namespace host
