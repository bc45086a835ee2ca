// The host's UTF-8 decoder and encoder: strict decoding with one U+FFFD per broken character, no surrogate ever
// written, valid text through unchanged.
#include <gtest/gtest.h>

#include <string>

#include "host/SysUtils.h"

using namespace host;

namespace {

std::u32string Decode(const std::string& S) {
    std::u32string Out;
    for (size_t I = 0; I < S.size();)
        Out += DecodeUtf8Char(S, I);
    return Out;
}

} // namespace

TEST(Utf8, DecodesStrictlyWithOneReplacementPerBrokenCharacter) {
    // A broken sequence counts once for as long as its bytes could still begin a valid character.
    // E2 82 is such a start and gives one U+FFFD, but 80 can never follow E0, so E0 80 AF gives
    // three.
    const struct {
        const char* Name;
        std::string Bytes;
        std::u32string Chars;
    } Cases[] = {
        {"ascii, two, three and four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        {"the edges around the surrogates and the last code point", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
         U"\uD7FF\uE000\U0010FFFF"},
        {"overlong two-byte slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte", "\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"high surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"low surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"no lead byte F5..FF", "\xF5\xFF", U"\uFFFD\uFFFD"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"truncated at the end is one", "x\xE2\x82", U"x\uFFFD"},
        {"truncated before a letter is one",
         "\xF0\x9F\x98"
         "A",
         U"\uFFFDA"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Decode(C.Bytes), C.Chars);
        // Validity is read off the expected text, so no case may contain a genuine, well-formed
        // U+FFFD.
        const bool Valid = C.Chars.find(U'\uFFFD') == std::u32string::npos;
        EXPECT_EQ(IsValidUtf8(C.Bytes), Valid);
        const std::string Fixed = ValidUtf8(C.Bytes);
        EXPECT_TRUE(IsValidUtf8(Fixed));
        EXPECT_EQ(Decode(Fixed), C.Chars) << "the repaired text reads as the broken one did";
        if (Valid) {
            EXPECT_EQ(Fixed, C.Bytes);
        }
    }
}

TEST(Utf8, TheEncoderNeverWritesASurrogateOrAnythingPastUnicode) {
    for (char32_t Cp : {char32_t(0xD800), char32_t(0xDBFF), char32_t(0xDC00), char32_t(0xDFFF), char32_t(0x110000),
                        char32_t(0xFFFFFFFF)}) {
        std::string Out;
        AppendUtf8(Out, Cp);
        EXPECT_EQ(Out, "\xEF\xBF\xBD") << std::hex << static_cast<uint32_t>(Cp);
    }
    std::string Out;
    // The range over a literal includes its closing zero, which the test on Cp leaves out.
    for (char32_t Cp : U"a\u00E9\uFFFF\U00010000\U0010FFFF")
        if (Cp) AppendUtf8(Out, Cp);
    EXPECT_EQ(Out, "a\xC3\xA9\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
}

TEST(Utf8, CaseRulesKeepBrokenTextApartAndWriteItValid) {
    // Two strings broken differently are not the same text, and what the case mapping writes is valid.
    EXPECT_NE(AnsiCompareText("a\xE9", "a\xE8"), 0);
    // Letters still fold around a broken byte, which equals itself.
    EXPECT_EQ(AnsiCompareText("A\xE9", "a\xE9"), 0);
    // The surrogate's three bytes each become EF BF BD. The literal is split because b would
    // otherwise be read as another hex digit.
    EXPECT_EQ(AnsiUpperCase("a\xED\xA0\x80"
                            "b"),
              "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "B");
}
