// TSet<Enum>: the host's small set type over an enumeration of at most 64 members, bit i = member i.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace host {

// A set of an enumeration's values held as bits, as the published properties of set type store them.
template <typename E> class TSet {
    static_assert(std::is_enum_v<E>, "TSet needs an enumeration");

public:
    using Bits = uint64_t;

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members)
            FBits |= Bit(m);
    }
    static constexpr TSet FromRaw(Bits raw) {
        TSet s;
        s.FBits = raw;
        return s;
    }
    // The raw bit pattern, as the host stores a set (ord(member) = bit number).
    constexpr Bits Raw() const { return FBits; }

    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr TSet& Include(E m) {
        FBits |= Bit(m);
        return *this;
    }
    constexpr TSet& Exclude(E m) {
        FBits &= ~Bit(m);
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }

    constexpr TSet operator+(TSet o) const { return FromRaw(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromRaw(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromRaw(FBits & o.FBits); }
    constexpr TSet operator+(E m) const { return FromRaw(FBits | Bit(m)); }
    constexpr TSet operator-(E m) const { return FromRaw(FBits & ~Bit(m)); }
    constexpr TSet& operator+=(TSet o) {
        FBits |= o.FBits;
        return *this;
    }
    constexpr TSet& operator-=(TSet o) {
        FBits &= ~o.FBits;
        return *this;
    }
    constexpr TSet& operator*=(TSet o) {
        FBits &= o.FBits;
        return *this;
    }
    // True when every member of o is in this set.
    constexpr bool ContainsAll(TSet o) const { return (FBits & o.FBits) == o.FBits; }
    constexpr bool Intersects(TSet o) const { return (FBits & o.FBits) != 0; }
    friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

private:
    static constexpr Bits Bit(E m) { return Bits{1} << static_cast<unsigned>(m); }
    Bits FBits = 0;
};

} // namespace host
