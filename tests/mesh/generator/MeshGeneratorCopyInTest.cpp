// Copying an assembled Netgen mesh into a Mesh, and the curve check that
// keeps arcs from being cut into too few segments.
#include "MeshGeneratorFixtures.h"

#include "ScenarioShapes.h"
#include "ScenarioSupport.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/generator/CurveSegments.h"
#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "mesh/netgen/NetgenMesh.h"
#include "topology/MeshParameters.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace generatorFixtures;

namespace {

// The profile face's generator: Face_1 has id 1, its edges ids 2..13.
std::unique_ptr<MeshGenerator> profileGenerator()
{
    // Face_1 is registered first with id 0, which leaves the numbering to addEntity. It then gets
    // id 1, and its edges, named Edge_1 to Edge_12, get ids 2 to 13.
    const TopoDS_Shape face = makeTestProfile();
    auto generator = std::make_unique<MeshGenerator>(face);
    generator->addEntity(std::make_shared<TopoEntity>(face, "Face_1", 0));
    registerSubShapes(*generator, face, TopAbs_EDGE, {"Edge_"});
    return generator;
}

// A strip of 2 x 20 triangles between two rows of 21 points, with the
// twelve segments of the lower row on the edges with ids 2..13.
std::shared_ptr<NetgenMesh> strip()
{
    // Points are numbered from 1 in the order added. Row 0 gives points 1 to 21 at y 0 and z 0;
    // row 1 gives points 22 to 42 at y 1 and z 0.5, so point i+21 lies above point i.
    auto netgen = std::make_shared<NetgenMesh>();
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= 20; ++i)
            netgen->addPoint(i, row, 0.5 * row);
    // Segment j+1 joins points j+1 and j+2 and carries edge number j+2. For example, j = 0 joins
    // points 1 and 2 on id 2, which is Edge_1.
    for (int j = 0; j < 12; ++j)
        netgen->addSegment(j + 1, j + 2, j + 2);
    netgen->addFaceDescriptor(1, 0, 0, 0);
    // Each column makes two triangles on surface 1. For i = 1 these are (1, 2, 23) and (1, 23,
    // 22), which together fill the square between points 1, 2, 23 and 22.
    for (int i = 1; i <= 20; ++i) {
        netgen->addSurfaceElement(TRI, {i, i + 1, i + 22}, 1);
        netgen->addSurfaceElement(TRI, {i, i + 22, i + 21}, 1);
    }
    return netgen;
}

TEST(MeshCopyIn, NodesAreNetgensPointsAndElementsAreNumberedLinesFirst)
{
    const auto generator = profileGenerator();
    const auto netgen = strip();
    const auto mesh = generator->copyMeshData(netgen);

    // Each of the 2 × 21 points becomes a node that keeps Netgen's number as its id and its
    // coordinates.
    ASSERT_EQ(mesh->getNodeCount(), 42u);
    for (int i = 1; i <= 42; ++i) {
        const auto p = netgen->getPoint(i);
        EXPECT_EQ(mesh->getNode(i)->getCoordinates(), (std::vector<double>{p[0], p[1], p[2]}));
    }
    // The 12 segments plus 40 triangles give 52 elements. Ids run 1 to 52, with the lines first.
    ASSERT_EQ(mesh->getElementCount(), 52u);
    const auto elements = mesh->getElements();
    for (int id = 1; id <= 52; ++id) {
        const auto& element = elements[id - 1];
        EXPECT_EQ(element->getId(), id);
        if (id <= 12) {
            EXPECT_EQ(element->getType(), LINE);
            EXPECT_EQ(element->getEntity()->getName(), "Edge_" + std::to_string(id));
            // Line id runs from point id to id + 1. Its edge number id + 1 maps to Edge_id,
            // because the edge ids are one higher than the name numbers.
            EXPECT_EQ(element->getNodes()[1]->getId(), id + 1);
        } else {
            EXPECT_EQ(element->getType(), TRI);
            EXPECT_EQ(element->getEntity()->getName(), "Face_1");
        }
    }
    // Every registered entity is carried into the mesh, including the ones that received no
    // elements.
    EXPECT_EQ(mesh->getEntityCount(), generator->getEntities().size());
    EXPECT_EQ(mesh->getScale(), 1.0);
}

