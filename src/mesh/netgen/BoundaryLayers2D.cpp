/*
 * Grows two-dimensional boundary layers on one planar face of a Netgen surface mesh. The face's
 * triangles are read, and their boundary segments are gathered as loops in the face's plane
 * coordinates, with the face on the left. The stack heights are then fitted to those loops. The
 * top of the stack becomes the boundary of a separate mesh, which is meshed with the face mesh's
 * own local-size tree before the face mesh changes, so a meshing failure leaves that mesh as it
 * was. Only then are the layer points and quadrilaterals added, the inner triangles copied over,
 * and the old triangles deleted.
 */
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "mesh/netgen/BoundaryLayers2D.h"

#include "mesh/netgen/BoundaryLayerFit.h"
#include "mesh/netgen/NetgenLocalH.h"
#include "mesh/netgen/SurfaceMesher.h"
#include "tavin_exception.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <map>
#include <set>
#include <numeric>
#include <string>

namespace {

// Every failure carries the "Netgen Exception: " prefix that the header promises to callers.
[[noreturn]] void fail(const std::string& text)
{
    throw tavin_exception("Netgen Exception: " + text);
}

// Plane coordinates of the face, turned so that the face's triangles run
// counter-clockwise.
struct PlaneFrame
{
    gp_Pnt origin;
    gp_Vec x, y;

    // x and y are unit directions of the plane, so the dot products give in-plane coordinates; a
    // point off the plane loses its normal component.
    Point2 to2d(const netgen::Point<3>& p) const
    {
        const gp_Vec d(origin, gp_Pnt(p(0), p(1), p(2)));
        return {d.Dot(x), d.Dot(y)};
    }
    netgen::Point<3> to3d(const Point2& q) const
    {
        const gp_Pnt p = origin.Translated(q[0] * x + q[1] * y);
        return netgen::Point<3>(p.X(), p.Y(), p.Z());
    }
};

// Surface elements are numbered from 1; an element is on the face when its index is the face
// descriptor `domain` and it is not marked deleted.
std::vector<int> elementsOf(const netgen::Mesh& mesh, int domain)
{
    std::vector<int> elements;
    for (int i = 1; i <= int(mesh.GetNSE()); ++i)
        if (mesh.SurfaceElement(i).GetIndex() == domain && !mesh.SurfaceElement(i).IsDeleted())
            elements.push_back(i);
    return elements;
}

// Adds up each element's normal, taken from its first three corners, against the plane normal z; a
// negative sum means the triangles run clockwise in (x, y), so y is reversed. For example, if
// every normal points along -z, the frame becomes (x, -y) and the triangles turn counter-clockwise
// in 2D.
PlaneFrame frameOf(const TopoDS_Face& face, const netgen::Mesh& mesh, const std::vector<int>& elements)
{
    BRepAdaptor_Surface surface(face, Standard_False);
    // A curved face is refused before anything in the mesh changes.
    if (surface.GetType() != GeomAbs_Plane)
        fail("two-dimensional boundary layers need a planar face");
    const gp_Pln plane = surface.Plane();
    PlaneFrame frame{plane.Location(), gp_Vec(plane.XAxis().Direction()), gp_Vec(plane.YAxis().Direction())};
    const gp_Vec z(plane.Axis().Direction());
    double orientation = 0;
    for (int i : elements) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        const netgen::Vec<3> normal = netgen::Cross(mesh.Point(element[1]) - mesh.Point(element[0]),
                                                    mesh.Point(element[2]) - mesh.Point(element[0]));
        orientation += normal(0) * z.X() + normal(1) * z.Y() + normal(2) * z.Z();
    }
    if (orientation < 0)
        frame.y.Reverse();
    return frame;
}

// The face's boundary segments as loops with the face on their left, and for
// each loop edge whether its mesh segment runs the same way.
struct BoundaryOfFace
{
    LayerBoundary loops;
    std::vector<int> meshPoint;
    std::vector<bool> segmentRunsAlong;
};

BoundaryOfFace boundaryOf(const netgen::Mesh& mesh, const std::vector<int>& elements, const PlaneFrame& frame)
{
    // Counts directed element edges. An interior edge appears in both directions, once from each
    // triangle, while a boundary edge appears only in the direction its one triangle runs it.
    std::map<std::pair<int, int>, int> elementEdges;
    for (int i : elements) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        for (int j = 0; j < element.GetNP(); ++j)
            ++elementEdges[{element[j], element[(j + 1) % element.GetNP()]}];
    }
    BoundaryOfFace result;
    std::map<int, int> local;
    // Boundary-local numbers start at 0 and are given in order of first appearance, so
    // meshPoint[i] and loops.points[i] always describe the same point.
    auto localOf = [&](int p) {
        auto [entry, added] = local.emplace(p, static_cast<int>(result.meshPoint.size()));
        if (added) {
            result.meshPoint.push_back(p);
            result.loops.points.push_back(frame.to2d(mesh.Point(p)));
        }
        return entry->second;
    };
    std::set<std::pair<int, int>> seen;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const int p = mesh.LineSegment(i)[0], q = mesh.LineSegment(i)[1];
        // A segment repeated in either direction is taken only once.
        if (!seen.insert(std::minmax(p, q)).second)
            continue;
        // A boundary edge runs counter-clockwise in the one triangle it bounds.
        const bool along = elementEdges.count({p, q}) > 0;
        // A segment found in neither direction lies on another face and is skipped.
        if (!along && !elementEdges.count({q, p}))
            continue;
        // The loop edge always follows the triangle's direction, while segmentRunsAlong records
        // whether the mesh segment ran that way too.
        const int a = localOf(along ? p : q), b = localOf(along ? q : p);
        result.loops.edges.push_back({a, b});
        result.segmentRunsAlong.push_back(along);
    }
    return result;
}

