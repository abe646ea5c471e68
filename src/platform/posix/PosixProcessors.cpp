#include <platform/Processors.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include <sched.h>

namespace tessera::platform {

namespace {

std::uint32_t affinityCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return std::uint32_t(std::max(1, CPU_COUNT(&set)));
}

// The cgroup (version 2) the process belongs to, from /proc/self/cgroup's "0::/path" line.
std::string cgroupPath()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("0::", 0) == 0)
            return line.substr(3);
    }
    return {};
}

// "max 100000" is no quota; "50000 100000" half a CPU. 0 when the file says nothing usable.
std::uint32_t quotaOf(const std::string& folder)
{
    std::ifstream in(folder + "/cpu.max");
    std::string quota;
    double period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0)
        return 0;
    double allowed = 0;
    try {
        allowed = std::stod(quota);
    } catch (...) {
        return 0;
    }
    if (allowed <= 0)
        return 0;
    return std::uint32_t(std::max(1.0, std::ceil(allowed / period)));
}

// The tightest quota on the way from the process's cgroup up to the root.
std::uint32_t quotaCount()
{
    std::string path = cgroupPath();
    if (path.empty() || path[0] != '/')
        return 0;
    std::uint32_t tightest = 0;
    for (;;) {
        std::uint32_t quota = quotaOf("/sys/fs/cgroup" + (path == "/" ? std::string() : path));
        if (quota && (!tightest || quota < tightest))
            tightest = quota;
        if (path == "/" || path.empty())
            break;
        std::string::size_type slash = path.find_last_of('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    return tightest;
}

} // namespace

std::uint32_t availableProcessors()
{
    std::uint32_t count = affinityCount();
    if (std::uint32_t quota = quotaCount(); quota && quota < count)
        count = quota;
    return count;
}

} // namespace tessera::platform
