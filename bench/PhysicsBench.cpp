// The film's relaxation as the demo runs it, next to a plain index-based reference of the same arithmetic
// in the same binary: square films of 25 to 500 weights on a side with their border pinned on the moving
// wire loop, stepped warm and, as in the demo where the rasteriser sweeps the caches between frames, two
// steps at a time after a sweep of a buffer larger than the last-level cache. Every configuration that is
// timed is first checked to give the plain step's bits (positions, velocities, lengths, impulses). Also the
// spring model's per-frame update next to the update as it was written before (needs an X display).
//
// The ratios are printed by main() from medians of interleaved rounds, so that a load that comes and goes
// on the machine falls on both sides alike; the Google Benchmark runs that follow give the same steps with
// their usual statistics.
//
//   tessera-bench-physics [--quick] [--no-tables | --tables=warm,cold,paths,update] [benchmark flags]
//   TESSERA_BENCH_EVICT_MIB: size of the eviction sweep (default: the last-level cache plus a quarter)
//   TESSERA_BENCH_PATH: the vector path to time (sse2, avx2; default: the one chosen at run time)
//   TESSERA_BENCH_THREADS: threads for the large films (default: as many as the relaxator takes)

#include "Wire.h"

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>
#include <tessera/graphics3d/Bounds.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/SpringModel.h>
#include <tessera/graphics3d/VertexBuffer.h>
#include <tessera/object/Pointer.h>
#include <tessera/physics/GridRelaxation.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tessera;
using namespace tessera::demo;
using graphics3d::SpringModel;
using physics::GridRelaxation;

namespace {

constexpr unsigned FRAMES = 250; // one 5-second morph at 20 ms per frame
const unsigned SIDES[] = {25, 50, 100, 200, 500};
bool quick = false;
// The tables main() prints: all, or those named by --tables=warm,cold,paths,update; none with --no-tables.
std::string tables = "warm,cold,paths,update";

bool wanted(const char* table)
{
    return tables.find(table) != std::string::npos;
}

double now()
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

std::uint64_t springCount(unsigned side)
{
    return 4ull * side * side - 6ull * side + 2;
}

// --- the moving border, shared by both implementations --------------------------------------------------

struct Scenario {
    unsigned side = 0;
    std::vector<unsigned> border;                  // the border weights, once around from weight 0
    std::vector<std::vector<Vector3<float>>> wire; // per frame, the positions of the border weights
    Pointer<FilmRelaxator> start;                  // the film after its warm-up
};

std::vector<unsigned> borderWalk(unsigned side)
{
    std::vector<unsigned> walk;
    const unsigned last = side - 1;
    for (unsigned c = 0; c < side; ++c)
        walk.push_back(c);
    for (unsigned r = 1; r < last; ++r)
        walk.push_back(r * side + last);
    for (unsigned c = side; c-- > 0;)
        walk.push_back(last * side + c);
    for (unsigned r = last - 1; r >= 1; --r)
        walk.push_back(r * side);
    return walk;
}

std::unique_ptr<Scenario> makeScenario(unsigned side)
{
    auto s = std::make_unique<Scenario>();
    s->side = side;
    // The same extent as the demo's film whatever the count, so the loop pulls on it alike.
    s->start = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(side, side, 5.0f * 50.0f / float(side)));
    FilmRelaxator& r = *s->start;
    s->border = borderWalk(side);
    for (unsigned w : s->border)
        r.weights[w].fixed = true;
    r.stiffness = FILM_STIFFNESS;
    r.damping = FILM_DAMPING;
    shapeGenerator = Normal();
    initialiseShapes();
    const float step = 1.0f / float(s->border.size());
    for (unsigned f = 0; f < FRAMES; ++f) {
        blendShapes(5.0f * float(f) / float(FRAMES));
        std::vector<Vector3<float>> points(s->border.size());
        for (unsigned k = 0; k < points.size(); ++k)
            evaluateWire(float(k) * step, points[k]);
        s->wire.push_back(points);
    }
    for (unsigned k = 0; k < s->border.size(); ++k)
        r.weights[s->border[k]].position = s->wire[0][k];
    const unsigned warmUp = side <= 100 ? WARM_UP_STEPS : 100;
    for (unsigned i = 0; i < warmUp; ++i)
        r.relax(advancePosition, STEP_LENGTH);
    return s;
}

