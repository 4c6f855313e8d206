/*
 * Tests MeshParameters: its default record, the sizes it derives from a shape, its geometric
 * series of boundary layers, and the checks its setters make. Setters compare each value with the
 * others already held (minh with maxh, maxh with sizeFactor through their product). On refusal
 * they throw a TAVIN error that names the field and gives the value, and they leave every field as
 * it was. The accepted cases allow maxh to be set below a minh the record already holds, so maxh
 * can be set before minh.
 */
#include "topology/MeshParameters.h"

#include "ErrorExpectations.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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
    // For the unit cube the diagonal is sqrt(3) ≈ 1.732, so maxh = d / 20 ≈ 0.0866. minh is the
    // larger of the shortest edge (1) and d / 500 (≈ 0.0035).
    MeshParameters cube(box(1, 1, 1));
    EXPECT_NEAR(cube.getMaxH(), std::sqrt(3.0) / 20, 1e-6);
    EXPECT_NEAR(cube.getMinH(), 1.0, 1e-9); // larger than maxh: the shortest edge wins
    EXPECT_EQ(cube.getGrading(), 0.4);
    EXPECT_EQ(cube.getSizeFactor(), 1.0);
    EXPECT_TRUE(cube.getBoundaryLayers().empty());

    // A long thin box: the diagonal bound d / 500 beats the 0.01 edge.
    MeshParameters sliver(box(1000, 1, 0.01));
    // d ≈ 1000.0005 gives maxh ≈ 50.0 and minh ≈ 2.0. The same larger-of rule picks d / 500 over
    // the 0.01 edge here.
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
    // In these cases the count stays between 7 and 20 (limit 1e9 gives 7, 1e-9 gives 20). With
    // thickness 0 the total is 1.55 × depth, for example 20 → 31. A positive thickness caps the
    // total: 5 stays 5, and 40 is cut to 15.5.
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
        // Consecutive layers grow by the factor 1.4, so the count and the total fix the whole
        // series.
        for (size_t j = 1; j < layers.size(); ++j)
            EXPECT_NEAR(layers[j] / layers[j - 1], 1.4, 1e-12);
    }
    MeshParameters worked;
    worked.computeBoundaryLayers(20, 20, 0);
    // The first layer follows from the total: 31 / ((1.4^7 − 1) / 0.4) = 31 / 23.85 ≈ 1.2996.
    EXPECT_NEAR(worked.getBoundaryLayers().front(), 1.299606, 1e-6);
    worked.computeBoundaryLayers(0.5, 10, 0);
    EXPECT_EQ(worked.getBoundaryLayers().size(), 14u); // the second call replaces the first series
    EXPECT_NEAR(worked.getBoundaryLayers().front(), 0.056302, 1e-6);
}

// Netgen recurses without end on a NaN size and grows without bound on a
// negative grading: the record refuses such values where they are set, names
// them, and keeps what it had.
TEST(MeshParameters, SettersRefuseValuesTheMesherCannotUse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        std::function<void(MeshParameters&)> set;
        std::string message;
    } refused[] = {
        {[&](MeshParameters& p) { p.setMaxH(nan); }, "maxh must be a finite number greater than 0, got nan"},
        {[&](MeshParameters& p) { p.setMaxH(infinity); }, "maxh must be a finite number greater than 0, got inf"},
        {[](MeshParameters& p) { p.setMaxH(0); }, "maxh must be a finite number greater than 0, got 0"},
        {[](MeshParameters& p) { p.setMaxH(-3); }, "maxh must be a finite number greater than 0, got -3"},
        {[](MeshParameters& p) { p.setMaxH(1e308); }, "maxh must be finite when multiplied by the size factor 2, got 1e+308"},
        {[&](MeshParameters& p) { p.setMinH(nan); }, "minh must be a finite number of at least 0, got nan"},
        {[](MeshParameters& p) { p.setMinH(-0.5); }, "minh must be a finite number of at least 0, got -0.5"},
        {[](MeshParameters& p) { p.setMinH(11); }, "minh must be at most maxh (10), got 11"},
        {[&](MeshParameters& p) { p.setGrading(nan); }, "grading must be greater than 0 and at most 1, got nan"},
        {[](MeshParameters& p) { p.setGrading(-1); }, "grading must be greater than 0 and at most 1, got -1"},
        {[](MeshParameters& p) { p.setGrading(0); }, "grading must be greater than 0 and at most 1, got 0"},
        {[](MeshParameters& p) { p.setGrading(1.5); }, "grading must be greater than 0 and at most 1, got 1.5"},
        {[&](MeshParameters& p) { p.setSizeFactor(nan); }, "sizeFactor must be a finite number greater than 0, got nan"},
        {[](MeshParameters& p) { p.setSizeFactor(0); }, "sizeFactor must be a finite number greater than 0, got 0"},
        {[](MeshParameters& p) { p.setSizeFactor(1e308); },
         "sizeFactor must be such that maxh (10) times it stays finite, got 1e+308"},
    };
    // Each case starts from a valid record (maxh 10, minh 1, grading 0.3, size factor 2), so the
    // cross-field messages have known numbers. For example, 1e308 × 2 overflows, and minh 11
    // exceeds maxh 10.
    for (const auto& c : refused) {
        MeshParameters parameters;
        parameters.setMaxH(10);
        parameters.setMinH(1);
        parameters.setGrading(0.3);
        parameters.setSizeFactor(2);
        // Every message carries the "Invalid mesh size: " prefix. The four getters that follow
        // show a refused setter changed nothing.
        EXPECT_EQ(tavinErrorOf([&] { c.set(parameters); }), "Invalid mesh size: " + c.message);
        EXPECT_EQ(parameters.getMaxH(), 10.0) << c.message;
        EXPECT_EQ(parameters.getMinH(), 1.0) << c.message;
        EXPECT_EQ(parameters.getGrading(), 0.3) << c.message;
        EXPECT_EQ(parameters.getSizeFactor(), 2.0) << c.message;
    }
}

TEST(MeshParameters, BoundaryValuesAreAccepted)
{
    MeshParameters parameters;
    parameters.setMaxH(5);
    parameters.setMinH(5); // equal to maxh
    parameters.setMinH(0); // no lower bound
    // Grading 1 and a grading just above 0 are both inside the range (0, 1].
    parameters.setGrading(1);
    parameters.setGrading(1e-6);
    // A size factor below 1 is accepted. The refused ones are non-positive, NaN, or large enough
    // to overflow maxh times it.
    parameters.setSizeFactor(1e-3);
    EXPECT_EQ(parameters.getMaxH(), 5.0);
    EXPECT_EQ(parameters.getMinH(), 0.0);
    EXPECT_EQ(parameters.getGrading(), 1e-6);
    EXPECT_EQ(parameters.getSizeFactor(), 1e-3);
    // maxh may be lowered below a minh it already holds (records derived
    // from a shape do), so that callers can set maxh before minh.
    MeshParameters derived(box(1, 1, 1));
    // The derived record holds minh 1, the cube's edge. Lowering maxh to 0.01 below it is allowed,
    // and the following minh of 0.001 fits under the new maxh.
    derived.setMaxH(0.01);
    derived.setMinH(0.001);
    EXPECT_EQ(derived.getMinH(), 0.001);
}
