#pragma once

#include "mesh/ElementTypes.h"

#include <utility>
#include <vector>

// The prisms and pyramids that Netgen grows as boundary layers turn the other
// way round from Gmsh's convention, as its tetrahedra do (see
// NetgenNodeOrder.h): a prism's first triangle faces away from its second,
// a pyramid's base away from its apex. Mirroring the triangles (corners 1
// and 2, 4 and 5) and the base (corners 1 and 3) keeps every side face and
// turns one order into the other; the swaps are their own inverse, so the
// same call serves both directions.
inline void convertLayerNodeOrder(ElementTypes type, std::vector<int>& points)
{
    if (type == PRISM && points.size() >= 6) {
        std::swap(points[1], points[2]);
        std::swap(points[4], points[5]);
    } else if (type == PYRA && points.size() >= 5) {
        std::swap(points[1], points[3]);
    }
}
