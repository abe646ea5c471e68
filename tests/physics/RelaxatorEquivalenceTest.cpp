#include "ReferenceStep.h"
#include "support/Watchdog.h"

#include <tessera/physics/GridRelaxation.h>
#include <tessera/physics/Relaxator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tessera::physics {
namespace {

using testing::moveWeight;
using testing::referenceStep;
using testing::sameBits;
using testing::TestRelaxator;
using testing::TestSpring;
using testing::TestWeight;

// The relaxator's fast step must give the same bits as the spring-by-spring step on the same network:
// positions, velocities, impulses and lengths after every step.
struct Network {
    unsigned weights;
    std::vector<std::pair<unsigned, unsigned>> springs;
};

// Lists the springs weight by weight in row order: right, down, down-right, down-left. For 2 by 2
// this gives (0,1), (0,2), (0,3), (1,3), (1,2), (2,3). The order matters, since float sums depend
// on it and NearlyGridsMatch swaps entries by index.
Network grid(unsigned columns, unsigned rows)
{
    Network n{columns * rows, {}};
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            const unsigned k = r * columns + c;
            if (c + 1 < columns)
                n.springs.push_back({k, k + 1});
            if (r + 1 < rows)
                n.springs.push_back({k, k + columns});
            if (r + 1 < rows && c + 1 < columns)
                n.springs.push_back({k, k + columns + 1});
            if (r + 1 < rows && c > 0)
                n.springs.push_back({k, k + columns - 1});
        }
    return n;
}

// The same seed gives the same network, so a failure can be repeated. Ends are drawn
// independently, so self springs and duplicates can occur; weights must not be 0 because of the
// modulo.
Network randomNetwork(unsigned weights, unsigned springs, std::uint32_t seed)
{
    Network n{weights, {}};
    for (unsigned i = 0; i < springs; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of a generator that wraps at a power of two repeat after short periods, so
        // the lowest eight are dropped.
        const unsigned a = (seed >> 8) % weights;
        seed = seed * 1664525u + 1013904223u;
        const unsigned b = (seed >> 8) % weights;
        n.springs.push_back({a, b});
    }
    return n;
}

// Lays the weights out in rows 5 apart, with a ripple in z so that the sheet isn't flat. With 50
// columns, weight 51 lands at x = 5, y = 5. The columns value must not be 0, and for irregular
// networks it shapes just the layout.
void populate(TestRelaxator& r, const Network& n, unsigned columns)
{
    r.setWeightCount(n.weights);
    for (auto [a, b] : n.springs)
        r.connect(a, b, 1.0f);
    for (unsigned w = 0; w < n.weights; ++w)
        r.weights[w].position = {5.0f * float(w / columns), 5.0f * float(w % columns),
                                 0.25f * std::sin(0.7f * float(w))};
    // Must follow the positions: it replaces the rest length 1 given to connect with the distance
    // between the placed ends.
    r.resetRestLengths();
}

// ASSERT leaves just this function, so callers have to ask HasFatalFailure themselves before they
// go on.
void expectSame(const TestRelaxator& a, const TestRelaxator& b, int step)
{
    ASSERT_EQ(a.weights.getCount(), b.weights.getCount());
    for (unsigned w = 0; w < a.weights.getCount(); ++w) {
        ASSERT_TRUE(sameBits(a.weights[w].position, b.weights[w].position)) << "weight " << w << " step " << step;
        ASSERT_TRUE(sameBits(a.weights[w].velocity, b.weights[w].velocity)) << "weight " << w << " step " << step;
    }
    auto ia = a.springs.begin();
    auto ib = b.springs.begin();
    // The first list bounds the loop, so both relaxators need the same number of springs.
    for (int i = 0; ia != a.springs.end(); ++ia, ++ib, ++i) {
        ASSERT_TRUE(sameBits(ia->impulse, ib->impulse)) << "spring " << i << " step " << step;
        ASSERT_TRUE(sameBits(ia->length, ib->length)) << "spring " << i << " step " << step;
    }
}

struct Case {
    const char* name;
    Network network;
    unsigned columns;
    // Zero selects the springs' own constants; any other value, negative too, applies to all
    // springs.
    float stiffness;
    Vector3<float> gravity;
    // Applied to both relaxators before each step (moving pinned weights, writing fields directly).
    std::function<void(TestRelaxator&, int)> drive;
};

