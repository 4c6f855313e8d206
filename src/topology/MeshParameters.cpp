/*
 * Holds the sizes of one mesh record, checks them as they are set, and derives them from a shape
 * or from a boundary-layer series. Each setter checks its value against fields already set (maxh
 * against sizeFactor, minh against maxh, sizeFactor against maxh). It throws through refuse before
 * assigning, so a refused value leaves the record as it was. computeBoundaryLayers splits a total
 * thickness with seriesSum and the file-local constants.
 */
#include "topology/MeshParameters.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <algorithm>
#include <cmath>
#include <sstream>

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

// The value as the stream writes it ("nan", "-1", "1e+300").
std::string valueText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Always throws, so a setter reaches its assignment only when every check before it passed.
void refuse(const std::string& name, const std::string& rule, double value)
{
    throw tavin_exception("Invalid mesh size: " + name + " must be " + rule + ", got " + valueText(value));
}

} // namespace

MeshParameters::MeshParameters(int tag) : tag(tag) {}

void MeshParameters::setMaxH(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        refuse("maxh", "a finite number greater than 0", value);
    if (!std::isfinite(value * sizeFactor))
        refuse("maxh", "finite when multiplied by the size factor " + valueText(sizeFactor), value);
    maxh = value;
}

void MeshParameters::setMinH(double value)
{
    if (!std::isfinite(value) || value < 0.0)
        refuse("minh", "a finite number of at least 0", value);
    if (value > maxh)
        refuse("minh", "at most maxh (" + valueText(maxh) + ")", value);
    minh = value;
}

void MeshParameters::setGrading(double value)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(value > 0.0 && value <= 1.0))
        refuse("grading", "greater than 0 and at most 1", value);
    grading = value;
}

void MeshParameters::setSizeFactor(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        refuse("sizeFactor", "a finite number greater than 0", value);
    if (!std::isfinite(maxh * value))
        refuse("sizeFactor", "such that maxh (" + valueText(maxh) + ") times it stays finite", value);
    sizeFactor = value;
}

MeshParameters::MeshParameters(const TopoDS_Shape& shape)
{
    double diagonal = getBoundingBoxDiagonal(shape);
    // Without an edge shorter than the diagonal, the diagonal stands in.
    double shortest = std::min(diagonal, getMinEdgeLength(shape));
    // With a diagonal of 100 and a shortest edge of 0.05: minh = max(0.05, 0.2) = 0.2 and maxh =
    // 5.
    minh = std::max(shortest, diagonal / 500.0);
    maxh = diagonal / 20.0;
}

int MeshParameters::computeBoundaryLayers(double limit, double depth, double thickness)
{
    double total = (thickness != 0.0 && thickness < depthFactor * depth) ? thickness : depthFactor * depth;
    int n = initialLayerCount;
    // Example with depth 1 and thickness 0: total 1.55 and seriesSum(7) ≈ 23.85, so first ≈ 0.0650
    // and the inner four take 0.0650 × 7.104 ≈ 0.462. A limit of 0.5 keeps 7 layers. A limit of
    // 0.4 gives 8 layers with first ≈ 0.0451, whose inner four take 0.320.
    double first = total / seriesSum(n);
    const double innerShare = seriesSum(innerLayerCount);
    while (first * innerShare > limit) {
        ++n;
        first = total / seriesSum(n);
        // The count is checked after first is recomputed, so at most 20 layers are made, and the
        // 20-layer split is kept even when it still exceeds the limit.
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
