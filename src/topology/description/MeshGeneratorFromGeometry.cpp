// The mesh generator built on a prepared geometry description. It is defined
// here, above the mesh layer, so that the generator itself never depends on
// the description.
#include "mesh/generator/MeshGenerator.h"

#include "tavin_exception.h"
#include "topology/TopoEntity.h"
#include "topology/description/GeometryData.h"

namespace {

TopoDS_Shape partitionShapeOf(const std::shared_ptr<GeometryData>& geometry)
{
    if (!geometry)
        throw tavin_exception("MeshGenerator: no geometry description given");
    return geometry->getPartitionShape();
}

} // namespace

// The partition shape fixes the mode and the default sizes as for any shape
// (a shape of dimension 0 is refused there, before anything is registered);
// the description's primary entities are then taken as they are: their ids
// are kept, and equal shapes are not weeded out, because the description has
// already named each piece exactly once. Registering them after the mode is
// known changes nothing: registration does not depend on the mode.
MeshGenerator::MeshGenerator(const std::shared_ptr<GeometryData>& geometry)
    : MeshGenerator(partitionShapeOf(geometry))
{
    for (const auto& entity : geometry->getEntities()) {
        if (entity->isPrimary())
            addEntity(entity, true);
    }
    // The description's relations are not copied: the pipeline never reads
    // them, and the generator keeps no relations of its own.
}
