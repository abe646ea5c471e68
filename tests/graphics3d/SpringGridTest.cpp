/*
 * Checks the weights, springs and triangle list that SpringModel builds for a rectangular film,
 * with no drawing involved. createGrid lays its weights out row by row, so weight r * columns + c
 * sits in row r, and its springs point into that weight array. gridTriangles numbers the same
 * weights without seeing the grid, so both calls need the same columns and rows for the indices to
 * fit.
 */
#include <tessera/graphics3d/SpringModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

using Grid = SpringModel::RelaxatorType;

// Turns the two weight pointers of a spring into indices by subtracting the first element of the
// array. The order of the spring list is kept, so a caller can compare order as well as content.
std::vector<std::pair<unsigned, unsigned>> springEnds(const Grid& grid)
{
    std::vector<std::pair<unsigned, unsigned>> ends;
    const auto* base = grid.weights.getElements();
    for (const auto& s : grid.springs)
        ends.push_back({unsigned(s.first - base), unsigned(s.second - base)});
    return ends;
}

TEST(SpringGridTest, TwoByTwoSpringsAndTrianglesInOrder)
{
    Pointer<Grid> grid = Pointer<Grid>::adopt(SpringModel::createGrid(2, 2, 1.0f));
    EXPECT_EQ(grid->weights.getCount(), 4u);
    // Weight 0 links right, down and diagonally; weight 1 has no right neighbour and links down,
    // then diagonally back to 2; weight 2 links right.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2}, {2, 3}};
    EXPECT_EQ(springEnds(*grid), expected);
    std::vector<float> rest;
    for (const auto& s : grid->springs) {
        rest.push_back(s.restLength);
        EXPECT_EQ(s.stiffness, 1.0f);
    }
    EXPECT_EQ(rest[0], 1.0f);
    EXPECT_EQ(rest[1], 1.0f);
    // Entries 2 and 4 are the diagonals {0, 3} and {1, 2}.
    EXPECT_FLOAT_EQ(rest[2], std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(rest[4], std::sqrt(2.0f));

    Array<unsigned> triangles;
    SpringModel::gridTriangles(2, 2, triangles);
    ASSERT_EQ(triangles.getCount(), 6u);
    const unsigned expectedTriangles[6] = {0, 2, 1, 1, 2, 3};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(triangles[i], expectedTriangles[i]);
}

TEST(SpringGridTest, DemoFilmSizes)
{
    Pointer<Grid> grid = Pointer<Grid>::adopt(SpringModel::createGrid(50, 50, 5.0f));
    EXPECT_EQ(grid->weights.getCount(), 2500u);
    // 49 * 50 springs in each of the two directions plus two diagonals in each of 49 * 49 cells:
    // 2450 + 2450 + 4802.
    EXPECT_EQ(grid->springs.getCount(), 9702);
    Array<unsigned> triangles;
    SpringModel::gridTriangles(50, 50, triangles);
    EXPECT_EQ(triangles.getCount(), 14406u);

    // Rows run along x, columns along y, from -125 to 120 in steps of 5, in the plane z = 0.
    EXPECT_EQ(grid->weights[0].position, Vector3<float>(-125.0f, -125.0f, 0.0f));
    EXPECT_EQ(grid->weights[1].position, Vector3<float>(-125.0f, -120.0f, 0.0f));
    EXPECT_EQ(grid->weights[50].position, Vector3<float>(-120.0f, -125.0f, 0.0f));
    EXPECT_EQ(grid->weights[2499].position, Vector3<float>(120.0f, 120.0f, 0.0f));
    for (const auto& s : grid->springs) {
        const bool diagonal = std::fabs(s.restLength - 5.0f) > 1e-4f;
        EXPECT_FLOAT_EQ(s.restLength, diagonal ? 5.0f * std::sqrt(2.0f) : 5.0f);
    }
    for (const auto& w : grid->weights)
        EXPECT_EQ(w.velocity, Vector3<float>(0.0f, 0.0f, 0.0f));
}

TEST(SpringGridTest, EveryNeighbourPairOnceAndNoSkips)
{
    const unsigned columns = 7, rows = 4;
    Pointer<Grid> grid = Pointer<Grid>::adopt(SpringModel::createGrid(columns, rows, 2.0f));
    std::set<std::pair<unsigned, unsigned>> seen;
    for (auto [a, b] : springEnds(*grid)) {
        EXPECT_TRUE(seen.insert({a, b}).second);
        const int dr = int(b / columns) - int(a / columns);
        const int dc = int(b % columns) - int(a % columns);
        // Springs run forward: one column on in the same row, or into the next row at most one
        // column aside.
        EXPECT_TRUE((dr == 0 && dc == 1) || (dr == 1 && dc >= -1 && dc <= 1)) << a << "-" << b;
    }
    // For 7 by 4 this is 24 + 21 + 36 = 81. With no duplicates and only neighbours seen, the right
    // count means that no pair is missing.
    EXPECT_EQ(seen.size(), (columns - 1) * rows + columns * (rows - 1) + 2 * (columns - 1) * (rows - 1));
}

TEST(SpringGridTest, TrianglesAreCounterClockwiseFromAbove)
{
    const unsigned columns = 5, rows = 3;
    Pointer<Grid> grid = Pointer<Grid>::adopt(SpringModel::createGrid(columns, rows, 1.0f));
    Array<unsigned> triangles;
    SpringModel::gridTriangles(columns, rows, triangles);
    for (unsigned t = 0; t < triangles.getCount(); t += 3) {
        const Vector3<float>& a = grid->weights[triangles[t]].position;
        const Vector3<float>& b = grid->weights[triangles[t + 1]].position;
        const Vector3<float>& c = grid->weights[triangles[t + 2]].position;
        // A positive z of the cross product means the corners turn counter-clockwise seen from +z.
        EXPECT_GT((b - a).cross(c - a).z, 0.0f);
    }
}

TEST(SpringGridTest, DegenerateGridsBuildWithoutCells)
{
    for (auto [columns, rows] : {std::pair{1u, 5u}, {5u, 1u}, {1u, 1u}, {0u, 3u}}) {
        Pointer<Grid> grid = Pointer<Grid>::adopt(SpringModel::createGrid(columns, rows, 1.0f));
        EXPECT_EQ(grid->weights.getCount(), columns * rows);
        // A single row or column of n weights is a chain of n - 1 springs. The empty grid is
        // handled apart because 0 - 1 would wrap around in unsigned arithmetic.
        const unsigned line = columns * rows > 0 ? columns * rows - 1 : 0;
        EXPECT_EQ(unsigned(grid->springs.getCount()), line);
        Array<unsigned> triangles;
        SpringModel::gridTriangles(columns, rows, triangles);
        EXPECT_EQ(triangles.getCount(), 0u);
    }
}

} // namespace
