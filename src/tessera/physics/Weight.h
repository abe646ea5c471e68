#pragma once

#include <tessera/math/Vector3.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstddef>

namespace tessera::physics {

template <typename T, std::size_t N>
class Spring;

template <typename T, std::size_t N>
class Weight;

// One point mass. Weights live by value in their relaxator's weight array; springs refer to them by address.
template <>
class Weight<float, 3> : public Object {
    TESSERA_CLASS(Object, "Weight")

public:
    Weight() = default;

    // Where the weight is.
    Vector3<float> position{0.0f, 0.0f, 0.0f};
    // How fast it moves.
    Vector3<float> velocity{0.0f, 0.0f, 0.0f};
    // Read only in per-spring mode (relaxator stiffness 0).
    float mass = 1.0f;
    // A second scalar of the weight that nothing reads.
    float factor = 1.0f;
    // Head of the chain of springs attached to this weight, most recently connected first.
    Spring<float, 3>* firstSpring = nullptr;
    // A fixed weight is never moved, damped or accelerated by a step.
    bool fixed = false;
};

} // namespace tessera::physics
