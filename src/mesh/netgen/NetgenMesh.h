#pragma once

#include "mesh/netgen/BoundaryLayerSummary.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class MeshParameters;
class TopoDS_Edge;
class TopoDS_Shape;
namespace netgen {
class LocalH;
class Mesh;
class MeshPoint;
class OCCGeometry;
} // namespace netgen

// The system's only door to Netgen. Netgen's headers stay in the .cpp files
// of src/mesh, so that every layer may hold a std::shared_ptr<NetgenMesh>
// without compiling against Netgen.
//
// Netgen keeps its meshing parameters and its log streams in process-wide
// variables: drive one NetgenMesh at a time, from one thread.

// Opens the daily meshing log getDatedLogPrefix() + ".tavin-meshing.log" for
// appending, creating its folder when missing, and sends Netgen's log streams
// (netgen::mycout, netgen::myerr) into it. An open log is reused while the
// day's path stays the same; a new path (another day, another TEMP) closes it
// and opens the new one. When the file cannot be opened (its folder cannot be
// created, or is not writable), Netgen logs to standard output and standard
// error, and "Could not open meshing.log file. Meshing log will be redrected
// to cout" goes to standard error once per path.
void openMeshingLog();

// Flushes the meshing log (and whatever stream Netgen logs to).
void flushMeshingLog();

// A Netgen OCC geometry of the shape, its maps (fmap, emap, vmap, somap:
// 1-based face, edge, vertex and solid numbers) built and its bounding box
// computed.
std::shared_ptr<netgen::OCCGeometry> makeOccGeometry(const TopoDS_Shape& shape);

// One Netgen mesh and the operations the mesh generator runs on it. Numbers
// of points, segments and elements are Netgen's 1-based numbers. OCCT
// failures inside Netgen calls (not std::exceptions) are thrown as
// tavin_exception "Netgen Exception: <OCCT's message>".
class NetgenMesh
{
public:
    // Never null: every NetgenMesh owns an (initially empty) Netgen mesh. The
    // object comes from NetgenMesh (its deleter releases a borrowed local-size
    // tree); assign only meshes made by another NetgenMesh.
    std::shared_ptr<netgen::Mesh> mesh;

    NetgenMesh();

    // ---- set-up ----

    // Writes netgen::mparam from the record: uselocalh, maxh and minh times
    // the size factor, grading, curvaturesafety 2, segmentsperedge 2, first
    // order, no quads, no size file, 3 optimisation steps in 2D and 3D, no
    // inversion, overlap checks on. Other fields keep their values.
    void applyParameters(const MeshParameters& parameters);

    // Attaches the geometry, writes the parameters, empties the mesh and
    // builds its own local-size tree over the geometry (Netgen's
    // OCCSetLocalMeshSize), after refreshing the geometry's per-face maximum
    // sizes from the written parameters. A borrowed tree is released first.
    void prepare(const std::shared_ptr<netgen::OCCGeometry>& geometry, const std::shared_ptr<MeshParameters>& parameters);

    // As prepare followed by shareLocalH(other), without building a tree of
    // its own first: the global and minimal sizes come from the written
    // parameters, the local sizes from other's tree. Entity meshes of one run
    // share the main mesh's tree; building one per entity (Netgen's
    // curvature and close-edge restrictions over the whole entity) only to
    // drop it again cost as much as meshing small entities.
    void prepareSharingLocalH(const std::shared_ptr<netgen::OCCGeometry>& geometry,
                              const std::shared_ptr<MeshParameters>& parameters, const std::shared_ptr<NetgenMesh>& other);

    void setGeometry(const std::shared_ptr<netgen::OCCGeometry>& geometry);

    // The geometry attached to the mesh as OCC geometry; null when there is
    // none (or it is not an OCC geometry).
    std::shared_ptr<netgen::OCCGeometry> getOccGeometry() const;

    // ---- local mesh size ----

    // From now on this mesh uses other's local-size tree, the same object
    // (a restriction through either mesh is seen by both). The tree lives as
    // long as any mesh uses it; no mesh ever frees it on its own. When other
    // has no tree, this mesh has none afterwards either.
    void shareLocalH(const std::shared_ptr<NetgenMesh>& other);

    // Restricts this mesh's tree at every point of other to other's size there.
    void restrictLocalHFrom(const std::shared_ptr<NetgenMesh>& other);

    // Restricts this mesh's tree at every point of this mesh to the given
    // tree's size there. A null tree changes nothing.
    void restrictToLocalH(const netgen::LocalH* tree);

    // Restricts the tree of treeOwner (which may be a tree this mesh shares,
    // or not: a mesh kept from an earlier run shares that run's tree) by the
    // sizes of this mesh's elements, as Netgen does before it fills a volume:
    // at each triangle's centre its longest side, at each segment's midpoint
    // its length, with the tree's grading spreading the lowering around them.
    // This mesh keeps its own tree.
    void restrictLocalHToElements(const std::shared_ptr<NetgenMesh>& treeOwner);

    // Derives the tree from the distances between this mesh's points (grading
    // 0.4) and returns it; the caller's pointer keeps the tree alive after
    // this mesh is gone.
    std::shared_ptr<netgen::LocalH> localHFromPointDistances();

    // The tree from point distances as above, then the largest size over all
    // points; 0 for a mesh without points.
    double maxLocalH();

    // Holds this mesh's local sizes over the face (a face of its geometry or
    // any other) to what keeps its triangles within `deviation` of a curved
    // face, never below minh (see LayerWallSizes.h): walls that grow boundary
    // layers must follow the surface closely next to thin layers.
    void restrictSizesToFollowWall(const TopoDS_Shape& face, double deviation, double minh);

