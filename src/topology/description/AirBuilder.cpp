/*
 * Runs one of three builders chosen by the mode. Each builder fuses the geometry's domain shapes,
 * measures their bounding box, and cuts the geometry out of a padded box (3D) or rectangle (2D).
 * Each returns a Result, and build() copies it into the members only after the builder returns
 * normally. The 3D builder also trims the box at each terminal plane and replaces the shapes of
 * the shared solid entities with their clipped parts. The planar and axisymmetric builders only
 * read the entities.
 */
#include "topology/description/AirBuilder.h"

#include "tavin_exception.h"
#include "topology/AirRegions.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <cmath>
#include <utility>

namespace {

// Axisymmetric geometry must lie in the plane z = 0 at x >= 0; the bounds
// are compared after scaling by this factor against the tolerance.
constexpr double axisymmetricBoundScale = 0.01;
constexpr double axisymmetricTolerance = 1e-7;

const char* const vanishedAirMessage = "Problem during adding air! Please check your input or contact support!";

void requireAxisymmetricPlacement(const ShapeStatistics& bounds)
{
    // The bounds are scaled before the test, so minX may reach -1e-5 before it is refused: minX =
    // -2e-5 gives -2e-7 < -1e-7 and throws. Likewise |minZ| and |maxZ| may each be up to 1e-5.
    if (axisymmetricBoundScale * bounds.minX < -axisymmetricTolerance)
        throw tavin_exception("Error during creating of air. Axysimmetric geometry should be in XY plane with positive X");
    if (std::abs(axisymmetricBoundScale * bounds.minZ) > axisymmetricTolerance
        || std::abs(axisymmetricBoundScale * bounds.maxZ) > axisymmetricTolerance)
        throw tavin_exception("Error during creating of air. Could not create air for non-planar geometry.");
}

} // namespace

void AirBuilder::build()
{
    Result result;
    // Any other stored mode value returns before the assignments below, so the previous results
    // stay.
    switch (mode) {
    case AIR_3D:
        result = build3D();
        break;
    case AIR_PLANAR:
        result = buildPlanar();
        break;
    case AIR_AXISYMMETRIC:
        result = buildAxisymmetric();
        break;
    default:
        return;
    }
    // Reached only when the builder returned without throwing, so a refused build leaves the
    // earlier results in place.
    infinityBoundary = result.infinityBoundary;
    air = result.air;
    axis = result.axis;
}

// The geometry the air surrounds: the fused domain shapes and, in 3D, the
// auxiliary (non-primary) solids, which must not be filled with air either.
TopoDS_Shape AirBuilder::fusedGeometry(bool withAuxiliarySolids) const
{
    TopTools_ListOfShape shapes = getDomainShapes(entities);
    if (withAuxiliarySolids) {
        for (const auto& entity : entities) {
            // Non-primary solids are added only when asked for (3D), so they are cut out of the
            // air but are not domain shapes.
            if (entity->getType() == TopoEntity::SOLID && !entity->isPrimary())
                shapes.Append(entity->getShape());
        }
    }
    // Refused here, before fuseShapes gets an empty list.
    if (shapes.IsEmpty())
        throw tavin_exception("Cannot add air: the geometry has no domain entities to surround");
    return fuseShapes(shapes);
}

AirBuilder::Result AirBuilder::build3D()
{
    TopoDS_Shape geometry = fusedGeometry(true);
    ShapeStatistics bounds = getShapeStatistics(geometry);
    TopoDS_Shape box = makePaddedBox(bounds, airPadding(bounds, padding));
    gp_Pnt centre(bounds.centreX, bounds.centreY, bounds.centreZ);
    // Each cut works on the box left by the previous one, so all terminal planes apply together.
    for (const TopoDS_Shape& terminal : terminals)
        box = cutBeyondTerminal(box, terminal, centre);
    // The cuts may remove every solid of the box; then there is no air to build.
    if (mappedSubShapes(box, TopAbs_SOLID).IsEmpty())
        throw tavin_exception(vanishedAirMessage);

    // The box's faces are captured before any solid is clipped or cut out. Later, only air faces
    // lying on this original surface count as the infinity boundary, and faces made by cutting out
    // the geometry do not.
    TopoDS_Shape outerSurface = fuseOrNull(mappedSubShapes(box, TopAbs_FACE));
    // Clipping changes the shared entities themselves. A refused solid throws before any change
    // and before the results are assigned.
    clipSolidsToBox(box);
    Result result;
    // The air is the trimmed box minus the fused geometry measured above.
    result.air = cutSolidsOut(box, geometry);
    result.infinityBoundary = facesOnSurface(result.air, outerSurface);
    return result;
}

// Solids reaching beyond a terminal plane are cut flat at it. Every clipped
// shape is computed before any entity changes, so a refused solid leaves the
// description as it was.
void AirBuilder::clipSolidsToBox(const TopoDS_Shape& box)
{
    std::vector<std::pair<std::shared_ptr<TopoEntity>, TopoDS_Shape>> clipped;
    for (const auto& entity : entities) {
        if (entity->getType() != TopoEntity::SOLID)
            continue;
        TopoDS_Shape inside = clipToBox(entity->getShape(), box);
        // A null clip means no part of the solid lies inside the box.
        if (inside.IsNull())
            throw tavin_exception("Solid " + entity->getName()
                                  + " lies wholly beyond a terminal plane of the air region. Please check input "
                                    "boundaries!");
        clipped.emplace_back(entity, inside);
    }
    // setShape also recomputes each entity's dimension from its new shape.
    for (const auto& [entity, inside] : clipped)
        entity->setShape(inside);
}

AirBuilder::Result AirBuilder::buildPlanar() const
{
    TopoDS_Shape geometry = fusedGeometry(false);
    ShapeStatistics bounds = getShapeStatistics(geometry);
    double p = airPadding(bounds, padding);
    // Padded by p on all four sides: bounds x 0..10, y 0..4 with p = 2 give the rectangle -2..12
    // by -2..6.
    TopoDS_Face rectangle = makeRectangleXY(bounds.minX - p, bounds.minY - p, bounds.maxX + p, bounds.maxY + p);
    Result result;
    // All four rectangle edges are taken before the geometry is cut out, so the infinity boundary
    // is exactly the rectangle's outline.
    result.infinityBoundary = fuseOrNull(mappedSubShapes(rectangle, TopAbs_EDGE));
    result.air = cutFacesOut(rectangle, geometry);
    if (result.air.IsNull())
        throw tavin_exception(vanishedAirMessage);
    return result;
}

AirBuilder::Result AirBuilder::buildAxisymmetric() const
{
    TopoDS_Shape geometry = fusedGeometry(false);
    ShapeStatistics bounds = getShapeStatistics(geometry);
    requireAxisymmetricPlacement(bounds);
    double p = airPadding(bounds, padding);
    // The left side is fixed at the axis x = 0 without padding: bounds x 1..5, y -2..2 with p = 1
    // give x 0..6, y -3..3.
    TopoDS_Face rectangle = makeRectangleXY(0.0, bounds.minY - p, bounds.maxX + p, bounds.maxY + p);
    Result result;
    result.air = cutFacesOut(rectangle, geometry);
    if (result.air.IsNull())
        throw tavin_exception(vanishedAirMessage);
    // Air edges are split into those on the axis and the outer ones; each set is fused separately
    // into the two results.
    AirEdges edges = splitAxisEdges(result.air, geometry);
    result.infinityBoundary = fuseOrNull(edges.outer);
    result.axis = fuseOrNull(edges.axis);
    return result;
}
