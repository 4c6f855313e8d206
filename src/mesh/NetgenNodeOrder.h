#pragma once

#include "mesh/ElementTypes.h"

#include <utility>
#include <vector>

// Netgen orders the corners of a tetrahedron the other way round from the
// Gmsh convention that our elements follow: copied verbatim, every
// tetrahedron would have negative volume in Gmsh, Elmer and every other
// reader. Swapping the last two corners turns one order into the other (the
// swap is its own inverse), so the same call serves both directions. Only
// the corners are touched: the mesher runs first-order, so the mid-side
// nodes of a second-order tetrahedron never come from Netgen.
inline void convertTetraNodeOrder(ElementTypes type, std::vector<int>& points)
{
    if ((type == TETRA || type == TETRA2) && points.size() >= 4)
        std::swap(points[2], points[3]);
}
