#pragma once

// The row kernels of the grid step, written once over a vector type S and compiled in one source file per
// instruction set (GridKernelsSse2.cpp, GridKernelsAvx2.cpp). Everything here has internal linkage and calls
// no inline function of another header: code built for a wider instruction set must not be picked by the
// linker for callers built for the baseline.
//
// Bit-identical to the plain step: every spring's impulse is computed with the plain step's operations in
// its order (d rounded to float, sqrt, (L − rest) / L · dtK, e = d · f), and every weight adds the impulses
// of its springs in spring-list order, starting from its velocity, adding where it is the second end and
// subtracting where it is the first. For weight (r, c) that order is: down-right of (r − 1, c − 1), down of
// (r − 1, c), down-left of (r − 1, c + 1), right of (r, c − 1), then its own right, down, down-right and
// down-left; springs a weight does not have are left out (adding a zero would turn −0 into +0).

#include <tessera/physics/GridKernels.h>

#include <cstdint>

namespace tessera::physics {
namespace {

using WeightType = GridJob::WeightType;
using SpringType = GridJob::SpringType;

enum SpringClass : std::uint32_t { RIGHT = 0, DOWN = 1, DOWN_RIGHT = 2, DOWN_LEFT = 3 };

inline float* bankArray(float* bank, std::uint32_t kind, std::uint32_t component, std::uint32_t pitch)
{
    return bank + (kind * 3 + component) * pitch;
}

inline const float* bankArray(const float* bank, std::uint32_t kind, std::uint32_t component, std::uint32_t pitch)
{
    return bank + (kind * 3 + component) * pitch;
}

inline SpringType* springAt(const GridJob& job, std::uint32_t r, std::uint32_t k)
{
    SpringType* const* table = job.rowTable[r];
    return table ? table[k] : reinterpret_cast<SpringType*>(job.rowBase[r] + k * job.itemStride);
}

// Index within row r < rows − 1 of the spring of the given kind of column c (for the kinds column c has).
inline std::uint32_t springIndex(std::uint32_t c, std::uint32_t kind)
{
    return c == 0 ? kind : 3 + 4 * (c - 1) + kind;
}

inline void computeOne(const GridJob& job, SpringType* spring, const float* a, const float* b, std::uint32_t ia,
                       std::uint32_t ib, float* bank, std::uint32_t kind, std::uint32_t c)
{
    const std::uint32_t p = job.pitch;
    const float dx = a[ia] - b[ib];
    const float dy = a[p + ia] - b[p + ib];
    const float dz = a[2 * p + ia] - b[2 * p + ib];
    const float length = __builtin_sqrtf(dx * dx + dy * dy + dz * dz);
    const float f = length > 0.0f ? (length - spring->restLength) / length * job.constants.dtK : 0.0f;
    const float ex = dx * f;
    const float ey = dy * f;
    const float ez = dz * f;
    spring->length = length;
    spring->impulse.x = ex;
    spring->impulse.y = ey;
    spring->impulse.z = ez;
    bankArray(bank, kind, 0, p)[c] = ex;
    bankArray(bank, kind, 1, p)[c] = ey;
    bankArray(bank, kind, 2, p)[c] = ez;
}

// The next row's spring items and the weights of the row after it, asked for a few lines at a time while a
// row is computed: after a frame has swept the caches, their misses (and page walks) are then in flight
// while this row computes instead of one after another as the row reaches them.
struct Ahead {
    const char* next = nullptr;
    const char* end = nullptr;
    const char* nextWeight = nullptr;
    const char* endWeight = nullptr;
    std::uint32_t perCall = 0;
    std::uint32_t weightsPerCall = 0;

    static const char* line(const void* p)
    {
        return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(63));
    }

    // For the step of row r, spread over the given number of calls of some().
    void setRow(const GridJob& job, std::uint32_t r, std::uint32_t calls)
    {
        next = end = nextWeight = endWeight = nullptr;
        if (r + 1 < job.rows) {
            const std::uint32_t springs = r + 2 < job.rows ? 4 * job.columns - 3 : job.columns - 1;
            if (const char* base = job.rowBase[r + 1]) {
                next = line(base);
                end = base + springs * job.itemStride;
            }
        }
        if (r + 2 < job.rows) {
            const WeightType* weights = job.weights + std::size_t(r + 2) * job.columns;
            nextWeight = line(weights);
            endWeight = reinterpret_cast<const char*>(weights + job.columns);
        }
        perCall = std::uint32_t((end - next) / 64 / calls + 1);
        weightsPerCall = std::uint32_t((endWeight - nextWeight) / 64 / calls + 1);
    }

