// Edge division and one-dimensional meshing.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"
#include "tavin_exception.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight edge from a to b.
TopoDS_Edge lineEdge(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

TopoDS_Edge quarterArc()
{
    // Radius 10 around the origin, from (10, 0, 0) to (0, 10, 0).
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(10, 0, 0), gp_Pnt(10 * std::sqrt(0.5), 10 * std::sqrt(0.5), 0),
                                                       gp_Pnt(0, 10, 0));
    return BRepBuilderAPI_MakeEdge(arc).Edge();
}

TopoDS_Edge circleEdge(double radius)
{
    // A full circle of the given radius around the origin in z = 0. It is a closed edge whose
    // start and end coincide.
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius)).Edge();
}

// A NetgenMesh prepared on the edge alone, so that its local size is the
// edge's own.
std::shared_ptr<NetgenMesh> preparedOn(const TopoDS_Shape& shape, double maxh)
{
    return prepareMain(shape, meshParameters(maxh, 0));
}

// Converts a Netgen point to an OCC point so that OCC distances can be used.
gp_Pnt occ(const netgen::MeshPoint& p)
{
    return gp_Pnt(p(0), p(1), p(2));
}

// Holds divideEdge's result. points has only the interior division points, while parameters has
// the normalised parameters of all division points including both ends, so it is two entries
// longer.
struct Division
{
    std::vector<netgen::MeshPoint> points;
    std::vector<double> parameters;
};

Division divide(const NetgenMesh& mesh, const TopoDS_Edge& edge)
{
    Division division;
    mesh.divideEdge(edge, division.points, division.parameters);
    return division;
}

// The parameters must start at exactly 0, end at exactly 1 and strictly increase. With fewer than
// two entries the ASSERT stops this helper.
void expectIncreasingFromZeroToOne(const std::vector<double>& parameters)
{
    ASSERT_GE(parameters.size(), 2u);
    EXPECT_EQ(parameters.front(), 0.0);
    EXPECT_EQ(parameters.back(), 1.0);
    for (std::size_t i = 1; i < parameters.size(); ++i)
        EXPECT_LT(parameters[i - 1], parameters[i]);
}

} // namespace

TEST(NetgenMeshEdgeDivision, LineIsDividedEvenlyByTheMaximumSize)
{
    ScopedTempFolder temp;
    const TopoDS_Edge edge = lineEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    // A 10-long line with maxh 1 gives ten segments, so there are eleven parameters and nine
    // interior points.
    const Division division = divide(*preparedOn(edge, 1.0), edge);

    ASSERT_EQ(division.parameters.size(), 11u);
    ASSERT_EQ(division.points.size(), 9u);
    expectIncreasingFromZeroToOne(division.parameters);
    for (std::size_t k = 1; k < 10; ++k) {
        // Parameter k is k / 10 within 1e-4. Interior point k - 1 pairs with parameter k, and on
        // this line from x = 0 to x = 10 its x is ten times that parameter.
        EXPECT_NEAR(division.parameters[k], k / 10.0, 1e-4);
        EXPECT_NEAR(division.points[k - 1](0), 10.0 * division.parameters[k], 1e-9);
        EXPECT_EQ(division.points[k - 1](1), 0.0);
    }
}

TEST(NetgenMeshEdgeDivision, ArcPointsLieOnTheCircleAtTheirParameters)
{
    ScopedTempFolder temp;
    const TopoDS_Edge edge = quarterArc();
    const Division division = divide(*preparedOn(edge, 1.0), edge);

    // Length 5 pi, size 1 (the curvature allows 10 / 2): 16 segments.
    ASSERT_EQ(division.parameters.size(), 17u);
    expectIncreasingFromZeroToOne(division.parameters);
    double s0 = 0, s1 = 0;
    // The curve's own parameter range is s0..s1. A normalised parameter t maps to s0 + t * (s1 -
    // s0).
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, s0, s1);
    // Only interior parameters are checked, because the two ends have no entry in points.
    for (std::size_t k = 1; k + 1 < division.parameters.size(); ++k) {
        const gp_Pnt p = occ(division.points[k - 1]);
        // Each interior point lies on the radius-10 circle and at the curve position of its
        // parameter.
        EXPECT_NEAR(std::hypot(p.X(), p.Y()), 10.0, 1e-9);
        EXPECT_LT(p.Distance(curve->Value(s0 + division.parameters[k] * (s1 - s0))), 1e-9);
    }
}

