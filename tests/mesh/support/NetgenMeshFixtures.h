#pragma once

// Shapes and checks for the Netgen wrapper tests. Includes Netgen: only for
// tests/mesh.

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "mesh/netgen/NetgenMesh.h"
#include "topology/MeshParameters.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <sstream>
#include <vector>

std::shared_ptr<MeshParameters> meshParameters(double maxh, double minh);

// The scenarios' planar profile: a 50 x 30 rectangle centred on the origin
// with two 5-wide, 12-deep slots in its lower side.
TopoDS_Face makeProfileFace();
// A 20 x 10 rectangle with a circular hole of radius 2 and a square hole.
TopoDS_Face makePlateWithHoles();
// The lateral face of a cylinder (radius 5, height 10): bounded by two
// circles and a seam.
TopoDS_Face makeCylinderSide();
// The face of a sphere of radius 20 (seam and two degenerated pole edges).
TopoDS_Face makeSphereFace();

// A prepared NetgenMesh on the whole shape: the owner of the local-size tree
// that entity meshes share, as the mesh generator's main instance.
std::shared_ptr<NetgenMesh> prepareMain(const TopoDS_Shape& shape, const std::shared_ptr<MeshParameters>& parameters);

// The edge mesh of one edge, made the way the pipeline makes it.
std::shared_ptr<NetgenMesh> meshEdge(const TopoDS_Edge& edge, const std::shared_ptr<MeshParameters>& parameters,
                                     const std::shared_ptr<NetgenMesh>& main);

struct MeshedFace
{
    std::shared_ptr<NetgenMesh> face;
    // The edge meshes merged into it, one per edge (a seam once).
    std::vector<std::shared_ptr<NetgenMesh>> edges;
};

// Meshes the face as the pipeline does: its edges divided on their own,
// merged in wire order (turned by the wire's orientation, a seam once), then
// surface meshing.
MeshedFace meshFace(const TopoDS_Face& face, const std::shared_ptr<MeshParameters>& parameters,
                    const std::shared_ptr<NetgenMesh>& main);

// What a surface mesh looks like against its face.
struct SurfaceReport
{
    double area = 0;        // sum of the element areas (quads as two triangles)
    int inverted = 0;       // elements whose normal opposes the face's normal (or without area)
    int nonConforming = 0;  // element edges used twice in the same direction or more than twice
    int triangles = 0;
    int quads = 0;
};
SurfaceReport inspectSurface(const netgen::Mesh& mesh, const TopoDS_Face& face);

double faceArea(const TopoDS_Face& face);

// How the surface mesh's boundary agrees with the edge meshes it was made
// from, comparing points by their coordinates.
struct BoundaryMatch
{
    int edgePointsMissing = 0;       // edge-mesh points that are not surface-mesh points
    int segmentsNotElementEdges = 0; // edge-mesh segments that no surface element has as edge
    int openEdgesNotSegments = 0;    // element edges used once that are no edge-mesh segment
};
BoundaryMatch matchBoundary(const netgen::Mesh& mesh, const std::vector<std::shared_ptr<NetgenMesh>>& edges);

// Collects what Netgen's log stream (netgen::mycout) receives while it lives.
class NetgenLogCapture
{
public:
    NetgenLogCapture() : previous(netgen::mycout) { netgen::mycout = &captured; }
    ~NetgenLogCapture() { netgen::mycout = previous; }
    NetgenLogCapture(const NetgenLogCapture&) = delete;
    NetgenLogCapture& operator=(const NetgenLogCapture&) = delete;
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::ostream* previous;
};

// Points that no element or segment uses.
int countUnusedPoints(const netgen::Mesh& mesh);
