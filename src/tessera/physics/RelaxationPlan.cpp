/*
 * Steps the springs of a relaxator whose stiffness is one shared value, using data derived once
 * from the spring list and kept until it no longer matches. Building turns spring ends into weight
 * indices, then either hands the springs to the grid or derives slots, bundles, incidences,
 * segments and the wavefront, each stage reading the results of the ones before it. A step walks
 * the units in list order: it copies the positions a unit needs into the mirror, computes the
 * unit's impulses into slots, then finishes the weights that no later spring touches. The mirror,
 * the slot arrays and the segment cursor are shared by these phases, so their order within a step
 * matters.
 */
#include <tessera/physics/RelaxationPlan.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Without SSE2 the scalar computeOne and finishOne do all the work, so any change to the
// arithmetic has to be made in both the scalar and the vector code.
#define TESSERA_RELAX_SSE 1
#endif

namespace tessera::physics {

namespace {

// The factor of a spring's impulse; a spring whose ends coincide gets none instead of a division by zero.
inline float impulseFactor(float length, float restLength, float dtK)
{
    // With length 2, rest length 1.5 and dtK 0.1 the factor is 0.5 / 2 * 0.1 = 0.025; it is
    // negative for a compressed spring. The order of the operations has to stay the same as in
    // computeGroup and in the plain step, or the rounding differs. A NaN length also fails the
    // comparison and yields zero.
    return length > 0.0f ? (length - restLength) / length * dtK : 0.0f;
}

// Whether a spring's impulse follows its length directly in memory.
const bool lengthThenImpulse = [] {
    Spring<float, 3> spring;
    // storeResults may write four floats starting at length only if impulse begins exactly one
    // float later; the distance is measured on a real object, and a different layout selects the
    // slower store by fields.
    return reinterpret_cast<char*>(&spring.impulse) - reinterpret_cast<char*>(&spring.length) ==
           static_cast<std::ptrdiff_t>(sizeof(float));
}();

} // namespace

// Compares addresses and counts only, which costs the same for any number of springs. Reconnecting
// a spring in place, or reordering the middle of the list, goes unnoticed here, so such a change
// must be followed by invalidate().
bool RelaxationPlan::matches(const RelaxatorType& relaxator) const
{
    const List<SpringType>& list = relaxator.springs;
    return weightBase == relaxator.weights.getElements() && weightCount == relaxator.weights.getCount() &&
           springCount == static_cast<std::uint32_t>(list.getCount()) && firstItem == list.getFirst() &&
           lastItem == list.getLast();
}

bool RelaxationPlan::relaxUniform(RelaxatorType& relaxator, WeightCallback callback, float& dt)
{
    if (!built || !matches(relaxator))
        build(relaxator);
    // An unusable plan still counts as built, so the springs are not collected again on every
    // step; the caller falls back to the plain step until the plan is invalidated or stops
    // matching.
    if (!usable)
        return false;
    if (isGrid) {
        grid.relax(relaxator, callback, dt);
        return true;
    }

    WeightType* weights = relaxator.weights.getElements();
    const Vector3<float>& gravity = relaxator.gravity;
    // The factors are taken from dt before the first callback runs, so they hold for the whole
    // step. With dt 0.1 and damping 0.5, decay is exp(-0.05), about 0.951.
    const Step step{weights,
                    callback,
                    &dt,
                    dt * relaxator.stiffness,
                    std::exp(-dt * relaxator.damping),
                    {dt * gravity.x, dt * gravity.y, dt * gravity.z}};

    // The finish calls of one step cover ascending ranges, so the cursor only moves forward and
    // has to start again at the first segment for each step.
    segmentCursor = 0;
    std::uint32_t loaded = 0;
    std::uint32_t finished = 0;
    for (const Unit& unit : units) {
        // Weights can be finished without having been loaded if they have no springs; no spring
        // reads their positions, so loading skips them.
        std::uint32_t from = std::max(loaded, finished);
        if (unit.loadEnd > from)
            load(weights, from, unit.loadEnd);
        loaded = std::max(loaded, unit.loadEnd);
        if (unit.bundle >= 0)
            computeBundle(bundles[static_cast<std::size_t>(unit.bundle)], step.dtK);
        else
            computeLoose(unit.begin, unit.end, step.dtK);
        // Weights are finished in ascending order, as in the plain step, but here callbacks run
        // while later springs are still to be computed. A callback may move its own weight, whose
        // springs are all done; moving another weight could change impulses that the plain step
        // would already have computed.
        if (unit.finishEnd > finished) {
            finish(step, finished, unit.finishEnd);
            finished = unit.finishEnd;
        }
    }
    // The last unit's finishEnd already covers every weight, so this applies when there are no
    // units: weights without any springs still receive decay, gravity and their callback.
    if (finished < weightCount)
        finish(step, finished, weightCount);
    return true;
}

// --- building -------------------------------------------------------------------------------------------

void RelaxationPlan::build(RelaxatorType& relaxator)
{
    built = true;
    weightBase = relaxator.weights.getElements();
    weightCount = relaxator.weights.getCount();
    springCount = static_cast<std::uint32_t>(relaxator.springs.getCount());
    firstItem = relaxator.springs.getFirst();
    lastItem = relaxator.springs.getLast();
    usable = collectSprings(relaxator);
    isGrid = false;
    if (!usable)
        return;
    isGrid = grid.build(relaxator.weights.getElements(), weightCount, springs, firstEnd, secondEnd);
    if (isGrid)
        return;
    // The order is fixed: bundles need consecutive slots, incidences record slots, segments
    // compare incidences, and the wavefront fills in the units that findBundles created.
    assignSlots();
    findBundles();
    buildIncidences();
    buildSegments();
    buildWavefront();
    px.assign(weightCount, 0.0f);
    py.assign(weightCount, 0.0f);
    pz.assign(weightCount, 0.0f);
    ex.assign(slotCount, 0.0f);
    ey.assign(slotCount, 0.0f);
    ez.assign(slotCount, 0.0f);
}

bool RelaxationPlan::collectSprings(RelaxatorType& relaxator)
{
    springs.clear();
    firstEnd.clear();
    secondEnd.clear();
    springs.reserve(springCount);
    firstEnd.reserve(springCount);
    secondEnd.reserve(springCount);
    const auto base = reinterpret_cast<std::uintptr_t>(weightBase);
    const std::uintptr_t size = sizeof(WeightType);
    auto indexOf = [&](const WeightType* weight, std::uint32_t& index) {
        const auto address = reinterpret_cast<std::uintptr_t>(weight);
        // The lower bound is tested first because the unsigned subtraction would wrap. With a base
        // of 1000 and weights of 80 bytes, address 1160 gives index 2, while 1170 leaves a
        // remainder of 10 and is refused, as is any index from weightCount upwards.
        if (address < base || (address - base) % size != 0 || (address - base) / size >= weightCount)
            return false;
        index = static_cast<std::uint32_t>((address - base) / size);
        return true;
    };
    for (SpringType& spring : relaxator.springs) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        if (!indexOf(spring.first, a) || !indexOf(spring.second, b))
            return false;
        springs.push_back(&spring);
        firstEnd.push_back(a);
        secondEnd.push_back(b);
    }
    return springs.size() == springCount;
}

