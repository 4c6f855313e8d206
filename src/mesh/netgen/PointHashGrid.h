#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Finds points closer than a tolerance without comparing against every point:
// numbered points are kept in cubic cells whose edge is the tolerance, so any
// point closer than the tolerance sits in the same cell or one of the 26
// neighbours. Used to fuse coincident mesh points; gives the same answers as
// a linear scan over all points in number order.
class PointHashGrid
{
public:
    using Point = std::array<double, 3>;

    // tolerance > 0; a tolerance of 0 or less matches nothing.
    explicit PointHashGrid(double tolerance);

    void insert(const Point& point, int number);

    // The lowest number among the points whose squared distance to p is below
    // tolerance^2 (the first match of a scan in number order); 0 for none.
    int findLowest(const Point& p) const;
    // The highest such number (the last match of the scan); 0 for none.
    int findHighest(const Point& p) const;

private:
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash
    {
        std::size_t operator()(const Cell& cell) const;
    };
    struct Entry
    {
        Point point;
        int number;
    };

    Cell cellOf(const Point& p) const;
    template <typename Better>
    int findBest(const Point& p, Better better) const;

    double tolerance;
    std::unordered_map<Cell, std::vector<Entry>, CellHash> cells;
};
