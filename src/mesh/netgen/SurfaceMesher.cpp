#include "mesh/netgen/SurfaceMesher.h"

#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <TopoDS.hxx>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

netgen::PointGeomInfo geomInfo(const netgen::EdgePointGeomInfo& end, int faceNumber)
{
    netgen::PointGeomInfo info;
    info.trignum = faceNumber;
    info.u = end.u;
    info.v = end.v;
    return info;
}

netgen::Point3d point3d(const netgen::Mesh& mesh, netgen::PointIndex p)
{
    const netgen::Point<3>& q = mesh.Point(p);
    return netgen::Point3d(q(0), q(1), q(2));
}

// Plane space: one mesher point per mesh point, so both sides of a seam meet
// in the same points.
void addBoundaryByPoint(netgen::Meshing2OCCSurfaces& meshing, const netgen::Mesh& mesh, int faceNumber)
{
    std::vector<int> local(int(mesh.GetNP()) + 1, 0);
    int count = 0;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        if (segment.si != faceNumber)
            continue;
        for (int j = 0; j < 2; ++j)
            if (!local[segment[j]]) {
                meshing.AddPoint(point3d(mesh, segment[j]), segment[j]);
                local[segment[j]] = ++count;
            }
    }
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        if (segment.si == faceNumber)
            meshing.AddBoundaryElement(local[segment[0]], local[segment[1]], geomInfo(segment.epgeominfo[0], faceNumber),
                                       geomInfo(segment.epgeominfo[1], faceNumber));
    }
}

// Parameter space: one mesher point per (u, v), so the two sides of a seam
// are apart.
void addBoundaryByParameters(netgen::Meshing2OCCSurfaces& meshing, const netgen::Mesh& mesh, int faceNumber)
{
    std::vector<netgen::PointGeomInfo> known;
    auto localNumber = [&](const netgen::PointGeomInfo& info, netgen::PointIndex p) {
        for (std::size_t l = 0; l < known.size(); ++l) {
            double du = known[l].u - info.u, dv = known[l].v - info.v;
            if (du * du + dv * dv < 1e-10)
                return static_cast<int>(l + 1);
        }
        meshing.AddPoint(point3d(mesh, p), p);
        known.push_back(info);
        return static_cast<int>(known.size());
    };
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        if (segment.si != faceNumber)
            continue;
        netgen::PointGeomInfo first = geomInfo(segment.epgeominfo[0], faceNumber);
        netgen::PointGeomInfo second = geomInfo(segment.epgeominfo[1], faceNumber);
        int a = localNumber(first, segment[0]);
        int b = localNumber(second, segment[1]);
        meshing.AddBoundaryElement(a, b, first, second);
    }
}

void removeSurfaceElementsAfter(netgen::Mesh& mesh, int count)
{
    for (int i = count + 1; i <= int(mesh.GetNSE()); ++i)
        mesh.DeleteSurfaceElement(i);
    mesh.Compress();
}

const char* spaceName(int projection)
{
    return projection == PLANESPACE ? "plane space" : "parameter space";
}

bool attempt(netgen::Mesh& mesh, netgen::OCCGeometry& geometry, int faceNumber, int descriptor, double maxh, int projection)
{
    const TopoDS_Face face = TopoDS::Face(geometry.fmap(faceNumber));
    netgen::Meshing2OCCSurfaces meshing(face, geometry.GetBoundingBox(), projection);
    meshing.SetStartTime(netgen::GetTime());
    if (projection == PLANESPACE)
        addBoundaryByPoint(meshing, mesh, faceNumber);
    else
        addBoundaryByParameters(meshing, mesh, faceNumber);
    netgen::mparam.checkoverlap = 0; // as Netgen's own driver: the front is checked instead
    meshing.SetMaxArea(2.0 * getArea(face));

    const int before = int(mesh.GetNSE());
    netgen::MESHING2_RESULT result = netgen::MESHING2_GIVEUP;
    try {
        result = meshing.GenerateMesh(mesh, netgen::mparam, maxh, descriptor);
    } catch (const netgen::SingularMatrixException&) {
        (*netgen::mycout) << "Singular Matrix" << std::endl;
    } catch (const netgen::UVBoundsException&) {
        (*netgen::mycout) << "UV bounds exceeded" << std::endl;
    } catch (...) {
        removeSurfaceElementsAfter(mesh, before);
        throw;
    }
    if (result != netgen::MESHING2_OK) {
        (*netgen::mycout) << "Face " << faceNumber << ": Netgen gave up in " << spaceName(projection) << std::endl;
        removeSurfaceElementsAfter(mesh, before);
        return false;
    }
    for (int i = before + 1; i <= int(mesh.GetNSE()); ++i)
        mesh.SurfaceElement(i).SetIndex(descriptor);
    return true;
}

void optimise(netgen::Mesh& mesh, const netgen::OCCGeometry& geometry, int descriptor)
{
    auto optimiser = [&]() {
        netgen::MeshOptimize2dOCCSurfaces optimiser(geometry);
        optimiser.SetFaceIndex(descriptor);
        optimiser.SetImproveEdges(0);
        optimiser.SetMetricWeight(netgen::mparam.elsizeweight);
        optimiser.SetWriteStatus(0);
        return optimiser;
    };
    mesh.CalcSurfacesOfNode();
    const int steps = netgen::mparam.optsteps2d;
    for (int i = 1; i <= steps; ++i) {
        optimiser().EdgeSwapping(mesh, i > steps / 2);
        optimiser().ImproveMesh(mesh, netgen::mparam);
        optimiser().CombineImprove(mesh);
        optimiser().ImproveMesh(mesh, netgen::mparam);
    }
    mesh.Compress();
}

// Points of the face's boundary where as many segments end as start: a
// closed front has no other. Netgen's advancing front never closes an open
// one and may go on adding triangles outward indefinitely.
int openSegmentEnds(const netgen::Mesh& mesh, int faceNumber)
{
    std::map<int, int> balance;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i) {
        const netgen::Segment& segment = mesh.LineSegment(i);
        if (segment.si != faceNumber)
            continue;
        ++balance[segment[0]];
        --balance[segment[1]];
    }
    int open = 0;
    for (const auto& [point, surplus] : balance)
        open += std::abs(surplus);
    return open;
}

} // namespace

bool meshFace(netgen::Mesh& mesh, netgen::OCCGeometry& geometry, int faceNumber, int descriptor, double maxh)
{
    if (const int open = openSegmentEnds(mesh, faceNumber))
        throw netgen::NgException("the boundary of face " + std::to_string(faceNumber) + " is not closed ("
                                  + std::to_string(open) + " open segment ends)");
    bool meshed = false;
    try {
        meshed = attempt(mesh, geometry, faceNumber, descriptor, maxh, PLANESPACE);
    } catch (const std::exception& error) {
        // Parameter space may still succeed where the tangent planes failed.
        (*netgen::mycout) << "Face " << faceNumber << ": plane space failed: " << error.what() << std::endl;
    }
    if (!meshed) {
        (*netgen::mycout) << "retry Surface " << faceNumber << " in parameter space" << std::endl;
        meshed = attempt(mesh, geometry, faceNumber, descriptor, maxh, PARAMETERSPACE);
    }
    if (meshed)
        optimise(mesh, geometry, descriptor);
    return meshed;
}
