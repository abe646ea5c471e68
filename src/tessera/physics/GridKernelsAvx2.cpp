// The grid kernels eight floats wide. Built with -mavx2 (and without FMA, which would change results);
// called only where the processor has AVX2.
#include "GridKernelBody.h"

#include <immintrin.h>

namespace tessera::physics {
namespace {

// Adapts the AVX2 intrinsics to the set of static operations that the shared kernel template takes
// as its parameter. Arithmetic runs lane by lane on eight floats, while the quad functions
// transpose between one record of four floats per lane and one vector per component. The unnamed
// namespace gives the instantiated kernels internal linkage, so the linker cannot merge their AVX2
// code with another file's.
struct Avx2 {
    using F = __m256;
    static constexpr std::uint32_t N = 8;

    static F load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
    static void storeAligned(float* p, F v) { _mm256_store_ps(p, v); }
    static F set1(float v) { return _mm256_set1_ps(v); }
    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F div(F a, F b) { return _mm256_div_ps(a, b); }
    static F sqrt(F a) { return _mm256_sqrt_ps(a); }
    // The ordered compare is false for a NaN length as well as for zero, and the AND then clears
    // even an infinite or NaN f: lengths (2, 0) with f (0.5, inf) give (0.5, +0).
    static F whereGreaterThanZero(F length, F f)
    {
        return _mm256_and_ps(f, _mm256_cmp_ps(length, _mm256_setzero_ps(), _CMP_GT_OQ));
    }
    template <typename Lane>
    static F gather(Lane lane)
    {
        return _mm256_setr_ps(lane(0), lane(1), lane(2), lane(3), lane(4), lane(5), lane(6), lane(7));
    }
    // The four floats at in[l] as lane l of a, b, c and d.
    static void loadQuads(float* const* in, F& a, F& b, F& c, F& d)
    {
        F q[4];
        // Unpack and shuffle stay within 128-bit halves, so q[l] pairs records l and 4 + l: record
        // 5 enters the upper half of q[1] and ends in lane 5.
        for (int l = 0; l < 4; ++l)
            q[l] = _mm256_set_m128(_mm_loadu_ps(in[4 + l]), _mm_loadu_ps(in[l]));
        const F t0 = _mm256_unpacklo_ps(q[0], q[1]);
        const F t1 = _mm256_unpackhi_ps(q[0], q[1]);
        const F t2 = _mm256_unpacklo_ps(q[2], q[3]);
        const F t3 = _mm256_unpackhi_ps(q[2], q[3]);
        a = _mm256_shuffle_ps(t0, t2, 0x44);
        b = _mm256_shuffle_ps(t0, t2, 0xEE);
        c = _mm256_shuffle_ps(t1, t3, 0x44);
        d = _mm256_shuffle_ps(t1, t3, 0xEE);
    }
    static void storeQuads(float* const* out, F length, F x, F y, F z)
    {
        // Per 128-bit half: (length, x, y, z) of lanes 0 .. 3 and 4 .. 7.
        const F t0 = _mm256_unpacklo_ps(length, x);
        const F t1 = _mm256_unpackhi_ps(length, x);
        const F t2 = _mm256_unpacklo_ps(y, z);
        const F t3 = _mm256_unpackhi_ps(y, z);
        const F q0 = _mm256_shuffle_ps(t0, t2, 0x44);
        const F q1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const F q2 = _mm256_shuffle_ps(t1, t3, 0x44);
        const F q3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        _mm_storeu_ps(out[0], _mm256_castps256_ps128(q0));
        _mm_storeu_ps(out[1], _mm256_castps256_ps128(q1));
        _mm_storeu_ps(out[2], _mm256_castps256_ps128(q2));
        _mm_storeu_ps(out[3], _mm256_castps256_ps128(q3));
        _mm_storeu_ps(out[4], _mm256_extractf128_ps(q0, 1));
        _mm_storeu_ps(out[5], _mm256_extractf128_ps(q1, 1));
        _mm_storeu_ps(out[6], _mm256_extractf128_ps(q2, 1));
        _mm_storeu_ps(out[7], _mm256_extractf128_ps(q3, 1));
    }
};

} // namespace

// useVectorPath finds the table by this string.
const GridKernels gridKernelsAvx2 = makeKernels<Avx2>("avx2");

} // namespace tessera::physics
