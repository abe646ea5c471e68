#pragma once

#include <string>
#include <string_view>

// Text crosses the platform layer as UTF-8: window titles, typed text, the clipboard. These turn it into
// Unicode code points (what WM_CHAR carries) and back, the same on every back end.
namespace tessera::platform {

// Whether the code is a Unicode scalar value: at most U+10FFFF and no surrogate half.
bool isUnicodeScalar(char32_t code);

// The code points of UTF-8 text. A byte that starts no well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a value beyond U+10FFFF, a sequence cut short) gives one U+FFFD and decoding
// goes on at the next byte.
std::u32string codePointsOfUtf8(std::string_view text);

// Appends the UTF-8 form of the code point; one that is no scalar value appends U+FFFD.
void appendUtf8(std::string& text, char32_t code);

// Whether the bytes are well-formed UTF-8 throughout.
bool isUtf8(std::string_view text);

} // namespace tessera::platform
