#include <tessera/physics/GridRelaxation.h>

#include <tessera/container/List.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tessera::physics {

namespace {

// AVX2 where the processor has it. There are no sixteen-wide kernels: built and exact, they measured slower
// than AVX2 at every size (lanes are filled and emptied element by element, and a 50-wide row has only three
// sixteen-wide groups): 3 to 5 % at 50 x 50 and 2 to 11 % at 500 x 500, in three runs of the benchmark.
const GridKernels* widestKernels()
{
#if defined(TESSERA_WIDE_VECTORS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return &gridKernelsAvx2;
#endif
    return &gridKernelsSse2;
}

std::atomic<const GridKernels*> activeKernels{widestKernels()};

// Below this many springs a step is too short for helper threads to pay for waking them.
constexpr std::uint32_t THREADED_SPRINGS = 150000;
// With a single helper the calling thread's weight pass is most of the step, so a step pays for the helper
// later: on two CPUs 200 x 200 (159 000 springs) measured 14 % slower threaded, 250 x 250 even, 300 x 300
// 10 % faster. Three or more threads are faster from THREADED_SPRINGS on.
constexpr std::uint32_t THREADED_SPRINGS_ONE_HELPER = 300000;
// The spring pass is about two thirds of a step and the weights are finished on one thread, so more than
// four threads in all leave them waiting for the finishing thread.
constexpr unsigned AUTOMATIC_THREADS = 4;
// Springs per chunk of rows handed to a thread.
constexpr std::uint32_t CHUNK_SPRINGS = 4096;
// A grid whose spring items and weights take more than this is stepped looking ahead whatever came before:
// a last-level cache holds little more of it from one step to the next.
constexpr std::size_t LOOK_AHEAD_BYTES = std::size_t(8) << 20;
// Polls of the step count before a helper thread sleeps: the second step of a frame often follows soon.
// Only helpers that have CPUs of their own poll; the others would take the CPU from the thread they wait for.
constexpr unsigned WAKE_SPINS = 2000;

// The CPUs the process may use, as its start-up found them; 0 until told.
std::atomic<unsigned> availableCount{0};

inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// The next row's impulses, written by another thread, while this row is finished.
void prefetchBank(const float* bank, std::size_t floats)
{
    const char* begin = reinterpret_cast<const char*>(bank);
    for (const char* line = begin; line < begin + floats * sizeof(float); line += 64)
        __builtin_prefetch(line, 0, 3);
}

// Where a spring's impulse follows its length, one 16-byte store writes both.
bool lengthThenImpulse()
{
    Spring<float, 3> spring;
    return reinterpret_cast<char*>(&spring.impulse) - reinterpret_cast<char*>(&spring.length) ==
           static_cast<std::ptrdiff_t>(sizeof(float));
}

} // namespace

// Helper threads for the spring pass. A step publishes its job and a claim word (the step's number in the
// high half, the next chunk in the low half); every participant claims chunks with one atomic add, so a
// thread that wakes late cannot take a chunk of a step that has ended. A chunk's flag takes the step's
// number when its rows are computed. The calling thread mirrors the rows' positions a few rows ahead of its
// weight pass and counts them in mirroredRows; a chunk is computed once its rows and the next are mirrored.
//
// Helpers sleep on a condition variable between steps, after a short spin.
// NOTE: std::atomic::wait of MinGW's libstdc++ (winpthreads) never returned under Wine, so it is not used.
struct GridRelaxation::Pool {
    Pool(unsigned helpers, bool ownCpus) : wakeSpins(ownCpus ? WAKE_SPINS : 0), ownCpus(ownCpus)
    {
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back([this, i] { run(i + 1); });
    }

    ~Pool()
    {
        stopping.store(true, std::memory_order_relaxed);
        publish();
        for (std::thread& thread : threads)
            thread.join();
    }

    void run(unsigned participant)
    {
        // The count as it was when the pool was made: a thread that starts late still sees every step.
        std::uint32_t seen = 0;
        for (;;) {
            seen = awaitPublished(seen);
            if (stopping.load(std::memory_order_relaxed))
                return;
            while (computeClaimed(participant)) {}
        }
    }

