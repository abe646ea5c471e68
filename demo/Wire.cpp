/*
 * Moves a closed curve from one random shape to the next and carries the film's border along with
 * it. In each frame a clock gives the position in the current morph, blendShapes mixes the source
 * and target shapes into wireShape, writeBoundary samples that curve into the border weights, and
 * relaxFilm lets the film follow. The relaxation comes last so that it works against the new
 * border. All of this shares the global shapes, clock and film pointer, which startWire has to set
 * up before the first frame is advanced.
 */
#include "Wire.h"

#include <tessera/graphics3d/SpringModel.h>

namespace tessera::demo {

Function targetShape;
Function sourceShape;
Function wireShape;
Normal shapeGenerator;
ShapeClock shapeClock(0);
FilmRelaxator* film = nullptr;

namespace {

constexpr float BOUNDARY_STEP = 0.0051020407f; // 1 / 196

void drawCoefficients(Function& shape)
{
    // Coefficient 0 keeps the zero that drawShape gave it, also when drawTargetShape draws the
    // shape anew.
    for (unsigned i = 1; i < shape.getCoefficientCount(); ++i) {
        const float x = shapeGenerator.next();
        const float y = shapeGenerator.next();
        const float z = shapeGenerator.next();
        shape[i] = {x, y, z};
    }
}

void drawShape(Function& shape)
{
    shape.resize(SHAPE_HARMONICS);
    shape[0] = {0.0f, 0.0f, 0.0f};
    drawCoefficients(shape);
}

// Border weight k, walking row 0, then column 49 down, row 49 back and column 0 up.
unsigned borderWeight(unsigned k)
{
    // Each corner is visited once: k = 49 gives weight 49, 50 gives 99, 98 gives the corner 2499,
    // 147 gives 2450, 148 gives 2400 and 195 gives 50, the neighbour of weight 0. k must stay
    // below BORDER_WEIGHTS, as the last subtraction is unsigned and would wrap beyond it.
    const unsigned last = FILM_SIDE - 1;
    if (k < FILM_SIDE)
        return k;
    if (k < 2 * FILM_SIDE - 2)
        return (k - last) * FILM_SIDE + last;
    if (k < 3 * FILM_SIDE - 2)
        return last * FILM_SIDE + (3 * FILM_SIDE - 3 - k);
    return (BORDER_WEIGHTS - k) * FILM_SIDE;
}

void relaxFilm(unsigned steps)
{
    // Without a film the loop does not run. Two steps of 0.025 s advance the film by 0.05 s per
    // frame, and the 1000 warm-up steps by 25 s.
    for (unsigned i = 0; film && i < steps; ++i)
        film->relax(advancePosition, STEP_LENGTH);
}

} // namespace

void initialiseShapes()
{
    shapeGenerator.setVariance(SHAPE_VARIANCE);
    drawShape(sourceShape);
    drawShape(targetShape);
}

void drawTargetShape()
{
    // The copy has to come before the draw: the loop has reached the old target when a morph ends,
    // so starting from it avoids a jump.
    sourceShape = targetShape;
    drawCoefficients(targetShape);
}

void evaluateWire(float t, Vector3<float>& result)
{
    result = wireShape.evaluate(t);
}

void writeBoundary(Curve curve)
{
    // The walk needs the demo's 50 × 50 film.
    if (!film || film->weights.getCount() < FILM_SIDE * FILM_SIDE)
        return;
    // The last k, 195, gives a t of about 0.995, one step short of 1, so the closing point is not
    // written twice.
    for (unsigned k = 0; k < BORDER_WEIGHTS; ++k)
        curve(float(k) * BOUNDARY_STEP, film->weights[borderWeight(k)].position);
}

FilmWeight& advancePosition(FilmWeight& weight, float& dt)
{
    weight.position.x += weight.velocity.x * dt;
    weight.position.y += weight.velocity.y * dt;
    weight.position.z += weight.velocity.z * dt;
    return weight;
}

// sourceShape.scaled(0.2 (5 − u)).plus(targetShape.scaled(0.2 u)), coefficient by coefficient into
// wireShape, with the same roundings and without the three temporaries (and their allocations) per frame.
void blendShapes(float u)
{
    const float period = float(SHAPE_PERIOD_MS) * 0.001f;
    if (!(u > 0.0f)) // also a NaN
        u = 0.0f;
    else if (u > period)
        u = period;
    // The weights add up to 1, apart from rounding: u = 2 gives 0.6 of the source and 0.4 of the
    // target.
    const float sourceWeight = 0.2f * (5.0f - u);
    const float targetWeight = 0.2f * u;
    const bool sourceLonger = sourceShape.harmonics >= targetShape.harmonics;
    const Function& longer = sourceLonger ? sourceShape : targetShape;
    const Function& shorter = sourceLonger ? targetShape : sourceShape;
    const float longerWeight = sourceLonger ? sourceWeight : targetWeight;
    const float shorterWeight = sourceLonger ? targetWeight : sourceWeight;
    wireShape.resize(longer.harmonics);
    for (unsigned i = 0; i < longer.getCoefficientCount(); ++i) {
        // A coefficient the shorter shape lacks counts as zero, so it fades in or out with the
        // longer shape's weight alone.
        Vector3<float> c = longer[i] * longerWeight;
        if (i < shorter.getCoefficientCount())
            c += shorter[i] * shorterWeight;
        wireShape[i] = c;
    }
}

void startWire(graphics3d::SpringModel* membrane)
{
    // A null membrane still gets its shapes drawn and the clock started; pinning, border and
    // relaxation are skipped.
    startWire(membrane ? membrane->getRelaxator() : nullptr);
}

void startWire(FilmRelaxator* relaxator)
{
    film = relaxator;
    if (film && film->weights.getCount() >= FILM_SIDE * FILM_SIDE) {
        const unsigned last = FILM_SIDE - 1;
        for (unsigned i = 0; i < FILM_SIDE; ++i) {
            film->weights[i].fixed = true;
            film->weights[i * FILM_SIDE].fixed = true;
            film->weights[i * FILM_SIDE + last].fixed = true;
            film->weights[last * FILM_SIDE + i].fixed = true;
        }
    }
    if (film) {
        film->gravity = {0.0f, 0.0f, 0.0f};
        film->stiffness = FILM_STIFFNESS;
        film->damping = FILM_DAMPING;
    }
    initialiseShapes();
    // The same loop as a blend at u = 0, so the film settles on the shape from which the first
    // morph departs.
    wireShape = sourceShape;
    writeBoundary(evaluateWire);
    relaxFilm(WARM_UP_STEPS);
    shapeClock.reset(0);
}

namespace {
std::int64_t frameStep = 0;
std::int64_t filmClock = 0;
} // namespace

void setWireFrameStep(std::int64_t milliseconds)
{
    frameStep = milliseconds;
    filmClock = 0;
}

void advanceWire()
{
    if (!frameStep) {
        advanceWireAt(shapeClock.update());
        return;
    }
    filmClock += frameStep;
    // At exactly 5000 the loop still shows the old target; 5010 draws a new one and carries on at
    // 10.
    if (filmClock > SHAPE_PERIOD_MS) {
        drawTargetShape();
        filmClock -= SHAPE_PERIOD_MS;
    }
    blendShapes(float(double(filmClock) * 0.001));
    writeBoundary(evaluateWire);
    relaxFilm(STEPS_PER_FRAME);
}

void advanceWireAt(std::int64_t clockReading)
{
    double u = double(clockReading) * 0.001;
    // At most one new shape per frame, however long the frame took.
    if (u > 5.0) {
        drawTargetShape();
        // The overshoot is kept: a reading of 5012 restarts the clock at 12, and this frame is
        // blended at u = 0.012.
        shapeClock.reset(clockReading - SHAPE_PERIOD_MS);
        u = double(shapeClock.getCurrent()) * 0.001;
    }
    blendShapes(float(u));
    writeBoundary(evaluateWire);
    relaxFilm(STEPS_PER_FRAME);
}

} // namespace tessera::demo
