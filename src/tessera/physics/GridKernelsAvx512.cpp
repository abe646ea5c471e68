// The grid kernels sixteen floats wide. Built with -mavx512f (without FMA contraction); called only where
// the processor has AVX-512F.
#include "GridKernelBody.h"

#include <immintrin.h>

namespace tessera::physics {
namespace {

// Gives the shared kernel template its sixteen-lane operations, using nothing beyond AVX-512F.
// Records of four floats are gathered into, and scattered from, the 128-bit quarters of a
// register, because the unpack and shuffle steps between them do not cross quarters. The table
// built at the end carries the finished kernels to GridRelaxation.
struct Avx512 {
    using F = __m512;
    // GridRelaxation rounds its pitch up to a multiple of 16 floats, so 50 columns get 64, or four
    // whole vectors.
    static constexpr std::uint32_t N = 16;

    static F load(const float* p) { return _mm512_loadu_ps(p); }
    static void store(float* p, F v) { _mm512_storeu_ps(p, v); }
    // Faults unless p is 64-byte aligned.
    static void storeAligned(float* p, F v) { _mm512_store_ps(p, v); }
    static F set1(float v) { return _mm512_set1_ps(v); }
    static F add(F a, F b) { return _mm512_add_ps(a, b); }
    static F sub(F a, F b) { return _mm512_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
    static F div(F a, F b) { return _mm512_div_ps(a, b); }
    static F sqrt(F a) { return _mm512_sqrt_ps(a); }
    static F whereGreaterThanZero(F length, F f)
    {
        // The float AND for this width needs AVX512DQ, so a bit mask and a zeroing move select the
        // lanes instead.
        return _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(length, _mm512_setzero_ps(), _CMP_GT_OQ), f);
    }
    template <typename Lane>
    static F gather(Lane lane)
    {
        return _mm512_setr_ps(lane(0), lane(1), lane(2), lane(3), lane(4), lane(5), lane(6), lane(7), lane(8), lane(9),
                              lane(10), lane(11), lane(12), lane(13), lane(14), lane(15));
    }
    // The four floats at in[l] as lane l of a, b, c and d.
    static void loadQuads(float* const* in, F& a, F& b, F& c, F& d)
    {
        F q[4];
        for (int l = 0; l < 4; ++l) {
            F v = _mm512_castps128_ps512(_mm_loadu_ps(in[l]));
            // The cast leaves the upper three quarters undefined until these inserts fill them.
            // The quarter index must be a compile-time constant, so they are written out. For l =
            // 1 the register holds records 1, 5, 9 and 13.
            v = _mm512_insertf32x4(v, _mm_loadu_ps(in[4 + l]), 1);
            v = _mm512_insertf32x4(v, _mm_loadu_ps(in[8 + l]), 2);
            q[l] = _mm512_insertf32x4(v, _mm_loadu_ps(in[12 + l]), 3);
        }
        const F t0 = _mm512_unpacklo_ps(q[0], q[1]);
        const F t1 = _mm512_unpackhi_ps(q[0], q[1]);
        const F t2 = _mm512_unpacklo_ps(q[2], q[3]);
        const F t3 = _mm512_unpackhi_ps(q[2], q[3]);
        a = _mm512_shuffle_ps(t0, t2, 0x44);
        b = _mm512_shuffle_ps(t0, t2, 0xEE);
        c = _mm512_shuffle_ps(t1, t3, 0x44);
        d = _mm512_shuffle_ps(t1, t3, 0xEE);
    }
    static void storeQuads(float* const* out, F length, F x, F y, F z)
    {
        // Per 128-bit quarter q: (length, x, y, z) of lanes 4q .. 4q + 3.
        const F t0 = _mm512_unpacklo_ps(length, x);
        const F t1 = _mm512_unpackhi_ps(length, x);
        const F t2 = _mm512_unpacklo_ps(y, z);
        const F t3 = _mm512_unpackhi_ps(y, z);
        const F q[4] = {_mm512_shuffle_ps(t0, t2, 0x44), _mm512_shuffle_ps(t0, t2, 0xEE),
                        _mm512_shuffle_ps(t1, t3, 0x44), _mm512_shuffle_ps(t1, t3, 0xEE)};
        // Lane 4q + l lies in quarter q of q[l]: lane 9 is quarter 2 of q[1].
        for (int l = 0; l < 4; ++l) {
            _mm_storeu_ps(out[l], _mm512_castps512_ps128(q[l]));
            _mm_storeu_ps(out[4 + l], _mm512_extractf32x4_ps(q[l], 1));
            _mm_storeu_ps(out[8 + l], _mm512_extractf32x4_ps(q[l], 2));
            _mm_storeu_ps(out[12 + l], _mm512_extractf32x4_ps(q[l], 3));
        }
    }
};

} // namespace

// widestKernels does not pick this table; useVectorPath activates it, if the processor reports
// avx512f.
const GridKernels gridKernelsAvx512 = makeKernels<Avx512>("avx512");

} // namespace tessera::physics
