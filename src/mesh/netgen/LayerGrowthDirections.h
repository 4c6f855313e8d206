#pragma once

// Which way the layer stack of each surface point grows (see
// BoundaryLayerFit3D.h for the volume it works on).

#include "mesh/netgen/BoundaryLayerFit3D.h"

#include <vector>

struct GrowthDirections
{
    // Per point: the direction of growth, scaled so that moving by h along
    // it keeps a distance of about h from every growing surface at the point
    // (longer in corners, at most four times the unit length); zero where
    // the point does not grow.
    std::vector<Point3> growth;
    // Per point: on a growing triangle.
    std::vector<bool> onGrowingSurface;
    // Per point: also on a wall (a triangle that does not grow), along which
    // the point slides; its stack may end there.
    std::vector<bool> onWall;
    // Per point: a surface of a growing triangle at it (0 for none).
    std::vector<int> surface;
};

// Inward, along the angle-weighted mean of the growing triangles' normals,
// turned into the walls at the point so that it slides along them. A point
// that walls hold in place (three walls, or a wall in line with the growing
// surface), that a holding wall keeps in place, or whose growing surfaces
// face opposite ways gets no direction.
GrowthDirections growthDirections(const LayerVolume& volume);
