/*
 * Evaluates and combines truncated Fourier series whose coefficients sit in one array. Copying,
 * scaling and adding rely on resize or the constructor to keep that array at 2 * harmonics + 1
 * entries, the length the loops run over.
 */
#include "Function.h"

#include <algorithm>
#include <cmath>

namespace tessera::demo {

namespace {

constexpr float TWO_PI = 6.2831855f;

} // namespace

Function::Function(unsigned n) : harmonics(n), coefficients(std::make_unique<Vector3<float>[]>(2 * n + 1))
{
}

Function::Function(const Function& other) : Object(), harmonics(0)
{
    coefficients = std::make_unique<Vector3<float>[]>(1);
    *this = other;
}

Function& Function::operator=(const Function& other)
{
    if (this == &other)
        return *this;
    resize(other.harmonics);
    std::copy(other.coefficients.get(), other.coefficients.get() + other.getCoefficientCount(), coefficients.get());
    return *this;
}

// Old coefficients are discarded when n changes, not carried over.
void Function::resize(unsigned n)
{
    if (n == harmonics && coefficients)
        return;
    harmonics = n;
    coefficients = std::make_unique<Vector3<float>[]>(2 * n + 1);
}

Vector3<float> Function::evaluate(float t) const
{
    const float theta = t * TWO_PI;
    // The constant term counts half: with c0 = (2, 0, 0) and no harmonics the curve stays at (1,
    // 0, 0).
    Vector3<float> result = coefficients[0] * 0.5f;
    for (unsigned k = 1; k <= harmonics; ++k) {
        const float angle = float(k) * theta;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const Vector3<float>& a = coefficients[2 * k - 1];
        const Vector3<float>& b = coefficients[2 * k];
        result += a * c + b * s;
    }
    return result;
}

Function Function::scaled(float s) const
{
    Function result(harmonics);
    for (unsigned i = 0; i < getCoefficientCount(); ++i)
        result.coefficients[i] = coefficients[i] * s;
    return result;
}

Function Function::plus(const Function& other) const
{
    // Starting from the longer series keeps its upper terms: with 1 and 3 harmonics, entries 0 to
    // 2 are summed and 3 to 6 stay as copied.
    const Function& longer = harmonics >= other.harmonics ? *this : other;
    const Function& shorter = harmonics >= other.harmonics ? other : *this;
    Function result(longer);
    for (unsigned i = 0; i < shorter.getCoefficientCount(); ++i)
        result.coefficients[i] += shorter.coefficients[i];
    return result;
}

} // namespace tessera::demo
