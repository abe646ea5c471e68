/*
 * Simulates a spring-and-mass sheet whose edge is driven along a random closed curve, and turns it
 * into vertex data. Construction lays out the flat grid; warmUp() must come next, because it draws
 * the two loops that advance() blends. Each advance() places the edge first and then lets the
 * springs pull the inner weights after it, all through the shared position and velocity arrays.
 * vertices() derives normals from the positions as they stand. Every loop comes from one generator
 * with a fixed start, so the order of draws decides the shapes.
 */
#include "RawFrameFilm.h"

#include <cmath>

namespace rawframe {

namespace {

constexpr float SPACING = 5.0f;
constexpr float STIFFNESS = 60.0f;
constexpr float DAMPING = 0.2f;
constexpr float STEP = 0.025f;
constexpr int WARM_UP_STEPS = 1000;
constexpr int HARMONICS = 3;
constexpr double SHAPE_SECONDS = 5.0;

int index(int row, int column)
{
    return row * Film::SIDE + column;
}

// Weight k of the border walk: row 0, the last column, the last row backwards, column 0 upwards.
int borderWeight(int k)
{
    // Each side leaves out corners already visited, 50 + 48 + 50 + 48 = 196 weights: k = 49 is (0,
    // 49), 50 is (1, 49), 98 is (49, 49), 147 is (49, 0) and 195 is (1, 0). The literals hold only
    // for a SIDE of 50.
    if (k < 50)
        return index(0, k);
    if (k < 98)
        return index(k - 49, 49);
    if (k < 148)
        return index(49, 147 - k);
    return index(196 - k, 0);
}

Point cross(const Point& u, const Point& v)
{
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

Point minus(const Point& u, const Point& v)
{
    return {u[0] - v[0], u[1] - v[1], u[2] - v[2]};
}

// Draws 18 deviates, x, y, z for each of six coefficients. Coefficient 0 stays zero, which centres
// the curve on the origin.
Loop randomLoop(Deviates& deviates)
{
    Loop loop;
    loop.coefficients.assign(2 * HARMONICS + 1, Point{0.0f, 0.0f, 0.0f});
    for (int i = 1; i <= 2 * HARMONICS; ++i)
        for (float& value : loop.coefficients[i])
            value = deviates.next();
    return loop;
}

// The weights add up to 1: u = 2 gives 0.6 of from and 0.4 of to. The 5.0 and 0.2 are
// SHAPE_SECONDS and its inverse written out, so they must change with it.
Loop blend(const Loop& from, const Loop& to, float u)
{
    const float a = 0.2f * (5.0f - u);
    const float b = 0.2f * u;
    Loop loop;
    loop.coefficients.resize(from.coefficients.size());
    for (std::size_t i = 0; i < loop.coefficients.size(); ++i)
        for (int j = 0; j < 3; ++j)
            loop.coefficients[i][j] = from.coefficients[i][j] * a + to.coefficients[i][j] * b;
    return loop;
}

} // namespace

Point Loop::evaluate(float t) const
{
    const float theta = t * 6.2831855f;
    Point p{coefficients[0][0] * 0.5f, coefficients[0][1] * 0.5f, coefficients[0][2] * 0.5f};
    for (std::size_t k = 1; 2 * k < coefficients.size(); ++k) {
        const float c = std::cos(float(k) * theta);
        const float s = std::sin(float(k) * theta);
        for (int j = 0; j < 3; ++j)
            p[j] += coefficients[2 * k - 1][j] * c + coefficients[2 * k][j] * s;
    }
    return p;
}

Deviates::Deviates(float variance) : deviation(std::sqrt(variance))
{
}

double Deviates::uniform()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 0 the first
    // result is 2531011 / 2147483647, about 0.00118.
    state = state * 214013u + 2531011u;
    return double(state & 0x7FFFFFFFu) / 2147483647.0;
}

float Deviates::next()
{
    if (spareReady) {
        spareReady = false;
        return spare;
    }
    // The first draw sets the radius and the second the angle; swapping them would change every
    // loop. The sine half is kept for the next call.
    const double u1 = uniform();
    const float u2 = float(uniform());
    const float r = deviation * float(std::sqrt(-2.0 * std::log(u1)));
    const float theta = u2 * 6.283185307179586f;
    spare = r * std::sin(theta);
    spareReady = true;
    return r * std::cos(theta);
}

Film::Film()
{
    buildGrid();
}

void Film::buildGrid()
{
    position.resize(WEIGHTS);
    velocity.assign(WEIGHTS, Point{0.0f, 0.0f, 0.0f});
    pinned.assign(WEIGHTS, false);
    for (int r = 0; r < SIDE; ++r)
        for (int c = 0; c < SIDE; ++c)
            position[index(r, c)] = {SPACING * (r - SIDE * 0.5f), SPACING * (c - SIDE * 0.5f), 0.0f};
    // Right, down, down-right, down-left: the order in which the demonstration connects them.
    for (int r = 0; r < SIDE; ++r) {
        for (int c = 0; c < SIDE; ++c) {
            if (c + 1 < SIDE)
                connect(index(r, c), index(r, c + 1));
            if (r + 1 < SIDE)
                connect(index(r, c), index(r + 1, c));
            if (r + 1 < SIDE && c + 1 < SIDE)
                connect(index(r, c), index(r + 1, c + 1));
            if (r + 1 < SIDE && c > 0)
                connect(index(r, c), index(r + 1, c - 1));
        }
    }
    for (int r = 0; r + 1 < SIDE; ++r) {
        for (int c = 0; c + 1 < SIDE; ++c) {
            const std::uint32_t k = std::uint32_t(index(r, c));
            // Both triangles of a cell wind the same way, so their face normals add up in
            // vertices() instead of cancelling. Cell 0 gives 0, 50, 1 and 1, 50, 51.
            triangles.insert(triangles.end(), {k, k + SIDE, k + 1, k + 1, k + SIDE, k + SIDE + 1});
        }
    }
    // These are the same weights that borderWeight() visits; relax() leaves them where
    // writeBorder() puts them.
    for (int i = 0; i < SIDE; ++i)
        pinned[index(0, i)] = pinned[index(i, 0)] = pinned[index(i, SIDE - 1)] = pinned[index(SIDE - 1, i)] = true;
    interleaved.resize(2 * WEIGHTS);
}

void Film::connect(int a, int b)
{
    // The rest length is the distance at this moment, so positions must be set before connecting:
    // 5 along a row or column, about 7.07 on a diagonal.
    const Point d = minus(position[a], position[b]);
    springs.push_back({std::uint32_t(a), std::uint32_t(b), std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])});
}

