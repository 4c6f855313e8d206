/*
 * Appends the mesh of a single edge, face or solid to a target Netgen mesh. mergeNetgenMesh
 * classifies the source geometry and works out the entity number when index is -1. fusePoints then
 * builds a source-to-target point map, hashing only target points inside the source's widened box
 * and adding unmatched source points to the target. One of the three copy functions rewrites each
 * element's point numbers through translated and appends it. An element that names a point outside
 * the source mesh throws tavin_exception.
 */
#include "mesh/netgen/NetgenMerge.h"

#include "mesh/netgen/PointHashGrid.h"
#include "tavin_exception.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

enum class SourceKind { Edge, Face, Solid };

int edgeCount(const netgen::OCCGeometry* g) { return g ? g->emap.Extent() : 0; }
int faceCount(const netgen::OCCGeometry* g) { return g ? g->fmap.Extent() : 0; }
int solidCount(const netgen::OCCGeometry* g) { return g ? g->somap.Extent() : 0; }

// A null geometry counts 0 of everything, so a null source throws. Examples: 1 edge, no face and
// no solid is Edge; a face geometry with 4 edges and 1 face is Face, because edges are not checked
// there; 1 solid is Solid whatever its faces.
SourceKind classify(const netgen::OCCGeometry* source)
{
    const int edges = edgeCount(source), faces = faceCount(source), solids = solidCount(source);
    if (edges == 1 && faces == 0 && solids == 0)
        return SourceKind::Edge;
    if (faces == 1 && solids == 0)
        return SourceKind::Face;
    if (solids == 1)
        return SourceKind::Solid;
    const std::string message =
        "Ng_MergeMesh() supports only single edge or single face or single solid as origin geometry. Passed Edges: "
        + std::to_string(edges) + ", Faces: " + std::to_string(faces) + ", Solids: " + std::to_string(solids) + ".";
    std::cout << message << std::endl;
    // An exception outside the std::exception family would end the program
    // in callers that catch std::exception; the text is kept.
    throw tavin_exception(message);
}

const netgen::OCCGeometry& requireTarget(const netgen::OCCGeometry* target)
{
    if (!target)
        throw tavin_exception("Ng_MergeMesh() cannot derive an entity number: the target mesh has no geometry");
    return *target;
}

PointHashGrid::Point toArray(const netgen::Point<3>& p)
{
    return {p(0), p(1), p(2)};
}

// The box around the source's points, widened by the tolerance: no target
// point outside it can match one of them.
struct Reach
{
    // The box starts inverted, so a source without points leaves a box that holds nothing, and no
    // target point is hashed.
    netgen::Point<3> low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};

    Reach(const netgen::Mesh& source, double tolerance)
    {
        for (int i = 1; i <= int(source.GetNP()); ++i)
            for (int k = 0; k < 3; ++k) {
                low(k) = std::min(low(k), source.Point(i)(k) - tolerance);
                high(k) = std::max(high(k), source.Point(i)(k) + tolerance);
            }
    }
    bool holds(const netgen::Point<3>& p) const
    {
        return p(0) >= low(0) && p(0) <= high(0) && p(1) >= low(1) && p(1) <= high(1) && p(2) >= low(2)
               && p(2) <= high(2);
    }
};

// Source point number -> target point number (index 0 unused). Only target
// points within reach of the source go into the grid: merging thousands of
// small entity meshes one by one into a growing main mesh must not hash the
// whole main mesh each time.
std::vector<netgen::PointIndex> fusePoints(netgen::Mesh& target, const netgen::Mesh& source, double tolerance)
{
    PointHashGrid grid(tolerance);
    const Reach reach(source, tolerance);
    for (int i = 1; i <= int(target.GetNP()); ++i)
        if (reach.holds(target.Point(i)))
            grid.insert(toArray(target.Point(i)), i);
    std::vector<netgen::PointIndex> map(int(source.GetNP()) + 1, netgen::PointIndex(0));
    for (int i = 1; i <= int(source.GetNP()); ++i) {
        const netgen::Point<3>& p = source.Point(i);
        // A result of 0 means no stored point lies within tolerance; otherwise the lowest stored
        // target number is used.
        int number = grid.findLowest(toArray(p));
        if (!number) {
            // New points take the next target numbers. For example, 3 unmatched source points
            // appended to a 10-point target map to 11, 12 and 13, and hashing them lets later
            // source points fuse with them.
            number = target.AddPoint(netgen::Point3d(p(0), p(1), p(2)), 1);
            grid.insert(toArray(p), number);
        }
        map[i] = number;
    }
    return map;
}