// Pins the outer rows and columns; corners are simply set twice. Both sizes must be at least 1, as
// the unsigned rows - 1 would wrap. For 50 by 50 the last row starts at weight 2450.
void pinBorder(TestRelaxator& r, unsigned columns, unsigned rows)
{
    for (unsigned i = 0; i < columns; ++i) {
        r.weights[i].fixed = true;
        r.weights[(rows - 1) * columns + i].fixed = true;
    }
    for (unsigned i = 0; i < rows; ++i) {
        r.weights[i * columns].fixed = true;
        r.weights[i * columns + columns - 1].fixed = true;
    }
}

// pause: idle time before each step (helper threads then sleep between steps; the serial step looks ahead).
void runCase(const Case& c, int steps, unsigned threads = 0,
             std::chrono::microseconds pause = std::chrono::microseconds(0))
{
    TestRelaxator fast;
    TestRelaxator plain;
    fast.setStepThreads(threads);
    populate(fast, c.network, c.columns);
    populate(plain, c.network, c.columns);
    for (TestRelaxator* r : {&fast, &plain}) {
        // Set before the first drive call, so a drive can override these values, as the signed
        // zero test does with damping.
        r->stiffness = c.stiffness;
        r->damping = 0.2f;
        r->gravity = c.gravity;
    }
    for (int step = 0; step < steps; ++step) {
        if (c.drive) {
            c.drive(fast, step);
            c.drive(plain, step);
        }
        if (pause.count())
            std::this_thread::sleep_for(pause);
        fast.relax(moveWeight, 0.025f);
        referenceStep(plain, moveWeight, 0.025f);
        expectSame(fast, plain, step);
        // Stops at the first step that differs; later steps would only repeat the failure with
        // values already apart.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Destroyed after idle time too.
    if (pause.count())
        std::this_thread::sleep_for(pause);
}

// The sizes are captured by value because the returned function outlives this call.
auto movingBorder(unsigned columns, unsigned rows)
{
    return [columns, rows](TestRelaxator& r, int step) {
        if (step == 0)
            pinBorder(r, columns, rows);
        // Pinned weights are skipped by the moving part of the step, so the first and last rows
        // follow these waves exactly while the free weights are dragged along by springs. The side
        // columns stay where they are, apart from their corners.
        for (unsigned i = 0; i < columns; ++i) {
            r.weights[i].position.z = 30.0f * std::sin(0.05f * float(step) + 0.1f * float(i));
            r.weights[(rows - 1) * columns + i].position.z = 20.0f * std::cos(0.03f * float(step) + 0.2f * float(i));
        }
    };
}

TEST(RelaxatorEquivalence, DemoFilmWithMovingBorder)
{
    // 2500 weights and 9702 springs, with no gravity: all motion comes from the border.
    runCase({"film", grid(50, 50), 50, 60.0f, {0.0f, 0.0f, 0.0f}, movingBorder(50, 50)}, 300);
}

TEST(RelaxatorEquivalence, SmallAndOddGrids)
{
    // The sizes include single rows and columns, where grid yields a plain chain without
    // diagonals: 1 by 6 has five springs.
    for (auto [columns, rows] : {std::pair{2u, 2u}, {3u, 7u}, {9u, 5u}, {17u, 13u}, {1u, 6u}, {6u, 1u}})
        runCase({"grid",
                 grid(columns, rows),
                 columns,
                 60.0f,
                 {0.0f, -9.8f, 0.5f},
                 [columns, rows](TestRelaxator& r, int step) {
                     r.weights[0].fixed = true;
                     // Moves a pinned weight, while the write to the last weight shifts a free one
                     // that also carries velocity.
                     r.weights[0].position.z = std::sin(0.1f * float(step));
                     if (columns * rows > 3)
                         r.weights[columns * rows - 1].position.x += 0.01f;
                 }},
                100);
}

TEST(RelaxatorEquivalence, IrregularNetworksWithSelfAndDuplicateSprings)
{
    Network n = randomNetwork(300, 1200, 7);
    // A self spring has length 0 and so exerts no force, but its impulse and length are still
    // compared.
    n.springs.push_back({5, 5});
    n.springs.push_back({9, 10});
    n.springs.push_back({9, 10});
    // The reversed duplicate flips the sign of the difference vector, and so of the stored
    // impulse.
    n.springs.push_back({10, 9});
    runCase({"random",
             n,
             20,
             -60.0f,
             {0.1f, 0.0f, 0.0f},
             [](TestRelaxator& r, int step) { r.weights[step % 300].position.y += 0.5f; }},
            150);
}

TEST(RelaxatorEquivalence, DirectWritesBetweenStepsAreSeen)
{
    runCase({"writes",
             grid(12, 12),
             12,
             60.0f,
             {0.0f, 0.0f, 0.0f},
             [](TestRelaxator& r, int step) {
                 // The index stays below 37, well inside the 506 springs of a 12 by 12 grid.
                 auto it = r.springs.begin();
                 for (int i = 0; i < step % 37; ++i)
                     ++it;
                 it->restLength *= 1.01f;
                 // 7 and 144 share no factor, so 120 steps touch 120 different weights. One pinned
                 // here, on every third step, therefore stays pinned to the end of the run.
                 r.weights[(step * 7) % 144].fixed = step % 3 == 0;
                 r.weights[(step * 11) % 144].velocity.x += 0.25f;
                 // Even steps have a decay of exactly 1. The stiffness below changes too, but
                 // never to 0, so the case stays in uniform mode.
                 r.damping = step % 2 ? 0.2f : 0.0f;
                 r.stiffness = step % 5 == 4 ? 40.0f : 60.0f;
             }},
            120);
}

TEST(RelaxatorEquivalence, PerSpringModeMatches)
{
    runCase({"per-spring",
             grid(10, 10),
             10,
             0.0f,
             {0.0f, -1.0f, 0.0f},
             [](TestRelaxator& r, int step) {
                 // Masses run 1, 2, 3, 1 and so on, so the division by mass shows in the results.
                 if (step == 0)
                     for (unsigned w = 0; w < 100; ++w)
                         r.weights[w].mass = 1.0f + float(w % 3);
                 r.weights[0].fixed = true;
                 r.weights[0].position.z = std::sin(0.2f * float(step));
             }},
            100);
}

// The grid step on every vector path this processor has, on one thread and with the spring pass shared
// among several (the wide grid has many chunks of rows, so threads really interleave).
TEST(RelaxatorEquivalence, EveryVectorPathAndThreadCountMatches)
{
    // Copied before the loop switches paths, to be restored at the end for the tests that follow.
    const std::string chosen = GridRelaxation::vectorPath();
    for (const char* path : GridRelaxation::vectorPaths()) {
        ASSERT_TRUE(GridRelaxation::useVectorPath(path));
        for (unsigned threads : {1u, 2u, 5u}) {
            SCOPED_TRACE(std::string(path) + ", threads " + std::to_string(threads));
            runCase({"film", grid(50, 50), 50, 60.0f, {0.0f, 0.0f, 0.0f}, movingBorder(50, 50)}, 40, threads);
            runCase({"wide", grid(300, 40), 300, 60.0f, {0.0f, 0.5f, -1.0f}, movingBorder(300, 40)}, 12, threads);
            for (auto [columns, rows] : {std::pair{2u, 2u}, {3u, 9u}, {19u, 4u}, {40u, 3u}})
                runCase(
                    {"small", grid(columns, rows), columns, -60.0f, {0.0f, -9.8f, 0.0f}, movingBorder(columns, rows)},
                    20, threads);
            // Leaves the thread loop instead of returning, so that the restore below still runs.
            if (HasFatalFailure())
                break;
        }
    }
    EXPECT_TRUE(GridRelaxation::useVectorPath(chosen.c_str()));
    EXPECT_FALSE(GridRelaxation::useVectorPath("no such path"));
}

// Steps that come after idle time, as a frame's do: the helper threads have gone to sleep and must be woken
// for every step (a lost wake-up hangs the step, which the watchdog turns into a failure), and the relaxator
// is destroyed while they sleep.
TEST(RelaxatorEquivalence, StepsAfterIdleTimeMatch)
{
    // Declared first, so it is destroyed last and still watches while the relaxators are torn
    // down.
    const test::Watchdog watchdog(std::chrono::seconds(120));
    for (unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        // The pause converts to 20000 microseconds, slept before each step and once more before
        // the relaxators go.
        runCase({"wide", grid(300, 40), 300, 60.0f, {0.0f, 0.5f, -1.0f}, movingBorder(300, 40)}, 10, threads,
                std::chrono::milliseconds(20));
        runCase({"film", grid(50, 50), 50, 60.0f, {0.0f, 0.0f, 0.0f}, movingBorder(50, 50)}, 10, threads,
                std::chrono::milliseconds(5));
        if (HasFatalFailure())
            break;
    }
}

// Springs added, or the network rebuilt, between steps must be picked up by the fast step.
TEST(RelaxatorEquivalence, NetworkChangesBetweenSteps)
{
    // Steps by hand instead of through runCase, because the same two relaxators must live through
    // the changes.
    TestRelaxator fast;
    TestRelaxator plain;
    for (TestRelaxator* r : {&fast, &plain}) {
        populate(*r, grid(8, 8), 8);
        r->stiffness = 60.0f;
        r->weights[0].fixed = true;
    }
    for (int step = 0; step < 90; ++step) {
        if (step == 30)
            for (TestRelaxator* r : {&fast, &plain}) {
                // Joins opposite corners of the 8 by 8 grid, about 49.5 apart at the start. The
                // rest length of 10 makes the new spring pull hard, so missing it would show at
                // once.
                r->connect(0, 63, 1.0f);
                r->springs.getLast()->element.restLength = 10.0f;
            }
        if (step == 60)
            for (TestRelaxator* r : {&fast, &plain}) {
                // The new grid has 66 weights instead of 64 and another row length, so anything
                // remembered about the old shape would be wrong.
                populate(*r, grid(11, 6), 11);
                r->weights[3].fixed = true;
            }
        // The chained assignment gives both relaxators the very same float.
        fast.weights[0].position.x = plain.weights[0].position.x = std::cos(0.3f * float(step));
        fast.relax(moveWeight, 0.025f);
        referenceStep(plain, moveWeight, 0.025f);
        expectSame(fast, plain, step);
        if (HasFatalFailure())
            return;
    }
}

// Networks that are a grid but for one spring, its order or its weight count.
TEST(RelaxatorEquivalence, NearlyGridsMatch)
{
    Network swapped = grid(7, 6);
    // Exchanges (1,2) and (1,8): the same springs in another order.
    std::swap(swapped.springs[3], swapped.springs[4]);
    Network shortOfOne = grid(7, 6);
    // Drops (40,41), the last spring of the bottom row.
    shortOfOne.springs.pop_back();
    Network oneMore = grid(7, 6);
    oneMore.springs.push_back({0, 41});
    Network reversed = grid(7, 6);
    // Turns (2,8) into (8,2).
    std::swap(reversed.springs[10].first, reversed.springs[10].second);
    Network wrongCount = grid(7, 6);
    // Weight 42 has no springs and lies outside the border that is pinned.
    wrongCount.weights += 1;
    for (const Network& n : {swapped, shortOfOne, oneMore, reversed, wrongCount})
        runCase({"nearly", n, 7, 60.0f, {0.0f, 0.0f, 0.0f}, movingBorder(7, 6)}, 60);
}

// Velocities of -0 and impulses of either sign of zero must come out as the plain step leaves them, at the
// corners and edges of a grid too.
TEST(RelaxatorEquivalence, SignedZerosAtTheEdgesOfAGrid)
{
    for (bool fixed : {true, false})
        for (auto [columns, rows] : {std::pair{9u, 5u}, {16u, 3u}, {2u, 2u}})
            runCase({"zeros",
                     grid(columns, rows),
                     columns,
                     60.0f,
                     {0.0f, 0.0f, 0.0f},
                     [fixed](TestRelaxator& r, int step) {
                         if (step != 0)
                             return;
                         r.damping = 0.0f;
                         for (TestWeight& w : r.weights) {
                             w.velocity = {-0.0f, -0.0f, -0.0f};
                             w.fixed = fixed;
                         }
                     }},
                    3);
}

#ifdef __linux__
// The threads of this process, from /proc.
unsigned processThreads()
{
    unsigned count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The automatic count follows the CPUs the process may use, not the machine's: on one CPU the step stays on
// the calling thread, a large grid never gets more threads than CPUs, and on two a grid takes its one helper
// only from 300 000 springs.
TEST(RelaxatorEquivalence, AutomaticThreadsFollowTheAvailableCpus)
{
    test::Watchdog watchdog;
    const unsigned before = GridRelaxation::availableProcessors();
    struct Row {
        unsigned cpus;
        unsigned side;
        unsigned helpers;
    };
    for (Row row : {Row{1, 200, 0}, Row{2, 200, 0}, Row{2, 300, 1}, Row{3, 200, 2}, Row{64, 200, 3}}) {
        SCOPED_TRACE("cpus " + std::to_string(row.cpus) + ", side " + std::to_string(row.side));
        GridRelaxation::setAvailableProcessors(row.cpus);
        const unsigned threads = processThreads();
        TestRelaxator relaxator;
        populate(relaxator, grid(row.side, row.side), row.side);
        relaxator.stiffness = 60.0f;
        relaxator.relax(moveWeight, 0.025f);
        EXPECT_EQ(processThreads() - threads, row.helpers);
    }
    GridRelaxation::setAvailableProcessors(before);
}
#endif

} // namespace
} // namespace tessera::physics
