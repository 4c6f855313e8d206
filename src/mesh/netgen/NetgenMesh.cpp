/*
 * Implements NetgenMesh as a wrapper around one netgen::Mesh created by makeNetgenMeshObject. It
 * covers OCC geometry setup, local-size trees, edge, surface and volume meshing, 2D and 3D
 * boundary layers, merging, bisection, and 1-based access to points and elements. The prepare and
 * generate methods write the process-wide netgen::mparam through applyParameters before meshing,
 * so those settings persist between meshes until the next such call. prepare builds the mesh's own
 * local-size tree from the geometry, while prepareSharingLocalH and shareLocalH make it borrow
 * another mesh's tree through the NetgenLocalH helpers. The two guard templates rethrow OCCT
 * failures, and for some steps Netgen failures, as tavin_exception.
 */
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "mesh/netgen/NetgenMesh.h"

#include "mesh/netgen/FaceTriangulation.h"

#include "mesh/netgen/BoundaryLayers2D.h"
#include "mesh/netgen/BoundaryLayers3D.h"
#include "mesh/netgen/LayerWallSizes.h"
#include "mesh/netgen/EdgeMesher.h"
#include "mesh/netgen/FaceBoundary.h"
#include "mesh/netgen/NetgenLocalH.h"
#include "mesh/netgen/NetgenMerge.h"
#include "mesh/netgen/SurfaceMesher.h"
#include "tavin_exception.h"
#include "topology/MeshParameters.h"

#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <iostream>
#include <string>

namespace {

// OCCT failures inside Netgen calls are not std::exceptions: callers that
// catch std::exception would not see them.
template <typename Step>
void runOcctGuarded(Step step)
{
    // Only Standard_Failure is translated; any other exception, tavin_exception included, passes
    // through unchanged.
    try {
        step();
    } catch (const Standard_Failure& failure) {
        throw tavin_exception(std::string("Netgen Exception: ") + failure.GetMessageString());
    }
}

// Surface meshing and 2D boundary layers report Netgen's own failures as
// tavin_exception with Netgen's text.
template <typename Step>
void runNetgenGuarded(Step step)
{
    try {
        // The OCCT guard runs inside, so an OCCT failure is already a tavin_exception by the time
        // the ngcore::Exception handler is tried.
        runOcctGuarded(step);
    } catch (const ngcore::Exception& error) {
        throw tavin_exception(std::string("Netgen Exception: ") + error.what());
    }
}

void logLine(const std::string& text)
{
    (*netgen::mycout) << text << std::endl;
}

// BuildFMap fills the per-face maximum sizes from whatever mparam held when
// the geometry was made; the mesher caps sizes by them.
void refreshFaceMaxH(netgen::OCCGeometry& geometry)
{
    // The array only grows, and entries past fmap's extent are left as they are. It reads
    // mparam.maxh, so it must follow applyParameters.
    const int faces = geometry.fmap.Extent();
    if (int(geometry.face_maxh.Size()) < faces)
        geometry.face_maxh.SetSize(faces);
    for (int i = 0; i < faces; ++i)
        geometry.face_maxh[i] = netgen::mparam.maxh;
}

const char* volumeFailure(netgen::MESHING3_RESULT result)
{
    switch (result) {
    case netgen::MESHING3_GIVEUP:
        return "gave up";
    case netgen::MESHING3_NEGVOL:
        return "negative volume";
    case netgen::MESHING3_OUTERSTEPSEXCEEDED:
        return "too many steps";
    case netgen::MESHING3_TERMINATE:
        return "terminated";
    case netgen::MESHING3_BADSURFACEMESH:
        return "bad surface mesh";
    default:
        return "unknown result";
    }
}

// Netgen numbers points and elements from 1, so valid values run from 1 to count; 0 or count + 1
// throws.
void checkRange(int i, int count, const char* what)
{
    if (i < 1 || i > count)
        throw tavin_exception(std::string("Netgen mesh has no ") + what + " " + std::to_string(i));
}

template <typename NetgenElement>
int copyPointNumbers(const NetgenElement& element, std::vector<int>& points)
{
    // The vector is resized to the element's point count, discarding its earlier contents, and
    // that count is returned.
    points.assign(element.GetNP(), 0);
    for (int j = 0; j < element.GetNP(); ++j)
        points[j] = element[j];
    return element.GetNP();
}

template <typename NetgenElement>
NetgenElement filledElement(NetgenElement element, const std::vector<int>& points, int index, const netgen::Mesh& mesh)
{
    // Numbers beyond the element's GetNP() are ignored; each one that is used must name an
    // existing point of mesh.
    if (static_cast<int>(points.size()) < element.GetNP())
        throw tavin_exception("Element needs " + std::to_string(element.GetNP()) + " points, "
                              + std::to_string(points.size()) + " given");
    element.SetIndex(index);
    for (int j = 0; j < element.GetNP(); ++j) {
        checkRange(points[j], int(mesh.GetNP()), "point");
        element[j] = points[j];
    }
    return element;
}

netgen::Point3d point3d(const netgen::Point<3>& p)
{
    return netgen::Point3d(p(0), p(1), p(2));
}

} // namespace

