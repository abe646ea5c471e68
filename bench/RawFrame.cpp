// The demonstration's frame without the framework: one Xlib window, one GLX context, the sky box and the
// 50 x 50 film drawn with plain OpenGL calls, a frame every 20 ms like the demonstration's ticker (or as fast
// as it goes with --unpaced). It counts its own frames and prints, when its window is closed or its time is
// up, key=value lines that bench/frame-compare reads:
//   raw.frames, raw.seconds, raw.cpu_ms, raw.first_frame_ms, raw.film_step_ms_per_frame, raw.renderer,
//   raw.version, raw.startup_*_ms (where the time before the first frame went)
// Runs in the demonstration's run folder (it reads the same data files and shaders).
//
//   tessera-raw-frame [--unpaced] [--no-film-step] [--seconds N] [--period MS]

#include "RawFrameScene.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int WIDTH = 600;
constexpr int HEIGHT = 500;
constexpr const char* TITLE = "Tessera raw frame";

struct Options {
    bool paced = true;
    bool filmStep = true;
    double seconds = 0.0; // 0: until the window is closed
    long periodMs = 20;
};

// Each value option needs a following argument: one given last fails its i + 1 < argc test and
// ends in the usage error, like an unknown word. Text that is not a number reads as 0, which for
// --seconds means no limit.
Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--unpaced")
            options.paced = false;
        else if (arg == "--no-film-step")
            options.filmStep = false;
        else if (arg == "--seconds" && i + 1 < argc)
            options.seconds = std::strtod(argv[++i], nullptr);
        else if (arg == "--period" && i + 1 < argc)
            options.periodMs = std::strtol(argv[++i], nullptr, 10);
        else
            throw std::runtime_error(
                "usage: tessera-raw-frame [--unpaced] [--no-film-step] [--seconds N] [--period MS]");
    }
    // Pacer::wait steps its deadline forward until it passes the present, so a period of 0 or less
    // would keep that loop from ending. "--period abc" reads as 0 and becomes 1 here.
    if (options.periodMs < 1)
        options.periodMs = 1;
    return options;
}

// User plus system time of all the process's threads since it started. Seconds and microseconds
// are both brought to milliseconds: 1 s and 250000 us give 1250.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

// The window and its context; what the demonstration's view asks for: RGBA 8/8/8/8, depth 24, stencil 8,
// double-buffered.
class GlWindow {
public:
    GlWindow()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            throw std::runtime_error("cannot open the X display");
        const int attributes[] = {GLX_X_RENDERABLE,
                                  True,
                                  GLX_DRAWABLE_TYPE,
                                  GLX_WINDOW_BIT,
                                  GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_DOUBLEBUFFER,
                                  True,
                                  GLX_RED_SIZE,
                                  8,
                                  GLX_GREEN_SIZE,
                                  8,
                                  GLX_BLUE_SIZE,
                                  8,
                                  GLX_ALPHA_SIZE,
                                  8,
                                  GLX_DEPTH_SIZE,
                                  24,
                                  GLX_STENCIL_SIZE,
                                  8,
                                  None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count == 0)
            throw std::runtime_error("no double-buffered 24/8/24/8 frame-buffer configuration");
        // XFree releases only the array, so the handle copied out of it stays usable for the
        // visual and the context below.
        GLXFBConfig config = configs[0];
        XFree(configs);
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (!visual)
            throw std::runtime_error("no visual for the frame-buffer configuration");
        const Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes set{};
        // X rejects a window whose colormap belongs to another visual, and the chosen visual need
        // not be the root's, so the window gets a colormap of its own.
        set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        // show() waits for the MapNotify that StructureNotifyMask selects; without that bit it
        // would block for good.
        set.event_mask = StructureNotifyMask | ExposureMask;
        window = XCreateWindow(display, root, 0, 0, WIDTH, HEIGHT, 0, visual->depth, InputOutput, visual->visual,
                               CWColormap | CWEventMask, &set);
        XFree(visual);
        XStoreName(display, window, TITLE);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        // With this protocol registered, a window manager sends a message on closing instead of
        // cutting the connection, so run() can leave its loop and still print the results.
        XSetWMProtocols(display, window, &deleteWindow, 1);
        context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
        if (!context || !glXMakeCurrent(display, window, context))
            throw std::runtime_error("cannot create and bind an OpenGL context");
        // glewInit looks up the GL entry points through the current context, so it has to follow
        // glXMakeCurrent.
        if (glewInit() != GLEW_OK || !GLEW_VERSION_2_0)
            throw std::runtime_error("OpenGL 2.0 is not available");
    }

    ~GlWindow()
    {
        // The context is unbound first, since GLX puts off destroying one that is still current.
        // The display goes last because the other calls need the connection.
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    // Blocks until the server reports the window mapped, so drawing does not start on an unmapped
    // window. Other structure events met on the way are dropped; Expose events stay queued for
    // handleEvents().
    void show()
    {
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }

    // False once the window manager (or a test) has asked the window to close.
    bool handleEvents()
    {
        // XPending keeps this from blocking when the queue is empty. Events other than the close
        // request are read and discarded, so the queue cannot grow from frame to frame.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteWindow)
                return false;
        }
        return true;
    }

    void swap() { glXSwapBuffers(display, window); }