void Film::warmUp()
{
    source = randomLoop(deviates);
    target = randomLoop(deviates);
    writeBorder(source);
    for (int i = 0; i < WARM_UP_STEPS; ++i)
        relax(STEP);
}

void Film::drawTarget()
{
    // The old target becomes the new start, so the border does not jump when the shape changes.
    source = target;
    target = randomLoop(deviates);
}

void Film::advance(double seconds)
{
    // Elapsed time is cut to whole milliseconds: 1.2345 s becomes 1.234.
    double u = std::floor((seconds - shapeStart) * 1000.0) * 0.001;
    if (u > SHAPE_SECONDS) {
        drawTarget();
        // Moved by the fixed length, not set to the present, so late frames cause no drift: at
        // 5.02 s the new shape starts at 5 and u becomes 0.02.
        shapeStart += SHAPE_SECONDS;
        u = std::floor((seconds - shapeStart) * 1000.0) * 0.001;
    }
    writeBorder(blend(source, target, float(u)));
    relax(STEP);
    relax(STEP);
}

void Film::writeBorder(const Loop& loop)
{
    // The factor is about 1 / 196, so the last weight lies one step short of the first and the
    // loop closes without a doubled point.
    for (int k = 0; k < BORDER; ++k)
        position[borderWeight(k)] = loop.evaluate(float(k) * 0.0051020407f);
}

void Film::relax(float dt)
{
    const float impulse = dt * STIFFNESS;
    for (const Spring& s : springs) {
        Point& pa = position[s.a];
        Point& pb = position[s.b];
        const Point d = minus(pa, pb);
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Dividing by length makes d a unit direction. With dt 0.025 impulse is 1.5, so a spring
        // of rest 5 stretched to 6 changes each end's speed by 1.5, in opposite directions.
        const float f = (length - s.rest) / length * impulse;
        for (int j = 0; j < 3; ++j) {
            const float e = d[j] * f;
            velocity[s.a][j] -= e;
            velocity[s.b][j] += e;
        }
    }
    const float decay = std::exp(-dt * DAMPING);
    for (int i = 0; i < WEIGHTS; ++i) {
        if (pinned[i])
            continue;
        for (int j = 0; j < 3; ++j) {
            velocity[i][j] *= decay;
            // Uses the velocity just updated, not the old one; this order keeps a stiff spring's
            // swing from growing as plain Euler steps would. Positions move only after all springs
            // have been read.
            position[i][j] += velocity[i][j] * dt;
        }
    }
}

const std::vector<Point>& Film::vertices()
{
    for (int i = 0; i < WEIGHTS; ++i) {
        interleaved[2 * i] = position[i];
        // Normals are summed below, so each call must start them from zero. The returned buffer is
        // reused and the next call overwrites it.
        interleaved[2 * i + 1] = {0.0f, 0.0f, 0.0f};
    }
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // Left unnormalised, the product is twice the triangle's area long, so larger triangles
        // weigh more in the shared normals.
        const Point f = cross(minus(position[b], position[a]), minus(position[c], position[a]));
        for (std::uint32_t v : {a, b, c})
            for (int j = 0; j < 3; ++j)
                interleaved[2 * v + 1][j] += f[j];
    }
    for (int i = 0; i < WEIGHTS; ++i) {
        Point& n = interleaved[2 * i + 1];
        const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // A zero sum has no direction and stays zero; dividing it would give NaN.
        if (squared > 0.0f) {
            const float length = std::sqrt(squared);
            for (float& value : n)
                value /= length;
        }
    }
    return interleaved;
}

} // namespace rawframe
