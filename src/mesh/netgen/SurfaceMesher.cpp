#include "mesh/netgen/SurfaceMesher.h"

#include "topology/ShapeAlgorithms/OcctFailure.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Thrown by the bounded mesher when a face stops making progress.
class FaceStalled : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Netgen's advancing front with a bound on its steps. Every step starts by
// defining the transformation around the front line it works on; a step
// either adds a triangle or marks its line as harder (Netgen gives a line up
// after mparam.giveuptol2d failures). A front that neither closes nor
// grows must not run on: the steps may exceed the triangles made so far and
// the boundary segments only by a fixed factor (plus a start allowance),
// which healthy faces stay far below. Counting steps, not time, keeps the
// bound the same on every machine.
class BoundedFaceMeshing : public netgen::Meshing2OCCSurfaces
{
public:
    BoundedFaceMeshing(const TopoDS_Shape& face, const netgen::Box<3>& box, int projection,
                       const netgen::Mesh& mesh, int boundarySegments)
        : Meshing2OCCSurfaces(face, box, projection), mesh(mesh), elementsBefore(int(mesh.GetNSE())),
          boundarySegments(boundarySegments)
    {
    }

    long steps() const { return stepCount; }

protected:
    void DefineTransformation(const netgen::Point3d& p1, const netgen::Point3d& p2, const netgen::PointGeomInfo* geominfo1,
                              const netgen::PointGeomInfo* geominfo2) override
    {
        ++stepCount;
        const long made = long(mesh.GetNSE()) - elementsBefore;
        if (stepCount > startAllowance + stepsPerElement * (made + boundarySegments))
            throw FaceStalled("the surface mesher stopped making progress (" + std::to_string(stepCount)
                              + " steps for " + std::to_string(made) + " triangles)");
        Meshing2OCCSurfaces::DefineTransformation(p1, p2, geominfo1, geominfo2);
    }

private:
    static constexpr long startAllowance = 20000;
    static constexpr long stepsPerElement = 50;

    const netgen::Mesh& mesh;
    const long elementsBefore;
    const long boundarySegments;
    long stepCount = 0;
};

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
        if (segment.si != faceNumber)
            continue;
        meshing.AddBoundaryElement(local[segment[0]], local[segment[1]], geomInfo(segment.epgeominfo[0], faceNumber),
                                   geomInfo(segment.epgeominfo[1], faceNumber));
    }
}

