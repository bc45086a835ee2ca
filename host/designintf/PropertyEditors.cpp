// The standard property editors: values as text, value lists, sub-properties, the inspector's default drawing.
// Sets and colours have files of their own (SetProperty.cpp, ColorProperty.cpp).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/DesignIntf.h"

namespace host {

// Implements the inspector's editors for one property over a selection of objects: the value
// becomes text for display, typed text is parsed and checked, and the result goes to every
// selected object. Single-value reads take the first object as the model, and AllEqual decides
// whether that value may stand for the whole selection. A SetValue override turns its text into a
// value and hands it to a typed setter, which writes through SetEach and then notifies the
// designer. The constructor refuses a null property or an empty selection, so the other methods
// use FProp and FComponents[0] without checking.
TPropertyEditor::TPropertyEditor(IDesigner* Designer, std::vector<TPersistent*> Components, const TPropInfo* Prop,
                                 TPropertyType PropType)
    : FDesigner(Designer), FComponents(std::move(Components)), FProp(Prop), FPropType(std::move(PropType)) {
    if (FProp == nullptr || FComponents.empty()) throw EDesignError("A property editor needs a property and objects");
}

// The base editor is a read-only fallback: it shows a placeholder, and its SetValue refuses any
// text. Editors that accept input replace both this set and SetValue.
TPropertyAttributes TPropertyEditor::GetAttributes() { return {paMultiSelect, paReadOnly}; }
std::string TPropertyEditor::GetValue() { return "(unknown)"; }
void TPropertyEditor::SetValue(const std::string&) {
    throw EPropertyError("Property " + GetName() + " cannot be set from the inspector");
}
void TPropertyEditor::GetValues(const TGetStrProc&) {}
void TPropertyEditor::GetProperties(const TGetPropProc&) {}
void TPropertyEditor::Edit() {}

std::vector<std::string> TPropertyEditor::GetCategories() { return GetPropertyCategories(FComponents[0], FProp->Name); }

void TPropertyEditor::RaiseInvalidValue(const std::string& Value) const {
    throw EPropertyError("Invalid property value '" + Value + "' for " + GetName());
}

// A single object always agrees with itself. For a larger selection only strings are compared
// here; other kinds count as different, so the inspector shows a blank rather than the first
// object's value as if it were common to all.
bool TPropertyEditor::AllEqual() {
    if (FComponents.size() < 2) return true;
    if (FProp->Kind == TPropKind::String) {
        const std::string V = FProp->GetStr(FComponents[0]);
        return std::all_of(FComponents.begin(), FComponents.end(), [&](TPersistent* P) { return FProp->GetStr(P) == V; });
    }
    return false;
}

// An empty result can mean that the selected objects differ, not only that the value itself is
// empty.
std::string TPropertyEditor::GetVisualValue() { return AllEqual() ? GetValue() : std::string(); }

TPersistent* TPropertyEditor::GetComponent(int Index) const {
    if (Index < 0 || Index >= PropCount())
        throw EDesignError("Property editor object index out of bounds (" + std::to_string(Index) + ")");
    return FComponents[static_cast<size_t>(Index)];
}

// Collects what GetValues reports and sorts it only when the attributes ask for it. The sort is
// stable, so names that compare equal keep the order in which the editor gave them.
std::vector<std::string> TPropertyEditor::ValueList() {
    std::vector<std::string> List;
    GetValues([&](const std::string& S) { List.push_back(S); });
    if (GetAttributes().Contains(paSortList))
        std::stable_sort(List.begin(), List.end(),
                         [](const std::string& A, const std::string& B) { return AnsiCompareText(A, B) < 0; });
    return List;
}

int64_t TPropertyEditor::GetOrdValue() const { return FProp->GetOrd(FComponents[0]); }
std::string TPropertyEditor::GetStrValue() const { return FProp->GetStr(FComponents[0]); }
double TPropertyEditor::GetFloatValue() const { return FProp->GetFloat(FComponents[0]); }
// A property without an object getter reads as null, so callers must handle null in any case.
TObject* TPropertyEditor::GetObjectValue() const {
    return FProp->GetObject ? FProp->GetObject(FComponents[0]) : nullptr;
}

// Multi-selection writes: every object or, when one refuses, the ones written before get their old value back.
namespace {
// New gives each object's new value from its old one.
template <typename TGet, typename TSet, typename TNew>
void SetEach(const std::vector<TPersistent*>& Objects, TGet Get, TSet Set, TNew New) {
    // Every old value is read before the first write, so a getter that throws leaves all objects
    // untouched and the rollback has a complete set to draw on.
    std::vector<decltype(Get(Objects[0]))> Old;
    for (TPersistent* P : Objects) Old.push_back(Get(P));
    size_t Done = 0;
    try {
        // Done counts finished writes and moves on only after Set returns. With three objects and
        // a refusal by the second, Done is 1: the first is restored and the third was never
        // written.
        for (; Done < Objects.size(); ++Done) Set(Objects[Done], New(Old[Done]));
    } catch (...) {
        // The object whose setter threw is not part of the rollback; it stays as its own setter
        // left it.
        for (size_t I = 0; I < Done; ++I) {
            try {
                Set(Objects[I], Old[I]);
            } catch (...) {
                // the first error is the one reported
            }
        }
        // Rethrowing keeps the caller from reaching Modified(), so a refused edit is not reported
        // to the designer as a change.
        throw;
    }
}

template <typename TGet, typename TSet, typename V>
void SetAll(const std::vector<TPersistent*>& Objects, TGet Get, TSet Set, const V& Value) {
    // The old value is ignored, since every object gets the same new one. Capturing Value by
    // reference is enough because SetEach finishes before this call returns.
    SetEach(Objects, Get, Set, [&Value](const auto&) { return Value; });
}
} // namespace

// A property without a setter is refused before any object is read. Modified() comes last, so the
// designer hears once per edit, not once per object, and only after all writes succeeded.
void TPropertyEditor::SetOrdValue(int64_t Value) {
    if (!FProp->SetOrd) throw EPropertyError("Property " + FProp->Name + " is read-only");
    SetAll(FComponents, [&](TPersistent* P) { return FProp->GetOrd(P); },
           [&](TPersistent* P, int64_t V) { FProp->SetOrd(P, V); }, Value);
    Modified();
}

// Unlike SetOrdValue, each object's new value is worked out from its own old one, so objects that
// differ can keep their differences. Set elements use this to change one bit and leave the others.
void TPropertyEditor::SetOrdValues(const std::function<int64_t(int64_t Old)>& New) {
    if (!FProp->SetOrd) throw EPropertyError("Property " + FProp->Name + " is read-only");
    SetEach(FComponents, [&](TPersistent* P) { return FProp->GetOrd(P); },
            [&](TPersistent* P, int64_t V) { FProp->SetOrd(P, V); }, New);
    Modified();
}

void TPropertyEditor::SetFloatValue(double Value) {
    if (!FProp->SetFloat) throw EPropertyError("Property " + FProp->Name + " is read-only");
    SetAll(FComponents, [&](TPersistent* P) { return FProp->GetFloat(P); },
           [&](TPersistent* P, double V) { FProp->SetFloat(P, V); }, Value);
    Modified();
}

void TPropertyEditor::SetStrValue(const std::string& Value) {
    if (!FProp->SetStr) throw EPropertyError("Property " + FProp->Name + " is read-only");
    SetAll(FComponents, [&](TPersistent* P) { return FProp->GetStr(P); },
           [&](TPersistent* P, const std::string& V) { FProp->SetStr(P, V); }, Value);
    Modified();
}

void TPropertyEditor::SetObjectValue(TObject* Value) {
    if (!FProp->SetObject) throw EPropertyError("Property " + FProp->Name + " is read-only");
    SetAll(FComponents, [&](TPersistent* P) { return FProp->GetObject(P); },
           [&](TPersistent* P, TObject* V) { FProp->SetObject(P, V); }, Value);
    Modified();
}

// The designer is optional: without one the values are still written and nobody is notified.
void TPropertyEditor::Modified() {
    if (FDesigner != nullptr) FDesigner->Modified();
}

// Compares raw ordinals rather than their text, so it does not depend on how an editor names the
// values.
bool TOrdinalProperty::AllEqual() {
    const int64_t V = GetOrdValue();
    return std::all_of(FComponents.begin(), FComponents.end(), [&](TPersistent* P) { return FProp->GetOrd(P) == V; });
}

TPropertyAttributes TIntegerProperty::GetAttributes() {
    TPropertyAttributes A{paMultiSelect, paRevertable};
    // Only a property with named constants offers a drop-down; a plain integer has nothing to
    // list.
    if (FProp->Idents != nullptr) A.Include(paValueList);
    return A;
}

// Prefers the constant's name and falls back to the decimal number when the map is absent or has
// no name for the value.
std::string TIntegerProperty::GetValue() {
    const int64_t V = GetOrdValue();
    std::string Ident;
    if (FProp->Idents != nullptr && FProp->Idents->ToIdent(V, Ident)) return Ident;
    return IntToStr(V);
}

void TIntegerProperty::GetValues(const TGetStrProc& Proc) {
    if (FProp->Idents != nullptr)
        for (const TIdentMapEntry& E : FProp->Idents->Entries()) Proc(E.Name);
}

void TIntegerProperty::SetValue(const std::string& Value) {
    int64_t V = 0;
    // A constant's name is tried first, then a plain number, so both forms are accepted where a
    // map exists. Only the conversion error is translated, giving the user a message that names
    // the property.
    if (FProp->Idents == nullptr || !FProp->Idents->ToInt(Trim(Value), V)) try {
            V = StrToInt(Trim(Value));
        } catch (const EConvertError&) {
            throw EPropertyError("'" + Value + "' is not a valid integer value for " + FProp->Name);
        }
    // Named constants pass through the same range check as typed numbers, and both limits are
    // themselves allowed. The check precedes the write, so an out-of-range value reaches no
    // object.
    if (V < FProp->MinValue() || V > FProp->MaxValue())
        throw EPropertyError("Value must be between " + IntToStr(FProp->MinValue()) + " and " +
                             IntToStr(FProp->MaxValue()));
    SetOrdValue(V);
}

TPropertyAttributes TFloatProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

std::string TFloatProperty::GetValue() {
    char Buffer[32];
    // Fifteen significant digits keep a value such as 0.1 readable, where seventeen would give
    // 0.10000000000000001. The longest result, with sign, point and a three-digit exponent, is 22
    // characters and fits the buffer.
    std::snprintf(Buffer, sizeof Buffer, "%.15g", GetFloatValue());
    return Buffer;
}

void TFloatProperty::SetValue(const std::string& Value) {
    const std::string S = Trim(Value);
    char* End = nullptr;
    // strtod reports overflow only through errno and does not clear it on success, so a stale
    // ERANGE would make a good number look bad.
    errno = 0;
    const double V = S.empty() ? 0.0 : std::strtod(S.c_str(), &End);
    // The whole text must be consumed: for "1.5x" End stops at the x and the text is refused.
    // "1e999" fails by ERANGE, while "inf" and "nan", which strtod accepts, fail the finite test.
    // Empty text is tested first because End is still null then.
    if (S.empty() || End != S.c_str() + S.size() || errno == ERANGE || !std::isfinite(V))
        throw EPropertyError("'" + Value + "' is not a valid floating point value for " + FProp->Name);
    SetFloatValue(V);
}

bool TFloatProperty::AllEqual() {
    const double V = GetFloatValue();
    // The comparison is exact, so two values that print alike at fifteen digits can still count as
    // different and show a blank.
    return std::all_of(FComponents.begin(), FComponents.end(), [&](TPersistent* P) { return FProp->GetFloat(P) == V; });
}

TPropertyAttributes TMethodProperty::GetAttributes() { return {paMultiSelect, paReadOnly}; }

TPropertyAttributes TStringProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
std::string TStringProperty::GetValue() { return GetStrValue(); }
void TStringProperty::SetValue(const std::string& Value) { SetStrValue(Value); }

TPropertyAttributes TClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }
std::string TClassProperty::GetValue() {
    TObject* Value = GetObjectValue();
    // The type's class name comes first, then the class of the first object's current value, and
    // "TObject" only when neither is known.
    const std::string Name = !FPropType.ClassName.empty() ? FPropType.ClassName
                             : Value != nullptr           ? std::string(Value->ClassName())
                                                          : std::string("TObject");
    return "(" + Name + ")";
}

