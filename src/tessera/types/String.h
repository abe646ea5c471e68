#pragma once

#include <tessera/object/Object.h>

#include <cstdint>
#include <cstring>

namespace tessera {

// Byte string with an owned buffer. Empty strings hold no buffer; capacities grow in quarter steps of the
// current power of two, so repeated appends reallocate a bounded number of times per doubling.
class String : public Object {
    TESSERA_CLASS(Object, "String")

public:
    // Lengths stay below 2^29; a longer result is refused with an Exception instead of wrapping.
    static constexpr std::uint32_t maximumLength = (1u << 29) - 1;

    String() = default;
    // A copy of the NUL-terminated bytes; null or "" gives the empty string.
    String(const char* s);
    // A copy with a buffer of its own.
    String(const String& other);
    // Takes the other string's buffer; the other becomes empty.
    String(String&& other) noexcept;
    ~String() override;

    // Copies the bytes, keeping the buffer when they fit.
    String& operator=(const String& other);
    // Copies the NUL-terminated bytes, keeping the buffer when they fit.
    String& operator=(const char* s);

    // Appends the NUL-terminated bytes in place.
    void append(const char* s)
    {
        std::size_t m = s ? std::strlen(s) : 0;
        // Room in the buffer: no capacity rule applies (an empty string has capacity 0 and never gets here).
        if (m < std::size_t(capacity - length) && length + m <= maximumLength) {
            std::memcpy(text + length, s, m + 1);
            length += static_cast<std::uint32_t>(m);
            return;
        }
        if (m)
            appendGrowing(s, m);
    }
    // A copy with the ASCII letters A to Z made lower case; other bytes unchanged.
    String toLowerCase() const;

    // Same length and same bytes (case-sensitive).
    bool operator==(const String& other) const;
    // Same bytes as the NUL-terminated string.
    bool operator==(const char* s) const;

    // The bytes, NUL-terminated; "" for the empty string, never null.
    const char* getText() const { return text ? text : ""; }
    // Bytes before the terminating NUL.
    std::uint32_t getLength() const { return length; }
    // Size of the buffer, 0 without one.
    std::uint32_t getCapacity() const { return capacity; }

    // A copy of the string.
    String getName() const override { return *this; }
    // A copy of the string.
    String toString() const override { return *this; }

    // The capacity policy: 64 below 64 bytes, otherwise the first quarter step above n.
    static std::uint32_t capacityFor(std::uint32_t n);

    friend String operator+(const String& a, const char* s);
    friend String operator+(const String& a, const String& b);

private:
    void assign(const char* bytes, std::uint32_t n);
    void appendGrowing(const char* s, std::size_t m);
    static std::uint32_t checkedLength(std::uint64_t n);
    static String concatenate(const String& a, const char* bytes, std::uint32_t n);

    char* text = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t length = 0;
};

String operator+(const String& a, const char* s);
String operator+(const String& a, const String& b);

} // namespace tessera
