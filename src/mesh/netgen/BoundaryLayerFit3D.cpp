#include "mesh/netgen/BoundaryLayerFit3D.h"

#include "mesh/netgen/LayerGrowthDirections.h"
#include "mesh/netgen/Vector3.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <set>

using namespace vector3;

namespace {

// A point moving alone goes at most this share of the way to the opposite
// face of any tetrahedron at it...
constexpr double kShareOfRoom = 0.5;
// ...and every tetrahedron keeps at least this share of its volume when all
// of its points have moved.
constexpr double kKeptVolume = 1.0 / 3.0;
// Neighbouring stacks differ by at most this times their distance.
constexpr double kStackSlope = 0.5;
// Each round lowers the stacks at misfits by this factor.
constexpr double kShrink = 0.7;
constexpr int kMaxRounds = 80;
// Layer elements must not be more skewed than this (the sine-like measure of
// their flattest corner).
constexpr double kLayerElementMargin = 0.01;

double tetraVolume(const Point3& a, const Point3& b, const Point3& c, const Point3& d)
{
    return dot(cross(a - d, b - d), c - d) / 6.0;
}

bool cornerIsPositive(const Point3& corner, const Point3& a, const Point3& b, const Point3& c, double margin)
{
    const Point3 u = a - corner, v = b - corner, w = c - corner;
    return dot(cross(u, v), w) > margin * length(u) * length(v) * length(w);
}

// The stack a point gets for an allowed height: the fewest requested layers
// that reach it, thinned to end there; none below the least first layer.
void setStack(LayerStacks& stacks, int p, double allowed, const std::vector<double>& heights)
{
    const double least = kLeastFirstLayerShare * heights.front();
    if (!(allowed >= least) || length(stacks.growth[p]) == 0) {
        stacks.layers[p] = 0;
        stacks.scale[p] = 0;
        stacks.height[p] = 0;
        return;
    }
    allowed = std::min(allowed, heights.back());
    const int n = int(std::lower_bound(heights.begin(), heights.end(), allowed * (1 - 1e-12)) - heights.begin()) + 1;
    stacks.layers[p] = std::min(n, int(heights.size()));
    stacks.scale[p] = allowed / heights[stacks.layers[p] - 1];
    stacks.height[p] = allowed;
}

struct Neighbour
{
    int point;
    double distance;
};

std::vector<std::vector<Neighbour>> surfaceNeighbours(const LayerVolume& volume)
{
    std::vector<std::set<int>> linked(volume.points.size());
    for (const auto& triangle : volume.triangles)
        for (int j = 0; j < 3; ++j) {
            linked[triangle.corners[j]].insert(triangle.corners[(j + 1) % 3]);
            linked[triangle.corners[(j + 1) % 3]].insert(triangle.corners[j]);
        }
    std::vector<std::vector<Neighbour>> neighbours(volume.points.size());
    for (std::size_t p = 0; p < linked.size(); ++p)
        for (int q : linked[p])
            neighbours[p].push_back({q, length(volume.points[q] - volume.points[p])});
    return neighbours;
}

// Lowers the allowed heights until neighbours differ by at most the slope
// times their distance (from the lowest up, as shortest paths).
void smooth(std::vector<double>& allowed, const std::vector<std::vector<Neighbour>>& neighbours,
            const std::vector<bool>& grows)
{
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (std::size_t p = 0; p < allowed.size(); ++p)
        if (grows[p])
            queue.push({allowed[p], int(p)});
    while (!queue.empty()) {
        const auto [height, p] = queue.top();
        queue.pop();
        if (height > allowed[p])
            continue;
        for (const Neighbour& q : neighbours[p]) {
            const double limit = height + kStackSlope * q.distance;
            if (grows[q.point] && allowed[q.point] > limit) {
                allowed[q.point] = limit;
                queue.push({limit, q.point});
            }
        }
    }
}

// The tetrahedra with growing points, with their volume before.
struct MovedTetrahedron
{
    int index;
    double volume;
};

class StackFitter
{
public:
    StackFitter(const LayerVolume& volume, const std::vector<double>& heights)
        : volume(volume), heights(heights), directions(growthDirections(volume)),
          neighbours(surfaceNeighbours(volume))
    {
        const std::size_t n = volume.points.size();
        stacks.growth = directions.growth;
        stacks.height.assign(n, 0);
        stacks.scale.assign(n, 0);
        stacks.layers.assign(n, 0);
        for (std::size_t t = 0; t < volume.tetrahedra.size(); ++t) {
            const auto& tet = volume.tetrahedra[t];
            if (std::any_of(tet.begin(), tet.end(), [&](int p) { return directions.onGrowingSurface[p]; }))
                moved.push_back({int(t), volumeOf(tet, volume.points)});
        }
        for (std::size_t i = 0; i < volume.triangles.size(); ++i)
            if (volume.triangles[i].grows)
                growing.push_back(int(i));
    }

