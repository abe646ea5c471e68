#pragma once

#include <tessera/physics/GridRelaxation.h>
#include <tessera/physics/Relaxator.h>
#include <tessera/physics/StepConstants.h>

#include <cstdint>
#include <vector>

namespace tessera::physics {

// What a relaxator derives from its springs to step them fast in uniform mode, with results bit-identical
// to the plain spring-by-spring step.
//
// The plain step adds each spring's impulse to both ends as it goes, a chain of dependent read-modify-writes
// of velocities. Here every spring's impulse is computed independently (a baseline vector of springs at a
// time, from a mirror of the positions) and kept in a slot; each weight then adds the impulses of its
// incident springs itself, in the original spring order, so that every velocity sees exactly the same
// additions. The sweep runs as a wavefront: a weight's velocity is finished (and its callback called) as soon
// as the last spring touching it has been computed, so weights and springs are each visited once per step
// while they are in cache.
//
// Springs are grouped into bundles: sigma interleaved classes whose ends move on by one weight from one
// repetition to the next, as the springs of a grid's row do. A bundle's positions are contiguous in the
// mirror and its impulses contiguous in the slots, so consecutive weights with the same pattern of incident
// springs form segments whose velocities are finished two vectors at a time. Springs outside bundles are computed
// one by one.
//
// Springs that are exactly the spring model's grid skip all of this: GridRelaxation steps them row by row
// with no arrays of the plan's own, which keeps a step's memory to the spring items and the weights.
class RelaxationPlan {
public:
    // The relaxator the plan serves.
    using RelaxatorType = Relaxator<float, 3>;
    // Its weights.
    using WeightType = Weight<float, 3>;
    // Its springs.
    using SpringType = Spring<float, 3>;

    // Makes the next step rebuild the plan.
    void invalidate() { built = false; }
    // Threads for the spring pass of large grids: 0 picks by size, 1 keeps the step on the calling thread.
    void setThreads(unsigned threads) { grid.setThreads(threads); }
    // One uniform-mode step with the step's constants; false when the springs are not ones the plan can
    // handle (an end outside the weight array), in which case nothing has been changed.
    bool relaxUniform(RelaxatorType& relaxator, WeightCallback callback, float& dt, const StepConstants& constants);

private:
    static constexpr std::uint32_t MAXIMUM_SIGMA = 8;
    static constexpr std::uint32_t MAXIMUM_BUNDLE_LENGTH = 64;
    static constexpr std::uint32_t MAXIMUM_LOOSE_RUN = 64;

    // Springs first + sigma·j + c (c < sigma, j < length) join weights firstEnd[c] + j and secondEnd[c] + j;
    // the impulse of (c, j) sits in slot slot[c] + j.
    struct Bundle {
        std::uint32_t first;
        std::uint32_t sigma;
        std::uint32_t length;
        std::uint32_t firstEnd[MAXIMUM_SIGMA];
        std::uint32_t secondEnd[MAXIMUM_SIGMA];
        std::uint32_t slot[MAXIMUM_SIGMA];
    };
    // A stretch of the spring list: one bundle, or springs begin .. end - 1 computed one by one. After it, the
    // positions of weights below loadEnd are needed and the weights below finishEnd can be finished.
    struct Unit {
        std::int32_t bundle; // -1 for loose springs
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t loadEnd;
        std::uint32_t finishEnd;
    };
    // Weights weight .. weight + count - 1 have the same incidence pattern: the k-th incident spring of
    // weight weight + j has its impulse in slot incidenceSlot[incidence + k] + j.
    struct Segment {
        std::uint32_t weight;
        std::uint32_t count;
        std::uint32_t incidence;
        std::uint32_t degree;
    };
    struct Step {
        WeightType* weights;
        WeightCallback callback;
        float* dt;
        const StepConstants& constants;
    };

    bool matches(const RelaxatorType& relaxator) const;
    void build(RelaxatorType& relaxator);
    bool collectSprings(RelaxatorType& relaxator);
    void assignSlots();
    void findBundles();
    std::uint32_t bundleLength(std::uint32_t first, std::uint32_t sigma) const;
    void buildIncidences();
    void buildSegments();
    void buildWavefront();

    void load(const WeightType* weights, std::uint32_t from, std::uint32_t to);
    void computeBundle(const Bundle& bundle, float dtK);
    void computeLoose(std::uint32_t begin, std::uint32_t end, float dtK);
    void computeOne(SpringType* spring, std::uint32_t a, std::uint32_t b, std::uint32_t slot, float dtK);
    void finish(const Step& step, std::uint32_t from, std::uint32_t to);
    void finishBlock(const Step& step, const Segment& segment, std::uint32_t offset);
    void finishOne(const Step& step, const Segment& segment, std::uint32_t offset);
    static void finishWeight(const Step& step, WeightType& weight, float x, float y, float z);

    bool built = false;
    bool usable = false;
    // The springs are the spring model's grid: stepped row by row by grid instead of the general plan.
    bool isGrid = false;
    GridRelaxation grid;
    const WeightType* weightBase = nullptr;
    std::uint32_t weightCount = 0;
    std::uint32_t springCount = 0;
    const void* firstItem = nullptr;
    const void* lastItem = nullptr;

    std::vector<SpringType*> springs;
    std::vector<std::uint32_t> firstEnd;
    std::vector<std::uint32_t> secondEnd;
    std::vector<std::uint32_t> slotOf;
    std::uint32_t slotCount = 0;
    std::vector<Bundle> bundles;
    std::vector<Unit> units;
    std::vector<std::uint32_t> incidenceStart;
    std::vector<std::uint32_t> incidenceSlot;
    std::vector<float> incidenceSign;
    std::vector<Segment> segments;
    std::uint32_t segmentCursor = 0;

    // Mirror of the positions and the impulses, one array per component.
    std::vector<float> px, py, pz;
    std::vector<float> ex, ey, ez;
};

} // namespace tessera::physics
