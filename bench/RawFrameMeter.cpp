// Measures a GL program's frames from outside, without changing it: starts the program, finds its top-level
// window by title, and counts the images put to its windows through the X DAMAGE extension (under Mesa's
// software path every SwapBuffers puts one image to the window). The first frame is the first damage after
// which the window shows more than one colour (a background fill is uniform). After a settling time it
// samples the program's CPU time (utime + stime of /proc/<pid>/stat, all its threads) and the frame count,
// again after the measuring time, then closes the window as a window manager would and reports the exit code.
//
//   tessera-frame-meter --title T [--settle S] [--seconds N] [--timeout S] [--server-pid P] [--dir D]
//                       -- program [arguments]
//
// Prints key=value lines: meter.first_frame_ms (from the fork), meter.frames, meter.seconds, meter.fps,
// meter.cpu_ms, meter.cpu_ms_per_frame, meter.worker_cpu_ms_per_frame (the renderer's worker threads),
// meter.thread_cpu_ms_per_frame (all other threads: the program's own and the GL driver's work on them; both
// from the threads' schedstat in nanoseconds where the kernel has it, meter.thread_cpu_source says),
// meter.server_cpu_ms_per_frame (with --server-pid), meter.rss_kb, meter.total_frames, meter.exit. Exit status 0 when
// the measurement completed.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Options {
    std::string title;
    double settle = 2.0;
    double seconds = 20.0;
    double timeout = 60.0;
    pid_t serverPid = 0;
    std::string directory;
    std::vector<char*> command;
};

Options parse(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--title" && hasValue)
            options.title = argv[++i];
        else if (arg == "--settle" && hasValue)
            options.settle = std::strtod(argv[++i], nullptr);
        else if (arg == "--seconds" && hasValue)
            options.seconds = std::strtod(argv[++i], nullptr);
        else if (arg == "--timeout" && hasValue)
            options.timeout = std::strtod(argv[++i], nullptr);
        else if (arg == "--server-pid" && hasValue)
            options.serverPid = pid_t(std::strtol(argv[++i], nullptr, 10));
        else if (arg == "--dir" && hasValue)
            options.directory = argv[++i];
        else
            break;
    }
    for (++i; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.title.empty() || options.command.empty())
        throw std::runtime_error("usage: tessera-frame-meter --title T [--settle S] [--seconds N] [--timeout S] "
                                 "[--server-pid P] [--dir D] -- program [arguments]");
    options.command.push_back(nullptr);
    return options;
}

// utime + stime from a stat file of /proc, in milliseconds; -1 when it is gone. For a process the figure
// covers all its threads, ended ones included.
double statCpuMs(const std::string& path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos || end + 2 > text.size())
        return -1.0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; fields >> field && n <= 15; ++n) {
        if (n == 14)
            utime = std::stoull(field);
        else if (n == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double cpuMs(pid_t pid)
{
    return statCpuMs("/proc/" + std::to_string(pid) + "/stat");
}

// CPU time of the renderer's worker threads (Mesa's llvmpipe rasterises and shades fragments on threads
// named "llvmpipe-N"; vertex work, state validation and the image put stay on the drawing thread). They live
// as long as the context, so their sum over the live threads is exact enough.
double workerCpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    double sum = 0.0;
    DIR* directory = opendir(tasks.c_str());
    if (!directory)
        return -1.0;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(tasks + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe-", 0) != 0)
            continue;
        const double ms = statCpuMs(tasks + entry->d_name + "/stat");
        if (ms > 0.0)
            sum += ms;
    }
    closedir(directory);
    return sum;
}

// The run time of the live threads from their schedstat (nanoseconds, where /proc/<pid>/stat counts clock
// ticks of 10 ms), split into the renderer's workers and the others; false where the kernel keeps none. A
// thread that ends between two samples drops out of the later one: the frame figures are read in a steady
// state, when no thread starts or ends.
bool taskRunMs(pid_t pid, double& workers, double& others)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    workers = others = 0.0;
    DIR* directory = opendir(tasks.c_str());
    if (!directory)
        return false;
    bool complete = true;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + entry->d_name + "/schedstat");
        unsigned long long ns = 0;
        if (!(schedstat >> ns)) {
            complete = false;
            continue;
        }
        std::ifstream comm(tasks + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        (name.rfind("llvmpipe-", 0) == 0 ? workers : others) += double(ns) * 1e-6;
    }
    closedir(directory);
    return complete;
}

long rssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Windows of another client can vanish at any moment (a view re-created with a new visual, the program
// ending): errors about them are expected and ignored.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

class Meter {
public:
    explicit Meter(const Options& options) : options(options)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            throw std::runtime_error("cannot open the X display");
        int error = 0;
        if (!XDamageQueryExtension(display, &damageEvent, &error))
            throw std::runtime_error("the X server has no DAMAGE extension");
        XSetErrorHandler(ignoreErrors);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }

    ~Meter() { XCloseDisplay(display); }

    int run()
    {
        launch();
        const bool measured = measure();
        if (measured)
            report();
        close();
        std::printf("meter.total_frames=%ld\nmeter.exit=%s\n", frameCount(), exitText().c_str());
        std::fflush(stdout);
        return measured ? 0 : 1;
    }

private:
    struct Sample {
        Clock::time_point time;
        long frames = 0;
        double cpu = 0.0;
        double workerCpu = 0.0;
        double serverCpu = 0.0;
        // From the threads' schedstat, when preciseRun.
        bool preciseRun = false;
        double workerRun = 0.0;
        double otherRun = 0.0;
    };

    void launch()
    {
        std::fflush(stdout);
        forkTime = Clock::now();
        child = fork();
        if (child < 0)
            throw std::runtime_error("fork failed");
        if (child == 0) {
            ::close(ConnectionNumber(display));
            if (!options.directory.empty() && chdir(options.directory.c_str()) != 0)
                _exit(127);
            execvp(options.command[0], options.command.data());
            _exit(127);
        }
    }

    // Until the window's first frame, then the settling time, then the measuring time.
    bool measure()
    {
        const Clock::time_point deadline =
            forkTime + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));
        while (!firstFrameSeen) {
            if (!alive() || Clock::now() > deadline) {
                std::printf("meter.error=%s\n", alive() ? "no frame before the time-out" : "the program ended");
                return false;
            }
            if (topLevel == 0)
                findTopLevel();
            pump(50);
        }
        waitUntil(firstFrame + seconds(options.settle));
        before = sample();
        waitUntil(before.time + seconds(options.seconds));
        after = sample();
        return alive() && after.cpu >= 0.0;
    }

    static Clock::duration seconds(double s)
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }

    void waitUntil(Clock::time_point when)
    {
        while (alive()) {
            const double left = secondsBetween(Clock::now(), when);
            if (left <= 0.0)
                return;
            pump(int(left * 1000.0) + 1 < 100 ? int(left * 1000.0) + 1 : 100);
        }
    }

    Sample sample()
    {
        pump(0);
        Sample s;
        s.time = Clock::now();
        s.frames = frameCount();
        s.cpu = cpuMs(child);
        s.workerCpu = workerCpuMs(child);
        s.preciseRun = taskRunMs(child, s.workerRun, s.otherRun);
        s.serverCpu = options.serverPid ? cpuMs(options.serverPid) : 0.0;
        return s;
    }

    void report()
    {
        const long frames = after.frames - before.frames;
        const double span = secondsBetween(before.time, after.time);
        const double cpu = after.cpu - before.cpu;
        std::printf("meter.first_frame_ms=%.1f\nmeter.frames=%ld\nmeter.seconds=%.3f\nmeter.fps=%.2f\n"
                    "meter.cpu_ms=%.1f\nmeter.cpu_ms_per_frame=%.4f\n",
                    secondsBetween(forkTime, firstFrame) * 1e3, frames, span, frames / span, cpu,
                    frames ? cpu / double(frames) : 0.0);
        double workers = after.workerCpu - before.workerCpu;
        double others = cpu - workers;
        // The same split to the nanosecond where the kernel keeps it: ticks of 10 ms weigh 0.02 ms per frame
        // in a run of 500 frames.
        const bool precise = before.preciseRun && after.preciseRun;
        if (precise) {
            workers = after.workerRun - before.workerRun;
            others = after.otherRun - before.otherRun;
        }
        std::printf(
            "meter.worker_cpu_ms_per_frame=%.4f\nmeter.thread_cpu_ms_per_frame=%.4f\nmeter.thread_cpu_source=%s\n",
            frames ? workers / double(frames) : 0.0, frames ? others / double(frames) : 0.0,
            precise ? "schedstat" : "stat");
        if (options.serverPid)
            std::printf("meter.server_cpu_ms_per_frame=%.4f\n",
                        frames ? (after.serverCpu - before.serverCpu) / double(frames) : 0.0);
        std::printf("meter.rss_kb=%ld\n", rssKb(child));
        std::fflush(stdout);
    }

    // Waits for X traffic up to timeoutMs and handles all of it.
    void pump(int timeoutMs)
    {
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, timeoutMs);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
    }

    void handle(const XEvent& event)
    {
        if (event.type == CreateNotify) {
            if (topLevel == 0)
                findTopLevel();
            else if (tracked.count(event.xcreatewindow.parent))
                track(event.xcreatewindow.window);
            return;
        }
        if (event.type != damageEvent + XDamageNotify)
            return;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (damage.more)
            return;
        if (firstFrameSeen) {
            if (damage.drawable == frameWindow)
                ++frames;
            return;
        }
        const Clock::time_point when = Clock::now();
        if (showsPicture(damage.drawable)) {
            firstFrameSeen = true;
            firstFrame = when;
            frameWindow = damage.drawable;
            frames = 1;
        }
    }

    long frameCount() const { return frames; }

    void findTopLevel()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count && topLevel == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name) {
                if (options.title == name)
                    topLevel = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        if (topLevel != 0)
            track(topLevel);
    }

    // Damage on the window and on every window below it, now and when they are created.
    void track(Window window)
    {
        if (!tracked.insert(window).second)
            return;
        XSelectInput(display, window, SubstructureNotifyMask);
        XDamageCreate(display, window, XDamageReportRawRectangles);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                track(children[i]);
            if (children)
                XFree(children);
        }
    }

    // A background fill paints one colour; a rendered frame of the sky does not.
    bool showsPicture(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long first = XGetPixel(image, 0, 0);
        bool varied = false;
        for (int y = 0; y < image->height && !varied; y += 4)
            for (int x = 0; x < image->width && !varied; x += 4)
                varied = XGetPixel(image, x, y) != first;
        XDestroyImage(image);
        return varied;
    }

    bool alive()
    {
        if (exited)
            return false;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            exitStatus = status;
        }
        return !exited;
    }

    // WM_DELETE_WINDOW as a window manager sends it; then SIGTERM and SIGKILL for a program that stays.
    void close()
    {
        if (alive() && topLevel != 0) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = topLevel;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, topLevel, False, NoEventMask, &event);
            XFlush(display);
        }
        const int signals[] = {0, SIGTERM, SIGKILL};
        for (int signal : signals) {
            if (signal != 0 && alive())
                kill(child, signal);
            const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
            while (alive() && Clock::now() < until)
                pump(20);
            if (!alive())
                return;
        }
        waitpid(child, &exitStatus, 0);
        exited = true;
    }

    std::string exitText() const
    {
        if (WIFEXITED(exitStatus))
            return std::to_string(WEXITSTATUS(exitStatus));
        if (WIFSIGNALED(exitStatus))
            return "signal " + std::to_string(WTERMSIG(exitStatus));
        return "unknown";
    }

    const Options& options;
    Display* display = nullptr;
    int damageEvent = 0;
    pid_t child = -1;
    bool exited = false;
    int exitStatus = 0;
    Clock::time_point forkTime;
    Window topLevel = 0;
    std::set<Window> tracked;
    bool firstFrameSeen = false;
    Clock::time_point firstFrame;
    Window frameWindow = 0;
    long frames = 0;
    Sample before;
    Sample after;
};

} // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = parse(argc, argv);
        Meter meter(options);
        return meter.run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tessera-frame-meter: %s\n", failure.what());
        return 2;
    }
}
