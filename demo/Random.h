#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::demo {

// A linear congruential generator of uniform deviates in [0, 1], both ends included.
class Random : public Object {
    TESSERA_CLASS(Object, "Random")

public:
    static constexpr std::uint32_t MULTIPLIER = 214013;
    static constexpr std::uint32_t INCREMENT = 2531011;

    Random() = default;

    // Advances the state once and maps its low 31 bits onto [0, 1].
    double uniform();

    std::uint32_t state = 0;
};

} // namespace tessera::demo
