/*
 * Steps a spring network laid out as a grid, four or eight weights at a time. build() accepts only
 * a spring list in exact grid order, then sets up spring pointers and impulses per class, padded
 * so that whole vectors need no edge branches. relax() copies the positions into separate x, y and
 * z arrays; then, row by row, it computes the springs starting in the row and finishes its weights
 * from these and the springs of the row above. Each step overwrites these shared arrays, so
 * relax() needs a build() that returned true, and one grid runs one step at a time.
 */
#include <tessera/physics/RelaxationGrid.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TESSERA_RELAX_GRID 1
#endif

// Eight lanes where the processor has them, chosen when the grid is built.
#if defined(TESSERA_RELAX_GRID) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TESSERA_RELAX_WIDE 1
// Lets single functions use AVX while the rest of the file keeps the baseline instruction set.
// Such a function may run only after the processor check in build() has passed.
#define TESSERA_TARGET_WIDE __attribute__((target("avx")))
#endif

namespace tessera::physics {

namespace {

// Whether a spring's impulse follows its length directly in memory, so that both take one store.
const bool lengthThenImpulse = [] {
    Spring<float, 3> spring;
    // The four floats of one 16-byte store then land on length and the impulse's x, y and z. With
    // a gap or another order the store would hit other members, so build() refuses every grid when
    // this is false.
    return reinterpret_cast<char*>(&spring.impulse) - reinterpret_cast<char*>(&spring.length) ==
           static_cast<std::ptrdiff_t>(sizeof(float));
}();

// Read by build(), so a change reaches a grid only when it is built again.
bool wideLanesAllowed = true;

} // namespace

void RelaxationGrid::allowWideLanes(bool allowed)
{
    wideLanesAllowed = allowed;
}

bool RelaxationGrid::build(const std::vector<SpringType*>& springs, const std::vector<std::uint32_t>& firstEnd,
                           const std::vector<std::uint32_t>& secondEnd, std::uint32_t weightCount)
{
#ifdef TESSERA_RELAX_GRID
    // The three lists run in parallel, one entry per spring. Entry 1 must also start at weight 0,
    // because its other end gives the row length below.
    if (!lengthThenImpulse || springs.size() < 2 || firstEnd[1] != 0)
        return false;
    // Weight 0 lists its right spring first and its down spring second, and the down spring ends
    // at the first weight of row 1. With springs 0-1 and 0-3 the grid has 3 columns.
    columns = secondEnd[1];
    // Testing for fewer than 2 columns first also keeps a zero from reaching the remainder and the
    // division.
    if (columns < 2 || weightCount % columns != 0 || weightCount / columns < 2)
        return false;
    rows = weightCount / columns;
    // The size so far rests on one spring, so the whole list is checked before any table is built
    // from it.
    if (!matchesGrid(firstEnd, secondEnd))
        return false;
#ifdef TESSERA_RELAX_WIDE
    wide = wideLanesAllowed && __builtin_cpu_supports("avx");
#endif
    const std::uint32_t lanes = wide ? 8 : 4;
    // Rounds the row up to whole vectors: 10 columns become 12 with 4 lanes and 16 with 8.
    vectorColumns = (columns + lanes - 1) / lanes * lanes;
    // The extra lanes at the end take the loads that start one slot further right, for the right
    // and down-right neighbours; the left padding takes those that start one slot further left.
    stride = LEFT_PADDING + vectorColumns + lanes;
    // Must follow the choice of lanes, since the slots depend on stride.
    placeSprings(springs);
    fillPadding();
    return true;
#else
    (void)springs;
    (void)firstEnd;
    (void)secondEnd;
    (void)weightCount;
    return false;
#endif
}

// Replays the order a grid would list its springs in and compares each entry: for each weight
// right, down, down-right, down-left, leaving out those that would cross an edge. A grid of 3
// columns and 2 rows gives 11 springs, starting 0-1, 0-3, 0-4, 1-2, 1-4, 1-5, 1-3.
bool RelaxationGrid::matchesGrid(const std::vector<std::uint32_t>& firstEnd,
                                 const std::vector<std::uint32_t>& secondEnd) const
{
    const std::size_t count = firstEnd.size();
    std::size_t i = 0;
    auto next = [&](std::uint32_t a, std::uint32_t b) {
        if (i >= count || firstEnd[i] != a || secondEnd[i] != b)
            return false;
        ++i;
        return true;
    };
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t k = r * columns + c;
            if (c + 1 < columns && !next(k, k + 1))
                return false;
            if (r + 1 < rows && !next(k, k + columns))
                return false;
            if (r + 1 < rows && c + 1 < columns && !next(k, k + columns + 1))
                return false;
            if (r + 1 < rows && c > 0 && !next(k, k + columns - 1))
                return false;
        }
    // Springs left over after the last weight also rule the grid out, since no slot would hold
    // them.
    return i == count;
}

