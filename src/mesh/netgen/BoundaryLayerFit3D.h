#pragma once

// The geometry of three-dimensional boundary layers: which way each surface
// point grows, how high its stack may be and how many layers it carries, so
// that neither the tetrahedra behind the surface nor the layer elements turn
// inside out. No Netgen here: a volume of tetrahedra bounded by triangles,
// both as plain point numbers.

#include <array>
#include <vector>

using Point3 = std::array<double, 3>;

// A closed surface of triangles around a volume of tetrahedra. Triangles run
// counter-clockwise seen from outside (right-hand normal outward); a
// tetrahedron (a, b, c, d) lies behind its face (a, b, c): d is on the side
// opposite that face's right-hand normal. Layers grow from the triangles
// whose `grows` is set; the others are walls that the layer points next to
// them slide along.
struct LayerVolume
{
    struct Triangle
    {
        std::array<int, 3> corners;
        int surface = 0;
        bool grows = false;
        // A wall whose points must stay where they are (its mesh is shared
        // with a volume that does not take part): stacks end before it.
        bool holds = false;
    };
    std::vector<Point3> points;
    std::vector<Triangle> triangles;
    std::vector<std::array<int, 4>> tetrahedra;
};

// The stack of every point. Point p with layers[p] = n > 0 has its layer k
// (1 <= k <= n) topped at points[p] + scale[p] * heights[k - 1] * growth[p],
// heights being the requested cumulative heights; its stack ends at
// height[p] = scale[p] * heights[n - 1]. Points with n = 0 do not grow.
struct LayerStacks
{
    std::vector<Point3> growth;
    std::vector<double> height;
    std::vector<double> scale;
    std::vector<int> layers;
};

// Where the request could not be met in full.
struct LayerFitReport
{
    int growingPoints = 0;
    // Points whose stack is lower than requested (fewer or thinner layers).
    int compressed = 0;
    // The lowest stack among the growing points that carry layers.
    double thinnestStack = 0;
    // Points inside the growing surfaces (not on a wall) where not even a
    // first layer of the least allowed thickness fits, by surface.
    std::vector<std::array<int, 2>> refusedBySurface; // {surface, points}
    // The highest stack that would have fitted at those points.
    double roomAtRefused = 0;
};

struct LayerFit3D
{
    LayerStacks stacks;
    LayerFitReport report;
};

// A first layer is never made thinner than this share of the requested one;
// where even that does not fit, the point carries no layer.
constexpr double kLeastFirstLayerShare = 0.1;

// Fits stacks of the requested cumulative heights (increasing, the last one
// the whole stack) to the volume: each stack is at most as high as the
// request, lower where the tetrahedra behind it would keep less than a
// third of their volume or a layer element would fold, varying between
// neighbouring points by at most half their distance, with fewer layers
// (the outer ones dropped, the rest thinned) where it is lower.
LayerFit3D fitBoundaryLayers3D(const LayerVolume& volume, const std::vector<double>& heights);

// Position of point p's layer k (0 = the surface) under the stacks.
Point3 layerPosition(const LayerVolume& volume, const LayerStacks& stacks, const std::vector<double>& heights, int p,
                     int k);

// The element of one layer over a growing triangle, in Netgen's corner
// order, from the points of the triangle's corners (outward order) at the
// layer's bottom and top; a corner whose stack has ended has the same point
// at both. A prism when all three corners grow at that level, a pyramid when
// one has stopped, a tetrahedron when two have, nothing when all three have.
std::vector<int> layerElementCorners(const std::array<int, 3>& bottom, const std::array<int, 3>& top);

// Netgen's orientation test for tetrahedra, pyramids and prisms in its
// corner order; flat corners (below `margin` of the product of their edge
// lengths) count as inverted.
bool isPositiveElement(const std::vector<Point3>& corners, double margin = 1e-10);
