// What the process keeps after work is done: windows with an OpenGL view opened and closed one after
// another, and a flood of messages through a window. Each benchmark runs once and reports the heap in use
// and the resident size as counters (in MB): after a first stretch of work, after all of it, and the
// growth between the two. Run it on a display (scripts/bench starts an Xvfb).
#include <tessera/application/Handler.h>
#include <tessera/application/Message.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Pointer.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

using namespace tessera;

constexpr double MB = 1024.0 * 1024.0;

double heapInUse()
{
    struct mallinfo2 now = mallinfo2();
    // Small blocks and the large ones malloc maps on their own.
    return static_cast<double>(now.uordblks + now.hblkhd) / MB;
}

double residentSize()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0 / MB;
    return 0.0;
}

struct Level {
    double heap = 0.0;
    double resident = 0.0;

    static Level now()
    {
        malloc_trim(0);
        return {heapInUse(), residentSize()};
    }
};

void report(benchmark::State& state, const char* first, const Level& early, const Level& late)
{
    state.counters[std::string("heap_MB_after_") + first] = early.heap;
    state.counters["heap_MB_after_all"] = late.heap;
    state.counters["heap_MB_growth"] = late.heap - early.heap;
    state.counters[std::string("rss_MB_after_") + first] = early.resident;
    state.counters["rss_MB_after_all"] = late.resident;
    state.counters["rss_MB_growth"] = late.resident - early.resident;
}

double messageRecords()
{
    system::Mutex::Lock lock(application::Message::getPoolLock());
    return static_cast<double>(application::Message::getMessagePool().getRecordCount());
}

// An OpenGL view as the demonstration asks for one, which says when it has rendered.
class Painter : public gui::OpenGL {
public:
    Painter() : OpenGL(gui::Rectangle{0, 0, 600, 500})
    {
        colourBits = 24;
        alphaBits = 8;
        depthBits = 24;
        stencilBits = 8;
    }

    void render() override
    {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        rendered.signal();
    }

    system::Signal rendered;
};

// One window thread, display connection and GL context per window, as a program that opens and closes
// windows gets them. The growth is what each window keeps, times 900.
void BM_GlWindowsOpenedAndClosed(benchmark::State& state)
{
    const int windows = static_cast<int>(state.range(0));
    auto cycle = [&state] {
        auto window = Pointer<gui::Window>::adopt(new gui::Window);
        auto view = Pointer<Painter>::adopt(new Painter);
        window->setSize(gui::Size{600.0f, 500.0f});
        window->addView(view);
        if (!window->open()) {
            state.SkipWithError("a window did not open");
            return false;
        }
        view->rendered.wait();
        window->close();
        return true;
    };
    for (auto _ : state) {
        Level early;
        for (int i = 1; i <= windows; ++i) {
            if (!cycle())
                return;
            if (i == 100)
                early = Level::now();
        }
        report(state, "100", early, Level::now());
    }
}
BENCHMARK(BM_GlWindowsOpenedAndClosed)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// A million messages posted to a window while its thread is held up, then handled; the window is closed.
// What stays is what the message pools keep.
void BM_MessageFloodThroughAWindow(benchmark::State& state)
{
    const std::uint32_t flood = static_cast<std::uint32_t>(state.range(0));
    class Counter : public application::Handler {
    public:
        bool handle(application::Message* message) override
        {
            while (!released)
                ;
            if (message->getWhat() == 1)
                ++handled;
            if (handled == total)
                done.signal();
            return true;
        }
        std::atomic<bool> released{false};
        std::uint32_t handled = 0;
        std::uint32_t total = 0;
        system::Signal done;
    };
    for (auto _ : state) {
        Level early = Level::now();
        Counter counter;
        counter.total = flood;
        {
            auto window = Pointer<gui::Window>::adopt(new gui::Window);
            window->addHandler(&counter);
            if (!window->open()) {
                state.SkipWithError("the window did not open");
                return;
            }
            for (std::uint32_t i = 0; i < flood; ++i) {
                application::Message* message = application::Message::create(1, &counter);
                message->addParameter("index", i);
                application::post(message);
            }
            state.counters["pool_records_at_peak"] = messageRecords();
            counter.released = true;
            counter.done.wait();
            window->removeHandler(&counter);
            window->close();
        }
        report(state, "start", early, Level::now());
        state.counters["pool_records_after"] = messageRecords();
    }
}
BENCHMARK(BM_MessageFloodThroughAWindow)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
