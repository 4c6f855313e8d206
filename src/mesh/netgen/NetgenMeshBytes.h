#pragma once

// The content of a NetgenMesh as a compact block of bytes, to hand an
// entity's mesh from the process that meshed it to the one that merges it.
//
// Exact: points, segments, surface and volume elements are written as the
// packaged Netgen holds them in memory (every field, coordinates bit for
// bit), face descriptors field by field, so that the mesh read back merges
// and meshes on exactly as the original would. Netgen's own file format
// (Mesh::Save) rounds coordinates to 15 decimals and drops fields the merge
// copies (the surface points' (u, v)), and formats every number as text.
// The block starts with the record sizes of the build that wrote it: a
// reader of another build (another Netgen, other compile definitions)
// refuses it.

#include <cstdint>

class ByteReader;
class ByteSink;
class NetgenMesh;

// Writes points, segments (without boundary names), face descriptors,
// surface and volume elements. Geometry and local sizes are not written.
void writeNetgenMeshBytes(const NetgenMesh& mesh, ByteSink& sink);

// Appends what writeNetgenMeshBytes wrote to an empty mesh, the points
// keeping their number, type, layer and singularity. Throws tavin_exception
// for a block of another build, a damaged block or a mesh that is not empty.
void readNetgenMeshBytes(ByteReader& reader, NetgenMesh& mesh);
