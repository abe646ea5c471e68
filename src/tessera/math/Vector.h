#pragma once

#include <cstddef>

namespace tessera {

// Fixed-size vector of N values; Vector<float,3> has the layout of Vector3<float>.
template <typename T, std::size_t N>
struct Vector {
    T v[N];

    constexpr T& operator[](std::size_t i) { return v[i]; }
    constexpr const T& operator[](std::size_t i) const { return v[i]; }
    void zero()
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] = T(0);
    }
    T* getData() { return v; }
    const T* getData() const { return v; }
};

} // namespace tessera
