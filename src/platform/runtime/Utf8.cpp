/*
 * Converts between UTF-8 bytes and code points and checks byte strings. Both readers step through
 * the text with decodeOne: codePointsOfUtf8 substitutes U+FFFD where it fails, while isUtf8 stops
 * there. appendUtf8 encodes the other way, and isUnicodeScalar bounds both directions.
 */
#include <platform/Utf8.h>

namespace tessera::platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// The length of the well-formed sequence at `at` and its code point; 0 when there is none.
std::size_t decodeOne(std::string_view text, std::size_t at, char32_t& code)
{
    auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (byte < 0x80)
        length = 1;
    else if (byte >= 0xC2 && byte <= 0xDF)
        length = 2;
    else if (byte >= 0xE0 && byte <= 0xEF)
        length = 3;
    else if (byte >= 0xF0 && byte <= 0xF4)
        length = 4;
    // Must precede the loop, which reads up to at + length - 1. Stray continuation bytes and the
    // leads C0, C1 and F5 to FF still have length 0.
    if (length == 0 || at + length > text.size())
        return 0;
    code = length == 1 ? byte : length == 2 ? byte & 0x1Fu : length == 3 ? byte & 0x0Fu : byte & 0x07u;
    for (std::size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF: E0 80 80 gives 0, ED A0 80
    // gives D800. Two-byte forms need no check, as lead C2 already yields at least 0x80.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || !isUnicodeScalar(code))
        return 0;
    return length;
}

} // namespace

bool isUnicodeScalar(char32_t code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

std::u32string codePointsOfUtf8(std::string_view text)
{
    std::u32string codes;
    codes.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        std::size_t length = decodeOne(text, at, code);
        codes += length ? code : REPLACEMENT;
        // Skipping one byte after a failure keeps a valid character behind it: E2 82 41 becomes
        // U+FFFD, U+FFFD, A.
        at += length ? length : 1;
    }
    return codes;
}

void appendUtf8(std::string& text, char32_t code)
{
    if (!isUnicodeScalar(code))
        code = REPLACEMENT;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC becomes E2 82 AC.
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Empty text passes.
bool isUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        std::size_t length = decodeOne(text, at, code);
        if (!length)
            return false;
        at += length;
    }
    return true;
}

} // namespace tessera::platform
