/*
 * Test shapes and helpers that drive the NetgenMesh wrapper the way the meshing pipeline does,
 * plus checks that measure the result. prepareMain builds the whole-shape mesh whose local-size
 * tree the entity meshes share. meshEdge and meshFace take that main mesh, and meshFace meshes
 * each edge through meshEdge, merges the edge meshes in wire order, then fills the surface.
 * inspectSurface, matchBoundary and countUnusedPoints read Netgen's 1-based points and elements,
 * comparing them against the CAD face or against the edge meshes by coordinates rounded to 1e-6.
 */
#include "NetgenMeshFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

TopoDS_Face firstFace(const TopoDS_Shape& shape, GeomAbs_SurfaceType type)
{
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        TopoDS_Face face = TopoDS::Face(explorer.Current());
        if (BRepAdaptor_Surface(face).GetType() == type)
            return face;
    }
    // A null face when the shape has no face of that surface type.
    return TopoDS_Face();
}

using Key = std::array<long long, 3>;

// Coordinates rounded to 1e-6, so that points of different meshes compare.
Key keyOf(const netgen::Point<3>& p)
{
    // Scaling by 1e6 and rounding gives integer keys, so nearby points compare equal: 1.0000004
    // and 1.0 both give 1000000.
    return {std::llround(p(0) * 1e6), std::llround(p(1) * 1e6), std::llround(p(2) * 1e6)};
}

std::pair<Key, Key> unordered(const Key& a, const Key& b)
{
    // Orders the pair, so an element edge and a segment match whichever way each runs.
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

netgen::Vec<3> elementNormal(const netgen::Mesh& mesh, const netgen::Element2d& element)
{
    netgen::Vec<3> normal(0, 0, 0);
    const netgen::Point<3>& origin = mesh.Point(element[0]);
    // Fans the polygon from corner 0 and adds half the cross products. For a planar element the
    // length is its area: a unit-square quad gives triangles (0, 1, 2) and (0, 2, 3) of 0.5 each,
    // so length 1, along the right-hand normal.
    for (int j = 1; j + 1 < element.GetNP(); ++j)
        normal += 0.5 * netgen::Cross(mesh.Point(element[j]) - origin, mesh.Point(element[j + 1]) - origin);
    return normal;
}

// The face's outward normal at the point nearest to p; zero where it is not
// defined (a sphere's pole).
gp_Vec faceNormal(const TopoDS_Face& face, const netgen::Point<3>& p)
{
    Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(BRep_Tool::Surface(face));
    // Projects p onto the surface to get its parameters, because an element centre generally lies
    // off a curved surface.
    gp_Pnt2d uv = analysis->ValueOfUV(gp_Pnt(p(0), p(1), p(2)), 1e-7);
    BRepAdaptor_Surface surface(face, Standard_False);
    BRepLProp_SLProps properties(surface, uv.X(), uv.Y(), 1, 1e-9);
    if (!properties.IsNormalDefined())
        return gp_Vec(0, 0, 0);
    gp_Vec normal(properties.Normal());
    // The surface normal ignores the face's orientation; a reversed face flips it to the face's
    // outward side.
    return face.Orientation() == TopAbs_REVERSED ? -normal : normal;
}

} // namespace

std::shared_ptr<MeshParameters> meshParameters(double maxh, double minh)
{
    auto parameters = std::make_shared<MeshParameters>();
    parameters->setMaxH(maxh);
    parameters->setMinH(minh);
    return parameters;
}

TopoDS_Face makeProfileFace()
{
    const double corners[12][2] = {{25, 15},  {-25, 15}, {-25, -15}, {-8.5, -15}, {-8.5, -3}, {-3.5, -3},
                                   {-3.5, -15}, {3.5, -15}, {3.5, -3},   {8.5, -3},   {8.5, -15}, {25, -15}};
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < 12; ++i) {
        const double* a = corners[i];
        // (i + 1) % 12 closes the outline with a segment from the last corner back to the first.
        const double* b = corners[(i + 1) % 12];
        Handle(Geom_TrimmedCurve) segment = GC_MakeSegment(gp_Pnt(a[0], a[1], 0), gp_Pnt(b[0], b[1], 0));
        wire.Add(BRepBuilderAPI_MakeEdge(segment).Edge());
    }
    return BRepBuilderAPI_MakeFace(wire.Wire(), Standard_False).Face();
}

