// Variant values, float texts and the ISO date and time texts of the database layer.
#include "host/db/Variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/SysUtils.h"

namespace host {

namespace {

// Raises EConvertError for a variant whose value the asked-for type cannot hold.
[[noreturn]] void RaiseCannotConvert(const char* From, const char* To) {
    throw EConvertError(std::string("Could not convert variant of type (") + From + ") into type (" + To + ")");
}

// Days from 0001-01-01 (proleptic Gregorian) to the given date; the civil-from-days algorithm's inverse.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so each counted year starts in
    // March and a leap day falls at its end. For 1899-12-30 the year stays 1899, the day of the
    // year comes to 304 and the result is -25569.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to land in the
    // 400-year era that holds it. This keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468; // days since 1970-01-01
}

// Undoes DaysFromCivil: takes days since 1970-01-01 and works back through era, year of era and
// day of a March-based year. For z = 0 it finds era 4, yoe 369, doy 306 and mp 10, which is
// 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. The last term counts only on
    // the final day of an era (doe 146096), where the result would otherwise be 400 instead of
    // 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is day 0 of TDateTime.
const int64_t kDateTimeEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// m must already be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Needs exactly the given number of digits and leaves p after them. The terminating zero is not a
// digit, so a short text fails there; on failure p may have moved.
bool ReadNumber(const char*& p, int digits, int& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        if (*p < '0' || *p > '9') return false;
        out = out * 10 + (*p++ - '0');
    }
    return true;
}

// Reads HH:MM, HH:MM:SS or HH:MM:SS with a fraction into a part of a day. It stops after the time,
// so callers check what follows; frac is set only on success.
bool ReadTime(const char*& p, double& frac) {
    int h, mi, s = 0, ms = 0;
    if (!ReadNumber(p, 2, h) || *p++ != ':' || !ReadNumber(p, 2, mi)) return false;
    if (*p == ':') {
        ++p;
        if (!ReadNumber(p, 2, s)) return false;
        if (*p == '.') {
            ++p;
            int n = 0;
            ms = 0;
            while (*p >= '0' && *p <= '9') {
                // Digits past the third are dropped, not rounded: ".1239" gives 123 ms. Shorter
                // fractions are scaled up below, so ".5" gives 500.
                if (n < 3) ms = ms * 10 + (*p - '0');
                ++n, ++p;
            }
            if (n == 0) return false;
            for (; n < 3; ++n)
                ms *= 10;
        }
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    frac = (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / 86400000.0;
    return true;
}

} // namespace

// The case numbers here and in the other conversions are positions in FValue's list of types, so
// reordering that list breaks them all. Null reads as False, and so does empty text; other text
// such as "2" raises, though the integer 2 is True.
bool Variant::AsBoolean() const {
    switch (FValue.index()) {
    case 0:
        return false;
    case 1:
        return std::get<bool>(FValue);
    case 2:
        return std::get<int64_t>(FValue) != 0;
    case 3:
        return std::get<double>(FValue) != 0.0;
    default: {
        const std::string& s = std::get<std::string>(FValue);
        if (SameText(s, "True") || s == "1") return true;
        if (SameText(s, "False") || s == "0" || s.empty()) return false;
        RaiseCannotConvert("String", "Boolean");
    }
    }
}

int64_t Variant::AsInt64() const {
    switch (FValue.index()) {
    case 0:
        return 0;
    case 1:
        // True is -1 as a number, here and in AsDouble, so VarCompare sorts True before False.
        return std::get<bool>(FValue) ? -1 : 0;
    case 2:
        return std::get<int64_t>(FValue);
    case 3: {
        double d = std::get<double>(FValue);
        // The limits lie just inside the int64_t range, because llround has no defined result
        // beyond it. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) RaiseCannotConvert("Double", "Int64");
        return static_cast<int64_t>(std::llround(d));
    }
    default:
        return StrToInt(Trim(std::get<std::string>(FValue)));
    }
}

double Variant::AsDouble() const {
    switch (FValue.index()) {
    case 0:
        return 0.0;
    case 1:
        return std::get<bool>(FValue) ? -1.0 : 0.0;
    case 2:
        return static_cast<double>(std::get<int64_t>(FValue));
    case 3:
        return std::get<double>(FValue);
    default: {
        double d;
        if (!TryStrToFloat(std::get<std::string>(FValue), d))
            throw EConvertError(
                Format("'%s' is not a valid floating point value", std::get<std::string>(FValue).c_str()));
        return d;
    }
    }
}

std::string Variant::AsString() const {
    switch (FValue.index()) {
    case 0:
        return std::string();
    case 1:
        return std::get<bool>(FValue) ? "True" : "False";
    case 2:
        return IntToStr(std::get<int64_t>(FValue));
    case 3:
        return FloatToStr(std::get<double>(FValue));
    default:
        return std::get<std::string>(FValue);
    }
}

bool Variant::operator==(const Variant& Other) const {
    const auto a = FValue.index(), b = Other.FValue.index();
    // An integer and a float are equal when their numbers are, so 1 equals 1.0. Other pairs must
    // hold the same type: 1 and "1" differ here, though VarCompare returns 0 for them.
    if ((a == 2 || a == 3) && (b == 2 || b == 3)) return AsDouble() == Other.AsDouble();
    return FValue == Other.FValue;
}

int VarCompare(const Variant& A, const Variant& B, bool CaseInsensitive) {
    // Null sorts before any value, and two Nulls are equal.
    if (A.IsNull() || B.IsNull()) return A.IsNull() == B.IsNull() ? 0 : (A.IsNull() ? -1 : 1);
    const bool numA = A.VarType() != varString, numB = B.VarType() != varString;
    if (numA && numB) {
        double x = A.AsDouble(), y = B.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // One text operand makes the comparison textual: 10 against "9" compares "10" with "9" and
    // gives -1.
    const std::string sa = A.AsString(), sb = B.AsString();
    if (CaseInsensitive) return AnsiCompareText(sa, sb);
    int c = sa.compare(sb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string FloatToStr(double Value) {
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
    char buf[40];
    // Takes the fewest digits, from 15 up, that read back as the same double: 0.1 stays "0.1",
    // while 0.1 + 0.2 needs all 17.
    for (int prec = 15; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, Value);
        if (std::strtod(buf, nullptr) == Value) break;
    }
    return buf;
}

bool TryStrToFloat(const std::string& Text, double& Value) {
    std::string t = Trim(Text);
    if (t.empty()) return false;
    // Only plain decimal forms: strtod would also take hex floats, "inf" and "nan".
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // The end check refuses text that strtod reads only in part, such as "1-2"; the range check
    // refuses "1e999". Value is untouched on failure.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d)) return false;
    Value = d;
    return true;
}

double EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec) {
    const double days = static_cast<double>(
        DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) - kDateTimeEpoch);
    const double frac = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / 86400000.0;
    // Before the epoch the host keeps the time as a positive fraction of a negative day number.
    return days >= 0 ? days + frac : days - frac;
}

void DecodeDateTime(double Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec) {
    // Truncating toward zero splits off the time on both sides of the epoch: -1.25 is day -1 plus
    // 0.25, so 1899-12-29 06:00.
    double whole = std::trunc(Value);
    double frac = std::fabs(Value - whole);
    int64_t ms = std::llround(frac * 86400000.0);
    // Rounding to milliseconds can fill a whole day, which would show as hour 24. So 1.9999999999
    // becomes day 2 at 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += Value >= 0 ? 1 : -1;
    }
    CivilFromDays(static_cast<int64_t>(whole) + kDateTimeEpoch, Year, Month, Day);
    Hour = static_cast<int>(ms / 3600000);
    Min = static_cast<int>(ms / 60000 % 60);
    Sec = static_cast<int>(ms / 1000 % 60);
    MSec = static_cast<int>(ms % 1000);
}

