#pragma once

#include <tessera/math/Vector3.h>

namespace tessera::physics {

// What one step derives from its length and the relaxator's parameters: made once per relax() and handed to
// whichever path steps the springs, so every path starts from the same bits. Plain data, so that kernels
// built for other instruction sets can read it.
struct StepConstants {
    // The time step times the relaxator's stiffness.
    float dtK;
    // The velocities' decay over the step: exp(-dt × damping).
    float decay;
    // Gravity times the time step.
    Vector3<float> g;
};

} // namespace tessera::physics
