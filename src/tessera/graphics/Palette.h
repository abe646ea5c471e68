#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::graphics {

// Colour table of an indexed image: 256 entries of four bytes, all zero when created. No operation
// interprets the order of the bytes of an entry.
template <typename T>
class Palette : public Object {
    TESSERA_CLASS(Object, "Palette")

public:
    // Entries of every palette.
    static constexpr int ENTRY_COUNT = 256;
    // One entry: red, green, blue and a fourth value.
    using Entry = T[4];

    Palette() = default;

    // The entries, all zero when created.
    Entry entries[ENTRY_COUNT] = {};
};

} // namespace tessera::graphics