std::uint32_t RelaxationPlan::bundleLength(std::uint32_t first, std::uint32_t sigma) const
{
    // Each class can only shorten the result, so the bundle is as long as its shortest class and
    // later classes stop searching at that length. For first 10, sigma 2 and class 1, repetition 3
    // is spring 11 + 2 * 3 = 17, whose ends and slot must all lie 3 above those of spring 11.
    std::uint32_t length = MAXIMUM_BUNDLE_LENGTH;
    for (std::uint32_t c = 0; c < sigma; ++c) {
        const std::uint32_t start = first + c;
        std::uint32_t l = 1;
        while (l < length) {
            const std::uint64_t next = start + std::uint64_t(sigma) * l;
            if (next >= springCount || firstEnd[next] != firstEnd[start] + l ||
                secondEnd[next] != secondEnd[start] + l || slotOf[next] != slotOf[start] + l)
                break;
            ++l;
        }
        length = std::min(length, l);
    }
    return length;
}

// Springs of one class (the same offset from first to second end) whose first ends do not repeat get
// slots in the order of their first ends, gaps included where the class is dense enough: so the impulses of
// a bundle's class, and of the springs that consecutive weights have in common, lie side by side. Other
// springs get slots of their own.
void RelaxationPlan::assignSlots()
{
    std::vector<std::uint32_t> order(springCount);
    for (std::uint32_t i = 0; i < springCount; ++i)
        order[i] = i;
    auto offset = [this](std::uint32_t i) { return std::int64_t(secondEnd[i]) - std::int64_t(firstEnd[i]); };
    // Sorting puts each class in one run, ordered by first end, so repeated first ends are
    // neighbours and the uniqueness test needs only adjacent pairs. The index as last key makes
    // the order of equal springs definite.
    std::sort(order.begin(), order.end(), [&](std::uint32_t p, std::uint32_t q) {
        if (offset(p) != offset(q))
            return offset(p) < offset(q);
        if (firstEnd[p] != firstEnd[q])
            return firstEnd[p] < firstEnd[q];
        return p < q;
    });
    slotOf.assign(springCount, 0);
    std::uint32_t slot = 0;
    for (std::uint32_t k0 = 0; k0 < springCount;) {
        std::uint32_t k1 = k0 + 1;
        bool unique = true;
        while (k1 < springCount && offset(order[k1]) == offset(order[k0])) {
            unique = unique && firstEnd[order[k1]] != firstEnd[order[k1 - 1]];
            ++k1;
        }
        const std::uint32_t minimum = firstEnd[order[k0]];
        const std::uint32_t span = firstEnd[order[k1 - 1]] - minimum + 1;
        // At most half of the span may be gaps. First ends 0, 1, 3, 4 span 5 slots for 4 springs
        // and keep their spacing, leaving one slot that no incidence names; first ends 0 and 9
        // would span 10 for 2 springs, so they are packed. Repeated first ends must be packed too,
        // since they would otherwise share a slot.
        if (unique && span <= 2 * (k1 - k0)) {
            for (std::uint32_t k = k0; k < k1; ++k)
                slotOf[order[k]] = slot + firstEnd[order[k]] - minimum;
            slot += span;
        } else {
            for (std::uint32_t k = k0; k < k1; ++k)
                slotOf[order[k]] = slot++;
        }
        k0 = k1;
    }
    slotCount = slot;
}

