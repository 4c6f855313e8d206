#pragma once

#include "mesh/model/Mesh.h"

#include <string>

// Checks that a generated mesh is right, not just counted. Each reports its
// findings as gtest failures (non-fatal), naming the entity or element.
namespace quality {

// Signed volume of a tetrahedron in the Gmsh convention (positive when
// corner 3 lies on the side of (0, 1, 2) that their right-hand normal
// points to).
double tetraVolume(const Element& tetra);

// Every tetrahedron face is shared by at most two tetrahedra; a face of one
// tetrahedron only is a triangle of some face mesh; every face-mesh triangle
// bounds one tetrahedron, or two of different solids; no triangle is meshed
// twice.
void expectConforming(const Mesh& mesh);

// No tetrahedron with a volume of at most 1e-12 of the mean.
void expectPositiveTetrahedra(const Mesh& mesh);

// Per solid entity: the volume of its tetrahedra equals the solid's volume
// within the relative tolerance.
void expectSolidVolumes(const Mesh& mesh, double tolerance);

// Per face entity with elements: the area of its face mesh equals the face's
// area within the relative tolerance.
void expectFaceAreas(const Mesh& mesh, double tolerance);

// Every element lies on the entity it is attached to: a line's ends on its
// edge, a surface element's corners on its face, a volume element's centre
// inside its solid. Checks every stride-th element of each kind (1: all).
void expectElementsOnTheirEntities(const Mesh& mesh, int stride = 1);

// On a planar face: every surface element of the entity turns the same way
// as the first one (both triangles of a quadrilateral included) and none is
// degenerate.
void expectNoInvertedSurfaceElements(const Mesh& mesh, const std::string& entityName);

} // namespace quality
