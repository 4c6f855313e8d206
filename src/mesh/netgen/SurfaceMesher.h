#pragma once

// Drives the packaged Netgen's surface mesher for one face. Only for .cpp
// files of src/mesh (includes Netgen).
//
// As Netgen's own driver (OCCMeshSurface), parameter space comes first: the
// new points of the advancing front are placed in the face's (u, v) plane,
// which needs no projection. Plane space (local tangent planes, every new
// point projected onto the surface by a search over it) is the fallback,
// for faces whose parametrisation Netgen cannot work in (a sphere's poles,
// where parameter space throws); the projection makes it slow, a hundred
// times slower on a four-sided B-spline face.
//
// Netgen's advancing front runs on until its front closes or every front
// line has been given up. Both attempts here are bounded: a front that takes
// many more steps than it makes triangles (50 steps per triangle made and
// per boundary segment, after 20000 steps) is stopped, so that no face runs
// without end; the meshed area may not exceed twice the face's area either.

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

// Meshes face `faceNumber` of the geometry inside the mesh's segments whose
// si is faceNumber (their (u, v) filled, see FaceBoundary.h), with maximum
// size maxh and the parameters in netgen::mparam, puts the triangles on face
// descriptor `descriptor` and optimises them (edge swapping, smoothing,
// combining; mparam.optsteps2d rounds). An attempt that fails is removed
// again before the next. When both fail, throws netgen::NgException "the
// surface mesher failed (parameter space: <why>; plane space: <why>)" with
// no new triangles left. A boundary that is not closed (a point where more
// segments start than end, or the reverse) throws netgen::NgException before
// Netgen runs.
void meshFace(netgen::Mesh& mesh, netgen::OCCGeometry& geometry, int faceNumber, int descriptor, double maxh);