void RelaxationPlan::findBundles()
{
    bundles.clear();
    units.clear();
    std::uint32_t i = 0;
    while (i < springCount) {
        std::uint32_t bestSigma = 0;
        std::uint32_t bestLength = 0;
        for (std::uint32_t sigma = 1; sigma <= MAXIMUM_SIGMA && i + sigma <= springCount; ++sigma) {
            const std::uint32_t length = bundleLength(i, sigma);
            // Below four repetitions there is no full vector group to compute. Among the rest the
            // choice covering the most springs wins, and a tie keeps the smaller sigma: sigma 1
            // with length 8 is not replaced by sigma 2 with length 4.
            if (length >= 4 && sigma * length > bestSigma * bestLength) {
                bestSigma = sigma;
                bestLength = length;
            }
        }
        if (bestSigma) {
            Bundle bundle{i, bestSigma, bestLength, {}, {}, {}};
            for (std::uint32_t c = 0; c < bestSigma; ++c) {
                bundle.firstEnd[c] = firstEnd[i + c];
                bundle.secondEnd[c] = secondEnd[i + c];
                bundle.slot[c] = slotOf[i + c];
            }
            units.push_back({static_cast<std::int32_t>(bundles.size()), i, i + bestSigma * bestLength, 0, 0});
            bundles.push_back(bundle);
            i += bestSigma * bestLength;
            continue;
        }
        // A loose run ends at a bundle or at its maximum length; the limit lets weights be
        // finished between runs instead of only after a long stretch.
        if (units.empty() || units.back().bundle >= 0 || units.back().end - units.back().begin >= MAXIMUM_LOOSE_RUN)
            units.push_back({-1, i, i, 0, 0});
        units.back().end = i + 1;
        ++i;
    }
}

