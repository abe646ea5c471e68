#pragma once

#include <tessera/physics/GridKernels.h>
#include <tessera/physics/Relaxator.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessera::physics {

// The uniform-mode step of a relaxator whose springs are exactly the spring model's grid, row by row: the
// springs of a row are computed (vectors of positions mirrored from the row and the next), then the row's
// weights are finished (velocities summed in spring order, damped, handed to the callback). Only the
// spring items, the weights and a few rows of scratch are touched, each once per step. A step that may find
// the caches swept (after idle time, after a step slowed by misses, or on a grid larger than the caches) asks
// for the next row's lines while it computes a row.
//
// Large grids can compute their springs on several threads while the calling thread finishes the weights
// in order behind them; results stay bit-identical because every spring is computed alone and every weight
// adds its impulses in the same order. Only the calling thread touches the weights: it copies each row's
// positions out for the helpers shortly before it finishes the row, so no weight's line moves between cores.
//
// Threads: used by the relaxator's thread; the helper threads it starts touch only the springs' items and
// the step's scratch, and only while relax() runs.
class GridRelaxation {
public:
    // The relaxator whose step this is.
    using RelaxatorType = Relaxator<float, 3>;
    // Its weight type.
    using WeightType = Weight<float, 3>;
    // Its spring type.
    using SpringType = Spring<float, 3>;

    GridRelaxation();
    ~GridRelaxation();
    GridRelaxation(const GridRelaxation&) = delete;
    GridRelaxation& operator=(const GridRelaxation&) = delete;

    // Whether the springs (listed with their end indices) form a grid of the given weight count; when they do,
    // the step tables are built.
    bool build(WeightType* weights, std::uint32_t weightCount, const std::vector<SpringType*>& springs,
               const std::vector<std::uint32_t>& firstEnd, const std::vector<std::uint32_t>& secondEnd);
    // One step of the relaxator's network, built before, with the step's constants; the callback sees every
    // weight as the step ends it.
    void relax(const RelaxatorType& relaxator, WeightCallback callback, float& dt, const StepConstants& constants);

    // Threads for the spring pass: 0 picks by the grid's size and never more threads, the calling one
    // included, than the CPUs the process may use (one CPU: the step stays on the calling thread); 1 keeps
    // the step on the calling thread.
    void setThreads(unsigned threads);
    // The threads the next step of this grid uses.
    unsigned threadsInUse() const;

    // The CPUs the process may use, which the automatic count follows. This layer cannot ask the system
    // itself: every program's start-up tells it (system::System::availableProcessors()); until then it is
    // the machine's count.
    static void setAvailableProcessors(unsigned count);
    // The count told, or the machine's count; never 0.
    static unsigned availableProcessors();

    // The vector paths this processor can run, widest last ("sse2", "avx2"); the one in use is AVX2 where
    // the processor has it, unless one is chosen.
    static std::vector<const char*> vectorPaths();
    // The vector path in use; see vectorPaths().
    static const char* vectorPath();
    // Chooses a path by name; false (nothing changed) when the processor cannot run it.
    static bool useVectorPath(const char* name);

private:
    struct Pool;

    unsigned automaticThreads() const;
    void relaxThreaded(const GridJob& job, unsigned threads);

    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t pitch = 0;
    std::vector<char*> rowBase;
    std::vector<SpringType* const*> rowTable;
    std::vector<float> scratch;
    unsigned requestedThreads = 0;
    // When the last serial step ended, how long it took and the shortest step of this grid.
    bool stepped = false;
    std::chrono::steady_clock::time_point lastEnd;
    std::chrono::steady_clock::duration lastLength{};
    std::chrono::steady_clock::duration shortestLength{};
    std::unique_ptr<Pool> pool;
};

} // namespace tessera::physics
