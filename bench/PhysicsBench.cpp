// The film's relaxation step, in one run with two reference implementations of the same arithmetic written
// here: a plain index-based one over std::vector, and a structure-of-arrays one that computes every spring's
// impulse first and then adds the impulses in spring order. All three are checked to give the same bits
// after 1000 steps before anything is timed; ratios against the plain step are printed at the end.
// Also: the wire's 1000-step warm-up, and the spring model's per-frame update (needs an X display).

#include "Wire.h"

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/SpringModel.h>
#include <tessera/object/Pointer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::demo;
using graphics3d::SpringModel;

namespace {

constexpr unsigned FRAMES = 250; // one 5-second morph at 20 ms per frame
constexpr unsigned CHECK_STEPS = 1000;
constexpr unsigned SPRINGS = 9702;

// --- the moving border, shared by all implementations -------------------------------------------------

struct Scenario {
    std::vector<unsigned> border;                  // the border weights, in walk order
    std::vector<std::vector<Vector3<float>>> wire; // per frame, the positions of the border weights
    Pointer<FilmRelaxator> start;                  // the film after the warm-up
};

Scenario makeScenario()
{
    Scenario s;
    s.start = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(FILM_SIDE, FILM_SIDE, 5.0f));
    shapeGenerator = Normal();
    startWire(s.start.get());
    // Find the walk by letting writeBoundary mark the weights.
    Pointer<FilmRelaxator> probe = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(FILM_SIDE, FILM_SIDE, 5.0f));
    film = probe;
    static unsigned counter;
    counter = 0;
    writeBoundary([](float, Vector3<float>& p) { p = {-1.0f, float(counter++), 0.0f}; });
    s.border.resize(BORDER_WEIGHTS);
    for (unsigned w = 0; w < FILM_SIDE * FILM_SIDE; ++w)
        if (probe->weights[w].position.x == -1.0f)
            s.border[unsigned(probe->weights[w].position.y)] = w;
    for (unsigned f = 0; f < FRAMES; ++f) {
        blendShapes(5.0f * float(f) / float(FRAMES));
        std::vector<Vector3<float>> points(BORDER_WEIGHTS);
        for (unsigned k = 0; k < BORDER_WEIGHTS; ++k)
            evaluateWire(float(k) * 0.0051020407f, points[k]);
        s.wire.push_back(points);
    }
    film = nullptr;
    return s;
}

const Scenario& scenario()
{
    static const Scenario s = makeScenario();
    return s;
}

// --- the relaxator ------------------------------------------------------------------------------------

struct RelaxatorFilm {
    Pointer<FilmRelaxator> r;
    unsigned step = 0;

    RelaxatorFilm()
    {
        const Scenario& s = scenario();
        r = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(FILM_SIDE, FILM_SIDE, 5.0f));
        for (unsigned w = 0; w < r->weights.getCount(); ++w) {
            r->weights[w].position = s.start->weights[w].position;
            r->weights[w].velocity = s.start->weights[w].velocity;
            r->weights[w].fixed = s.start->weights[w].fixed;
        }
        r->stiffness = FILM_STIFFNESS;
        r->damping = FILM_DAMPING;
    }
    // Two steps per frame; the border moves before the first.
    void advance()
    {
        if (step % 2 == 0) {
            const Scenario& s = scenario();
            const auto& points = s.wire[(step / 2) % FRAMES];
            for (unsigned k = 0; k < BORDER_WEIGHTS; ++k)
                r->weights[s.border[k]].position = points[k];
        }
        r->relax(advancePosition, STEP_LENGTH);
        ++step;
    }
    Vector3<float> position(unsigned w) const { return r->weights[w].position; }
};

// --- the plain reference: index-based, spring by spring -----------------------------------------------

struct PlainWeight {
    Vector3<float> position;
    Vector3<float> velocity;
    bool fixed;
};
struct PlainSpring {
    std::uint32_t a, b;
    float restLength, length;
    Vector3<float> impulse;
};
using PlainCallback = PlainWeight& (*)(PlainWeight&, float&);

PlainWeight& plainAdvance(PlainWeight& w, float& dt)
{
    w.position.x += w.velocity.x * dt;
    w.position.y += w.velocity.y * dt;
    w.position.z += w.velocity.z * dt;
    return w;
}