const Scenario& scenario(unsigned side)
{
    static std::map<unsigned, std::unique_ptr<Scenario>> made;
    auto& s = made[side];
    if (!s)
        s = makeScenario(side);
    return *s;
}

// --- the relaxator ------------------------------------------------------------------------------------

struct RelaxatorFilm {
    const Scenario& s;
    Pointer<FilmRelaxator> r;
    unsigned step = 0;

    RelaxatorFilm(const Scenario& scenario, unsigned threads) : s(scenario)
    {
        r = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(s.side, s.side, 5.0f * 50.0f / float(s.side)));
        r->setStepThreads(threads);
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
            const auto& points = s.wire[(step / 2) % FRAMES];
            for (unsigned k = 0; k < s.border.size(); ++k)
                r->weights[s.border[k]].position = points[k];
        }
        r->relax(advancePosition, STEP_LENGTH);
        ++step;
    }
};

// What a step of the public data model touches, walked plainly: every spring's rest length read and its
// length and impulse written through the list, every weight's velocity read and written and the callback
// called, without the arithmetic. Cold, it shows what the data model's bytes cost on this machine.
struct FloorFilm {
    RelaxatorFilm film;

    FloorFilm(const Scenario& scenario, unsigned threads) : film(scenario, threads) {}
    void advance()
    {
        FilmRelaxator& r = *film.r;
        for (auto& spring : r.springs) {
            spring.length = spring.restLength;
            spring.impulse = {spring.restLength, 0.0f, 0.0f};
        }
        float dt = 0.0f;
        for (auto& w : r.weights) {
            w.velocity.x = w.velocity.x * 0.5f;
            if (!w.fixed)
                advancePosition(w, dt);
        }
        benchmark::ClobberMemory();
    }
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
    const Scenario& s;
    std::vector<PlainWeight> weights;
    std::vector<PlainSpring> springs;
    unsigned step = 0;
    PlainCallback callback = plainAdvance;