// Walks the list in the order matchesGrid() has just confirmed, so the running index needs no
// bounds check. The conditions here and there must stay the same, or springs land in the wrong
// slots.
void RelaxationGrid::placeSprings(const std::vector<SpringType*>& springs)
{
    const std::size_t slots = std::size_t(rows + 2) * stride;
    for (auto& list : spring)
        list.assign(slots, &scratch);
    std::size_t i = 0;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t s = slot(r, c);
            if (c + 1 < columns)
                spring[RIGHT][s] = springs[i++];
            if (r + 1 < rows)
                spring[DOWN][s] = springs[i++];
            if (r + 1 < rows && c + 1 < columns)
                spring[DOWN_RIGHT][s] = springs[i++];
            if (r + 1 < rows && c > 0)
                spring[DOWN_LEFT][s] = springs[i++];
        }
    px.assign(slots, 0.0f);
    py.assign(slots, 0.0f);
    pz.assign(slots, 0.0f);
}

// Every slot starts as -0, the value that can be added to anything; the slots of springs that a weight would
// subtract but does not have are +0. computeRow() puts back those it overwrites.
void RelaxationGrid::fillPadding()
{
    const std::size_t slots = std::size_t(rows + 2) * stride;
    for (unsigned k = 0; k < CLASSES; ++k) {
        // Adding -0 leaves every value as it is, even -0, whereas -0 plus +0 gives +0. Subtracting
        // +0 likewise changes nothing. Each missing spring thus needs the zero that fits how it is
        // used, or the sign of a zero velocity could change.
        ex[k].assign(slots, -0.0f);
        ey[k].assign(slots, -0.0f);
        ez[k].assign(slots, -0.0f);
    }
    auto none = [this](unsigned k, std::uint32_t s) {
        ex[k][s] = 0.0f;
        ey[k][s] = 0.0f;
        ez[k][s] = 0.0f;
    };
    for (std::uint32_t r = 0; r < rows; ++r) {
        // The last column has no springs to the right and the first none to the lower left, yet
        // their weights still subtract these slots.
        none(RIGHT, slot(r, columns - 1));
        none(DOWN_RIGHT, slot(r, columns - 1));
        none(DOWN_LEFT, slot(r, 0));
    }
    for (std::uint32_t c = 0; c < columns; ++c) {
        // relax() computes only the right springs of the last row, so these zeros stay in place
        // from step to step.
        none(DOWN, slot(rows - 1, c));
        none(DOWN_RIGHT, slot(rows - 1, c));
        none(DOWN_LEFT, slot(rows - 1, c));
    }
}

void RelaxationGrid::relax(RelaxatorType& relaxator, WeightCallback callback, float& dt)
{
    WeightType* weights = relaxator.weights.getElements();
    const Vector3<float>& gravity = relaxator.gravity;
    // The factors are worked out once, before any callback. If dt changes during the step, only
    // the value handed to later callbacks differs, not the stiffness, damping or gravity of this
    // step.
    const Step step{weights,
                    callback,
                    &dt,
                    dt * relaxator.stiffness,
                    std::exp(-dt * relaxator.damping),
                    {dt * gravity.x, dt * gravity.y, dt * gravity.z}};
    // All positions are taken before any callback runs, as the spring-by-spring step takes them.
    load(weights);
    // A weight is touched only by springs that start in its own row or the one above, so it can be
    // finished as soon as its row is computed. Going from top to bottom keeps the upper row's
    // impulses ready.
    for (std::uint32_t r = 0; r < rows; ++r) {
        // The last row has only right springs, which are class 0, so a count of 1 selects just
        // them. It also keeps computeRow() from using positions below the grid.
        const unsigned classes = r + 1 < rows ? unsigned(CLASSES) : 1u;
#ifdef TESSERA_RELAX_WIDE
        if (wide) {
            computeRowWide(r, classes, step.dtK);
            finishRowWide(step, r);
            continue;
        }
#endif
        computeRow(r, classes, step.dtK);
        finishRow(step, r);
    }
}