struct PlainFilm {
    std::vector<PlainWeight> weights;
    std::vector<PlainSpring> springs;
    unsigned step = 0;
    PlainCallback callback = plainAdvance;

    PlainFilm()
    {
        const FilmRelaxator& start = *scenario().start;
        for (const auto& w : start.weights)
            weights.push_back({w.position, w.velocity, w.fixed});
        const auto* base = start.weights.getElements();
        for (const auto& s : start.springs)
            springs.push_back({std::uint32_t(s.first - base),
                               std::uint32_t(s.second - base),
                               s.restLength,
                               0.0f,
                               {0.0f, 0.0f, 0.0f}});
    }
    void relax(float dt)
    {
        const float dtK = dt * FILM_STIFFNESS;
        for (PlainSpring& s : springs) {
            PlainWeight& a = weights[s.a];
            PlainWeight& b = weights[s.b];
            const Vector3<float> d{a.position.x - b.position.x, a.position.y - b.position.y,
                                   a.position.z - b.position.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float f = length > 0.0f ? (length - s.restLength) / length * dtK : 0.0f;
            const Vector3<float> e{d.x * f, d.y * f, d.z * f};
            a.velocity -= e;
            b.velocity += e;
            s.impulse = e;
            s.length = length;
        }
        const float decay = std::exp(-dt * FILM_DAMPING);
        for (PlainWeight& w : weights) {
            if (w.fixed)
                continue;
            w.velocity = {w.velocity.x * decay + 0.0f, w.velocity.y * decay + 0.0f, w.velocity.z * decay + 0.0f};
            callback(w, dt);
        }
    }
    void advance()
    {
        if (step % 2 == 0) {
            const Scenario& s = scenario();
            const auto& points = s.wire[(step / 2) % FRAMES];
            for (unsigned k = 0; k < BORDER_WEIGHTS; ++k)
                weights[s.border[k]].position = points[k];
        }
        relax(STEP_LENGTH);
        ++step;
    }
    Vector3<float> position(unsigned w) const { return weights[w].position; }
};

// --- the structure-of-arrays reference: every impulse first, then the additions in spring order ---------

struct SoaFilm {
    std::vector<float> px, py, pz, vx, vy, vz;
    std::vector<unsigned char> fixed;
    std::vector<std::uint32_t> a, b;
    std::vector<float> rest, length, ex, ey, ez;
    unsigned step = 0;

    SoaFilm()
    {
        const FilmRelaxator& start = *scenario().start;
        for (const auto& w : start.weights) {
            px.push_back(w.position.x);
            py.push_back(w.position.y);
            pz.push_back(w.position.z);
            vx.push_back(w.velocity.x);
            vy.push_back(w.velocity.y);
            vz.push_back(w.velocity.z);
            fixed.push_back(w.fixed);
        }
        const auto* base = start.weights.getElements();
        for (const auto& s : start.springs) {
            a.push_back(std::uint32_t(s.first - base));
            b.push_back(std::uint32_t(s.second - base));
            rest.push_back(s.restLength);
        }
        length.assign(a.size(), 0.0f);
        ex.assign(a.size(), 0.0f);
        ey.assign(a.size(), 0.0f);
        ez.assign(a.size(), 0.0f);
    }
    static void impulses(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b,
                         const float* __restrict px, const float* __restrict py, const float* __restrict pz,
                         const float* __restrict rest, float* __restrict length, float* __restrict ex,
                         float* __restrict ey, float* __restrict ez, std::size_t n, float dtK)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const float dx = px[a[i]] - px[b[i]];
            const float dy = py[a[i]] - py[b[i]];
            const float dz = pz[a[i]] - pz[b[i]];
            const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float f = l > 0.0f ? (l - rest[i]) / l * dtK : 0.0f;
            ex[i] = dx * f;
            ey[i] = dy * f;
            ez[i] = dz * f;
            length[i] = l;
        }
    }
    void relax(float dt)
    {
        const std::size_t n = a.size();
        impulses(a.data(), b.data(), px.data(), py.data(), pz.data(), rest.data(), length.data(), ex.data(), ey.data(),
                 ez.data(), n, dt * FILM_STIFFNESS);
        for (std::size_t i = 0; i < n; ++i) {
            vx[a[i]] -= ex[i];
            vy[a[i]] -= ey[i];
            vz[a[i]] -= ez[i];
            vx[b[i]] += ex[i];
            vy[b[i]] += ey[i];
            vz[b[i]] += ez[i];
        }
        const float decay = std::exp(-dt * FILM_DAMPING);
        for (std::size_t w = 0; w < px.size(); ++w) {
            if (fixed[w])
                continue;
            vx[w] = vx[w] * decay + 0.0f;
            vy[w] = vy[w] * decay + 0.0f;
            vz[w] = vz[w] * decay + 0.0f;
            px[w] += vx[w] * dt;
            py[w] += vy[w] * dt;
            pz[w] += vz[w] * dt;
        }
    }
    void advance()
    {
        if (step % 2 == 0) {
            const Scenario& s = scenario();
            const auto& points = s.wire[(step / 2) % FRAMES];
            for (unsigned k = 0; k < BORDER_WEIGHTS; ++k) {
                const unsigned w = s.border[k];
                px[w] = points[k].x;
                py[w] = points[k].y;
                pz[w] = points[k].z;
            }
        }
        relax(STEP_LENGTH);
        ++step;
    }
    Vector3<float> position(unsigned w) const { return {px[w], py[w], pz[w]}; }
};

