/*
 * Advances a spring network by one step, with springs and weights taken in one interleaved sweep
 * instead of two full passes. A plan is built once per network: springs get slots in the impulse
 * arrays, regular runs become bundles for vector code, and weights with alike incident slots
 * become segments. Stepping then walks the units in list order, mirrors the positions a unit
 * needs, computes its impulses, and finishes the weights whose last spring has passed. Networks
 * recognised as a grid go to the grid's own step instead. The impulses are summed per weight in
 * spring-list order, because floating-point sums depend on it.
 */
#include <tessera/physics/RelaxationPlan.h>

#include "BaselineVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessera::physics {

namespace {

using Lanes = BaselineVector;
using F = Lanes::F;
constexpr std::uint32_t N = Lanes::N;
// Weights of a segment finished together: two vectors, so that two chains of additions are in flight.
constexpr std::uint32_t FINISH_BLOCK = 2 * N;

// The factor of a spring's impulse; a spring whose ends coincide gets none instead of a division by zero.
inline float impulseFactor(float length, float restLength, float dtK)
{
    // With length 2, rest length 1 and dtK 0.5 the factor is (2 - 1) / 2 * 0.5 = 0.25. A NaN
    // length fails the comparison as well and gives 0. computeGroup has to keep the same order of
    // operations, or springs handled singly would round differently from those in vectors.
    return length > 0.0f ? (length - restLength) / length * dtK : 0.0f;
}

// Whether a spring's impulse follows its length directly in memory.
const bool lengthThenImpulse = [] {
    Spring<float, 3> spring;
    // The distance must be exactly one float: a member or padding in between makes storeResults
    // write the fields one by one.
    return reinterpret_cast<char*>(&spring.impulse) - reinterpret_cast<char*>(&spring.length) ==
           static_cast<std::ptrdiff_t>(sizeof(float));
}();

} // namespace

// Compares five cheap values instead of walking the list, so the cost does not grow with the
// network. The plan is kept for as long as these five stay the same.
bool RelaxationPlan::matches(const RelaxatorType& relaxator) const
{
    const List<SpringType>& list = relaxator.springs;
    return weightBase == relaxator.weights.getElements() && weightCount == relaxator.weights.getCount() &&
           springCount == static_cast<std::uint32_t>(list.getCount()) && firstItem == list.getFirst() &&
           lastItem == list.getLast();
}

// Returns false, with no weight or spring changed, when a spring end does not lie in the
// relaxator's weight array. Otherwise the whole step has been done when it returns.
bool RelaxationPlan::relaxUniform(RelaxatorType& relaxator, WeightCallback callback, float& dt,
                                  const StepConstants& constants)
{
    if (!built || !matches(relaxator))
        build(relaxator);
    if (!usable)
        return false;
    if (isGrid) {
        grid.relax(relaxator, callback, dt, constants);
        return true;
    }

    WeightType* weights = relaxator.weights.getElements();
    const Step step{weights, callback, &dt, constants};

    // finish() moves the cursor only forward, so it must start again at the first segment in each
    // step.
    segmentCursor = 0;
    std::uint32_t loaded = 0;
    std::uint32_t finished = 0;
    for (const Unit& unit : units) {
        // finished can run ahead of loaded across weights that have no springs. Nothing reads
        // their mirrored positions, so they are skipped here.
        std::uint32_t from = std::max(loaded, finished);
        if (unit.loadEnd > from)
            load(weights, from, unit.loadEnd);
        loaded = std::max(loaded, unit.loadEnd);
        if (unit.bundle >= 0)
            computeBundle(bundles[static_cast<std::size_t>(unit.bundle)], constants.dtK);
        else
            computeLoose(unit.begin, unit.end, constants.dtK);
        // Finishing comes after the unit's springs because finishEnd counts weights whose last
        // spring may lie in this very unit. Their impulses have to be in the slots before they are
        // summed.
        if (unit.finishEnd > finished) {
            finish(step, finished, unit.finishEnd);
            finished = unit.finishEnd;
        }
    }
    // The last unit ends at springCount, which no lastUse exceeds, so it finishes all the weights.
    // Some are left here only when there are no springs and hence no units; they still get decay,
    // gravity and the callback.
    if (finished < weightCount)
        finish(step, finished, weightCount);
    return true;
}

