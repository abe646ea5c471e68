// The core containers next to their standard counterparts, in one run so the ratios are comparable.
#include <tessera/container/Allocator.h>
#include <tessera/container/Array.h>
#include <tessera/container/Map.h>
#include <tessera/types/String.h>

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace tessera;

namespace {

// Times matched pairs of loops, one using a tessera container and the other the standard facility
// that does the same job: record allocation, map insertion, map lookup and appending one element
// at a time. The halves of a pair share their sizes and key sequence, so a change to one half's
// workload has to be made in the other as well. Item counts turn each pass into a rate per record,
// key or element.
struct Record {
    void* words[4];
};

constexpr int pairCount = 1024;

void BM_AllocatorPairs(benchmark::State& state)
{
    // Lives outside the timed loop, so its setup and teardown are not timed and its state carries
    // over from pass to pass.
    Allocator<Record> pool;
    Record* records[pairCount];
    for (auto _ : state) {
        for (Record*& r : records)
            r = pool.allocate();
        benchmark::DoNotOptimize(records);
        // Freeing starts only once all 1024 records are live, so a pass cannot get by on reusing a
        // single slot.
        for (Record* r : records)
            pool.free(r);
    }
    state.SetItemsProcessed(state.iterations() * pairCount);
}
BENCHMARK(BM_AllocatorPairs);

void BM_NewDeletePairs(benchmark::State& state)
{
    Record* records[pairCount];
    for (auto _ : state) {
        for (Record*& r : records)
            r = new Record;
        // Letting the pointers escape matters here, since a compiler may otherwise elide a
        // matching new and delete.
        benchmark::DoNotOptimize(records);
        for (Record* r : records)
            delete r;
    }
    state.SetItemsProcessed(state.iterations() * pairCount);
}
BENCHMARK(BM_NewDeletePairs);

std::vector<int> randomKeys()
{
    std::vector<int> keys(10000);
    // The fixed seed gives every caller the same keys in the same scattered order, so both maps do
    // equal work.
    std::mt19937 random(42);
    for (int& k : keys)
        k = static_cast<int>(random());
    return keys;
}

void BM_MapInsert(benchmark::State& state)
{
    std::vector<int> keys = randomKeys();
    for (auto _ : state) {
        // Built afresh in each pass, so the time covers growth from empty and the destruction of
        // the map too.
        Map<int, int> map;
        for (int k : keys)
            map.set(k, k);
        benchmark::DoNotOptimize(map.getRoot());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_MapInsert);

void BM_StdMapInsert(benchmark::State& state)
{
    std::vector<int> keys = randomKeys();
    for (auto _ : state) {
        std::map<int, int> map;
        for (int k : keys)
            map[k] = k;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_StdMapInsert);

void BM_MapLookup(benchmark::State& state)
{
    std::vector<int> keys = randomKeys();
    Map<int, int> map;
    for (int k : keys)
        map.set(k, k);
    // The map is filled before timing starts and every key was inserted, so only successful
    // lookups are measured.
    for (auto _ : state)
        for (int k : keys)
            benchmark::DoNotOptimize(map.lookup(k));
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_MapLookup);

void BM_StdMapLookup(benchmark::State& state)
{
    std::vector<int> keys = randomKeys();
    std::map<int, int> map;
    for (int k : keys)
        map[k] = k;
    for (auto _ : state)
        for (int k : keys)
            benchmark::DoNotOptimize(map.find(k));
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_StdMapLookup);

constexpr int appendCount = 1 << 20;

void BM_StringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        String s;
        for (int i = 0; i < appendCount; ++i)
            s.append("x");
        benchmark::DoNotOptimize(s.getText());
    }
    state.SetItemsProcessed(state.iterations() * appendCount);
}
BENCHMARK(BM_StringAppend);

void BM_StdStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < appendCount; ++i)
            s.append("x");
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * appendCount);
}
BENCHMARK(BM_StdStringAppend);

void BM_ArrayAppend(benchmark::State& state)
{
    for (auto _ : state) {
        Array<int> a;
        for (int i = 0; i < appendCount; ++i) {
            // Growing by one makes i the last index: at i = 0 the count becomes 1 and a[0] is
            // written.
            a.setSize(a.getCount() + 1);
            a[a.getCount() - 1] = i;
        }
        benchmark::DoNotOptimize(a.getElements());
    }
    state.SetItemsProcessed(state.iterations() * appendCount);
}
BENCHMARK(BM_ArrayAppend);

void BM_StdVectorPushBack(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < appendCount; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * appendCount);
}
BENCHMARK(BM_StdVectorPushBack);

} // namespace

// Defines main, so it must stand outside the unnamed namespace; the benchmarks have registered
// themselves during static initialisation by then.
BENCHMARK_MAIN();
