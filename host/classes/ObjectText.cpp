// Conversion between the binary component stream and the host's text form-file syntax.
//
// Text form, as written here and read back:
//   object Name: TClass [ChildPos]        ("inherited" / "inline" for inherited and inline components; the name
//     Prop.Path = Value                    and ": " are left out when the component has no name)
//     object Child: TChildClass ... end
//   end
// Values: integers (decimal; $hex accepted), floats (with "." or an exponent; suffix s = single, c = currency,
// d = date), strings ('text' with '' for a quote, #n for the character with code point n, pieces joined with +),
// identifiers (True, False, nil and Null stand for those values), [set, members], ( list values ),
// { hex bytes }, < item ... end item [n] ... end >.
//
// Strings are re-encoded as the writer encodes them (ASCII as one-byte strings, else UTF-16), and integers take the
// smallest width, so what this host writes round-trips byte for byte. Streams of other writers may come back with
// other string or integer widths but the same values.
//
// Sections: binary to text - text to binary (tokens, components, values) - entry points.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/classes/ScopeGuard.h"
#include "host/classes/Encoding_p.h"
#include "host/classes/Filer.h"

namespace host {

namespace {

// Both directions share this limit. Depth is checked before a level is entered, so 128 nested
// levels pass and the next one raises an error, which keeps the recursion of Object and Value from
// growing with the input.
constexpr int kMaxTextDepth = 128;

// --- Binary to text ------------------------------------------------------------------------------------------------

class BinaryToText {
public:
    BinaryToText(TStream* in) : R(in) {}

    std::string Run() {
        R.ReadSignature();
        Object("");
        return std::move(Out);
    }

private:
    // Object and Value count on the same Depth, so components within components and values within
    // lists or items draw on one allowance. Property adds no level of its own; its Value does.
    void CheckDepth() const {
        if (Depth >= kMaxTextDepth) throw EReadError("Invalid stream format: values nested too deeply");
    }

    // Mirrors the stream layout: prefix, class name, component name, a list of properties, then a
    // list of child components. The class is stored before the name but printed after it, so both
    // are read before anything is appended. Each of the two lists has its own end marker, present
    // even when the list is empty, and both must be consumed for the parent to continue at the
    // right byte.
    void Object(const std::string& indent) {
        CheckDepth();
        TCounterHold nesting(Depth);
        TFilerFlags flags;
        int childPos;
        R.ReadPrefix(flags, childPos);
        std::string cls = Name(R.ReadStr());
        std::string name = Name(R.ReadStr());
        if (cls.empty()) throw EReadError("Invalid stream format: empty class name");
        Out += indent;
        Out += flags.Contains(ffInline) ? "inline " : flags.Contains(ffInherited) ? "inherited " : "object ";
        if (!name.empty()) Out += name + ": ";
        Out += cls;
        if (flags.Contains(ffChildPos)) Out += " [" + IntToStr(childPos) + "]";
        Out += "\n";
        while (!R.EndOfList())
            Property(indent + "  ");
        R.ReadListEnd();
        while (!R.EndOfList())
            Object(indent + "  ");
        R.ReadListEnd();
        Out += indent + "end\n";
    }

    void Property(const std::string& indent) {
        std::string name = Name(R.ReadStr());
        if (name.empty()) throw EReadError("Invalid stream format: empty property name");
        Out += indent + name + " = ";
        Value(indent);
        Out += "\n";
    }