#ifdef TESSERA_RELAX_GRID

// Turns the positions of four weights at a time into runs of x, y and z. It serves both widths,
// because a row padded to a multiple of 8 is also a multiple of 4.
void RelaxationGrid::load(const WeightType* weights)
{
    for (std::uint32_t r = 0; r < rows; ++r) {
        const WeightType* w = weights + std::size_t(r) * columns;
        for (std::uint32_t c = 0; c < vectorColumns; c += 4) {
            __m128 lane[4];
            // Lanes past the last column get zeros instead of a weight, which would belong to the
            // next row or lie past the array. With 6 columns the second vector reads weights 4 and
            // 5 and two zeros. Each load takes four floats; the one after z ends up in lane[3] and
            // is dropped.
            for (std::uint32_t l = 0; l < 4; ++l)
                lane[l] = c + l < columns ? _mm_loadu_ps(&w[c + l].position.x) : _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(lane[0], lane[1], lane[2], lane[3]);
            const std::uint32_t s = slot(r, c);
            _mm_storeu_ps(px.data() + s, lane[0]);
            _mm_storeu_ps(py.data() + s, lane[1]);
            _mm_storeu_ps(pz.data() + s, lane[2]);
        }
    }
}

// Computes every spring that starts in the row, one class at a time for four weights. The results
// go to the impulse arrays for finishRow() and to the springs themselves.
void RelaxationGrid::computeRow(std::uint32_t row, unsigned classes, float dtK)
{
    // Distance in slots from a weight to the other end of its spring, in class order: right, down,
    // down-right, down-left.
    const std::ptrdiff_t offset[CLASSES] = {1, std::ptrdiff_t(stride), std::ptrdiff_t(stride) + 1,
                                            std::ptrdiff_t(stride) - 1};
    const __m128 k = _mm_set1_ps(dtK);
    const __m128 zero = _mm_setzero_ps();
    const float* x = px.data();
    const float* y = py.data();
    const float* z = pz.data();
    for (std::uint32_t c = 0; c < vectorColumns; c += 4) {
        const std::uint32_t s = slot(row, c);
        const __m128 ax = _mm_loadu_ps(x + s);
        const __m128 ay = _mm_loadu_ps(y + s);
        const __m128 az = _mm_loadu_ps(z + s);
        __m128 out[CLASSES][4];
        for (unsigned cl = 0; cl < classes; ++cl) {
            SpringType* const* sp = spring[cl].data() + s;
            const std::size_t b = s + offset[cl];
            const __m128 rest =
                _mm_setr_ps(sp[0]->restLength, sp[1]->restLength, sp[2]->restLength, sp[3]->restLength);
            // Points from the second end to the first. A stretched spring therefore pulls its ends
            // together when the first subtracts the impulse and the second adds it.
            const __m128 dx = _mm_sub_ps(ax, _mm_loadu_ps(x + b));
            const __m128 dy = _mm_sub_ps(ay, _mm_loadu_ps(y + b));
            const __m128 dz = _mm_sub_ps(az, _mm_loadu_ps(z + b));
            __m128 length =
                _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
            // A spring whose ends coincide (length 0, or not a number) gets no impulse.
            __m128 f = _mm_mul_ps(_mm_div_ps(_mm_sub_ps(length, rest), length), k);
            // The division has already run for all lanes; the mask clears the infinity or NaN that
            // a zero length leaves in f.
            f = _mm_and_ps(f, _mm_cmpgt_ps(length, zero));
            __m128 qx = _mm_mul_ps(dx, f);
            __m128 qy = _mm_mul_ps(dy, f);
            __m128 qz = _mm_mul_ps(dz, f);
            _mm_storeu_ps(ex[cl].data() + s, qx);
            _mm_storeu_ps(ey[cl].data() + s, qy);
            _mm_storeu_ps(ez[cl].data() + s, qz);
            // The impulses must be stored before this, as it overwrites them: afterwards each
            // register holds length, x, y and z of one spring, ready for a single store.
            _MM_TRANSPOSE4_PS(length, qx, qy, qz);
            out[cl][0] = length;
            out[cl][1] = qx;
            out[cl][2] = qy;
            out[cl][3] = qz;
        }
        // In list order: the springs of one weight after another.
        for (unsigned l = 0; l < 4; ++l)
            for (unsigned cl = 0; cl < classes; ++cl)
                _mm_storeu_ps(&spring[cl][s + l]->length, out[cl][l]);
    }
    // Has to wait for the last vector of the row and come before finishRow() reads the slots.
    restorePadding(row, classes);
}