    explicit PlainFilm(const Scenario& scenario, unsigned = 1) : s(scenario)
    {
        const FilmRelaxator& start = *s.start;
        for (const auto& w : start.weights)
            weights.push_back({w.position, w.velocity, w.fixed});
        const auto* base = start.weights.getElements();
        for (const auto& spring : start.springs)
            springs.push_back({std::uint32_t(spring.first - base),
                               std::uint32_t(spring.second - base),
                               spring.restLength,
                               0.0f,
                               {0.0f, 0.0f, 0.0f}});
    }
    void relax(float dt)
    {
        const float dtK = dt * FILM_STIFFNESS;
        for (PlainSpring& spring : springs) {
            PlainWeight& a = weights[spring.a];
            PlainWeight& b = weights[spring.b];
            const Vector3<float> d{a.position.x - b.position.x, a.position.y - b.position.y,
                                   a.position.z - b.position.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float f = length > 0.0f ? (length - spring.restLength) / length * dtK : 0.0f;
            const Vector3<float> e{d.x * f, d.y * f, d.z * f};
            a.velocity -= e;
            b.velocity += e;
            spring.impulse = e;
            spring.length = length;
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
            const auto& points = s.wire[(step / 2) % FRAMES];
            for (unsigned k = 0; k < s.border.size(); ++k)
                weights[s.border[k]].position = points[k];
        }
        relax(STEP_LENGTH);
        ++step;
    }
};

template <typename T>
bool same(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Steps both and compares every weight and spring after each step; prints the first difference.
bool matchesPlain(unsigned side, unsigned threads, unsigned steps)
{
    const Scenario& s = scenario(side);
    PlainFilm plain(s);
    RelaxatorFilm fast(s, threads);
    for (unsigned i = 0; i < steps; ++i) {
        plain.advance();
        fast.advance();
        for (unsigned w = 0; w < plain.weights.size(); ++w)
            if (!same(plain.weights[w].position, fast.r->weights[w].position) ||
                !same(plain.weights[w].velocity, fast.r->weights[w].velocity)) {
                std::printf("%u x %u, %u thread(s), path %s: weight %u differs after step %u\n", side, side, threads,
                            GridRelaxation::vectorPath(), w, i + 1);
                return false;
            }
        unsigned k = 0;
        for (const auto& spring : fast.r->springs) {
            if (!same(spring.length, plain.springs[k].length) || !same(spring.impulse, plain.springs[k].impulse)) {
                std::printf("%u x %u, %u thread(s), path %s: spring %u differs after step %u\n", side, side, threads,
                            GridRelaxation::vectorPath(), k, i + 1);
                return false;
            }
            ++k;
        }
    }
    return true;
}

// --- cache eviction -----------------------------------------------------------------------------------

class Evictor {
public:
    Evictor()
    {
        std::size_t mib = 0;
        if (const char* env = std::getenv("TESSERA_BENCH_EVICT_MIB"))
            mib = std::strtoul(env, nullptr, 10);
        std::size_t llc = 0;
#ifdef _SC_LEVEL3_CACHE_SIZE
        const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        if (l3 > 0)
            llc = std::size_t(l3);
#endif
        bytes = mib ? mib << 20 : std::max<std::size_t>(llc + llc / 4, std::size_t(64) << 20);
        buffer.assign(bytes / sizeof(std::uint64_t), 1);
    }
    // Reads and writes every line, as a rasteriser filling a frame does.
    void sweep()
    {
        for (std::size_t i = 0; i < buffer.size(); i += 8)
            buffer[i] += 1;
        benchmark::ClobberMemory();
    }
    std::size_t size() const
    {
        return bytes;
    }

private:
    std::size_t bytes;
    std::vector<std::uint64_t> buffer;
};

Evictor& evictor()
{
    static Evictor e;
    return e;
}

// --- interleaved timing -------------------------------------------------------------------------------

// One film under test: its name and a round of n frames (or steps), answering nanoseconds per unit.
struct Contender {
    std::string name;
    std::function<double()> round;
};

std::vector<double> interleave(std::vector<Contender>& contenders, unsigned rounds)
{
    std::vector<std::vector<double>> times(contenders.size());
    for (unsigned i = 0; i < rounds; ++i)
        for (std::size_t c = 0; c < contenders.size(); ++c)
            times[c].push_back(contenders[c].round());
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(median(t));
    return medians;
}

template <typename Film>
std::function<double()> warmRound(Film& film, unsigned steps)
{
    return [&film, steps] {
        const double begin = now();
        for (unsigned i = 0; i < steps; ++i)
            film.advance();
        return (now() - begin) / steps;
    };
}

// Two steps, as one frame of the demo runs them, after the caches have been swept; the first step's time
// goes to firstStep.
template <typename Film>
std::function<double()> coldRound(Film& film, std::vector<double>& firstStep)
{
    return [&film, &firstStep] {
        evictor().sweep();
        const double begin = now();
        film.advance();
        const double between = now();
        film.advance();
        const double end = now();
        firstStep.push_back(between - begin);
        return end - begin;
    };
}

void printRow(const char* what, const std::string& name, double ns, double plain, unsigned side)
{
    std::printf("  %-9s %-34s %10.1f us %7.2f ns/spring   %5.2fx plain's speed\n", what, name.c_str(), ns / 1e3,
                ns / double(springCount(side)), plain / ns);
}

// As many threads as the relaxator takes by itself for large films; TESSERA_BENCH_THREADS overrides.
unsigned helperThreads()
{
    if (const char* env = std::getenv("TESSERA_BENCH_THREADS"))
        return std::max(1u, unsigned(std::strtoul(env, nullptr, 10)));
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    return std::min(4u, hardware);
}

// Rounds of about two million springs, so that the first step of a round, which finds the caches holding
// the other film, weighs little.
void warmTable()
{
    std::printf("\nWarm: one step, median of interleaved rounds (ratio: plain's time / this one's)\n");
    for (unsigned side : SIDES) {
        const Scenario& s = scenario(side);
        const unsigned steps = unsigned(std::max<std::uint64_t>(2, 2000000 / springCount(side)));
        const unsigned rounds = quick ? 9 : (side >= 200 ? 15 : 41);
        PlainFilm plain(s);
        RelaxatorFilm one(s, 1);
        std::vector<Contender> contenders{{"plain reference", warmRound(plain, steps)},
                                          {"Relaxator::relax, 1 thread", warmRound(one, steps)}};
        std::unique_ptr<RelaxatorFilm> many;
        const unsigned threads = helperThreads();
        if (side >= 200) {
            many = std::make_unique<RelaxatorFilm>(s, threads);
            contenders.push_back(
                {"Relaxator::relax, " + std::to_string(threads) + " threads", warmRound(*many, steps)});
        }
        const std::vector<double> m = interleave(contenders, rounds);
        std::printf(" %u x %u (%llu springs):\n", side, side, static_cast<unsigned long long>(springCount(side)));
        for (std::size_t c = 0; c < contenders.size(); ++c)
            printRow("warm", contenders[c].name, m[c], m[0], side);
    }
}

void coldTable()
{
    std::printf("\nCold: two steps after sweeping %zu MiB, median of interleaved rounds\n", evictor().size() >> 20);
    for (unsigned side : {25u, 50u, 100u}) {
        const Scenario& s = scenario(side);
        PlainFilm plain(s);
        RelaxatorFilm fast(s, 1);
        FloorFilm floor(s, 1);
        std::vector<double> first[3];
        std::vector<Contender> contenders{{"plain reference", coldRound(plain, first[0])},
                                          {"Relaxator::relax", coldRound(fast, first[1])},
                                          {"list walk touching the data only", coldRound(floor, first[2])}};
        const std::vector<double> m = interleave(contenders, quick ? 7 : (side == 50 ? 41 : 15));
        std::printf(" %u x %u, two steps (of which the first):\n", side, side);
        for (std::size_t c = 0; c < contenders.size(); ++c)
            std::printf("  cold      %-34s %10.1f us (%6.1f)   %5.2fx plain's time\n", contenders[c].name.c_str(),
                        m[c] / 1e3, median(first[c]) / 1e3, m[c] / m[0]);
    }
}

// Each vector path of this processor at the demo's size and the largest, warm, against plain.
void pathTable()
{
    const std::string chosen = GridRelaxation::vectorPath();
    std::printf("\nVector paths (chosen at run time: %s), warm, one thread\n", chosen.c_str());
    for (unsigned side : {50u, 500u}) {
        const Scenario& s = scenario(side);
        const unsigned steps = unsigned(std::max<std::uint64_t>(2, 2000000 / springCount(side)));
        PlainFilm plain(s);
        std::vector<std::unique_ptr<RelaxatorFilm>> films;
        std::vector<Contender> contenders{{"plain reference", warmRound(plain, steps)}};
        for (const char* path : GridRelaxation::vectorPaths()) {
            films.push_back(std::make_unique<RelaxatorFilm>(s, 1));
            RelaxatorFilm& film = *films.back();
            contenders.push_back({std::string("path ") + path, [&film, steps, path] {
                                      GridRelaxation::useVectorPath(path);
                                      return warmRound(film, steps)();
                                  }});
        }
        const std::vector<double> m = interleave(contenders, quick ? 7 : 15);
        std::printf(" %u x %u:\n", side, side);
        for (std::size_t c = 0; c < contenders.size(); ++c)
            printRow("warm", contenders[c].name, m[c], m[0], side);
    }
    GridRelaxation::useVectorPath(chosen.c_str());
}

// --- the spring model's update ------------------------------------------------------------------------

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

bool haveGl()
{
    static const bool gl = openGlWindow();
    return gl;
}

Pointer<SpringModel> filmModel(unsigned side)
{
    Pointer<SpringModel> model =
        Pointer<SpringModel>::adopt(new SpringModel(SpringModel::GRID, side, 5.0f * 50.0f / float(side)));
    const FilmRelaxator& start = *scenario(side).start;
    for (unsigned w = 0; w < start.weights.getCount(); ++w)
        model->getRelaxator()->weights[w].position = start.weights[w].position;
    model->update();
    return model;
}

// The update as it was written before: the same three passes and upload, with the bounds folded by the
// library's fmin and fmax per component.
struct LegacyUpdate {
    Array<Vector3<float>> vertices;
    graphics3d::Bounds bounds;

    void operator()(SpringModel& model)
    {
        const auto& weights = model.getRelaxator()->weights;
        const unsigned n = weights.getCount();
        vertices.setSize(2 * n);
        Vector3<float>* v = vertices.getElements();
        for (unsigned i = 0; i < n; ++i) {
            v[2 * i] = weights[i].position;
            v[2 * i + 1] = {0.0f, 0.0f, 0.0f};
        }
        const unsigned* list = model.getIndices().getElements();
        const unsigned triangles = model.getIndices().getCount() / 3;
        for (unsigned t = 0; t < triangles; ++t, list += 3) {
            const unsigned a = list[0], b = list[1], c = list[2];
            if (a >= n || b >= n || c >= n)
                continue;
            const Vector3<float>& pa = v[2 * a];
            const Vector3<float> f = (v[2 * b] - pa).cross(v[2 * c] - pa);
            v[2 * a + 1] += f;
            v[2 * b + 1] += f;
            v[2 * c + 1] += f;
        }
        Vector3<float> minimum = v[0];
        Vector3<float> maximum = v[0];
        for (unsigned i = 0; i < n; ++i) {
            const Vector3<float>& p = v[2 * i];
            minimum = {std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z)};
            maximum = {std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z)};
            Vector3<float>& normal = v[2 * i + 1];
            const float squared = normal.dot(normal);
            if (squared > 0.0f) {
                const float length = std::sqrt(squared);
                normal = {normal.x / length, normal.y / length, normal.z / length};
            }
        }
        bounds = graphics3d::Bounds::fromCorners(minimum, maximum);
        model.getMesh()->getBuffer(0)->write(0, vertices.getElements(), n);
    }
};

