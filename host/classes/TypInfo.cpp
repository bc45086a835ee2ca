// Class registry and published-property tables.
#include "host/classes/TypInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace host {

namespace {

// Three-way compare that folds only a-z to upper case and compares other bytes as unsigned values.
// When one name is a prefix of the other, the shorter sorts first: "Width" against "WidthBase"
// gives -1.
int CompareIdent(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
        if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool SameIdent(std::string_view a, std::string_view b) {
    // Names of different length can never match, so the size test skips the byte loop for them.
    return a.size() == b.size() && CompareIdent(a, b) == 0;
}

// Orders the class map without regard to ASCII case, so "tform" and "TForm" are one key.
// is_transparent lets find() take a string_view without building a std::string.
struct IdentLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareIdent(a, b) < 0; }
};

// Classes serves lookup by name, and Order keeps registration order for scans. Both hold plain
// pointers, so a registered TClassInfo must outlive its use here.
struct Registry {
    std::recursive_mutex Lock; // a table builder may itself look tables up
    std::map<std::string, TClassInfo*, IdentLess> Classes;
    std::vector<TClassInfo*> Order;
};

Registry& TheRegistry() {
    // Created on first call, so registrations running in static initialisers of other source files
    // find it ready.
    static Registry r;
    return r;
}

// Keeps what follows the last "::", so "host::TForm" becomes "TForm". The loop then drops blanks
// left in front, as in "host:: TForm".
std::string Unqualified(std::string Name) {
    size_t p = Name.rfind("::");
    if (p != std::string::npos) Name.erase(0, p + 2);
    while (!Name.empty() && Name.front() == ' ')
        Name.erase(0, 1);
    return Name;
}

} // namespace

std::string detail::ClassNameOfType(const std::type_info& Type) {
    int Status = 0;
    // The demangler allocates its result with malloc, hence the std::free deleter.
    std::unique_ptr<char, void (*)(void*)> Name(abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status),
                                                std::free);
    // If demangling fails, the raw type name is used instead.
    return Unqualified(Status == 0 && Name != nullptr ? std::string(Name.get()) : std::string(Type.name()));
}

// --- TEnumInfo / TIdentMap -----------------------------------------------------------------------------------------

TEnumInfo::TEnumInfo(std::string TypeName, std::initializer_list<const char*> Names) : FTypeName(std::move(TypeName)) {
    for (const char* n : Names)
        FNames.emplace_back(n);
}

const std::string& TEnumInfo::Name(int64_t Ordinal) const {
    // Static, so the reference returned for an ordinal out of range stays valid.
    static const std::string empty;
    // The range is tested on the full 64-bit value, before any narrowing.
    if (Ordinal < 0 || Ordinal >= Count()) return empty;
    return FNames[static_cast<size_t>(Ordinal)];
}

int TEnumInfo::ValueOf(std::string_view Ident) const {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (SameIdent(FNames[i], Ident)) return static_cast<int>(i);
    return -1;
}

bool TIdentMap::ToIdent(int64_t Value, std::string& Ident) const {
    // The first entry wins when several share a value. Ident is left untouched when none matches.
    for (const TIdentMapEntry& e : FEntries)
        if (e.Value == Value) {
            Ident = e.Name;
            return true;
        }
    return false;
}

bool TIdentMap::ToInt(std::string_view Ident, int64_t& Value) const {
    for (const TIdentMapEntry& e : FEntries)
        if (SameIdent(e.Name, Ident)) {
            Value = e.Value;
            return true;
        }
    return false;
}

// --- TPropInfo -----------------------------------------------------------------------------------------------------

bool TPropInfo::IsStored(const TObject* Instance) const {
    switch (StoredKind) {
    case TStoredKind::Always:
        return true;
    case TStoredKind::Never:
        return false;
    case TStoredKind::Predicate:
        // A Predicate kind with no function set counts as stored.
        return StoredFn ? StoredFn(Instance) : true;
    }
    return true;
}

// A signed 2-byte integer gives -(1 << 15) = -32768, an unsigned one 0. Eight-byte values use the
// whole int64_t range whatever their sign, since the accessors carry int64_t.
int64_t TPropInfo::MinValue() const {
    if (Kind == TPropKind::Boolean) return 0;
    if (Kind == TPropKind::Enumeration) return 0;
    if (OrdUnsigned || OrdSize >= 8) return OrdSize >= 8 ? INT64_MIN : 0;
    return -(int64_t{1} << (OrdSize * 8 - 1));
}

// One byte gives 255 unsigned and 127 signed. An enumeration of three members gives 2, its last
// ordinal.
int64_t TPropInfo::MaxValue() const {
    if (Kind == TPropKind::Boolean) return 1;
    if (Kind == TPropKind::Enumeration) return Enum != nullptr ? Enum->Count() - 1 : 0;
    if (OrdSize >= 8) return INT64_MAX;
    if (OrdUnsigned) return (int64_t{1} << (OrdSize * 8)) - 1;
    return (int64_t{1} << (OrdSize * 8 - 1)) - 1;
}

// --- TClassInfo ----------------------------------------------------------------------------------------------------