void RelaxationPlan::buildIncidences()
{
    incidenceStart.assign(weightCount + 1, 0);
    for (std::uint32_t i = 0; i < springCount; ++i) {
        // Counting one place further on makes the running sum below produce start offsets: degrees
        // 2, 3 and 1 become 0, 2, 5, 6. The final entry closes the last weight's range, so a
        // degree is always the difference of two neighbours.
        ++incidenceStart[firstEnd[i] + 1];
        ++incidenceStart[secondEnd[i] + 1];
    }
    for (std::uint32_t w = 0; w < weightCount; ++w)
        incidenceStart[w + 1] += incidenceStart[w];
    incidenceSlot.assign(2 * std::size_t(springCount), 0);
    incidenceSign.assign(2 * std::size_t(springCount), 0.0f);
    std::vector<std::uint32_t> fill(incidenceStart.begin(), incidenceStart.end() - 1);
    // In spring order: the first end loses the impulse, the second gains it, as the plain step does.
    for (std::uint32_t i = 0; i < springCount; ++i) {
        std::uint32_t at = fill[firstEnd[i]]++;
        incidenceSlot[at] = slotOf[i];
        incidenceSign[at] = -1.0f;
        at = fill[secondEnd[i]]++;
        incidenceSlot[at] = slotOf[i];
        incidenceSign[at] = 1.0f;
    }
}

void RelaxationPlan::buildSegments()
{
    segments.clear();
    for (std::uint32_t w = 0; w < weightCount; ++w) {
        const std::uint32_t degree = incidenceStart[w + 1] - incidenceStart[w];
        if (!segments.empty()) {
            Segment& segment = segments.back();
            // A weight joins the segment when each of its slots is one above the previous weight's
            // and the signs agree: slots 4 and 9 may be followed by 5 and 10. Comparing with the
            // direct predecessor is enough, as the steps of one add up along the segment.
            // Neighbouring weights without springs also merge.
            bool same = segment.degree == degree;
            const std::uint32_t previous = incidenceStart[w - 1];
            for (std::uint32_t k = 0; same && k < degree; ++k)
                same = incidenceSlot[incidenceStart[w] + k] == incidenceSlot[previous + k] + 1 &&
                       incidenceSign[incidenceStart[w] + k] == incidenceSign[previous + k];
            if (same) {
                ++segment.count;
                continue;
            }
        }
        segments.push_back({w, 1, incidenceStart[w], degree});
    }
}

void RelaxationPlan::buildWavefront()
{
    // lastUse[w]: one past the list index of the last spring touching weight w (0: none).
    std::vector<std::uint32_t> lastUse(weightCount, 0);
    // Springs are visited in ascending order, so the last write for each weight is its highest
    // use.
    for (std::uint32_t i = 0; i < springCount; ++i) {
        lastUse[firstEnd[i]] = i + 1;
        lastUse[secondEnd[i]] = i + 1;
    }
    std::uint32_t loadEnd = 0;
    std::uint32_t finishEnd = 0;
    for (Unit& unit : units) {
        for (std::uint32_t i = unit.begin; i < unit.end; ++i)
            loadEnd = std::max(loadEnd, std::max(firstEnd[i], secondEnd[i]) + 1);
        // Finishing stops at the first weight still in use, even if later ones are done, to keep
        // the finished weights one contiguous range. With last uses 5, 9, 4 and a unit ending at
        // 5, only weight 0 is finished; a unit ending at 9 then releases the other two.
        while (finishEnd < weightCount && lastUse[finishEnd] <= unit.end)
            ++finishEnd;
        unit.loadEnd = loadEnd;
        unit.finishEnd = finishEnd;
    }
}

// --- stepping -------------------------------------------------------------------------------------------

void RelaxationPlan::load(const WeightType* weights, std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t w = from; w < to; ++w) {
        px[w] = weights[w].position.x;
        py[w] = weights[w].position.y;
        pz[w] = weights[w].position.z;
    }
}

