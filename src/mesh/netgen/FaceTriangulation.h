#pragma once

// The triangulation Netgen's local sizes are built from. Only for .cpp files
// of src/mesh (includes Netgen).
//
// OCCSetLocalMeshSize reads every face's OCCT triangulation and, when a face
// has none, triangulates the whole shape once (BRepMesh, deflection 0.01
// relative, angle 0.5) and reads the triangulations again without checking
// them: a face OCCT cannot triangulate (its boundary crosses itself) makes
// it dereference a null triangulation and the process dies.

#include <mystdlib.h>
#include <occgeom.hpp>

#include <vector>

// Triangulates the geometry's shape exactly as OCCSetLocalMeshSize would when
// some face has no triangulation (so that it then finds them all and does
// not triangulate again), and returns the numbers (in the geometry's face
// map) of the faces that still have none, ascending; empty when every face
// has one.
std::vector<int> triangulateFacesAsNetgen(netgen::OCCGeometry& geometry);