// One row per property every selected object's sub-object publishes, made by the registry so that registered
// editors apply to sub-objects too (a title's Caption gets the string editor).
void TClassProperty::GetProperties(const TGetPropProc& Proc) {
    if (!FProp->GetObject) return;
    std::vector<TPersistent*> Objects;
    for (TPersistent* P : FComponents) {
        auto* Object = dynamic_cast<TPersistent*>(FProp->GetObject(P));
        // One selected object without a usable sub-object means no sub-rows at all, since an edit
        // could not be applied to the whole selection.
        if (Object == nullptr) return;
        Objects.push_back(Object);
    }
    const TClassInfo* Info = GetClassInfo(Objects[0]);
    if (Info == nullptr) return;
    for (const TPropInfo* Sub : Info->Properties()) {
        if (Sub->Kind == TPropKind::Method) continue;
        // The first sub-object supplies the candidate rows and the others can only strike them
        // out. Checking here matters because GetPropertyEditor raises an error when any object
        // lacks the property.
        const bool Shared = std::all_of(Objects.begin(), Objects.end(),
                                        [&](TPersistent* O) { return host::GetPropInfo(O, Sub->Name) != nullptr; });
        if (Shared) Proc(GetPropertyEditor(FDesigner, Objects, Sub->Name));
    }
}

