#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The film of the raw-GL frame program, written plainly: a 50 x 50 grid of masses joined by springs, its
// border pinned on a morphing three-harmonic wire loop, relaxed by two steps per frame. It follows the
// demonstration's numbers (grid, springs in the same order, stiffness 60, damping 0.2, steps of 0.025 s,
// the same random loops from the same generator) so that both programs draw the same film.
namespace rawframe {

using Point = std::array<float, 3>;

// A closed curve of period 1: c0 / 2 + sum of a_k cos(k 2 pi t) + b_k sin(k 2 pi t).
struct Loop {
    std::vector<Point> coefficients; // c0, a1, b1, a2, b2, ...

    Point evaluate(float t) const;
};

// Normal deviates from the demonstration's linear congruential generator (Box-Muller, in pairs).
class Deviates {
public:
    explicit Deviates(float variance);
    float next();

private:
    double uniform();

    std::uint32_t state = 0;
    float deviation;
    bool spareReady = false;
    float spare = 0.0f;
};

class Film {
public:
    static constexpr int SIDE = 50;
    static constexpr int WEIGHTS = SIDE * SIDE;
    static constexpr int BORDER = 196;

    Film();

    // The start-up: first loops, border on the loop, 1000 relaxation steps.
    void warmUp();
    // One frame's advance: the loop morphs by the time since the last shape change, then two steps.
    void advance(double seconds);
    // Positions and smooth normals, interleaved as the film's vertex buffer holds them.
    const std::vector<Point>& vertices();
    const std::vector<std::uint32_t>& indices() const { return triangles; }

private:
    struct Spring {
        std::uint32_t a;
        std::uint32_t b;
        float rest;
    };

    void buildGrid();
    void connect(int a, int b);
    void drawTarget();
    void writeBorder(const Loop& loop);
    void relax(float dt);

    std::vector<Point> position;
    std::vector<Point> velocity;
    std::vector<bool> pinned;
    std::vector<Spring> springs;
    std::vector<std::uint32_t> triangles;
    std::vector<Point> interleaved;

    Deviates deviates{16000.0f};
    Loop source;
    Loop target;
    double shapeStart = 0.0;
};

} // namespace rawframe
