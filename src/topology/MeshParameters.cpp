#include "topology/MeshParameters.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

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

double boundingBoxDiagonal(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    box.SetGap(0.0);
    BRepBndLib::Add(shape, box, Standard_True);
    if (box.IsVoid())
        return 0.0;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return std::sqrt((xmax - xmin) * (xmax - xmin) + (ymax - ymin) * (ymax - ymin) + (zmax - zmin) * (zmax - zmin));
}

} // namespace

MeshParameters::MeshParameters(int tag) : tag(tag) {}

MeshParameters::MeshParameters(const TopoDS_Shape& shape)
{
    double diagonal = boundingBoxDiagonal(shape);
    double shortest = diagonal;
    for (TopExp_Explorer explorer(shape, TopAbs_EDGE); explorer.More(); explorer.Next()) {
        GProp_GProps properties;
        BRepGProp::LinearProperties(explorer.Current(), properties);
        shortest = std::min(shortest, properties.Mass());
    }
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