TPropertyAttributes TComponentProperty::GetAttributes() {
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TComponentProperty::GetValue() {
    auto* C = dynamic_cast<TComponent*>(GetObjectValue());
    if (C == nullptr) return "";
    // With a designer present the name is the designer's to give, and SetValue looks names up
    // through the same designer.
    return FDesigner != nullptr ? FDesigner->GetComponentName(C) : C->GetName();
}

void TComponentProperty::SetValue(const std::string& Value) {
    const std::string Name = Trim(Value);
    TComponent* C = nullptr;
    // Blank text clears the reference, as C stays null. Any other text must name a component the
    // designer finds, so without a designer every name is refused.
    if (!Name.empty()) {
        C = FDesigner != nullptr ? FDesigner->GetComponent(Name) : nullptr;
        const TClassInfo* Info = C != nullptr ? GetClassInfo(C) : nullptr;
        // The class is checked as well as the name, because a name can be typed by hand and need
        // not come from the filtered list that GetValues offers.
        if (C == nullptr || Info == nullptr || !Info->InheritsFrom(FPropType.ClassName))
            throw EPropertyError("Invalid property value: no " + FPropType.ClassName + " named " + Name);
    }
    SetObjectValue(C);
}

void TComponentProperty::GetValues(const TGetStrProc& Proc) {
    if (FDesigner != nullptr) FDesigner->GetComponentNames(FPropType.ClassName, Proc);
}

TPropertyAttributes TEnumProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

std::string TEnumProperty::GetValue() {
    const int64_t V = GetOrdValue();
    // Any nonzero ordinal reads as True, whereas SetValue writes exactly 1 or 0.
    if (FProp->Kind == TPropKind::Boolean) return V != 0 ? "True" : "False";
    return FProp->Enum != nullptr ? FProp->Enum->Name(V) : IntToStr(V);
}

// Each recognised text returns from its branch, so reaching the end means nothing matched. An
// enumeration property without type information shows its number but accepts no text.
void TEnumProperty::SetValue(const std::string& Value) {
    const std::string S = Trim(Value);
    if (FProp->Kind == TPropKind::Boolean) {
        if (SameText(S, "True")) return SetOrdValue(1);
        if (SameText(S, "False")) return SetOrdValue(0);
    } else if (FProp->Enum != nullptr && FProp->Enum->ValueOf(S) >= 0) {
        return SetOrdValue(FProp->Enum->ValueOf(S));
    }
    RaiseInvalidValue(Value);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
    if (FProp->Kind == TPropKind::Boolean) {
        Proc("False");
        Proc("True");
    } else if (FProp->Enum != nullptr) {
        for (int I = 0; I < FProp->Enum->Count(); ++I) Proc(FProp->Enum->Name(I));
    }
}

// The selected flag is left unnamed because the default drawing looks the same either way. The
// text starts one unit in from the left and top edges of the cell.
void DefaultPropertyListDrawValue(const std::string& Value, TCanvas* ACanvas, const TRect& ARect, bool) {
    if (ACanvas == nullptr) return;
    ACanvas->TextRect(ARect, ARect.Left + 1, ARect.Top + 1, Value);
}

void DefaultPropertyDrawName(TPropertyEditor* Prop, TCanvas* ACanvas, const TRect& ARect) {
    if (Prop == nullptr || ACanvas == nullptr) return;
    ACanvas->TextRect(ARect, ARect.Left + 2, ARect.Top + 1, Prop->GetName());
}

void DefaultPropertyDrawValue(TPropertyEditor* Prop, TCanvas* ACanvas, const TRect& ARect) {
    if (Prop == nullptr || ACanvas == nullptr) return;
    ACanvas->TextRect(ARect, ARect.Left + 1, ARect.Top + 1, Prop->GetVisualValue());
}

void PropertyDrawValueAsListItem(TPropertyEditor* Prop, ICustomPropertyListDrawing* Drawing, TCanvas* ACanvas,
                                 const TRect& ARect, bool ASelected) {
    if (Prop == nullptr) return;
    const std::string Value = Prop->GetVisualValue();
    // An empty value, including the blank of a differing selection, goes to the default drawing,
    // so a custom drawer is called only with text to show.
    if (!Value.empty() && Drawing != nullptr) Drawing->ListDrawValue(Value, ACanvas, ARect, ASelected);
    else DefaultPropertyDrawValue(Prop, ACanvas, ARect);
}

} // namespace host
