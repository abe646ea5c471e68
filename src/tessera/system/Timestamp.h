#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::system {

// An absolute point in time: microseconds since 1 January 1601, 00:00 UTC.
class Timestamp : public Object {
    TESSERA_CLASS(Object, "Timestamp")

public:
    Timestamp() = default;
    // From a file time: 100-nanosecond ticks since 1601.
    explicit Timestamp(std::uint64_t fileTime) : value(fileTime / 10) {}
    // A copy of the time; the copy's count is 1.
    Timestamp(const Timestamp& other) : Object(), value(other.value) {}
    // Copies the time.
    Timestamp& operator=(const Timestamp& other)
    {
        value = other.value;
        return *this;
    }

    // Takes the current system time.
    void now();

    // The time in 100-nanosecond ticks since 1601.
    std::uint64_t getValue() const { return value; }

    // The local date in the user's short date format, a blank, and the local time in 24-hour form.
    String toString() const override;

private:
    std::uint64_t value = 0;
};

} // namespace tessera::system