// heights[k] is the top of layer k. For example, thicknesses {0.1, 0.2} give {0, 0.1, 0.3}, and
// back() is the whole stack.
std::vector<double> cumulative(const std::vector<double>& thicknesses)
{
    std::vector<double> heights(thicknesses.size() + 1, 0.0);
    std::partial_sum(thicknesses.begin(), thicknesses.end(), heights.begin() + 1);
    return heights;
}

int addPoint(netgen::Mesh& mesh, const netgen::Point<3>& p)
{
    return mesh.AddPoint(netgen::Point3d(p(0), p(1), p(2)), 1);
}

// Mesh point numbers of every boundary point's layers: [i][0] is the
// boundary point itself, [i][k] the top of layer k.
std::vector<std::vector<int>> addLayerPoints(netgen::Mesh& mesh, const BoundaryOfFace& boundary, const LayerFit& fit,
                                             const std::vector<double>& heights, const PlaneFrame& frame)
{
    // Each row has heights.size() entries. With heights {0, 0.1, 0.3}, layers[i] is {boundary
    // point, new point at 0.1, new point at 0.3}.
    std::vector<std::vector<int>> layers(boundary.meshPoint.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i].push_back(boundary.meshPoint[i]);
        for (std::size_t k = 1; k < heights.size(); ++k)
            layers[i].push_back(addPoint(mesh, frame.to3d(layerPoint(boundary.loops, fit, int(i), heights[k]))));
    }
    return layers;
}

// Each quad runs a to b at the lower level and back from b to a at the upper level, so it turns
// the same way as the loop edge: counter-clockwise in the frame, like the original triangles. The
// result is edges times layers quadrilaterals.
void addQuadrilaterals(netgen::Mesh& mesh, const LayerBoundary& loops, const std::vector<std::vector<int>>& layers, int domain)
{
    for (const auto& [a, b] : loops.edges)
        for (std::size_t k = 1; k < layers[a].size(); ++k) {
            netgen::Element2d quad(4);
            quad[0] = layers[a][k - 1];
            quad[1] = layers[b][k - 1];
            quad[2] = layers[b][k];
            quad[3] = layers[a][k];
            quad.SetIndex(domain);
            mesh.AddSurfaceElement(quad);
        }
}

netgen::EdgePointGeomInfo onFace(ShapeAnalysis_Surface& surface, const netgen::Point<3>& p)
{
    // Gives the (u, v) parameters that Netgen's edge points carry on the face's underlying
    // surface.
    const gp_Pnt2d uv = surface.ValueOfUV(gp_Pnt(p(0), p(1), p(2)), 1e-9);
    netgen::EdgePointGeomInfo info;
    info.u = uv.X();
    info.v = uv.Y();
    return info;
}

// A mesh holding only the innermost layer's loops, as boundary segments that
// run like the face's own, sharing the face mesh's local-size tree.
std::shared_ptr<netgen::Mesh> innerBoundaryMesh(const std::shared_ptr<netgen::Mesh>& mesh, const BoundaryOfFace& boundary,
                                                const std::vector<netgen::Point<3>>& tops, const TopoDS_Face& face,
                                                int faceNumber)
{
    auto inner = makeNetgenMeshObject();
    inner->SetGeometry(mesh->GetGeometry());
    useLocalSizeTree(inner, shareLocalSizeTree(mesh));
    inner->AddFaceDescriptor(netgen::FaceDescriptor(faceNumber, 1, 0, 1));
    ShapeAnalysis_Surface surface(BRep_Tool::Surface(face));
    // The tops are added in boundary-local order, so local point a is inner point a + 1.
    for (const netgen::Point<3>& top : tops)
        addPoint(*inner, top);
    for (std::size_t e = 0; e < boundary.loops.edges.size(); ++e) {
        auto [a, b] = boundary.loops.edges[e];
        // Restores the direction of the face mesh's own segment, so the inner boundary runs like
        // the face's.
        if (!boundary.segmentRunsAlong[e])
            std::swap(a, b);
        netgen::Segment segment;
        segment[0] = a + 1;
        segment[1] = b + 1;
        segment.si = faceNumber;
        segment.edgenr = 1;
        segment.epgeominfo[0] = onFace(surface, inner->Point(a + 1));
        segment.epgeominfo[1] = onFace(surface, inner->Point(b + 1));
        inner->AddSegment(segment);
    }
    return inner;
}

