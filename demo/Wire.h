#pragma once

#include "Function.h"
#include "Normal.h"
#include "ShapeClock.h"

#include <tessera/math/Vector3.h>
#include <tessera/physics/Relaxator.h>

#include <cstdint>

namespace tessera::graphics3d {
class SpringModel;
}

// The wire loop the film hangs in: a random closed curve that takes a new shape every 5 seconds and morphs
// towards it, with the film's 196 border weights pinned onto it. Everything here runs on the thread that
// renders the view; nothing is locked.
namespace tessera::demo {

using FilmRelaxator = physics::Relaxator<float, 3>;
using FilmWeight = physics::Weight<float, 3>;
// A point of a closed curve for the parameter t.
using Curve = void (*)(float t, Vector3<float>& result);

constexpr unsigned FILM_SIDE = 50;
constexpr unsigned BORDER_WEIGHTS = 196;
constexpr std::int64_t SHAPE_PERIOD_MS = 5000;
constexpr float STEP_LENGTH = 0.025f;
constexpr float FILM_STIFFNESS = 60.0f;
constexpr float FILM_DAMPING = 0.2f;
constexpr float SHAPE_VARIANCE = 16000.0f;
constexpr unsigned SHAPE_HARMONICS = 3;
constexpr unsigned WARM_UP_STEPS = 1000;
constexpr unsigned STEPS_PER_FRAME = 2;

// The shapes the loop moves from and towards, the current loop, the source of their coefficients, the time
// since the last shape change in milliseconds, and the film's relaxator (null before startWire).
extern Function targetShape;
extern Function sourceShape;
extern Function wireShape;
extern Normal shapeGenerator;
extern ShapeClock shapeClock;
extern FilmRelaxator* film;

void initialiseShapes();
// The target becomes the source; a new random target is drawn around the origin.
void drawTargetShape();
void evaluateWire(float t, Vector3<float>& result);
// Places the film's border weights on the curve, walking the border once around from weight (0, 0).
void writeBoundary(Curve curve);
// The position step of the relaxation: position += velocity · dt.
FilmWeight& advancePosition(FilmWeight& weight, float& dt);
// Blends source and target into wireShape for u seconds into the current morph. u is held to the morph's
// 0 to 5 seconds, so that the loop never leaves the way from source to target, however late the frame.
void blendShapes(float u);

// Pins the border, sets the film's parameters, draws the first shapes, puts the border on the loop and
// relaxes the film 1000 times; then starts the shape clock.
void startWire(graphics3d::SpringModel* membrane);
void startWire(FilmRelaxator* relaxator);
// One frame: times the shapes, blends the loop, writes the border and relaxes the film twice.
void advanceWire();
// The same for a given reading of the shape clock, in milliseconds.
void advanceWireAt(std::int64_t clockReading);
// From now on each advanceWire moves the loop on by this many milliseconds of film time, whatever the wall
// clock does (0: the clock again), so that a run of frames always comes out the same.
void setWireFrameStep(std::int64_t milliseconds);

} // namespace tessera::demo
