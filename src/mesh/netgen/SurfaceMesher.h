#pragma once

// Drives the packaged Netgen's surface mesher for one face. Only for .cpp
// files of src/mesh (includes Netgen).
//
// Netgen's own driver (OCCMeshSurface) tries parameter space first, which
// throws at a sphere's poles before its retry can run; here plane-space
// projection (local tangent planes, by 3D position) comes first and
// parameter space is the fallback.

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

// Meshes face `faceNumber` of the geometry inside the mesh's segments whose
// si is faceNumber (their (u, v) filled, see FaceBoundary.h), with maximum
// size maxh and the parameters in netgen::mparam, puts the triangles on face
// descriptor `descriptor` and optimises them (edge swapping, smoothing,
// combining; mparam.optsteps2d rounds). An attempt Netgen gives up on is
// removed again before the next. Returns false, with no new triangles, when
// both attempts failed. A boundary that is not closed (a point where more
// segments start than end, or the reverse) throws netgen::NgException before
// Netgen runs.
bool meshFace(netgen::Mesh& mesh, netgen::OCCGeometry& geometry, int faceNumber, int descriptor, double maxh);