// The slots of missing springs at the ends of a row, which computing whole vectors overwrote.
void RelaxationGrid::restorePadding(std::uint32_t row, unsigned classes)
{
    auto none = [this](unsigned cl, std::uint32_t s, float value) {
        ex[cl][s] = value;
        ey[cl][s] = value;
        ez[cl][s] = value;
    };
    none(RIGHT, slot(row, columns - 1), 0.0f);
    if (classes == CLASSES) {
        none(DOWN_RIGHT, slot(row, columns - 1), 0.0f);
        none(DOWN_LEFT, slot(row, 0), 0.0f);
        // The last weight of the next row adds this slot as its upper-right spring, which does not
        // exist, so it needs -0 while the others, which are subtracted, need +0.
        none(DOWN_LEFT, slot(row, columns), -0.0f);
    }
}

// The velocity sums, in the order of the spring list: the springs from the row above (down-right of the
// upper-left neighbour, down of the upper, down-left of the upper-right), the right spring of the left
// neighbour, then the weight's own four.
void RelaxationGrid::finishRow(const Step& step, std::uint32_t row)
{
    const __m128 decay = _mm_set1_ps(step.decay);
    const __m128 gx = _mm_set1_ps(step.g.x);
    const __m128 gy = _mm_set1_ps(step.g.y);
    const __m128 gz = _mm_set1_ps(step.g.z);
    const std::ptrdiff_t up = stride;
    WeightType* weights = step.weights + std::size_t(row) * columns;
    for (std::uint32_t c = 0; c < vectorColumns; c += 4) {
        // Number of real weights in this vector: with 6 columns 4, then 2. The remaining lanes are
        // computed but never written back.
        const std::uint32_t n = std::min<std::uint32_t>(4, columns - c);
        WeightType* w = weights + c;
        __m128 v[4];
        for (std::uint32_t l = 0; l < 4; ++l)
            v[l] = l < n ? _mm_loadu_ps(&w[l].velocity.x) : _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        const std::size_t s = slot(row, c);
        __m128 sum[3] = {v[0], v[1], v[2]};
        const std::vector<float>* e[3] = {ex, ey, ez};
        for (unsigned i = 0; i < 3; ++i) {
            const std::vector<float>* q = e[i];
            __m128 t = sum[i];
            // Row 0 reads the padding row above the grid here, where every slot holds -0.
            t = _mm_add_ps(t, _mm_loadu_ps(q[DOWN_RIGHT].data() + s - up - 1));
            t = _mm_add_ps(t, _mm_loadu_ps(q[DOWN].data() + s - up));
            t = _mm_add_ps(t, _mm_loadu_ps(q[DOWN_LEFT].data() + s - up + 1));
            t = _mm_add_ps(t, _mm_loadu_ps(q[RIGHT].data() + s - 1));
            t = _mm_sub_ps(t, _mm_loadu_ps(q[RIGHT].data() + s));
            t = _mm_sub_ps(t, _mm_loadu_ps(q[DOWN].data() + s));
            t = _mm_sub_ps(t, _mm_loadu_ps(q[DOWN_RIGHT].data() + s));
            t = _mm_sub_ps(t, _mm_loadu_ps(q[DOWN_LEFT].data() + s));
            sum[i] = t;
        }
        // Damping applies to the velocity with the impulses already added, and gravity comes after
        // it undamped: a sum of 2 with decay 0.5 and a gravity step of -0.1 gives 0.9.
        __m128 free[4] = {_mm_add_ps(_mm_mul_ps(sum[0], decay), gx), _mm_add_ps(_mm_mul_ps(sum[1], decay), gy),
                          _mm_add_ps(_mm_mul_ps(sum[2], decay), gz), _mm_setzero_ps()};
        __m128 held[4] = {sum[0], sum[1], sum[2], _mm_setzero_ps()};
        _MM_TRANSPOSE4_PS(free[0], free[1], free[2], free[3]);
        _MM_TRANSPOSE4_PS(held[0], held[1], held[2], held[3]);
        for (std::uint32_t l = 0; l < n; ++l) {
            WeightType& weight = w[l];
            // A fixed weight keeps its sums, undamped, and is not moved.
            const bool fixed = weight.fixed;
            const __m128 value = fixed ? held[l] : free[l];
            // Writes x and y, then z on its own, so that the float behind the velocity, which the
            // load above also read, is left alone.
            _mm_storel_pi(reinterpret_cast<__m64*>(&weight.velocity.x), value);
            _mm_store_ss(&weight.velocity.z, _mm_movehl_ps(value, value));
            if (!fixed && step.callback)
                step.callback(weight, *step.dt);
        }
    }
}