TopoDS_Face makePlateWithHoles()
{
    BRepBuilderAPI_MakePolygon outer(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 10, 0), gp_Pnt(0, 10, 0), Standard_True);
    BRepBuilderAPI_MakeFace plate(outer.Wire(), Standard_True);
    gp_Circ circle(gp_Ax2(gp_Pnt(5, 5, 0), gp_Dir(0, 0, 1)), 2);
    TopoDS_Wire round = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
    // The outer polygon runs counterclockwise, and so does the circle about +z. Reversing the
    // circle makes it run opposite to the outer boundary.
    round.Reverse();
    plate.Add(round);
    // These corners already run clockwise, opposite to the outer boundary, so this wire is added
    // unreversed.
    BRepBuilderAPI_MakePolygon square(gp_Pnt(12, 3, 0), gp_Pnt(12, 7, 0), gp_Pnt(16, 7, 0), gp_Pnt(16, 3, 0), Standard_True);
    plate.Add(square.Wire());
    return plate.Face();
}

TopoDS_Face makeCylinderSide()
{
    return firstFace(BRepPrimAPI_MakeCylinder(5, 10).Shape(), GeomAbs_Cylinder);
}

TopoDS_Face makeSphereFace()
{
    return firstFace(BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 20).Shape(), GeomAbs_Sphere);
}

std::shared_ptr<NetgenMesh> prepareMain(const TopoDS_Shape& shape, const std::shared_ptr<MeshParameters>& parameters)
{
    auto main = std::make_shared<NetgenMesh>();
    main->prepare(makeOccGeometry(shape), parameters);
    return main;
}

std::shared_ptr<NetgenMesh> meshEdge(const TopoDS_Edge& edge, const std::shared_ptr<MeshParameters>& parameters,
                                     const std::shared_ptr<NetgenMesh>& main)
{
    auto geometry = makeOccGeometry(edge);
    auto mesh = std::make_shared<NetgenMesh>();
    mesh->prepare(geometry, parameters);
    // Done after prepare and before generateEdgeMesh, so the edge is divided with the local sizes
    // held by the main mesh.
    mesh->shareLocalH(main);
    mesh->generateEdgeMesh(geometry, *parameters);
    return mesh;
}

MeshedFace meshFace(const TopoDS_Face& face, const std::shared_ptr<MeshParameters>& parameters,
                    const std::shared_ptr<NetgenMesh>& main)
{
    MeshedFace result;
    auto geometry = makeOccGeometry(face);
    result.face = std::make_shared<NetgenMesh>();
    result.face->prepare(geometry, parameters);
    result.face->shareLocalH(main);

    // Edge "entities" carry the orientation of their first use in the face.
    TopTools_IndexedMapOfShape entities;
    // The indexed map treats an edge's forward and reversed uses as one entry, so a seam used
    // twice in a wire gets one index, and FindIndex finds it from either use.
    TopExp::MapShapes(face, TopAbs_EDGE, entities);
    TopTools_IndexedMapOfShape wires;
    TopExp::MapShapes(face, TopAbs_WIRE, wires);
    std::set<int> done;
    int count = 0;
    for (int w = 1; w <= wires.Extent(); ++w)
        for (TopExp_Explorer explorer(wires(w), TopAbs_EDGE); explorer.More(); explorer.Next()) {
            const TopoDS_Edge use = TopoDS::Edge(explorer.Current());
            // Degenerated edges, such as a sphere's poles, have no length to divide.
            if (BRep_Tool::Degenerated(use))
                continue;
            const int entity = entities.FindIndex(use);
            // Only the first use of an edge is meshed, so a seam is merged once.
            if (!done.insert(entity).second)
                continue;
            auto edgeMesh = meshEdge(TopoDS::Edge(entities(entity)), parameters, main);
            bool flipped = false;
            // The edge mesh is made along the stored entity. It is reversed once if this use
            // differs in orientation from the entity, and once more if the use is reversed.
            // flipped records whether the two turns leave it reversed: a reversed use of a forward
            // entity is turned twice, so flipped ends false.
            if (entities(entity).Orientation() != use.Orientation()) {
                edgeMesh->reverseSegments();
                flipped = true;
            }
            if (use.Orientation() == TopAbs_REVERSED) {
                edgeMesh->reverseSegments();
                flipped = !flipped;
            }
            result.face->Ng_MergeMesh(edgeMesh, count++);
            result.face->restrictLocalHFrom(edgeMesh);
            // Turned back before it is kept, so result.edges holds each mesh in its generated
            // direction.
            if (flipped)
                edgeMesh->reverseSegments();
            result.edges.push_back(edgeMesh);
        }
    result.face->calcSurfacesOfNode();
    result.face->generateSurfaceMesh(geometry, *parameters);
    return result;
}

