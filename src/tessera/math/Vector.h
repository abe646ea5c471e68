#pragma once

#include <cstddef>

namespace tessera {

// Fixed-size vector of N values; Vector<float,3> has the layout of Vector3<float>.
template <typename T, std::size_t N>
struct Vector {
    // The components.
    T v[N];

    // Component i.
    constexpr T& operator[](std::size_t i) { return v[i]; }
    // Component i.
    constexpr const T& operator[](std::size_t i) const { return v[i]; }
    // Sets every component to 0.
    void zero()
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] = T(0);
    }
    // The N components in order.
    T* getData() { return v; }
    // The N components in order.
    const T* getData() const { return v; }
};

} // namespace tessera
