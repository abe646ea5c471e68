#pragma once

#include <tessera/math/Vector3.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstddef>

namespace tessera::physics {

template <typename T, std::size_t N>
class Weight;

template <typename T, std::size_t N>
class Spring;

// One linear spring between two weights. Springs live by value as the items of their relaxator's spring
// list, so their addresses never change. Each spring is a member of two chains: the one of its first end
// (continued through nextOfFirst) and the one of its second end (continued through nextOfSecond).
template <>
class Spring<float, 3> : public Object {
    TESSERA_CLASS(Object, "Spring")

public:
    Spring() = default;

    // Used in per-spring mode (relaxator stiffness 0).
    float stiffness = 1.0f;
    // Meaningful once resetRestLengths has run after the spring was connected.
    float restLength = 0.0f;
    // The length measured by the last step or by resetRestLengths.
    float length = 0.0f;
    // The velocity change the last step computed for this spring, before any division by mass.
    Vector3<float> impulse{0.0f, 0.0f, 0.0f};
    // The first end.
    Weight<float, 3>* first = nullptr;
    // The next spring in the first end's chain.
    Spring* nextOfFirst = nullptr;
    // The second end.
    Weight<float, 3>* second = nullptr;
    // The next spring in the second end's chain.
    Spring* nextOfSecond = nullptr;
};

} // namespace tessera::physics
