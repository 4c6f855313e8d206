// Surface meshing of faces from the system's own edge meshes.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"
#include "tavin_exception.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <set>

namespace {

struct FaceCase
{
    const char* name;
    TopoDS_Face face;
    double maxh;
    bool hasSeam;
};

// Segments whose two points are also joined by a segment running the other way.
int segmentsWithAReversedTwin(const netgen::Mesh& mesh)
{
    std::set<std::pair<int, int>> directed;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i)
        directed.insert({mesh.LineSegment(i)[0], mesh.LineSegment(i)[1]});
    int twins = 0;
    for (const auto& [a, b] : directed)
        twins += directed.count({b, a}) ? 1 : 0;
    return twins;
}

// Largest distance between a segment end and the face's surface evaluated at
// the end's (u, v).
double largestUvMismatch(const netgen::Mesh& mesh, const TopoDS_Face& face)
{
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double largest = 0;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        for (int j = 0; j < 2; ++j) {
            const gp_Pnt onSurface = surface->Value(segment.epgeominfo[j].u, segment.epgeominfo[j].v);
            const netgen::Point<3>& p = mesh.Point(segment[j]);
            largest = std::max(largest, onSurface.Distance(gp_Pnt(p(0), p(1), p(2))));
        }
    }
    return largest;
}

// A sliver triangle whose vertices have the wide tolerance (0.25) that CAD
// files in metres with coarse tolerances bring: near its sharp corner the
// segments of each long edge lie within tolerance of the other long edge,
// running the other way along it.
TopoDS_Face makeSliverWithWideVertexTolerances()
{
    const TopoDS_Face face =
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(0, 0.6, 0), true).Wire())
            .Face();
    BRep_Builder builder;
    for (TopExp_Explorer vertices(face, TopAbs_VERTEX); vertices.More(); vertices.Next())
        builder.UpdateVertex(TopoDS::Vertex(vertices.Current()), 0.25);
    return face;
}

} // namespace

TEST(NetgenMeshSurface, FacesMeshFromTheirOwnEdgeMeshes)
{
    ScopedTempFolder temp;
    for (const FaceCase& c : {FaceCase{"plane with holes", makePlateWithHoles(), 1.5, false},
                              FaceCase{"cylinder side", makeCylinderSide(), 1.5, true},
                              FaceCase{"sphere", makeSphereFace(), 3.0, true},
                              FaceCase{"edges within vertex tolerance of each other",
                                       makeSliverWithWideVertexTolerances(), 0.2, false}}) {
        SCOPED_TRACE(c.name);
        auto parameters = meshParameters(c.maxh, 0.1);
        MeshedFace meshed = meshFace(c.face, parameters, prepareMain(c.face, parameters));
        const netgen::Mesh& mesh = *meshed.face->mesh;

        const SurfaceReport report = inspectSurface(mesh, c.face);
        EXPECT_GT(report.triangles, 50);
        EXPECT_NEAR(report.area, faceArea(c.face), 0.01 * faceArea(c.face));
        EXPECT_EQ(report.inverted, 0);
        EXPECT_EQ(report.nonConforming, 0);

        const BoundaryMatch boundary = matchBoundary(mesh, meshed.edges);
        EXPECT_EQ(boundary.edgePointsMissing, 0);
        EXPECT_EQ(boundary.segmentsNotElementEdges, 0);
        EXPECT_EQ(boundary.openEdgesNotSegments, 0);

        // What the packaged Netgen needed: (u, v) on every segment end and the
        // seam's second side.
        EXPECT_LT(largestUvMismatch(mesh, c.face), 1e-6);
        EXPECT_EQ(segmentsWithAReversedTwin(mesh) > 0, c.hasSeam);
    }
}

TEST(NetgenMeshSurface, OpenBoundaryFailsAsNetgenException)
{
    ScopedTempFolder temp;
    const TopoDS_Face face =
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 2, 0), gp_Pnt(0, 2, 0), true).Wire())
            .Face();
    auto parameters = meshParameters(2, 0);
    auto main = prepareMain(face, parameters);
    auto geometry = makeOccGeometry(face);
    auto mesh = std::make_shared<NetgenMesh>();
    mesh->prepare(geometry, parameters);
    mesh->shareLocalH(main);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    // One edge of four: an open front, which Netgen's advancing front may
    // extend without end, is refused before Netgen runs.
    mesh->Ng_MergeMesh(meshEdge(TopoDS::Edge(edges(1)), parameters, main), 0);

    try {
        mesh->generateSurfaceMesh(geometry, *parameters);
        FAIL() << "no exception";
    } catch (const tavin_exception& error) {
        EXPECT_EQ(std::string(error.what()), "Netgen Exception: the boundary of face 1 is not closed (2 open segment ends)");
    }
    EXPECT_EQ(mesh->mesh->GetNSE(), 0);
}
