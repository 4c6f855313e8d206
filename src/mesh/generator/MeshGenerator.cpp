// Mesh generator set-up: construction, entity registration and setters. The
// meshing pipeline is in MeshGeneratorPipeline.cpp, the copy of Netgen's
// result into a Mesh in MeshCopyIn.cpp.
#include "mesh/generator/MeshGenerator.h"

#include "mesh/generator/ShapeParts.h"
#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"
#include "misc/ProgressReporter.h"
#include "tavin_exception.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/TopoEntity.h"

#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

MeshGenerator::MeshGenerator(const TopoDS_Shape& shape)
    : shape(shape), table(std::make_shared<EntityTable>()), entityMeshes(table)
{
    // A null shape (an unreadable file) has no dimension to ask for.
    switch (shape.IsNull() ? 0 : TopoEntity::dimensionOf(shape)) {
    case 3:
        meshMode = 2;
        break;
    case 2:
        meshMode = 1;
        break;
    case 1:
        meshMode = 0;
        break;
    default:
        throw tavin_exception("Cannot initialize Mesh Generator, cannot determine type of shape");
    }
    dimension = meshMode + 1;
    // Sizes from the shape need a shape with extent: built after the shape
    // was accepted.
    defaultParameters = std::make_shared<MeshParameters>(shape);
    netgen = std::make_shared<NetgenMesh>();
    parts = std::make_shared<ShapeParts>(shape);
}

MeshGenerator::~MeshGenerator() = default;

bool MeshGenerator::addEntity(const std::shared_ptr<TopoEntity>& entity, bool skipDuplicateCheck)
{
    if (!entity)
        throw tavin_exception("MeshGenerator::addEntity: no entity given");
    if (isDegeneratedEdge(entity->getShape()))
        return false;
    // Comparing shapes measures and triangulates them: OCCT's failures there
    // are no std::exception.
    try {
        return registerEntity(entity, skipDuplicateCheck);
    } catch (const Standard_Failure& failure) {
        throw tavin_exception("Could not register entity " + entity->getName() + ": " + describeOcctFailure(failure));
    }
}

bool MeshGenerator::registerEntity(const std::shared_ptr<TopoEntity>& entity, bool skipDuplicateCheck)
{
    const TopoDS_Shape entityShape = entity->getShape();
    const std::optional<TopoDS_Shape> part = partStoodFor(entityShape);
    if (!skipDuplicateCheck && isRegistered(entityShape, part))
        return false;
    if (entity->getId() == 0)
        entity->setId(static_cast<int>(table->size()) + 1);

    auto entityMesh = std::make_shared<MeshEntity>(entityShape, entity->getName(), entity->getId());
    entityMesh->setMeshParameters(defaultParameters);
    const EntityTable::Row row = table->add(entity, entityMesh);
    if (part)
        table->bindShape(*part, row);
    return true;
}

std::optional<TopoDS_Shape> MeshGenerator::partStoodFor(const TopoDS_Shape& entityShape) const
{
    const auto partDimension = ShapeParts::partDimension(entityShape);
    if (!partDimension)
        return std::nullopt;
    if (parts->contains(entityShape))
        return entityShape;
    // A copy stands for the first part it equals that nothing stands for
    // yet: of two faces lying on each other, the first copy takes the one,
    // the second copy the other.
    const TopTools_IndexedMapOfShape& candidates = parts->ofDimension(*partDimension);
    std::optional<TopoDS_Shape> firstEqual;
    for (int i = 1; i <= candidates.Extent(); ++i) {
        if (!isSameShape(entityShape, candidates(i)))
            continue;
        if (!table->findByShape(candidates(i)))
            return candidates(i);
        if (!firstEqual)
            firstEqual = candidates(i);
    }
    return firstEqual;
}

bool MeshGenerator::isRegistered(const TopoDS_Shape& entityShape, const std::optional<TopoDS_Shape>& part) const
{
    if (table->findByShape(entityShape))
        return true;
    if (part)
        return table->findByShape(*part).has_value();
    for (const auto& registered : table->entities()) {
        const TopoDS_Shape other = registered->getShape();
        if (isSameShape(entityShape, other) && haveSameMainType(entityShape, other))
            return true;
    }
    return false;
}

void MeshGenerator::setDefaultParameters(const std::shared_ptr<MeshParameters>& parameters)
{
    defaultParameters = parameters;
    for (const auto& entityMesh : table->entityMeshes())
        entityMesh->setMeshParameters(parameters);
}

void MeshGenerator::setEntityParameters(const std::shared_ptr<MeshParameters>& parameters,
                                        const std::shared_ptr<TopoEntity>& entity)
{
    if (!entity)
        throw tavin_exception("MeshGenerator::setEntityParameters: no entity given");
    entityMeshes.setMeshParameters(entity, parameters);
    // Sizes flow down only: a face's record reaches its edges, a solid's its
    // faces and edges, never a neighbour or a parent.
    for (int levelsDown = 1; levelsDown <= 2; ++levelsDown) {
        for (const auto& part : table->entities()) {
            if (part->getType() == entity->getType() - levelsDown && part->isPartOf(entity))
                entityMeshes.setMeshParameters(part, parameters);
        }
    }
}

void MeshGenerator::setMesh(const std::shared_ptr<Mesh>& existing)
{
    mesh = existing;
}

void MeshGenerator::setTransformation(const std::shared_ptr<TopoEntity>& entity, const gp_Trsf& transformation)
{
    transformations[entity] = transformation;
}

void MeshGenerator::setStopFlag(bool* flag)
{
    stopFlag = flag;
}

void MeshGenerator::setProgressReporter(const std::shared_ptr<ProgressReporter>& reporter)
{
    progress = reporter;
}

void MeshGenerator::setWorkDirectory(const std::string& directory)
{
    workDirectory = directory;
}

void MeshGenerator::checkStop() const
{
    if (stopFlag && *stopFlag)
        throw tavin_exception("Stopped by user.");
}
