// Posting to a looper next to the same hand-off through a plain std::mutex + std::condition_variable
// queue to a thread, in one run so that the ratios are comparable: bursts from 1 and 8 posters
// (throughput), and posts paced far apart (latency from the post to the start of its handling, p50/p99).
#include <tessera/application/Handler.h>
#include <tessera/application/Looper.h>
#include <tessera/application/Message.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace {

using namespace tessera;
using Clock = std::chrono::steady_clock;

// Messages of one burst, shared among the posters.
constexpr std::uint32_t BURST = 8192;
// Messages each poster posts per paced round, and the pause between two of them.
constexpr std::uint32_t PACED_PER_POSTER = 100;
constexpr auto PACE = std::chrono::microseconds(200);

std::int64_t nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// What the receiving thread does with each message, the same for both queues: count it, record its
// latency when it carries a time, and tell the driver when the round is complete. On lines of its own,
// so that the receiver's count never shares a line with what posters read.
class alignas(128) Receipt {
public:
    void expect(std::uint64_t count) { target = count; }

    void received(std::int64_t sent)
    {
        if (sent != 0)
            latencies.push_back(nanosecondsNow() - sent);
        if (++count == target) {
            count = 0;
            finished.fetch_add(1, std::memory_order_release);
            finished.notify_one();
        }
    }

    // Blocks until `rounds` rounds have completed.
    void waitForRounds(std::uint64_t rounds)
    {
        for (std::uint64_t seen = finished.load(std::memory_order_acquire); seen < rounds;
             seen = finished.load(std::memory_order_acquire))
            finished.wait(seen, std::memory_order_acquire);
    }

    // Receiver-only until the receiver has stopped.
    std::vector<std::int64_t> latencies;

private:
    std::uint64_t target = 0;
    std::uint64_t count = 0;
    std::atomic<std::uint64_t> finished{0};
};

// Handles on the looper thread.
class Receiver : public application::Handler {
public:
    explicit Receiver(Receipt& receipt) : receipt(receipt) {}
    bool handle(application::Message* message) override
    {
        const application::Message::Parameter* sent = message->find("sent");
        receipt.received(sent ? sent->get<std::int64_t>() : 0);
        return true;
    }

private:
    Receipt& receipt;
};

// A looper with one receiving handler, for the length of one benchmark.
class alignas(128) LooperSink {
public:
    explicit LooperSink(Receipt& receipt) : receiver(receipt)
    {
        looper.addHandler(&receiver);
        looper.start();
    }
    ~LooperSink() { looper.quit(); }

    void post(std::uint32_t what) { application::post(&receiver, what); }
    void postStamped(std::uint32_t what)
    {
        application::Message* message = application::Message::create(what, &receiver);
        message->addParameter("sent", nanosecondsNow());
        application::post(message);
    }

private:
    Receiver receiver;
    application::Looper looper;
};

// The plain reference: one queue, one mutex, one condition variable, a thread that takes one item at a time.
class alignas(128) PlainSink {
public:
    explicit PlainSink(Receipt& receipt) : receipt(receipt), consumer([this] { consume(); }) {}
    ~PlainSink()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        ready.notify_one();
        consumer.join();
    }

    void post(std::uint32_t what) { push(Item{what, 0}); }
    void postStamped(std::uint32_t what) { push(Item{what, nanosecondsNow()}); }

private:
    struct Item {
        std::uint32_t what;
        std::int64_t sent;
    };

    void push(const Item& item)
    {
        {
            std::lock_guard lock(mutex);
            items.push(item);
        }
        ready.notify_one();
    }

    void consume()
    {
        for (;;) {
            std::unique_lock lock(mutex);
            ready.wait(lock, [this] { return stopping || !items.empty(); });
            if (items.empty())
                return;
            Item item = items.front();
            items.pop();
            lock.unlock();
            receipt.received(item.sent);
        }
    }

    Receipt& receipt;
    std::mutex mutex;
    std::condition_variable ready;
    std::queue<Item> items;
    bool stopping = false;
    std::thread consumer;
};

