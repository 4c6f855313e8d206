/*
 * Computes a shape quality for triangles and tetrahedra from their corner nodes alone, so the
 * mid-side nodes of second-order kinds play no part. Other kinds, and elements with dropped nodes
 * or too few nodes, give no value. Both measures are scaled so that a regular shape scores 1 and a
 * flat one scores 0.
 */
#include "mesh/model/ElementQuality.h"

#include "mesh/model/Element.h"
#include "mesh/model/Node.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Sum of the squared lengths of every edge between the corners.
double squaredEdgeSum(const std::vector<Point>& corners)
{
    double sum = 0;
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            const Point edge = minus(corners[j], corners[i]);
            sum += dot(edge, edge);
        }
    return sum;
}

double triangleQuality(const std::vector<Point>& c)
{
    const Point normal = cross(minus(c[1], c[0]), minus(c[2], c[0]));
    const double area = 0.5 * std::sqrt(dot(normal, normal));
    const double edges = squaredEdgeSum(c);
    // For an equilateral triangle of side 1, the area is √3/4 and the edge sum is 3, so
    // 4√3·(√3/4)/3 = 1. A zero edge sum means all corners coincide.
    return edges > 0 ? 4.0 * std::sqrt(3.0) * area / edges : 0.0;
}

double tetrahedronQuality(const std::vector<Point>& c)
{
    const double volume = std::fabs(dot(cross(minus(c[1], c[0]), minus(c[2], c[0])), minus(c[3], c[0]))) / 6.0;
    const double edges = squaredEdgeSum(c);
    // Volume is taken as an absolute value, so corner orientation does not matter. For a regular
    // tetrahedron of side 1, V = 1/(6√2) and (3V)² = 1/8, whose cube root is 1/2. Then 12·(1/2)/6
    // = 1.
    return edges > 0 ? 12.0 * std::cbrt(3.0 * volume * 3.0 * volume) / edges : 0.0;
}

} // namespace

std::optional<double> elementQuality(const Element& element)
{
    std::size_t cornerCount = 0;
    switch (element.getType()) {
    case TRI:
    case TRI2:
        cornerCount = 3;
        break;
    case TETRA:
    case TETRA2:
        cornerCount = 4;
        break;
    default:
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Node>> nodes;
    try {
        nodes = element.getNodes();
    } catch (const std::bad_weak_ptr&) {
        return std::nullopt;
    }
    if (nodes.size() < cornerCount)
        return std::nullopt;
    std::vector<Point> corners;
    // Only the first cornerCount positions, which hold the corners, enter the measure.
    for (std::size_t i = 0; i < cornerCount; ++i)
        corners.push_back({nodes[i]->getX(), nodes[i]->getY(), nodes[i]->getZ()});
    return cornerCount == 3 ? triangleQuality(corners) : tetrahedronQuality(corners);
}
