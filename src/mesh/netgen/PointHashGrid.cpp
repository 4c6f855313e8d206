/*
 * Sorts numbered points into cubic cells of edge `tolerance`, keyed by integer cell coordinates. A
 * query scans the 27 cells around its own cell and keeps, among the entries strictly closer than
 * the tolerance, the number the comparison prefers. Points that are not finite, and any point when
 * the tolerance is not positive, are never stored and never match.
 */
#include "mesh/netgen/PointHashGrid.h"

#include <cmath>

PointHashGrid::PointHashGrid(double tolerance) : tolerance(tolerance)
{
}

std::size_t PointHashGrid::CellHash::operator()(const Cell& cell) const
{
    // Large odd multipliers spread neighbouring cells over the buckets.
    std::uint64_t h = static_cast<std::uint64_t>(cell[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(cell[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(cell[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

PointHashGrid::Cell PointHashGrid::cellOf(const Point& p) const
{
    // floor, not truncation, so small negative values fall in their own cell: with tolerance 0.5,
    // (1.2, -0.2, 0) lands in cell (2, -1, 0), not (2, 0, 0).
    return {static_cast<std::int64_t>(std::floor(p[0] / tolerance)),
            static_cast<std::int64_t>(std::floor(p[1] / tolerance)),
            static_cast<std::int64_t>(std::floor(p[2] / tolerance))};
}

namespace {

bool isFinite(const PointHashGrid::Point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

void PointHashGrid::insert(const Point& point, int number)
{
    // Without this check, the floor of a NaN or an infinity would have to be converted to int64_t,
    // which has no defined result.
    if (tolerance > 0 && isFinite(point))
        cells[cellOf(point)].push_back({point, number});
}

template <typename Better>
int PointHashGrid::findBest(const Point& p, Better better) const
{
    if (tolerance <= 0 || cells.empty() || !isFinite(p))
        return 0;
    const double limit = tolerance * tolerance;
    const Cell centre = cellOf(p);
    int best = 0;
    // A distance below the tolerance moves each coordinate by less than one cell, so the
    // neighbours within one step cover every possible match.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                auto found = cells.find({centre[0] + dx, centre[1] + dy, centre[2] + dz});
                if (found == cells.end())
                    continue;
                for (const Entry& entry : found->second) {
                    double d0 = entry.point[0] - p[0], d1 = entry.point[1] - p[1], d2 = entry.point[2] - p[2];
                    // The test is strict: a point exactly one tolerance away does not match.
                    if (d0 * d0 + d1 * d1 + d2 * d2 < limit && (best == 0 || better(entry.number, best)))
                        best = entry.number;
                }
            }
    return best;
}

int PointHashGrid::findLowest(const Point& p) const
{
    return findBest(p, [](int candidate, int best) { return candidate < best; });
}

int PointHashGrid::findHighest(const Point& p) const
{
    return findBest(p, [](int candidate, int best) { return candidate > best; });
}
