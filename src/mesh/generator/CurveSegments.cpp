#include "mesh/generator/CurveSegments.h"

#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/TopoEntity.h"

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <easylogging++.h>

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

// A straight edge needs no more segments however long it is, also when its
// line comes wrapped in a trimmed curve.
bool isStraight(const Handle(Geom_Curve) & curve)
{
    Handle(Geom_Curve) basis = curve;
    while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
    return basis->IsKind(STANDARD_TYPE(Geom_Line));
}

} // namespace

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
    if (curve.IsNull() || isStraight(curve))
        return parameters;

    const double range = last - first;
    if (range <= thirdOfTurn)
        return parameters;
    const double limit = getLength(shape) / (range / thirdOfTurn);
    if (parameters->getMaxH() <= limit)
        return parameters;

    auto reduced = std::make_shared<MeshParameters>(*parameters);
    reduced->setMaxH(limit);
    reduced->setMinH(0);
    reportReduction(entity->getName(), curve, parameters->getMaxH(), limit);
    return reduced;
}
