#pragma once

#include <string>
#include <vector>

// A Gmsh 2.2 text mesh read into plain arrays: the real-CAD benchmark judges
// every mesher's file by the same few lines of code, independent of the
// library's own reader.

// The shape of an element, from which corners, faces and volume follow.
enum class MshFamily { Point, Line, Triangle, Quadrangle, Tetrahedron, Hexahedron, Prism, Pyramid };

// Corner count of a family (higher-order nodes follow the corners in Gmsh's
// element node order).
int cornerCount(MshFamily family);

// 0 for points, 1 for lines, 2 for triangles and quadrangles, 3 otherwise.
int dimensionOf(MshFamily family);

struct MshMesh
{
    std::vector<double> coordinates;   // x, y, z of node i at 3i, 3i+1, 3i+2
    std::vector<MshFamily> families;   // one per element, in file order
    std::vector<int> cornerStart;      // element e's corners: corners[cornerStart[e]..]
    std::vector<int> corners;          // node indices (0-based positions in coordinates)

    int nodeCount() const { return int(coordinates.size() / 3); }
    int elementCount() const { return int(families.size()); }
    const int* cornersOf(int element) const { return corners.data() + cornerStart[element]; }
};

// Reads the $Nodes and $Elements sections of a Gmsh 2.x ASCII file (other
// sections are skipped). Throws std::runtime_error naming the file and the
// fault: unreadable file, binary variant, unknown element type, an element
// that names a node the file does not have.
MshMesh readMshText(const std::string& path);
