#pragma once

// The vector type of the baseline instruction set, in the shape the step's kernels are written over: four
// SSE2 floats on x86-64, one plain float elsewhere. For code built for the baseline only; kernels for wider
// instruction sets have their own beside them (GridKernelsAvx2.cpp). Internal linkage, as in
// GridKernelBody.h.

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace tessera::physics {
namespace {

#if defined(__SSE2__) || defined(_M_X64)
struct Sse2 {
    using F = __m128;
    static constexpr std::uint32_t N = 4;

    static F load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, F v) { _mm_storeu_ps(p, v); }
    static void storeAligned(float* p, F v) { _mm_store_ps(p, v); }
    static F set1(float v) { return _mm_set1_ps(v); }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F div(F a, F b) { return _mm_div_ps(a, b); }
    static F sqrt(F a) { return _mm_sqrt_ps(a); }
    // f where length > 0, else +0.
    static F whereGreaterThanZero(F length, F f) { return _mm_and_ps(f, _mm_cmpgt_ps(length, _mm_setzero_ps())); }
    template <typename Lane>
    static F gather(Lane lane)
    {
        return _mm_setr_ps(lane(0), lane(1), lane(2), lane(3));
    }
    // The four floats at in[l] as lane l of a, b, c and d.
    static void loadQuads(float* const* in, F& a, F& b, F& c, F& d)
    {
        a = _mm_loadu_ps(in[0]);
        b = _mm_loadu_ps(in[1]);
        c = _mm_loadu_ps(in[2]);
        d = _mm_loadu_ps(in[3]);
        _MM_TRANSPOSE4_PS(a, b, c, d);
    }
    // (length, x, y, z) of lane l to out[l].
    static void storeQuads(float* const* out, F length, F x, F y, F z)
    {
        _MM_TRANSPOSE4_PS(length, x, y, z);
        _mm_storeu_ps(out[0], length);
        _mm_storeu_ps(out[1], x);
        _mm_storeu_ps(out[2], y);
        _mm_storeu_ps(out[3], z);
    }
};
using BaselineVector = Sse2;
#else
struct Scalar {
    using F = float;
    static constexpr std::uint32_t N = 1;

    static F load(const float* p) { return *p; }
    static void store(float* p, F v) { *p = v; }
    static void storeAligned(float* p, F v) { *p = v; }
    static F set1(float v) { return v; }
    static F add(F a, F b) { return a + b; }
    static F sub(F a, F b) { return a - b; }
    static F mul(F a, F b) { return a * b; }
    static F div(F a, F b) { return a / b; }
    static F sqrt(F a) { return __builtin_sqrtf(a); }
    static F whereGreaterThanZero(F length, F f) { return length > 0.0f ? f : 0.0f; }
    template <typename Lane>
    static F gather(Lane lane)
    {
        return lane(0);
    }
    static void loadQuads(float* const* in, F& a, F& b, F& c, F& d)
    {
        a = in[0][0];
        b = in[0][1];
        c = in[0][2];
        d = in[0][3];
    }
    static void storeQuads(float* const* out, F length, F x, F y, F z)
    {
        out[0][0] = length;
        out[0][1] = x;
        out[0][2] = y;
        out[0][3] = z;
    }
};
using BaselineVector = Scalar;
#endif

} // namespace
} // namespace tessera::physics
