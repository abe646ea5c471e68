// Heap allocations per frame of the demo in steady state, counted by the thread that makes them: the demo
// runs in this process as tessera-demo does (its run folder as the current directory, a private display
// taken from DISPLAY), global operator new is replaced by a counting one, and the buffer swap is
// intercepted to mark the frames of the looper thread that draws them. After a settling period the
// allocations of that thread (and its CPU time) are counted over a number of frames and the process ends.
//
//   tessera-bench-frame-allocations [--frames N] [--settle N] [--trace]
//
// --trace prints a backtrace for every allocation of the looper thread in the counted frames.

#include "SampleApplication.h"

#include <GL/glx.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<unsigned long> allAllocations{0};
thread_local unsigned long threadAllocations = 0;
thread_local bool tracing = false;

unsigned settleFrames = 100;
unsigned countedFrames = 500;
bool traceWanted = false;

// Set on the looper thread while the counted frames run.
thread_local bool counting = false;
std::atomic<unsigned> frames{0};
unsigned long countStart = 0;
unsigned long allStart = 0;
std::chrono::steady_clock::time_point timeStart;
double cpuStart = 0.0;

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void noteAllocation()
{
    ++threadAllocations;
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (counting && traceWanted && !tracing) {
        tracing = true;
        void* frames[16];
        const int n = backtrace(frames, 16);
        std::fprintf(stderr, "allocation on the looper thread:\n");
        backtrace_symbols_fd(frames + 1, n - 1, 2);
        tracing = false;
    }
}

void* allocate(std::size_t size, std::size_t alignment)
{
    noteAllocation();
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size ? size : 1);
    else if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        p = nullptr;
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size, 0);
}
void* operator new[](std::size_t size)
{
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, std::size_t(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

// The demo's swap, through this definition first: marks the frames of the thread that draws.
extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    const unsigned frame = frames.fetch_add(1) + 1;
    if (frame == settleFrames) {
        countStart = threadAllocations;
        allStart = allAllocations.load();
        timeStart = std::chrono::steady_clock::now();
        cpuStart = threadCpuMs();
        counting = true;
    } else if (frame == settleFrames + countedFrames) {
        counting = false;
        const unsigned long own = threadAllocations - countStart;
        const unsigned long all = allAllocations.load() - allStart;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - timeStart).count();
        const double cpu = threadCpuMs() - cpuStart;
        std::printf("frames counted: %u (after %u settling frames), %.1f frames per second\n", countedFrames,
                    settleFrames, countedFrames / seconds);
        std::printf("heap allocations per frame, looper thread: %.3f (%lu in all)\n", double(own) / countedFrames, own);
        std::printf("heap allocations per frame, all threads:   %.3f (%lu in all)\n", double(all) / countedFrames, all);
        std::printf("CPU time of the looper thread per frame: %.3f ms (the GL driver's work on it included)\n",
                    cpu / countedFrames);
        std::fflush(stdout);
        std::_Exit(0);
    }
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            countedFrames = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
            settleFrames = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--trace") == 0)
            traceWanted = true;
        else if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            continue; // scripts/bench hands every benchmark binary the same flags
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--settle N] [--trace]\n", argv[0]);
            return 2;
        }
    }
    if (chdir(TESSERA_RUN_DIR) != 0) {
        std::fprintf(stderr, "cannot enter the demo's run folder %s\n", TESSERA_RUN_DIR);
        return 1;
    }
    // A watchdog: the demo draws at 50 frames per second, so the count is long over by then.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(20 + (settleFrames + countedFrames) / 10));
        std::fprintf(stderr, "no result after %u frames: stopped\n", frames.load());
        std::_Exit(1);
    }).detach();
    auto* application = new tessera::demo::SampleApplication();
    application->run();
    application->release();
    std::fprintf(stderr, "the demo ended after %u frames, before the count\n", frames.load());
    return 1;
}
