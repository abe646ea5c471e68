// The wire loop's tube around a closed polyline, without a display: rings around every point, closing on
// themselves, with normals pointing out of the wire.
#include "WireTube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessera::demo::test {
namespace {

constexpr float RADIUS = 2.5f;
constexpr unsigned SIDES = 8;

std::vector<Vector3<float>> circle(unsigned n, float r)
{
    std::vector<Vector3<float>> points;
    for (unsigned k = 0; k < n; ++k) {
        float t = 6.2831855f * float(k) / float(n);
        points.push_back({r * std::cos(t), r * std::sin(t), 30.0f * std::sin(2 * t)});
    }
    return points;
}

TEST(WireTubeTest, RingsSurroundEveryPointAtTheRadiusAcrossTheWire)
{
    std::vector<Vector3<float>> points = circle(196, 200.0f);
    std::vector<Vector3<float>> positions, normals;
    WireTube::surround(points, RADIUS, SIDES, positions, normals);
    ASSERT_EQ(positions.size(), (points.size() + 1) * SIDES);
    ASSERT_EQ(normals.size(), positions.size());
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const Vector3<float>& centre = points[i % points.size()];
        Vector3<float> tangent = points[(i + 1) % points.size()] - points[(i + points.size() - 1) % points.size()];
        tangent = tangent * (1.0f / tangent.length());
        for (unsigned j = 0; j < SIDES; ++j) {
            const Vector3<float>& normal = normals[i * SIDES + j];
            EXPECT_NEAR(normal.length(), 1.0f, 1e-4f);
            EXPECT_NEAR(normal.dot(tangent), 0.0f, 1e-3f);
            Vector3<float> offset = positions[i * SIDES + j] - centre;
            EXPECT_NEAR(offset.length(), RADIUS, 1e-3f);
            EXPECT_NEAR((offset * (1.0f / RADIUS) - normal).length(), 0.0f, 1e-3f) << "normals point outwards";
        }
    }
}

TEST(WireTubeTest, TheLastRingClosesTheTubeOnTheFirst)
{
    std::vector<Vector3<float>> positions, normals;
    WireTube::surround(circle(196, 200.0f), RADIUS, SIDES, positions, normals);
    // The frame carried once around comes back turned a little; the rings lie on the same circle, so the
    // seam shows no gap wider than the turn.
    const std::size_t last = 196 * SIDES;
    for (unsigned j = 0; j < SIDES; ++j) {
        float nearest = 1e9f;
        for (unsigned k = 0; k < SIDES; ++k)
            nearest = std::min(nearest, (positions[last + j] - positions[k]).length());
        EXPECT_LT(nearest, RADIUS);
    }
}

TEST(WireTubeTest, TooFewPointsGiveNoRings)
{
    std::vector<Vector3<float>> positions, normals;
    WireTube::surround({{0, 0, 0}, {1, 0, 0}}, RADIUS, SIDES, positions, normals);
    for (const Vector3<float>& p : positions)
        EXPECT_EQ(p, (Vector3<float>{0, 0, 0}));
}

} // namespace
} // namespace tessera::demo::test