std::shared_ptr<netgen::OCCGeometry> makeOccGeometry(const TopoDS_Shape& shape)
{
    auto geometry = std::make_shared<netgen::OCCGeometry>();
    geometry->shape = shape;
    geometry->changed = 1;
    runOcctGuarded([&] {
        geometry->BuildFMap();
        geometry->CalcBoundingBox();
    });
    return geometry;
}

NetgenMesh::NetgenMesh() : mesh(makeNetgenMeshObject())
{
}

void NetgenMesh::applyParameters(const MeshParameters& parameters)
{
    // mparam is Netgen's global parameter set, shared by every mesh in the process, so whatever is
    // written here applies to the next Netgen call on any mesh.
    netgen::MeshingParameters& mp = netgen::mparam;
    mp.uselocalh = true;
    // Sizes scale with the size factor: maxH 2.0 and factor 0.5 give maxh 1.0.
    mp.maxh = parameters.getMaxH() * parameters.getSizeFactor();
    mp.minh = parameters.getMinH() * parameters.getSizeFactor();
    mp.grading = parameters.getGrading();
    mp.curvaturesafety = 2.0;
    mp.segmentsperedge = 2.0;
    mp.secondorder = false;
    mp.quad = false;
    mp.meshsizefilename = "";
    mp.optsteps2d = 3;
    mp.optsteps3d = 3;
    mp.inverttets = false;
    mp.inverttrigs = false;
    mp.checkoverlap = true;
    mp.checkoverlappingboundary = true;
}

void NetgenMesh::prepare(const std::shared_ptr<netgen::OCCGeometry>& geometry, const std::shared_ptr<MeshParameters>& parameters)
{
    if (!geometry || !parameters)
        throw tavin_exception("NetgenMesh::prepare needs a geometry and mesh parameters");
    setGeometry(geometry);
    mesh->geomtype = netgen::Mesh::GEOM_OCC;
    // applyParameters must come before refreshFaceMaxH, which copies mparam.maxh into every face.
    applyParameters(*parameters);
    refreshFaceMaxH(*geometry);
    mesh->DeleteMesh();
    // OCCSetLocalMeshSize builds a new tree and frees the old one: it must
    // not free a tree other meshes still use.
    releaseBorrowedLocalSizeTree(mesh);
    runOcctGuarded([&] {
        // Faces that OCCT cannot triangulate are reported by the first face number, before any
        // local size is computed.
        const std::vector<int> untriangulated = triangulateFacesAsNetgen(*geometry);
        if (!untriangulated.empty())
            throw tavin_exception("Netgen Exception: OCCT cannot triangulate face " + std::to_string(untriangulated.front())
                                  + " of the geometry (does its boundary cross itself?)");
        netgen::OCCSetLocalMeshSize(*geometry, *mesh);
    });
}