private:
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    GLXContext context = nullptr;
};

// Sleeps to the next multiple of the period; periods missed while a frame ran collapse into one, as with the
// demonstration's waitable timer.
class Pacer {
public:
    // The period is held in nanoseconds, 20 ms being 20000000, and the deadlines count from the
    // moment of construction.
    explicit Pacer(long periodMs) : period(periodMs * 1000000L) { clock_gettime(CLOCK_MONOTONIC, &next); }

    // Deadlines stay on the grid set at construction, so sleeping late does not add up. With a 20
    // ms period, a last deadline of 100 and a present time of 165, next goes through 120, 140 and
    // 160 to 180, and one sleep covers the missed ticks.
    void wait()
    {
        advance(next, period);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        while (before(next, now))
            advance(next, period);
        // A signal can end the sleep early with a non-zero result. As the deadline is absolute,
        // the call is simply repeated with the same value and no remainder has to be worked out.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {}
    }

private:
    // Keeps tv_nsec below one second, as clock_nanosleep requires. The carry is a loop because a
    // period may exceed a second: 2500 ms carries at least twice.
    static void advance(timespec& t, long nanoseconds)
    {
        t.tv_nsec += nanoseconds;
        while (t.tv_nsec >= 1000000000L) {
            t.tv_nsec -= 1000000000L;
            ++t.tv_sec;
        }
    }

    static bool before(const timespec& a, const timespec& b)
    {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
    }

    long period;
    timespec next{};
};

int run(const Options& options)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto secondsSince = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };

    GlWindow window;
    // Covers the display connection, the window, the context and GLEW, all done in the constructor
    // above.
    const double contextMs = secondsSince(start) * 1e3;
    auto scene = std::make_unique<rawframe::Scene>(WIDTH, HEIGHT);
    const rawframe::Scene::Startup startup = scene->getStartup();
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    window.show();

    // The animation clock and the --seconds limit start only now, after the scene is built and the
    // window mapped, so start-up time does not shorten the run.
    const Clock::time_point sceneStart = Clock::now();
    Pacer pacer(options.periodMs);
    long frames = 0;
    double firstFrameMs = 0.0;
    while (window.handleEvents()) {
        scene->drawFrame(options.filmStep, secondsSince(sceneStart));
        window.swap();
        // Taken once the first swap has returned and counted from start, so it includes the whole
        // start-up.
        if (++frames == 1)
            firstFrameMs = secondsSince(start) * 1e3;
        // Tested after the swap, so even a tiny limit yields a frame unless the window is closed
        // first, and before the wait, so the last frame adds no idle sleep to raw.seconds.
        if (options.seconds > 0.0 && secondsSince(sceneStart) >= options.seconds)
            break;
        if (options.paced)
            pacer.wait();
    }
    const double seconds = secondsSince(sceneStart);
    const double filmStepMs = scene->filmStepSeconds() * 1e3;
    // The scene goes while the window's context still exists, and after its film step time has
    // been read. processCpuMs() runs later, so raw.cpu_ms includes start-up and this teardown,
    // whereas raw.seconds spans the loop alone.
    scene.reset();

    // A window closed before its first frame leaves frames at 0, and the average is then printed
    // as 0 instead of being divided.
    std::printf("raw.frames=%ld\nraw.seconds=%.3f\nraw.cpu_ms=%.1f\nraw.first_frame_ms=%.1f\n"
                "raw.film_step_ms_per_frame=%.4f\nraw.renderer=%s\nraw.version=%s\n",
                frames, seconds, processCpuMs(), firstFrameMs, frames ? filmStepMs / double(frames) : 0.0,
                renderer.c_str(), version.c_str());
    std::printf("raw.startup_context_ms=%.1f\nraw.startup_sky_ms=%.1f\nraw.startup_film_texture_ms=%.1f\n"
                "raw.startup_shader_ms=%.1f\nraw.startup_warm_up_ms=%.1f\n",
                contextMs, startup.skyMs, startup.filmTextureMs, startup.shaderMs, startup.warmUpMs);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& failure) {
        // The message goes to standard output, where the results would have been, but without a
        // raw. key; the status 255 tells a failed run from a finished one.
        std::printf("%s\n", failure.what());
        return 255;
    }
}
