/*
 * Checks decoding, validation and encoding of UTF-8 against fixed byte strings. Malformed input is
 * never dropped: it turns into U+FFFD, and the encoder does the same with values that are not
 * Unicode scalars.
 */
#include <platform/Utf8.h>

#include <gtest/gtest.h>

namespace tessera::platform::test {
namespace {

TEST(Utf8, DecodesEveryLengthAndReplacesEachMalformedByteOnce)
{
    struct Case {
        const char* what;
        std::string text;
        std::u32string codes;
    };
    // Every byte of a bad sequence counts: ED A0 80 would be the surrogate U+D800 and gives three
    // U+FFFD. The stray-byte literal is split because a hex escape would take the following b as
    // another digit.
    const Case cases[] = {
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xD0\xB6\xF0\x9F\x98\x80", U"a\u00E9\u20AC\u0436\U0001F600"},
        {"the ends of the ranges", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\u007F\u07FF\uFFFF\U0010FFFF"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"an overlong two-byte form", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"an overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"cut short before a letter", "\xE2\x82z", U"\uFFFD\uFFFDz"},
        {"a zero byte is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codePointsOfUtf8(c.text), c.codes);
        // Validity is derived from the expected codes, so a row holding a genuine, well-formed
        // U+FFFD would be judged wrongly.
        bool wellFormed = c.codes.find(U'\uFFFD') == std::u32string::npos;
        EXPECT_EQ(isUtf8(c.text), wellFormed);
    }
}

TEST(Utf8, EncodesScalarValuesAndReplacesTheRest)
{
    std::string text;
    for (char32_t code : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600', U'\U0010FFFF'})
        appendUtf8(text, code);
    EXPECT_EQ(text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    std::string refused;
    // The first and last surrogates and the first value past U+10FFFF each append EF BF BD.
    for (char32_t code : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)})
        appendUtf8(refused, code);
    EXPECT_EQ(refused, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(codePointsOfUtf8(text), U"a\u00E9\u20AC\U0001F600\U0010FFFF") << "the round trip";
    EXPECT_FALSE(isUnicodeScalar(0xDC00));
    EXPECT_TRUE(isUnicodeScalar(0xE000));
}

} // namespace
} // namespace tessera::platform::test