void NetgenMesh::prepareSharingLocalH(const std::shared_ptr<netgen::OCCGeometry>& geometry,
                                      const std::shared_ptr<MeshParameters>& parameters,
                                      const std::shared_ptr<NetgenMesh>& other)
{
    if (!geometry || !parameters || !other)
        throw tavin_exception("NetgenMesh::prepareSharingLocalH needs a geometry, mesh parameters and a mesh");
    setGeometry(geometry);
    mesh->geomtype = netgen::Mesh::GEOM_OCC;
    applyParameters(*parameters);
    refreshFaceMaxH(*geometry);
    mesh->DeleteMesh();
    // What OCCSetLocalMeshSize sets besides the tree.
    mesh->SetGlobalH(netgen::mparam.maxh);
    mesh->SetMinimalH(netgen::mparam.minh);
    // There is one entry per solid, each set to maxh; a geometry without solids gives an empty
    // array.
    netgen::Array<double> domainMaxH(geometry->somap.Extent());
    domainMaxH = netgen::mparam.maxh;
    mesh->SetMaxHDomain(domainMaxH);
    shareLocalH(other);
}

void NetgenMesh::setGeometry(const std::shared_ptr<netgen::OCCGeometry>& geometry)
{
    mesh->SetGeometry(geometry);
}

std::shared_ptr<netgen::OCCGeometry> NetgenMesh::getOccGeometry() const
{
    return std::dynamic_pointer_cast<netgen::OCCGeometry>(mesh->GetGeometry());
}

void NetgenMesh::shareLocalH(const std::shared_ptr<NetgenMesh>& other)
{
    if (!other)
        throw tavin_exception("NetgenMesh::shareLocalH needs a mesh to share with");
    // other's tree is adopted first. If other has none, this mesh frees its own tree and ends up
    // with no tree.
    useLocalSizeTree(mesh, shareLocalSizeTree(other->mesh));
}

void NetgenMesh::restrictLocalHFrom(const std::shared_ptr<NetgenMesh>& other)
{
    if (!other)
        throw tavin_exception("NetgenMesh::restrictLocalHFrom needs a mesh");
    const netgen::Mesh& source = *other->mesh;
    // Each point of other lowers this mesh's sizes to other's local size at that point.
    for (int i = 1; i <= int(source.GetNP()); ++i) {
        const netgen::Point3d p = point3d(source.Point(i));
        mesh->RestrictLocalH(p, source.GetH(p));
    }
}

void NetgenMesh::restrictToLocalH(const netgen::LocalH* tree)
{
    if (!tree)
        return;
    // This mesh's own points serve as sample positions, and at each one the size is restricted to
    // the given tree's value.
    for (int i = 1; i <= int(mesh->GetNP()); ++i) {
        const netgen::Point<3>& p = mesh->Point(i);
        mesh->RestrictLocalH(point3d(p), tree->GetH(p));
    }
}

void NetgenMesh::restrictSizesToFollowWall(const TopoDS_Shape& face, double deviation, double minh)
{
    if (face.ShapeType() != TopAbs_FACE)
        throw tavin_exception("Wall sizes: the shape is not a face");
    runNetgenGuarded([&] { ::restrictSizesToFollowWall(*mesh, TopoDS::Face(face), deviation, minh); });
}