    // NextValue only peeks at the type. Branches that take the content apart themselves first
    // consume the type with ReadValue, while ReadInteger, ReadFloat, ReadString and ReadIdent are
    // called with the type still in the stream. The indent is that of the enclosing property, and
    // nested lines go two spaces deeper.
    void Value(const std::string& indent) {
        CheckDepth();
        TCounterHold nesting(Depth);
        switch (R.NextValue()) {
        case vaList: {
            R.ReadValue();
            Out += "(";
            while (!R.EndOfList()) {
                Out += "\n" + indent + "  ";
                Value(indent + "  ");
            }
            R.ReadListEnd();
            Out += ")";
            return;
        }
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            Out += IntToStr(R.ReadInteger());
            return;
        case vaExtended:
        case vaDouble:
            // The digit limit tells FloatText the precision: 17 digits for a double and 9 for a
            // single. The letter added in the cases below is what lets the text reader choose the
            // same stored type again; no letter means the plain float.
            Out += FloatText(R.ReadFloat(), 17);
            return;
        case vaSingle:
            Out += FloatText(R.ReadFloat(), 9) + "s";
            return;
        case vaDate:
            Out += FloatText(R.ReadFloat(), 17) + "d";
            return;
        case vaCurrency: {
            R.ReadValue();
            // The eight bytes are taken as a scaled integer instead of going through ReadFloat,
            // because a double can't hold every 64-bit value and the last decimals of large
            // amounts would change.
            uint8_t b[8];
            R.Stream()->ReadBuffer(b, 8);
            int64_t v;
            std::memcpy(&v, b, 8);
            Out += CurrencyText(v) + "c";
            return;
        }
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            Out += QuotedText(R.ReadString(), indent);
            return;
        case vaIdent:
        case vaFalse:
        case vaTrue:
        case vaNil:
        case vaNull:
            Out += Name(R.ReadIdent());
            return;
        case vaBinary: {
            R.ReadValue();
            std::vector<uint8_t> data;
            R.ReadBinary(data);
            static const char* hex = "0123456789ABCDEF";
            Out += "{";
            for (size_t i = 0; i < data.size(); ++i) {
                // A new line starts before bytes 0, 32, 64 and so on, giving 64 hex digits per
                // line. Empty data never enters the loop and prints as {}.
                if (i % 32 == 0) Out += "\n" + indent + "  ";
                Out += hex[data[i] >> 4];
                Out += hex[data[i] & 15];
            }
            Out += "}";
            return;
        }
        case vaSet: {
            R.ReadValue();
            Out += "[";
            bool first = true;
            for (const std::string& m : R.ReadSetIdents()) {
                if (!first) Out += ", ";
                Out += Name(m);
                first = false;
            }
            Out += "]";
            return;
        }
        case vaCollection: {
            R.ReadValue();
            Out += "<";
            while (!R.EndOfList()) {
                Out += "\n" + indent + "  item";
                // An item may carry an integer index ahead of its property list. Peeking tells the
                // two apart: an integer type is printed as [n], and otherwise the list begins at
                // once.
                TValueType t = R.NextValue();
                if (t == vaInt8 || t == vaInt16 || t == vaInt32) Out += " [" + IntToStr(R.ReadInteger()) + "]";
                Out += "\n";
                R.ReadListBegin();
                while (!R.EndOfList())
                    Property(indent + "    ");
                R.ReadListEnd();
                Out += indent + "  end";
            }
            R.ReadListEnd();
            Out += ">";
            return;
        }
        }
    }

