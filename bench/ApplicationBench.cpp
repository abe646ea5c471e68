// Post + handle round trips through the application loop, next to the same hand-off through a plain
// standard-library queue, in one run so that the ratio is comparable.
#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>
#include <tessera/application/Message.h>
#include <tessera/system/Signal.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace tessera;

// Signals the poster once per handled message.
class Echo : public application::Handler {
public:
    bool handle(application::Message*) override
    {
        handled.signal();
        return true;
    }

    system::Signal handled;
};

// Runs an application loop on a thread of its own for the length of one benchmark.
class LoopThread {
public:
    explicit LoopThread(application::Application& application)
        : application(application), loop([&application] { application.run(); })
    {
        while (!application.getThread())
            std::this_thread::yield();
    }
    ~LoopThread()
    {
        application::post(&application, application::APPLICATION_QUIT);
        loop.join();
    }

private:
    application::Application& application;
    std::thread loop;
};

void BM_ApplicationPostRoundTrip(benchmark::State& state)
{
    Echo echo;
    {
        application::Application application;
        application.addHandler(&echo);
        LoopThread loop(application);
        for (auto _ : state) {
            application::post(&echo, 1);
            echo.handled.wait();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplicationPostRoundTrip)->UseRealTime();

// Pooled messages taken and given back in bursts, as a busy loop does: the pool's lock and records alone.
// A burst beyond the pool's high-water mark drains to an empty pool every time and so gives memory back
// and takes it again on each iteration.
void BM_MessageBurst(benchmark::State& state)
{
    std::vector<application::Message*> burst(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (application::Message*& message : burst)
            message = application::Message::create(1, nullptr);
        benchmark::DoNotOptimize(burst.data());
        for (application::Message* message : burst)
            application::Message::destroy(message);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MessageBurst)->Arg(1)->Arg(1024)->Arg(65536);

// The same hand-off with a mutex, a condition variable and a deque each way.
void BM_StdQueuePostRoundTrip(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable posted;
    std::condition_variable handled;
    std::deque<std::uint32_t> queue;
    std::uint64_t handledCount = 0;
    bool quit = false;
    std::thread loop([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            posted.wait(lock, [&] { return quit || !queue.empty(); });
            if (quit)
                return;
            queue.pop_front();
            ++handledCount;
            handled.notify_one();
        }
    });
    std::uint64_t expected = 0;
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        queue.push_back(1);
        posted.notify_one();
        ++expected;
        handled.wait(lock, [&] { return handledCount == expected; });
    }
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    posted.notify_one();
    loop.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdQueuePostRoundTrip)->UseRealTime();

} // namespace