#ifdef TESSERA_RELAX_WIDE

namespace {

// Lane j of the four results in each half of r[j]: (length, x, y, z) of lanes j and j + 4.
TESSERA_TARGET_WIDE inline void transposeHalves(__m256 l, __m256 x, __m256 y, __m256 z, __m256 r[4])
{
    // The unpack and shuffle instructions work within each 128-bit half, so lanes 0 to 3 and 4 to
    // 7 are transposed side by side. Lane 6 ends up in the upper half of r[2].
    const __m256 t0 = _mm256_unpacklo_ps(l, x);
    const __m256 t1 = _mm256_unpackhi_ps(l, x);
    const __m256 t2 = _mm256_unpacklo_ps(y, z);
    const __m256 t3 = _mm256_unpackhi_ps(y, z);
    r[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    r[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    r[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    r[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

TESSERA_TARGET_WIDE inline __m128 half(__m256 v, unsigned upper)
{
    return upper ? _mm256_extractf128_ps(v, 1) : _mm256_castps256_ps128(v);
}

} // namespace

// The eight-lane twin of computeRow(), with the same operations in the same order; a change to one
// belongs in the other as well. Call it only when wide is set, which also makes vectorColumns a
// multiple of 8.
TESSERA_TARGET_WIDE void RelaxationGrid::computeRowWide(std::uint32_t row, unsigned classes, float dtK)
{
    const std::ptrdiff_t offset[CLASSES] = {1, std::ptrdiff_t(stride), std::ptrdiff_t(stride) + 1,
                                            std::ptrdiff_t(stride) - 1};
    const __m256 k = _mm256_set1_ps(dtK);
    const __m256 zero = _mm256_setzero_ps();
    const float* x = px.data();
    const float* y = py.data();
    const float* z = pz.data();
    for (std::uint32_t c = 0; c < vectorColumns; c += 8) {
        const std::uint32_t s = slot(row, c);
        const __m256 ax = _mm256_loadu_ps(x + s);
        const __m256 ay = _mm256_loadu_ps(y + s);
        const __m256 az = _mm256_loadu_ps(z + s);
        __m256 out[CLASSES][4];
        for (unsigned cl = 0; cl < classes; ++cl) {
            SpringType* const* sp = spring[cl].data() + s;

            const std::size_t b = s + offset[cl];
            const __m256 rest = _mm256_setr_ps(sp[0]->restLength, sp[1]->restLength, sp[2]->restLength,
                                               sp[3]->restLength, sp[4]->restLength, sp[5]->restLength,
                                               sp[6]->restLength, sp[7]->restLength);
            const __m256 dx = _mm256_sub_ps(ax, _mm256_loadu_ps(x + b));
            const __m256 dy = _mm256_sub_ps(ay, _mm256_loadu_ps(y + b));
            const __m256 dz = _mm256_sub_ps(az, _mm256_loadu_ps(z + b));
            const __m256 length = _mm256_sqrt_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz)));
            __m256 f = _mm256_mul_ps(_mm256_div_ps(_mm256_sub_ps(length, rest), length), k);
            f = _mm256_and_ps(f, _mm256_cmp_ps(length, zero, _CMP_GT_OQ));
            const __m256 qx = _mm256_mul_ps(dx, f);
            const __m256 qy = _mm256_mul_ps(dy, f);
            const __m256 qz = _mm256_mul_ps(dz, f);
            _mm256_storeu_ps(ex[cl].data() + s, qx);
            _mm256_storeu_ps(ey[cl].data() + s, qy);
            _mm256_storeu_ps(ez[cl].data() + s, qz);
            transposeHalves(length, qx, qy, qz, out[cl]);
        }
        for (unsigned l = 0; l < 8; ++l)
            for (unsigned cl = 0; cl < classes; ++cl)
                _mm_storeu_ps(&spring[cl][s + l]->length, half(out[cl][l & 3], l >> 2));
    }
    restorePadding(row, classes);
}

// The eight-lane twin of finishRow(); the order of the sums must stay the same in both.
TESSERA_TARGET_WIDE void RelaxationGrid::finishRowWide(const Step& step, std::uint32_t row)
{
    const __m256 decay = _mm256_set1_ps(step.decay);
    const __m256 g[3] = {_mm256_set1_ps(step.g.x), _mm256_set1_ps(step.g.y), _mm256_set1_ps(step.g.z)};
    const std::ptrdiff_t up = stride;
    WeightType* weights = step.weights + std::size_t(row) * columns;
    for (std::uint32_t c = 0; c < vectorColumns; c += 8) {
        const std::uint32_t n = std::min<std::uint32_t>(8, columns - c);
        WeightType* w = weights + c;
        __m128 v[8];
        for (std::uint32_t l = 0; l < 8; ++l)
            v[l] = l < n ? _mm_loadu_ps(&w[l].velocity.x) : _mm_setzero_ps();
        // Two separate transposes give the components of lanes 0 to 3 in v[0] to v[2] and those of
        // lanes 4 to 7 in v[4] to v[6]; v[3] and v[7] are not used.
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        _MM_TRANSPOSE4_PS(v[4], v[5], v[6], v[7]);
        const std::size_t s = slot(row, c);
        const std::vector<float>* e[3] = {ex, ey, ez};
        __m256 sum[3];
        for (unsigned i = 0; i < 3; ++i) {
            const std::vector<float>* q = e[i];
            // Joins component i of both groups into one register, lanes 0 to 3 in the lower half.
            __m256 t = _mm256_insertf128_ps(_mm256_castps128_ps256(v[i]), v[4 + i], 1);
            t = _mm256_add_ps(t, _mm256_loadu_ps(q[DOWN_RIGHT].data() + s - up - 1));
            t = _mm256_add_ps(t, _mm256_loadu_ps(q[DOWN].data() + s - up));
            t = _mm256_add_ps(t, _mm256_loadu_ps(q[DOWN_LEFT].data() + s - up + 1));
            t = _mm256_add_ps(t, _mm256_loadu_ps(q[RIGHT].data() + s - 1));
            t = _mm256_sub_ps(t, _mm256_loadu_ps(q[RIGHT].data() + s));
            t = _mm256_sub_ps(t, _mm256_loadu_ps(q[DOWN].data() + s));
            t = _mm256_sub_ps(t, _mm256_loadu_ps(q[DOWN_RIGHT].data() + s));
            t = _mm256_sub_ps(t, _mm256_loadu_ps(q[DOWN_LEFT].data() + s));
            sum[i] = t;
        }
        __m256 free[4];
        __m256 held[4];
        transposeHalves(_mm256_add_ps(_mm256_mul_ps(sum[0], decay), g[0]),
                        _mm256_add_ps(_mm256_mul_ps(sum[1], decay), g[1]),
                        _mm256_add_ps(_mm256_mul_ps(sum[2], decay), g[2]), _mm256_setzero_ps(), free);
        transposeHalves(sum[0], sum[1], sum[2], _mm256_setzero_ps(), held);
        for (std::uint32_t l = 0; l < n; ++l) {
            WeightType& weight = w[l];
            // A fixed weight keeps its sums, undamped, and is not moved.
            const bool fixed = weight.fixed;
            const __m128 value = half(fixed ? held[l & 3] : free[l & 3], l >> 2);
            _mm_storel_pi(reinterpret_cast<__m64*>(&weight.velocity.x), value);
            _mm_store_ss(&weight.velocity.z, _mm_movehl_ps(value, value));
            if (!fixed && step.callback)
                step.callback(weight, *step.dt);
        }
    }
}

#endif

#else

// Without SSE2 build() always returns false, so these empty bodies only give relax() something to
// link against.
void RelaxationGrid::load(const WeightType*) {}
void RelaxationGrid::computeRow(std::uint32_t, unsigned, float) {}
void RelaxationGrid::finishRow(const Step&, std::uint32_t) {}

#endif

} // namespace tessera::physics
