// The element-quality measure.
#include "MeshFixtures.h"
#include "mesh/model/ElementQuality.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {


// The quality of one element of the kind on the given points, in a mesh of
// its own.
std::optional<double> qualityOf(ElementTypes type, const std::vector<std::array<double, 3>>& points)
{
    // Builds a mesh holding one element, its entity picked by kind: solid for the tetrahedra, edge
    // for a line, face for the rest.
    Mesh mesh;
    const auto entity = type == TETRA || type == TETRA2 ? fixtures::solidEntity("Solid_1", 1)
                        : type == LINE                 ? fixtures::edgeEntity("Edge_1", 1)
                                                       : fixtures::faceEntity("Face_1", 1);
    mesh.addEntity(entity);
    std::vector<int> ids;
    for (const auto& p : points) {
        fixtures::addNode(mesh, p[0], p[1], p[2]);
        // The node count after each add is used as the new node's id, which assumes ids 1..n in
        // point order.
        ids.push_back(static_cast<int>(mesh.getNodeCount()));
    }
    return elementQuality(*fixtures::addElement(mesh, type, ids, entity));
}

const double s3 = std::sqrt(3.0);

} // namespace

TEST(ElementQuality, RegularShapesScoreOne)
{
    EXPECT_NEAR(*qualityOf(TRI, {{0, 0, 0}, {1, 0, 0}, {0.5, s3 / 2, 0}}), 1.0, 1e-12);
    EXPECT_NEAR(*qualityOf(TETRA, {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}), 1.0, 1e-12);
}

TEST(ElementQuality, IndependentOfSizePositionAndOrientation)
{
    const double right = *qualityOf(TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The expected value is 4√3 × area over the sum of squared edges: 4√3 × 0.5 / (1 + 1 + 2) ≈
    // 0.866, while an equilateral triangle gives exactly 1.
    EXPECT_NEAR(right, 4 * s3 * 0.5 / 4.0, 1e-12);
    // Scaled by 100, moved off the origin and turned into another plane.
    EXPECT_NEAR(*qualityOf(TRI, {{5, 5, 5}, {5, 5, 105}, {5, 105, 5}}), right, 1e-12);
    EXPECT_NEAR(*qualityOf(TRI, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}), right, 1e-12);
    const double corner = *qualityOf(TETRA, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Likewise 12 × (3V)^(2/3) over squared edges: V = 1/6 gives 0.5^(2/3) = cbrt(0.25), and the
    // edges give 3 × 1 + 3 × 2 = 9.
    EXPECT_NEAR(corner, 12 * std::cbrt(0.25) / 9, 1e-12);
    // Inverted (negative volume in Gmsh order): the same shape, the same score.
    EXPECT_NEAR(*qualityOf(TETRA, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}), corner, 1e-12);
    EXPECT_NEAR(*qualityOf(TETRA, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}}), corner, 1e-12);
}

TEST(ElementQuality, FlatElementsScoreZeroAndSliversNearly)
{
    EXPECT_EQ(*qualityOf(TRI, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 0.0);
    EXPECT_EQ(*qualityOf(TETRA, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), 0.0);
    // Three coincident points score 0 even though every edge has length zero.
    EXPECT_EQ(*qualityOf(TRI, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 0.0);
    const double sliver = *qualityOf(TETRA, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0.01}});
    EXPECT_GT(sliver, 0.0);
    // A tetrahedron 0.01 high over its base is nearly flat and scores below 0.1.
    EXPECT_LT(sliver, 0.1);
}

TEST(ElementQuality, SecondOrderKindsAreMeasuredByTheirCorners)
{
    const std::vector<std::array<double, 3>> corners{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    std::vector<std::array<double, 3>> withMidNodes = corners;
    // Mid-side nodes pulled far off the edges: they do not count.
    for (int i = 0; i < 6; ++i)
        withMidNodes.push_back({10.0 * i, 0, 0});
    EXPECT_NEAR(*qualityOf(TETRA2, withMidNodes), 1.0, 1e-12);
    EXPECT_NEAR(*qualityOf(TRI2, {{0, 0, 0}, {1, 0, 0}, {0.5, s3 / 2, 0}, {7, 7, 7}, {8, 8, 8}, {9, 9, 9}}), 1.0,
                1e-12);
}

TEST(ElementQuality, OtherKindsHaveNoMeasure)
{
    EXPECT_FALSE(qualityOf(LINE, {{0, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(qualityOf(QUAD, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
}
