/*
 * Hashes integer lattice points to pseudo-random values, blends the eight around a position, and
 * sums such blends at rising frequencies. The seed is the only state and no method changes it, so
 * calls may come in any order.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace tessera::tools {

// Smooth 3-D value noise in [0, 1] on a hashed integer lattice, and its fractal sum. Deterministic, so
// the generated images are the same on every build.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : seed(seed) {}

    float value(float x, float y, float z) const
    {
        // Floor, not a bare cast, keeps cells continuous below zero: -0.25 gives cell -1 and
        // fraction 0.75, where truncation would give cell 0 and a negative fraction.
        const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
        const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy),
                   iz = static_cast<std::int32_t>(fz);
        const float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
        float corners[2][2][2];
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    corners[k][j][i] = lattice(ix + i, iy + j, iz + k);
        auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
        const float y0 =
            mix(mix(corners[0][0][0], corners[0][0][1], tx), mix(corners[0][1][0], corners[0][1][1], tx), ty);
        const float y1 =
            mix(mix(corners[1][0][0], corners[1][0][1], tx), mix(corners[1][1][0], corners[1][1][1], tx), ty);
        return mix(y0, y1, tz);
    }

    // Octaves of doubling frequency and halving weight, normalised to [0, 1].
    float fractal(float x, float y, float z, int octaves) const
    {
        float sum = 0, weight = 1, total = 0;
        for (int o = 0; o < octaves; ++o) {
            sum += weight * value(x, y, z);
            total += weight;
            weight *= 0.5f;
            // A factor slightly off 2, plus a shift, keeps the lattice points of successive
            // octaves from lining up.
            x = x * 2.03f + 17.1f;
            y = y * 2.03f + 5.3f;
            z = z * 2.03f + 11.7f;
        }
        // Needs at least one octave, or this divides zero by zero; three octaves give a total of
        // 1.75.
        return sum / total;
    }

private:
    // Slope and curvature vanish at 0 and 1, so neighbouring cells join without creases.
    static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

    float lattice(std::int32_t x, std::int32_t y, std::int32_t z) const
    {
        std::uint32_t h = seed;
        h ^= static_cast<std::uint32_t>(x) * 0x8da6b343u;
        h ^= static_cast<std::uint32_t>(y) * 0xd8163841u;
        h ^= static_cast<std::uint32_t>(z) * 0xcb1ab31fu;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        h *= 0x297a2d39u;
        h ^= h >> 15;
        // The low 24 bits fit a float exactly, so the quotient can reach 1 but not exceed it.
        return static_cast<float>(h & 0xFFFFFF) / float(0xFFFFFF);
    }

    std::uint32_t seed;
};

} // namespace tessera::tools