// --- building -------------------------------------------------------------------------------------------

void RelaxationPlan::build(RelaxatorType& relaxator)
{
    // Set even if the network turns out unusable, so that an unchanged network is not examined
    // again on the next step.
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
    // The order matters: findBundles compares slots, buildIncidences records them, buildSegments
    // compares the recorded incidences, and buildWavefront fills in the units that findBundles
    // made.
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

// Flattens the linked springs into arrays in list order, with their ends as weight indices. The
// later passes work on positions in these arrays, so the list order is kept.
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
        // An address is accepted only at a whole multiple of the weight size from the base and
        // below weightCount. The test for being below the base comes first, since the unsigned
        // difference would otherwise wrap to a huge value.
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

// Treats the springs from first on as sigma interleaved runs and returns how many ranks all of
// them keep up. In a run, both ends and the slot must grow by one per rank. With sigma 2, the
// springs (0,1), (0,10), (1,2), (1,11) give length 2 if their slots follow suit. The caller makes
// sure that first + sigma does not pass springCount.
std::uint32_t RelaxationPlan::bundleLength(std::uint32_t first, std::uint32_t sigma) const
{
    // Starts at the cap and shrinks to the shortest run seen so far, so later runs are not
    // followed further than can count.
    std::uint32_t length = MAXIMUM_BUNDLE_LENGTH;
    for (std::uint32_t c = 0; c < sigma; ++c) {
        const std::uint32_t start = first + c;
        std::uint32_t l = 1;
        while (l < length) {
            // Computed in 64 bits so that the index cannot wrap before it is compared with
            // springCount.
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
    // Signed and 64 bits wide, so springs that point to a lower index form classes of their own:
    // (5,4) has offset -1.
    auto offset = [this](std::uint32_t i) { return std::int64_t(secondEnd[i]) - std::int64_t(firstEnd[i]); };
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
            // Equal first ends are neighbours after the sort, so comparing adjacent entries finds
            // any repeat. Two springs with the same offset and first end would otherwise share a
            // slot and overwrite each other's impulse.
            unique = unique && firstEnd[order[k1]] != firstEnd[order[k1 - 1]];
            ++k1;
        }
        const std::uint32_t minimum = firstEnd[order[k0]];
        const std::uint32_t span = firstEnd[order[k1 - 1]] - minimum + 1;
        // At most half of a class's slots may be gaps. First ends 3, 5, 6 span 4 slots for 3
        // springs and are placed at +0, +2, +3; first ends 0 and 10 would span 11 for 2 springs
        // and are packed instead.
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

// Cuts the spring list, from front to back and without gaps, into bundles and loose runs. At each
// position the sigma that covers the most springs wins, and on a tie the smaller one, since only a
// larger product replaces the best.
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
            // Shorter runs stay loose. With four lanes, a length of 4 is the least that fills one
            // vector per class.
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
            // The two zeros are loadEnd and finishEnd, which buildWavefront sets once all units
            // are known.
            units.push_back({static_cast<std::int32_t>(bundles.size()), i, i + bestSigma * bestLength, 0, 0});
            bundles.push_back(bundle);
            i += bestSigma * bestLength;
            continue;
        }
        // A loose run is also ended at its maximum size, so that loading and finishing keep moving
        // along with the springs instead of waiting for one long unit.
        if (units.empty() || units.back().bundle >= 0 || units.back().end - units.back().begin >= MAXIMUM_LOOSE_RUN)
            units.push_back({-1, i, i, 0, 0});
        units.back().end = i + 1;
        ++i;
    }
}

