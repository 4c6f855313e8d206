// The geometry of three-dimensional layers without Netgen: growth
// directions, the elements that close stacks of different heights, and the
// fit on a small volume.
#include "mesh/netgen/BoundaryLayerFit3D.h"
#include "mesh/netgen/LayerGrowthDirections.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// The unit cube as six corners' worth of surface: 8 points, 12 triangles
// facing out, 6 tetrahedra around the diagonal 0-6 (Netgen's order).
LayerVolume unitCube(const std::vector<bool>& faceGrows)
{
    LayerVolume cube;
    cube.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Faces: bottom, top, front (y = 0), right (x = 1), back (y = 1), left (x = 0).
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int f = 0; f < 6; ++f) {
        const auto& q = quads[f];
        cube.triangles.push_back({{q[0], q[1], q[2]}, f + 1, faceGrows[f]});
        cube.triangles.push_back({{q[0], q[2], q[3]}, f + 1, faceGrows[f]});
    }
    const int ring[6] = {1, 2, 3, 7, 4, 5};
    for (int i = 0; i < 6; ++i) {
        std::array<int, 4> tet{0, ring[i], ring[(i + 1) % 6], 6};
        const auto& p = cube.points;
        auto sub = [](const Point3& a, const Point3& b) { return Point3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
        const Point3 u = sub(p[tet[0]], p[tet[3]]), v = sub(p[tet[1]], p[tet[3]]), w = sub(p[tet[2]], p[tet[3]]);
        const double volume = (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1]
            + (u[0] * v[1] - u[1] * v[0]) * w[2];
        if (volume < 0)
            std::swap(tet[1], tet[2]);
        cube.tetrahedra.push_back(tet);
    }
    return cube;
}

void expectNear(const Point3& a, const Point3& b)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-12) << "component " << k;
}

} // namespace

TEST(BoundaryLayerFit3D, GrowthKeepsTheLayerParallelToEveryGrowingFaceAndSlidesAlongWalls)
{
    const GrowthDirections all = growthDirections(unitCube({true, true, true, true, true, true}));
    // A corner of three growing faces moves diagonally inward, one unit from each.
    expectNear(all.growth[0], {1, 1, 1});
    expectNear(all.growth[6], {-1, -1, -1});
    EXPECT_FALSE(all.onWall[0]);

    // Only the bottom grows: its corners climb the vertical edges, the top
    // does not grow at all.
    const GrowthDirections bottom = growthDirections(unitCube({true, false, false, false, false, false}));
    for (int p : {0, 1, 2, 3}) {
        expectNear(bottom.growth[p], {0, 0, 1});
        EXPECT_TRUE(bottom.onWall[p]);
    }
    for (int p : {4, 5, 6, 7})
        EXPECT_FALSE(bottom.onGrowingSurface[p]);

    // Bottom and front grow: the edge between them moves into both, along
    // the side walls.
    const GrowthDirections two = growthDirections(unitCube({true, false, true, false, false, false}));
    expectNear(two.growth[0], {0, 1, 1});
    expectNear(two.growth[3], {0, 0, 1});

    // A wall that holds its points stops the stacks there.
    LayerVolume held = unitCube({true, false, false, false, false, false});
    for (auto& triangle : held.triangles)
        triangle.holds = triangle.surface == 6; // x = 0
    const GrowthDirections stopped = growthDirections(held);
    expectNear(stopped.growth[0], {0, 0, 0});
    expectNear(stopped.growth[1], {0, 0, 1});
}

TEST(BoundaryLayerFit3D, StacksOfDifferentHeightsCloseWithPyramidsAndTetrahedraThatArePositive)
{
    // A surface triangle facing up (+z); its layers grow down. Points 0..2
    // at the bottom of the layer, 3..5 at its top.
    const std::vector<Point3> at{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}};
    struct Case
    {
        std::array<bool, 3> grows;
        std::size_t corners;
    };
    const std::vector<Case> cases{{{true, true, true}, 6},  {{false, true, true}, 5}, {{true, false, true}, 5},
                                  {{true, true, false}, 5}, {{true, false, false}, 4}, {{false, true, false}, 4},
                                  {{false, false, true}, 4}, {{false, false, false}, 0}};
    for (const Case& c : cases) {
        std::array<int, 3> bottom{0, 1, 2}, top;
        for (int j = 0; j < 3; ++j)
            top[j] = c.grows[j] ? j + 3 : j;
        const std::vector<int> element = layerElementCorners(bottom, top);
        ASSERT_EQ(element.size(), c.corners);
        std::vector<Point3> corners;
        for (int id : element)
            corners.push_back(at[id]);
        if (!corners.empty()) {
            EXPECT_TRUE(isPositiveElement(corners));
            // Mirrored, the same element is inverted.
            for (Point3& p : corners)
                p[2] = -p[2];
            EXPECT_FALSE(isPositiveElement(corners));
        }
    }
}

TEST(BoundaryLayerFit3D, StackThatFitsIsKeptAndOneTooHighIsLoweredToFewerThinnerLayers)
{
    const LayerVolume cube = unitCube({true, false, false, false, false, false});
    const std::vector<double> small{0.01, 0.02, 0.04};
    const LayerFit3D kept = fitBoundaryLayers3D(cube, small);
    for (int p : {0, 1, 2, 3}) {
        EXPECT_EQ(kept.stacks.layers[p], 3);
        EXPECT_DOUBLE_EQ(kept.stacks.height[p], 0.04);
    }
    EXPECT_EQ(kept.report.compressed, 0);
    EXPECT_EQ(kept.report.growingPoints, 4);

    // 0.2, 0.5, 0.9, 1.4: far more than the cube's tetrahedra let by.
    const std::vector<double> high{0.2, 0.5, 0.9, 1.4};
    const LayerFit3D lowered = fitBoundaryLayers3D(cube, high);
    EXPECT_EQ(lowered.report.compressed, 4);
    for (int p : {0, 1, 2, 3}) {
        const int n = lowered.stacks.layers[p];
        ASSERT_GE(n, 1);
        EXPECT_LT(n, 4);
        // The fewest layers that reach the height, thinned to end there.
        const double h = lowered.stacks.height[p];
        EXPECT_LE(h, high[n - 1] + 1e-12);
        EXPECT_TRUE(n == 1 || h > high[n - 2]);
        EXPECT_GE(h, kLeastFirstLayerShare * high[0]);
        EXPECT_NEAR(lowered.stacks.scale[p] * high[n - 1], h, 1e-12);
    }
    EXPECT_TRUE(lowered.report.refusedBySurface.empty());

    // A first layer that does not fit even at a tenth: refused on the bottom.
    const LayerFit3D refused = fitBoundaryLayers3D(unitCube({true, true, true, true, true, true}), {20});
    ASSERT_FALSE(refused.report.refusedBySurface.empty());
    int points = 0;
    for (const auto& [surface, count] : refused.report.refusedBySurface)
        points += count;
    EXPECT_EQ(points, 8);
}
