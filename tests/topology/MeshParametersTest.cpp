#include "topology/MeshParameters.h"

#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace fixtures;

TEST(MeshParameters, DefaultRecord)
{
    MeshParameters parameters;
    EXPECT_EQ(parameters.getTag(), 3);
    EXPECT_EQ(parameters.getMaxH(), 1000.0);
    EXPECT_EQ(parameters.getMinH(), 0.0);
    EXPECT_EQ(parameters.getGrading(), 0.4);
    EXPECT_EQ(parameters.getSizeFactor(), 1.0);
    EXPECT_TRUE(parameters.getBoundaryLayers().empty());
    EXPECT_EQ(MeshParameters(5).getTag(), 5);
}

TEST(MeshParameters, SizesFromShape)
{
    MeshParameters cube(box(1, 1, 1));
    EXPECT_NEAR(cube.getMaxH(), std::sqrt(3.0) / 20, 1e-6);
    EXPECT_NEAR(cube.getMinH(), 1.0, 1e-9); // larger than maxh: the shortest edge wins
    EXPECT_EQ(cube.getGrading(), 0.4);
    EXPECT_EQ(cube.getSizeFactor(), 1.0);
    EXPECT_TRUE(cube.getBoundaryLayers().empty());

    // A long thin box: the diagonal bound d / 500 beats the 0.01 edge.
    MeshParameters sliver(box(1000, 1, 0.01));
    double diagonal = std::sqrt(1000.0 * 1000.0 + 1.0 + 1e-4);
    EXPECT_NEAR(sliver.getMaxH(), diagonal / 20, 1e-4);
    EXPECT_NEAR(sliver.getMinH(), diagonal / 500, 1e-5);
}

TEST(MeshParameters, BoundaryLayerSeries)
{
    struct Case
    {
        double limit, depth, thickness;
        int layers;
        double total;
    };
    const Case cases[] = {
        {20, 20, 0, 7, 31},     {0.5, 10, 0, 14, 15.5}, {1, 12, 0, 12, 18.6}, {30, 200, 0, 11, 310},
        {100, 10, 5, 7, 5},     {100, 10, 15.5, 7, 15.5}, {100, 10, 40, 7, 15.5}, {1e-9, 10, 0, 20, 15.5},
        {1e9, 10, 0, 7, 15.5},
    };
    for (const Case& c : cases) {
        MeshParameters parameters;
        int n = parameters.computeBoundaryLayers(c.limit, c.depth, c.thickness);
        std::vector<double> layers = parameters.getBoundaryLayers();
        SCOPED_TRACE(testing::Message() << c.limit << ", " << c.depth << ", " << c.thickness);
        EXPECT_EQ(n, c.layers);
        ASSERT_EQ(static_cast<int>(layers.size()), n);
        EXPECT_NEAR(std::accumulate(layers.begin(), layers.end(), 0.0), c.total, 1e-9 * c.total);
        for (size_t j = 1; j < layers.size(); ++j)
            EXPECT_NEAR(layers[j] / layers[j - 1], 1.4, 1e-12);
    }
    MeshParameters worked;
    worked.computeBoundaryLayers(20, 20, 0);
    EXPECT_NEAR(worked.getBoundaryLayers().front(), 1.299606, 1e-6);
    worked.computeBoundaryLayers(0.5, 10, 0);
    EXPECT_EQ(worked.getBoundaryLayers().size(), 14u); // the second call replaces the first series
    EXPECT_NEAR(worked.getBoundaryLayers().front(), 0.056302, 1e-6);
}