// Parameter space: one mesher point per mesh point and (u, v), so the two
// sides of a seam are apart; the ends of two edges that meet in a point
// share it where their (u, v) agree to 1e-5.
void addBoundaryByParameters(netgen::Meshing2OCCSurfaces& meshing, const netgen::Mesh& mesh, int faceNumber)
{
    int count = 0;
    struct Known
    {
        double u, v;
        int local;
    };
    std::vector<std::vector<Known>> known(int(mesh.GetNP()) + 1);
    auto localNumber = [&](const netgen::PointGeomInfo& info, netgen::PointIndex p) {
        for (const Known& k : known[p]) {
            const double du = k.u - info.u, dv = k.v - info.v;
            if (du * du + dv * dv < 1e-10)
                return k.local;
        }
        meshing.AddPoint(point3d(mesh, p), p);
        known[p].push_back({info.u, info.v, ++count});
        return count;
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

// Why an attempt failed, from the exception in flight; what is no failure of
// Netgen or OCCT passes on.
std::string attemptFailure()
{
    try {
        throw;
    } catch (const netgen::SingularMatrixException&) {
        return "singular matrix";
    } catch (const netgen::UVBoundsException&) {
        return "(u, v) bounds exceeded";
    } catch (const Standard_Failure& failure) {
        return describeOcctFailure(failure);
    } catch (const std::exception& error) {
        return error.what();
    }
}

int boundarySegments(const netgen::Mesh& mesh, int faceNumber)
{
    int count = 0;
    for (int i = 1; i <= int(mesh.GetNSeg()); ++i)
        if (mesh.LineSegment(i).si == faceNumber)
            ++count;
    return count;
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

// A triangle whose plane is tilted this far from the surface at one of its
// corners does not follow the surface. Edges sized by the curve segment rule
// turn by at most a third of a turn, which tilts a triangle by half of it.
const double smallestNormalCosine = std::cos(75.0 * M_PI / 180.0);

// True when every triangle after the first `before` lies along the face: at
// one corner at least, its plane is within 75 degrees of the surface's
// tangent plane there (taken at the corner's (u, v)). A triangle reaching
// across the surface (from one side of a tube to the other) is tilted
// against it at all its corners; one on a steep slope of a rough surface
// (a terrain's cliff) meets the slope at some corner.
bool followsSurface(const netgen::Mesh& mesh, const TopoDS_Face& face, int before)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    for (int i = before + 1; i <= int(mesh.GetNSE()); ++i) {
        const netgen::Element2d& element = mesh.SurfaceElement(i);
        if (element.GetNP() != 3)
            continue;
        const netgen::Point<3>& a = mesh.Point(element[0]);
        const netgen::Point<3>& b = mesh.Point(element[1]);
        const netgen::Point<3>& c = mesh.Point(element[2]);
        const gp_Vec normal = gp_Vec(b(0) - a(0), b(1) - a(1), b(2) - a(2))
                                  .Crossed(gp_Vec(c(0) - a(0), c(1) - a(1), c(2) - a(2)));
        if (normal.Magnitude() <= 0)
            return false;
        bool alongAtSomeCorner = false;
        for (int j = 1; j <= 3 && !alongAtSomeCorner; ++j) {
            const netgen::PointGeomInfo& info = element.GeomInfoPi(j);
            gp_Pnt point;
            gp_Vec du, dv;
            surface->D1(info.u, info.v, point, du, dv);
            const gp_Vec tangentNormal = du.Crossed(dv);
            // A pole has no tangent plane to compare with.
            alongAtSomeCorner = tangentNormal.Magnitude() <= 1e-300
                                || std::abs(normal.Dot(tangentNormal))
                                       >= smallestNormalCosine * normal.Magnitude() * tangentNormal.Magnitude();
        }
        if (!alongAtSomeCorner)
            return false;
    }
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

// One attempt in the given space, optimised. Whatever fails leaves the mesh
// without the attempt's triangles.
// Thrown when a parameter-space mesh does not follow the surface: the mesh
// is kept for when nothing better comes.
class NotFollowingSurface : public std::runtime_error
{
public:
    NotFollowingSurface() : std::runtime_error("triangles that do not follow the surface") {}
};

void attempt(netgen::Mesh& mesh, netgen::OCCGeometry& geometry, int faceNumber, int descriptor, double maxh, int projection,
             bool checked)
{
    const TopoDS_Face face = TopoDS::Face(geometry.fmap(faceNumber));
    BoundedFaceMeshing meshing(face, geometry.GetBoundingBox(), projection, mesh, boundarySegments(mesh, faceNumber));
    meshing.SetStartTime(netgen::GetTime());
    if (projection == PLANESPACE)
        addBoundaryByPoint(meshing, mesh, faceNumber);
    else
        addBoundaryByParameters(meshing, mesh, faceNumber);
    netgen::mparam.checkoverlap = 0; // as Netgen's own driver: the front is checked instead
    meshing.SetMaxArea(2.0 * getArea(face));

    const int before = int(mesh.GetNSE());
    try {
        const netgen::MESHING2_RESULT result = meshing.GenerateMesh(mesh, netgen::mparam, maxh, descriptor);
        (*netgen::mycout) << "Face " << faceNumber << ": " << meshing.steps() << " steps in "
                          << spaceName(projection) << " for " << int(mesh.GetNSE()) - before << " triangles"
                          << std::endl;
        if (result != netgen::MESHING2_OK)
            throw netgen::NgException("Netgen gave up");
        for (int i = before + 1; i <= int(mesh.GetNSE()); ++i)
            mesh.SurfaceElement(i).SetIndex(descriptor);
        optimise(mesh, geometry, descriptor);
        // Where a parametrisation is far from even, a step of the local size
        // in (u, v) may reach far across the surface: a triangle spanning a
        // whole half tube, whose long edge the other half uses too.
        if (checked && projection == PARAMETERSPACE && !followsSurface(mesh, face, before))
            throw NotFollowingSurface();
    } catch (...) {
        removeSurfaceElementsAfter(mesh, before);
        throw;
    }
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

void meshFace(netgen::Mesh& mesh, netgen::OCCGeometry& geometry, int faceNumber, int descriptor, double maxh)
{
    if (const int open = openSegmentEnds(mesh, faceNumber))
        throw netgen::NgException("the boundary of face " + std::to_string(faceNumber) + " is not closed ("
                                  + std::to_string(open) + " open segment ends)");
    std::string failures;
    // Parameter space first; plane space where it fails; a parameter-space
    // mesh that does not follow the surface everywhere is still better than
    // none.
    bool keepUnchecked = false;
    for (const int projection : {PARAMETERSPACE, PLANESPACE, PARAMETERSPACE}) {
        const bool last = !failures.empty() && projection == PARAMETERSPACE;
        if (last && !keepUnchecked)
            break;
        try {
            attempt(mesh, geometry, faceNumber, descriptor, maxh, projection, !last);
            return;
        } catch (const NotFollowingSurface& error) {
            (*netgen::mycout) << "Face " << faceNumber << " in parameter space: " << error.what() << std::endl;
            keepUnchecked = true;
            failures += std::string(spaceName(projection)) + ": " + error.what();
        } catch (...) {
            const std::string why = std::string(spaceName(projection)) + ": " + attemptFailure();
            (*netgen::mycout) << "Face " << faceNumber << " failed in " << why << std::endl;
            failures += (failures.empty() ? "" : "; ") + why;
        }
    }
    throw netgen::NgException("the surface mesher failed (" + failures + ")");
}
