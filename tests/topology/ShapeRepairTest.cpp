/*
 * Runs ShapeRepair::pre_process_cad on a valid box, on square faces with a small and a larger gap
 * in their wire, and on a null shape. Each call goes through repair(), which records the console
 * text and the log messages. The tests can then check which repair stages ran and in what order.
 */
#include "tavin_exception.h"
#include "topology/ShapeRepair/ShapeRepair.h"

#include "common/TestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

namespace {

// Console notice expected on stdout whenever the input is found invalid, and absent for a valid
// one.
const std::string consoleLine = "Some issues have been detected for the imported geometry. See log for details\n";

// A square face whose wire has a gap of `gap` at one corner: each edge has
// its own end vertices, so the wire is not connected there.
TopoDS_Face faceWithGap(double gap)
{
    gp_Pnt corners[4] = {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)};
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (int i = 0; i < 4; ++i) {
        gp_Pnt to = corners[(i + 1) % 4];
        // The last edge ends at (gap, 0, 0) instead of at the first corner, leaving the gap next
        // to the origin.
        if (i == 3)
            to = gp_Pnt(gap, 0, 0);
        builder.Add(wire, BRepBuilderAPI_MakeEdge(corners[i], to).Edge());
    }
    TopoDS_Face face;
    // gp_Pln() is the XY plane through the origin, in which all four corners lie.
    builder.MakeFace(face, new Geom_Plane(gp_Pln()), 1e-7);
    builder.Add(face, wire);
    return face;
}

struct Outcome
{
    TopoDS_Shape result;
    std::string console;
    std::vector<std::string> log;
};

// Both captures start before the call and are read after it, so only output from pre_process_cad
// is gathered. The log keeps the records' messages in their order.
Outcome repair(const TopoDS_Shape& shape)
{
    LogCapture capture;
    testing::internal::CaptureStdout();
    Outcome outcome;
    outcome.result = ShapeRepair::pre_process_cad(shape);
    outcome.console = testing::internal::GetCapturedStdout();
    for (const auto& record : capture.records())
        outcome.log.push_back(record.message);
    return outcome;
}

} // namespace

TEST(ShapeRepair, ValidSolidIsReturnedUnchanged)
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    Outcome outcome = repair(box);
    // IsEqual also requires the same orientation, so the valid box comes back as the very input
    // shape.
    EXPECT_TRUE(outcome.result.IsEqual(box));
    EXPECT_EQ(outcome.console.find(consoleLine), std::string::npos);
    EXPECT_EQ(outcome.log, std::vector<std::string>{"pre_process_cad: Shape is valid, it will not be modified"});
}

TEST(ShapeRepair, TinyWireGapIsHealedByTheFirstFix)
{
    TopoDS_Face broken = faceWithGap(1e-9);
    ASSERT_FALSE(BRepCheck_Analyzer(broken).IsValid());
    Outcome outcome = repair(broken);
    EXPECT_NE(outcome.console.find(consoleLine), std::string::npos);
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"pre_process_cad: Shape is invalid, beginning repair",
                                                     "pre_process_cad: Shape after fix_basic is valid"}));
    EXPECT_TRUE(BRepCheck_Analyzer(outcome.result).IsValid());
    // The caller's shape is left as it was.
    EXPECT_FALSE(BRepCheck_Analyzer(broken).IsValid());
}

TEST(ShapeRepair, GapBeyondDefaultPrecisionStaysAndIsReturned)
{
    TopoDS_Face broken = faceWithGap(1e-4);
    ASSERT_FALSE(BRepCheck_Analyzer(broken).IsValid());
    Outcome outcome = repair(broken);
    EXPECT_FALSE(outcome.result.IsNull());
    EXPECT_NE(outcome.console.find(consoleLine), std::string::npos);
    ASSERT_FALSE(outcome.log.empty());
    // With the larger gap every stage leaves the shape invalid, yet a non-null result is still
    // returned.
    EXPECT_EQ(outcome.log, (std::vector<std::string>{
                               "pre_process_cad: Shape is invalid, beginning repair",
                               "pre_process_cad: resultShape after fix_basic is not valid",
                               "pre_process_cad: Shape after ShapeFix_Wireframe is not valid",
                               "pre_process_cad: Shape after removing degenerated_edges is invalid",
                               "pre_process_cad: resultShape after fix_basic is not valid, no further modifications "
                               "will be done"}));
}

TEST(ShapeRepair, EmptyShapeIsRefused)
{
    ScopedTempFolder temp;
    // A null shape is refused with a tavin_exception instead of being repaired.
    EXPECT_THROW(ShapeRepair::pre_process_cad(TopoDS_Shape()), tavin_exception);
}
