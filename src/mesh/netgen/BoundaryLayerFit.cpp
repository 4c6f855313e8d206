/*
 * Fits two-dimensional boundary-layer stacks to closed boundary loops. It first checks that the
 * edges form loops, then gives each point a growth vector built from the normals of its two edges,
 * and then settles a height limit for each point. The limits start at the total thickness and are
 * cut to a share of the free distance ahead and to half the height at which converging neighbours
 * would meet. In rounds, they are then smoothed and checked for folded quadrilaterals and crossing
 * layer segments, and the offending points are shrunk. The final limits become per-point scales of
 * the total, which layerPoint applies to place any layer.
 */
#include "mesh/netgen/BoundaryLayerFit.h"

#include "tavin_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

Point2 operator-(const Point2& a, const Point2& b) { return {a[0] - b[0], a[1] - b[1]}; }
Point2 operator+(const Point2& a, const Point2& b) { return {a[0] + b[0], a[1] + b[1]}; }
Point2 operator*(double s, const Point2& a) { return {s * a[0], s * a[1]}; }
double dot(const Point2& a, const Point2& b) { return a[0] * b[0] + a[1] * b[1]; }
double cross(const Point2& a, const Point2& b) { return a[0] * b[1] - a[1] * b[0]; }
double length(const Point2& a) { return std::sqrt(dot(a, a)); }
// Callers only pass nonzero vectors, because zero-length edges and cancelling normals fail before
// unit is reached.
Point2 unit(const Point2& a) { return (1.0 / length(a)) * a; }

// The free distance ahead is shared by the layers of both sides and the
// triangles between them.
constexpr double kShareOfFreeDistance = 1.0 / 3.0;
// Neighbouring stacks differ by at most this times their distance.
constexpr double kStackSlope = 0.5;
// Each round shrinks the stacks that still do not fit by this factor.
constexpr double kShrink = 0.7;
constexpr int kMaxRounds = 200;
// Beyond this angle between the two edge normals (sharper than about 41
// degrees) a corner's growth vector is capped instead of growing without
// bound.
constexpr double kSharpCorner = 0.25;

// For each point, the index of the edge ending in it and of the edge starting at it, or -1 until
// such an edge is found.
struct Links
{
    std::vector<int> incoming, outgoing;
};

[[noreturn]] void fail(const std::string& text)
{
    throw tavin_exception("Netgen Exception: " + text);
}

Links linkEdges(const LayerBoundary& boundary)
{
    const int n = static_cast<int>(boundary.points.size());
    Links links{std::vector<int>(n, -1), std::vector<int>(n, -1)};
    for (int e = 0; e < static_cast<int>(boundary.edges.size()); ++e) {
        const auto [a, b] = boundary.edges[e];
        // Rejects out-of-range ids, one-point edges, and a second edge leaving or entering the
        // same point, so each point gets at most one link of each kind.
        if (a < 0 || a >= n || b < 0 || b >= n || a == b || links.outgoing[a] != -1 || links.incoming[b] != -1)
            fail("boundary layers need closed boundary loops");
        links.outgoing[a] = e;
        links.incoming[b] = e;
    }
    // With at most one link of each kind already ensured, requiring both for every point makes the
    // edges disjoint closed loops.
    for (int p = 0; p < n; ++p)
        if (links.incoming[p] == -1 || links.outgoing[p] == -1)
            fail("boundary layers need closed boundary loops");
    return links;
}

Point2 inwardNormal(const LayerBoundary& boundary, int e)
{
    const auto [a, b] = boundary.edges[e];
    const Point2 t = boundary.points[b] - boundary.points[a];
    if (length(t) == 0)
        fail("boundary edge without length");
    // Turning the tangent a quarter turn left points into the face, because the face lies left of
    // each edge: edge (0,0)->(1,0) gives (0,1).
    return unit(Point2{-t[1], t[0]});
}

std::vector<Point2> growthVectors(const LayerBoundary& boundary, const Links& links)
{
    std::vector<Point2> growth(boundary.points.size());
    for (std::size_t p = 0; p < growth.size(); ++p) {
        const Point2 n1 = inwardNormal(boundary, links.incoming[p]);
        const Point2 n2 = inwardNormal(boundary, links.outgoing[p]);
        const Point2 sum = n1 + n2;
        // Nearly opposite normals mean the boundary reverses at p, so it has no inward direction.
        if (length(sum) < 1e-6)
            fail("the boundary turns back on itself");
        // c is 1 plus the cosine between the normals, and sum has dot product c with each normal,
        // so sum/c puts height h at distance h from both edge lines. A straight boundary gives c=2
        // and growth n1; a right angle gives c=1 and growth of length √2. At or below 0.25 the
        // length sqrt(2/c) is capped at 1/sqrt(0.125) ≈ 2.83, its value at the threshold.
        const double c = 1 + dot(n1, n2);
        growth[p] = c > kSharpCorner ? (1.0 / c) * sum : (1.0 / std::sqrt(kSharpCorner / 2)) * unit(sum);
    }
    return growth;
}