    LayerFit3D fit()
    {
        // Each round lowers the stacks at misfits; a stack lowered below the
        // least first layer has no layers and can no longer misfit, so the
        // rounds end well before the limit.
        std::vector<double> allowed = initialRoom();
        for (int round = 0; round < kMaxRounds; ++round) {
            smooth(allowed, neighbours, directions.onGrowingSurface);
            for (std::size_t p = 0; p < allowed.size(); ++p)
                setStack(stacks, int(p), allowed[p], heights);
            const std::set<int> misfit = misfits();
            if (misfit.empty())
                break;
            for (int p : misfit)
                allowed[p] *= round + 1 < kMaxRounds ? kShrink : 0;
        }
        for (std::size_t p = 0; p < allowed.size(); ++p)
            setStack(stacks, int(p), allowed[p], heights);
        return {stacks, report(allowed)};
    }

private:
    static double volumeOf(const std::array<int, 4>& tet, const std::vector<Point3>& at)
    {
        return tetraVolume(at[tet[0]], at[tet[1]], at[tet[2]], at[tet[3]]);
    }

    // The request, lowered where a point alone would squash a tetrahedron.
    std::vector<double> initialRoom() const
    {
        std::vector<double> allowed(volume.points.size(), 0);
        for (std::size_t p = 0; p < allowed.size(); ++p)
            if (directions.onGrowingSurface[p] && length(directions.growth[p]) > 0)
                allowed[p] = heights.back();
        for (const MovedTetrahedron& m : moved) {
            const auto& tet = volume.tetrahedra[m.index];
            for (int j = 0; j < 4; ++j) {
                const int p = tet[j];
                if (allowed[p] == 0)
                    continue;
                std::array<Point3, 4> corners;
                for (int k = 0; k < 4; ++k)
                    corners[k] = volume.points[tet[k]];
                corners[j] = corners[j] + directions.growth[p];
                const double rate = tetraVolume(corners[0], corners[1], corners[2], corners[3]) - m.volume;
                if (rate < 0)
                    allowed[p] = std::min(allowed[p], kShareOfRoom * m.volume / -rate);
            }
        }
        return allowed;
    }

    Point3 top(int p) const
    {
        return volume.points[p] + stacks.height[p] * stacks.growth[p];
    }

    Point3 level(int p, int k) const
    {
        return layerPosition(volume, stacks, heights, p, k);
    }

    // Growing points of tetrahedra that would keep too little volume and of
    // layer elements that would fold.
    std::set<int> misfits() const
    {
        std::set<int> bad;
        for (const MovedTetrahedron& m : moved) {
            const auto& tet = volume.tetrahedra[m.index];
            const double after = tetraVolume(top(tet[0]), top(tet[1]), top(tet[2]), top(tet[3]));
            if (after < kKeptVolume * m.volume)
                for (int p : tet)
                    if (stacks.layers[p] > 0)
                        bad.insert(p);
        }
        for (int i : growing) {
            const auto& corners = volume.triangles[i].corners;
            const int most = std::max({stacks.layers[corners[0]], stacks.layers[corners[1]], stacks.layers[corners[2]]});
            for (int k = 1; k <= most; ++k)
                if (!layerFits(corners, k)) {
                    for (int p : corners)
                        if (stacks.layers[p] > 0)
                            bad.insert(p);
                    break;
                }
        }
        return bad;
    }

