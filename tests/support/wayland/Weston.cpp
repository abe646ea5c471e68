/*
 * Runs a private weston process and reads from its scene graph where windows are shown. The
 * constructor starts the process and waits until its socket accepts a connection, leaving the
 * reason in why if that fails. exportToEnvironment then directs this process's Wayland clients to
 * it and makes it the instance that current() answers. Each find function fetches a new scene
 * graph as text, locates a header in it and has extentAfter read the rectangle that follows.
 */
#include "Weston.h"

#include "../Watchdog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessera::test {

namespace {

// The compositor the process's windows went to.
std::atomic<Weston*> exported{nullptr};

std::string findWeston()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // Walks the colon-separated folders and skips empty ones. For "/usr/bin:/bin", 13 characters
    // long, at goes 0, 9, 14 and the loop ends.
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(at, end - at) + "/weston";
        if (end > at && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

bool answers(const std::string& socketPath)
{
    int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Only a connection proves that the server is listening; a socket file may exist without one.
    bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

std::string Weston::unavailable()
{
    if (findWeston().empty())
        return "weston is not installed (the Wayland tests need its headless back end)";
    return "";
}

Weston::Weston(Backend backend, int scale, int width, int height)
    : folder(std::make_unique<TempFolder>("tessera-weston"))
{
    static std::atomic<int> count{0};
    // The process id keeps test binaries running side by side apart, the counter the instances
    // within one: process 1234 starts with tessera-1234-0.
    name = "tessera-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    std::string program = findWeston();
    if (program.empty()) {
        why = unavailable();
        return;
    }
    // The folder serves as XDG_RUNTIME_DIR, which by convention only its owner may access.
    chmod(folder->path().c_str(), 0700);
    std::string log = folder->path("weston.log");
    std::string socketOption = "--socket=" + name;
    const bool x11 = backend == Backend::x11;
    std::string backendOption = x11 ? "--backend=x11-backend.so" : "--backend=headless-backend.so";
    // A width or height of 0 selects the default for the chosen back end.
    std::string widthOption = "--width=" + std::to_string(width ? width : x11 ? x11OutputWidth : outputWidth);
    std::string heightOption = "--height=" + std::to_string(height ? height : x11 ? x11OutputHeight : outputHeight);
    std::string runtime = folder->path();
    std::string logOption = "--log=" + log;
    std::string scaleOption = "--scale=" + std::to_string(scale);
    processId = fork();
    if (processId == 0) {
        // It ends with the thread that started it, whatever ends that.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // What it says before its log opens (the debug protocol's warning) is of no use to the tests.
        if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
            close(quiet);
        }
        // Both variables may still name another compositor, such as the one of the user's session
        // or an earlier exported instance.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("WAYLAND_SOCKET");
        execl(program.c_str(), program.c_str(), backendOption.c_str(), socketOption.c_str(), widthOption.c_str(),
              heightOption.c_str(), scaleOption.c_str(), "--idle-time=0", "--debug", logOption.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the parent, which must not run twice.
        _exit(127);
    }
    if (processId < 0) {
        why = "fork failed";
        return;
    }
    std::string socketPath = folder->path(name);
    running = waitUntil(
        [&] {
            int status = 0;
            // An early exit also ends the wait, instead of using up the 30 seconds. Setting
            // processId to -1 marks that case for the check below and keeps the destructor from
            // signalling a process already reaped.
            if (waitpid(processId, &status, WNOHANG) == processId) {
                processId = -1;
                return true;
            }
            return answers(socketPath);
        },
        std::chrono::seconds(30));
    // After a timeout processId is still positive, so the destructor ends the process that never
    // answered.
    if (processId < 0 || !running) {
        running = false;
        why = "weston did not start: " + readFile(log);
    }
}

Weston::~Weston()
{
    Weston* self = this;
    // Clears the pointer only if it refers to this instance. A failed exchange overwrites its
    // first argument, hence the local copy of this.
    exported.compare_exchange_strong(self, nullptr);
    if (processId > 0) {
        ::kill(processId, SIGTERM);
        // SIGTERM lets weston shut down in order; after 10 seconds SIGKILL follows. Either way
        // waitpid collects the process, so no zombie stays behind.
        bool ended = waitUntil(
            [&] {
                int status = 0;
                return waitpid(processId, &status, WNOHANG) == processId;
            },
            std::chrono::seconds(10));
        if (!ended) {
            ::kill(processId, SIGKILL);
            waitpid(processId, nullptr, 0);
        }
    }
}

void Weston::exportToEnvironment() const
{
    // Wayland clients read these variables when they connect, so this must run before the platform
    // layer opens its display.
    setenv("XDG_RUNTIME_DIR", folder->path().c_str(), 1);
    setenv("WAYLAND_DISPLAY", name.c_str(), 1);
    exported = const_cast<Weston*>(this);
}

std::string Weston::sceneGraph() const
{
    // The debug protocol (--debug) streams the scene graph once to a client that asks.
    std::string command = "XDG_RUNTIME_DIR='" + folder->path() + "' WAYLAND_DISPLAY='" + name +
                          "' timeout 10 weston-debug scene-graph 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string graph;
    char buffer[4096];
    // Reads until the command closes its end, which timeout forces after 10 seconds. If
    // weston-debug cannot run, the graph is empty and the find functions answer false.
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        graph.append(buffer, got);
    pclose(pipe);
    return graph;
}

bool Weston::extentAfter(const std::string& graph, std::size_t at, Extent& extent)
{
    // Callers pass the result of find unchecked, so npos here means that the header was not in the
    // graph.
    if (at == std::string::npos)
        return false;
    at = graph.find("position:", at);
    if (at == std::string::npos)
        return false;
    // All four numbers must parse: "position: (100, 50) -> (300, 200)" gives left 100, top 50,
    // right 300 and bottom 200. After a failure extent may be partly written.
    return std::sscanf(graph.c_str() + at, "position: (%d, %d) -> (%d, %d)", &extent.left, &extent.top, &extent.right,
                       &extent.bottom) == 4;
}

bool Weston::findWindow(const std::string& title, Extent& extent) const
{
    std::string graph = sceneGraph();
    // The closing quote makes the whole title match, so "Main" does not find "Main 2".
    return extentAfter(graph, graph.find("top-level window '" + title + "'"), extent);
}

bool Weston::findSurface(unsigned int id, Extent& extent) const
{
    std::string graph = sceneGraph();
    // The comma at the end keeps surface 1 from matching surface 12, and the process id leaves out
    // other clients' surfaces with the same number.
    std::string view = "PID " + std::to_string(getpid()) + ", surface ID " + std::to_string(id) + ",";
    return extentAfter(graph, graph.find(view), extent);
}

bool Weston::findCursor(Extent& extent) const
{
    std::string graph = sceneGraph();
    std::string pid = "PID " + std::to_string(getpid()) + ",";
    // Goes from one view header to the next and tests that line alone, so words in a view's
    // details do not count.
    for (std::size_t at = graph.find("View "); at != std::string::npos; at = graph.find("View ", at + 1)) {
        std::string header = graph.substr(at, graph.find('\n', at) - at);
        if (header.find("cursor") != std::string::npos && header.find(pid) != std::string::npos)
            return extentAfter(graph, at, extent);
    }
    return false;
}

Weston* Weston::current()
{
    // Null until an instance is exported, and again once that instance is destroyed.
    return exported;
}

void Weston::kill()
{
    if (processId > 0) {
        ::kill(processId, SIGKILL);
        waitpid(processId, nullptr, 0);
        // The system may reuse the number after the process is reaped, so the destructor must not
        // signal it. The exported pointer stays, and current() still answers this object.
        processId = -1;
    }
    running = false;
}

} // namespace tessera::test
