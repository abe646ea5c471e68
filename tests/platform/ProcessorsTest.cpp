#include <platform/Processors.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN 1
#define NOMINMAX 1
#include <windows.h>
#else
#include <sched.h>
#endif

namespace tessera::platform {
namespace {

// Narrows what the process may run on to its first `count` CPUs for the life of the object.
class NarrowedAffinity {
public:
    explicit NarrowedAffinity(unsigned count)
    {
#ifdef _WIN32
        DWORD_PTR system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &saved, &system);
        DWORD_PTR narrowed = 0;
        unsigned kept = 0;
        for (unsigned bit = 0; bit < 8 * sizeof(DWORD_PTR) && kept < count; ++bit) {
            if (saved & (DWORD_PTR(1) << bit)) {
                narrowed |= DWORD_PTR(1) << bit;
                ++kept;
            }
        }
        applied = kept == count && SetProcessAffinityMask(GetCurrentProcess(), narrowed);
#else
        // The calling thread's mask is what sched_getaffinity(0) reads.
        CPU_ZERO(&saved);
        sched_getaffinity(0, sizeof saved, &saved);
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        unsigned kept = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &narrowed);
                ++kept;
            }
        }
        applied = kept == count && sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
#endif
    }

    ~NarrowedAffinity()
    {
#ifdef _WIN32
        SetProcessAffinityMask(GetCurrentProcess(), saved);
#else
        sched_setaffinity(0, sizeof saved, &saved);
#endif
    }

    NarrowedAffinity(const NarrowedAffinity&) = delete;
    NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;

    bool applied = false;

private:
#ifdef _WIN32
    DWORD_PTR saved = 0;
#else
    cpu_set_t saved;
#endif
};

TEST(Processors, AtLeastOneAndNoMoreThanTheMachineHas)
{
    const std::uint32_t count = availableProcessors();
    EXPECT_GE(count, 1u);
    const unsigned machine = std::thread::hardware_concurrency();
    if (machine) {
        EXPECT_LE(count, machine);
    }
}

// A process confined to fewer CPUs than the machine has is told so: the machine's count is not what it may use.
TEST(Processors, FollowTheAffinityMask)
{
    const std::uint32_t unconfined = availableProcessors();
    for (unsigned count : {1u, 2u}) {
        SCOPED_TRACE("confined to " + std::to_string(count));
        NarrowedAffinity narrowed(count);
        if (!narrowed.applied)
            GTEST_SKIP() << "this process may not use " << count << " CPUs";
        // A CPU quota may lower it further, never raise it.
        EXPECT_LE(availableProcessors(), count);
        EXPECT_GE(availableProcessors(), 1u);
        if (unconfined >= count) {
            EXPECT_EQ(availableProcessors(), count);
        }
    }
    EXPECT_EQ(availableProcessors(), unconfined);
}

} // namespace
} // namespace tessera::platform
