// Class registry and published-property tables: what the component writer and reader know about a class.
//
// A class publishes its properties in one place in its .cpp, in declaration order:
//
//     HOST_PUBLISHED(TOrvColumn, TCollectionItem, P) {
//         P.Enum("Alignment", &TOrvColumn::GetAlignment, &TOrvColumn::SetAlignment, AlignmentInfo())
//             .Stored(&TOrvColumn::IsAlignmentStored);
//         P.Int("Width", &TOrvColumn::GetWidth, &TOrvColumn::SetWidth).Stored(&TOrvColumn::IsWidthStored);
//         P.Bool("Visible", &TOrvColumn::GetVisible, &TOrvColumn::SetVisible);          // nodefault: always written
//         P.Bool("Expanded", &TOrvColumn::GetExpanded, &TOrvColumn::SetExpanded).Default(true);
//         P.Object("Title", &TOrvColumn::GetTitle);                                      // nested, filled in place
//         P.Component("PopupMenu", &TOrvColumn::GetPopupMenu, &TOrvColumn::SetPopupMenu); // reference by name
//         P.Int("WidthBase", &TOrvColumn::GetWidthBase, &TOrvColumn::SetWidthBase).Stored(false);
//     }
//
// Getters and setters may be member function pointers (of the class or a base) or lambdas taking `const C&` /
// `C&, value`. Enumerations, sets and TColor-like integers name their identifiers with a TEnumInfo / TIdentMap
// that must outlive the program (return a function-local static).
//
// Invariants:
//  1. A class's table is built on first use (never during static initialisation), so tables may name enumeration
//     infos and parents from any library regardless of initialisation order.
//  2. Properties come inherited first, then the class's own, each list in declaration order. A class may publish a
//     property its parent already has (redeclaration); the derived entry replaces the inherited one in place.
//  3. Lookups of class and property names ignore ASCII case, as the host's streams do.
//  4. Default rule: ordinals (integers, enumerations, booleans, sets) are written unless they equal a declared
//     Default; without one ("nodefault") they are always written. Strings are written when not empty, floats when
//     not 0, component references when not nil; nested objects write their own properties; collections are always
//     written. The stored rule (always, never, or a predicate) is checked first.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/classes/Persistent.h"

namespace host {

// Identifiers of an enumeration's members, by ordinal (member i has ordinal i).
class TEnumInfo {
public:
    TEnumInfo(std::string TypeName, std::initializer_list<const char*> Names);
    const std::string& TypeName() const { return FTypeName; }
    int Count() const { return static_cast<int>(FNames.size()); }
    // The identifier of an ordinal; "" when out of range.
    const std::string& Name(int64_t Ordinal) const;
    // Ordinal of an identifier (case-insensitive), -1 when it is none of the members.
    int ValueOf(std::string_view Ident) const;

private:
    std::string FTypeName;
    std::vector<std::string> FNames;
};

// Integer <-> identifier table for integer properties some of whose values have names (colours, cursors).
struct TIdentMapEntry {
    int64_t Value;
    const char* Name;
};
// A table of identifiers and their integer values, for properties written as names (colours, cursors).
class TIdentMap {
public:
    TIdentMap(std::initializer_list<TIdentMapEntry> Entries) : FEntries(Entries) {}
    explicit TIdentMap(std::vector<TIdentMapEntry> Entries) : FEntries(std::move(Entries)) {}
    bool ToIdent(int64_t Value, std::string& Ident) const;
    bool ToInt(std::string_view Ident, int64_t& Value) const;
    // Every named value, in table order (what a designer offers as the value list).
    const std::vector<TIdentMapEntry>& Entries() const { return FEntries; }

private:
    std::vector<TIdentMapEntry> FEntries;
};

enum class TPropKind { Integer, Enumeration, Boolean, Set, String, Float, Object, Component, Method };
enum class TStoredKind { Always, Never, Predicate };

// One published property with type-erased accessors. Ordinal kinds use GetOrd/SetOrd (enums by ordinal, sets by
// raw bits, booleans 0/1); Object uses GetObject (the owned object, filled in place on reading); Component uses
// GetObject/SetObject (SetObject raises EInvalidArgument when the component is of the wrong class).
struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Integer;
    int OrdSize = 4;                   // integer width in bytes (1, 2, 4, 8)
    bool OrdUnsigned = false;          // unsigned integers are written as the signed value of the same width
    const TEnumInfo* Enum = nullptr;   // enumeration members, or set elements
    const TIdentMap* Idents = nullptr; // integer identifiers
    std::string ComponentClass;        // Component: the class a referenced component must be (or descend from)
    std::optional<int64_t> Default;    // ordinal default; nullopt = nodefault
    TStoredKind StoredKind = TStoredKind::Always;
    std::function<bool(const TObject*)> StoredFn;

