// Variant: the database layer's dynamically typed value (null, boolean, integer, float, text or bytes).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace host {

enum TVarType { varNull, varBoolean, varInteger, varDouble, varString };

// A field value as the database layer passes it around. Texts and blob bytes are both held as std::string.
// Dates and times travel as double (days since 1899-12-30, the host's TDateTime).
class Variant {
public:
    Variant() = default;
    Variant(bool V) : FValue(V) {}
    Variant(int V) : FValue(static_cast<int64_t>(V)) {}
    Variant(int64_t V) : FValue(V) {}
    Variant(double V) : FValue(V) {}
    Variant(std::string V) : FValue(std::move(V)) {}
    Variant(const char* V) : FValue(std::string(V)) {}

    static Variant Null() { return Variant(); }
    TVarType VarType() const { return static_cast<TVarType>(FValue.index()); }
    bool IsNull() const { return FValue.index() == 0; }

    // Conversions raise EConvertError when the value cannot be read as the asked type; Null reads as 0, False or
    // the empty text.
    bool AsBoolean() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    std::string AsString() const;

    // Same type and value (Null equals only Null). Integer and float compare by value.
    bool operator==(const Variant& Other) const;
    bool operator!=(const Variant& Other) const { return !(*this == Other); }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string> FValue;
};

inline bool VarIsNull(const Variant& V) {
    return V.IsNull();
}
// Text of a value; the empty text for Null.
inline std::string VarToStr(const Variant& V) {
    return V.AsString();
}
// Orders two values: Null first, numbers by value, texts byte-wise; CaseInsensitive folds texts by locale rules.
int VarCompare(const Variant& A, const Variant& B, bool CaseInsensitive = false);

// Floats as the layer prints them: shortest text that reads back to the same value ("1.5", "100", "0.1").
std::string FloatToStr(double Value);
// Parses a float ('.' as decimal separator, surrounding blanks allowed); false when the text is not a number.
bool TryStrToFloat(const std::string& Text, double& Value);

// TDateTime helpers: days since 1899-12-30 with the time of day as the fraction.
double EncodeDateTime(int Year, int Month, int Day, int Hour = 0, int Min = 0, int Sec = 0, int MSec = 0);
void DecodeDateTime(double Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec);
// ISO texts: "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS" (".mmm" when there are milliseconds).
std::string DateToISO(double Value);
std::string TimeToISO(double Value);
std::string DateTimeToISO(double Value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.mmm]]" (or with 'T'), or "HH:MM[:SS]"; false when it is none of them
// or names no real date.
bool TryISOToDateTime(const std::string& Text, double& Value);

} // namespace host
