#pragma once

// Appending the mesh of one edge, face or solid to a larger Netgen mesh. Only
// for .cpp files of src/mesh (includes Netgen).

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

// Appends source (meshed on sourceGeometry, a geometry of exactly one edge,
// one face or one solid) to target:
// - points closer than 1e-6 of the diameter of target's geometry (of the
//   source's when target has none) to a point already there, or added
//   earlier in this merge, are fused with the lowest-numbered such point;
// - an edge mesh copies its segments with edge number e = index (-1: the
//   edge's emap number in targetGeometry minus 1), edgenr e + 1, si 1,
//   cd2i -1;
// - a face mesh adds a face descriptor (index, 1, 0, 1) (-1: surface number
//   GetNFD() + 1) and copies its surface elements onto it;
// - a solid mesh copies its volume elements with domain index (-1: the
//   solid's somap number in targetGeometry).
// Any other source geometry writes and throws (as tavin_exception) "Ng_MergeMesh()
// supports only single edge or single face or single solid as origin
// geometry. Passed Edges: <n>, Faces: <n>, Solids: <n>.".
void mergeNetgenMesh(netgen::Mesh& target, const netgen::OCCGeometry* targetGeometry, const netgen::Mesh& source,
                     const netgen::OCCGeometry* sourceGeometry, int index);
