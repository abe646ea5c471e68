/*
 * Checks the class name, the empty initial state and the index order of triangle meshes.
 */
#include <tessera/geometry/TriangleMesh3.h>

#include <gtest/gtest.h>

using tessera::geometry::TriangleMesh;
using tessera::geometry::TriangleMesh3;

TEST(TriangleMeshTest, BothKindsAnswerTheTriangleMeshChain)
{
    TriangleMesh<float, 3> plain;
    TriangleMesh3<float> three;
    EXPECT_STREQ(plain.getClassName().getText(), "Object:TriangleMesh");
    EXPECT_STREQ(three.getClassName().getText(), "Object:TriangleMesh");
}

TEST(TriangleMeshTest, StartsEmptyWithCountOne)
{
    // The creator holds the first reference, so the mesh is given up with release rather than
    // delete.
    auto* mesh = new TriangleMesh3<float>();
    EXPECT_EQ(mesh->getReferenceCount(), 1);
    EXPECT_EQ(mesh->vertices.getCount(), 0u);
    EXPECT_EQ(mesh->indices.getCount(), 0u);
    mesh->release();
}

TEST(TriangleMeshTest, TrianglesAppendThreeIndicesInOrder)
{
    TriangleMesh3<float> mesh;
    mesh.addTriangle(0, 1, 2);
    // Shares vertices 1 and 2 with the first triangle; they are stored again, so six indices count
    // as two triangles.
    mesh.addTriangle(2, 1, 3);
    ASSERT_EQ(mesh.indices.getCount(), 6u);
    EXPECT_EQ(mesh.getTriangleCount(), 2u);
    const unsigned expected[] = {0, 1, 2, 2, 1, 3};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.indices[i], expected[i]);
}