// Distance from p along direction d to the nearest boundary edge that does
// not end in p.
double freeDistance(const LayerBoundary& boundary, int p, const Point2& d)
{
    double nearest = std::numeric_limits<double>::infinity();
    const Point2& origin = boundary.points[p];
    for (const auto& [a, b] : boundary.edges) {
        if (a == p || b == p)
            continue;
        const Point2 q0 = boundary.points[a], edge = boundary.points[b] - q0;
        const double denominator = cross(d, edge);
        // Skips edges nearly parallel to the ray, with the tolerance scaled by the edge length.
        if (std::abs(denominator) < 1e-14 * length(edge))
            continue;
        // Solves origin + s·d = q0 + u·edge by crossing both sides with edge and with d. Since d
        // is unit, s is a distance, and u in [0,1] keeps the hit on the segment. With no hit the
        // result stays infinite and the limit keeps total.
        const double s = cross(q0 - origin, edge) / denominator;
        const double u = cross(q0 - origin, d) / denominator;
        if (s > 0 && u >= 0 && u <= 1)
            nearest = std::min(nearest, s);
    }
    return nearest;
}

std::vector<double> initialLimits(const LayerBoundary& boundary, const std::vector<Point2>& growth, double total)
{
    std::vector<double> limit(boundary.points.size(), total);
    for (std::size_t p = 0; p < limit.size(); ++p) {
        const double ahead = freeDistance(boundary, static_cast<int>(p), unit(growth[p]));
        // The point moves limit·|growth|, so the distance ahead is divided by that length to turn
        // it into a limit on h.
        limit[p] = std::min(limit[p], kShareOfFreeDistance * ahead / length(growth[p]));
    }
    // Neighbours whose growth vectors converge (convex corners) meet where
    // their inner edge would vanish: stay well below that height.
    for (const auto& [a, b] : boundary.edges) {
        const Point2 edge = boundary.points[b] - boundary.points[a];
        // closing is how fast, per unit of h, the two tops approach along the edge; at equal h
        // they coincide at length/closing. Edge length 2 with closing 1 caps both limits at 1.
        const double closing = -dot(growth[b] - growth[a], unit(edge));
        if (closing > 0) {
            const double meet = length(edge) / closing;
            limit[a] = std::min(limit[a], 0.5 * meet);
            limit[b] = std::min(limit[b], 0.5 * meet);
        }
    }
    return limit;
}

void smooth(const LayerBoundary& boundary, std::vector<double>& limit)
{
    // Each pass lowers a point to its neighbour's limit plus half their distance and never raises
    // one. n passes cover any chain around a loop of n points, and the loop stops early once a
    // pass changes nothing.
    for (std::size_t round = 0; round < boundary.points.size(); ++round) {
        bool changed = false;
        for (const auto& [a, b] : boundary.edges) {
            const double step = kStackSlope * length(boundary.points[b] - boundary.points[a]);
            if (limit[b] > limit[a] + step) {
                limit[b] = limit[a] + step;
                changed = true;
            }
            if (limit[a] > limit[b] + step) {
                limit[a] = limit[b] + step;
                changed = true;
            }
        }
        if (!changed)
            return;
    }
}

// A segment of the layer layout: endpoints are point ids (boundary point p
// is p, its top layer point is p + n), owners the points whose stacks move it.
struct Piece
{
    int ends[2];
    Point2 from, to;
    // Empty for boundary pieces, which no stack moves.
    std::vector<int> owners;
};

bool crosses(const Piece& s, const Piece& t)
{
    auto side = [](const Point2& a, const Point2& b, const Point2& c) { return cross(b - a, c - a); };
    // The tolerance scales with the squared lengths, so the test does not depend on the size of
    // the boundary.
    const double scale = 1e-12 * (dot(s.to - s.from, s.to - s.from) + dot(t.to - t.from, t.to - t.from));
    const double o1 = side(s.from, s.to, t.from), o2 = side(s.from, s.to, t.to);
    const double o3 = side(t.from, t.to, s.from), o4 = side(t.from, t.to, s.to);
    // Both ends of one piece strictly on the same side of the other's line means they cannot meet.
    if (((o1 > scale && o2 > scale) || (o1 < -scale && o2 < -scale)))
        return false;
    if (((o3 > scale && o4 > scale) || (o3 < -scale && o4 < -scale)))
        return false;
    // Collinear pieces only meet when their extents overlap.
    const Point2 d = s.to - s.from;
    const double lo = std::min(dot(t.from - s.from, d), dot(t.to - s.from, d));
    const double hi = std::max(dot(t.from - s.from, d), dot(t.to - s.from, d));
    return hi >= 0 && lo <= dot(d, d);
}

bool sharesEnd(const Piece& s, const Piece& t)
{
    // Pieces that share a point id meet there by construction, for example a side piece and the
    // edges at its ends, so that meeting is not a crossing.
    return s.ends[0] == t.ends[0] || s.ends[0] == t.ends[1] || s.ends[1] == t.ends[0] || s.ends[1] == t.ends[1];
}

