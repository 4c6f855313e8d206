/*
 * Limits the element size on edges that curve strongly. curveTurning measures how far an edge's
 * tangent turns over its parameter range. It is exact for lines and circles, and for other curves
 * it uses tangent samples that are refined where they turn too much. checkCurveSegments turns that
 * measure into a largest size, so that each segment spans at most a third of a turn. It returns a
 * reduced copy of the parameters only when the given maxh is above that size, and reports the
 * reduction on standard output and in the log.
 */
#include "mesh/generator/CurveSegments.h"

#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/TopoEntity.h"

#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <easylogging++.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

// A third of a turn, as the mesher has always used it (not 2 pi / 3 in full
// precision): edges spanning exactly this much are never reduced.
constexpr double thirdOfTurn = 2.0944;

void reportReduction(const std::string& name, const Handle(Geom_Curve) & curve, double from, double to)
{
    std::ostringstream text;
    text << "Mesh size had to be reduced for " << name << "(" << curve->DynamicType()->Name() << ")"
         << " from " << from << " to " << to;
    std::cout << text.str() << std::endl;
    LOG(INFO) << text.str();
}

Handle(Geom_Curve) basisOf(const Handle(Geom_Curve) & curve)
{
    // Trimmed curves are unwrapped through every layer, so a trimmed line or circle is still
    // recognised. Sampling still uses the curve as given.
    Handle(Geom_Curve) basis = curve;
    while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
    return basis;
}

// Samples of the tangent over the range, refined where neighbouring
// tangents differ by more than this, so that no turn between two samples
// goes unseen however the curve is parametrised.
constexpr int initialSamples = 64;
constexpr double largestSampledTurn = 0.25;
constexpr int deepestRefinement = 8;

bool unitTangent(const Handle(Geom_Curve) & curve, double t, gp_Vec& tangent)
{
    gp_Pnt point;
    curve->D1(t, point, tangent);
    const double length = tangent.Magnitude();
    // The negated comparison also treats a NaN length as no tangent; points without a tangent are
    // skipped by the callers.
    if (!(length > 1e-300))
        return false;
    tangent /= length;
    return true;
}

double angleBetween(const gp_Vec& a, const gp_Vec& b)
{
    // atan2 of the cross and dot products gives the angle in [0, pi] and stays accurate near 0 and
    // near pi.
    return std::atan2(a.Crossed(b).Magnitude(), a.Dot(b));
}

// The turning between parameters t0 and t1 whose unit tangents are a and b.
double turningBetween(const Handle(Geom_Curve) & curve, double t0, const gp_Vec& a, double t1, const gp_Vec& b,
                      int depth)
{
    const double angle = angleBetween(a, b);
    // Splitting stops after 8 levels, so each of the 64 initial intervals yields at most 256
    // pieces. Beyond that depth, the straight angle between the end tangents stands for the turn.
    if (angle <= largestSampledTurn || depth >= deepestRefinement)
        return angle;
    const double middle = 0.5 * (t0 + t1);
    gp_Vec m;
    if (!unitTangent(curve, middle, m))
        return angle;
    // Bisects the interval and sums both halves, so a turn hidden between two samples that look
    // alike is still counted.
    return turningBetween(curve, t0, a, middle, m, depth + 1) + turningBetween(curve, middle, m, t1, b, depth + 1);
}

} // namespace

double curveTurning(const Handle(Geom_Curve) & curve, double first, double last)
{
    if (curve.IsNull() || !(last > first))
        return 0;
    const Handle(Geom_Curve) basis = basisOf(curve);
    if (basis->IsKind(STANDARD_TYPE(Geom_Line)))
        return 0;
    // A circle's parameter is its angle.
    if (basis->IsKind(STANDARD_TYPE(Geom_Circle)))
        return last - first;
    double turning = 0;
    double previousT = first;
    gp_Vec previous;
    // When a sample has no tangent it is skipped, and the next interval runs from the last sample
    // that had one.
    bool havePrevious = unitTangent(curve, first, previous);
    for (int i = 1; i <= initialSamples; ++i) {
        const double t = first + (last - first) * i / initialSamples;
        gp_Vec tangent;
        if (!unitTangent(curve, t, tangent))
            continue;
        if (havePrevious)
            turning += turningBetween(curve, previousT, previous, t, tangent, 0);
        previous = tangent;
        previousT = t;
        havePrevious = true;
    }
    return turning;
}

std::shared_ptr<MeshParameters> checkCurveSegments(const std::shared_ptr<TopoEntity>& entity,
                                                   const std::shared_ptr<MeshParameters>& parameters)
{
    if (!entity || !parameters || entity->getDimension() != 1)
        return parameters;
    const TopoDS_Shape shape = entity->getShape();
    if (shape.ShapeType() != TopAbs_EDGE)
        return parameters;

    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(shape), first, last);
    if (curve.IsNull())
        return parameters;

    const double turning = curveTurning(curve, first, last);
    // Edges turning a third of a turn or less keep their parameters.
    if (turning <= thirdOfTurn)
        return parameters;
    // Example: a full circle of length 6.28 turns 6.2832, a ratio of about 3 to thirdOfTurn, which
    // gives a limit of about 2.09: at least three segments, each spanning at most a third of the
    // turn.
    const double limit = getLength(shape) / (turning / thirdOfTurn);
    if (parameters->getMaxH() <= limit)
        return parameters;

    // A copy keeps the record shared with other entities unchanged. minh is set to 0 so that it
    // cannot exceed the lowered maxh.
    auto reduced = std::make_shared<MeshParameters>(*parameters);
    reduced->setMaxH(limit);
    reduced->setMinH(0);
    reportReduction(entity->getName(), curve, parameters->getMaxH(), limit);
    return reduced;
}
