/*
 * These tests check the tolerance rules of the face, shape, solid, edge and vertex equality
 * functions and of haveSimilarBoundingBoxes on fixture shapes. Each test in the GeometricEquality
 * suite runs twice, once with the shared ShapeMeasureCache enabled and once with it disabled, and
 * both runs expect the same answers. The fixture empties the cache before each test and restores
 * the previous enabled flag afterwards. The last test checks that cache entries are keyed by shape
 * occurrence, including orientation and location.
 */
#include "topology/ShapeAlgorithms/GeometricEquality.h"

#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/ShapeMeasureCache.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <BRepTools.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

namespace {

// Runs every test of the equality rules with and without the measure cache:
// both must give the same answers.
class GeometricEquality : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Clearing first keeps measures cached by earlier tests from feeding this test. setEnabled
        // returns the former flag, which TearDown puts back.
        ShapeMeasureCache::shared().clear();
        previous = ShapeMeasureCache::shared().setEnabled(GetParam());
    }
    void TearDown() override { ShapeMeasureCache::shared().setEnabled(previous); }
    bool previous = true;
};

// The side is the square root of the area, so square(100.05) has sides of about 10.0025.
TopoDS_Shape square(double area) { return rectangle(std::sqrt(area), std::sqrt(area)); }

} // namespace

TEST_P(GeometricEquality, RectanglesAgainstTheSquare)
{
    TopoDS_Shape square = rectangle(10, 10);
    EXPECT_TRUE(isSameFace(square, rectangle(10, 10)));
    // A 10.001 by 9.999 rectangle has an area of 99.99999, well inside the area, centre and box
    // tolerances.
    EXPECT_TRUE(isSameFace(square, rectangle(10.001, 9.999)));
    // Same area and centre, but the boxes differ by 5 in x (> 0.04 x 20).
    EXPECT_FALSE(isSameFace(square, rectangle(20, 5)));
    EXPECT_FALSE(haveSimilarBoundingBoxes(square, rectangle(20, 5)));
    EXPECT_TRUE(haveSimilarBoundingBoxes(square, rectangle(10.001, 9.999)));
    // Area off by 1 %.
    EXPECT_FALSE(isSameFace(square, rectangle(10.1, 10)));
    // Centre moved by 0.02 > 0.001 x 10.
    EXPECT_FALSE(isSameFace(square, rectangle(10, 10, 0.02, 0)));
}

TEST_P(GeometricEquality, TolerancesComeFromTheFirstArgument)
{
    // Areas 100.05 and 99.95 differ by 0.1: within 0.001 x 100.05, beyond 0.001 x 99.95.
    TopoDS_Shape larger = square(100.05), smaller = square(99.95);
    // The tolerance is 0.001 times the first argument's area: 0.10005 for the larger square, which
    // covers the 0.1 gap, but 0.09995 for the smaller one, which does not.
    EXPECT_TRUE(isSameFace(larger, smaller));
    EXPECT_FALSE(isSameFace(smaller, larger));
    EXPECT_TRUE(isSameShape(larger, smaller));
    EXPECT_FALSE(isSameShape(smaller, larger));
}

TEST_P(GeometricEquality, SolidCentreToleranceScalesWithTheCubeRootOfTheVolume)
{
    TopoDS_Shape cube = box(100, 100, 100); // volume 1e6, centre tolerance 0.1
    EXPECT_TRUE(isSameSolid(cube, box(100, 100, 100)));
    // The cube root of 1e6 is 100, times 0.001 gives 0.1, so a shift of 0.05 passes and a shift of
    // 0.2 fails.
    EXPECT_TRUE(isSameSolid(cube, box(100, 100, 100, 0.05, 0, 0)));
    EXPECT_FALSE(isSameSolid(cube, box(100, 100, 100, 0.2, 0, 0)));
}

TEST_P(GeometricEquality, ReversedSolidEqualsNothing)
{
    TopoDS_Shape cube = box(10, 10, 10);
    TopoDS_Shape reversed = cube.Reversed();
    // A reversed solid is refused even against itself, while the normally oriented cube equals
    // itself.
    EXPECT_FALSE(isSameSolid(reversed, reversed));
    EXPECT_FALSE(isSameSolid(reversed, cube));
    EXPECT_FALSE(isSameShape(reversed, reversed));
    EXPECT_TRUE(isSameSolid(cube, cube));
}

TEST_P(GeometricEquality, EdgesAndVertices)
{
    TopoDS_Shape edge = segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    // Edge equality ignores direction: swapped endpoints and Reversed() both match. A parallel
    // offset of 1, or one endpoint moved by 0.5, does not match.
    EXPECT_TRUE(isSameEdge(edge, segment(gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0))));
    EXPECT_TRUE(isSameEdge(edge, edge.Reversed()));
    EXPECT_FALSE(isSameEdge(edge, segment(gp_Pnt(0, 1, 0), gp_Pnt(10, 1, 0))));
    EXPECT_FALSE(isSameEdge(edge, segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0.5, 0))));

    // The vertex distance limit lies between 1e-6 and 2e-6.
    EXPECT_TRUE(isSameVertex(vertex(0, 0, 0), vertex(1e-6, 0, 0)));
    EXPECT_FALSE(isSameVertex(vertex(0, 0, 0), vertex(2e-6, 0, 0)));
}

TEST_P(GeometricEquality, FaceReadBackFromBrepEqualsTheOriginal)
{
    ScopedTempFolder temp;
    TopoDS_Shape face = firstSubShape(box(3, 4, 5, 1, 1, 1), TopAbs_FACE);
    std::string file = temp.str() + "/face.brep";
    ASSERT_TRUE(BRepTools::Write(face, file.c_str()));
    TopoDS_Shape copy;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(copy, file.c_str(), builder));
    // The copy read back from the file is a different shape object, so IsSame is false, yet
    // geometric equality holds in both argument orders.
    EXPECT_FALSE(copy.IsSame(face));
    EXPECT_TRUE(isSameFace(face, copy));
    EXPECT_TRUE(isSameFace(copy, face));
}

// The name function gives the two instantiations the suffixes Cached and Uncached.
INSTANTIATE_TEST_SUITE_P(CachedAndUncached, GeometricEquality, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Cached" : "Uncached";
                         });

TEST(ShapeMeasureCache, RemembersMeasuresPerShapeOccurrence)
{
    ShapeMeasureCache& cache = ShapeMeasureCache::shared();
    cache.clear();
    TopoDS_Shape face = rectangle(2, 3);
    // The first call computes the area and stores one entry; the second call with the same face
    // adds nothing.
    ComparisonMeasures first = cache.measuresOf(face, MeasureKind::AREA);
    EXPECT_EQ(cache.size(), 1u);
    ComparisonMeasures again = cache.measuresOf(face, MeasureKind::AREA);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(first.measure, again.measure);
    EXPECT_NEAR(first.measure, 6.0, 1e-9);
    // Orientation and location are part of the key: a reversed solid has
    // a negative volume, a moved face another centre.
    TopoDS_Shape cube = box(1, 1, 1);
    EXPECT_GT(cache.measuresOf(cube, MeasureKind::VOLUME).measure, 0.0);
    EXPECT_LT(cache.measuresOf(cube.Reversed(), MeasureKind::VOLUME).measure, 0.0);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(5, 0, 0));
    TopoDS_Shape moved = face.Moved(TopLoc_Location(shift));
    EXPECT_NEAR(cache.measuresOf(moved, MeasureKind::AREA).centre.X(), 5.0, 1e-9);
    // Four entries exist: the face, the cube, the reversed cube and the moved face.
    EXPECT_EQ(cache.size(), 4u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}