void RelaxationPlan::computeOne(SpringType* spring, std::uint32_t a, std::uint32_t b, std::uint32_t slot, float dtK)
{
    const float dx = px[a] - px[b];
    const float dy = py[a] - py[b];
    const float dz = pz[a] - pz[b];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float f = impulseFactor(length, spring->restLength, dtK);
    const Vector3<float> e{dx * f, dy * f, dz * f};
    ex[slot] = e.x;
    ey[slot] = e.y;
    ez[slot] = e.z;
    spring->impulse = e;
    spring->length = length;
}

void RelaxationPlan::computeLoose(std::uint32_t begin, std::uint32_t end, float dtK)
{
    for (std::uint32_t i = begin; i < end; ++i)
        computeOne(springs[i], firstEnd[i], secondEnd[i], slotOf[i], dtK);
}

#ifdef TESSERA_RELAX_SSE
// Writes four springs' length and impulse. Where length and impulse lie next to each other, as they do,
// each spring takes one store of (length, impulse.x, impulse.y, impulse.z).
inline void storeResults(Spring<float, 3>* const s[4], __m128 length, __m128 x, __m128 y, __m128 z)
{
    // After the transpose each register holds one whole spring instead of one component: length
    // now carries the four values of spring 0, x those of spring 1, and so on.
    _MM_TRANSPOSE4_PS(length, x, y, z);
    if (lengthThenImpulse) {
        _mm_storeu_ps(&s[0]->length, length);
        _mm_storeu_ps(&s[1]->length, x);
        _mm_storeu_ps(&s[2]->length, y);
        _mm_storeu_ps(&s[3]->length, z);
        return;
    }
    const __m128 lanes[4] = {length, x, y, z};
    for (int l = 0; l < 4; ++l) {
        alignas(16) float v[4];
        _mm_store_ps(v, lanes[l]);
        s[l]->length = v[0];
        s[l]->impulse = {v[1], v[2], v[3]};
    }
}
#endif

void RelaxationPlan::computeBundle(const Bundle& bundle, float dtK)
{
    const std::uint32_t sigma = bundle.sigma;
    SpringType* const* list = springs.data() + bundle.first;
    std::uint32_t j = 0;
#ifdef TESSERA_RELAX_SSE
    const __m128 k = _mm_set1_ps(dtK);
    const Mirror mirror{px.data(), py.data(), pz.data(), ex.data(), ey.data(), ez.data()};
    // Springs of a bundle may be computed out of list order because each one only reads positions
    // and writes its own slot. With sigma 3, class 1 and j = 4 the group takes bundle springs 13,
    // 16, 19 and 22. A length of 10 gives two groups, and repetitions 8 and 9 go through the
    // scalar loop.
    for (; j + 4 <= bundle.length; j += 4) {
        SpringType* const* group = list + std::size_t(sigma) * j;
        for (std::uint32_t c = 0; c < sigma; ++c)
            computeGroup(mirror, group + c, sigma, bundle.firstEnd[c] + j, bundle.secondEnd[c] + j, bundle.slot[c] + j,
                         k);
    }
#endif
    for (; j < bundle.length; ++j)
        for (std::uint32_t c = 0; c < sigma; ++c)
            computeOne(list[std::size_t(sigma) * j + c], bundle.firstEnd[c] + j, bundle.secondEnd[c] + j,
                       bundle.slot[c] + j, dtK);
}

#ifdef TESSERA_RELAX_SSE
// Four springs stride apart in the list whose ends are weights a .. a + 3 and b .. b + 3.
inline void RelaxationPlan::computeGroup(const Mirror& m, SpringType* const* first, std::uint32_t stride, std::size_t a,
                                         std::size_t b, std::size_t slot, __m128 dtK)
{
    SpringType* s[4] = {first[0], first[stride], first[2 * stride], first[3 * stride]};
    const __m128 rest = _mm_setr_ps(s[0]->restLength, s[1]->restLength, s[2]->restLength, s[3]->restLength);
    const __m128 dx = _mm_sub_ps(_mm_loadu_ps(m.px + a), _mm_loadu_ps(m.px + b));
    const __m128 dy = _mm_sub_ps(_mm_loadu_ps(m.py + a), _mm_loadu_ps(m.py + b));
    const __m128 dz = _mm_sub_ps(_mm_loadu_ps(m.pz + a), _mm_loadu_ps(m.pz + b));
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
    __m128 f = _mm_mul_ps(_mm_div_ps(_mm_sub_ps(length, rest), length), dtK);
    // A zero length makes the division yield an infinity or NaN; the mask turns that lane into +0,
    // the same value impulseFactor returns.
    f = _mm_and_ps(f, _mm_cmpgt_ps(length, _mm_setzero_ps()));
    const __m128 qx = _mm_mul_ps(dx, f);
    const __m128 qy = _mm_mul_ps(dy, f);
    const __m128 qz = _mm_mul_ps(dz, f);
    _mm_storeu_ps(m.ex + slot, qx);
    _mm_storeu_ps(m.ey + slot, qy);
    _mm_storeu_ps(m.ez + slot, qz);
    storeResults(s, length, qx, qy, qz);
}
#endif