    std::function<int64_t(const TObject*)> GetOrd;
    std::function<void(TObject*, int64_t)> SetOrd;
    std::function<std::string(const TObject*)> GetStr;
    std::function<void(TObject*, const std::string&)> SetStr;
    std::function<double(const TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<TObject*(const TObject*)> GetObject;
    std::function<void(TObject*, TObject*)> SetObject;

    // The stored rule alone (not the default rule).
    bool IsStored(const TObject* Instance) const;
    // Minimum and maximum value an integer property takes.
    int64_t MinValue() const;
    int64_t MaxValue() const;
};

class TClassInfo;
template <typename C> class TClassBuilder;

// Everything the streams know about one registered class.
class TClassInfo {
public:
    using TBuildProc = void (*)(TClassInfo&);
    using TFactory = TObject* (*)(TComponent* Owner);
    using TIsInstance = bool (*)(const TObject*);

    TClassInfo(std::string Name, std::string ParentName, TBuildProc Build, TFactory Factory, TIsInstance IsInstance);

    const std::string& Name() const { return FName; }
    const std::string& ParentName() const { return FParentName; }
    // The registered parent, or nil for a root class (or a parent nobody registered).
    const TClassInfo* Parent() const;
    bool InheritsFrom(std::string_view AClassName) const;
    bool IsInstance(const TObject* Obj) const { return FIsInstance != nullptr && FIsInstance(Obj); }
    // True when the reader can create instances of the class (components: TComponent(Owner) constructors).
    bool CanCreate() const { return FFactory != nullptr; }
    // Creates an instance; raises EClassNotFound-style EReadError when the class cannot be created.
    TObject* CreateInstance(TComponent* Owner) const;

    // All properties, inherited first (invariant 2).
    const std::vector<const TPropInfo*>& Properties() const;
    const TPropInfo* FindProperty(std::string_view PropName) const;

    // For builders: adds a property of this class.
    TPropInfo& AddProperty(TPropInfo Prop);

private:
    void Build() const;

    std::string FName;
    std::string FParentName;
    TBuildProc FBuild;
    TFactory FFactory;
    TIsInstance FIsInstance;
    mutable bool FBuilt = false;
    mutable bool FBuilding = false;
    mutable std::deque<TPropInfo> FOwn; // stable addresses: builders and FAll hold pointers
    mutable std::vector<const TPropInfo*> FAll;
};

// Registers a class (done by HOST_PUBLISHED; call directly for classes built at run time). Registering a name
// twice keeps the first registration.
void RegisterClass(TClassInfo* Info);
// The class registered under AClassName (case-insensitive): nil when absent (GetClass), EClassNotFound "Class X
// not found" when absent (FindClass).
const TClassInfo* GetClass(std::string_view AClassName);
const TClassInfo& FindClass(std::string_view AClassName);
// The table that describes Obj: its ClassName's registration, or else the most derived registered class Obj is an
// instance of. Nil when no registered class matches.
const TClassInfo* GetClassInfo(const TObject* Obj);
// A published property of Obj by name, or nil.
const TPropInfo* GetPropInfo(const TObject* Obj, std::string_view PropName);

// --- Builders ------------------------------------------------------------------------------------------------------

namespace detail {
template <typename C, typename F> auto InvokeGet(const F& f, const C& obj) {
    return std::invoke(f, obj);
}
template <typename C> C& Cast(TObject* Obj) {
    C* c = dynamic_cast<C*>(Obj);
    if (c == nullptr) throw EInvalidArgument("Object is not a " + std::string(typeid(C).name()));
    return *c;
}
template <typename C> const C& Cast(const TObject* Obj) {
    const C* c = dynamic_cast<const C*>(Obj);
    if (c == nullptr) throw EInvalidArgument("Object is not a " + std::string(typeid(C).name()));
    return *c;
}
template <typename T> struct IsTSet : std::false_type {};
template <typename E> struct IsTSet<TSet<E>> : std::true_type {};
template <typename T> using Plain = std::remove_cv_t<std::remove_reference_t<T>>;
// The name a C++ class is registered under: its own name without namespaces (HOST_PUBLISHED's rule).
std::string ClassNameOfType(const std::type_info& Type);
} // namespace detail

// Modifiers of the property just added.
template <typename C> class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& Prop) : FProp(Prop) {}
    // Ordinal default: an integer, an enumeration member, a boolean or a TSet.
    template <typename V> TPropBuilder& Default(V Value) {
        if constexpr (detail::IsTSet<V>::value)
            FProp.Default = static_cast<int64_t>(Value.Raw());
        else
            FProp.Default = static_cast<int64_t>(Value);
        return *this;
    }
    TPropBuilder& NoDefault() {
        FProp.Default.reset();
        return *this;
    }
    TPropBuilder& Stored(bool Value) {
        FProp.StoredKind = Value ? TStoredKind::Always : TStoredKind::Never;
        FProp.StoredFn = nullptr;
        return *this;
    }
    // A predicate: a const member function returning bool, or a callable taking `const C&`.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<F, bool>>> TPropBuilder& Stored(F Pred) {
        FProp.StoredKind = TStoredKind::Predicate;
        FProp.StoredFn = [Pred](const TObject* o) { return static_cast<bool>(std::invoke(Pred, detail::Cast<C>(o))); };
        return *this;
    }
    // Names for some integer values (written as identifiers).
    TPropBuilder& Idents(const TIdentMap& Map) {
        FProp.Idents = &Map;
        return *this;
    }