netgen::PointIndex translated(const std::vector<netgen::PointIndex>& map, netgen::PointIndex p)
{
    // Valid source numbers run from 1 to GetNP(); map index 0 is unused.
    if (p < 1 || p >= static_cast<int>(map.size()))
        throw tavin_exception("Ng_MergeMesh(): element refers to point " + std::to_string(int(p)) + " outside the mesh");
    return map[p];
}

void copySegments(netgen::Mesh& target, const netgen::Mesh& source, const std::vector<netgen::PointIndex>& map, int e)
{
    for (int i = 1; i <= int(source.GetNSeg()); ++i) {
        netgen::Segment segment = source.LineSegment(i);
        segment[0] = translated(map, segment[0]);
        segment[1] = translated(map, segment[1]);
        // Only a third point number of 1 or more is mapped; lower values are copied as they are.
        if (segment[2] >= 1)
            segment[2] = translated(map, segment[2]);
        // The ends carry the edge number e and the segment carries e + 1, the same convention that
        // NetgenMesh::addSegment and bisect rely on.
        segment.epgeominfo[0].edgenr = e;
        segment.epgeominfo[1].edgenr = e;
        segment.edgenr = e + 1;
        segment.si = 1;
        segment.cd2i = -1;
        target.AddSegment(segment);
    }
}

void copySurfaceElements(netgen::Mesh& target, const netgen::Mesh& source, const std::vector<netgen::PointIndex>& map,
                         int index)
{
    // With index -1 the surface number is one past the current descriptor count, for example 4 for
    // a target that holds 3 descriptors.
    target.AddFaceDescriptor(netgen::FaceDescriptor(index == -1 ? target.GetNFD() + 1 : index, 1, 0, 1));
    for (int i = 1; i <= int(source.GetNSE()); ++i) {
        netgen::Element2d element = source.SurfaceElement(i);
        for (int j = 0; j < element.GetNP(); ++j)
            element[j] = translated(map, element[j]);
        // After AddFaceDescriptor, GetNFD() is the number of the descriptor just added, so every
        // copied element points at it.
        element.SetIndex(target.GetNFD());
        target.AddSurfaceElement(element);
    }
}

void copyVolumeElements(netgen::Mesh& target, const netgen::Mesh& source, const std::vector<netgen::PointIndex>& map,
                        int domain)
{
    for (int i = 1; i <= int(source.GetNE()); ++i) {
        netgen::Element element = source.VolumeElement(i);
        for (int j = 0; j < element.GetNP(); ++j)
            element[j] = translated(map, element[j]);
        element.SetIndex(domain);
        target.AddVolumeElement(element);
    }
}

} // namespace

void mergeNetgenMesh(netgen::Mesh& target, const netgen::OCCGeometry* targetGeometry, const netgen::Mesh& source,
                     const netgen::OCCGeometry* sourceGeometry, int index)
{
    const SourceKind kind = classify(sourceGeometry);
    int number = index;
    // A face needs no target lookup. An edge absent from the target's emap gets FindIndex 0, so e
    // = -1.
    if (index == -1 && kind == SourceKind::Edge)
        number = requireTarget(targetGeometry).emap.FindIndex(sourceGeometry->emap(1)) - 1;
    else if (index == -1 && kind == SourceKind::Solid)
        number = requireTarget(targetGeometry).somap.FindIndex(sourceGeometry->somap(1));

    // sizing is never null here, because classify has already thrown for a null source.
    const netgen::OCCGeometry* sizing = targetGeometry ? targetGeometry : sourceGeometry;
    // The tolerance scales with the model: a bounding-box diameter of 200 gives 2e-4.
    const auto map = fusePoints(target, source, 1e-6 * sizing->boundingbox.Diam());
    switch (kind) {
    case SourceKind::Edge:
        copySegments(target, source, map, number);
        break;
    case SourceKind::Face:
        copySurfaceElements(target, source, map, number);
        break;
    case SourceKind::Solid:
        copyVolumeElements(target, source, map, number);
        break;
    }
}