// Copies the triangles of the inner mesh into the face mesh: its first
// points are the innermost layer points, the others are added.
void copyInnerTriangles(netgen::Mesh& mesh, const netgen::Mesh& inner, const std::vector<std::vector<int>>& layers,
                        int domain, const PlaneFrame& frame)
{
    // Index 0 is unused because points are numbered from 1. Inner points 1..layers.size() are the
    // tops, which already exist as layers[t - 1].back(); the later points were added by the mesher
    // and are copied as new points.
    std::vector<int> target(inner.GetNP() + 1, 0);
    for (int t = 1; t <= int(inner.GetNP()); ++t)
        target[t] = t <= int(layers.size()) ? layers[t - 1].back() : addPoint(mesh, inner.Point(t));
    for (int i = 1; i <= int(inner.GetNSE()); ++i) {
        netgen::Element2d element = inner.SurfaceElement(i);
        for (int j = 0; j < element.GetNP(); ++j)
            element[j] = target[element[j]];
        element.SetIndex(domain);
        const Point2 a = frame.to2d(mesh.Point(element[0])), b = frame.to2d(mesh.Point(element[1])),
                     c = frame.to2d(mesh.Point(element[2]));
        // The cross product of the first three corners in frame coordinates is negative for a
        // clockwise element, which is inverted so all copied triangles turn counter-clockwise.
        if ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) < 0)
            element.Invert();
        mesh.AddSurfaceElement(element);
    }
}

void logLayers(const std::vector<double>& thicknesses, double total, std::size_t points, const LayerFit& fit)
{
    (*netgen::mycout) << "Boundary layers: " << thicknesses.size() << " layers, total thickness " << total << ", on "
                      << points << " boundary points" << std::endl;
    // fit.thinnest is a share of the stack, so it is scaled by the total for the log.
    if (fit.shrunk)
        (*netgen::mycout) << "Boundary layers shrunk to fit the face at " << fit.shrunk << " of " << points
                          << " boundary points (thinnest stack " << fit.thinnest * total << " instead of " << total << ")"
                          << std::endl;
}

} // namespace

void growBoundaryLayers2D(const std::shared_ptr<netgen::Mesh>& mesh, netgen::OCCGeometry& geometry, int domain,
                          const std::vector<double>& thicknesses)
{
    // !(thickness > 0) rejects zero, negative and NaN values; an empty list then returns without
    // touching the mesh.
    for (double thickness : thicknesses)
        if (!(thickness > 0))
            fail("boundary layer thicknesses must be positive");
    if (thicknesses.empty())
        return;
    if (domain < 1 || domain > mesh->GetNFD())
        fail("no face descriptor " + std::to_string(domain) + " for boundary layers");
    const int faceNumber = mesh->GetFaceDescriptor(domain).SurfNr();
    // SurfNr is used as a 1-based index into geometry.fmap.
    if (faceNumber < 1 || faceNumber > geometry.fmap.Extent())
        fail("face descriptor " + std::to_string(domain) + " names no face of the geometry");
    const TopoDS_Face face = TopoDS::Face(geometry.fmap(faceNumber));
    const std::vector<int> oldElements = elementsOf(*mesh, domain);
    if (oldElements.empty())
        fail("boundary layers need a meshed face");

    const PlaneFrame frame = frameOf(face, *mesh, oldElements);
    const BoundaryOfFace boundary = boundaryOf(*mesh, oldElements, frame);
    const std::vector<double> heights = cumulative(thicknesses);
    const LayerFit fit = fitBoundaryLayers(boundary.loops, heights.back());
    logLayers(thicknesses, heights.back(), boundary.meshPoint.size(), fit);

    // The rest of the face is meshed first: a failure leaves the mesh as it was.
    std::vector<netgen::Point<3>> tops;
    for (std::size_t i = 0; i < boundary.meshPoint.size(); ++i)
        tops.push_back(frame.to3d(layerPoint(boundary.loops, fit, int(i), heights.back())));
    auto inner = innerBoundaryMesh(mesh, boundary, tops, face, faceNumber);
    try {
        // face_maxh is indexed from 0, hence faceNumber - 1.
        meshFace(*inner, geometry, faceNumber, 1, geometry.face_maxh[faceNumber - 1]);
    } catch (const std::exception& error) {
        fail(std::string("the face inside the boundary layers could not be meshed: ") + error.what());
    }
    // Nothing is added to the face mesh until the inner mesh has been meshed successfully.
    const auto layers = addLayerPoints(*mesh, boundary, fit, heights, frame);
    addQuadrilaterals(*mesh, boundary.loops, layers, domain);
    copyInnerTriangles(*mesh, *inner, layers, domain, frame);
    // The old triangles are deleted only after all additions, which are appended, so oldElements
    // still names them; Compress then drops them and renumbers.
    for (int i : oldElements)
        mesh->DeleteSurfaceElement(i);
    mesh->Compress();
    mesh->CalcSurfacesOfNode();
}
