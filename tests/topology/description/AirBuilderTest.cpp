/*
 * Drives AirBuilder through its setters and build(), then measures the air, the outer (infinity)
 * boundary and, in axisymmetric runs, the axis boundary it produces. Terminals, entities, padding
 * and mode are set before build(). In 3D mode terminal faces clip the air and the entities at
 * their planes; planar mode cuts the geometry out of a padded rectangle; axisymmetric mode starts
 * the air at x = 0. Results are checked by bounding box, volume, area, length and sub-shape
 * counts.
 */
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/ShapeFixtures.h"
#include "topology/description/AirBuilder.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using EntityList = std::vector<std::shared_ptr<TopoEntity>>;

constexpr double tolerance = 1e-6;
// √3/2 ≈ 0.866, half the unit cube's diagonal: the distance the builder pads that cube by when the
// given padding is zero or negative.
const double halfUnitDiagonal = 0.5 * std::sqrt(3.0);

// Checks the x and y bounds against the same range; a planar shape must instead lie flat at z = 0.
void expectBounds(const TopoDS_Shape& shape, double low, double high, bool planar = false)
{
    ShapeStatistics bounds = getShapeStatistics(shape);
    EXPECT_NEAR(bounds.minX, low, tolerance);
    EXPECT_NEAR(bounds.minY, low, tolerance);
    EXPECT_NEAR(bounds.maxX, high, tolerance);
    EXPECT_NEAR(bounds.maxY, high, tolerance);
    EXPECT_NEAR(bounds.minZ, planar ? 0.0 : low, tolerance);
    EXPECT_NEAR(bounds.maxZ, planar ? 0.0 : high, tolerance);
}

std::shared_ptr<TopoEntity> entity(const TopoDS_Shape& shape, const std::string& name)
{
    return std::make_shared<TopoEntity>(shape, name);
}

// The face of the shape whose centre lies at the given coordinate of one axis.
TopoDS_Shape faceAt(const TopoDS_Shape& shape, int axis, double value)
{
    // axis is 0, 1 or 2 for x, y or z. The first face whose centre matches within tolerance is
    // returned; a miss fails the test and returns a null shape.
    for (const TopoDS_Shape& face : fixtures::subShapes(shape, TopAbs_FACE)) {
        ShapeStatistics s = getShapeStatistics(face);
        double centre[] = {s.centreX, s.centreY, s.centreZ};
        if (std::abs(centre[axis] - value) < tolerance)
            return face;
    }
    ADD_FAILURE() << "no face at " << value;
    return TopoDS_Shape();
}

// Sets terminals, entities, padding and mode, then builds; the default empty terminal list leaves
// the air unclipped.
AirBuilder builtAir(const EntityList& entities, AirMode mode, double padding,
                    const TopTools_ListOfShape& terminals = TopTools_ListOfShape())
{
    AirBuilder builder;
    builder.setTerminals(terminals);
    builder.setEntities(entities);
    builder.setPadding(padding);
    builder.setMode(mode);
    builder.build();
    return builder;
}

// Each test gets its own temporary folder and a cube spanning 0..1 on each axis.
class AirBuilderTest : public ::testing::Test
{
protected:
    ScopedTempFolder temp;
    TopoDS_Shape cube = fixtures::box(1, 1, 1);
};