    void some()
    {
        for (std::uint32_t i = 0; i < perCall && next < end; ++i, next += 64)
            __builtin_prefetch(next, 1, 3);
        for (std::uint32_t i = 0; i < weightsPerCall && nextWeight < endWeight; ++i, nextWeight += 64)
            __builtin_prefetch(nextWeight, 1, 3);
    }

    // Whatever a row too narrow for many calls left.
    void rest()
    {
        for (; next < end; next += 64)
            __builtin_prefetch(next, 1, 3);
        for (; nextWeight < endWeight; nextWeight += 64)
            __builtin_prefetch(nextWeight, 1, 3);
    }
};

template <typename S>
struct Kernel {
    using F = typename S::F;
    static constexpr std::uint32_t N = S::N;

    // S::N springs of one kind for columns c .. c + N − 1: first ends a[ia + l], second ends b[ib + l], the
    // spring of lane l at index k + l · kStep of row r.
    static void computeGroup(const GridJob& job, std::uint32_t r, std::uint32_t k, std::uint32_t kStep, const float* a,
                             const float* b, std::uint32_t ia, std::uint32_t ib, float* bank, std::uint32_t kind,
                             std::uint32_t c)
    {
        const std::uint32_t p = job.pitch;
        SpringType* springs[N];
        SpringType* const* table = job.rowTable[r];
        if (table) {
            for (std::uint32_t l = 0; l < N; ++l)
                springs[l] = table[k + l * kStep];
        } else {
            char* item = job.rowBase[r] + k * job.itemStride;
            const std::size_t step = kStep * job.itemStride;
            for (std::uint32_t l = 0; l < N; ++l)
                springs[l] = reinterpret_cast<SpringType*>(item + l * step);
        }
        const F dx = S::sub(S::load(a + ia), S::load(b + ib));
        const F dy = S::sub(S::load(a + p + ia), S::load(b + p + ib));
        const F dz = S::sub(S::load(a + 2 * p + ia), S::load(b + 2 * p + ib));
        const F length = S::sqrt(S::add(S::add(S::mul(dx, dx), S::mul(dy, dy)), S::mul(dz, dz)));
        const F rest = S::gather([&](std::uint32_t l) { return springs[l]->restLength; });
        const F f =
            S::whereGreaterThanZero(length, S::mul(S::div(S::sub(length, rest), length), S::set1(job.constants.dtK)));
        const F ex = S::mul(dx, f);
        const F ey = S::mul(dy, f);
        const F ez = S::mul(dz, f);
        S::store(bankArray(bank, kind, 0, p) + c, ex);
        S::store(bankArray(bank, kind, 1, p) + c, ey);
        S::store(bankArray(bank, kind, 2, p) + c, ez);
        float* results[N];
        for (std::uint32_t l = 0; l < N; ++l)
            results[l] = &springs[l]->length;
        S::storeQuads(results, length, ex, ey, ez);
    }

    static void loadRow(const GridJob& job, std::uint32_t r, float* mirror)
    {
        const std::uint32_t p = job.pitch;
        const WeightType* w = job.weights + std::size_t(r) * job.columns;
        for (std::uint32_t c = 0; c < job.columns; ++c) {
            mirror[c] = w[c].position.x;
            mirror[p + c] = w[c].position.y;
            mirror[2 * p + c] = w[c].position.z;
        }
    }

    static void computeRow(const GridJob& job, std::uint32_t r, const float* m, const float* n, float* bank)
    {
        computeRowAhead(job, r, m, n, bank, nullptr);
    }

