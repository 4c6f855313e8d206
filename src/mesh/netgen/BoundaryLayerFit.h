#pragma once

// The plane geometry of two-dimensional boundary layers: which way each
// boundary point grows and how far its stack of layers may go without
// folding over itself. No Netgen here: points are plane coordinates.

#include <array>
#include <vector>

using Point2 = std::array<double, 2>;

// Closed boundary loops of a planar face: every point starts exactly one
// edge and ends exactly one, and the face lies on the left of each edge
// (a -> b).
struct LayerBoundary
{
    std::vector<Point2> points;
    std::vector<std::array<int, 2>> edges;
};

// Where the layers of each boundary point go: point i's layer at height h
// (0 <= h <= total) sits at points[i] + scale[i] * h * growth[i]. growth[i]
// keeps a layer at height h at distance h from both edges of the point;
// scale[i] in (0, 1] shrinks the stack where it would not fit.
struct LayerFit
{
    std::vector<Point2> growth;
    std::vector<double> scale;
    int shrunk = 0;       // points whose stack had to be shrunk
    double thinnest = 1;  // the smallest scale
};

// Fits a stack of the given total thickness: each point's stack is limited
// to a third of the free distance ahead of it (room for the opposite side's
// layers and for triangles) and may change between neighbours by at most
// half their distance; then every layer quadrilateral must be convex and
// counter-clockwise, and no layer side or inner edge may cross another or
// the boundary, otherwise the stacks involved are shrunk further. Throws
// tavin_exception ("Netgen Exception: ...") for boundaries that turn back on
// themselves and for stacks that cannot be made to fit.
LayerFit fitBoundaryLayers(const LayerBoundary& boundary, double total);

// The position of point i's layer at height h.
Point2 layerPoint(const LayerBoundary& boundary, const LayerFit& fit, int i, double h);
