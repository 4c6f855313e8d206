/*
 * Areas, faces and adjacency of the surface kinds, built on the shared corner helpers.
 */
#include "mesh/model/SurfaceElements.h"

namespace {
// Row i lists the boundary neighbours of corner i: corner 0 touches 1 and 3, never the opposite
// corner 2.
const std::vector<std::vector<int>> quadCorners{{1, 3}, {0, 2}, {1, 3}, {0, 2}};
} // namespace

double TRIelement::getArea() const
{
    return triangleArea(0, 1, 2);
}

std::vector<Face> TRIelement::getFaces() const
{
    return facesFrom({{0, 1, 2}});
}

std::vector<std::shared_ptr<Node>> QUADelement::getAdjacentNodes(const std::shared_ptr<Node>& node) const
{
    return adjacentCorners(node, quadCorners);
}

double QUADelement::getArea() const
{
    // Splits the quadrilateral along diagonal 0-2 into two triangles.
    return triangleArea(0, 1, 2) + triangleArea(0, 3, 2);
}

std::vector<Face> QUADelement::getFaces() const
{
    return facesFrom({{0, 1, 2, 3}});
}

double TRI2element::getArea() const
{
    return triangleArea(0, 1, 2);
}

void TRI2element::markMidNodes()
{
    markMidNodesFrom(3);
}