TEST_F(AirBuilderTest, BoxAroundACubeIsPaddedByTheGivenOrTheDefaultDistance)
{
    struct Case
    {
        double padding;
        double low, high;
    };
    // Zero and negative padding both fall back to the default, while padding 2 gives -2..3. The
    // air is the box minus the cube: with side 5, 125 − 1 = 124.
    const Case cases[] = {{0.0, -halfUnitDiagonal, 1 + halfUnitDiagonal},
                          {-1.0, -halfUnitDiagonal, 1 + halfUnitDiagonal},
                          {2.0, -2.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("padding " + std::to_string(c.padding));
        AirBuilder builder = builtAir({entity(cube, "cube")}, AIR_3D, c.padding);
        expectBounds(builder.getAir(), c.low, c.high);
        double side = c.high - c.low;
        EXPECT_NEAR(getVolume(builder.getAir()), side * side * side - 1.0, 1e-6);
        // An axis boundary is only made in axisymmetric mode.
        EXPECT_TRUE(builder.getAxis().IsNull());
    }
}

TEST_F(AirBuilderTest, WithoutTerminalsTheInfinityBoundaryIsTheSixFacesOfTheBox)
{
    AirBuilder builder = builtAir({entity(cube, "cube")}, AIR_3D, 2.0);
    // The padded box for padding 2, spanning -2..3. Each of its faces is looked for in the
    // boundary by geometry.
    TopoDS_Shape box = fixtures::box(5, 5, 5, -2, -2, -2);
    TopoDS_Shape infinity = builder.getInfinityBoundary();
    ASSERT_EQ(fixtures::countDistinctSubShapes(infinity, TopAbs_FACE), 6);
    for (const TopoDS_Shape& face : fixtures::subShapes(box, TopAbs_FACE))
        EXPECT_TRUE(isSameShape(face, infinity));
    // The cube itself is untouched without terminals.
    EXPECT_NEAR(getVolume(cube), 1.0, 1e-9);
}

TEST_F(AirBuilderTest, TerminalFaceCutsTheAirAtItsPlaneAndKeepsTheCube)
{
    auto solid = entity(cube, "cube");
    // The terminal is the cube's face at x = 1.
    AirBuilder builder = builtAir({solid}, AIR_3D, 2.0, fixtures::listOf({faceAt(cube, 0, 1.0)}));

    ShapeStatistics air = getShapeStatistics(builder.getAir());
    EXPECT_NEAR(air.minX, -2.0, tolerance);
    EXPECT_NEAR(air.maxX, 1.0, tolerance);
    // The air now spans x from -2 to 1: 3 × 5 × 5 = 75, minus the cube's volume of 1.
    EXPECT_NEAR(getVolume(builder.getAir()), 3.0 * 25.0 - 1.0, 1e-6);
    EXPECT_NEAR(getVolume(solid->getShape()), 1.0, 1e-9);

    // The outer boundary keeps six faces; the one in the terminal plane has
    // the cube's face as a hole, so the terminal stays a boundary of its own.
    TopoDS_Shape infinity = builder.getInfinityBoundary();
    EXPECT_EQ(fixtures::countDistinctSubShapes(infinity, TopAbs_FACE), 6);
    // The face at x = -2 has area 25, the one at x = 1 has 25 minus the cube's face, and each of
    // the four sides is 3 × 5: 25 + 24 + 60 = 109.
    EXPECT_NEAR(getArea(infinity), 2 * 25.0 + 4 * 15.0 - 1.0, 1e-6);
    EXPECT_FALSE(isSameShape(faceAt(cube, 0, 1.0), infinity));
}

TEST_F(AirBuilderTest, SolidsReachingBeyondATerminalPlaneAreCutFlat)
{
    // The bar is short enough that the geometry's centre stays below the
    // terminal plane z = 1, so the side above it is removed.
    auto bar = entity(fixtures::box(1, 1, 1.5, 2, 0, 0), "bar");
    // The terminal is the cube's top face at z = 1; the bar spans x 2..3 and z 0..1.5.
    AirBuilder builder = builtAir({entity(cube, "cube"), bar}, AIR_3D, 1.0, fixtures::listOf({faceAt(cube, 2, 1.0)}));

    // Cut at z = 1, the bar keeps 1 × 1 × 1.
    EXPECT_NEAR(getVolume(bar->getShape()), 1.0, 1e-6);
    EXPECT_NEAR(getShapeStatistics(bar->getShape()).maxZ, 1.0, tolerance);
    EXPECT_NEAR(getShapeStatistics(builder.getAir()).maxZ, 1.0, tolerance);
}

TEST_F(AirBuilderTest, SolidWhollyBeyondATerminalPlaneIsRefusedAndNothingChanges)
{
    TopoDS_Shape big = fixtures::box(2, 2, 2);
    auto bigEntity = entity(big, "big");
    // big's top face at z = 2 is the terminal, and floating lies at z 3..3.5, wholly above it. No
    // padding is set.
    auto beyond = entity(fixtures::box(1, 1, 0.5, 0, 0, 3), "floating");
    AirBuilder builder;
    builder.setTerminals(fixtures::listOf({faceAt(big, 2, 2.0)}));
    builder.setEntities({bigEntity, beyond});
    builder.setMode(AIR_3D);

    // The error names the offending entity.
    std::string message = tavinErrorOf([&] { builder.build(); });
    EXPECT_NE(message.find("floating"), std::string::npos) << message;
    EXPECT_NE(message.find("beyond a terminal plane"), std::string::npos) << message;
    EXPECT_TRUE(builder.getAir().IsNull());
    // After the error neither entity is modified: big is still the same object, and floating keeps
    // its volume of 0.5.
    EXPECT_TRUE(bigEntity->getShape().IsSame(big));
    EXPECT_NEAR(getVolume(beyond->getShape()), 0.5, 1e-9);
}

TEST_F(AirBuilderTest, TerminalOnACurvedFaceIsRefused)
{
    TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
    TopoDS_Shape lateral;
    for (const TopoDS_Shape& face : fixtures::subShapes(cylinder, TopAbs_FACE)) {
        // Of the cylinder's faces only the lateral one has its centre at z = 1, half of the height
        // 2; the end faces sit at z = 0 and z = 2.
        if (std::abs(getShapeStatistics(face).centreZ - 1.0) < tolerance)
            lateral = face;
    }
    ASSERT_FALSE(lateral.IsNull());
    AirBuilder builder;
    builder.setTerminals(fixtures::listOf({lateral}));
    builder.setEntities({entity(cylinder, "cylinder")});
    builder.setMode(AIR_3D);
    EXPECT_EQ(tavinErrorOf([&] { builder.build(); }),
              "Input faces for air boundary (terminal) is not planar! Please check input boundaries!");
    EXPECT_TRUE(builder.getInfinityBoundary().IsNull());
}

TEST_F(AirBuilderTest, UnknownModeBuildsNothing)
{
    // 7 is not one of the modes used here; build then leaves both results null and throws nothing.
    AirBuilder builder = builtAir({entity(cube, "cube")}, static_cast<AirMode>(7), 1.0);
    EXPECT_TRUE(builder.getAir().IsNull());
    EXPECT_TRUE(builder.getInfinityBoundary().IsNull());
}

TEST_F(AirBuilderTest, PlanarAirIsThePaddedRectangleWithTheGeometryCutOut)
{
    // The square spans 0..1. With padding 1 the rectangle spans -1..2, area 9, and cutting the
    // square out leaves 8 in two wires: the outer one and the hole.
    AirBuilder builder = builtAir({entity(fixtures::rectangle(1, 1, 0.5, 0.5), "square")}, AIR_PLANAR, 1.0);

    expectBounds(builder.getAir(), -1.0, 2.0, true);
    EXPECT_NEAR(getArea(builder.getAir()), 8.0, 1e-9);
    EXPECT_EQ(fixtures::countDistinctSubShapes(builder.getAir(), TopAbs_WIRE), 2);
    TopoDS_Shape infinity = builder.getInfinityBoundary();
    EXPECT_EQ(fixtures::countDistinctSubShapes(infinity, TopAbs_EDGE), 4);
    // The infinity boundary is the rectangle's four sides, 4 × 3 = 12.
    EXPECT_NEAR(getLength(infinity), 12.0, 1e-9);
    EXPECT_TRUE(builder.getAxis().IsNull());
}

TEST_F(AirBuilderTest, PlanarAirInsideARingIsKept)
{
    // A 3 × 3 square from 0 to 3 with a unit hole from 1 to 2.
    TopoDS_Shape ring = BRepAlgoAPI_Cut(fixtures::rectangle(3, 3, 1.5, 1.5), fixtures::rectangle(1, 1, 1.5, 1.5))
                            .Shape();
    AirBuilder builder = builtAir({entity(fixtures::firstSubShape(ring, TopAbs_FACE), "ring")}, AIR_PLANAR, 1.0);

    EXPECT_EQ(fixtures::countDistinctSubShapes(builder.getAir(), TopAbs_FACE), 2);
    // Padding 1 gives a 5 × 5 rectangle of area 25, minus the ring's 9 − 1 = 8. The hole inside
    // the ring stays as a second air face.
    EXPECT_NEAR(getArea(builder.getAir()), 25.0 - 8.0, 1e-9);
}

TEST_F(AirBuilderTest, AxisymmetricAirStartsAtTheAxisWhichBecomesItsAxisBoundary)
{
    // The square touches the axis with its left side: that side belongs to
    // the geometry, so the axis boundary is what is left of x = 0 above and
    // below it.
    TopoDS_Shape square = fixtures::rectangle(1, 1, 0.5, 0.5);
    AirBuilder builder = builtAir({entity(square, "square")}, AIR_AXISYMMETRIC, 1.0);

    ShapeStatistics air = getShapeStatistics(builder.getAir());
    EXPECT_NEAR(air.minX, 0.0, tolerance);
    EXPECT_NEAR(air.maxX, 2.0, tolerance);
    EXPECT_NEAR(air.minY, -1.0, tolerance);
    EXPECT_NEAR(air.maxY, 2.0, tolerance);
    // The air spans x 0..2 and y -1..2: 2 × 3 = 6, minus the square's 1.
    EXPECT_NEAR(getArea(builder.getAir()), 5.0, 1e-9);

    TopoDS_Shape axis = builder.getAxis();
    EXPECT_EQ(fixtures::countDistinctSubShapes(axis, TopAbs_EDGE), 2);
    // The axis runs along x = 0 from y -1 to 0 and from 1 to 2: two edges of length 1.
    EXPECT_NEAR(getLength(axis), 2.0, 1e-9);
    EXPECT_NEAR(getShapeStatistics(axis).maxX, 0.0, tolerance);
    // The outer boundary: bottom, right and top sides, not the interfaces
    // with the square.
    TopoDS_Shape infinity = builder.getInfinityBoundary();
    EXPECT_EQ(fixtures::countDistinctSubShapes(infinity, TopAbs_EDGE), 3);
    // The bottom and top run from x 0 to 2, and the right side from y -1 to 2.
    EXPECT_NEAR(getLength(infinity), 2.0 + 3.0 + 2.0, 1e-9);
}

TEST_F(AirBuilderTest, AxisymmetricAirOfGeometryAwayFromTheAxisHasOneAxisEdge)
{
    AirBuilder builder = builtAir({entity(fixtures::rectangle(1, 1, 1.5, 0.5), "square")}, AIR_AXISYMMETRIC, 1.0);
    EXPECT_EQ(fixtures::countDistinctSubShapes(builder.getAxis(), TopAbs_EDGE), 1);
    // The square spans x 1..2, so the axis is one edge from y -1 to 2, of length 3. The air
    // reaches x = 3, giving outer sides of 3 + 3 + 3.
    EXPECT_NEAR(getLength(builder.getAxis()), 3.0, 1e-9);
    EXPECT_NEAR(getLength(builder.getInfinityBoundary()), 3.0 + 3.0 + 3.0, 1e-9);
}

TEST_F(AirBuilderTest, AxisymmetricGeometryMustLieInThePlaneAtPositiveX)
{
    struct Case
    {
        const char* what;
        TopoDS_Shape face;
        const char* message;
    };
    // Width 1.0001 about x = 0.49995 spans x from -0.0001 to 1, just past the axis. The second
    // face is flat but lifted off the XY plane, and it gets the non-planar message.
    const Case cases[] = {
        {"reaching to x = -0.0001", fixtures::rectangle(1.0001, 1, 0.49995, 0.5),
         "Error during creating of air. Axysimmetric geometry should be in XY plane with positive X"},
        {"lifted to z = 1", fixtures::translated(fixtures::rectangle(1, 1, 0.5, 0.5), 0, 0, 1),
         "Error during creating of air. Could not create air for non-planar geometry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AirBuilder builder;
        builder.setEntities({entity(c.face, "face")});
        builder.setMode(AIR_AXISYMMETRIC);
        // The exact message is checked, and no air remains after the error.
        EXPECT_EQ(tavinErrorOf([&] { builder.build(); }), c.message);
        EXPECT_TRUE(builder.getAir().IsNull());
    }
}

} // namespace