inline void RelaxationPlan::finishWeight(const Step& step, WeightType& weight, float x, float y, float z)
{
    // A fixed weight still accumulates its springs' impulses but gets neither decay, gravity nor a
    // callback, as in the plain step.
    if (weight.fixed) {
        weight.velocity = {x, y, z};
        return;
    }
    weight.velocity = {x * step.decay + step.g.x, y * step.decay + step.g.y, z * step.decay + step.g.z};
    if (step.callback)
        step.callback(weight, *step.dt);
}

void RelaxationPlan::finishOne(const Step& step, const Segment& segment, std::uint32_t offset)
{
    WeightType& weight = step.weights[segment.weight + offset];
    float x = weight.velocity.x;
    float y = weight.velocity.y;
    float z = weight.velocity.z;
    const std::uint32_t* slots = incidenceSlot.data() + segment.incidence;
    const float* signs = incidenceSign.data() + segment.incidence;
    for (std::uint32_t k = 0; k < segment.degree; ++k) {
        // The incidences stored are those of the segment's first weight; adding the offset gives
        // those of the others, so slots 5 and 9 become 8 and 12 for offset 3. The sums must follow
        // k upwards, because float addition gives different results in another order.
        const std::size_t slot = std::size_t(slots[k]) + offset;
        x += ex[slot] * signs[k];
        y += ey[slot] * signs[k];
        z += ez[slot] * signs[k];
    }
    finishWeight(step, weight, x, y, z);
}