    static void computeRowAhead(const GridJob& job, std::uint32_t r, const float* m, const float* n, float* bank,
                                Ahead* ahead)
    {
        const std::uint32_t columns = job.columns;
        if (r + 1 == job.rows) {
            std::uint32_t c = 0;
            for (; c + N <= columns - 1; c += N)
                computeGroup(job, r, c, 1, m, m, c, c + 1, bank, RIGHT, c);
            for (; c + 1 < columns; ++c)
                computeOne(job, springAt(job, r, c), m, m, c, c + 1, bank, RIGHT, c);
            return;
        }
        computeOne(job, springAt(job, r, 0), m, m, 0, 1, bank, RIGHT, 0);
        computeOne(job, springAt(job, r, 1), m, n, 0, 0, bank, DOWN, 0);
        computeOne(job, springAt(job, r, 2), m, n, 0, 1, bank, DOWN_RIGHT, 0);
        std::uint32_t c = 1;
        for (; c + N <= columns - 1; c += N) {
            const std::uint32_t k = springIndex(c, 0);
            if (ahead)
                ahead->some();
            computeGroup(job, r, k + RIGHT, 4, m, m, c, c + 1, bank, RIGHT, c);
            if (ahead)
                ahead->some();
            computeGroup(job, r, k + DOWN, 4, m, n, c, c, bank, DOWN, c);
            if (ahead)
                ahead->some();
            computeGroup(job, r, k + DOWN_RIGHT, 4, m, n, c, c + 1, bank, DOWN_RIGHT, c);
            if (ahead)
                ahead->some();
            computeGroup(job, r, k + DOWN_LEFT, 4, m, n, c, c - 1, bank, DOWN_LEFT, c);
        }
        for (; c + 1 < columns; ++c) {
            const std::uint32_t k = springIndex(c, 0);
            computeOne(job, springAt(job, r, k + RIGHT), m, m, c, c + 1, bank, RIGHT, c);
            computeOne(job, springAt(job, r, k + DOWN), m, n, c, c, bank, DOWN, c);
            computeOne(job, springAt(job, r, k + DOWN_RIGHT), m, n, c, c + 1, bank, DOWN_RIGHT, c);
            computeOne(job, springAt(job, r, k + DOWN_LEFT), m, n, c, c - 1, bank, DOWN_LEFT, c);
        }
        const std::uint32_t last = columns - 1;
        const std::uint32_t k = 3 + 4 * (last - 1);
        computeOne(job, springAt(job, r, k), m, n, last, last, bank, DOWN, last);
        computeOne(job, springAt(job, r, k + 1), m, n, last, last - 1, bank, DOWN_LEFT, last);
    }

    static void finishWeight(const GridJob& job, WeightType& w, float x, float y, float z)
    {
        if (w.fixed) {
            w.velocity.x = x;
            w.velocity.y = y;
            w.velocity.z = z;
            return;
        }
        const StepConstants& k = job.constants;
        w.velocity.x = x * k.decay + k.g.x;
        w.velocity.y = y * k.decay + k.g.y;
        w.velocity.z = z * k.decay + k.g.z;
        if (job.callback)
            job.callback(w, *job.dt);
    }

    // Weight (r, c) with whichever springs it has.
    static void finishOne(const GridJob& job, std::uint32_t r, std::uint32_t c, const float* previous,
                          const float* bank)
    {
        const std::uint32_t p = job.pitch;
        const std::uint32_t last = job.columns - 1;
        WeightType& w = job.weights[std::size_t(r) * job.columns + c];
        float v[3] = {w.velocity.x, w.velocity.y, w.velocity.z};
        for (std::uint32_t i = 0; i < 3; ++i) {
            float s = v[i];
            if (r > 0) {
                if (c > 0)
                    s = s + bankArray(previous, DOWN_RIGHT, i, p)[c - 1];
                s = s + bankArray(previous, DOWN, i, p)[c];
                if (c < last)
                    s = s + bankArray(previous, DOWN_LEFT, i, p)[c + 1];
            }
            if (c > 0)
                s = s + bankArray(bank, RIGHT, i, p)[c - 1];
            if (c < last)
                s = s - bankArray(bank, RIGHT, i, p)[c];
            if (r + 1 < job.rows) {
                s = s - bankArray(bank, DOWN, i, p)[c];
                if (c < last)
                    s = s - bankArray(bank, DOWN_RIGHT, i, p)[c];
                if (c > 0)
                    s = s - bankArray(bank, DOWN_LEFT, i, p)[c];
            }
            v[i] = s;
        }
        finishWeight(job, w, v[0], v[1], v[2]);
    }

