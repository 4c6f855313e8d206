#pragma once

// Three-dimensional boundary layers, the system's own (the packaged Netgen's
// GenerateBoundaryLayer takes one height list for every point and cannot
// make a stack fit). Only for .cpp files of src/mesh.

#include "mesh/netgen/BoundaryLayerSummary.h"

#include <string>
#include <vector>

namespace netgen {
class Mesh;
} // namespace netgen

// Grows stacks of prism layers into the tetrahedral volume mesh from the
// surface elements of the given face descriptors (1-based numbers),
// thicknesses innermost (at the surface) first. The surface stays where it
// is: the tetrahedra behind it give way inward, their surface points moved
// to the top of the stacks. Where the requested stack would squash the
// tetrahedra behind it or fold its own elements, it is lowered at that place
// (fewer layers, the outer ones dropped, and thinner ones; see
// BoundaryLayerFit3D.h), varying smoothly between neighbouring points; the
// layers of a point whose stack has ended sooner than its neighbours' close
// with pyramids and tetrahedra. Surfaces that do not grow layers are walls:
// points shared with them slide along them, and the layers' sides become
// quadrilaterals and triangles of the wall; segments follow the points
// (those along a wall get the stack's points too). Walls among
// heldSurfaceIds keep their points: the stacks end before them. Every
// element keeps the domain of the tetrahedra.
//
// Throws tavin_exception, leaving the mesh as it was, for a thickness that is
// not positive, a surface number without face descriptor, surfaces of
// different domains or none, a mesh without tetrahedra, and a request that
// cannot be met: where, inside a growing surface, not even a first layer of
// a tenth of the requested thickness fits. That message names the surface
// by surfaceNames[id - 1] (or its number when there are no names) and the
// highest stack that would fit. An element left inverted is reported the
// same way afterwards (the mesh then unusable).
//
// Writes "Preparing BL done" and "Meshing BL done" to standard output, and
// a line on the layers (and the compression) to the meshing log.
BoundaryLayerSummary growBoundaryLayers3D(netgen::Mesh& mesh, const std::vector<int>& surfaceIds,
                                          const std::vector<double>& thicknesses,
                                          const std::vector<std::string>& surfaceNames = {},
                                          const std::vector<int>& heldSurfaceIds = {});

// Volume elements that are inverted or flat: a corner whose three edges span
// no positive volume (Netgen's orientation; relative to the element's size).
// Tetrahedra, pyramids and prisms are checked; other kinds are not counted.
int countInvertedVolumeElements(const netgen::Mesh& mesh);