std::string DateToISO(double Value) {
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(Value, y, m, d, h, mi, s, ms);
    return Format("%04d-%02d-%02d", y, m, d);
}

std::string TimeToISO(double Value) {
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(Value, y, m, d, h, mi, s, ms);
    // Milliseconds appear only when they are not zero; ReadTime accepts both forms.
    return ms ? Format("%02d:%02d:%02d.%03d", h, mi, s, ms) : Format("%02d:%02d:%02d", h, mi, s);
}

std::string DateTimeToISO(double Value) {
    return DateToISO(Value) + " " + TimeToISO(Value);
}

bool TryISOToDateTime(const std::string& Text, double& Value) {
    const std::string t = Trim(Text);
    const char* p = t.c_str();
    // A colon in third place marks a time alone, whose value is a bare fraction on day 0.
    if (t.size() >= 5 && t[2] == ':') {
        double frac;
        if (!ReadTime(p, frac) || *p) return false;
        Value = frac;
        return true;
    }
    int y, m, d;
    if (!ReadNumber(p, 4, y) || *p++ != '-' || !ReadNumber(p, 2, m) || *p++ != '-' || !ReadNumber(p, 2, d))
        return false;
    // The month is tested first because DaysInMonth relies on it.
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    double frac = 0;
    if (*p == ' ' || *p == 'T') {
        ++p;
        if (!ReadTime(p, frac)) return false;
    }
    // Anything left over fails the whole text, a zone suffix such as "Z" included.
    if (*p) return false;
    double days =
        static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDateTimeEpoch);
    // Follows the sign rule of EncodeDateTime, so DecodeDateTime gets the same parts back:
    // "1899-12-29 06:00" gives -1.25.
    Value = days >= 0 ? days + frac : days - frac;
    return true;
}

} // namespace host
