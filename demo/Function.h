#pragma once

#include <tessera/math/Vector3.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <memory>

namespace tessera::demo {

// A closed space curve of period 1, a truncated Fourier series per coordinate: the constant term c0, then
// the cosine and sine coefficients of each harmonic, c0, a1, b1, a2, b2, ... an, bn.
class Function : public Object {
    TESSERA_CLASS(Object, "Function")

public:
    // 2n + 1 coefficients, zero until the caller writes them.
    explicit Function(unsigned n = 0);
    Function(const Function& other);
    Function& operator=(const Function& other);

    // Allocates 2n + 1 new coefficients (zero) when n differs from the current count; else nothing.
    void resize(unsigned n);
    Vector3<float> evaluate(float t) const;
    // Same harmonics, every coefficient times s.
    Function scaled(float s) const;
    // The larger harmonic count; the shared coefficients summed, the rest copied from the longer function.
    Function plus(const Function& other) const;

    unsigned getCoefficientCount() const { return 2 * harmonics + 1; }
    Vector3<float>& operator[](unsigned i) { return coefficients[i]; }
    const Vector3<float>& operator[](unsigned i) const { return coefficients[i]; }

    unsigned harmonics = 0;
    std::unique_ptr<Vector3<float>[]> coefficients;
};

} // namespace tessera::demo