template <typename Film>
void BM_Relax(benchmark::State& state)
{
    Film film;
    for (auto _ : state) {
        film.advance();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_spring"] = benchmark::Counter(
        double(SPRINGS), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StartWire(benchmark::State& state)
{
    scenario();
    for (auto _ : state) {
        state.PauseTiming();
        Pointer<FilmRelaxator> grid =
            Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(FILM_SIDE, FILM_SIDE, 5.0f));
        shapeGenerator = Normal();
        state.ResumeTiming();
        startWire(grid.get());
        benchmark::DoNotOptimize(grid->weights[1275].position);
    }
    film = nullptr;
    state.counters["ns_per_spring_step"] = benchmark::Counter(
        double(SPRINGS) * WARM_UP_STEPS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A window with a legacy GL context made current on this thread, for the model's buffers.
bool openGlWindow()
{
    namespace platform = tessera::platform;
    platform::WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = platform::CS_OWNDC;
    windowClass.lpfnWndProc = platform::defWindowProc;
    windowClass.lpszClassName = "tessera-bench-physics";
    platform::registerClassEx(&windowClass);
    platform::HWND window =
        platform::createWindowEx(0, windowClass.lpszClassName, "physics bench", platform::WS_OVERLAPPED, 0, 0, 64, 64,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    platform::HDC deviceContext = platform::getDC(window);
    platform::PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL | platform::PFD_DOUBLEBUFFER;
    request.iPixelType = platform::PFD_TYPE_RGBA;
    request.cColorBits = 24;
    request.cDepthBits = 24;
    request.iLayerType = platform::PFD_MAIN_PLANE;
    const int format = platform::choosePixelFormat(deviceContext, &request);
    if (format == 0 || !platform::setPixelFormat(deviceContext, format, &request))
        return false;
    platform::HGLRC context = platform::createContext(deviceContext);
    return context && platform::makeCurrent(deviceContext, context) && graphics3d::Context::current();
}

void BM_SpringModelUpdate(benchmark::State& state)
{
    static const bool gl = openGlWindow();
    if (!gl) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    Pointer<SpringModel> model = Pointer<SpringModel>::adopt(new SpringModel(SpringModel::GRID, FILM_SIDE, 5.0f));
    const FilmRelaxator& start = *scenario().start;
    for (unsigned w = 0; w < start.weights.getCount(); ++w)
        model->getRelaxator()->weights[w].position = start.weights[w].position;
    for (auto _ : state) {
        model->update();
        benchmark::DoNotOptimize(model->getBounds());
    }
    state.counters["ns_per_weight"] = benchmark::Counter(
        double(FILM_SIDE * FILM_SIDE), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Relax<PlainFilm>)->Name("relax/plain_vector")->Repetitions(5);
BENCHMARK(BM_Relax<SoaFilm>)->Name("relax/soa_two_phase")->Repetitions(5);
BENCHMARK(BM_Relax<RelaxatorFilm>)->Name("relax/Relaxator")->Repetitions(5);
BENCHMARK(BM_StartWire)->Name("startWire/warm_up_1000_steps")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SpringModelUpdate)->Name("SpringModel/update")->Repetitions(3);

// The three steps must agree bit for bit on every position after 1000 steps.
bool sameAfterSteps()
{
    RelaxatorFilm relaxator;
    PlainFilm plain;
    SoaFilm soa;
    for (unsigned i = 0; i < CHECK_STEPS; ++i) {
        relaxator.advance();
        plain.advance();
        soa.advance();
    }
    unsigned differing[2] = {0, 0};
    for (unsigned w = 0; w < FILM_SIDE * FILM_SIDE; ++w) {
        const Vector3<float> p = plain.position(w), r = relaxator.position(w), s = soa.position(w);
        differing[0] += std::memcmp(&p, &r, sizeof p) != 0;
        differing[1] += std::memcmp(&p, &s, sizeof p) != 0;
    }
    std::printf("after %u steps: Relaxator %s the plain step (%u weights differ), structure of arrays %s it (%u)\n",
                CHECK_STEPS, differing[0] ? "DIFFERS FROM" : "matches", differing[0],
                differing[1] ? "DIFFERS FROM" : "matches", differing[1]);
    return differing[0] == 0 && differing[1] == 0;
}

// The three steps in alternating rounds of 50, so that a load that comes and goes on the machine falls on all
// of them alike; medians per step and the ratios against the plain step.
void interleaved(unsigned rounds)
{
    RelaxatorFilm relaxator;
    PlainFilm plain;
    SoaFilm soa;
    std::vector<double> times[3];
    auto timeSteps = [](auto& film, std::vector<double>& out) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i)
            film.advance();
        out.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() / 50);
    };
    for (unsigned round = 0; round < rounds; ++round) {
        timeSteps(plain, times[0]);
        timeSteps(soa, times[1]);
        timeSteps(relaxator, times[2]);
    }
    double median[3];
    for (int i = 0; i < 3; ++i) {
        std::sort(times[i].begin(), times[i].end());
        median[i] = times[i][times[i].size() / 2];
    }
    std::printf("interleaved, median of %u rounds of 50 steps:\n", rounds);
    std::printf("  plain vector       %8.1f us  %6.2f ns/spring  1.00\n", median[0] / 1e3, median[0] / SPRINGS);
    std::printf("  two-phase SoA      %8.1f us  %6.2f ns/spring  %.2fx faster than plain\n", median[1] / 1e3,
                median[1] / SPRINGS, median[0] / median[1]);
    std::printf("  Relaxator::relax   %8.1f us  %6.2f ns/spring  %.2fx faster than plain\n", median[2] / 1e3,
                median[2] / SPRINGS, median[0] / median[2]);
}

// Keeps every run's time per iteration so that medians and ratios can be printed after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime() * nanosecondsPer(run.time_unit));
    }

    void printRatios() const
    {
        auto median = [this](const std::string& name) {
            auto it = times.find(name);
            if (it == times.end() || it->second.empty())
                return 0.0;
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double plain = median("relax/plain_vector");
        const double soa = median("relax/soa_two_phase");
        const double relaxator = median("relax/Relaxator");
        if (plain <= 0.0 || relaxator <= 0.0)
            return;
        std::printf("\nmedian per step (9702 springs):\n");
        std::printf("  plain vector       %8.1f us  %6.2f ns/spring  1.00\n", plain / 1e3, plain / SPRINGS);
        std::printf("  two-phase SoA      %8.1f us  %6.2f ns/spring  %.2fx faster than plain\n", soa / 1e3,
                    soa / SPRINGS, plain / soa);
        std::printf("  Relaxator::relax   %8.1f us  %6.2f ns/spring  %.2fx faster than plain\n", relaxator / 1e3,
                    relaxator / SPRINGS, plain / relaxator);
    }

private:
    static double nanosecondsPer(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }

    std::map<std::string, std::vector<double>> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!sameAfterSteps())
        return 2;
    interleaved(200);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