void NetgenMesh::restrictLocalHToElements(const std::shared_ptr<NetgenMesh>& treeOwner)
{
    // A null owner, or an owner without a tree, throws before anything changes.
    const auto target = treeOwner ? shareLocalSizeTree(treeOwner->mesh) : nullptr;
    if (!target)
        throw tavin_exception("NetgenMesh::restrictLocalHToElements needs a mesh with a local-size tree");
    // Adopting the mesh's own tree keeps it alive while the slot holds target; own is null when
    // the mesh has no tree.
    const auto own = shareLocalSizeTree(mesh);
    useLocalSizeTree(mesh, target);
    try {
        // With target in the slot, CalcLocalH refines the tree that treeOwner and every other
        // borrower share, not this mesh's own tree.
        mesh->CalcLocalH(netgen::mparam.grading);
    } catch (...) {
        // The own tree is restored on both paths, so after a failure the mesh again uses its own
        // tree.
        useLocalSizeTree(mesh, own);
        throw;
    }
    useLocalSizeTree(mesh, own);
}

std::shared_ptr<netgen::LocalH> NetgenMesh::localHFromPointDistances()
{
    mesh->CalcLocalHFromPointDistances(0.4);
    // The fresh tree is adopted into shared ownership so that other meshes can borrow it.
    return shareLocalSizeTree(mesh);
}

double NetgenMesh::maxLocalH()
{
    mesh->CalcLocalHFromPointDistances(0.4);
    // The maximum starts at 0, so an empty mesh returns 0; otherwise the result is the largest
    // local size found at any mesh point.
    double largest = 0;
    for (int i = 1; i <= int(mesh->GetNP()); ++i)
        largest = std::max(largest, mesh->GetH(point3d(mesh->Point(i))));
    return largest;
}

void NetgenMesh::generateEdgeMesh(const std::shared_ptr<netgen::OCCGeometry>& geometry, const MeshParameters& parameters)
{
    if (!geometry)
        throw tavin_exception("NetgenMesh::generateEdgeMesh needs a geometry");
    setGeometry(geometry);
    applyParameters(parameters);
    runOcctGuarded([&] { meshEdges(*mesh, *geometry); });
}

void NetgenMesh::divideEdge(const TopoDS_Edge& edge, std::vector<netgen::MeshPoint>& points, std::vector<double>& parameters) const
{
    runOcctGuarded([&] { divideEdgeByLocalSize(*mesh, edge, points, parameters); });
}

void NetgenMesh::generateSurfaceMesh(const std::shared_ptr<netgen::OCCGeometry>& geometry, const MeshParameters& parameters)
{
    if (!geometry)
        throw tavin_exception("NetgenMesh::generateSurfaceMesh needs a geometry");
    // meshFace below is given surface 1 and face_maxh[0], so exactly one face is required.
    if (geometry->fmap.Extent() != 1)
        throw tavin_exception("Surface meshing needs a geometry of exactly one face, not "
                              + std::to_string(geometry->fmap.Extent()));
    logLine("Starting GenerateSurfaceMesh");
    // The descriptor is for surface 1 between domains 1 and 0, and its number is passed to
    // meshFace as the target of the new elements.
    const int descriptor = mesh->AddFaceDescriptor(netgen::FaceDescriptor(1, 1, 0, 1));
    setGeometry(geometry);
    logLine("Geometry is set");
    applyParameters(parameters);
    refreshFaceMaxH(*geometry);
    // The point count before meshing is kept to reject a result with fewer points below.
    const int np0 = int(mesh->GetNP());
    logLine("Parameters are transferred " + std::to_string(np0));

    logLine("Start mesh surface");
    runNetgenGuarded([&] {
        completeFaceBoundary(*mesh, *geometry, 1);
        meshFace(*mesh, *geometry, 1, descriptor, geometry->face_maxh[0]);
    });
    logLine("Done meshing surface");

    mesh->CalcSurfacesOfNode();
    logLine(std::to_string(int(mesh->GetNP())));
    logLine(std::to_string(np0));
    logLine(std::to_string(int(mesh->GetNSE())));
    // Fewer points than before is reported first; otherwise an empty surface throws.
    if (int(mesh->GetNP()) < np0 || int(mesh->GetNSE()) == 0) {
        std::cout << "Throwing " << std::endl;
        throw tavin_exception(int(mesh->GetNP()) < np0 ? "Netgen Exception: nr of points smaller than initial."
                                                  : "Netgen Exception: no surface elements generated.");
    }
}