bool updateMatchesLegacy(unsigned side)
{
    Pointer<SpringModel> model = filmModel(side);
    LegacyUpdate legacy;
    legacy(*model);
    model->update();
    const Array<Vector3<float>>& v = model->getVertices();
    for (unsigned i = 0; i < v.getCount(); ++i)
        if (!same(v[i], legacy.vertices[i])) {
            std::printf("SpringModel::update %u x %u: vertex %u differs from the previous update\n", side, side, i);
            return false;
        }
    const graphics3d::Bounds& b = model->getBounds();
    if (!same(b.centre, legacy.bounds.centre) || !same(b.axes[0], legacy.bounds.axes[0]) ||
        !same(b.axes[1], legacy.bounds.axes[1]) || !same(b.axes[2], legacy.bounds.axes[2])) {
        std::printf("SpringModel::update %u x %u: the bounds differ from the previous update\n", side, side);
        return false;
    }
    return true;
}

bool updateTable()
{
    if (!haveGl()) {
        std::printf("\nSpringModel::update: no X display with GLX, not measured\n");
        return true;
    }
    std::printf("\nSpringModel::update (vertices, normals, bounds, upload), median of interleaved rounds\n");
    for (unsigned side : SIDES) {
        if (!updateMatchesLegacy(side))
            return false;
        Pointer<SpringModel> model = filmModel(side);
        LegacyUpdate legacy;
        legacy(*model);
        const unsigned n = side * side;
        const unsigned repeats = std::max(1u, 200000u / n);
        std::vector<Contender> contenders{{"previous update",
                                           [&] {
                                               const double begin = now();
                                               for (unsigned i = 0; i < repeats; ++i)
                                                   legacy(*model);
                                               return (now() - begin) / repeats;
                                           }},
                                          {"SpringModel::update", [&] {
                                               const double begin = now();
                                               for (unsigned i = 0; i < repeats; ++i)
                                                   model->update();
                                               return (now() - begin) / repeats;
                                           }}};
        const std::vector<double> m = interleave(contenders, quick ? 7 : 21);
        std::printf(" %u x %u:\n", side, side);
        for (std::size_t c = 0; c < contenders.size(); ++c)
            std::printf("  update    %-34s %10.1f us %7.2f ns/weight   %5.2fx the previous cost\n",
                        contenders[c].name.c_str(), m[c] / 1e3, m[c] / n, m[c] / m[0]);
    }
    return true;
}