// Groups the spring ends by weight with a counting sort: count, turn the counts into start
// offsets, then fill. Springs (0,1) and (0,2) over three weights give the starts 0, 2, 3, 4.
void RelaxationPlan::buildIncidences()
{
    incidenceStart.assign(weightCount + 1, 0);
    for (std::uint32_t i = 0; i < springCount; ++i) {
        ++incidenceStart[firstEnd[i] + 1];
        ++incidenceStart[secondEnd[i] + 1];
    }
    for (std::uint32_t w = 0; w < weightCount; ++w)
        incidenceStart[w + 1] += incidenceStart[w];
    incidenceSlot.assign(2 * std::size_t(springCount), 0);
    incidenceSign.assign(2 * std::size_t(springCount), 0.0f);
    // A moving copy of the starts, so that incidenceStart itself stays intact for buildSegments.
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

// Merges neighbouring weights whose incident springs match one for one: same degree, same signs,
// and slots one higher than the previous weight's. The incidences of the first weight then serve
// the whole segment. If weight 10 reads slots 5 and 20, weight 13 reads 8 and 23. Weights without
// springs form segments of degree 0.
void RelaxationPlan::buildSegments()
{
    segments.clear();
    for (std::uint32_t w = 0; w < weightCount; ++w) {
        const std::uint32_t degree = incidenceStart[w + 1] - incidenceStart[w];
        if (!segments.empty()) {
            Segment& segment = segments.back();
            bool same = segment.degree == degree;
            // There is a previous weight here, because a segment exists only once weight 0 has
            // been handled.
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

// Gives each unit the weight counts that must be mirrored before it and may be finished after it.
// If springs (0,1) and (1,2) were separate units, the first would load 2 weights and finish 1, and
// the second would load 3 and finish 3.
void RelaxationPlan::buildWavefront()
{
    // lastUse[w]: one past the list index of the last spring touching weight w (0: none).
    std::vector<std::uint32_t> lastUse(weightCount, 0);
    for (std::uint32_t i = 0; i < springCount; ++i) {
        lastUse[firstEnd[i]] = i + 1;
        lastUse[secondEnd[i]] = i + 1;
    }
    std::uint32_t loadEnd = 0;
    std::uint32_t finishEnd = 0;
    for (Unit& unit : units) {
        for (std::uint32_t i = unit.begin; i < unit.end; ++i)
            loadEnd = std::max(loadEnd, std::max(firstEnd[i], secondEnd[i]) + 1);
        // Stops at the first weight still in use even if later ones are done, so weights are
        // finished, and their callbacks run, in index order.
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

// Computes a single spring from the mirrored positions. The vector runs from the second end to the
// first, so a stretched spring has an impulse pointing away from the second end. The first end
// subtracts it and the second adds it, which draws them together.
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

namespace {

// The arrays a group reads and writes, held apart from the plan's members so that they stay in registers.
struct Mirror {
    const float* px;
    const float* py;
    const float* pz;
    float* ex;
    float* ey;
    float* ez;
};

// Writes a vector of springs' lengths and impulses. Where length and impulse lie next to each other, as
// they do, each spring takes one store of (length, impulse.x, impulse.y, impulse.z).
inline void storeResults(Spring<float, 3>* const* s, F length, F x, F y, F z)
{
    if (lengthThenImpulse) {
        float* out[N];
        for (std::uint32_t l = 0; l < N; ++l)
            out[l] = &s[l]->length;
        Lanes::storeQuads(out, length, x, y, z);
        return;
    }
    // The way for other layouts: the vectors are spilled to aligned rows and then copied out
    // spring by spring.
    alignas(64) float v[4][N];
    Lanes::storeAligned(v[0], length);
    Lanes::storeAligned(v[1], x);
    Lanes::storeAligned(v[2], y);
    Lanes::storeAligned(v[3], z);
    for (std::uint32_t l = 0; l < N; ++l) {
        s[l]->length = v[0][l];
        s[l]->impulse = {v[1][l], v[2][l], v[3][l]};
    }
}

// A vector of springs stride apart in the list whose ends are weights a, a + 1, ... and b, b + 1, ...
inline void computeGroup(const Mirror& m, Spring<float, 3>* const* first, std::uint32_t stride, std::size_t a,
                         std::size_t b, std::size_t slot, F dtK)
{
    Spring<float, 3>* s[N];
    // Neighbouring ranks of one class lie stride entries apart in the list. With stride 4, the
    // lanes take entries 0, 4, 8 and 12.
    for (std::uint32_t l = 0; l < N; ++l)
        s[l] = first[l * stride];
    // Read from the springs in each step rather than kept in the plan, so a changed rest length
    // takes effect without a rebuild.
    const F rest = Lanes::gather([&](std::uint32_t l) { return s[l]->restLength; });
    const F dx = Lanes::sub(Lanes::load(m.px + a), Lanes::load(m.px + b));
    const F dy = Lanes::sub(Lanes::load(m.py + a), Lanes::load(m.py + b));
    const F dz = Lanes::sub(Lanes::load(m.pz + a), Lanes::load(m.pz + b));
    const F length = Lanes::sqrt(Lanes::add(Lanes::add(Lanes::mul(dx, dx), Lanes::mul(dy, dy)), Lanes::mul(dz, dz)));
    // The division runs in all lanes, including those of length 0, so the selection by length has
    // to come after it.
    const F f = Lanes::whereGreaterThanZero(length, Lanes::mul(Lanes::div(Lanes::sub(length, rest), length), dtK));
    const F qx = Lanes::mul(dx, f);
    const F qy = Lanes::mul(dy, f);
    const F qz = Lanes::mul(dz, f);
    Lanes::store(m.ex + slot, qx);
    Lanes::store(m.ey + slot, qy);
    Lanes::store(m.ez + slot, qz);
    storeResults(s, length, qx, qy, qz);
}

} // namespace

// Takes N ranks at a time, class by class, which departs from the list order. That changes no
// result: a spring reads only mirrored positions and writes its own slot, and the sums are made
// later in incidence order.
void RelaxationPlan::computeBundle(const Bundle& bundle, float dtK)
{
    const std::uint32_t sigma = bundle.sigma;
    SpringType* const* list = springs.data() + bundle.first;
    std::uint32_t j = 0;
    const F k = Lanes::set1(dtK);
    const Mirror mirror{px.data(), py.data(), pz.data(), ex.data(), ey.data(), ez.data()};
    for (; j + N <= bundle.length; j += N) {
        SpringType* const* group = list + std::size_t(sigma) * j;
        for (std::uint32_t c = 0; c < sigma; ++c)
            computeGroup(mirror, group + c, sigma, bundle.firstEnd[c] + j, bundle.secondEnd[c] + j, bundle.slot[c] + j,
                         k);
    }
    // Ranks that do not fill a vector. With four lanes, sigma 4 and length 10, the loop above
    // covers ranks 0 to 7, and ranks 8 and 9 go through here as eight single springs.
    for (; j < bundle.length; ++j)
        for (std::uint32_t c = 0; c < sigma; ++c)
            computeOne(list[std::size_t(sigma) * j + c], bundle.firstEnd[c] + j, bundle.secondEnd[c] + j,
                       bundle.slot[c] + j, dtK);
}

// A fixed weight stores its summed velocity but gets no decay, no gravity and no callback.
// finishBlock applies the same rule and must change together with this.
inline void RelaxationPlan::finishWeight(const Step& step, WeightType& weight, float x, float y, float z)
{
    if (weight.fixed) {
        weight.velocity = {x, y, z};
        return;
    }
    const StepConstants& k = step.constants;
    weight.velocity = {x * k.decay + k.g.x, y * k.decay + k.g.y, z * k.decay + k.g.z};
    if (step.callback)
        step.callback(weight, *step.dt);
}

// Starts from the weight's present velocity and adds the impulses in spring order. Multiplying by
// a sign of 1 or -1 is exact, so the result agrees with the additions and subtractions in
// finishBlock.
void RelaxationPlan::finishOne(const Step& step, const Segment& segment, std::uint32_t offset)
{
    WeightType& weight = step.weights[segment.weight + offset];
    float x = weight.velocity.x;
    float y = weight.velocity.y;
    float z = weight.velocity.z;
    const std::uint32_t* slots = incidenceSlot.data() + segment.incidence;
    const float* signs = incidenceSign.data() + segment.incidence;
    for (std::uint32_t k = 0; k < segment.degree; ++k) {
        const std::size_t slot = std::size_t(slots[k]) + offset;
        x += ex[slot] * signs[k];
        y += ey[slot] * signs[k];
        z += ez[slot] * signs[k];
    }
    finishWeight(step, weight, x, y, z);
}

// FINISH_BLOCK weights of a segment, from its offset.
void RelaxationPlan::finishBlock(const Step& step, const Segment& segment, std::uint32_t offset)
{
    WeightType* w = step.weights + segment.weight + offset;
    F v[3][2];
    // The velocities of the whole block are read before any of its callbacks runs.
    for (std::uint32_t h = 0; h < 2; ++h) {
        const WeightType* half = w + h * N;
        v[0][h] = Lanes::gather([&](std::uint32_t l) { return half[l].velocity.x; });
        v[1][h] = Lanes::gather([&](std::uint32_t l) { return half[l].velocity.y; });
        v[2][h] = Lanes::gather([&](std::uint32_t l) { return half[l].velocity.z; });
    }
    const float* impulses[3] = {ex.data(), ey.data(), ez.data()};
    const std::uint32_t* slots = incidenceSlot.data() + segment.incidence;
    const float* signs = incidenceSign.data() + segment.incidence;
    for (std::uint32_t k = 0; k < segment.degree; ++k) {
        // The stored slots belong to the segment's first weight; adding the offset gives those of
        // the block's first weight, and the lanes continue from there.
        const std::size_t slot = std::size_t(slots[k]) + offset;
        // Adding the negated impulse is subtracting it, bit for bit.
        if (signs[k] > 0.0f) {
            for (std::uint32_t i = 0; i < 3; ++i)
                for (std::uint32_t h = 0; h < 2; ++h)
                    v[i][h] = Lanes::add(v[i][h], Lanes::load(impulses[i] + slot + h * N));
        } else {
            for (std::uint32_t i = 0; i < 3; ++i)
                for (std::uint32_t h = 0; h < 2; ++h)
                    v[i][h] = Lanes::sub(v[i][h], Lanes::load(impulses[i] + slot + h * N));
        }
    }
    // Decay and gravity for the whole block at once; a fixed weight keeps its sums undamped.
    const StepConstants& constants = step.constants;
    const F decay = Lanes::set1(constants.decay);
    const float g[3] = {constants.g.x, constants.g.y, constants.g.z};
    // Row set 0 holds the plain sums and row set 1 the damped ones with gravity added. With four
    // lanes a row is 32 bytes and its second half begins 16 bytes in, so both halves stay aligned
    // for the stores.
    alignas(64) float out[2][3][FINISH_BLOCK];
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t h = 0; h < 2; ++h) {
            Lanes::storeAligned(out[0][i] + h * N, v[i][h]);
            Lanes::storeAligned(out[1][i] + h * N, Lanes::add(Lanes::mul(v[i][h], decay), Lanes::set1(g[i])));
        }
    for (std::uint32_t l = 0; l < FINISH_BLOCK; ++l) {
        WeightType& weight = w[l];
        // Serves as the index into out: 0 picks the undamped sums for a fixed weight, 1 the damped
        // ones.
        const int free = weight.fixed ? 0 : 1;
        weight.velocity = {out[free][0][l], out[free][1][l], out[free][2][l]};
        if (free && step.callback)
            step.callback(weight, *step.dt);
    }
}

// Finishes the weights in [from, to), which may begin or end inside a segment. Successive calls in
// a step must continue where the last one stopped, because the cursor never goes back.
void RelaxationPlan::finish(const Step& step, std::uint32_t from, std::uint32_t to)
{
    while (from < to) {
        // The segments cover all weights without gaps, so the search ends within the table as long
        // as from is below weightCount.
        while (segments[segmentCursor].weight + segments[segmentCursor].count <= from)
            ++segmentCursor;
        const Segment& segment = segments[segmentCursor];
        const std::uint32_t end = std::min(to, segment.weight + segment.count);
        std::uint32_t offset = from - segment.weight;
        // With blocks of 8, finishing weights 0 to 19 of one segment takes two blocks and then
        // weights 16 to 19 singly. A later call goes on at offset 20, so blocks need not start at
        // a multiple of their size.
        for (; from + FINISH_BLOCK <= end; from += FINISH_BLOCK, offset += FINISH_BLOCK)
            finishBlock(step, segment, offset);
        for (; from < end; ++from, ++offset)
            finishOne(step, segment, offset);
    }
}

} // namespace tessera::physics
