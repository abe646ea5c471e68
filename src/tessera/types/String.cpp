/*
 * Keeps text in one owned heap buffer that ends in a zero byte, or in no buffer at all after an
 * empty assignment. Lengths that come from outside or from a sum pass checkedLength before memory
 * is requested, and capacityFor then picks a size. Wherever there is a buffer, its capacity stays
 * above the length, which leaves room for the terminator.
 */
#include <tessera/types/String.h>

#include <tessera/object/Exception.h>

#include <bit>
#include <cstring>
#include <utility>

namespace tessera {

namespace {
const char* const tooLong = "String length of 2^29 bytes or more";
}

// The result is strictly greater than n. From 64 up it grows in quarters of the highest power of
// two not above n: for n = 100, b is 64 and the steps 80, 96, 112 end at 112.
std::uint32_t String::capacityFor(std::uint32_t n)
{
    if (n < 64)
        return 64;
    std::uint32_t b = 1u << (31 - std::countl_zero(n));
    std::uint32_t capacity = b;
    while (capacity <= n)
        capacity += b / 4;
    return capacity;
}

std::uint32_t String::checkedLength(std::uint64_t n)
{
    if (n > maximumLength)
        throw Exception(tooLong);
    return static_cast<std::uint32_t>(n);
}

String::String(const char* s)
{
    assign(s, checkedLength(s ? std::strlen(s) : 0));
}

String::String(const String& other) : Object()
{
    assign(other.text, other.length);
}

String::String(String&& other) noexcept
    : Object(), text(std::exchange(other.text, nullptr)), capacity(std::exchange(other.capacity, 0)),
      length(std::exchange(other.length, 0))
{
}

String::~String()
{
    delete[] text;
}

// Copies n bytes into a buffer sized by the policy; the buffer is kept when it is already large enough.
void String::assign(const char* bytes, std::uint32_t n)
{
    if (n == 0) {
        delete[] text;
        text = nullptr;
        capacity = 0;
        length = 0;
        return;
    }
    // Equality needs a new buffer too, because of the terminator: 64 characters do not fit a
    // capacity of 64.
    if (n >= capacity) {
        std::uint32_t newCapacity = capacityFor(n);
        char* buffer = new char[newCapacity];
        delete[] text;
        text = buffer;
        capacity = newCapacity;
    }
    // The source may be a tail of this same text; it is then shorter than the capacity, so the
    // buffer was kept, and memmove tolerates the overlap.
    std::memmove(text, bytes, n);
    text[n] = 0;
    length = n;
}

String& String::operator=(const String& other)
{
    if (this != &other)
        assign(other.text, other.length);
    return *this;
}

String& String::operator=(const char* s)
{
    assign(s, checkedLength(s ? std::strlen(s) : 0));
    return *this;
}

void String::appendGrowing(const char* s, std::size_t m)
{
    // Added in 64 bits, so the sum cannot wrap before it is checked.
    std::uint32_t total = checkedLength(std::uint64_t(length) + m);
    if (total < capacity) {
        // The extra byte is the terminator, so s[m] must be zero.
        std::memcpy(text + length, s, m + 1);
        length = total;
        return;
    }
    std::uint32_t newCapacity = capacityFor(total);
    char* buffer = new char[newCapacity];
    if (length)
        std::memcpy(buffer, text, length);
    std::memcpy(buffer + length, s, m + 1);
    delete[] text;
    text = buffer;
    capacity = newCapacity;
    length = total;
}

String String::toLowerCase() const
{
    String result(*this);
    for (std::uint32_t i = 0; i < result.length; ++i) {
        char c = result.text[i];
        // Only ASCII letters change; other bytes stay as they are.
        if (c >= 'A' && c <= 'Z')
            result.text[i] = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool String::operator==(const String& other) const
{
    // Two empty strings match without memcmp seeing a null text.
    return length == other.length && (length == 0 || std::memcmp(text, other.text, length) == 0);
}

bool String::operator==(const char* s) const
{
    std::size_t n = s ? std::strlen(s) : 0;
    return n == length && (length == 0 || std::memcmp(text, s, length) == 0);
}

String String::concatenate(const String& a, const char* bytes, std::uint32_t n)
{
    // Leaving here keeps a null source away from memcpy.
    if (n == 0)
        return a;
    std::uint32_t total = checkedLength(std::uint64_t(a.length) + n);
    String result;
    result.capacity = capacityFor(total);
    result.text = new char[result.capacity];
    if (a.length)
        std::memcpy(result.text, a.text, a.length);
    std::memcpy(result.text + a.length, bytes, n);
    result.text[total] = 0;
    result.length = total;
    return result;
}

String operator+(const String& a, const char* s)
{
    return String::concatenate(a, s, String::checkedLength(s ? std::strlen(s) : 0));
}

String operator+(const String& a, const String& b)
{
    return String::concatenate(a, b.text, b.length);
}

} // namespace tessera
