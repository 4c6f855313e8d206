#pragma once

// The system's own one-dimensional mesher: divides edges by the local mesh
// size into Netgen segments. Only for .cpp files of src/mesh (includes
// Netgen).

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include <vector>

// Samples the edge's curve at 10000 equal parameter steps, integrates
// length / local size (mesh.GetH) along it and places n = round(integral)
// segments (at least one) at equal shares of the integral. Fills the n - 1
// interior points and the n + 1 parameters, normalised to 0..1 over the
// edge's parameter range. Prints "divide edge: local h too small" when the
// samples run out and "CORRECTED" when the last two parameters collapse.
void divideEdgeByLocalSize(const netgen::Mesh& mesh, const TopoDS_Edge& edge, std::vector<netgen::MeshPoint>& points,
                           std::vector<double>& parameters);

// Meshes every edge of the geometry into the mesh: vertices first, then the
// divided edges, fusing points closer than 1e-6 of the geometry's diameter.
// Segments get edgenr = emap number + 1, si 1, cd2i -1, and their ends the
// emap number and the normalised parameters (swapped, with the ends, for a
// reversed edge). Degenerated edges, and closed edges shorter than the
// tolerance ("ignoring edge <n>. closed edge with length < <eps>"), are
// skipped. Throws tavin_exception "No points or segments in 1D mesh" when
// nothing came out.
void meshEdges(netgen::Mesh& mesh, const netgen::OCCGeometry& geometry);
