#pragma once

#include "mesh/model/ElementTypes.h"

#include <utility>
#include <vector>

// Netgen orders the corners of its volume elements the other way round from
// the Gmsh convention that our elements follow: copied verbatim, every
// tetrahedron, prism and pyramid would have negative volume in Gmsh, Elmer
// and every other reader. Swapping the last two corners of a tetrahedron,
// mirroring a prism's triangles (corners 1 and 2, 4 and 5) and a pyramid's
// base (corners 1 and 3) turns one order into the other; every swap is its
// own inverse, so the same call serves both directions. Only the corners
// are touched: the mesher runs first-order, so the mid-side nodes of a
// second-order tetrahedron never come from Netgen.
inline void convertVolumeNodeOrder(ElementTypes type, std::vector<int>& points)
{
    if ((type == TETRA || type == TETRA2) && points.size() >= 4) {
        std::swap(points[2], points[3]);
    } else if (type == PRISM && points.size() >= 6) {
        std::swap(points[1], points[2]);
        std::swap(points[4], points[5]);
    } else if (type == PYRA && points.size() >= 5) {
        std::swap(points[1], points[3]);
    }
}