void NetgenMesh::generateVolumeMesh(const MeshParameters& parameters)
{
    applyParameters(parameters);
    runOcctGuarded([&] {
        // The local-size tree is computed from the current mesh with mparam's grading before the
        // volume is filled.
        mesh->CalcLocalH(netgen::mparam.grading);
        // Netgen reports a volume it could not fill only through the result:
        // a partial volume mesh must not pass as a finished one.
        const netgen::MESHING3_RESULT result = netgen::MeshVolume(netgen::mparam, *mesh);
        if (result != netgen::MESHING3_OK)
            throw tavin_exception("Netgen Exception: volume meshing failed (" + std::string(volumeFailure(result)) + ")");
        // Cleanup and optimisation run only after a successful MeshVolume.
        netgen::RemoveIllegalElements(*mesh);
        netgen::OptimizeVolume(netgen::mparam, *mesh);
    });
}

void NetgenMesh::addBoundaryLayers2D(int domain, const std::vector<double>& thicknesses, int count)
{
    // count may range from 0 to the number of thicknesses, and only the first count are used:
    // {0.1, 0.2, 0.3} with count 2 gives {0.1, 0.2}.
    if (count < 0 || count > static_cast<int>(thicknesses.size()))
        throw tavin_exception("Netgen Exception: " + std::to_string(count) + " boundary layers requested, "
                              + std::to_string(thicknesses.size()) + " thicknesses given");
    const std::vector<double> layers(thicknesses.begin(), thicknesses.begin() + count);
    const auto geometry = getOccGeometry();
    // The face geometry comes from the mesh, so setGeometry must have run first, for example
    // through generateSurfaceMesh.
    if (!geometry)
        throw tavin_exception("Netgen Exception: boundary layers need the face's geometry");
    runNetgenGuarded([&] { growBoundaryLayers2D(mesh, *geometry, domain, layers); });
}

BoundaryLayerSummary NetgenMesh::addBoundaryLayers3D(const std::vector<int>& surfaceIds,
                                                     const std::vector<double>& thicknesses,
                                                     const std::vector<std::string>& surfaceNames,
                                                     const std::vector<int>& heldSurfaceIds)
{
    return growBoundaryLayers3D(*mesh, surfaceIds, thicknesses, surfaceNames, heldSurfaceIds);
}

void NetgenMesh::Ng_MergeMesh(const std::shared_ptr<NetgenMesh>& other, int index)
{
    if (!other)
        throw tavin_exception("Ng_MergeMesh() needs a mesh to merge");
    const auto target = getOccGeometry();
    const auto source = other->getOccGeometry();
    // Either geometry may be null. mergeNetgenMesh then throws for a missing source, or for a
    // missing target when it needs a lookup.
    mergeNetgenMesh(*mesh, target.get(), *other->mesh, source.get(), index);
}

void NetgenMesh::reverseSegments()
{
    for (int i = 1; i <= int(mesh->GetNSeg()); ++i) {
        netgen::Segment& segment = mesh->LineSegment(i);
        // Both ends swap their geometry data along with the points, so each end keeps its own edge
        // number, distance and parameters.
        std::swap(segment[0], segment[1]);
        netgen::EdgePointGeomInfo& a = segment.epgeominfo[0];
        netgen::EdgePointGeomInfo& b = segment.epgeominfo[1];
        std::swap(a.edgenr, b.edgenr);
        std::swap(a.dist, b.dist);
        std::swap(a.u, b.u);
        std::swap(a.v, b.v);
    }
}

void NetgenMesh::invertSurfaceElements()
{
    for (int i = 1; i <= int(mesh->GetNSE()); ++i)
        mesh->SurfaceElement(i).Invert();
}

