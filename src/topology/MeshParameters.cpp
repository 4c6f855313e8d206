#include "topology/MeshParameters.h"

#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double layerGrowth = 1.4;
constexpr double depthFactor = 1.55;
constexpr int initialLayerCount = 7;
constexpr int maximalLayerCount = 20;
// The layers that must fit within the limit: the innermost four.
constexpr int innerLayerCount = 4;

// 1 + r + r^2 + ... + r^(n-1), summed term by term.
double seriesSum(int n)
{
    double sum = 0.0;
    double term = 1.0;
    for (int i = 0; i < n; ++i) {
        sum += term;
        term *= layerGrowth;
    }
    return sum;
}

} // namespace

MeshParameters::MeshParameters(int tag) : tag(tag) {}

MeshParameters::MeshParameters(const TopoDS_Shape& shape)
{
    double diagonal = getBoundingBoxDiagonal(shape);
    // Without an edge shorter than the diagonal, the diagonal stands in.
    double shortest = std::min(diagonal, getMinEdgeLength(shape));
    minh = std::max(shortest, diagonal / 500.0);
    maxh = diagonal / 20.0;
}

int MeshParameters::computeBoundaryLayers(double limit, double depth, double thickness)
{
    double total = (thickness != 0.0 && thickness < depthFactor * depth) ? thickness : depthFactor * depth;
    int n = initialLayerCount;
    double first = total / seriesSum(n);
    const double innerShare = seriesSum(innerLayerCount);
    while (first * innerShare > limit) {
        ++n;
        first = total / seriesSum(n);
        if (n >= maximalLayerCount)
            break;
    }
    boundaryLayers.clear();
    double layer = first;
    for (int j = 0; j < n; ++j) {
        boundaryLayers.push_back(layer);
        layer *= layerGrowth;
    }
    return n;
}