    // Names and identifiers are printed as they are; control characters, which no name holds, would break the
    // lines of the text or reach the terminal showing it.
    static std::string Name(std::string s) {
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
        // negative there, would pass the < 0x20 test and would get names with non-ASCII letters
        // refused.
        for (char c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                throw EReadError("Invalid stream format: a name holds control characters");
        return s;
    }

    TReader R;
    std::string Out;
    int Depth = 0;

public:
    // Finds the shortest text that reads back to the same number, trying 15 to 17 digits for
    // doubles and 6 to 9 for singles. For 0.1 the first try prints 0.1, which parses back equal,
    // so the loop stops there. Singles are compared as float, since comparing as double would
    // reject short forms that are good enough.
    static std::string FloatText(double v, int maxDigits) {
        // An infinity is written as a number far beyond the range of double. It has the syntax of
        // an ordinary float, and strtod turns it back into an infinity when Number reads it.
        if (std::isinf(v)) return v < 0 ? "-1E9999" : "1E9999";
        if (std::isnan(v)) return "0";
        char buf[64];
        for (int p = maxDigits == 9 ? 6 : 15; p <= maxDigits; ++p) {
            std::snprintf(buf, sizeof buf, "%.*G", p, v);
            bool same =
                maxDigits == 9 ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v;
            if (same) break;
        }
        std::string s = buf;
        // %G prints a whole number such as 3 without a point, and the text reader would take that
        // for an integer. Appending .0 keeps it a float; forms like 1E+20 already have their mark.
        if (s.find_first_of(".E") == std::string::npos) s += ".0";
        return s;
    }

    // The value is in ten-thousandths: -15000 splits into 1 and 5000 and prints as -1.5000. The
    // fraction is padded to four digits, so 5 gives 0.0005 and not 0.5.
    static std::string CurrencyText(int64_t scaled) {
        bool neg = scaled < 0;
        // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
        // counterpart doesn't fit the signed type.
        uint64_t u = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
        char frac[8];
        std::snprintf(frac, sizeof frac, "%04u", static_cast<unsigned>(u % 10000));
        return std::string(neg ? "-" : "") + std::to_string(u / 10000) + "." + frac;
    }

    // Quoted runs for printable text, #n for control characters, long texts split into pieces joined with +.
    static std::string QuotedText(const std::string& s, const std::string& indent) {
        if (s.empty()) return "''";
        std::string out;
        bool inQuote = false;
        size_t lineLen = 0;
        for (uint32_t cp : enc::DecodeUtf8Lenient(s)) {
            // Length is counted in code points of the source text, not in printed characters, so a
            // #n code or a doubled quote counts as one. An open quote is closed before the break
            // because a quoted run can't span lines when read back.
            if (lineLen >= 64) {
                if (inQuote) out += "'";
                inQuote = false;
                out += " +\n" + indent + "  ";
                lineLen = 0;
            }
            if (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0)) {
                if (inQuote) out += "'";
                inQuote = false;
                out += '#'; // two appends: GCC 12 reports a false -Wrestrict for "#" + string at -O3
                out += std::to_string(cp);
            } else {
                if (!inQuote) out += "'";
                inQuote = true;
                if (cp == '\'')
                    out += "''";
                else
                    AppendUtf8(out, cp);
            }
            ++lineLen;
        }
        if (inQuote) out += "'";
        return out;
    }
};

// --- Text to binary ------------------------------------------------------------------------------------------------

enum class Tok { End, Ident, Int, Float, String, Symbol };

// A recursive-descent parser with one token of lookahead. Next puts the current token in T, Text
// and the value fields; each parsing method starts on its first token and leaves the token after
// its construct current. Output goes to W as parsing proceeds, so the order of parsing is the
// order of the stream.
class TextToBinary {
public:
    TextToBinary(std::string text, TStream* out) : Src(std::move(text)), W(out) {}

    void Run() {
        Next();
        W.WriteSignature();
        Object();
        if (T != Tok::End) Fail("end of text expected");
    }

private:
    // The message is built from the current token and TokLine. Code that fails halfway through
    // scanning therefore sets T, and Text where it is shown, before calling this; otherwise the
    // error would describe a half-built token.
    [[noreturn]] void Fail(const std::string& what) {
        std::string found;
        switch (T) {
        case Tok::End:
            found = "end of text";
            break;
        case Tok::String:
            found = "a string";
            break;
        case Tok::Symbol:
            found = "'" + MessageText(Text) + "'";
            break;
        default:
            found = "'" + MessageText(Text) + "'";
            break;
        }
        throw EParserError("Line " + std::to_string(TokLine) + ": " + what + " but " + found + " found");
    }

    static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
    // Past the end this gives a NUL, which is no digit, letter or quote, so scanning loops stop
    // there and lookahead needs no bounds check of its own.
    char Peek(size_t k = 0) const { return Pos + k < Src.size() ? Src[Pos + k] : '\0'; }

    // Every byte up to the space counts as blank, control characters included. Only LF advances
    // Line, so a CR LF pair counts as one line.
    void SkipBlanks() {
        while (Pos < Src.size()) {
            char c = Src[Pos];
            if (c == '\n') {
                ++Line;
                ++Pos;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++Pos;
            } else
                break;
        }
    }

    void Next() {
        SkipBlanks();
        // Taken after the blanks are skipped, so errors name the line the token starts on and not
        // the line where the previous one ended.
        TokLine = Line;
        Text.clear();
        Suffix = 0;
        if (Pos >= Src.size()) {
            T = Tok::End;
            return;
        }
        char c = Src[Pos];
        if (IsIdentStart(c)) {
            size_t b = Pos;
            // A dot belongs to the identifier only when a letter or underscore follows. Font.Name
            // is thus one token, as property paths need, and places where a dotted name makes no
            // sense test for the dot themselves.
            while (IsIdentStart(Peek()) || IsDigit(Peek()) || (Peek() == '.' && IsIdentStart(Peek(1))))
                ++Pos;
            Text = Src.substr(b, Pos - b);
            T = Tok::Ident;
            return;
        }
        if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
            Number();
            return;
        }
        if (c == '\'' || c == '#') {
            StringToken();
            return;
        }
        ++Pos;
        Text = std::string(1, c);
        T = Tok::Symbol;
    }

