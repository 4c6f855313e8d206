#pragma once

// Boundary preparation for the packaged Netgen's surface mesher. Only for
// .cpp files of src/mesh (includes Netgen).
//
// That mesher (6.2.1905) takes every boundary segment's (u, v) on the face
// from the segment itself, expects each segment to run the way its edge is
// used in the face's wire, and a seam edge once per side, each side with its
// own curve on the face. The pipeline merges edge meshes by position only and
// a seam once, so the face mesh's segments are completed here.

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

// Completes the segments of the mesh, which must all lie on the boundary of
// face `faceNumber` of the geometry: each is matched to its edge (by its
// normalised edge parameters, or by projection where those do not fit),
// turned to run the way the edge runs in the face, given the face number as
// si and its ends' (u, v) from the edge's curve on the face; a seam edge gets
// its second side, a reversed copy with the other curve on the face. Throws
// tavin_exception when a segment lies on no edge of the face.
void completeFaceBoundary(netgen::Mesh& mesh, const netgen::OCCGeometry& geometry, int faceNumber);
