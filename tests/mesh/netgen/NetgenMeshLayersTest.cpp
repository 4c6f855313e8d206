// Two-dimensional boundary layers (the system's own).
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"
#include "mesh/netgen/BoundaryLayerFit.h"
#include "tavin_exception.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Meshes the face on a mesh prepared for that face alone. It then calls addBoundaryLayers2D with
// 1, the parameters' layer thicknesses and the number of layers.
MeshedFace meshWithLayers(const TopoDS_Face& face, const std::shared_ptr<MeshParameters>& parameters)
{
    MeshedFace meshed = meshFace(face, parameters, prepareMain(face, parameters));
    const std::vector<double> layers = parameters->getBoundaryLayers();
    meshed.face->addBoundaryLayers2D(1, layers, static_cast<int>(layers.size()));
    return meshed;
}

// Sums the areas of four-point surface elements only. Each area is half the length of the cross
// product of the two diagonals, which is the area of a planar quadrilateral.
double quadArea(const netgen::Mesh& mesh)
{
    double area = 0;
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& e = mesh.SurfaceElement(i);
        if (e.GetNP() == 4)
            area += 0.5 * netgen::Cross(mesh.Point(e[2]) - mesh.Point(e[0]), mesh.Point(e[3]) - mesh.Point(e[1])).Length();
    }
    return area;
}

} // namespace

TEST(NetgenMeshLayers, ScenarioProfileGetsLayersShrunkWhereTheyWouldFold)
{
    ScopedTempFolder temp;
    const TopoDS_Face face = makeProfileFace();
    auto parameters = meshParameters(5, 1);
    ASSERT_EQ(parameters->computeBoundaryLayers(20, 20, 0), 7); // 31 units on a 30-unit-high profile

    // Collects Netgen's log so the shrink message can be checked at the end.
    NetgenLogCapture log;
    MeshedFace meshed = meshWithLayers(face, parameters);
    const netgen::Mesh& mesh = *meshed.face->mesh;

    const SurfaceReport report = inspectSurface(mesh, face);
    // Each boundary segment gets one quadrilateral per layer, so there are 7 per segment.
    EXPECT_EQ(report.quads, 7 * meshed.face->getSegmentCount());
    EXPECT_GT(report.triangles, 0);
    EXPECT_EQ(report.inverted, 0);
    EXPECT_EQ(report.nonConforming, 0);
    EXPECT_NEAR(report.area, faceArea(face), 1e-6 * faceArea(face)); // no overlap, no gap

    // The boundary points and segments must match the edge meshes, and the layers must leave no
    // point unused.
    const BoundaryMatch boundary = matchBoundary(mesh, meshed.edges);
    EXPECT_EQ(boundary.edgePointsMissing, 0);
    EXPECT_EQ(boundary.segmentsNotElementEdges, 0);
    EXPECT_EQ(boundary.openEdgesNotSegments, 0);
    EXPECT_EQ(countUnusedPoints(mesh), 0);

    std::vector<int> points;
    int quads = 0;
    // Counts the elements that the wrapper's read access reports as type 3. Their number must
    // equal the quadrilaterals counted in Netgen's own mesh.
    for (int i = 1; i <= meshed.face->getSurfaceElementCount(); ++i)
        quads += meshed.face->getSurfaceElement(i, points) == 3 ? 1 : 0; // QUAD in the copy-in
    EXPECT_EQ(quads, report.quads);
    // The full stack does not fit somewhere on the profile, so the layers were shrunk and a
    // message was logged.
    EXPECT_NE(log.text().find("Boundary layers shrunk to fit the face at "), std::string::npos) << log.text();
}

TEST(NetgenMeshLayers, LayersThatFitKeepTheirFullThickness)
{
    ScopedTempFolder temp;
    // A 100 x 100 square in z = 0, wide enough for the whole stack.
    const TopoDS_Face square = BRepBuilderAPI_MakeFace(
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 100, 0), gp_Pnt(0, 100, 0), true).Wire());
    auto parameters = meshParameters(10, 1);
    parameters->computeBoundaryLayers(0.5, 1, 0);
    const std::vector<double> layers = parameters->getBoundaryLayers();
    // The total thickness of the stack. For example, a total of 2 gives a band area of 10000 - 96
    // * 96 = 784.
    const double total = std::accumulate(layers.begin(), layers.end(), 0.0);

    NetgenLogCapture log;
    MeshedFace meshed = meshWithLayers(square, parameters);

    // The band between the square and the square shrunk by the total.
    EXPECT_NEAR(quadArea(*meshed.face->mesh), 100 * 100 - (100 - 2 * total) * (100 - 2 * total), 1e-6);
    EXPECT_EQ(inspectSurface(*meshed.face->mesh, square).inverted, 0);
    // No shrink message appears, because every layer kept its thickness.
    EXPECT_EQ(log.text().find("shrunk"), std::string::npos) << log.text();
}

TEST(NetgenMeshLayers, CurvedFaceIsRefused)
{
    ScopedTempFolder temp;
    // The side of a cylinder is not planar.
    const TopoDS_Face face = makeCylinderSide();
    auto parameters = meshParameters(2, 0.1);
    MeshedFace meshed = meshFace(face, parameters, prepareMain(face, parameters));
    try {
        // Two layers of 0.1 and 0.2 are requested directly.
        meshed.face->addBoundaryLayers2D(1, {0.1, 0.2}, 2);
        FAIL() << "no exception";
    } catch (const tavin_exception& error) {
        EXPECT_STREQ(error.what(), "Netgen Exception: two-dimensional boundary layers need a planar face");
    }
}

TEST(NetgenMeshLayerFit, StackBetweenCloseWallsShrinksToItsShare)
{
    // A 10 x 2 strip, counter-clockwise: the walls are 2 apart.
    LayerBoundary strip{{{0, 0}, {5, 0}, {10, 0}, {10, 2}, {5, 2}, {0, 2}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}};
    // A stack 5 thick in a strip only 2 wide, so all six boundary points are shrunk.
    const LayerFit fit = fitBoundaryLayers(strip, 5.0);
    EXPECT_EQ(fit.shrunk, 6);
    // Each point's layer top stays strictly inside the strip.
    for (int i = 0; i < 6; ++i) {
        const Point2 top = layerPoint(strip, fit, i, 5.0);
        EXPECT_GT(top[1], 0.0);
        EXPECT_LT(top[1], 2.0);
        EXPECT_GT(top[0], 0.0);
        EXPECT_LT(top[0], 10.0);
    }
    // The middle of a wall grows straight in, by at most a third of the gap.
    EXPECT_NEAR(layerPoint(strip, fit, 1, 5.0)[0], 5.0, 1e-12);
    EXPECT_LE(layerPoint(strip, fit, 1, 5.0)[1], 2.0 / 3.0 + 1e-12);
}

TEST(NetgenMeshLayerFit, OpenOrFoldedBoundariesAreRefused)
{
    ScopedTempFolder temp;
    // Only two edges, so the chain 0-1-2 never returns to 0.
    LayerBoundary open{{{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 2}}};
    EXPECT_THROW(fitBoundaryLayers(open, 0.1), tavin_exception);
    // Two points joined forward and back: the boundary is closed but folds onto itself.
    LayerBoundary backAndForth{{{0, 0}, {1, 0}}, {{0, 1}, {1, 0}}};
    EXPECT_THROW(fitBoundaryLayers(backAndForth, 0.1), tavin_exception);
}