    void Number() {
        size_t b = Pos;
        bool neg = false;
        if (Peek() == '-') {
            neg = true;
            ++Pos;
        }
        if (Peek() == '$') {
            ++Pos;
            size_t h = Pos;
            uint64_t v = 0;
            while (IsHex(Peek())) {
                // Sixteen hex digits fill 64 bits, so a seventeenth is refused before it could
                // push bits out of v.
                if (Pos - h >= 16) {
                    Text = Src.substr(b, Pos - b);
                    T = Tok::Int;
                    Fail("hexadecimal number too long");
                }
                char d = Src[Pos++];
                v = v * 16 + static_cast<uint64_t>(IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
            }
            Text = Src.substr(b, Pos - b);
            T = Tok::Int;
            if (Pos == h) Fail("hexadecimal digits expected");
            // The bits are taken as they are: $FF is 255, while $FFFFFFFFFFFFFFFF is -1. A leading
            // minus negates in unsigned arithmetic.
            IntValue = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
            return;
        }
        bool isFloat = false;
        while (IsDigit(Peek()))
            ++Pos;
        if (Peek() == '.' && IsDigit(Peek(1))) {
            isFloat = true;
            ++Pos;
            while (IsDigit(Peek()))
                ++Pos;
        }
        // The exponent is taken only when at least one digit follows the letter or its sign.
        // Skipping two characters passes the letter and either the sign or the first digit: E+20
        // leaves 20 for the loop, E5 leaves nothing.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            isFloat = true;
            Pos += 2;
            while (IsDigit(Peek()))
                ++Pos;
        }
        Text = Src.substr(b, Pos - b);
        char s = Peek();
        // A suffix counts only when no letter, digit or underscore follows it. It makes the number
        // a float even without a point, so 2c is a currency. Text was cut before the suffix, which
        // CurrencyValue relies on, as it expects nothing but a sign, digits, a point or an
        // exponent.
        if (s == 's' || s == 'S' || s == 'c' || s == 'C' || s == 'd' || s == 'D') {
            if (!IsIdentStart(Peek(1)) && !IsDigit(Peek(1))) {
                Suffix = static_cast<char>(s | 0x20);
                isFloat = true;
                ++Pos;
            }
        }
        if (isFloat) {
            T = Tok::Float;
            FloatValue = std::strtod(Text.c_str(), nullptr);
            return;
        }
        T = Tok::Int;
        errno = 0;
        IntValue = std::strtoll(Text.c_str(), nullptr, 10);
        if (errno == ERANGE) Fail("integer in range");
    }

