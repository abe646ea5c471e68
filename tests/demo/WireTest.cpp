// The wire loop and the film's simulation, on a relaxator built without a display.

#include "Wire.h"

#include <tessera/graphics3d/SpringModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

using namespace tessera;
using namespace tessera::demo;
using graphics3d::SpringModel;

namespace {

// The harmonics are compared first, so an index below a's coefficient count is also valid in b.
// The coefficients must then match under the vectors' own ==, with no tolerance added here.
bool sameShape(const Function& a, const Function& b)
{
    if (a.harmonics != b.harmonics)
        return false;
    for (unsigned i = 0; i < a.getCoefficientCount(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// Weights are numbered row by row, so dividing by the side gives the row and the remainder gives
// the column. With a side of 50, weight 99 is row 1, column 49, and so on the border.
bool isBorder(unsigned weight)
{
    const unsigned r = weight / FILM_SIDE, c = weight % FILM_SIDE;
    return r == 0 || c == 0 || r == FILM_SIDE - 1 || c == FILM_SIDE - 1;
}

// Each test starts from the generator's seed 0 and a fresh 50 × 50 film.
class WireTest : public ::testing::Test {
protected:
    // The generator outlives a test. Without a new one here, the shapes drawn would depend on
    // which tests ran before.
    void SetUp() override
    {
        shapeGenerator = Normal();
        grid = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(FILM_SIDE, FILM_SIDE, 5.0f));
    }
    // The film variable also outlives the test, so it is cleared to keep the next test from
    // starting with this test's grid.
    void TearDown() override { film = nullptr; }

    Pointer<FilmRelaxator> grid;
};

// The recorder gets nothing but t and the result, so what it sees is kept outside it. A test must
// clear these before a walk, or the counts include earlier calls.
std::vector<float> recordedT;
std::vector<Vector3<float>> recordedPoints;

// Makes each point recognisable: x is the parameter, y the number of the call counted from 1, and
// z = 7 marks a weight as written by the walk.
void recordingCurve(float t, Vector3<float>& result)
{
    recordedT.push_back(t);
    result = {t, float(recordedT.size()), 7.0f};
    recordedPoints.push_back(result);
}

TEST_F(WireTest, BoundaryWalkWritesEveryBorderWeightOnce)
{
    film = grid;
    recordedT.clear();
    recordedPoints.clear();
    writeBoundary(recordingCurve);
    ASSERT_EQ(recordedT.size(), BORDER_WEIGHTS);
    std::set<unsigned> written;
    for (unsigned w = 0; w < FILM_SIDE * FILM_SIDE; ++w) {
        const Vector3<float>& p = grid->weights[w].position;
        // This relies on the fresh grid having no weight at z = 7 by itself.
        if (p.z == 7.0f) {
            EXPECT_TRUE(isBorder(w)) << w;
            written.insert(w);
        } else {
            EXPECT_FALSE(isBorder(w)) << w;
        }
    }
    EXPECT_EQ(written.size(), BORDER_WEIGHTS);
    // The step is 1/196, one part for each border weight. Exact equality requires k times the
    // step; a running sum would drift by rounding. The last value is 195/196, about 0.995.
    for (unsigned k = 0; k < BORDER_WEIGHTS; ++k)
        EXPECT_EQ(recordedT[k], float(k) * 0.0051020407f) << k;
    EXPECT_LT(recordedT.back(), 1.0f); // no weight repeats the point of t = 0
    // The corners are visited at k = 0, 49, 98 and 147, each once.
    const unsigned corners[4] = {0, 49, 2499, 2450};
    // Each side contributes 49 steps, since its last corner belongs to the next side. Weight 2499
    // is 49 * 50 + 49, reached after two sides at k = 98.
    const unsigned at[4] = {0, 49, 98, 147};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->weights[corners[i]].position, recordedPoints[at[i]]) << i;
    // The walk goes around: row 0, column 49 down, row 49 back, column 0 up.
    EXPECT_EQ(grid->weights[1 * 50 + 49].position, recordedPoints[50]);
    EXPECT_EQ(grid->weights[49 * 50 + 48].position, recordedPoints[99]);
    EXPECT_EQ(grid->weights[48 * 50].position, recordedPoints[148]);
    EXPECT_EQ(grid->weights[1 * 50].position, recordedPoints[195]);
}

// A 10 × 10 grid has 100 weights, too few for the demo's border indexes. The walk must give up
// before it asks the curve for a first point.
TEST_F(WireTest, BoundaryNeedsTheDemoFilm)
{
    Pointer<FilmRelaxator> small = Pointer<FilmRelaxator>::adopt(SpringModel::createGrid(10, 10, 1.0f));
    film = small;
    recordedT.clear();
    writeBoundary(recordingCurve);
    EXPECT_TRUE(recordedT.empty());
}

TEST_F(WireTest, StartPinsTheBorderAndRelaxesOntoTheSourceShape)
{
    startWire(grid.get());
    EXPECT_EQ(film, grid.get());
    for (unsigned w = 0; w < FILM_SIDE * FILM_SIDE; ++w)
        ASSERT_EQ(grid->weights[w].fixed, isBorder(w)) << w;
    EXPECT_EQ(grid->stiffness, 60.0f);
    EXPECT_EQ(grid->damping, 0.2f);
    EXPECT_EQ(grid->gravity, Vector3<float>(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(shapeGenerator.deviation, std::sqrt(16000.0f));
    ASSERT_EQ(sourceShape.harmonics, 3u);
    ASSERT_EQ(targetShape.harmonics, 3u);
    EXPECT_EQ(sourceShape[0], Vector3<float>(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(targetShape[0], Vector3<float>(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(sameShape(sourceShape, targetShape));
    EXPECT_TRUE(sameShape(wireShape, sourceShape));
    EXPECT_EQ(shapeClock.getCurrent(), 0);

    // The border sits on the wire; the inside has followed it from the flat grid.
    Vector3<float> p;
    evaluateWire(0.0f, p);
    EXPECT_EQ(grid->weights[0].position, p);
    // k = 98 is halfway round, t = 0.5, at the corner opposite weight 0. The product is formed as
    // in the walk, so the points can be compared exactly.
    evaluateWire(98 * 0.0051020407f, p);
    EXPECT_EQ(grid->weights[2499].position, p);
    const Vector3<float>& middle = grid->weights[25 * 50 + 25].position;
    EXPECT_TRUE(std::isfinite(middle.x) && std::isfinite(middle.y) && std::isfinite(middle.z));
    EXPECT_NE(middle, Vector3<float>(0.0f, 0.0f, 0.0f));
}

// Replays the draws with a second generator in the same starting state. Coefficient 0 stays zero
// and uses no deviate; 1 to 6 take three each, the source's 18 before the target's.
TEST_F(WireTest, ShapesAreTheGeneratorsDeviatesInOrder)
{
    startWire(grid.get());
    Normal replay;
    replay.setVariance(16000.0f);
    for (const Function* shape : {&sourceShape, &targetShape})
        for (unsigned i = 1; i < 7; ++i) {
            // Separate declarators are evaluated from left to right. As arguments of one
            // constructor call, the three draws would have no fixed order.
            const float x = replay.next(), y = replay.next(), z = replay.next();
            EXPECT_EQ((*shape)[i], Vector3<float>(x, y, z)) << i;
        }
}

TEST_F(WireTest, FirstFrameShowsTheSourceShape)
{
    startWire(grid.get());
    const Function source = sourceShape;
    advanceWireAt(0);
    EXPECT_TRUE(sameShape(sourceShape, source));
    EXPECT_TRUE(sameShape(wireShape, source));
}

// The period's end still belongs to the current morph: a new shape is drawn above 5000 ms, not at
// it.
TEST_F(WireTest, ExactlyFiveSecondsDrawsNoShape)
{
    startWire(grid.get());
    const Function target = targetShape;
    advanceWireAt(5000);
    EXPECT_TRUE(sameShape(targetShape, target));
    EXPECT_TRUE(sameShape(wireShape, target)); // the morph has arrived
}

// The old target becomes the source, and the clock keeps the excess, 5001 - 5000 = 1 ms. The blend
// therefore already gives the new target a weight of 0.2 * 0.001.
TEST_F(WireTest, AboveFiveSecondsDrawsOneShapeAndStartsTheNextMorph)
{
    startWire(grid.get());
    const Function oldTarget = targetShape;
    advanceWireAt(5001);
    EXPECT_TRUE(sameShape(sourceShape, oldTarget));
    EXPECT_FALSE(sameShape(targetShape, oldTarget));
    EXPECT_EQ(shapeClock.getCurrent(), 1);
    const Function expected = sourceShape.scaled(0.2f * (5.0f - 0.001f)).plus(targetShape.scaled(0.2f * 0.001f));
    EXPECT_TRUE(sameShape(wireShape, expected));
}

// More than 10 s between frames (a reading the shape clock itself never gives, since it counts at most
// MAX_STEP_MS per frame): one new shape only, and the loop stays on the target for that frame instead of
// overshooting past it; the next frame draws again.
TEST_F(WireTest, LongFrameHoldsTheLoopOnTheTarget)
{
    startWire(grid.get());
    const Function oldTarget = targetShape;
    advanceWireAt(12000);
    EXPECT_TRUE(sameShape(sourceShape, oldTarget));
    // One period is taken off, not as many as fit: 12000 - 5000 = 7000. That is still above 5000,
    // so the next call draws again and leaves 7020 - 5000 = 2020.
    EXPECT_EQ(shapeClock.getCurrent(), 7000);
    EXPECT_TRUE(sameShape(wireShape, targetShape));
    const Function secondTarget = targetShape;
    advanceWireAt(7020);
    EXPECT_TRUE(sameShape(sourceShape, secondTarget));
    EXPECT_EQ(shapeClock.getCurrent(), 2020);
}

TEST_F(WireTest, BlendStaysBetweenSourceAndTarget)
{
    startWire(grid.get());
    const Function source = sourceShape, target = targetShape;
    // Seconds into the morph, at or outside the ends of 0 to 5. NaN fails the comparison with 2.5
    // below, so it is expected to give the source, like the negative values.
    for (float u : {-3.0f, -0.0f, 0.0f, 5.0f, 7.5f, 1e9f, -1e9f, std::nanf("")}) {
        SCOPED_TRACE(u);
        blendShapes(u);
        EXPECT_TRUE(sameShape(wireShape, u > 2.5f ? target : source));
    }
}

TEST_F(WireTest, WithoutAFilmNothingIsRelaxed)
{
    startWire(static_cast<FilmRelaxator*>(nullptr));
    EXPECT_EQ(film, nullptr);
    EXPECT_EQ(sourceShape.harmonics, 3u);
    advanceWireAt(40);
    advanceWireAt(6000);
    // The argument is an absolute reading, not an increment: 6000 - 5000 gives 1000, and the
    // earlier 40 is not added.
    EXPECT_EQ(shapeClock.getCurrent(), 1000);
}

// The position moves by velocity times dt, so x goes from 1 to 1 + 10 * 0.1 = 2. The velocity
// stays, and the returned reference is the weight passed in.
TEST_F(WireTest, AdvancePositionIsOneEulerStep)
{
    FilmWeight w;
    w.position = {1.0f, 2.0f, 3.0f};
    w.velocity = {10.0f, -20.0f, 0.5f};
    float dt = 0.1f;
    EXPECT_EQ(&advancePosition(w, dt), &w);
    EXPECT_EQ(w.position, Vector3<float>(1.0f + 10.0f * 0.1f, 2.0f + -20.0f * 0.1f, 3.0f + 0.5f * 0.1f));
    EXPECT_EQ(w.velocity, Vector3<float>(10.0f, -20.0f, 0.5f));
}

// Ten minutes of simulated film time (12000 frames of two 0.025 s steps, the shape clock running at the
// demo's 20 ms per frame): the film stays finite, inside the reach of the loop, and its energy does not run
// away.
TEST_F(WireTest, TenMinutesOfSimulatedTimeStayFinite)
{
    startWire(grid.get());
    const unsigned frames = 12000;
    std::int64_t reading = 0;
    double firstMinutePeak = 0.0;
    double lastMinutePeak = 0.0;
    float reach = 0.0f;
    for (unsigned frame = 1; frame <= frames; ++frame) {
        reading += 20;
        advanceWireAt(reading);
        // Follows the wrap made inside the call, so that the next reading continues from the
        // clock's own. After 5020 both stand at 20; without this, each later frame would start
        // another morph.
        if (reading > SHAPE_PERIOD_MS)
            reading -= SHAPE_PERIOD_MS;
        // Samples every 25th frame, 1.25 s of film time apart, which gives 480 samples.
        if (frame % 25 != 0)
            continue;
        double energy = 0.0;
        for (unsigned w = 0; w < FILM_SIDE * FILM_SIDE; ++w) {
            const FilmWeight& weight = grid->weights[w];
            const Vector3<float>& p = weight.position;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << frame;
            if (weight.fixed) {
                // Weights 0 to 49 are all border, so reach is set before the first inner weight,
                // 51, is measured against it. It is never lowered, so it also covers earlier
                // shapes.
                reach = std::fmax(reach, p.length());
                continue;
            }
            ASSERT_LT(p.length(), 4.0f * reach + 1.0f) << "weight " << w << " frame " << frame;
            // Kinetic energy with each weight's mass taken as 1; pinned weights are left out.
            energy += 0.5 * double(weight.velocity.dot(weight.velocity));
        }
        ASSERT_TRUE(std::isfinite(energy)) << "frame " << frame;
        // At 0.05 s per frame, 1200 frames make a minute. The last minute's samples run from frame
        // 10825 to 12000.
        if (frame <= 1200)
            firstMinutePeak = std::fmax(firstMinutePeak, energy);
        if (frame > frames - 1200)
            lastMinutePeak = std::fmax(lastMinutePeak, energy);
    }
    // Shows that the film moved at all, so the bound on the last minute compares real motion.
    EXPECT_GT(firstMinutePeak, 0.0);
    EXPECT_LT(lastMinutePeak, 20.0 * firstMinutePeak);
    for (const auto& s : grid->springs)
        ASSERT_TRUE(std::isfinite(s.length) && std::isfinite(s.impulse.x));
    RecordProperty("firstMinutePeak", std::to_string(firstMinutePeak));
    RecordProperty("lastMinutePeak", std::to_string(lastMinutePeak));
    std::printf("kinetic energy peak: first minute %.1f, last minute %.1f; loop reach %.1f\n", firstMinutePeak,
                lastMinutePeak, reach);
}

} // namespace
