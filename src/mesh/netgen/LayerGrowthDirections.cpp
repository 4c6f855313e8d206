/*
 * Computes the direction in which each point's layer stack grows. For every point, the inward
 * triangle normals, weighted by the triangle's angle at that point, are summed over all growing
 * triangles and also per surface, with growing surfaces and walls kept apart. The growing sum is
 * projected off the walls and lengthened so that its component along the most tilted growing
 * normal is one. Held points, and points left with no way to go, get zero.
 */
#include "mesh/netgen/LayerGrowthDirections.h"

#include "mesh/netgen/Vector3.h"

#include <algorithm>
#include <map>

using namespace vector3;

namespace {

// Below this cosine between the growth direction and a growing surface's
// normal the direction is not lengthened further (corners sharper than
// about 150 degrees between the faces' normals).
constexpr double kLeastCosine = 0.25;

// The angle of a triangle at its corner j.
double cornerAngle(const LayerVolume& volume, const LayerVolume::Triangle& triangle, int j)
{
    const Vector& here = volume.points[triangle.corners[j]];
    const Vector a = unit(volume.points[triangle.corners[(j + 1) % 3]] - here);
    const Vector b = unit(volume.points[triangle.corners[(j + 2) % 3]] - here);
    // A dot product of unit vectors can round just past ±1; clamping keeps acos from returning
    // NaN.
    return std::acos(std::clamp(dot(a, b), -1.0, 1.0));
}

Vector inwardNormal(const LayerVolume& volume, const LayerVolume::Triangle& triangle)
{
    const Vector& a = volume.points[triangle.corners[0]];
    return -1.0 * unit(cross(volume.points[triangle.corners[1]] - a, volume.points[triangle.corners[2]] - a));
}

// The angle-weighted normals around one point, per surface, for the growing
// surfaces and the walls apart.
struct PointNormals
{
    Vector growing{0, 0, 0};
    std::map<int, Vector> growingBySurface;
    std::map<int, Vector> wallBySurface;
    bool held = false;
};

std::vector<PointNormals> normalsAtPoints(const LayerVolume& volume)
{
    std::vector<PointNormals> normals(volume.points.size());
    for (const auto& triangle : volume.triangles) {
        const Vector normal = inwardNormal(volume, triangle);
        for (int j = 0; j < 3; ++j) {
            // Weighting by corner angle keeps the sum independent of how finely the surface is
            // split: around a point inside a flat patch the angles add up to 2π whatever the
            // number of triangles.
            const Vector weighted = cornerAngle(volume, triangle, j) * normal;
            PointNormals& at = normals[triangle.corners[j]];
            auto& bySurface = triangle.grows ? at.growingBySurface : at.wallBySurface;
            auto [entry, added] = bySurface.emplace(triangle.surface, weighted);
            if (!added)
                entry->second = entry->second + weighted;
            if (triangle.grows)
                at.growing = at.growing + weighted;
            at.held = at.held || triangle.holds;
        }
    }
    return normals;
}

// m without its parts along the walls' normals; zero when the walls leave
// no way to go.
Vector alongWalls(Vector m, const std::map<int, Vector>& walls)
{
    std::vector<Vector> basis;
    for (const auto& [surface, normal] : walls) {
        Vector e = unit(normal);
        for (const Vector& b : basis)
            e = e - dot(e, b) * b;
        // A wall normal whose remainder after removing the normals already taken is 1e-3 or
        // shorter adds no new constraint and is dropped.
        if (length(e) > 1e-3)
            basis.push_back(unit(e));
    }
    if (basis.size() >= 3)
        return {0, 0, 0};
    // Example: one wall with normal (0, 0, 1) turns m = (1, 0, 1) into (1, 0, 0), so the point
    // slides along the wall.
    for (const Vector& b : basis)
        m = m - dot(m, b) * b;
    return length(m) > 1e-6 ? unit(m) : Vector{0, 0, 0};
}

Vector directionAt(const PointNormals& normals)
{
    if (normals.held)
        return {0, 0, 0};
    const Vector u = alongWalls(unit(normals.growing), normals.wallBySurface);
    if (length(u) == 0)
        return u;
    double least = 1;
    // Scaling by 1 / least makes u's component along the most tilted normal exactly 1: two faces
    // at right angles, with u on their bisector, give least ≈ 0.707 and a length of about 1.414,
    // capped at 4 by kLeastCosine.
    for (const auto& [surface, normal] : normals.growingBySurface)
        least = std::min(least, dot(unit(normal), u));
    // A direction at or beyond perpendicular to some growing surface cannot leave it; NaN also
    // fails this test.
    if (!(least > 0))
        return {0, 0, 0};
    return (1.0 / std::max(least, kLeastCosine)) * u;
}

} // namespace

GrowthDirections growthDirections(const LayerVolume& volume)
{
    const std::vector<PointNormals> normals = normalsAtPoints(volume);
    GrowthDirections directions;
    const std::size_t n = volume.points.size();
    directions.growth.assign(n, Point3{0, 0, 0});
    directions.onGrowingSurface.assign(n, false);
    directions.onWall.assign(n, false);
    directions.surface.assign(n, 0);
    for (std::size_t p = 0; p < n; ++p) {
        // Points touched by no growing triangle keep zero growth, false flags and surface 0.
        if (normals[p].growingBySurface.empty())
            continue;
        directions.onGrowingSurface[p] = true;
        directions.onWall[p] = !normals[p].wallBySurface.empty();
        // The smallest growing surface number, since the map is ordered by key.
        directions.surface[p] = normals[p].growingBySurface.begin()->first;
        directions.growth[p] = directionAt(normals[p]);
    }
    return directions;
}
