/*
 * Computes one relaxation step in plain scalar code and compares results bit by bit, so that tests
 * can hold the relaxator's own step against it. The step first turns spring stretch into velocity
 * changes, then damps the free weights, adds gravity and hands them to the callback, which does
 * the moving.
 */
#pragma once

#include <tessera/physics/Relaxator.h>

#include <cmath>
#include <cstring>

namespace tessera::physics::testing {

using TestRelaxator = Relaxator<float, 3>;
using TestWeight = Weight<float, 3>;
using TestSpring = Spring<float, 3>;

// The step exactly as the relaxation orders it, spring by spring on the public data model.
inline void referenceStep(TestRelaxator& r, WeightCallback callback, float dt)
{
    const bool uniform = r.stiffness != 0.0f;
    const float dtK = dt * r.stiffness;
    for (TestSpring& s : r.springs) {
        TestWeight& a = *s.first;
        TestWeight& b = *s.second;
        const Vector3<float> d = a.position - b.position;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float f = 0.0f;
        // Ends at the same point would divide by zero, so f stays 0 for them.
        if (length > 0.0f)
            f = uniform ? (length - s.restLength) / length * dtK : (s.restLength - length) / length * s.stiffness * dt;
        const Vector3<float> e = d * f;
        // The modes store impulses of opposite sign. A spring stretched from 1 to 2 along x, with
        // dt 0.1, gives e.x = 6 for K = 60, but -0.1 with its own constant 1.
        if (uniform) {
            a.velocity -= e;
            b.velocity += e;
        } else {
            a.velocity += e * (1.0f / a.mass);
            b.velocity -= e * (1.0f / b.mass);
        }
        s.impulse = e;
        s.length = length;
    }
    const float decay = std::exp(-dt * r.damping);
    const Vector3<float> g{dt * r.gravity.x, dt * r.gravity.y, dt * r.gravity.z};
    for (TestWeight& w : r.weights) {
        if (w.fixed)
            continue;
        w.velocity = {w.velocity.x * decay + g.x, w.velocity.y * decay + g.y, w.velocity.z * decay + g.z};
        callback(w, dt);
    }
}

inline TestWeight& moveWeight(TestWeight& w, float& dt)
{
    w.position += w.velocity * dt;
    return w;
}

inline bool sameBits(const Vector3<float>& a, const Vector3<float>& b)
{
    // Unlike ==, this tells -0 from +0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace tessera::physics::testing