// Poster threads that run one round each time the driver starts one, and wait at a barrier in between.
class Posters {
public:
    Posters(int count, std::function<void(int)> round) : start(count + 1), round(std::move(round))
    {
        for (int p = 0; p < count; ++p)
            threads.emplace_back([this, p] {
                for (;;) {
                    start.arrive_and_wait();
                    if (stopping.load(std::memory_order_acquire))
                        return;
                    this->round(p);
                }
            });
    }
    ~Posters()
    {
        stopping.store(true, std::memory_order_release);
        start.arrive_and_wait();
        for (std::thread& thread : threads)
            thread.join();
    }

    void runRound() { start.arrive_and_wait(); }

private:
    std::barrier<> start;
    std::function<void(int)> round;
    std::atomic<bool> stopping{false};
    std::vector<std::thread> threads;
};

template <typename Sink>
void burst(benchmark::State& state)
{
    const int posterCount = static_cast<int>(state.range(0));
    const std::uint32_t perPoster = BURST / static_cast<std::uint32_t>(posterCount);
    Receipt receipt;
    receipt.expect(static_cast<std::uint64_t>(perPoster) * static_cast<std::uint64_t>(posterCount));
    std::uint64_t rounds = 0;
    {
        Sink sink(receipt);
        Posters posters(posterCount, [&sink, perPoster](int p) {
            for (std::uint32_t i = 0; i < perPoster; ++i)
                sink.post(static_cast<std::uint32_t>(p) * perPoster + i);
        });
        for (auto _ : state) {
            posters.runRound();
            receipt.waitForRounds(++rounds);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rounds) * perPoster * posterCount);
}

void percentile(benchmark::State& state, std::vector<std::int64_t>& latencies, double fraction, const char* name)
{
    if (latencies.empty())
        return;
    auto at = latencies.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(latencies.size() - 1));
    std::nth_element(latencies.begin(), at, latencies.end());
    state.counters[name] = static_cast<double>(*at) / 1000.0;
}

template <typename Sink>
void paced(benchmark::State& state)
{
    const int posterCount = static_cast<int>(state.range(0));
    Receipt receipt;
    receipt.expect(static_cast<std::uint64_t>(PACED_PER_POSTER) * static_cast<std::uint64_t>(posterCount));
    std::uint64_t rounds = 0;
    {
        Sink sink(receipt);
        Posters posters(posterCount, [&sink](int p) {
            // Posters start out of step, so that their posts do not all meet.
            std::this_thread::sleep_for(PACE * p / 8);
            for (std::uint32_t i = 0; i < PACED_PER_POSTER; ++i) {
                sink.postStamped(i);
                std::this_thread::sleep_for(PACE);
            }
        });
        for (auto _ : state) {
            posters.runRound();
            receipt.waitForRounds(++rounds);
        }
    }
    // The receiver has stopped: its latencies are ours to read.
    percentile(state, receipt.latencies, 0.50, "p50_us");
    percentile(state, receipt.latencies, 0.99, "p99_us");
    state.SetItemsProcessed(static_cast<std::int64_t>(rounds) * PACED_PER_POSTER * posterCount);
}

void BM_PostBurstLooper(benchmark::State& state)
{
    burst<LooperSink>(state);
}
void BM_PostBurstPlainQueue(benchmark::State& state)
{
    burst<PlainSink>(state);
}
void BM_PostPacedLooper(benchmark::State& state)
{
    paced<LooperSink>(state);
}
void BM_PostPacedPlainQueue(benchmark::State& state)
{
    paced<PlainSink>(state);
}

// Each looper case is followed by its reference, so that both see the same moment of a shared machine.
BENCHMARK(BM_PostBurstLooper)->Arg(1)->UseRealTime();
BENCHMARK(BM_PostBurstPlainQueue)->Arg(1)->UseRealTime();
BENCHMARK(BM_PostBurstLooper)->Arg(8)->UseRealTime();
BENCHMARK(BM_PostBurstPlainQueue)->Arg(8)->UseRealTime();
BENCHMARK(BM_PostPacedLooper)->Arg(1)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PostPacedPlainQueue)->Arg(1)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PostPacedLooper)->Arg(8)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PostPacedPlainQueue)->Arg(8)->Iterations(10)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