    // Interior weights (r, c .. c + N − 1) of an interior row: all eight springs each.
    static void finishGroup(const GridJob& job, std::uint32_t r, std::uint32_t c, const float* previous,
                            const float* bank)
    {
        const std::uint32_t p = job.pitch;
        WeightType* w = job.weights + std::size_t(r) * job.columns + c;
        bool anyFixed = false;
        float* velocities[N];
        for (std::uint32_t l = 0; l < N; ++l) {
            anyFixed = anyFixed || w[l].fixed;
            velocities[l] = &w[l].velocity.x;
        }
        // The four floats from each velocity: its three components and the mass after them, written back
        // unchanged.
        F v[3];
        F mass;
        S::loadQuads(velocities, v[0], v[1], v[2], mass);
        const F decay = S::set1(job.constants.decay);
        const float g[3] = {job.constants.g.x, job.constants.g.y, job.constants.g.z};
        F damped[3];
        for (std::uint32_t i = 0; i < 3; ++i) {
            F s = v[i];
            s = S::add(s, S::load(bankArray(previous, DOWN_RIGHT, i, p) + c - 1));
            s = S::add(s, S::load(bankArray(previous, DOWN, i, p) + c));
            s = S::add(s, S::load(bankArray(previous, DOWN_LEFT, i, p) + c + 1));
            s = S::add(s, S::load(bankArray(bank, RIGHT, i, p) + c - 1));
            s = S::sub(s, S::load(bankArray(bank, RIGHT, i, p) + c));
            s = S::sub(s, S::load(bankArray(bank, DOWN, i, p) + c));
            s = S::sub(s, S::load(bankArray(bank, DOWN_RIGHT, i, p) + c));
            s = S::sub(s, S::load(bankArray(bank, DOWN_LEFT, i, p) + c));
            v[i] = s;
            damped[i] = S::add(S::mul(s, decay), S::set1(g[i]));
        }
        if (!anyFixed) {
            S::storeQuads(velocities, damped[0], damped[1], damped[2], mass);
            if (job.callback)
                for (std::uint32_t l = 0; l < N; ++l)
                    job.callback(w[l], *job.dt);
            return;
        }
        // A fixed weight keeps its sums undamped and gets no callback.
        alignas(64) float sums[3][N];
        alignas(64) float moving[3][N];
        for (std::uint32_t i = 0; i < 3; ++i) {
            S::storeAligned(sums[i], v[i]);
            S::storeAligned(moving[i], damped[i]);
        }
        for (std::uint32_t l = 0; l < N; ++l) {
            WeightType& weight = w[l];
            const float(*chosen)[N] = weight.fixed ? sums : moving;
            weight.velocity.x = chosen[0][l];
            weight.velocity.y = chosen[1][l];
            weight.velocity.z = chosen[2][l];
            if (!weight.fixed && job.callback)
                job.callback(weight, *job.dt);
        }
    }

    static void finishRow(const GridJob& job, std::uint32_t r, const float* previous, const float* bank)
    {
        const std::uint32_t columns = job.columns;
        if (r == 0 || r + 1 == job.rows) {
            for (std::uint32_t c = 0; c < columns; ++c)
                finishOne(job, r, c, previous, bank);
            return;
        }
        finishOne(job, r, 0, previous, bank);
        std::uint32_t c = 1;
        for (; c + N <= columns - 1; c += N)
            finishGroup(job, r, c, previous, bank);
        for (; c < columns; ++c)
            finishOne(job, r, c, previous, bank);
    }

    static void relaxSerial(const GridJob& job, float* scratch)
    {
        const std::uint32_t bankSize = GRID_BANK_ARRAYS * job.pitch;
        const std::uint32_t mirrorSize = GRID_MIRROR_ARRAYS * job.pitch;
        float* banks[2] = {scratch, scratch + bankSize};
        float* mirrors[2] = {scratch + 2 * bankSize, scratch + 2 * bankSize + mirrorSize};
        Ahead ahead;
        const std::uint32_t calls = 4 * (job.columns > 2 + N ? (job.columns - 2) / N : 1);
        loadRow(job, 0, mirrors[0]);
        for (std::uint32_t r = 0; r < job.rows; ++r) {
            float* m = mirrors[r & 1];
            float* n = mirrors[(r + 1) & 1];
            if (r + 1 < job.rows)
                loadRow(job, r + 1, n);
            if (job.lookAhead) {
                ahead.setRow(job, r, calls);
                computeRowAhead(job, r, m, n, banks[r & 1], &ahead);
                ahead.rest();
            } else {
                computeRowAhead(job, r, m, n, banks[r & 1], nullptr);
            }
            finishRow(job, r, banks[(r + 1) & 1], banks[r & 1]);
        }
    }
};

template <typename S>
constexpr GridKernels makeKernels(const char* name)
{
    return GridKernels{
        name, S::N, &Kernel<S>::relaxSerial, &Kernel<S>::loadRow, &Kernel<S>::computeRow, &Kernel<S>::finishRow};
}

} // namespace
} // namespace tessera::physics