    // Quoted runs and # codes that touch each other form one token: 'a'#10'b' is a single string
    // of three characters. A blank ends the token, and pieces joined with + are put together
    // later, in Value.
    void StringToken() {
        std::string raw; // UTF-8 as read, or code points appended
        for (;;) {
            if (Peek() == '\'') {
                ++Pos;
                size_t b = Pos;
                std::string piece;
                for (;;) {
                    if (Pos >= Src.size() || Src[Pos] == '\n' || Src[Pos] == '\r') {
                        T = Tok::String;
                        Fail("closing quote expected");
                    }
                    if (Src[Pos] == '\'') {
                        if (Peek(1) == '\'') {
                            piece += '\'';
                            Pos += 2;
                            continue;
                        }
                        ++Pos;
                        break;
                    }
                    piece += Src[Pos++];
                }
                (void)b;
                for (uint32_t cp : enc::DecodeUtf8Lenient(piece))
                    AppendUtf8(raw, cp);
            } else if (Peek() == '#') {
                ++Pos;
                uint64_t v = 0;
                size_t digits = 0;
                if (Peek() == '$') {
                    ++Pos;
                    while (IsHex(Peek()) && digits < 8) {
                        char d = Src[Pos++];
                        v = v * 16 + static_cast<uint64_t>(IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
                        ++digits;
                    }
                } else {
                    while (IsDigit(Peek()) && digits < 8) {
                        v = v * 10 + static_cast<uint64_t>(Src[Pos++] - '0');
                        ++digits;
                    }
                }
                // Both loops stop after eight digits, so v can't overflow, and a ninth digit is
                // caught here as a leftover. A hex letter right after a decimal code, as in #65B,
                // is refused too. The upper bound is the last Unicode code point.
                if (digits == 0 || v > 0x10FFFF || IsDigit(Peek()) || IsHex(Peek())) {
                    T = Tok::String;
                    Fail("character code expected");
                }
                AppendUtf8(raw, static_cast<uint32_t>(v));
            } else
                break;
        }
        T = Tok::String;
        Text = std::move(raw);
    }

    void Expect(const char* sym) {
        if (T != Tok::Symbol || Text != sym) Fail(std::string("'") + sym + "' expected");
        Next();
    }
    bool IsSymbol(const char* sym) const { return T == Tok::Symbol && Text == sym; }
    bool IsKeyword(const char* kw) const { return T == Tok::Ident && SameText(Text, kw); }

    void CheckDepth() {
        if (Depth >= kMaxTextDepth) Fail("less deeply nested values expected");
    }

    // Counterpart of BinaryToText::Object. All of the header is parsed before the prefix is
    // written, because the flags depend on the optional [n] that comes last in the text but
    // belongs first in the stream.
    void Object() {
        CheckDepth();
        TCounterHold nesting(Depth);
        TFilerFlags flags;
        if (IsKeyword("inherited"))
            flags.Include(ffInherited);
        else if (IsKeyword("inline"))
            flags.Include(ffInline);
        else if (!IsKeyword("object"))
            Fail("'object' expected");
        Next();
        if (T != Tok::Ident || Text.find('.') != std::string::npos) Fail("component name or class expected");
        if (Text.size() > 255) Fail("shorter component name or class expected");
        std::string name = Text, cls;
        Next();
        if (IsSymbol(":")) {
            Next();
            if (T != Tok::Ident || Text.find('.') != std::string::npos) Fail("class name expected");
            if (Text.size() > 255) Fail("shorter class name expected");
            cls = Text;
            Next();
        } else {
            // Without a colon the single identifier was the class, so the component has no name:
            // "object TPanel" gives class TPanel and an empty name.
            cls = name;
            name.clear();
        }
        int childPos = 0;
        if (IsSymbol("[")) {
            Next();
            if (T != Tok::Int || IntValue < INT32_MIN || IntValue > INT32_MAX) Fail("child position expected");
            childPos = static_cast<int>(IntValue);
            flags.Include(ffChildPos);
            Next();
            Expect("]");
        }
        W.WritePrefix(flags, childPos, cls.size() >= 0xF0);
        W.WriteStr(cls);
        W.WriteStr(name);
        // The words that open or close a component end the property list, so no property can start
        // with one of them. Properties also have to come before the children: a property after a
        // child reaches the 'end' check below and fails.
        while (T == Tok::Ident && !IsKeyword("end") && !IsKeyword("object") && !IsKeyword("inherited") &&
               !IsKeyword("inline"))
            Property();
        W.WriteListEnd();
        while (IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"))
            Object();
        // Written whether or not there were children, since the binary reader expects one end
        // marker for the properties and another for the children.
        W.WriteListEnd();
        if (!IsKeyword("end")) Fail("'end' expected");
        Next();
    }

    void Property() {
        if (T != Tok::Ident) Fail("property name expected");
        if (Text.size() > 255) Fail("shorter property name expected");
        W.WriteStr(Text);
        Next();
        Expect("=");
        Value(false);
    }

    // InList: inside ( ); there a null value would end the list, so Null is refused.
    void Value(bool InList) {
        CheckDepth();
        TCounterHold nesting(Depth);
        switch (T) {
        case Tok::Int:
            W.WriteInteger(IntValue);
            Next();
            break;
        case Tok::Float:
            // Has to run before Next, which clears both the Suffix that selects the stored type
            // and the Text that CurrencyValue parses.
            FloatValue_();
            Next();
            break;
        case Tok::String: {
            // Copied because Next clears Text. The pieces are joined before writing, so a text
            // split over several lines becomes one string value.
            std::string s = Text;
            Next();
            while (IsSymbol("+")) {
                Next();
                if (T != Tok::String) Fail("string expected");
                s += Text;
                Next();
            }
            W.WriteString(s);
            break;
        }
        case Tok::Ident:
            if (Text.size() > 255) Fail("shorter identifier expected");
            if (InList && SameText(Text, "Null")) Fail("a list value other than Null expected");
            W.WriteIdent(Text);
            Next();
            break;
        case Tok::Symbol:
            if (IsSymbol("[")) {
                Next();
                std::vector<std::string> members;
                // Members are gathered first because WriteSetIdents takes them all at once. []
                // gives an empty set, and a comma directly before the closing bracket is accepted.
                while (!IsSymbol("]")) {
                    if (T != Tok::Ident) Fail("set member expected");
                    if (Text.size() > 255) Fail("shorter set member expected");
                    members.push_back(Text);
                    Next();
                    if (IsSymbol(","))
                        Next();
                    else if (!IsSymbol("]"))
                        Fail("',' or ']' expected");
                }
                Next();
                W.WriteSetIdents(members);
            } else if (IsSymbol("(")) {
                Next();
                W.WriteListBegin();
                // List values follow one another without separators. The check for the end of the
                // text makes the error name the missing parenthesis instead of asking for another
                // value.
                while (!IsSymbol(")")) {
                    if (T == Tok::End) Fail("')' expected");
                    Value(true);
                }
                Next();
                W.WriteListEnd();
            } else if (IsSymbol("{")) {
                // The current token is still the brace and Pos stands just behind it, which is
                // where Binary starts reading. Calling Next first would swallow the first digits
                // as a token.
                Binary();
            } else if (IsSymbol("<")) {
                Next();
                W.WriteValue(vaCollection);
                while (!IsSymbol(">")) {
                    if (!IsKeyword("item")) Fail("'item' or '>' expected");
                    Next();
                    if (IsSymbol("[")) {
                        Next();
                        if (T != Tok::Int || IntValue < INT32_MIN || IntValue > INT32_MAX) Fail("item index expected");
                        // The index goes before the item's list begins, the order in which the
                        // binary side looks for it. Items without [n] write no index at all.
                        W.WriteInteger(IntValue);
                        Next();
                        Expect("]");
                    }
                    W.WriteListBegin();
                    while (T == Tok::Ident && !IsKeyword("end"))
                        Property();
                    if (!IsKeyword("end")) Fail("'end' expected");
                    Next();
                    W.WriteListEnd();
                }
                Next();
                W.WriteListEnd();
            } else
                Fail("value expected");
            break;
        case Tok::End:
            Fail("value expected");
        }
    }

    void FloatValue_() {
        switch (Suffix) {
        case 's':
            W.WriteSingle(static_cast<float>(FloatValue));
            break;
        case 'd':
            W.WriteDate(FloatValue);
            break;
        case 'c':
            W.WriteCurrency(CurrencyValue());
            break;
        default:
            W.WriteFloat(FloatValue);
            break;
        }
    }

    // Currency is exact to four decimals: parsed from the digits, not through a binary float.
    int64_t CurrencyValue() {
        const std::string& s = Text;
        if (s.find_first_of("eE") != std::string::npos) {
            double d = FloatValue * 10000.0;
            // The bounds lie slightly inside the int64_t range, so llround gets a value it can
            // represent. The negated form also refuses NaN, for which both comparisons are false.
            if (!(d > -9.2e18 && d < 9.2e18)) Fail("currency in range");
            return std::llround(d);
        }
        size_t i = 0;
        bool neg = false;
        if (i < s.size() && s[i] == '-') {
            neg = true;
            ++i;
        }
        // The lowest currency has no positive counterpart.
        const __int128 limit = static_cast<__int128>(INT64_MAX) + (neg ? 1 : 0);
        __int128 v = 0;
        // Counts the decimals taken so far, with -1 until the point is seen. 1.5 gives v = 15 and
        // frac = 1, and the padding loop multiplies by ten three times to reach 15000; 2 without a
        // point is padded four times to 20000.
        int frac = -1;
        for (; i < s.size(); ++i) {
            if (s[i] == '.') {
                frac = 0;
                continue;
            }
            if (frac >= 4) continue; // digits beyond the fourth decimal are dropped
            // The limit is checked after every digit, so v never exceeds about ten times the
            // int64_t range and the 128-bit arithmetic can't overflow, however many digits the
            // text has.
            v = v * 10 + (s[i] - '0');
            if (v > limit) Fail("currency in range");
            if (frac >= 0) ++frac;
        }
        for (int k = frac < 0 ? 0 : frac; k < 4; ++k) {
            v *= 10;
            if (v > limit) Fail("currency in range");
        }
        return static_cast<int64_t>(neg ? -v : v);
    }

    void Binary() {
        // The token after '{' is not needed: hex digits are read straight from the text.
        std::vector<uint8_t> data;
        // Holds the first digit of a pair, or -1 between pairs: 4 and then A gives 4 * 16 + 10 =
        // 74. Blanks and line breaks are skipped even inside a pair, so the layout of the digits
        // is free.
        int half = -1;
        for (;;) {
            if (Pos >= Src.size()) {
                T = Tok::End;
                Fail("'}' expected");
            }
            char c = Src[Pos++];
            if (c == '}') break;
            if (c == '\n') {
                ++Line;
                continue;
            }
            if (static_cast<unsigned char>(c) <= ' ') continue;
            if (!IsHex(c)) {
                // This loop bypasses Next, so the token fields still describe the opening brace.
                // They are set here to make the error show the offending character and its line.
                TokLine = Line;
                T = Tok::Symbol;
                Text = std::string(1, c);
                Fail("hexadecimal digit expected");
            }
            int d = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            if (half < 0)
                half = d;
            else {
                data.push_back(static_cast<uint8_t>(half * 16 + d));
                half = -1;
            }
        }
        if (half >= 0) {
            TokLine = Line;
            T = Tok::Symbol;
            Text = "}";
            Fail("an even number of hexadecimal digits expected");
        }
        W.WriteBinary(data.data(), static_cast<int64_t>(data.size()));
        Next();
    }

    std::string Src;
    size_t Pos = 0;
    int Line = 1;
    int TokLine = 1;
    Tok T = Tok::End;
    // For strings this is the decoded content, without quotes and with # codes resolved; for other
    // tokens it is the spelling in the source. The next call of Next clears it.
    std::string Text;
    int64_t IntValue = 0;
    double FloatValue = 0;
    char Suffix = 0;
    int Depth = 0;
    TWriter W;
};

// Reads from the current position to the end, and gives an empty string when the stream is already
// at or past its end.
std::string ReadAll(TStream* In) {
    int64_t pos = In->GetPosition();
    int64_t size = In->GetSize();
    std::string s(static_cast<size_t>(size > pos ? size - pos : 0), '\0');
    In->ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
    return s;
}

} // namespace

void ObjectBinaryToText(TStream* Input, TStream* Output) {
    if (Input == nullptr || Output == nullptr) throw EInvalidArgument("ObjectBinaryToText needs two streams");
    // Read from memory (the reader peeks and moves byte by byte), then leave Input after what was converted.
    int64_t start = Input->GetPosition();
    TMemoryStream buffer;
    std::string bytes = ReadAll(Input);
    buffer.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    buffer.SetPosition(0);
    // Output is written only once the whole conversion has succeeded, so malformed input adds
    // nothing to it. If Input started at 10 and the component took 40 bytes, Input is left at 50,
    // ready for whatever follows the component.
    std::string text = CloseAfter(
        [&] {
            BinaryToText conv(&buffer);
            return conv.Run();
        },
        [&] { Input->SetPosition(start + buffer.GetPosition()); });
    Output->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// Takes all the remaining text of Input, which must hold exactly one root component, as Run
// refuses anything after its end. The binary form is built in memory and copied to Output at the
// end, so a syntax error leaves Output as it was.
void ObjectTextToBinary(TStream* Input, TStream* Output) {
    if (Input == nullptr || Output == nullptr) throw EInvalidArgument("ObjectTextToBinary needs two streams");
    std::string text = ReadAll(Input);
    // Left in place, the first byte of the mark would become a symbol token and parsing would stop
    // with "'object' expected".
    if (text.size() >= 3 && static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
        static_cast<uint8_t>(text[2]) == 0xBF)
        text.erase(0, 3); // a UTF-8 byte-order mark
    TMemoryStream buffer;
    {
        TextToBinary conv(std::move(text), &buffer);
        try {
            conv.Run();
        } catch (EWriteError& e) {
            // Callers thus get the same exception type for text the writer can't store as for text
            // that breaks the syntax.
            throw EParserError(e.Message());
        }
    }
    Output->WriteBuffer(buffer.Memory(), buffer.GetSize());
}

} // namespace host
