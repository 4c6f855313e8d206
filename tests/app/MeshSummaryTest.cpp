// The summary at the end of a run.
#include "MeshFixtures.h"
#include "app/MeshSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

TEST(MeshSummary, CountsByDimensionAndKind)
{
    const auto mesh = fixtures::tetrahedralBox(2);
    const MeshSummary summary = summarizeMesh(*mesh);
    EXPECT_EQ(summary.nodes, 27u);
    EXPECT_EQ(summary.elements, mesh->getElementCount());
    ASSERT_EQ(summary.countsByDimension.size(), 2u);
    EXPECT_EQ(summary.countsByDimension.at(2).at(TRI), 6u * 2 * 4);
    EXPECT_EQ(summary.countsByDimension.at(3).at(TETRA), 6u * 8);
}

TEST(MeshSummary, WorstQualityIsTakenOverTheHighestDimension)
{
    // Two tetrahedra of different shape below six boundary triangles: the
    // worst tetrahedron counts, not the (worse or better) triangles.
    const auto mesh = fixtures::twoTetrahedra();
    const MeshSummary summary = summarizeMesh(*mesh);
    ASSERT_TRUE(summary.worstQuality);
    EXPECT_EQ(summary.worstElementType, TETRA);
    // Tetrahedron 7, the corner (0,0,0),(1,0,0),(0,1,0),(0,0,1): squared edges
    // 1+1+1+2+2+2 = 9, volume 1/6. Tetrahedron 8 has the same volume and
    // squared edges summing to 8.34, so it is the better one.
    EXPECT_EQ(summary.worstElementId, 7);
    EXPECT_NEAR(*summary.worstQuality, 12.0 * std::cbrt(0.25) / 9.0, 1e-12);

    const auto surface = fixtures::triangleSurface();
    const MeshSummary flat = summarizeMesh(*surface);
    ASSERT_TRUE(flat.worstQuality);
    EXPECT_EQ(flat.worstElementType, TRI);
    // Four right isosceles triangles around the centre: area 1/4, squared
    // edges 1 + 1/2 + 1/2, so 4 sqrt(3) (1/4) / 2.
    EXPECT_NEAR(*flat.worstQuality, std::sqrt(3.0) / 2.0, 1e-12);
}

TEST(MeshSummary, NoQualityWithoutTrianglesOrTetrahedra)
{
    Mesh mesh;
    const auto edge = fixtures::edgeEntity("Edge_1", 1);
    mesh.addEntity(edge);
    fixtures::addNode(mesh, 0, 0, 0);
    fixtures::addNode(mesh, 1, 0, 0);
    fixtures::addElement(mesh, LINE, {1, 2}, edge);
    EXPECT_FALSE(summarizeMesh(mesh).worstQuality);
}

TEST(MeshSummary, PrintsCountsQualityTimeAndPath)
{
    MeshSummary summary;
    summary.nodes = 10;
    summary.elements = 17;
    summary.countsByDimension[1][LINE] = 4;
    summary.countsByDimension[2][TRI] = 8;
    summary.countsByDimension[2][QUAD] = 2;
    summary.countsByDimension[3][TETRA] = 3;
    summary.worstQuality = 0.41234;
    summary.worstElementId = 15;
    summary.worstElementType = TETRA;
    std::ostringstream out;
    printSummary(out, summary, 2.345, "out/part.msh");
    EXPECT_EQ(out.str(), "Mesh: 10 nodes, 17 elements\n"
                         "  1D: 4 lines\n"
                         "  2D: 8 triangles, 2 quadrilaterals\n"
                         "  3D: 3 tetrahedra\n"
                         "Worst element quality: 0.412 (tetrahedron 15; 1 is regular)\n"
                         "Time: 2.3 s\n"
                         "Written: out/part.msh\n");
}

TEST(MeshSummary, KindNames)
{
    EXPECT_EQ(kindName(LINE), "lines");
    EXPECT_EQ(kindName(PRISM), "prisms");
    EXPECT_EQ(kindName(PYRA), "pyramids");
    EXPECT_EQ(kindName(HEXA), "hexahedra");
    EXPECT_EQ(kindName(TETRA2), "second-order tetrahedra");
    EXPECT_EQ(kindName(static_cast<ElementTypes>(10)), "elements of type 10");
}