private:
    TPropInfo& FProp;
};

// Collects a class's published properties; handed to the body of HOST_PUBLISHED.
template <typename C> class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& Info) : FInfo(Info) {}

    // Integers of any width; the getter's result type fixes the width and signedness.
    template <typename G, typename S> TPropBuilder<C> Int(const char* Name, G Get, S Set) {
        using R = detail::Plain<decltype(std::invoke(Get, std::declval<const C&>()))>;
        static_assert(std::is_integral_v<R> || std::is_enum_v<R>, "Int needs an integer getter");
        TPropInfo p = Base(Name, TPropKind::Integer);
        p.OrdSize = static_cast<int>(sizeof(R));
        p.OrdUnsigned = std::is_unsigned_v<R>;
        p.GetOrd = [Get](const TObject* o) { return static_cast<int64_t>(std::invoke(Get, detail::Cast<C>(o))); };
        p.SetOrd = [Set](TObject* o, int64_t v) { std::invoke(Set, detail::Cast<C>(o), static_cast<R>(v)); };
        return Add(std::move(p));
    }
    template <typename G, typename S> TPropBuilder<C> Enum(const char* Name, G Get, S Set, const TEnumInfo& Info) {
        using R = detail::Plain<decltype(std::invoke(Get, std::declval<const C&>()))>;
        TPropInfo p = Base(Name, TPropKind::Enumeration);
        p.Enum = &Info;
        p.OrdSize = 1;
        p.GetOrd = [Get](const TObject* o) { return static_cast<int64_t>(std::invoke(Get, detail::Cast<C>(o))); };
        p.SetOrd = [Set](TObject* o, int64_t v) { std::invoke(Set, detail::Cast<C>(o), static_cast<R>(v)); };
        return Add(std::move(p));
    }
    template <typename G, typename S> TPropBuilder<C> Bool(const char* Name, G Get, S Set) {
        TPropInfo p = Base(Name, TPropKind::Boolean);
        p.OrdSize = 1;
        p.GetOrd = [Get](const TObject* o) { return std::invoke(Get, detail::Cast<C>(o)) ? int64_t{1} : int64_t{0}; };
        p.SetOrd = [Set](TObject* o, int64_t v) { std::invoke(Set, detail::Cast<C>(o), v != 0); };
        return Add(std::move(p));
    }
    // A TSet<E> property; Info names the elements.
    template <typename G, typename S> TPropBuilder<C> Set(const char* Name, G Get, S Set, const TEnumInfo& Info) {
        using R = detail::Plain<decltype(std::invoke(Get, std::declval<const C&>()))>;
        static_assert(detail::IsTSet<R>::value, "Set needs a TSet getter");
        TPropInfo p = Base(Name, TPropKind::Set);
        p.Enum = &Info;
        p.OrdSize = 8;
        p.GetOrd = [Get](const TObject* o) { return static_cast<int64_t>(std::invoke(Get, detail::Cast<C>(o)).Raw()); };
        p.SetOrd = [Set](TObject* o, int64_t v) {
            std::invoke(Set, detail::Cast<C>(o), R::FromRaw(static_cast<typename R::Bits>(v)));
        };
        return Add(std::move(p));
    }
    template <typename G, typename S> TPropBuilder<C> String(const char* Name, G Get, S Set) {
        TPropInfo p = Base(Name, TPropKind::String);
        p.GetStr = [Get](const TObject* o) { return std::string(std::invoke(Get, detail::Cast<C>(o))); };
        p.SetStr = [Set](TObject* o, const std::string& v) { std::invoke(Set, detail::Cast<C>(o), v); };
        return Add(std::move(p));
    }
    template <typename G, typename S> TPropBuilder<C> Float(const char* Name, G Get, S Set) {
        using R = detail::Plain<decltype(std::invoke(Get, std::declval<const C&>()))>;
        TPropInfo p = Base(Name, TPropKind::Float);
        p.GetFloat = [Get](const TObject* o) { return static_cast<double>(std::invoke(Get, detail::Cast<C>(o))); };
        p.SetFloat = [Set](TObject* o, double v) { std::invoke(Set, detail::Cast<C>(o), static_cast<R>(v)); };
        return Add(std::move(p));
    }
    // An owned persistent object (a nested object, a TStrings, a TCollection), written as its own properties and
    // filled in place on reading. The getter returns a pointer; it may create the object on first call.
    template <typename G> TPropBuilder<C> Object(const char* Name, G Get) {
        TPropInfo p = Base(Name, TPropKind::Object);
        p.GetObject = [Get](const TObject* o) -> TObject* {
            return const_cast<detail::Plain<decltype(*std::invoke(Get, detail::Cast<C>(o)))>*>(
                std::invoke(Get, detail::Cast<C>(o)));
        };
        return Add(std::move(p));
    }
    // A reference to a component not owned by the object: written by name, nil when unassigned; resolved after
    // the whole stream has been read.
    template <typename G, typename S> TPropBuilder<C> Component(const char* Name, G Get, S Set) {
        using R = detail::Plain<decltype(std::invoke(Get, std::declval<const C&>()))>;
        static_assert(std::is_pointer_v<R>, "Component needs a pointer getter");
        using T = std::remove_cv_t<std::remove_pointer_t<R>>;
        TPropInfo p = Base(Name, TPropKind::Component);
        p.ComponentClass = detail::ClassNameOfType(typeid(T));
        p.GetObject = [Get](const TObject* o) -> TObject* {
            return const_cast<T*>(static_cast<const T*>(std::invoke(Get, detail::Cast<C>(o))));
        };
        p.SetObject = [Set](TObject* o, TObject* v) {
            T* t = nullptr;
            if (v != nullptr) {
                t = dynamic_cast<T*>(v);
                if (t == nullptr) throw EInvalidArgument(std::string("Invalid class of component ") + v->ClassName());
            }
            std::invoke(Set, detail::Cast<C>(o), t);
        };
        return Add(std::move(p));
    }
    // An event: method references are not streamed by this host; the reader skips the method name (or hands it to
    // TReader::OnSetMethod) and the writer writes nothing.
    TPropBuilder<C> Event(const char* Name) { return Add(Base(Name, TPropKind::Method)); }