bool boxesApart(const Piece& s, const Piece& t)
{
    // A cheap rejection of pairs whose bounding boxes do not overlap, done before the orientation
    // tests.
    for (int k = 0; k < 2; ++k)
        if (std::max(s.from[k], s.to[k]) < std::min(t.from[k], t.to[k])
            || std::max(t.from[k], t.to[k]) < std::min(s.from[k], s.to[k]))
            return true;
    return false;
}

std::vector<Piece> layout(const LayerBoundary& boundary, const std::vector<Point2>& growth, const std::vector<double>& limit)
{
    const int n = static_cast<int>(boundary.points.size());
    auto top = [&](int p) { return boundary.points[p] + limit[p] * growth[p]; };
    std::vector<Piece> pieces;
    // Each edge gives a fixed boundary piece and a top piece moved by both ends, and each point
    // gives a side piece up to its top, so a loop of n points gives 3n pieces.
    for (const auto& [a, b] : boundary.edges) {
        pieces.push_back({{a, b}, boundary.points[a], boundary.points[b], {}});
        pieces.push_back({{a + n, b + n}, top(a), top(b), {a, b}});
    }
    for (int p = 0; p < n; ++p)
        pieces.push_back({{p, p + n}, boundary.points[p], top(p), {p}});
    return pieces;
}

// The stack points of quadrilaterals that are not convex and
// counter-clockwise, and of layer pieces that cross: the higher stack of a
// bad quadrilateral (both when alike), every stack moving a crossing piece.
std::set<int> misfits(const LayerBoundary& boundary, const std::vector<Point2>& growth, const std::vector<double>& limit)
{
    std::set<int> bad;
    for (const auto& [a, b] : boundary.edges) {
        // Ordered a, b, top b, top a, which is counter-clockwise with the face on the left, so
        // every turn must be positive beyond a threshold relative to the squared base.
        const Point2 corners[4] = {boundary.points[a], boundary.points[b], boundary.points[b] + limit[b] * growth[b],
                                   boundary.points[a] + limit[a] * growth[a]};
        const double size = dot(corners[1] - corners[0], corners[1] - corners[0]);
        bool convex = true;
        for (int k = 0; k < 4; ++k)
            convex = convex
                && cross(corners[(k + 1) % 4] - corners[k], corners[(k + 2) % 4] - corners[(k + 1) % 4]) > 1e-9 * size;
        if (convex)
            continue;
        // Actual heights decide the blame: ha=1, hb=0.995 marks both points, while ha=1, hb=0.5
        // marks only a.
        const double ha = limit[a] * length(growth[a]), hb = limit[b] * length(growth[b]);
        if (ha >= 0.99 * hb)
            bad.insert(a);
        if (hb >= 0.99 * ha)
            bad.insert(b);
    }
    const std::vector<Piece> pieces = layout(boundary, growth, limit);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece &s = pieces[i], &t = pieces[j];
            // Skips pairs of boundary pieces, which nothing can shrink, pairs touching at a shared
            // point, and pairs with separated boxes; the check is quadratic in the number of
            // pieces.
            if ((s.owners.empty() && t.owners.empty()) || sharesEnd(s, t) || boxesApart(s, t) || !crosses(s, t))
                continue;
            bad.insert(s.owners.begin(), s.owners.end());
            bad.insert(t.owners.begin(), t.owners.end());
        }
    return bad;
}

} // namespace

LayerFit fitBoundaryLayers(const LayerBoundary& boundary, double total)
{
    // The negated test also rejects NaN.
    if (!(total > 0))
        fail("boundary layers need a positive total thickness");
    const Links links = linkEdges(boundary);
    LayerFit fit;
    fit.growth = growthVectors(boundary, links);
    std::vector<double> limit = initialLimits(boundary, fit.growth, total);
    // Smoothing comes first in every round, because shrinking the bad points can break the slope
    // bound again; misfits left after kMaxRounds shrink rounds fail.
    for (int round = 0;; ++round) {
        smooth(boundary, limit);
        const std::set<int> bad = misfits(boundary, fit.growth, limit);
        if (bad.empty())
            break;
        if (round == kMaxRounds)
            fail("the boundary layers do not fit into the face");
        for (int p : bad)
            limit[p] *= kShrink;
    }
    fit.scale.resize(limit.size());
    for (std::size_t p = 0; p < limit.size(); ++p) {
        // Limits start at most at total and are only lowered; thinnest starts at 1, which is also
        // the result for an empty boundary.
        fit.scale[p] = std::min(1.0, limit[p] / total);
        fit.thinnest = std::min(fit.thinnest, fit.scale[p]);
        fit.shrunk += fit.scale[p] < 1.0 ? 1 : 0;
    }
    return fit;
}

Point2 layerPoint(const LayerBoundary& boundary, const LayerFit& fit, int i, double h)
{
    // i must be a valid point index, because nothing here checks it.
    return boundary.points[i] + (fit.scale[i] * h) * fit.growth[i];
}