void NetgenMesh::calcSurfacesOfNode()
{
    mesh->CalcSurfacesOfNode();
}

void NetgenMesh::resetMesh()
{
    // The old object is cleared now. Its deleter detaches a borrowed tree once the last shared_ptr
    // to it is released.
    if (mesh)
        mesh->DeleteMesh();
    // The replacement also comes from makeNetgenMeshObject, so later tree sharing still works.
    mesh = makeNetgenMeshObject();
}

void NetgenMesh::saveMesh(const std::string& path) const
{
    mesh->Save(path);
}

void NetgenMesh::setRefinementFlag(int n, bool flag)
{
    // In a 3D mesh volume elements are flagged; otherwise surface elements are.
    if (mesh->GetDimension() == 3) {
        checkRange(n, int(mesh->GetNE()), "volume element");
        mesh->VolumeElement(n).SetRefinementFlag(flag);
    } else {
        checkRange(n, int(mesh->GetNSE()), "surface element");
        mesh->SurfaceElement(n).SetRefinementFlag(flag);
    }
}

void NetgenMesh::bisect()
{
    netgen::BisectionOptions options;
    options.usemarkedelements = 1;
    options.refine_hp = false;
    options.refine_p = false;
    for (int i = 1; i <= int(mesh->GetNSE()); ++i)
        mesh->SurfaceElement(i).SetRefinementFlag(false);
    runOcctGuarded([&] {
        // Local refinement objects: the geometries' GetRefinement hands out a
        // new object per call that nobody frees.
        if (auto occ = getOccGeometry())
            netgen::OCCRefinementSurfaces(*occ).Bisect(*mesh, options, nullptr);
        else if (auto geometry = mesh->GetGeometry())
            geometry->GetRefinement().Bisect(*mesh, options, nullptr);
        else
            netgen::Refinement().Bisect(*mesh, options, nullptr);
    });
    // Bisection copies a split segment whole, its edge number (edgenr)
    // included, but gives the new middle point no edge number: the half that
    // starts there would name no edge. Segments made here carry
    // edgenr = edge + 1 (addSegment), so every end's number is restored
    // from it.
    for (int i = 1; i <= int(mesh->GetNSeg()); ++i) {
        netgen::Segment& segment = mesh->LineSegment(i);
        for (auto& end : segment.epgeominfo)
            end.edgenr = segment.edgenr - 1;
    }
    mesh->UpdateTopology();
    mesh->GetCurvedElements().SetIsHighOrder(false);
}

int NetgenMesh::getPointCount() const
{
    return int(mesh->GetNP());
}

int NetgenMesh::getSegmentCount() const
{
    return int(mesh->GetNSeg());
}

int NetgenMesh::getSurfaceElementCount() const
{
    return int(mesh->GetNSE());
}

int NetgenMesh::getVolumeElementCount() const
{
    return int(mesh->GetNE());
}

std::array<double, 3> NetgenMesh::getPoint(int i) const
{
    checkRange(i, int(mesh->GetNP()), "point");
    const netgen::Point<3>& p = mesh->Point(i);
    return {p(0), p(1), p(2)};
}

std::array<int, 2> NetgenMesh::getSegment(int i) const
{
    checkRange(i, int(mesh->GetNSeg()), "segment");
    const netgen::Segment& segment = mesh->LineSegment(i);
    return {int(segment[0]), int(segment[1])};
}

int NetgenMesh::getSegmentEdgeIndex(int i) const
{
    checkRange(i, int(mesh->GetNSeg()), "segment");
    // This value is the edge argument given to addSegment, or e in a merge; bisect restores it on
    // every end.
    return mesh->LineSegment(i).epgeominfo[0].edgenr;
}