private:
    static TPropInfo Base(const char* Name, TPropKind Kind) {
        TPropInfo p;
        p.Name = Name;
        p.Kind = Kind;
        return p;
    }
    TPropBuilder<C> Add(TPropInfo p) { return TPropBuilder<C>(FInfo.AddProperty(std::move(p))); }
    TClassInfo& FInfo;
};

namespace detail {
template <typename C> TObject* Factory(TComponent* Owner) {
    if constexpr (std::is_abstract_v<C>) {
        (void)Owner;
        return nullptr;
    } else if constexpr (std::is_constructible_v<C, TComponent*>) {
        return new C(Owner);
    } else if constexpr (std::is_default_constructible_v<C>) {
        (void)Owner;
        return new C();
    } else {
        (void)Owner;
        return nullptr;
    }
}
template <typename C> constexpr TClassInfo::TFactory FactoryFor() {
    if constexpr (std::is_abstract_v<C> ||
                  !(std::is_constructible_v<C, TComponent*> || std::is_default_constructible_v<C>))
        return nullptr;
    else
        return &Factory<C>;
}
template <typename C> bool IsInstanceOf(const TObject* Obj) {
    return dynamic_cast<const C*>(Obj) != nullptr;
}
} // namespace detail

// Registers class C (a name the streams use, so equal to its ClassName) with parent P (a namespace qualifier on P
// is dropped from the registered parent name; write C unqualified, inside its namespace) and a published-property
// table whose body follows the macro, using Builder as the TClassBuilder<C>& name. Components get a factory from
// their TComponent(Owner) constructor, other classes from a default constructor, abstract classes none.
#define HOST_PUBLISHED(C, P, Builder)                                                                                  \
    static void HostPublished_##C(::host::TClassBuilder<C>& Builder);                                                  \
    static ::host::TClassInfo HostClassInfo_##C(                                                                       \
        #C, #P,                                                                                                        \
        [](::host::TClassInfo& info) {                                                                                 \
            ::host::TClassBuilder<C> b(info);                                                                          \
            HostPublished_##C(b);                                                                                      \
        },                                                                                                             \
        ::host::detail::FactoryFor<C>(), &::host::detail::IsInstanceOf<C>);                                            \
    static const bool HostRegistered_##C = (::host::RegisterClass(&HostClassInfo_##C), true);                          \
    static void HostPublished_##C([[maybe_unused]] ::host::TClassBuilder<C>& Builder)

// Registers a class without published properties of its own (for the reader to create it by name).
#define HOST_REGISTER_CLASS(C, P)                                                                                      \
    HOST_PUBLISHED(C, P, HostBuilder_##C) {}

} // namespace host
