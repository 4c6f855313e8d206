/*
 * Gives the volume kinds their corner adjacency and face lists as fixed tables of local node
 * indices, which go to the shared helpers adjacentCorners and facesFrom. TETRA2 only marks its
 * mid-side nodes.
 */
#include "mesh/model/VolumeElements.h"

namespace {
// Row i lists the three edge neighbours of hexahedron corner i, e.g. corner 0 joins 1 and 3 on the
// bottom and 4 above it.
const std::vector<std::vector<int>> hexaCorners{{1, 3, 4}, {0, 2, 5}, {3, 6, 1}, {0, 2, 7},
                                                {5, 0, 7}, {4, 6, 1}, {7, 5, 2}, {4, 6, 3}};
const std::vector<std::vector<int>> prismCorners{{1, 3, 2}, {0, 2, 4}, {5, 0, 1},
                                                 {0, 4, 5}, {5, 3, 1}, {2, 3, 4}};
// Rows 0 to 3 are base corners (two base neighbours plus apex 4); row 4, the apex, lists all four
// base corners.
const std::vector<std::vector<int>> pyraCorners{{1, 3, 4}, {0, 2, 4}, {1, 3, 4}, {0, 4, 2}, {0, 1, 2, 3}};

// Each row holds one face's local node indices, in the order the Face receives them.
const std::vector<std::vector<int>> tetraFaces{{0, 1, 2}, {1, 3, 2}, {3, 0, 2}, {0, 3, 1}};
const std::vector<std::vector<int>> hexaFaces{{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6},
                                              {4, 0, 3, 7}, {3, 2, 6, 7}, {5, 1, 0, 4}};
// Triangles hold three indices and quadrilateral sides four, so the faces of one prism differ in
// length.
const std::vector<std::vector<int>> prismFaces{{0, 1, 2}, {0, 3, 4, 1}, {2, 5, 3, 0}, {1, 4, 5, 2}, {3, 5, 4}};
} // namespace

std::vector<Face> TETRAelement::getFaces() const
{
    return facesFrom(tetraFaces);
}

std::vector<std::shared_ptr<Node>> HEXAelement::getAdjacentNodes(const std::shared_ptr<Node>& node) const
{
    return adjacentCorners(node, hexaCorners);
}

std::vector<Face> HEXAelement::getFaces() const
{
    return facesFrom(hexaFaces);
}

std::vector<std::shared_ptr<Node>> PRISMelement::getAdjacentNodes(const std::shared_ptr<Node>& node) const
{
    return adjacentCorners(node, prismCorners);
}

std::vector<Face> PRISMelement::getFaces() const
{
    return facesFrom(prismFaces);
}

std::vector<std::shared_ptr<Node>> PYRAelement::getAdjacentNodes(const std::shared_ptr<Node>& node) const
{
    return adjacentCorners(node, pyraCorners);
}

void TETRA2element::markMidNodes()
{
    // Starts at index 4: the six mid-side nodes 4 to 9.
    markMidNodesFrom(4);
}
