/*
 * Tests the shape measurements: statistics chosen by a shape's main type, volume, area and length
 * sums, bounding boxes, negligible sizes, centre of mass, minimal distance, and INTERNAL faces
 * inside shells. The filling form of getShapeStatistics writes only the fields the main type sets
 * and leaves the rest alone. The returning form starts from default statistics. A null shape
 * measures nothing in either form.
 */
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include "ShapeFixtures.h"

#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Shell.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

TEST(ShapeMeasures, StatisticsByMainType)
{
    ShapeStatistics solid;
    // Box 2 x 3 x 4 at (1, 1, 1): volume 24, centre (2, 2.5, 3), z from 1 to 5. A solid leaves
    // area and length at 0.
    getShapeStatistics(box(2, 3, 4, 1, 1, 1), solid);
    EXPECT_NEAR(solid.volume, 24.0, 1e-9);
    EXPECT_EQ(solid.area, 0.0);
    EXPECT_EQ(solid.length, 0.0);
    EXPECT_NEAR(solid.centreX, 2.0, 1e-9);
    EXPECT_NEAR(solid.centreY, 2.5, 1e-9);
    EXPECT_NEAR(solid.centreZ, 3.0, 1e-9);
    EXPECT_NEAR(solid.minX, 1.0, 1e-6);
    EXPECT_NEAR(solid.maxZ, 5.0, 1e-6);

    ShapeStatistics face;
    // The 2 x 3 rectangle centred at (5, 0) spans x 4..6 and y −1.5..1.5.
    getShapeStatistics(rectangle(2, 3, 5, 0), face);
    EXPECT_NEAR(face.area, 6.0, 1e-9);
    EXPECT_EQ(face.volume, 0.0);
    EXPECT_NEAR(face.minX, 4.0, 1e-6);
    EXPECT_NEAR(face.maxY, 1.5, 1e-6);
    // Revolved about the y axis: a ring of radii 4 and 6, height 3.
    EXPECT_NEAR(face.axialVolume, M_PI * (36 - 16) * 3, 1e-6);

    ShapeStatistics edge;
    // A compound holding one edge is measured as an edge, giving its length, centre and bounds.
    getShapeStatistics(compound({segment(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0))}), edge);
    EXPECT_NEAR(edge.length, 4.0, 1e-9);
    EXPECT_NEAR(edge.centreX, 2.0, 1e-9);
    EXPECT_NEAR(edge.maxX, 4.0, 1e-6);

    // A vertex sets its centre only; the other fields keep their values.
    ShapeStatistics point;
    point.maxX = 42.0;
    getShapeStatistics(vertex(1, 2, 3), point);
    EXPECT_EQ(point.centreX, 1.0);
    EXPECT_EQ(point.centreY, 2.0);
    EXPECT_EQ(point.centreZ, 3.0);
    EXPECT_EQ(point.maxX, 42.0);
    // minX was never set, so it keeps the default 0.
    EXPECT_EQ(point.minX, 0.0);
    EXPECT_EQ(point.length + point.area + point.volume, 0.0);
}

TEST(ShapeMeasures, SizesAndNegligibleShapes)
{
    TopoDS_Shape cube = box(1, 2, 2);
    EXPECT_NEAR(getVolume(cube), 4.0, 1e-9);
    // For 1 x 2 x 2 the faces sum to 2 + 2 + 2 + 2 + 4 + 4 = 16. Length 40 is the distinct-edge
    // total of 20 counted twice.
    EXPECT_NEAR(getArea(cube), 16.0, 1e-9);
    EXPECT_NEAR(getLength(cube), 40.0, 1e-9); // every edge is met twice, once per face
    // The diagonal is sqrt(1 + 4 + 4) = 3.
    EXPECT_NEAR(getBoundingBoxDiagonal(cube), 3.0, 1e-6);
    EXPECT_NEAR(getMinEdgeLength(cube), 1.0, 1e-9);
    // With no edges the result is 1e20, and an empty shape gives a diagonal of 0.
    EXPECT_EQ(getMinEdgeLength(vertex(0, 0, 0)), 1e20);
    EXPECT_EQ(getMinEdgeLength(compound({})), 1e20);
    EXPECT_EQ(getBoundingBoxDiagonal(compound({})), 0.0);

    EXPECT_FALSE(isNegligible(cube));
    // A 1e-3 cube (volume 1e-9), a 1e-5 square (area 1e-10) and a 1e-9 edge are negligible. A 1e-3
    // square (area 1e-6) and the vertex are not.
    EXPECT_TRUE(isNegligible(box(1e-3, 1e-3, 1e-3)));
    EXPECT_TRUE(isNegligible(rectangle(1e-5, 1e-5)));
    EXPECT_FALSE(isNegligible(rectangle(1e-3, 1e-3)));
    EXPECT_TRUE(isNegligible(segment(gp_Pnt(0, 0, 0), gp_Pnt(1e-9, 0, 0))));
    EXPECT_FALSE(isNegligible(vertex(0, 0, 0)));
}