TEST(MeshCopyIn, AnElementWithoutEntityStopsTheCopy)
{
    ScopedTempFolder temp;
    LogCapture log;
    const auto generator = profileGenerator();
    auto netgen = strip();
    // Edge number 99 matches no registered id. The copy aborts with an error naming getEntityById,
    // and the key 99 appears in an Error record.
    netgen->addSegment(1, 22, 99);

    EXPECT_EQ(tavinErrorOf([&] { generator->copyMeshData(netgen); }),
              "Failed to copy mesh data. Please check the input geometry! (getEntityById returned nullptr)");
    bool keyLogged = false;
    for (const auto& record : log.records())
        keyLogged |= record.level == el::Level::Error && record.message.find("99") != std::string::npos;
    EXPECT_TRUE(keyLogged);
}

TEST(MeshCopyIn, TetrahedraTakeTheGmshCornerOrder)
{
    auto generator = registeredGenerator(box(), 7, 2);
    auto netgen = std::make_shared<NetgenMesh>();
    // Netgen's orientation: negative in the Gmsh convention.
    for (const auto& p : {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(0, 0, 1), gp_Pnt(0, 1, 0)})
        netgen->addPoint(p.X(), p.Y(), p.Z());
    netgen->addVolumeElement(TETRA, {1, 2, 3, 4}, 1);

    const auto mesh = generator->copyMeshData(netgen);
    // The only element, and the last one after any lines and triangles, is the tetrahedron. Its
    // volume number 1 is filed under Solid_1.
    const auto tetra = mesh->getElements().back();
    ASSERT_EQ(tetra->getType(), TETRA);
    std::vector<int> ids;
    for (const auto& node : tetra->getNodes())
        ids.push_back(node->getId());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(tetra->getEntity()->getName(), "Solid_1");

    // And back again for refinement, in Netgen's order.
    std::vector<int> points;
    // Converting back for refinement swaps the corners again, giving Netgen's original 1, 2, 3, 4.
    mesh->toNetgenMesh()->getVolumeElement(1, points);
    EXPECT_EQ(points, (std::vector<int>{1, 2, 3, 4}));
}

// ---- curve check ----

std::shared_ptr<TopoEntity> edgeEntity(const TopoDS_Shape& edge)
{
    // The name "Circle" is the one that appears in the logged reduction message.
    return std::make_shared<TopoEntity>(edge, "Circle", 1);
}

// A cubic B-spline over the parameter range 0..range: the nearly straight
// seam of a revolved surface (length about 14.9) when bent is small.
TopoDS_Shape bsplineEdge(double range, double bend)
{
    // One span, with multiplicity 4 at each end of 0..range, makes a single cubic segment. bend
    // lifts the two middle poles off the x axis, so bend 0 gives a straight curve.
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(5, bend, 0);
    poles(3) = gp_Pnt(10, bend, 0);
    poles(4) = gp_Pnt(14.9, 0, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = range;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(4);
    return BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(new Geom_BSplineCurve(poles, knots, multiplicities, 3))).Shape();
}

// A unit circle as a rational B-spline whose parameter runs over 0..range.
TopoDS_Shape bsplineCircle(double range)
{
    // The converted circle is a rational B-spline. Rescaling its knots to 0..range keeps the same
    // unit circle but changes the parameter range, so the parameter cannot be read as an angle.
    Handle(Geom_BSplineCurve) curve = GeomConvert::CurveToBSplineCurve(new Geom_Circle(gp_Ax2(), 1));
    TColStd_Array1OfReal knots(1, curve->NbKnots());
    curve->Knots(knots);
    BSplCLib::Reparametrize(0, range, knots);
    curve->SetKnots(knots);
    return BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(curve)).Shape();
}

// Both minH 0.1 and the size factor are checked below against the record that was passed in.
std::shared_ptr<MeshParameters> withMaxH(double maxh, double sizeFactor = 1)
{
    auto parameters = std::make_shared<MeshParameters>();
    parameters->setMaxH(maxh);
    parameters->setMinH(0.1);
    parameters->setSizeFactor(sizeFactor);
    return parameters;
}