    // Counts a step (or the stop) and wakes the helpers. The count changes under the mutex so that a helper
    // between its test and its sleep cannot miss it.
    void publish()
    {
        {
            const std::lock_guard<std::mutex> guard(wakeLock);
            published.fetch_add(1, std::memory_order_release);
        }
        wake.notify_all();
    }

    // The step count once it differs from seen.
    std::uint32_t awaitPublished(std::uint32_t seen)
    {
        for (unsigned i = 0; i < wakeSpins; ++i) {
            const std::uint32_t now = published.load(std::memory_order_acquire);
            if (now != seen)
                return now;
            pause();
        }
        std::unique_lock<std::mutex> guard(wakeLock);
        wake.wait(guard, [&] { return published.load(std::memory_order_relaxed) != seen; });
        return published.load(std::memory_order_acquire);
    }

    // Computes the next unclaimed chunk of the current step; false when there is none.
    bool computeClaimed(unsigned participant)
    {
        const std::uint64_t claim = claimWord.fetch_add(1, std::memory_order_acq_rel);
        const std::uint32_t step = std::uint32_t(claim >> 32);
        const std::uint32_t chunk = std::uint32_t(claim);
        if (step == 0 || chunk >= chunkCount.load(std::memory_order_relaxed))
            return false;
        const std::uint32_t bankSize = GRID_BANK_ARRAYS * job.pitch;
        const std::uint32_t first = chunk * chunkRows;
        const std::uint32_t end = std::min(job.rows, first + chunkRows);
        // The rows' mirrors and the next row's, which the calling thread makes ahead of its weight pass.
        const std::uint32_t needed = std::min(job.rows, end + 1);
        if (participant == 0) {
            mirrorThrough(needed);
        } else {
            while (mirroredRows.load(std::memory_order_acquire) < needed)
                ownCpus ? pause() : std::this_thread::yield();
        }
        for (std::uint32_t r = first; r < end; ++r)
            kernels->computeRow(job, r, mirrorOf(r), mirrorOf(r + 1 < job.rows ? r + 1 : r),
                                banks + std::size_t(r) * bankSize);
        done[chunk].store(step, std::memory_order_release);
        return true;
    }

    float* mirrorOf(std::uint32_t r) const { return mirrors + std::size_t(r) * GRID_MIRROR_ARRAYS * job.pitch; }

    // Copies the positions of the rows not yet mirrored, up to the given count, into their mirrors (calling
    // thread only).
    void mirrorThrough(std::uint32_t count)
    {
        for (std::uint32_t r = mirroredRows.load(std::memory_order_relaxed); r < count; ++r) {
            kernels->loadRow(job, r, mirrorOf(r));
            mirroredRows.store(r + 1, std::memory_order_release);
        }
    }

    void step(const GridJob& stepJob, const GridKernels* stepKernels, float* stepBanks, float* stepMirrors,
              std::uint32_t rowsPerChunk)
    {
        job = stepJob;
        kernels = stepKernels;
        banks = stepBanks;
        mirrors = stepMirrors;
        chunkRows = rowsPerChunk;
        const std::uint32_t chunks = (job.rows + rowsPerChunk - 1) / rowsPerChunk;
        chunkCount.store(chunks, std::memory_order_relaxed);
        if (done.size() < chunks)
            done = std::vector<std::atomic<std::uint32_t>>(chunks);
        // Step numbers start at 1: a flag of 0 is never current.
        if (++stepNumber == 0) {
            for (auto& flag : done)
                flag.store(0, std::memory_order_relaxed);
            stepNumber = 1;
        }
        mirroredRows.store(0, std::memory_order_relaxed);
        // Mirrors for the first chunks before the helpers start.
        mirrorThrough(std::min(job.rows, mirrorAhead()));
        claimWord.store(std::uint64_t(stepNumber) << 32, std::memory_order_release);
        publish();

        // Only this thread reads the weights: it mirrors a row's positions a few rows before it finishes the
        // row, so the helpers never share a weight's line and the row is still in this core's cache when its
        // velocities are written.
        const std::uint32_t bankSize = GRID_BANK_ARRAYS * job.pitch;
        for (std::uint32_t r = 0; r < job.rows; ++r) {
            mirrorThrough(std::min(job.rows, r + mirrorAhead()));
            std::atomic<std::uint32_t>& flag = done[r / chunkRows];
            while (flag.load(std::memory_order_acquire) != stepNumber) {
                if (!computeClaimed(0))
                    pause();
            }
            const float* bank = banks + std::size_t(r) * bankSize;
            if (r + 1 < job.rows)
                prefetchBank(bank + bankSize, bankSize);
            kernels->finishRow(job, r, r ? bank - bankSize : bank, bank);
        }
        // No claim of this step can succeed any more.
        claimWord.store(0, std::memory_order_release);
    }