TEST(ShapeMeasures, CentreOfMass)
{
    gp_Pnt centre(7, 7, 7);
    getCentreOfMass(vertex(1, 1, 1), centre);
    // A vertex leaves the point passed in unchanged, exactly (7, 7, 7).
    EXPECT_TRUE(centre.IsEqual(gp_Pnt(7, 7, 7), 0.0));
    getCentreOfMass(box(2, 2, 2), centre);
    EXPECT_TRUE(centre.IsEqual(gp_Pnt(1, 1, 1), 1e-9));
    getCentreOfMass(rectangle(2, 2, 3, 4), centre);
    EXPECT_TRUE(centre.IsEqual(gp_Pnt(3, 4, 0), 1e-9));
    getCentreOfMass(segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 6)), centre);
    EXPECT_TRUE(centre.IsEqual(gp_Pnt(0, 0, 3), 1e-9));
}

TEST(ShapeMeasures, MinimalDistance)
{
    // Boxes sharing the face x = 1 touch, so the distance is 0.
    ShapeDistance touching = getMinDistance(box(1, 1, 1), box(1, 1, 1, 1, 0, 0));
    EXPECT_NEAR(touching.distance, 0.0, 1e-9);

    // The box spans x 3..4 and straddles y = 0 and z = 0, so the nearest point is (3, 0, 0). The
    // vector runs from the first shape towards the second.
    ShapeDistance apart = getMinDistance(vertex(0, 0, 0), box(1, 1, 1, 3, -0.5, -0.5));
    EXPECT_NEAR(apart.distance, 3.0, 1e-9);
    EXPECT_NEAR(apart.vector.X(), 3.0, 1e-9);
    EXPECT_NEAR(apart.vector.Y(), 0.0, 1e-9);

    ShapeDistance reversed = getMinDistance(box(1, 1, 1, 3, -0.5, -0.5), vertex(0, 0, 0));
    // Swapping the arguments flips the vector's sign.
    EXPECT_NEAR(reversed.vector.X(), -3.0, 1e-9);
}

TEST(ShapeMeasures, InternalFaces)
{
    TopoDS_Shape cube = box(1, 1, 1);
    EXPECT_FALSE(hasInternalFaces(cube));

    // The cube's shell with an extra face inside, marked INTERNAL.
    TopoDS_Shell shell = TopoDS::Shell(firstSubShape(cube, TopAbs_SHELL));
    // A new shell is built from the cube's six faces plus a square at z = 0.5 oriented INTERNAL.
    // This square is the only INTERNAL face in it.
    TopoDS_Shell withInside;
    BRep_Builder builder;
    builder.MakeShell(withInside);
    for (const TopoDS_Shape& face : subShapes(shell, TopAbs_FACE))
        builder.Add(withInside, face);
    builder.Add(withInside, translated(rectangle(1, 1, 0.5, 0.5), 0, 0, 0.5).Oriented(TopAbs_INTERNAL));
    EXPECT_TRUE(hasInternalFaces(withInside));
    // The INTERNAL face is also found when its shell sits inside a compound.
    EXPECT_TRUE(hasInternalFaces(compound({cube, withInside})));
    // An INTERNAL face outside any shell does not count.
    EXPECT_FALSE(hasInternalFaces(rectangle(1, 1).Oriented(TopAbs_INTERNAL)));
}

// The returning form measures into fresh statistics: what the main type does
// not set stays at its default.
TEST(ShapeMeasures, ReturnedStatisticsStartFromDefaults)
{
    ShapeStatistics solid = getShapeStatistics(box(2, 3, 4, 1, 1, 1));
    EXPECT_NEAR(solid.volume, 24.0, 1e-9);
    EXPECT_NEAR(solid.centreY, 2.5, 1e-9);
    EXPECT_NEAR(solid.maxZ, 5.0, 1e-6);

    ShapeStatistics point = getShapeStatistics(vertex(1, 2, 3));
    EXPECT_EQ(point.centreZ, 3.0);
    EXPECT_EQ(point.maxX, 0.0);

    // A null shape gives default statistics, with volume and centre 0.
    ShapeStatistics none = getShapeStatistics(TopoDS_Shape());
    EXPECT_EQ(none.volume, 0.0);
    EXPECT_EQ(none.centreX, 0.0);
}

TEST(ShapeMeasures, EmptyShapeMeasuresNothing)
{
    TopoDS_Shape empty;
    ShapeStatistics stats;
    stats.volume = 5.0;
    // The preset volume 5 survives, so a null shape writes no field. The other queries return
    // their empty-case values: not negligible, diagonal 0, minimum edge 1e20, volume 0.
    getShapeStatistics(empty, stats);
    EXPECT_EQ(stats.volume, 5.0);
    EXPECT_EQ(stats.centreX, 0.0);
    EXPECT_FALSE(isNegligible(empty));
    EXPECT_EQ(getBoundingBoxDiagonal(empty), 0.0);
    EXPECT_EQ(getMinEdgeLength(empty), 1e20);
    EXPECT_EQ(getVolume(empty), 0.0);
    EXPECT_FALSE(hasInternalFaces(empty));
}
