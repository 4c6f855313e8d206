#pragma once

// Three-dimensional boundary layers on the packaged Netgen (6.2.1905), whose
// GenerateBoundaryLayer still takes the older BoundaryLayerParameters
// (surface ids, cumulative heights, material numbers). Only for .cpp files
// of src/mesh.

#include <string>
#include <vector>

namespace netgen {
class Mesh;
} // namespace netgen

// Grows a stack of prism layers into the volume mesh from the surface
// elements of the given face descriptors (1-based numbers), thicknesses
// innermost (at the surface) first: the surface stays where it is and the
// tetrahedra behind it give way inward by the total thickness. Every surface
// must bound the same domain from inside (its face descriptor's domin); the
// prisms (and the few pyramids and tetrahedra Netgen makes where a stack
// meets an edge) join that domain. When the surfaces are all the surfaces of
// the domain, the stack also grows along the solid's edges, whose segments
// end on the surface afterwards; otherwise the points of segments stay put.
// Nothing happens for an empty thickness list.
//
// Throws tavin_exception, leaving the mesh as it was, for a thickness that is
// not positive, a surface number without face descriptor, surfaces of
// different domains or none, a mesh without volume elements, and a stack
// that does not fit: one that would turn elements behind the surface inside
// out, or fold the prisms on a curved surface meshed too coarsely for it
// (both predicted before Netgen runs, the message names the number of such
// elements). An element Netgen still leaves inverted or flat is reported the
// same way afterwards, the mesh then being unusable. Netgen's own failures
// come as "Netgen Exception: " and its text.
//
// Netgen's printout goes to the meshing log stream (netgen::mycout): while
// Netgen runs, std::cout writes there, so no other thread may write to
// std::cout meanwhile (Netgen's state is process-wide anyway). The debug
// file "BndLayerDebug.log" Netgen writes into the working folder is removed
// when empty, else moved into the folder of the meshing log when that
// folder exists.
void growBoundaryLayers3D(netgen::Mesh& mesh, const std::vector<int>& surfaceIds,
                          const std::vector<double>& thicknesses);

// Volume elements that are inverted or flat: a corner whose three edges span
// no positive volume (Netgen's orientation; relative to the element's size).
// Tetrahedra, pyramids and prisms are checked; other kinds are not counted.
int countInvertedVolumeElements(const netgen::Mesh& mesh);