TEST(CurveSegments, AFullCircleGetsAtLeastThreeSegments)
{
    ScopedTempFolder temp;
    LogCapture log;
    // Three segments of a unit circle need maxh of at most 2π/3 ≈ 2.0944. With maxh 5 the check
    // returns a new record with maxh 2.0944 and minH 0, and the given record keeps 5 and 0.1.
    const auto circle = edgeEntity(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(), 1)).Shape());
    const auto given = withMaxH(5);

    // The reduction message is printed on standard output, so it is captured here.
    testing::internal::CaptureStdout();
    const auto reduced = checkCurveSegments(circle, given);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_NE(reduced, given);
    EXPECT_NEAR(reduced->getMaxH(), 2.0944, 1e-9);
    EXPECT_EQ(reduced->getMinH(), 0.0);
    EXPECT_EQ(given->getMaxH(), 5.0);
    EXPECT_EQ(given->getMinH(), 0.1);
    const std::string line = "Mesh size had to be reduced for Circle(Geom_Circle) from 5 to 2.0944";
    // (the logger may echo the record on standard output after it)
    EXPECT_EQ(printed.substr(0, line.size() + 1), line + "\n");
    bool logged = false;
    for (const auto& record : log.records())
        logged |= record.level == el::Level::Info && record.message == line;
    EXPECT_TRUE(logged);
}

TEST(CurveSegments, RecordsThatAlreadyFitAreReturnedThemselves)
{
    const auto circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(), 1)).Shape();
    const auto thirdOfTurn = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(gp_Ax2(), 1), 0, 2.0944, true).Value()).Shape();
    const auto straight = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0)).Shape();
    const struct
    {
        const char* what;
        std::shared_ptr<TopoEntity> entity;
        std::shared_ptr<MeshParameters> parameters;
    } cases[] = {
        {"circle with maxh 1", edgeEntity(circle), withMaxH(1)},
        {"maxh compared without the size factor", edgeEntity(circle), withMaxH(2, 10)},
        {"arc of exactly 2.0944", edgeEntity(thirdOfTurn), withMaxH(1000)},
        {"long straight edge", edgeEntity(straight), withMaxH(1000)},
        // Its parameter range is no angle: the curve hardly turns.
        {"nearly straight B-spline over 0..754", edgeEntity(bsplineEdge(754, 0.3)), withMaxH(23.7)},
        {"face", std::make_shared<TopoEntity>(makeTestProfile(), "Face_1", 1), withMaxH(1000)},
    };
    // EXPECT_EQ compares the shared pointers, so a new record with equal values would fail.
    for (const auto& c : cases)
        EXPECT_EQ(checkCurveSegments(c.entity, c.parameters), c.parameters) << c.what;
}

TEST(CurveSegments, CurvesOtherThanCirclesAreSizedByHowFarTheyTurn)
{
    const struct
    {
        const char* what;
        TopoDS_Shape edge;
        double turning;
    } cases[] = {
        {"B-spline circle over 0..1", bsplineCircle(1), 2 * M_PI},
        {"B-spline circle over 0..600", bsplineCircle(600), 2 * M_PI},
        {"flat B-spline over 0..754", bsplineEdge(754, 0), 0},
        // The tangent turns from +0.06 to -0.06 radians or so.
        {"slightly bent B-spline over 0..754", bsplineEdge(754, 0.3), 0.12},
    };
    for (const auto& c : cases) {
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(c.edge), first, last);
        // The tolerance is 0.01 plus 1% of the expected turning.
        EXPECT_NEAR(curveTurning(curve, first, last), c.turning, 0.01 + 0.01 * c.turning) << c.what;
    }

    // However its parameter runs, a whole circle gets three segments.
    testing::internal::CaptureStdout();
    // Even with its parameter over 0..600, the circle is reduced to 2π/3, within the 0.02 allowed
    // for an approximate turning.
    const auto reduced = checkCurveSegments(edgeEntity(bsplineCircle(600)), withMaxH(5));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(reduced->getMaxH(), 2 * M_PI / 3, 0.02);
}

} // namespace