void RelaxationPlan::finishBlock(const Step& step, const Segment& segment, std::uint32_t offset)
{
#ifdef TESSERA_RELAX_SSE
    // All eight velocities are read before any of the eight callbacks, so a velocity that a
    // callback writes to a later weight of the block is overwritten below.
    WeightType* w = step.weights + segment.weight + offset;
    __m128 x0 = _mm_setr_ps(w[0].velocity.x, w[1].velocity.x, w[2].velocity.x, w[3].velocity.x);
    __m128 x1 = _mm_setr_ps(w[4].velocity.x, w[5].velocity.x, w[6].velocity.x, w[7].velocity.x);
    __m128 y0 = _mm_setr_ps(w[0].velocity.y, w[1].velocity.y, w[2].velocity.y, w[3].velocity.y);
    __m128 y1 = _mm_setr_ps(w[4].velocity.y, w[5].velocity.y, w[6].velocity.y, w[7].velocity.y);
    __m128 z0 = _mm_setr_ps(w[0].velocity.z, w[1].velocity.z, w[2].velocity.z, w[3].velocity.z);
    __m128 z1 = _mm_setr_ps(w[4].velocity.z, w[5].velocity.z, w[6].velocity.z, w[7].velocity.z);
    const std::uint32_t* slots = incidenceSlot.data() + segment.incidence;
    const float* signs = incidenceSign.data() + segment.incidence;
    for (std::uint32_t k = 0; k < segment.degree; ++k) {
        const std::size_t slot = std::size_t(slots[k]) + offset;
        // Adding the negated impulse is subtracting it, bit for bit.
        if (signs[k] > 0.0f) {
            x0 = _mm_add_ps(x0, _mm_loadu_ps(ex.data() + slot));
            x1 = _mm_add_ps(x1, _mm_loadu_ps(ex.data() + slot + 4));
            y0 = _mm_add_ps(y0, _mm_loadu_ps(ey.data() + slot));
            y1 = _mm_add_ps(y1, _mm_loadu_ps(ey.data() + slot + 4));
            z0 = _mm_add_ps(z0, _mm_loadu_ps(ez.data() + slot));
            z1 = _mm_add_ps(z1, _mm_loadu_ps(ez.data() + slot + 4));
        } else {
            x0 = _mm_sub_ps(x0, _mm_loadu_ps(ex.data() + slot));
            x1 = _mm_sub_ps(x1, _mm_loadu_ps(ex.data() + slot + 4));
            y0 = _mm_sub_ps(y0, _mm_loadu_ps(ey.data() + slot));
            y1 = _mm_sub_ps(y1, _mm_loadu_ps(ey.data() + slot + 4));
            z0 = _mm_sub_ps(z0, _mm_loadu_ps(ez.data() + slot));
            z1 = _mm_sub_ps(z1, _mm_loadu_ps(ez.data() + slot + 4));
        }
    }
    // Decay and gravity for all eight at once; a fixed weight keeps its sums undamped.
    const __m128 decay = _mm_set1_ps(step.decay);
    alignas(16) float v[2][3][8];
    _mm_store_ps(v[0][0], x0);
    _mm_store_ps(v[0][0] + 4, x1);
    _mm_store_ps(v[0][1], y0);
    _mm_store_ps(v[0][1] + 4, y1);
    _mm_store_ps(v[0][2], z0);
    _mm_store_ps(v[0][2] + 4, z1);
    _mm_store_ps(v[1][0], _mm_add_ps(_mm_mul_ps(x0, decay), _mm_set1_ps(step.g.x)));
    _mm_store_ps(v[1][0] + 4, _mm_add_ps(_mm_mul_ps(x1, decay), _mm_set1_ps(step.g.x)));
    _mm_store_ps(v[1][1], _mm_add_ps(_mm_mul_ps(y0, decay), _mm_set1_ps(step.g.y)));
    _mm_store_ps(v[1][1] + 4, _mm_add_ps(_mm_mul_ps(y1, decay), _mm_set1_ps(step.g.y)));
    _mm_store_ps(v[1][2], _mm_add_ps(_mm_mul_ps(z0, decay), _mm_set1_ps(step.g.z)));
    _mm_store_ps(v[1][2] + 4, _mm_add_ps(_mm_mul_ps(z1, decay), _mm_set1_ps(step.g.z)));
    for (int l = 0; l < 8; ++l) {
        WeightType& weight = w[l];
        // The flag selects the row of v: 0 holds the plain sums for a fixed weight, 1 the sums
        // with decay and gravity. This avoids separate vector paths for blocks that mix both
        // kinds.
        const int free = weight.fixed ? 0 : 1;
        weight.velocity = {v[free][0][l], v[free][1][l], v[free][2][l]};
        if (free && step.callback)
            step.callback(weight, *step.dt);
    }
#else
    for (std::uint32_t l = 0; l < 8; ++l)
        finishOne(step, segment, offset + l);
#endif
}

void RelaxationPlan::finish(const Step& step, std::uint32_t from, std::uint32_t to)
{
    while (from < to) {
        // Segments cover all weights without gaps, so this loop finds one for any weight below
        // weightCount. A range may end inside a segment; the cursor then stays there for the next
        // call.
        while (segments[segmentCursor].weight + segments[segmentCursor].count <= from)
            ++segmentCursor;
        const Segment& segment = segments[segmentCursor];
        const std::uint32_t end = std::min(to, segment.weight + segment.count);
        std::uint32_t offset = from - segment.weight;
        // For a segment of 20 weights starting at 10 and a range from 12 to 30, the offset starts
        // at 2, blocks begin at weights 12 and 20, and weights 28 and 29 are finished singly.
        for (; from + 8 <= end; from += 8, offset += 8)
            finishBlock(step, segment, offset);
        for (; from < end; ++from, ++offset)
            finishOne(step, segment, offset);
    }
}

} // namespace tessera::physics