    bool layerFits(const std::array<int, 3>& corners, int k) const
    {
        // Point ids standing for the levels: a corner whose stack has ended
        // keeps its top at both levels.
        std::array<int, 3> bottom, upper;
        std::vector<Point3> at;
        for (int j = 0; j < 3; ++j) {
            const int p = corners[j], n = stacks.layers[p];
            bottom[j] = 2 * j;
            upper[j] = k <= n ? 2 * j + 1 : 2 * j;
            at.push_back(level(p, std::min(k - 1, n)));
            at.push_back(level(p, std::min(k, n)));
        }
        std::vector<Point3> element;
        for (int id : layerElementCorners(bottom, upper))
            element.push_back(at[id]);
        return element.empty() || isPositiveElement(element, kLayerElementMargin);
    }

    LayerFitReport report(const std::vector<double>& allowed) const
    {
        LayerFitReport result;
        std::map<int, int> refused;
        bool any = false;
        for (std::size_t p = 0; p < allowed.size(); ++p) {
            // Points that walls hold in place have no stack to compress.
            if (!directions.onGrowingSurface[p] || length(directions.growth[p]) == 0) {
                if (directions.onGrowingSurface[p] && !directions.onWall[p])
                    ++refused[directions.surface[p]];
                continue;
            }
            ++result.growingPoints;
            if (stacks.layers[p] > 0) {
                result.compressed += stacks.height[p] < heights.back() * (1 - 1e-9);
                result.thinnestStack = any ? std::min(result.thinnestStack, stacks.height[p]) : stacks.height[p];
                any = true;
                continue;
            }
            ++result.compressed;
            if (!directions.onWall[p]) {
                ++refused[directions.surface[p]];
                result.roomAtRefused = std::max(result.roomAtRefused, allowed[p]);
            }
        }
        for (const auto& [surface, points] : refused)
            result.refusedBySurface.push_back({surface, points});
        return result;
    }

    const LayerVolume& volume;
    const std::vector<double>& heights;
    GrowthDirections directions;
    std::vector<std::vector<Neighbour>> neighbours;
    std::vector<MovedTetrahedron> moved;
    std::vector<int> growing;
    LayerStacks stacks;
};

} // namespace

LayerFit3D fitBoundaryLayers3D(const LayerVolume& volume, const std::vector<double>& heights)
{
    return StackFitter(volume, heights).fit();
}

Point3 layerPosition(const LayerVolume& volume, const LayerStacks& stacks, const std::vector<double>& heights, int p,
                     int k)
{
    const int n = std::min(k, stacks.layers[p]);
    const double h = n == 0 ? 0 : (n == stacks.layers[p] ? stacks.height[p] : stacks.scale[p] * heights[n - 1]);
    return volume.points[p] + h * stacks.growth[p];
}

std::vector<int> layerElementCorners(const std::array<int, 3>& bottom, const std::array<int, 3>& top)
{
    std::vector<int> stopped, going;
    for (int j = 0; j < 3; ++j)
        (bottom[j] == top[j] ? stopped : going).push_back(j);
    switch (going.size()) {
    case 3:
        return {bottom[0], bottom[1], bottom[2], top[0], top[1], top[2]};
    case 2: {
        // The stopped corner is the apex over the side face of the other two.
        const int i = stopped[0], a = (i + 1) % 3, b = (i + 2) % 3;
        return {bottom[a], top[a], top[b], bottom[b], bottom[i]};
    }
    case 1: {
        const int a = going[0], b = (a + 1) % 3, c = (a + 2) % 3;
        return {bottom[a], bottom[b], bottom[c], top[a]};
    }
    default:
        return {};
    }
}

bool isPositiveElement(const std::vector<Point3>& p, double margin)
{
    switch (p.size()) {
    case 4:
        return cornerIsPositive(p[3], p[0], p[1], p[2], margin);
    case 5:
        for (int i = 0; i < 4; ++i)
            if (!cornerIsPositive(p[i], p[(i + 3) % 4], p[(i + 1) % 4], p[4], margin))
                return false;
        return true;
    case 6:
        for (int i = 0; i < 3; ++i) {
            const int next = (i + 1) % 3, last = (i + 2) % 3;
            if (!cornerIsPositive(p[i], p[last], p[next], p[i + 3], margin))
                return false;
            // The top corner, its third edge continuing the side edge upward.
            const Point3 above = p[i + 3] + (p[i + 3] - p[i]);
            if (!cornerIsPositive(p[i + 3], p[last + 3], p[next + 3], above, margin))
                return false;
        }
        return true;
    default:
        return true;
    }
}
