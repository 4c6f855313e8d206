#pragma once

#include <string>

namespace netgen {
class Mesh;
}

// Writes a first-order Netgen mesh as a Gmsh 2.2 text file, so that Netgen's
// result is judged by the same checker as ours and gmsh's: the points, each
// edge segment once (line elements, tags: edge number), the surface elements
// (triangles and quadrangles, tags: face number) and the tetrahedra (tags:
// domain number) turned to Gmsh's orientation. Throws std::runtime_error for
// a file that cannot be written and for volume elements other than
// tetrahedra, which Netgen's first-order OCC pipeline does not make.
void writeNetgenMeshAsGmsh(const netgen::Mesh& mesh, const std::string& path);
