#include "topology/description/GeometryData.h"

#include "misc/Environment.h"
#include "topology/AirRegions.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/description/AirBuilder.h"
#include "topology/description/GeometryOperations.h"

#include <easylogging++.h>

#include <algorithm>

// Surrounding a description's geometry with air: the air is built by
// AirBuilder, fused with the geometry, and its pieces become groups that the
// solver treats specially (the air domain, its outer "infinity" boundary, the
// symmetry axis, terminals).

namespace {

struct GroupTexts
{
    std::string name;
    std::string label;
    std::string role;
};

// A group of the entities of the given kind that are the same geometry as
// the shape (a compound matches each of its members). The group takes the id
// of its last member. update() refuses a group that matched nothing.
template <class GroupType>
std::shared_ptr<GroupType> groupOfMatches(const GroupTexts& texts, const GeometryData::EntityList& entities,
                                          int kind, const TopoDS_Shape& shape)
{
    auto group = std::make_shared<GroupType>();
    group->setName(texts.name);
    group->setLabel(texts.label);
    group->setRole(texts.role);
    for (const auto& entity : entities) {
        if (entity->getType() == kind && isSameShape(entity->getShape(), shape)) {
            group->addEntity(entity);
            group->setId(entity->getId());
        }
    }
    group->update();
    return group;
}

TopTools_ListOfShape shapesNamed(const GeometryData::EntityList& entities, const std::vector<std::string>& names)
{
    TopTools_ListOfShape shapes;
    for (const auto& entity : entities) {
        if (std::find(names.begin(), names.end(), entity->getName()) != names.end())
            shapes.Append(entity->getShape());
    }
    for (const std::string& name : names) {
        auto named = [&](const auto& entity) { return entity->getName() == name; };
        if (std::none_of(entities.begin(), entities.end(), named))
            LOG(INFO) << "addAir: terminal " << name << " names no entity and is ignored";
    }
    return shapes;
}

} // namespace

void GeometryData::addAir(double padding, const std::vector<std::string>& terminalNames)
{
    const int currentDimension = getDimension();
    const AirMode mode = airModeFor(currentDimension, axisymmetric);
    TopTools_ListOfShape terminals = shapesNamed(entities, terminalNames);

    AirBuilder builder;
    builder.setTerminals(terminals);
    builder.setEntities(entities);
    builder.setPadding(padding);
    builder.setMode(mode);
    builder.build();

    TopTools_ListOfShape shapes = getDomainShapes(entities);
    TopAbs_ShapeEnum pieceType = currentDimension == 3 ? TopAbs_SOLID : TopAbs_FACE;
    for (const TopoDS_Shape& piece : mappedSubShapes(builder.getAir(), pieceType))
        shapes.Append(piece);
    partitionShape = fuseShapes(shapes);

    entities.clear();
    if (groupMode == GroupMode::GROUPS_FROM_ALL_ENTITIES) {
        domains.clear();
        boundaries.clear();
    }
    relations.clear();
    renumberEntities(partitionShape, currentDimension);

    const int boundaryKind = currentDimension - 1;
    addDomain(groupOfMatches<DomainGroup>({"air", "Air", "air"}, entities, currentDimension, builder.getAir()));
    if (!builder.getInfinityBoundary().IsNull()) {
        addBoundary(groupOfMatches<BoundaryGroup>({"air_infinity", "Infinity", "infinity"}, entities, boundaryKind,
                                                  builder.getInfinityBoundary()));
    }
    if (getApplicationType() == "KESTRIMOR" && currentDimension == 3) {
        int n = 0;
        for (const TopoDS_Shape& terminal : terminals) {
            if (terminal.IsNull())
                continue;
            ++n;
            std::string name = "Terminal" + std::to_string(n);
            std::string role = n % 2 == 1 ? "terminal" : "terminal2";
            addBoundary(groupOfMatches<BoundaryGroup>({name, name, role}, entities, boundaryKind, terminal));
        }
    }
    if (!builder.getAxis().IsNull()) {
        addBoundary(groupOfMatches<BoundaryGroup>({"air_axis", "Symmetry Axis", "axis"}, entities, boundaryKind,
                                                  builder.getAxis()));
    }
    shapeChanged = true;
    saveEntities();
}
