#include "topology/ShapeAlgorithms/ShapeGeometry.h"

#include "ErrorExpectations.h"
#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Cylinder.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

TEST(ShapeGeometry, FaceNormalOfTheSurfaceIgnoresOrientation)
{
    ScopedTempFolder temp;
    TopoDS_Shape face = rectangle(2, 2);
    EXPECT_TRUE(getFaceNormal(face).IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_TRUE(getFaceNormal(face.Reversed()).IsEqual(gp_Dir(0, 0, 1), 1e-12));
    // The x = 0 face of a box: the normal of its plane is along x.
    gp_Dir side = getFaceNormal(firstSubShape(box(1, 1, 1), TopAbs_FACE));
    EXPECT_TRUE(side.IsParallel(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_EQ(tavinErrorOf([&] { getFaceNormal(box(1, 1, 1)); }), "Face normal requested for shape that is not face");
    EXPECT_EQ(tavinErrorOf([&] { getFaceNormal(TopoDS_Shape()); }),
              "Face normal requested for shape that is not face");
}

TEST(ShapeGeometry, ScaleAboutTheOrigin)
{
    ScopedTempFolder temp;
    TopoDS_Shape millimetres = box(1000, 2000, 3000, 1000, 0, 0);
    TopoDS_Shape metres = scaleShape(millimetres, 0.001);
    EXPECT_NEAR(getVolume(metres), 6.0, 1e-9);
    gp_Pnt centre;
    getCentreOfMass(metres, centre);
    EXPECT_TRUE(centre.IsEqual(gp_Pnt(1.5, 1.0, 1.5), 1e-9));
    EXPECT_NEAR(getVolume(millimetres), 6e9, 1e-3); // the argument is untouched
    EXPECT_EQ(tavinErrorOf([] { scaleShape(TopoDS_Shape(), 2.0); }), "Empty shape passed to scaleShape()");
}

TEST(ShapeGeometry, AxialVolume)
{
    // A unit square in z = 0 with one side on the y axis sweeps a cylinder.
    TopoDS_Shape square = rectangle(1, 1, 0.5, 0.5);
    EXPECT_NEAR(getAxialVolume(&square, 0.0), M_PI, 1e-9);
    EXPECT_EQ(getAxialVolume(&square, 0.5), 0.0);
    EXPECT_EQ(getAxialVolume(nullptr, 0.0), 0.0);
    // Only faces normal to z count: a box contributes its bottom and top.
    TopoDS_Shape cube = box(1, 1, 1);
    EXPECT_NEAR(getAxialVolume(&cube, 0.0), 2 * M_PI, 1e-9);
    // A curved face is not planar.
    TopoDS_Shape tube = BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(), 1.0), 0, M_PI, 0, 1).Shape();
    EXPECT_EQ(getAxialVolume(&tube, 0.0), 0.0);
}