SurfaceReport inspectSurface(const netgen::Mesh& mesh, const TopoDS_Face& face)
{
    SurfaceReport report;
    std::map<std::pair<int, int>, int> directedUses;
    std::map<std::pair<int, int>, int> uses;
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        (element.GetNP() == 4 ? report.quads : report.triangles)++;
        const netgen::Vec<3> normal = elementNormal(mesh, element);
        // The normal's length is the element's area, with quads fanned into two triangles.
        report.area += normal.Length();
        netgen::Point<3> centre(0, 0, 0);
        for (int j = 0; j < element.GetNP(); ++j)
            centre = centre + (1.0 / element.GetNP()) * netgen::Vec<3>(mesh.Point(element[j]));
        const gp_Vec reference = faceNormal(face, centre);
        const double along = normal(0) * reference.X() + normal(1) * reference.Y() + normal(2) * reference.Z();
        // A near-zero area counts as inverted, and so does a normal against a defined face normal.
        // Where the face normal is zero, as at a sphere's pole, only the area test applies.
        if (normal.Length() < 1e-12 || (reference.Magnitude() > 0 && along <= 0))
            ++report.inverted;
        for (int j = 0; j < element.GetNP(); ++j) {
            int a = element[j], b = element[(j + 1) % element.GetNP()];
            // Neighbours in a consistently turned, conforming mesh run a shared edge in opposite
            // directions. Two elements both running 3→7 give a directed count of 2, and any edge
            // in more than two elements gives an undirected count above 2.
            ++directedUses[{a, b}];
            ++uses[std::minmax(a, b)];
        }
    }
    for (const auto& [edge, count] : directedUses)
        if (count > 1)
            ++report.nonConforming;
    for (const auto& [edge, count] : uses)
        if (count > 2)
            ++report.nonConforming;
    return report;
}

double faceArea(const TopoDS_Face& face)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(face, properties);
    return properties.Mass();
}

BoundaryMatch matchBoundary(const netgen::Mesh& mesh, const std::vector<std::shared_ptr<NetgenMesh>>& edges)
{
    // Points are compared by rounded coordinates, because each edge mesh numbers its points on its
    // own.
    std::set<Key> points;
    for (int i = 1; i <= int(mesh.GetNP()); ++i)
        points.insert(keyOf(mesh.Point(i)));
    std::map<std::pair<Key, Key>, int> elementEdges;
    for (int i = 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        for (int j = 0; j < element.GetNP(); ++j)
            ++elementEdges[unordered(keyOf(mesh.Point(element[j])), keyOf(mesh.Point(element[(j + 1) % element.GetNP()])))];
    }
    BoundaryMatch match;
    std::set<std::pair<Key, Key>> segments;
    for (const auto& edge : edges) {
        const netgen::Mesh& edgeMesh = *edge->mesh;
        for (int i = 1; i <= int(edgeMesh.GetNP()); ++i)
            match.edgePointsMissing += points.count(keyOf(edgeMesh.Point(i))) ? 0 : 1;
        for (int i = 1; i <= int(edgeMesh.GetNSeg()); ++i) {
            const netgen::Segment& segment = edgeMesh.LineSegment(i);
            const auto key = unordered(keyOf(edgeMesh.Point(segment[0])), keyOf(edgeMesh.Point(segment[1])));
            segments.insert(key);
            match.segmentsNotElementEdges += elementEdges.count(key) ? 0 : 1;
        }
    }
    for (const auto& [key, count] : elementEdges)
        if (count == 1 && !segments.count(key))
            ++match.openEdgesNotSegments;
    return match;
}

int countUnusedPoints(const netgen::Mesh& mesh)
{
    // Netgen point indices start at 1, so slot 0 stays unused and the final count skips it.
    std::vector<bool> used(mesh.GetNP() + 1, false);
    for (int i = 1; i <= int(mesh.GetNSE()); ++i)
        for (int j = 0; j < mesh.SurfaceElement(i).GetNP(); ++j)
            used[mesh.SurfaceElement(i)[j]] = true;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i)
        used[mesh.LineSegment(i)[0]] = used[mesh.LineSegment(i)[1]] = true;
    for (int i = 1; i <= int(mesh.GetNE()); ++i)
        for (int j = 0; j < mesh.VolumeElement(i).GetNP(); ++j)
            used[mesh.VolumeElement(i)[j]] = true;
    return static_cast<int>(std::count(used.begin() + 1, used.end(), false));
}
