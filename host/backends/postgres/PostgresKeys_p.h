// The keys of a PostgreSQL result in result order (private to the PostgreSQL backend).
//
// A run of consecutive keys (a gapless integer key, or the row numbers of a copy) is held as its first key and
// length; any other list is held in full, with an index sorted by key built on the first search after a change
// when the keys do not ascend. Keys arrive in slices: keys appended after the sorted index was built are searched
// on their own while they ascend (a table's), else sorted alone and merged into it (a query's), so a listing that
// goes on between searches never sorts the whole list again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace host {

class TPGKeyIndex {
public:
    void AssignRun(int64_t First, int Count) {
        *this = TPGKeyIndex();
        FBase = First;
        FCount = Count;
    }
    void Assign(std::vector<int64_t> Keys) {
        *this = TPGKeyIndex();
        FRun = false;
        FKeys = std::move(Keys);
        FAscending = std::adjacent_find(FKeys.begin(), FKeys.end(), std::greater_equal<int64_t>()) == FKeys.end();
    }
    void Clear() { *this = TPGKeyIndex(); }

    // Keys First..First+Count-1 join the end (a span found without gaps).
    void AppendRun(int64_t First, int Count) {
        if (Count <= 0) return;
        if (FRun && (FCount == 0 || First == FBase + FCount)) {
            if (FCount == 0) FBase = First;
            FCount += Count;
            return;
        }
        Expand();
        for (int I = 0; I < Count; ++I)
            PushBack(First + I);
    }
    // Listed keys join the end in their order.
    void Append(const std::vector<int64_t>& Keys) {
        if (Keys.empty()) return;
        if (FRun) {
            bool Consecutive = FCount == 0 || Keys.front() == FBase + FCount;
            for (size_t I = 1; I < Keys.size() && Consecutive; ++I)
                Consecutive = Keys[I] == Keys[I - 1] + 1;
            if (Consecutive) {
                AppendRun(Keys.front(), static_cast<int>(Keys.size()));
                return;
            }
        }
        Expand();
        FKeys.reserve(FKeys.size() + Keys.size());
        for (int64_t K : Keys)
            PushBack(K);
    }

    int Count() const { return FRun ? FCount : static_cast<int>(FKeys.size()); }
    int64_t At(int Index) const { return FRun ? FBase + Index : FKeys[static_cast<size_t>(Index)]; }
    // Whether the keys ascend strictly (a table in key order, a copy).
    bool Ascending() const { return FRun || FAscending; }
    // Whether some key is listed twice (a result that cannot be keyed by it).
    bool HasDuplicates() const {
        if (Ascending()) return false;
        MergeTail();
        for (size_t I = 1; I < FOrder.size(); ++I)
            if (FKeys[static_cast<size_t>(FOrder[I - 1])] == FKeys[static_cast<size_t>(FOrder[I])]) return true;
        return false;
    }

    // Index of Key, -1 when it is not listed.
    int Find(int64_t Key) const {
        if (FRun) return Key >= FBase && Key - FBase < FCount ? static_cast<int>(Key - FBase) : -1;
        if (FAscending) {
            auto It = std::lower_bound(FKeys.begin(), FKeys.end(), Key);
            return It != FKeys.end() && *It == Key ? static_cast<int>(It - FKeys.begin()) : -1;
        }
        if (FOrder.size() < FKeys.size() && (!FTailAscending || FKeys.size() - FOrder.size() > FOrder.size()))
            MergeTail();
        auto It = std::lower_bound(FOrder.begin(), FOrder.end(), Key,
                                   [this](int I, int64_t K) { return FKeys[static_cast<size_t>(I)] < K; });
        // The first occurrence in result order wins, as a scan would find it.
        int Best = It != FOrder.end() && FKeys[static_cast<size_t>(*It)] == Key ? *It : -1;
        const auto Tail = FKeys.begin() + static_cast<std::ptrdiff_t>(FOrder.size());
        if (Best < 0 && Tail != FKeys.end()) {
            auto T = std::lower_bound(Tail, FKeys.end(), Key);
            if (T != FKeys.end() && *T == Key) Best = static_cast<int>(T - FKeys.begin());
        }
        return Best;
    }

    void Insert(int Index, int64_t Key) {
        if (FRun && Index == FCount && Key == FBase + FCount) {
            ++FCount;
            return;
        }
        Expand();
        FKeys.insert(FKeys.begin() + Index, Key);
        FAscending = FAscending && InPlace(Index);
        DropOrder();
    }
    void Erase(int Index) {
        if (FRun && (Index == 0 || Index == FCount - 1)) {
            if (Index == 0) ++FBase;
            --FCount;
            return;
        }
        Expand();
        FKeys.erase(FKeys.begin() + Index);
        DropOrder();
    }
    // The record at Index got a new key (its key column was written); it keeps its place.
    void Replace(int Index, int64_t Key) {
        Expand();
        FKeys[static_cast<size_t>(Index)] = Key;
        FAscending = FAscending && InPlace(Index);
        DropOrder();
    }

private:
    // Appends one key to the full list. The keys past the sorted index must ascend to be searched on their own;
    // when one does not, the index goes and is built again over everything.
    void PushBack(int64_t Key) {
        const bool AfterLast = FKeys.empty() || FKeys.back() < Key;
        if (FKeys.size() == FOrder.size()) FTailAscending = true; // the key starts the tail
        else if (!AfterLast) FTailAscending = false;
        FAscending = FAscending && AfterLast;
        FKeys.push_back(Key);
    }
    void DropOrder() const { std::vector<int>().swap(FOrder); }
    bool InPlace(int Index) const {
        const auto I = static_cast<size_t>(Index);
        return (I == 0 || FKeys[I - 1] < FKeys[I]) && (I + 1 == FKeys.size() || FKeys[I] < FKeys[I + 1]);
    }
    void Expand() {
        if (!FRun) return;
        FKeys.resize(static_cast<size_t>(FCount));
        std::iota(FKeys.begin(), FKeys.end(), FBase);
        FRun = false;
        FAscending = true;
    }
    // Brings every key into the sorted index: the tail is sorted on its own and merged in. Equal keys keep their
    // result order (the sort and the merge are stable, the tail comes after).
    void MergeTail() const {
        const size_t Mid = FOrder.size();
        if (Mid == FKeys.size()) return;
        const auto ByKey = [this](int A, int B) { return FKeys[static_cast<size_t>(A)] < FKeys[static_cast<size_t>(B)]; };
        FOrder.resize(FKeys.size());
        const auto From = FOrder.begin() + static_cast<std::ptrdiff_t>(Mid);
        std::iota(From, FOrder.end(), static_cast<int>(Mid));
        std::stable_sort(From, FOrder.end(), ByKey);
        std::inplace_merge(FOrder.begin(), From, FOrder.end(), ByKey);
        FTailAscending = true;
    }

    bool FRun = true;
    int64_t FBase = 1;
    int FCount = 0;
    std::vector<int64_t> FKeys;
    bool FAscending = true;
    // Indices of the first FOrder.size() keys sorted by key, empty until a search needs it; whether the keys
    // after them ascend.
    mutable std::vector<int> FOrder;
    mutable bool FTailAscending = true;
};

} // namespace host