    // ---- meshing ----

    // Divides every edge of the geometry by the local size into segments
    // (see EdgeMesher.h). Throws tavin_exception "No points or segments in 1D
    // mesh" when nothing came out.
    void generateEdgeMesh(const std::shared_ptr<netgen::OCCGeometry>& geometry, const MeshParameters& parameters);

    // Interior points of the edge divided by this mesh's local size and the
    // normalised parameters (0..1 over the edge's range) of all division
    // points, first and last included.
    void divideEdge(const TopoDS_Edge& edge, std::vector<netgen::MeshPoint>& points, std::vector<double>& parameters) const;

    // Meshes the geometry's single face inside the segments merged into this
    // mesh (one face descriptor (1, 1, 0, 1) is added; the segments are
    // completed for the packaged Netgen, see FaceBoundary.h). Logs to the
    // meshing log. Netgen's failures, a face Netgen gave up on, fewer points
    // than before and no triangles at all throw tavin_exception
    // "Netgen Exception: ..."; a geometry of other than one face, or a
    // segment on none of the face's edges, throws tavin_exception too.
    void generateSurfaceMesh(const std::shared_ptr<netgen::OCCGeometry>& geometry, const MeshParameters& parameters);

    // Fills the closed surface mesh with tetrahedra and optimises them. A
    // volume Netgen could not fill throws tavin_exception
    // "Netgen Exception: volume meshing failed (...)".
    void generateVolumeMesh(const MeshParameters& parameters);

    // Grows quadrilateral layers (thicknesses innermost first, the first
    // `count` values) inward from the boundary segments of face descriptor
    // `domain` of a planar surface mesh and remeshes the rest of the face with
    // triangles joined to the innermost layer (see BoundaryLayers2D.h). Uses
    // the meshing parameters last written. Failures throw tavin_exception
    // "Netgen Exception: ...".
    void addBoundaryLayers2D(int domain, const std::vector<double>& thicknesses, int count);

    // Prism layers grown into the volume mesh from the given surfaces (face
    // descriptor numbers), thicknesses innermost first; stacks that do not
    // fit are lowered where they do not, and refused (tavin_exception,
    // naming the surface by surfaceNames[id - 1]) only where not even a thin
    // first layer fits. Other surfaces are walls the layer points slide
    // along, except those in heldSurfaceIds. Returns what was grown and
    // compressed. See BoundaryLayers3D.h.
    BoundaryLayerSummary addBoundaryLayers3D(const std::vector<int>& surfaceIds, const std::vector<double>& thicknesses,
                                             const std::vector<std::string>& surfaceNames = {},
                                             const std::vector<int>& heldSurfaceIds = {});

    // ---- assembly ----

    // Appends other's mesh (made on a geometry of exactly one edge, one face
    // or one solid), fusing points and numbering the copied elements by
    // index (-1: derive the number from this mesh's geometry). See
    // NetgenMerge.h.
    void Ng_MergeMesh(const std::shared_ptr<NetgenMesh>& other, int index);

    // Swaps the end points of every segment together with their edge numbers,
    // parameters and (u, v).
    void reverseSegments();
    // Inverts the orientation of every surface element.
    void invertSurfaceElements();
    void calcSurfacesOfNode();
    // Replaces the mesh by a new empty one (after a failure).
    void resetMesh();
    // Netgen's own volume mesh file.
    void saveMesh(const std::string& path) const;

    // ---- refinement ----

    // Marks volume element n for bisection (surface element n in a mesh whose
    // dimension is not 3). Throws tavin_exception for a missing element.
    void setRefinementFlag(int n, bool flag);
    // Bisects the marked volume elements (surface marks are cleared first);
    // the halves of a split segment keep its edge number.
    void bisect();

    // ---- read access ----

    int getPointCount() const;
    int getSegmentCount() const;
    int getSurfaceElementCount() const;
    int getVolumeElementCount() const;
    std::array<double, 3> getPoint(int i) const;
    std::array<int, 2> getSegment(int i) const;
    // Edge number of the segment's first end.
    int getSegmentEdgeIndex(int i) const;
    // Fills the point numbers; returns the element type code (ElementTypes):
    // 3 points 2 (TRI), 4 points 3 (QUAD), 6 points 9 (TRI2), 8 points 16,
    // otherwise 2.
    int getSurfaceElement(int i, std::vector<int>& points) const;
    // surfnr of the element's face descriptor.
    int getSurfaceElementFaceIndex(int i) const;
    // Fills the point numbers; returns 7 (PYRA) for 5 points, 6 (PRISM) for
    // 6, 11 (TETRA2) for 10, otherwise 4 (TETRA).
    int getVolumeElement(int i, std::vector<int>& points) const;
    int getVolumeElementDomain(int i) const;

    // ---- build access ----

    // Returns the new point's number.
    int addPoint(double x, double y, double z);
    // Segment p1 -> p2 on edge number `edge` (edgenr edge + 1); (u, v) of the
    // ends are the points' x and y.
    void addSegment(int p1, int p2, int edge);
    // type 3 (QUAD) takes 4 points, anything else 3. index must name a face
    // descriptor (tavin_exception otherwise).
    void addSurfaceElement(int type, const std::vector<int>& points, int index);
    // type 6 (PRISM) takes 6 points, type 7 (PYRA) 5, anything else 4.
    void addVolumeElement(int type, const std::vector<int>& points, int index);
    void addFaceDescriptor(int surfnr, int domin, int domout, int tlosurf);
};
