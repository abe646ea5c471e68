#pragma once

#include "Random.h"

namespace tessera::demo {

// Normal deviates by the Box–Muller transform: each pair of uniform deviates gives two, the second kept as
// the spare for the next call.
class Normal : public Random {
    TESSERA_CLASS(Random, "Normal")

public:
    Normal() = default;

    float next();
    // deviation follows as the square root of the variance.
    void setVariance(float v);

    float mean = 0.0f;
    float variance = 1.0f;
    float deviation = 1.0f;
    bool spareReady = false;
    float spare = 0.0f;
};

} // namespace tessera::demo
