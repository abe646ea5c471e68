#include "Normal.h"

#include <cmath>

namespace tessera::demo {

namespace {

constexpr double TWO_PI = 6.283185307179586;

} // namespace

float Normal::next()
{
    if (spareReady) {
        spareReady = false;
        return spare;
    }
    // A first deviate of exactly 0 makes the radius infinite; the generator does not guard against it.
    const double u1 = uniform();
    const float u2 = float(uniform());
    const double r = deviation * std::sqrt(-2.0 * std::log(u1));
    const double theta = u2 * TWO_PI;
    spare = float(mean + r * std::sin(theta));
    spareReady = true;
    return float(mean + r * std::cos(theta));
}

void Normal::setVariance(float v)
{
    variance = v;
    deviation = std::sqrt(v);
}

} // namespace tessera::demo
