// Picture formats of numeric fields (NumberFormat.h).
#include "host/db/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace host {

namespace {

// One section of a picture, taken apart: the text before and after the digit places, and what the places ask.
struct TPicture {
    std::string Prefix, Suffix;
    int IntegerZeros = 0; // '0' places before the point: the least integer digits shown
    int DecimalZeros = 0; // '0' places after the point: decimals always shown
    int Decimals = 0;     // all places after the point
    bool Thousands = false;
    bool Places = false; // any digit place at all (a negative or zero section may be text alone)
    bool Valid = false;
};

bool IsPlace(char C) { return C == '0' || C == '#'; }

// Splits Format at the ';' outside quotes; false when a quote is left open.
bool SplitSections(const std::string& Format, std::vector<std::string>& Sections) {
    Sections.assign(1, {});
    char Quote = 0;
    for (char C : Format) {
        if (Quote) {
            if (C == Quote) Quote = 0;
            Sections.back() += C;
        } else if (C == '"' || C == '\'') {
            Quote = C;
            Sections.back() += C;
        } else if (C == ';') {
            Sections.emplace_back();
        } else {
            Sections.back() += C;
        }
    }
    return Quote == 0;
}

TPicture ParsePicture(const std::string& Section) {
    TPicture P;
    enum { Before, Number, After } Where = Before;
    bool Point = false;
    char Quote = 0;
    for (size_t I = 0; I < Section.size(); ++I) {
        const char C = Section[I];
        if (Quote) {
            if (C == Quote) Quote = 0;
            else (Where == After ? P.Suffix : P.Prefix) += C;
            continue;
        }
        if (C == '"' || C == '\'') {
            Quote = C;
            if (Where == Number) Where = After;
            continue;
        }
        const bool NumberPart = IsPlace(C) || ((C == '.' || C == ',') && Where != After &&
                                               (Where == Number || (I + 1 < Section.size() && IsPlace(Section[I + 1]))));
        if (NumberPart && Where != After) {
            Where = Number;
            if (C == '.') {
                if (Point) return P; // two decimal points
                Point = true;
            } else if (C == ',') {
                if (!Point) P.Thousands = true;
            } else if (Point) {
                ++P.Decimals;
                if (C == '0') P.DecimalZeros = P.Decimals; // a '0' after '#' still shows the places before it
            } else if (C == '0') {
                ++P.IntegerZeros;
            }
            continue;
        }
        if (Where == Number) Where = After;
        if (IsPlace(C)) return P; // digit places in two runs
        (Where == After ? P.Suffix : P.Prefix) += C;
    }
    P.Places = Where != Before;
    P.Valid = Quote == 0;
    return P;
}

std::string Grouped(const std::string& Digits) {
    std::string Out;
    const size_t N = Digits.size();
    for (size_t I = 0; I < N; ++I) {
        if (I > 0 && (N - I) % 3 == 0) Out += ',';
        Out += Digits[I];
    }
    return Out;
}

// Integer digits and decimals of an absolute value, laid into the picture.
std::string Lay(const TPicture& P, std::string Integer, std::string Fraction, bool Minus) {
    if (!P.Places) return P.Prefix;
    while (static_cast<int>(Fraction.size()) > P.DecimalZeros && !Fraction.empty() && Fraction.back() == '0')
        Fraction.pop_back();
    if (Integer == "0" && P.IntegerZeros == 0) Integer.clear();
    while (static_cast<int>(Integer.size()) < P.IntegerZeros)
        Integer.insert(Integer.begin(), '0');
    std::string Out = Minus ? "-" : "";
    Out += P.Prefix;
    Out += P.Thousands ? Grouped(Integer) : Integer;
    if (!Fraction.empty()) Out += "." + Fraction;
    if (Integer.empty() && Fraction.empty()) Out += "0"; // "#" of zero still shows a digit
    Out += P.Suffix;
    return Out;
}

// The section for a value of the given sign: negative and zero sections when given and not empty.
const std::string& SectionFor(const std::vector<std::string>& Sections, bool Negative, bool Zero, bool& OwnSign) {
    OwnSign = false;
    if (Zero && Sections.size() > 2 && !Sections[2].empty()) return Sections[2];
    if (Negative && Sections.size() > 1 && !Sections[1].empty()) {
        OwnSign = true;
        return Sections[1];
    }
    return Sections[0];
}

} // namespace

bool IsNumberPicture(const std::string& Format) {
    std::vector<std::string> Sections;
    if (!SplitSections(Format, Sections) || Sections.size() > 3) return false;
    for (size_t I = 0; I < Sections.size(); ++I) {
        if (I > 0 && Sections[I].empty()) continue; // an empty negative or zero section falls back to the first
        const TPicture P = ParsePicture(Sections[I]);
        if (!P.Valid || (I == 0 && !P.Places)) return false;
    }
    return true;
}

std::string FormatNumberPicture(const std::string& Format, double Value) {
    std::vector<std::string> Sections;
    SplitSections(Format, Sections);
    if (!std::isfinite(Value)) return Value != Value ? "NaN" : Value > 0 ? "INF" : "-INF";
    const TPicture First = ParsePicture(Sections[0]);
    // The sign and zero-ness of the value as it will show, after rounding to the shown decimals.
    char Text[400];
    std::snprintf(Text, sizeof Text, "%.*f", First.Decimals, std::fabs(Value));
    bool Zero = true;
    for (const char* C = Text; *C; ++C)
        if (*C >= '1' && *C <= '9') Zero = false;
    const bool Negative = Value < 0 && !Zero;
    bool OwnSign = false;
    const TPicture P = ParsePicture(SectionFor(Sections, Negative, Zero, OwnSign));
    std::snprintf(Text, sizeof Text, "%.*f", P.Decimals, std::fabs(Value));
    const std::string All = Text;
    const size_t Point = All.find('.');
    return Lay(P, All.substr(0, Point), Point == std::string::npos ? "" : All.substr(Point + 1), Negative && !OwnSign);
}

std::string FormatNumberPicture(const std::string& Format, int64_t Value) {
    std::vector<std::string> Sections;
    SplitSections(Format, Sections);
    bool OwnSign = false;
    const TPicture P = ParsePicture(SectionFor(Sections, Value < 0, Value == 0, OwnSign));
    // The magnitude as unsigned, so that the lowest value has one too.
    const uint64_t Magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    return Lay(P, std::to_string(Magnitude), std::string(static_cast<size_t>(P.Decimals), '0'), Value < 0 && !OwnSign);
}

bool StripThousandsSeparators(const std::string& Text, std::string& Number) {
    Number.clear();
    if (Text.find(',') == std::string::npos) {
        Number = Text;
        return true;
    }
    const size_t IntegerEnd = std::min(Text.find_first_of(".eE"), Text.size());
    int Run = 0;         // digits since the start of the number or the last ','
    bool Grouped = false; // a ',' was seen
    for (size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == ',') {
            // The first group holds one to three digits, every later one exactly three.
            if (I >= IntegerEnd || Run == 0 || Run > 3 || (Grouped && Run != 3)) return false;
            Grouped = true;
            Run = 0;
            continue;
        }
        if (I < IntegerEnd && C >= '0' && C <= '9') ++Run;
        Number += C;
    }
    return !Grouped || Run == 3;
}

} // namespace host