TClassInfo::TClassInfo(std::string Name, std::string ParentName, TBuildProc Build, TFactory Factory,
                       TIsInstance IsInstance)
    : FName(Unqualified(std::move(Name))), FParentName(Unqualified(std::move(ParentName))), FBuild(Build),
      FFactory(Factory), FIsInstance(IsInstance) {}

const TClassInfo* TClassInfo::Parent() const {
    // A class naming itself as parent is treated as a root, which keeps walks up the chain from
    // looping on it.
    if (FParentName.empty() || SameIdent(FParentName, FName)) return nullptr;
    // Resolved by name on each call, so a parent may be registered after its descendants.
    return GetClass(FParentName);
}

bool TClassInfo::InheritsFrom(std::string_view AClassName) const {
    // The limit ends the walk if parent names form a cycle.
    int guard = 0;
    for (const TClassInfo* c = this; c != nullptr && guard < 256; c = c->Parent(), ++guard)
        if (SameIdent(c->FName, AClassName)) return true;
    return false;
}

TObject* TClassInfo::CreateInstance(TComponent* Owner) const {
    if (FFactory == nullptr) throw EClassNotFound("Class " + FName + " cannot be created");
    return FFactory(Owner);
}

// A repeated name overwrites the existing entry in place, keeping its position and address. A new
// one goes to the end of the deque, which leaves references to earlier entries valid.
TPropInfo& TClassInfo::AddProperty(TPropInfo Prop) {
    for (TPropInfo& p : FOwn)
        if (SameIdent(p.Name, Prop.Name)) {
            p = std::move(Prop);
            return p;
        }
    FOwn.push_back(std::move(Prop));
    return FOwn.back();
}

// The caller must hold the registry lock. FBuilding makes a nested call for the same class return
// at once instead of running the builder again.
void TClassInfo::Build() const {
    // Tables are built once, under the registry lock, the first time any lookup needs them (invariant 1).
    if (FBuilt || FBuilding) return;
    FBuilding = true;
    if (FBuild != nullptr) FBuild(const_cast<TClassInfo&>(*this));
    const TClassInfo* parent = Parent();
    // The inheritance test refuses a parent that descends from this class, so cyclic names cannot
    // feed a table into itself.
    if (parent != nullptr && !parent->InheritsFrom(FName)) {
        parent->Build();
        FAll = parent->FAll;
    }
    for (const TPropInfo& p : FOwn) {
        bool replaced = false;
        // With inherited Name, Width and own Width, Color, the result is Name, own Width, Color.
        for (const TPropInfo*& q : FAll)
            if (SameIdent(q->Name, p.Name)) {
                q = &p;
                replaced = true;
            }
        if (!replaced) FAll.push_back(&p);
    }
    FBuilding = false;
    FBuilt = true;
}

const std::vector<const TPropInfo*>& TClassInfo::Properties() const {
    if (!FBuilt) {
        std::lock_guard<std::recursive_mutex> lock(TheRegistry().Lock);
        Build();
    }
    return FAll;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view PropName) const {
    for (const TPropInfo* p : Properties())
        if (SameIdent(p->Name, PropName)) return p;
    return nullptr;
}

// --- Registry ------------------------------------------------------------------------------------------------------

void RegisterClass(TClassInfo* Info) {
    if (Info == nullptr) throw EInvalidArgument("RegisterClass needs a class");
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.Lock);
    // Order grows only when the map accepted the name, so both always list the same classes.
    if (r.Classes.emplace(Info->Name(), Info).second) r.Order.push_back(Info);
}

const TClassInfo* GetClass(std::string_view AClassName) {
    Registry& r = TheRegistry();
    auto it = r.Classes.find(AClassName);
    return it == r.Classes.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view AClassName) {
    const TClassInfo* c = GetClass(AClassName);
    if (c == nullptr) throw EClassNotFound("Class " + std::string(AClassName) + " not found");
    return *c;
}

const TClassInfo* GetClassInfo(const TObject* Obj) {
    if (Obj == nullptr) return nullptr;
    const TClassInfo* named = GetClass(Obj->ClassName());
    // A matching name is not enough: the object must also pass that class's own type test.
    if (named != nullptr && named->IsInstance(Obj)) return named;
    // A class that kept its parent's ClassName, or registered nothing: the deepest registered class it is.
    const TClassInfo* best = nullptr;
    // Starts below zero so that a root class, at depth 0, can still be chosen.
    int bestDepth = -1;
    for (const TClassInfo* c : TheRegistry().Order) {
        if (!c->IsInstance(Obj)) continue;
        int depth = 0;
        // Depth counts registered ancestors, so a class with a registered parent and grandparent
        // scores 2.
        for (const TClassInfo* p = c->Parent(); p != nullptr && depth < 256; p = p->Parent())
            ++depth;
        // Strictly greater, so among equally deep classes the one registered first wins.
        if (depth > bestDepth) {
            best = c;
            bestDepth = depth;
        }
    }
    // With no match by type, the class found by name is still returned, which covers one
    // registered without an instance test.
    return best != nullptr ? best : named;
}

const TPropInfo* GetPropInfo(const TObject* Obj, std::string_view PropName) {
    const TClassInfo* c = GetClassInfo(Obj);
    return c != nullptr ? c->FindProperty(PropName) : nullptr;
}

} // namespace host
