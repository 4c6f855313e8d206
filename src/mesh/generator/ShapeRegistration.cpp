/*
 * Registers the sub-shapes of a shape with a mesh generator as named entities, one explorer pass
 * per shape type. registerNamedSubShapes runs registerSubShapes for solids, then edges, then
 * faces, so the generator's duplicate check sees each kind after the ones before it.
 */
#include "mesh/generator/ShapeRegistration.h"

#include "mesh/generator/MeshGenerator.h"
#include "topology/TopoEntity.h"

#include <TopExp_Explorer.hxx>

std::vector<std::shared_ptr<TopoEntity>> registerSubShapes(MeshGenerator& generator, const TopoDS_Shape& shape,
                                                           TopAbs_ShapeEnum type, const EntityNaming& naming)
{
    std::vector<std::shared_ptr<TopoEntity>> accepted;
    int number = naming.firstNumber;
    for (TopExp_Explorer explorer(shape, type); explorer.More(); explorer.Next()) {
        // The name is fixed from the current number before the generator decides whether it
        // accepts the entity.
        auto entity = std::make_shared<TopoEntity>(explorer.Current(), naming.prefix + std::to_string(number), 0);
        const bool added = generator.addEntity(entity);
        if (added)
            accepted.push_back(entity);
        // Example: visits refused, accepted, accepted give names <prefix>1 and <prefix>2 when
        // advanceOnEveryVisit is false, but <prefix>2 and <prefix>3 when it is true.
        if (added || naming.advanceOnEveryVisit)
            ++number;
    }
    return accepted;
}

std::vector<std::shared_ptr<TopoEntity>> registerNamedSubShapes(MeshGenerator& generator, const TopoDS_Shape& shape)
{
    std::vector<std::shared_ptr<TopoEntity>> accepted;
    for (const auto& [type, prefix] : {std::pair{TopAbs_SOLID, "Solid_"}, std::pair{TopAbs_EDGE, "Edge_"},
                                       std::pair{TopAbs_FACE, "Face_"}}) {
        // Each type restarts at the default firstNumber of 1.
        const auto ofType = registerSubShapes(generator, shape, type, EntityNaming{prefix});
        accepted.insert(accepted.end(), ofType.begin(), ofType.end());
    }
    return accepted;
}