    // Rows mirrored ahead of the weight pass: a chunk for every participant and one more, so that no helper
    // waits for a mirror while there is work; few enough that the rows are still in this core's cache when
    // their weights are finished.
    std::uint32_t mirrorAhead() const { return chunkRows * (participants() + 1) + 1; }

    unsigned participants() const { return unsigned(threads.size()) + 1; }

    const unsigned wakeSpins;
    // Whether every participant has a CPU of its own; a helper that shares one yields while it waits.
    const bool ownCpus;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    // Steps published so far (and one more for the stop); changed under wakeLock.
    std::atomic<std::uint32_t> published{0};
    std::mutex wakeLock;
    std::condition_variable wake;
    std::atomic<std::uint64_t> claimWord{0};
    // Rows of this step whose positions are mirrored.
    std::atomic<std::uint32_t> mirroredRows{0};
    std::vector<std::atomic<std::uint32_t>> done;
    std::uint32_t stepNumber = 0;

    GridJob job{};
    const GridKernels* kernels = nullptr;
    float* banks = nullptr;
    float* mirrors = nullptr;
    std::uint32_t chunkRows = 1;
    // Read by threads whose claim came too late, while the next step is being set up.
    std::atomic<std::uint32_t> chunkCount{0};
};

GridRelaxation::GridRelaxation() = default;

GridRelaxation::~GridRelaxation() = default;

bool GridRelaxation::build(WeightType* weights, std::uint32_t weightCount, const std::vector<SpringType*>& springs,
                           const std::vector<std::uint32_t>& firstEnd, const std::vector<std::uint32_t>& secondEnd)
{
    columns = rows = 0;
    const std::size_t count = springs.size();
    if (count < 2 || !lengthThenImpulse() || firstEnd[0] != 0 || secondEnd[0] != 1 || firstEnd[1] != 0)
        return false;
    const std::uint32_t w = secondEnd[1];
    if (w < 2 || weightCount % w != 0 || weightCount / w < 2)
        return false;
    const std::uint32_t h = weightCount / w;
    if (count != 4ull * w * h - 3ull * w - 3ull * h + 2)
        return false;
    // The springs must be the grid's, in the grid's order.
    std::size_t i = 0;
    auto expect = [&](std::uint32_t a, std::uint32_t b) { return firstEnd[i] == a && secondEnd[i++] == b; };
    for (std::uint32_t r = 0; r < h; ++r)
        for (std::uint32_t c = 0; c < w; ++c) {
            const std::uint32_t k = r * w + c;
            if (c + 1 < w && !expect(k, k + 1))
                return false;
            if (r + 1 < h) {
                if (!expect(k, k + w))
                    return false;
                if (c + 1 < w && !expect(k, k + w + 1))
                    return false;
                if (c > 0 && !expect(k, k + w - 1))
                    return false;
            }
        }

    columns = w;
    rows = h;
    stepped = false;
    pitch = (w + 15) / 16 * 16;
    rowBase.assign(h, nullptr);
    rowTable.assign(h, nullptr);
    const std::size_t stride = sizeof(List<SpringType>::Item);
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::size_t begin = std::size_t(r) * (4 * w - 3);
        const std::size_t length = r + 1 < h ? 4 * w - 3 : w - 1;
        char* base = reinterpret_cast<char*>(springs[begin]);
        bool contiguous = true;
        for (std::size_t k = 1; contiguous && k < length; ++k)
            contiguous = reinterpret_cast<char*>(springs[begin + k]) == base + k * stride;
        if (contiguous)
            rowBase[r] = base;
        else
            rowTable[r] = springs.data() + begin;
    }
    (void)weights;
    return true;
}

void GridRelaxation::setThreads(unsigned threads)
{
    requestedThreads = threads;
}

void GridRelaxation::setAvailableProcessors(unsigned count)
{
    availableCount.store(count, std::memory_order_relaxed);
}