TEST(NetgenMeshEdgeDivision, SizeLargerThanTheEdgeGivesOneSegment)
{
    // A mesh without a local-size tree answers Netgen's global size (1e10).
    NetgenMesh unprepared;
    // A 1-long line with no local-size tree gives one segment: no interior point, and the
    // parameters are just 0 and 1.
    const Division division = divide(unprepared, lineEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)));
    EXPECT_TRUE(division.points.empty());
    EXPECT_EQ(division.parameters, (std::vector<double>{0.0, 1.0}));
}

TEST(NetgenMeshEdgeMesh, ClosedCircleFusesItsStartAndEnd)
{
    ScopedTempFolder temp;
    const TopoDS_Edge edge = circleEdge(5);
    auto geometry = makeOccGeometry(edge);
    NetgenMesh mesh;
    // The mesh is prepared with the same parameters that generateEdgeMesh then uses to divide the
    // circle.
    mesh.prepare(geometry, meshParameters(2, 0));
    mesh.generateEdgeMesh(geometry, *meshParameters(2, 0));

    const int segments = mesh.getSegmentCount();
    // The circumference is 10 pi, about 31.4. Divided by maxh 2 that gives 15.7, which rounds to
    // 16.
    EXPECT_EQ(segments, 16); // 10 pi / 2, rounded
    // Start and end fuse, so there are as many points as segments (16, not 17).
    EXPECT_EQ(mesh.getPointCount(), segments);
    // The last segment ends where the first begins, and each segment starts where the one before
    // ended, so the segments form one closed chain.
    EXPECT_EQ(mesh.getSegment(1)[0], mesh.getSegment(segments)[1]);
    for (int i = 2; i <= segments; ++i)
        EXPECT_EQ(mesh.getSegment(i)[0], mesh.getSegment(i - 1)[1]);
}

TEST(NetgenMeshEdgeMesh, SegmentsCarryTheEdgeNumbersAndParametersOfTheirEdge)
{
    ScopedTempFolder temp;
    // The box has 12 edges, numbered 1 to 12 in the geometry's edge map.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(3, 4, 5).Shape();
    auto geometry = makeOccGeometry(box);
    NetgenMesh mesh;
    mesh.prepare(geometry, meshParameters(1.5, 0));
    mesh.generateEdgeMesh(geometry, *meshParameters(1.5, 0));

    // Thirteen entries, so that edge numbers 1 to 12 index the counts directly.
    std::vector<int> perEdge(13, 0);
    for (int i = 1; i <= mesh.getSegmentCount(); ++i) {
        const netgen::Segment& segment = mesh.mesh->LineSegment(i);
        const int g = segment.epgeominfo[0].edgenr;
        ASSERT_GE(g, 1);
        ASSERT_LE(g, 12);
        ++perEdge[g];
        // Both ends carry the same edge number g, the segment's own edgenr is g + 1, and si is 1.
        EXPECT_EQ(segment.epgeominfo[1].edgenr, g);
        EXPECT_EQ(segment.edgenr, g + 1);
        EXPECT_EQ(segment.si, 1);
        // (cd2i is written too, but the packaged Netgen's Segment copy does
        // not carry it, so it cannot be read back.)
        // Each segment's parameters locate its ends on its edge.
        const TopoDS_Edge edge = TopoDS::Edge(geometry->emap(g));
        double s0 = 0, s1 = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, s0, s1);
        for (int j = 0; j < 2; ++j) {
            // Each end's dist is its normalised parameter on the edge's curve; the point at that
            // parameter must be the segment's mesh point.
            const gp_Pnt expected = curve->Value(s0 + segment.epgeominfo[j].dist * (s1 - s0));
            EXPECT_LT(expected.Distance(occ(mesh.mesh->Point(segment[j]))), 1e-9);
        }
    }
    // The 8 corners are shared by the edges, interior points are not.
    int interior = 0;
    for (int g = 1; g <= 12; ++g) {
        EXPECT_GE(perEdge[g], 2) << "edge " << g;
        // An edge of n segments has n - 1 interior points; for example, three segments give two.
        // Adding the 8 shared corners gives the mesh's point count.
        interior += perEdge[g] - 1;
    }
    EXPECT_EQ(mesh.getPointCount(), 8 + interior);
}

