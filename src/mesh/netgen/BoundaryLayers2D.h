#pragma once

// Two-dimensional boundary layers, the system's own: the packaged Netgen
// (6.2.1905) has no GenerateBoundaryLayer2. Only for .cpp files of src/mesh.

#include <memory>
#include <vector>

namespace netgen {
class Mesh;
class OCCGeometry;
} // namespace netgen

// Replaces the triangles of face descriptor `domain` (a planar face of the
// geometry, meshed inside its boundary segments) by quadrilateral layers of
// the given thicknesses (innermost first) grown inward from the boundary and
// triangles that fill the rest of the face, meshed anew with the parameters
// in netgen::mparam and joined to the innermost layer. Where the stack would
// fold over itself it is shrunk locally (see BoundaryLayerFit.h); the
// meshing log says where. Quadrilaterals and triangles keep the orientation
// of the original triangles. Throws tavin_exception ("Netgen Exception:
// ...") when the face is not planar, its boundary is not closed loops, or
// the rest of the face cannot be meshed.
void growBoundaryLayers2D(const std::shared_ptr<netgen::Mesh>& mesh, netgen::OCCGeometry& geometry, int domain,
                          const std::vector<double>& thicknesses);