// --- Google Benchmark runs ----------------------------------------------------------------------------

template <typename Film>
void BM_Relax(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    Film film(scenario(side), unsigned(state.range(1)));
    for (auto _ : state) {
        film.advance();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_spring"] = benchmark::Counter(
        double(springCount(side)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Film>
void BM_RelaxCold(benchmark::State& state)
{
    Film film(scenario(unsigned(state.range(0))), 1);
    for (auto _ : state) {
        state.PauseTiming();
        evictor().sweep();
        state.ResumeTiming();
        film.advance();
        film.advance();
        benchmark::ClobberMemory();
    }
}

void BM_SpringModelUpdate(benchmark::State& state)
{
    if (!haveGl()) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    const unsigned side = unsigned(state.range(0));
    Pointer<SpringModel> model = filmModel(side);
    for (auto _ : state) {
        model->update();
        benchmark::DoNotOptimize(model->getBounds());
    }
    state.counters["ns_per_weight"] = benchmark::Counter(
        double(side * side), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StartWire(benchmark::State& state)
{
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
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (unsigned side : SIDES)
        b->Args({side, 1});
}

BENCHMARK(BM_Relax<PlainFilm>)->Name("relax/plain")->Apply(sizes);
// 0: the automatic count, which follows the CPUs the process may use.
BENCHMARK(BM_Relax<RelaxatorFilm>)
    ->Name("relax/Relaxator")
    ->Apply(sizes)
    ->Args({200, 4})
    ->Args({500, 4})
    ->Args({200, 0})
    ->Args({500, 0});
BENCHMARK(BM_RelaxCold<PlainFilm>)->Name("relax_cold_two_steps/plain")->Arg(50)->Iterations(40);
BENCHMARK(BM_RelaxCold<RelaxatorFilm>)->Name("relax_cold_two_steps/Relaxator")->Arg(50)->Iterations(40);
BENCHMARK(BM_SpringModelUpdate)->Name("SpringModel/update")->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(500);
BENCHMARK(BM_StartWire)->Name("startWire/warm_up_1000_steps")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc;) {
        const bool isQuick = std::strcmp(argv[i], "--quick") == 0;
        const bool isNoTables = std::strcmp(argv[i], "--no-tables") == 0;
        const bool isTables = std::strncmp(argv[i], "--tables=", 9) == 0;
        if (!isQuick && !isNoTables && !isTables) {
            ++i;
            continue;
        }
        quick = quick || isQuick;
        if (isNoTables)
            tables.clear();
        if (isTables)
            tables = argv[i] + 9;
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // TESSERA_BENCH_PATH chooses the vector path the tables use.
    if (const char* path = std::getenv("TESSERA_BENCH_PATH"))
        if (!GridRelaxation::useVectorPath(path)) {
            std::fprintf(stderr, "no vector path %s on this processor\n", path);
            return 1;
        }
    std::printf("vector paths on this processor:");
    for (const char* path : GridRelaxation::vectorPaths())
        std::printf(" %s", path);
    std::printf(" (chosen: %s); spring pass threads for large films: %u\n", GridRelaxation::vectorPath(),
                helperThreads());
    // Bit for bit against the plain step: every size on the chosen path, every path, threads at scale.
    bool ok = true;
    const std::string chosen = GridRelaxation::vectorPath();
    // TESSERA_BENCH_SKIP_CHECK=1 leaves the check out, for profiling the timed steps alone.
    const bool check = !std::getenv("TESSERA_BENCH_SKIP_CHECK");
    for (const char* path : GridRelaxation::vectorPaths()) {
        if (!check)
            break;
        GridRelaxation::useVectorPath(path);
        for (unsigned side : SIDES) {
            const unsigned steps = side >= 200 ? 6 : 200;
            ok = ok && matchesPlain(side, 1, steps);
            if (side >= 200)
                ok = ok && matchesPlain(side, helperThreads(), steps);
        }
    }
    GridRelaxation::useVectorPath(chosen.c_str());
    std::printf("bit-identical to the plain step (positions, velocities, lengths, impulses after every step): %s\n",
                !check ? "NOT CHECKED"
                : ok   ? "yes, every size, path and thread count"
                       : "NO");
    if (!ok)
        return 2;

    if (wanted("warm"))
        warmTable();
    if (wanted("cold"))
        coldTable();
    if (wanted("paths"))
        pathTable();
    if (wanted("update") && !updateTable())
        return 2;
    std::printf("\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