unsigned GridRelaxation::availableProcessors()
{
    if (unsigned count = availableCount.load(std::memory_order_relaxed))
        return count;
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned GridRelaxation::automaticThreads() const
{
    const std::uint64_t springs = 4ull * columns * rows;
    if (springs < THREADED_SPRINGS)
        return 1;
    const unsigned threads = std::min(AUTOMATIC_THREADS, availableProcessors());
    if (threads == 2 && springs < THREADED_SPRINGS_ONE_HELPER)
        return 1;
    return threads;
}

unsigned GridRelaxation::threadsInUse() const
{
    return requestedThreads ? requestedThreads : automaticThreads();
}

void GridRelaxation::relax(const RelaxatorType& relaxator, WeightCallback callback, float& dt,
                           const StepConstants& constants)
{
    GridJob job{.weights = const_cast<WeightType*>(relaxator.weights.getElements()),
                .columns = columns,
                .rows = rows,
                .rowBase = rowBase.data(),
                .rowTable = rowTable.data(),
                .itemStride = sizeof(List<SpringType>::Item),
                .pitch = pitch,
                .callback = callback,
                .dt = &dt,
                .constants = constants,
                .lookAhead = false};
    const unsigned threads = threadsInUse();
    if (threads > 1) {
        relaxThreaded(job, threads);
        return;
    }
    const std::size_t size = 2 * std::size_t(GRID_BANK_ARRAYS + GRID_MIRROR_ARRAYS) * pitch;
    if (scratch.size() < size)
        scratch.assign(size, 0.0f);
    // Looking ahead costs a step that finds its data in the caches about a fifth of its time and saves a
    // step after other work (a frame's rendering) has swept them a third. A step that follows the last one
    // sooner than that one took finds the data as the last step left it, unless the last step was itself
    // slowed by misses (the second step of a frame).
    const std::size_t bytes = std::size_t(4) * columns * rows * sizeof(List<SpringType>::Item) +
                              std::size_t(columns) * rows * sizeof(WeightType);
    const auto begin = std::chrono::steady_clock::now();
    job.lookAhead = !stepped || bytes > LOOK_AHEAD_BYTES || begin - lastEnd > lastLength ||
                    lastLength > shortestLength + shortestLength / 2;
    activeKernels.load(std::memory_order_relaxed)->relaxSerial(job, scratch.data());
    lastEnd = std::chrono::steady_clock::now();
    lastLength = lastEnd - begin;
    if (!stepped || lastLength < shortestLength)
        shortestLength = lastLength;
    stepped = true;
}

void GridRelaxation::relaxThreaded(const GridJob& job, unsigned threads)
{
    if (!pool || pool->participants() != threads)
        pool = std::make_unique<Pool>(threads - 1, threads <= availableProcessors());
    const std::size_t bankSize = std::size_t(GRID_BANK_ARRAYS) * pitch;
    const std::size_t mirrorSize = std::size_t(GRID_MIRROR_ARRAYS) * pitch;
    const std::size_t size = rows * (bankSize + mirrorSize);
    if (scratch.size() < size)
        scratch.assign(size, 0.0f);
    const std::uint32_t rowsPerChunk = std::max<std::uint32_t>(1, CHUNK_SPRINGS / (4 * columns));
    pool->step(job, activeKernels.load(std::memory_order_relaxed), scratch.data(), scratch.data() + rows * bankSize,
               rowsPerChunk);
}

std::vector<const char*> GridRelaxation::vectorPaths()
{
    std::vector<const char*> paths{gridKernelsSse2.name};
#if defined(TESSERA_WIDE_VECTORS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(gridKernelsAvx2.name);
#endif
    return paths;
}

const char* GridRelaxation::vectorPath()
{
    return activeKernels.load()->name;
}

bool GridRelaxation::useVectorPath(const char* name)
{
    const GridKernels* all[] = {
        &gridKernelsSse2,
#if defined(TESSERA_WIDE_VECTORS)
        &gridKernelsAvx2,
#endif
    };
    for (const char* path : vectorPaths())
        for (const GridKernels* kernels : all)
            if (std::strcmp(path, name) == 0 && std::strcmp(kernels->name, name) == 0) {
                activeKernels.store(kernels);
                return true;
            }
    return false;
}

} // namespace tessera::physics
