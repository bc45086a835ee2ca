// What packages register: palette pages, component editors, property editors and property categories, each entry
// tagged with the package that made it (invariant 1).
#include <algorithm>
#include <tuple>

#include "host/DesignIntf.h"
#include "host/designintf/Registry_p.h"

namespace host {

namespace {
// Keeps what the program and its design packages register, and answers the designer's questions
// from it. Each record carries the tag that was current when it was made; the package loader sets
// that tag around a package's entry, and UnregisterPackage later removes the records by it. Editor
// lookups measure how many inheritance steps separate an object's class from the registered one:
// the nearest registration wins, and the later one wins a tie, so the order of the lists matters.
// When no registration fits, the default component editor or a standard property editor is made
// instead.
struct TPaletteRegistration {
    int Tag;
    std::string Page, ClassName;
};
// Factory may lead into a package's library, so a package's records have to be dropped before that
// library is closed; the package's destructor works in that order.
struct TComponentEditorRegistration {
    int Tag;
    std::string ClassName;
    TComponentEditorFactory Factory;
};
// An empty ClassName fits any class and an empty PropertyName any property. Type must always fit.
struct TPropertyEditorRegistration {
    int Tag;
    TPropertyType Type;
    std::string ClassName, PropertyName;
    TPropertyEditorFactory Factory;
};
// Properties holds the names as they were given; they are compared without regard to case when
// looked up.
struct TCategoryRegistration {
    int Tag;
    std::string Category, ClassName;
    std::vector<std::string> Properties;
};

// LastTag only goes up and the first package gets 1, so a tag is not handed out twice and 0 stays
// with the program.
struct TRegistry {
    int CurrentTag = 0;
    int LastTag = 0;
    std::vector<TPaletteRegistration> Palette;
    std::vector<TComponentEditorRegistration> ComponentEditors;
    std::vector<TPropertyEditorRegistration> PropertyEditors;
    std::vector<TCategoryRegistration> Categories;
};
TRegistry& Registry() {
    // Built on first use, so a registration made from a static initialiser in another source file
    // finds the lists ready.
    static TRegistry R;
    return R;
}

// What is the calling function's name and is used only to start the error message.
const TClassInfo& RegisteredClass(const std::string& ClassName, const char* What) {
    const TClassInfo* Info = GetClass(ClassName);
    if (Info == nullptr) throw EDesignError(std::string(What) + ": class " + ClassName + " is not registered");
    return *Info;
}

// Steps from Info up to AncestorName; -1 when Info does not derive from it.
int Distance(const TClassInfo* Info, const std::string& AncestorName) {
    // A null Info skips the loop and gives -1, so callers may pass the result of a failed class
    // lookup. The class itself is 0 steps away, its parent 1, its grandparent 2.
    for (int D = 0; Info != nullptr; ++D, Info = Info->Parent())
        if (SameText(Info->Name(), AncestorName)) return D;
    return -1;
}

// Steps from the class a component reference names up to AncestorName; -1 when it does not derive from it. A
// class the streams do not know matches only itself.
int ReferenceDistance(const TPropInfo& Prop, const std::string& AncestorName) {
    if (const TClassInfo* Info = GetClass(Prop.ComponentClass)) return Distance(Info, AncestorName);
    return SameText(Prop.ComponentClass, AncestorName) ? 0 : -1;
}

// How closely a registration's type fits the property: -1 not at all, else the steps between the classes (0 for
// types that name no class).
int TypeDistance(const TPropertyType& Type, const TPropInfo& Prop, TPersistent* Instance) {
    // The kinds must agree before any class is looked at. A type without a class name then fits
    // every property of its kind at distance 0.
    if (Type.Kind != Prop.Kind) return -1;
    if (Type.ClassName.empty()) return 0;
    if (Prop.Kind == TPropKind::Component)
        return Prop.ComponentClass.empty() ? 0 : ReferenceDistance(Prop, Type.ClassName);
    if (Prop.Kind != TPropKind::Object) return 0;
    // An object property is judged by the value the instance holds now, not by a declared class.
    // While that value is null, a registration that names a class does not fit.
    TObject* Value = Prop.GetObject ? Prop.GetObject(Instance) : nullptr;
    const TClassInfo* Info = Value != nullptr ? GetClassInfo(Value) : nullptr;
    if (Info != nullptr) return Distance(Info, Type.ClassName);
    // An object without class information has no ancestors to walk, so only its exact class name
    // can match.
    return Value != nullptr && SameText(Value->ClassName(), Type.ClassName) ? 0 : -1;
}

// The type an editor is made with: a component reference's own class, so that its value list and checks take
// exactly the components the property accepts.
TPropertyType EditorType(const TPropertyType& Registered, const TPropInfo& Prop) {
    // An editor registered for all TComponent references, used on a property that accepts one
    // narrower class, gets the narrower class; otherwise its list would offer components the
    // property does not take.
    if (Prop.Kind != TPropKind::Component || Prop.ComponentClass.empty()) return Registered;
    return TPropertyType::Component(Prop.ComponentClass);
}

std::unique_ptr<TPropertyEditor> StandardEditor(IDesigner* D, const std::vector<TPersistent*>& C,
                                                const TPropInfo* P) {
    switch (P->Kind) {
    case TPropKind::Integer:
        // Colours are integers too and are told apart by the address of their identifier map, so a
        // property with a different map gets the plain integer editor.
        if (P->Idents == &ColorIdents()) return std::make_unique<TColorProperty>(D, C, P, TPropertyType::Integer());
        return std::make_unique<TIntegerProperty>(D, C, P, TPropertyType::Integer());
    case TPropKind::Set:
        return std::make_unique<TSetProperty>(D, C, P, TPropertyType{P->Kind, ""});
    case TPropKind::Float:
        return std::make_unique<TFloatProperty>(D, C, P, TPropertyType{P->Kind, ""});
    case TPropKind::Method:
        return std::make_unique<TMethodProperty>(D, C, P, TPropertyType{P->Kind, ""});
    case TPropKind::String:
        return std::make_unique<TStringProperty>(D, C, P, TPropertyType::String());
    case TPropKind::Enumeration:
    case TPropKind::Boolean:
        return std::make_unique<TEnumProperty>(D, C, P, TPropertyType{P->Kind, ""});
    case TPropKind::Object:
        return std::make_unique<TClassProperty>(D, C, P, TPropertyType{P->Kind, ""});
    case TPropKind::Component:
        return std::make_unique<TComponentProperty>(D, C, P,
                                                    EditorType(TPropertyType::Component("TComponent"), *P));
    // A kind without an editor of its own gets the read-only base editor, so it still has a row.
    default:
        return std::make_unique<TPropertyEditor>(D, C, P, TPropertyType{P->Kind, ""});
    }
}
} // namespace

namespace detail {
int CurrentPackageTag() { return Registry().CurrentTag; }
// Whoever changes the tag must put the old one back, also when an error is raised; otherwise later
// registrations are charged to the wrong package and vanish with it.
void SetCurrentPackageTag(int Tag) { Registry().CurrentTag = Tag; }
int NewPackageTag() { return ++Registry().LastTag; }
void UnregisterPackage(int Tag) {
    TRegistry& R = Registry();
    auto Drop = [Tag](auto& List) {
        // remove_if keeps the remaining records in order, which the lookups rely on to let the
        // later of two equal registrations win. Once a package's records are gone, an earlier one
        // they had overridden applies again.
        List.erase(std::remove_if(List.begin(), List.end(), [Tag](const auto& E) { return E.Tag == Tag; }),
                   List.end());
    };
    Drop(R.Palette);
    Drop(R.ComponentEditors);
    Drop(R.PropertyEditors);
    Drop(R.Categories);
}
} // namespace detail

void RegisterComponents(const std::string& Page, const std::vector<std::string>& ClassNames) {
    if (Page.empty()) throw EDesignError("RegisterComponents: the palette page needs a name");
    // All names are checked before the first is stored, so one bad class leaves the palette as it
    // was instead of half filled.
    for (const std::string& Name : ClassNames) {
        const TClassInfo& Info = RegisteredClass(Name, "RegisterComponents");
        if (!Info.CanCreate())
            throw EDesignError("RegisterComponents: " + Name + " is a class the designer cannot create");
    }
    // Stores the name as the class itself spells it, not as the caller typed it. The second lookup
    // needs no message text, as the first loop has already found every class.
    for (const std::string& Name : ClassNames)
        Registry().Palette.push_back({Registry().CurrentTag, Page, RegisteredClass(Name, "").Name()});
}

void RegisterComponentEditor(const std::string& ComponentClass, TComponentEditorFactory Factory) {
    RegisteredClass(ComponentClass, "RegisterComponentEditor");
    if (!Factory) throw EDesignError("RegisterComponentEditor: no editor given for " + ComponentClass);
    // The tag is read at this moment, so the record belongs to whichever package's entry is
    // running, or to the program when none is.
    Registry().ComponentEditors.push_back({Registry().CurrentTag, ComponentClass, std::move(Factory)});
}

void RegisterPropertyEditor(const TPropertyType& PropertyType, const std::string& ComponentClass,
                            const std::string& PropertyName, TPropertyEditorFactory Factory) {
    if (!ComponentClass.empty()) {
        const TClassInfo& Info = RegisteredClass(ComponentClass, "RegisterPropertyEditor");
        // A property name can be checked only against a known class. Given without a class it is
        // accepted as it stands and later matches that name on any object.
        if (!PropertyName.empty() && Info.FindProperty(PropertyName) == nullptr)
            throw EDesignError("RegisterPropertyEditor: " + ComponentClass + " has no published property " +
                               PropertyName);
    }
    if (!Factory) throw EDesignError("RegisterPropertyEditor: no editor given for " + PropertyName);
    Registry().PropertyEditors.push_back(
        {Registry().CurrentTag, PropertyType, ComponentClass, PropertyName, std::move(Factory)});
}

void RegisterPropertiesInCategory(const std::string& Category, const std::string& ComponentClass,
                                  const std::vector<std::string>& PropertyNames) {
    RegisteredClass(ComponentClass, "RegisterPropertiesInCategory");
    if (Category.empty()) throw EDesignError("RegisterPropertiesInCategory: the category needs a name");
    // A name the class does not publish is kept: it simply never matches (categories name properties loosely).
    Registry().Categories.push_back({Registry().CurrentTag, Category, ComponentClass, PropertyNames});
}

std::vector<std::string> GetPalettePages() {
    std::vector<std::string> Pages;
    // Pages appear in the order of their first registration. Page names are compared exactly, so
    // two that differ only in case are two pages.
    for (const auto& E : Registry().Palette)
        if (std::find(Pages.begin(), Pages.end(), E.Page) == Pages.end()) Pages.push_back(E.Page);
    return Pages;
}

std::vector<std::string> GetPaletteClasses(const std::string& Page) {
    std::vector<std::string> Classes;
    for (const auto& E : Registry().Palette)
        if (E.Page == Page) Classes.push_back(E.ClassName);
    return Classes;
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer) {
    if (Component == nullptr) throw EDesignError("GetComponentEditor needs a component");
    const TClassInfo* Info = GetClassInfo(Component);
    const TComponentEditorRegistration* Best = nullptr;
    int BestDistance = -1;
    for (const auto& E : Registry().ComponentEditors) {
        const int D = Distance(Info, E.ClassName);
        // Accepting an equal distance lets a later registration replace an earlier one. An editor
        // registered one step up beats one registered two steps up, whichever came first.
        if (D >= 0 && (Best == nullptr || D <= BestDistance)) {
            Best = &E;
            BestDistance = D;
        }
    }
    if (Best != nullptr) return Best->Factory(Component, Designer);
    return std::make_unique<TDefaultEditor>(Component, Designer);
}

std::unique_ptr<TPropertyEditor> GetPropertyEditor(IDesigner* Designer, const std::vector<TPersistent*>& Components,
                                                   const std::string& PropertyName) {
    if (Components.empty() || Components.front() == nullptr)
        throw EDesignError("GetPropertyEditor needs at least one object");
    TPersistent* First = Components.front();
    const TPropInfo* Prop = GetPropInfo(First, PropertyName);
    if (Prop == nullptr)
        throw EDesignError(std::string(First->ClassName()) + " has no published property " + PropertyName);
    // Every object is checked up front, because the editor will read and write the property
    // through all of them.
    for (TPersistent* P : Components)
        if (P == nullptr || GetPropInfo(P, PropertyName) == nullptr)
            throw EDesignError("Not every selected object has the property " + PropertyName);
    // The first object alone decides which registration wins; the others only have to publish the
    // property.
    const TClassInfo* Info = GetClassInfo(First);
    // A registration for the property's name beats one for any property, then the closer component class wins,
    // then the closer property type; among equals the later registration.
    const TPropertyEditorRegistration* Best = nullptr;
    std::tuple<int, int, int> BestScore{-1, 0, 0};
    for (const auto& E : Registry().PropertyEditors) {
        const int TypeSteps = TypeDistance(E.Type, *Prop, First);
        if (TypeSteps < 0) continue;
        if (!E.PropertyName.empty() && !SameText(E.PropertyName, Prop->Name)) continue;
        // The value, 1048576, is far beyond any real inheritance depth, so it always ranks behind
        // a true distance.
        int ClassSteps = 1 << 20; // a registration for any class comes after every class-bound one
        if (!E.ClassName.empty()) {
            ClassSteps = Distance(Info, E.ClassName);
            if (ClassSteps < 0) continue;
        }
        // Steps are negated so that fewer steps score higher, and the tuple compares left to
        // right. A named property on any class scores {1, -1048576, 0} and beats {0, 0, 0}, an
        // unnamed registration on the exact class: the name outweighs every class distance.
        const std::tuple<int, int, int> Score{E.PropertyName.empty() ? 0 : 1, -ClassSteps, -TypeSteps};
        if (Best == nullptr || Score >= BestScore) {
            Best = &E;
            BestScore = Score;
        }
    }
    if (Best != nullptr) return Best->Factory(Designer, Components, Prop, EditorType(Best->Type, *Prop));
    return StandardEditor(Designer, Components, Prop);
}

std::vector<std::string> GetPropertyCategories(const TPersistent* Instance, const std::string& PropertyName) {
    std::vector<std::string> Result;
    const TClassInfo* Info = Instance != nullptr ? GetClassInfo(Instance) : nullptr;
    for (const auto& E : Registry().Categories) {
        // Categories are inherited: one registered for an ancestor applies here as well. A null
        // instance has no class information, fails this test for every record and gets an empty
        // list.
        if (Distance(Info, E.ClassName) < 0) continue;
        const bool Listed = std::any_of(E.Properties.begin(), E.Properties.end(),
                                        [&](const std::string& P) { return SameText(P, PropertyName); });
        if (Listed && std::find(Result.begin(), Result.end(), E.Category) == Result.end())
            Result.push_back(E.Category);
    }
    return Result;
}

// Looks only at records made for this very class, without its ancestors, unlike
// GetPropertyCategories. A property listed by two records comes back twice.
std::vector<std::string> GetCategoryProperties(const std::string& ComponentClass, const std::string& Category) {
    std::vector<std::string> Result;
    for (const auto& E : Registry().Categories)
        if (SameText(E.ClassName, ComponentClass) && E.Category == Category)
            Result.insert(Result.end(), E.Properties.begin(), E.Properties.end());
    return Result;
}

// Also limited to the named class itself. Each category is given once, in the order of first
// registration.
std::vector<std::string> GetCategories(const std::string& ComponentClass) {
    std::vector<std::string> Result;
    for (const auto& E : Registry().Categories)
        if (SameText(E.ClassName, ComponentClass) &&
            std::find(Result.begin(), Result.end(), E.Category) == Result.end())
            Result.push_back(E.Category);
    return Result;
}

} // namespace host
