// Set properties: the whole set as "[a,b]" text, and each element as a True/False sub-row.
#include <sstream>

#include "host/DesignIntf.h"

namespace host {

namespace {
// Set bits are raw 64-bit values; element I is bit I.
constexpr int64_t Bit(int Element) { return int64_t{1} << Element; }

int ElementCount(const TPropInfo* Prop) {
    // The set is held in 64 bits, so elements past the 64th are left out and Bit is not asked to
    // shift beyond the word. Without an enumeration the count is 0: the set reads "[]" and has no
    // sub-rows.
    return Prop->Enum != nullptr ? std::min(Prop->Enum->Count(), 64) : 0;
}
} // namespace

TPropertyAttributes TSetProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paRevertable}; }

// With elements a, b and c, the bits 5 (1 + 4) give "[a,c]". A size above 1 means a name already
// follows the bracket, so a comma is due.
std::string TSetProperty::GetValue() {
    const int64_t Bits = GetOrdValue();
    std::string Text = "[";
    for (int I = 0; I < ElementCount(FProp); ++I)
        if (Bits & Bit(I)) {
            if (Text.size() > 1) Text += ",";
            Text += FProp->Enum->Name(I);
        }
    return Text + "]";
}

// Every element named must be one of the set's; a misspelt one refuses the whole text.
void TSetProperty::SetValue(const std::string& Value) {
    if (FProp->Enum == nullptr) RaiseInvalidValue(Value);
    std::string Text = Trim(Value);
    // The brackets are optional, but an opening one must be closed: "a,b" and "[a,b]" mean the
    // same, while "[a" is refused.
    if (!Text.empty() && Text.front() == '[') {
        if (Text.size() < 2 || Text.back() != ']') RaiseInvalidValue(Value);
        Text = Text.substr(1, Text.size() - 2);
    }
    int64_t Bits = 0;
    // Blank text and "[]" both skip the parsing and clear the set.
    if (!Trim(Text).empty()) {
        std::istringstream In(Text);
        std::string Name;
        while (std::getline(In, Name, ',')) {
            const int Element = FProp->Enum->ValueOf(Trim(Name));
            if (Element < 0 || Element >= ElementCount(FProp))
                throw EPropertyError("'" + Trim(Name) + "' is not an element of " + GetName() + " (" +
                                     FProp->Enum->TypeName() + ")");
            // For "[a, c]" the names give 1 and 4, so Bits ends as 5. A repeated name sets the
            // same bit again and changes nothing.
            Bits |= Bit(Element);
        }
        // getline gives no empty last piece, so the loop alone would accept "a," as if it were
        // "a".
        if (Text.back() == ',') RaiseInvalidValue(Value);
    }
    // Written only after the whole text has parsed, so a bad name changes no object.
    SetOrdValue(Bits);
}

void TSetProperty::GetProperties(const TGetPropProc& Proc) {
    for (int I = 0; I < ElementCount(FProp); ++I)
        Proc(std::make_unique<TSetElementProperty>(FDesigner, FComponents, FProp, FPropType, I));
}

TSetElementProperty::TSetElementProperty(IDesigner* Designer, std::vector<TPersistent*> Components,
                                         const TPropInfo* Prop, TPropertyType PropType, int Element)
    : TPropertyEditor(Designer, std::move(Components), Prop, std::move(PropType)), FElement(Element) {
    // The range check also guarantees an enumeration, since the count is 0 without one; GetName
    // relies on that.
    if (Element < 0 || Element >= ElementCount(Prop))
        throw EDesignError("Property " + Prop->Name + " has no set element " + std::to_string(Element));
}

TPropertyAttributes TSetElementProperty::GetAttributes() {
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TSetElementProperty::GetName() const { return FProp->Enum->Name(FElement); }

bool TSetElementProperty::Holds(const TPersistent* P) const { return (FProp->GetOrd(P) & Bit(FElement)) != 0; }

std::string TSetElementProperty::GetValue() { return Holds(FComponents[0]) ? "True" : "False"; }

void TSetElementProperty::SetValue(const std::string& Value) {
    const std::string S = Trim(Value);
    bool Include = false;
    if (SameText(S, "True")) Include = true;
    else if (!SameText(S, "False")) RaiseInvalidValue(Value);
    const int64_t Mask = Bit(FElement);
    // Only this element's bit changes in each object. From 5, including element 1 gives 5 | 2 = 7,
    // and excluding element 0 gives 5 & ~1 = 4.
    SetOrdValues([Include, Mask](int64_t Old) { return Include ? Old | Mask : Old & ~Mask; });
}

void TSetElementProperty::GetValues(const TGetStrProc& Proc) {
    Proc("False");
    Proc("True");
}

// Compares this one bit, not the whole set. For objects holding 1 and 3, element 0 shows True
// while element 1 shows a blank.
bool TSetElementProperty::AllEqual() {
    const bool First = Holds(FComponents[0]);
    for (const TPersistent* P : FComponents)
        if (Holds(P) != First) return false;
    return true;
}

} // namespace host