TEST(NetgenMeshEdgeMesh, ReversedEdgeRunsFromItsLastVertexToItsFirst)
{
    ScopedTempFolder temp;
    const TopoDS_Edge forward = lineEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0));
    // The same line, from x = 0 to x = 4, with its orientation reversed.
    const TopoDS_Edge reversed = TopoDS::Edge(forward.Reversed());
    auto geometry = makeOccGeometry(reversed);
    NetgenMesh mesh;
    mesh.prepare(geometry, meshParameters(1, 0));
    mesh.generateEdgeMesh(geometry, *meshParameters(1, 0));

    // Length 4 with maxh 1 gives 4 segments.
    ASSERT_EQ(mesh.getSegmentCount(), 4);
    for (int i = 1; i <= 4; ++i) {
        const auto [a, b] = mesh.getSegment(i);
        // Each segment runs towards smaller x, and its first end has the larger parameter, so the
        // segments follow the reversed orientation.
        EXPECT_GT(mesh.getPoint(a)[0], mesh.getPoint(b)[0]);
        const netgen::Segment& segment = mesh.mesh->LineSegment(i);
        EXPECT_GT(segment.epgeominfo[0].dist, segment.epgeominfo[1].dist);
    }
}

TEST(NetgenMeshEdgeMesh, ClosedEdgeShorterThanTheToleranceIsIgnored)
{
    ScopedTempFolder temp;
    // A tiny circle beside a long line: shorter than 1e-6 of the diameter.
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, lineEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)));
    // The circle's length is 2 pi * 1e-8, about 6.3e-8. That is below 1e-6 of the compound's
    // roughly 100-long diameter, which is about 1e-4.
    builder.Add(compound, circleEdge(1e-8));
    auto geometry = makeOccGeometry(compound);
    NetgenMesh mesh; // not prepared: Netgen's curvature sizing fails on such a circle

    // Netgen prints the notice to standard output, which is captured here so it can be searched.
    testing::internal::CaptureStdout();
    mesh.generateEdgeMesh(geometry, *meshParameters(50, 0));
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_NE(printed.find("ignoring edge 2. closed edge with length < "), std::string::npos) << printed;
    // Every remaining segment belongs to edge 1, the line. The circle, edge 2, got no segments.
    for (int i = 1; i <= mesh.getSegmentCount(); ++i)
        EXPECT_EQ(mesh.getSegmentEdgeIndex(i), 1);
}

TEST(NetgenMeshEdgeMesh, GeometryWithoutEdgesThrows)
{
    ScopedTempFolder temp;
    // A lone vertex gives a geometry with no edges.
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex();
    auto geometry = makeOccGeometry(vertex);
    NetgenMesh mesh;
    try {
        // With no edge there are no points or segments to produce, and generateEdgeMesh throws the
        // message checked below.
        mesh.generateEdgeMesh(geometry, MeshParameters());
        FAIL() << "no exception";
    } catch (const tavin_exception& error) {
        EXPECT_STREQ(error.what(), "No points or segments in 1D mesh");
    }
}