int NetgenMesh::getSurfaceElement(int i, std::vector<int>& points) const
{
    checkRange(i, int(mesh->GetNSE()), "surface element");
    const int count = copyPointNumbers(mesh->SurfaceElement(i), points);
    // The point count maps to a type code: 4 gives 3, 6 gives 9, 8 gives 16 and any other count
    // gives 2. addSurfaceElement reads 3 back as 4 corners and anything else as 3.
    return count == 4 ? 3 : count == 6 ? 9 : count == 8 ? 16 : 2;
}

int NetgenMesh::getSurfaceElementFaceIndex(int i) const
{
    checkRange(i, int(mesh->GetNSE()), "surface element");
    const int descriptor = mesh->SurfaceElement(i).GetIndex();
    // The element's index names a face descriptor; that descriptor's surface number is returned,
    // not the descriptor number.
    checkRange(descriptor, mesh->GetNFD(), "face descriptor");
    return mesh->GetFaceDescriptor(descriptor).SurfNr();
}

int NetgenMesh::getVolumeElement(int i, std::vector<int>& points) const
{
    checkRange(i, int(mesh->GetNE()), "volume element");
    const int count = copyPointNumbers(mesh->VolumeElement(i), points);
    // 5 points give 7, 6 give 6, 10 give 11 and any other count gives 4. addVolumeElement maps 6
    // back to 6 corners, 7 to 5 and anything else to 4.
    return count == 5 ? 7 : count == 6 ? 6 : count == 10 ? 11 : 4;
}

int NetgenMesh::getVolumeElementDomain(int i) const
{
    checkRange(i, int(mesh->GetNE()), "volume element");
    return mesh->VolumeElement(i).GetIndex();
}

int NetgenMesh::addPoint(double x, double y, double z)
{
    return mesh->AddPoint(netgen::Point3d(x, y, z), 1);
}

void NetgenMesh::addSegment(int p1, int p2, int edge)
{
    checkRange(p1, int(mesh->GetNP()), "point");
    checkRange(p2, int(mesh->GetNP()), "point");
    netgen::Segment segment;
    segment[0] = p1;
    segment[1] = p2;
    // The edge is stored as edge + 1 on the segment and as edge on both ends, so edge 0 gives
    // edgenr 1; bisect and getSegmentEdgeIndex depend on this.
    segment.edgenr = edge + 1;
    segment.epgeominfo[0].edgenr = edge;
    segment.epgeominfo[1].edgenr = edge;
    // The ends' u and v take the points' x and y coordinates.
    segment.epgeominfo[0].u = mesh->Point(p1)(0);
    segment.epgeominfo[0].v = mesh->Point(p1)(1);
    segment.epgeominfo[1].u = mesh->Point(p2)(0);
    segment.epgeominfo[1].v = mesh->Point(p2)(1);
    mesh->AddSegment(segment);
}

void NetgenMesh::addSurfaceElement(int type, const std::vector<int>& points, int index)
{
    // Netgen crashes on a surface element whose index names no face descriptor.
    checkRange(index, mesh->GetNFD(), "face descriptor");
    mesh->AddSurfaceElement(filledElement(netgen::Element2d(type == 3 ? 4 : 3), points, index, *mesh));
}

void NetgenMesh::addVolumeElement(int type, const std::vector<int>& points, int index)
{
    // Type 6 gives 6 corners, 7 gives 5 and any other type gives 4; points must supply at least
    // that many numbers.
    const int corners = type == 6 ? 6 : type == 7 ? 5 : 4;
    mesh->AddVolumeElement(filledElement(netgen::Element(corners), points, index, *mesh));
}

void NetgenMesh::addFaceDescriptor(int surfnr, int domin, int domout, int tlosurf)
{
    // The arguments go into the descriptor unchecked. addSurfaceElement later needs the
    // descriptor's number, which lies between 1 and GetNFD().
    mesh->AddFaceDescriptor(netgen::FaceDescriptor(surfnr, domin, domout, tlosurf));
}
