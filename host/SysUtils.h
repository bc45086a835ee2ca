// Run-time library basics: the exception hierarchy and the string helpers the grid calls on.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace host {

// Base of every error the host and the grid raise. The message is UTF-8 text meant for the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string FMessage;
};

#define HOST_DECLARE_EXCEPTION(Name, Base)                                                                             \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        const char* ClassName() const noexcept override { return #Name; }                                              \
    };

HOST_DECLARE_EXCEPTION(EConvertError, Exception)     // no way to assign or convert a value
HOST_DECLARE_EXCEPTION(EListError, Exception)        // list index out of bounds and the like
HOST_DECLARE_EXCEPTION(EStringListError, EListError) // string list errors
HOST_DECLARE_EXCEPTION(EInvalidOperation, Exception) // operation not allowed in the object's state
HOST_DECLARE_EXCEPTION(EInvalidArgument, Exception)  // bad argument from a caller
HOST_DECLARE_EXCEPTION(EOutOfResources, Exception)   // a size or count beyond what the host allows
HOST_DECLARE_EXCEPTION(EComponentError, Exception)   // duplicate or invalid component names
HOST_DECLARE_EXCEPTION(EStreamError, Exception)      // stream errors
HOST_DECLARE_EXCEPTION(EFCreateError, EStreamError)  // file could not be created
HOST_DECLARE_EXCEPTION(EFOpenError, EStreamError)    // file could not be opened
HOST_DECLARE_EXCEPTION(EReadError, EStreamError)     // invalid or truncated component stream
HOST_DECLARE_EXCEPTION(EWriteError, EStreamError)    // stream could not be written
HOST_DECLARE_EXCEPTION(EClassNotFound, EReadError)   // a stream names an unregistered class
HOST_DECLARE_EXCEPTION(EAbort, Exception)            // silent exception: aborts an operation without a message

// Raises EAbort ("Operation aborted"), the host's silent exception.
[[noreturn]] void Abort();

// printf-style formatting into a std::string (the host's Format for the cases the grid uses: %d %s %u %x).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string IntToStr(int64_t value);
// Parses a decimal (or $hex) integer; raises EConvertError naming the text when it is not one.
int64_t StrToInt(std::string_view text);
// Parses an integer; returns def when the text is not one.
int64_t StrToIntDef(std::string_view text, int64_t def);

// Appends a code point as UTF-8; surrogates and values beyond U+10FFFF become U+FFFD, so the output is always
// valid UTF-8.
void AppendUtf8(std::string& Out, char32_t CodePoint);
// The one UTF-8 decoder of the host, strict: decodes the character at S[Index] and moves Index past it. An
// ill-formed sequence (a stray continuation byte, a truncated sequence, an overlong form, a surrogate, a value
// past U+10FFFF) gives U+FFFD and moves past its longest valid prefix, as Unicode's replacement practice says,
// so one broken character is one U+FFFD. Valid, when given, tells which it was. Index must be < S.size().
char32_t DecodeUtf8Char(std::string_view S, size_t& Index, bool* Valid = nullptr);
bool IsValidUtf8(std::string_view S);
// S with every ill-formed sequence replaced by U+FFFD (S itself when it is valid).
std::string ValidUtf8(std::string_view S);
// Whether a line of text may end between A and B without a space there: between ideographic characters (Chinese,
// Japanese, Korean), except before a closing mark or after an opening one.
bool LineMayBreakBetween(char32_t A, char32_t B);

// Whitespace and control characters (<= ' ') trimmed from both ends, from the left, from the right.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Case mapping: ASCII only for UpperCase/LowerCase; the Ansi* forms also fold Latin-1 and other 2-byte UTF-8
// letters with simple case mappings (the "locale rules" the grid relies on for column names and markers).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Case-insensitive comparison by locale rules: <0, 0, >0.
int AnsiCompareText(std::string_view a, std::string_view b);
// Case-sensitive comparison: <0, 0, >0.
int AnsiCompareStr(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) {
    return AnsiCompareText(a, b) == 0;
}

// 1-based position of sub in s, 0 when absent (the host's Pos).
int Pos(std::string_view sub, std::string_view s);

} // namespace host
