/*
 * Every method delegates to an EntityTable that may be shared with the mesh generator. Getters go
 * through findByName and see only the first row of a name. Setters go through allByName and change
 * every row of that name, so entities sharing a name end up with the same parameters, Netgen mesh
 * and size tree. The shape lookup tries the table's identity index first and only then falls back
 * to a geometric scan.
 */
#include "mesh/generator/MeshEntityRegistry.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <utility>

MeshEntityRegistry::MeshEntityRegistry() : table(std::make_shared<EntityTable>())
{
}

MeshEntityRegistry::MeshEntityRegistry(std::shared_ptr<EntityTable> table) : table(std::move(table))
{
    // this->table is tested because the parameter of the same name has already been moved from.
    if (!this->table)
        throw tavin_exception("MeshEntityRegistry: no entity table given");
}

void MeshEntityRegistry::addEntityMesh(const std::shared_ptr<MeshEntity>& entityMesh)
{
    // The entity mesh is passed as both the row's entity and its entity mesh, so its own
    // dimension, id, name and shape key the row.
    table->add(entityMesh, entityMesh);
}

std::shared_ptr<MeshEntity> MeshEntityRegistry::findByName(const std::string& name) const
{
    const auto row = table->findByName(name);
    return row ? table->entityMeshes()[*row] : nullptr;
}

std::vector<std::shared_ptr<MeshEntity>> MeshEntityRegistry::allByName(const std::string& name) const
{
    std::vector<std::shared_ptr<MeshEntity>> matches;
    for (const auto row : table->allNamed(name))
        matches.push_back(table->entityMeshes()[row]);
    return matches;
}

bool MeshEntityRegistry::hasNetgenMesh(const std::shared_ptr<TopoEntity>& entity) const
{
    auto match = findByName(entity->getName());
    return match && match->hasNetgenMesh();
}

std::shared_ptr<MeshParameters> MeshEntityRegistry::getMeshParameters(const std::shared_ptr<TopoEntity>& entity) const
{
    auto match = findByName(entity->getName());
    if (!match)
        throw tavin_exception("Could not find MeshParameters for entity " + entity->getName());
    return match->getMeshParameters();
}

void MeshEntityRegistry::setMeshParameters(const std::shared_ptr<TopoEntity>& entity,
                                           const std::shared_ptr<MeshParameters>& parameters)
{
    for (const auto& match : allByName(entity->getName()))
        match->setMeshParameters(parameters);
}

std::shared_ptr<NetgenMesh> MeshEntityRegistry::getNetgenMesh(const std::shared_ptr<TopoEntity>& entity) const
{
    auto match = findByName(entity->getName());
    if (!match)
        throw tavin_exception("Could not find mesh for entity " + entity->getName());
    return match->getNetgenMesh();
}

void MeshEntityRegistry::setNetgenMesh(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& mesh)
{
    for (const auto& match : allByName(entity->getName()))
        match->setNetgenMesh(mesh);
}

netgen::LocalH* MeshEntityRegistry::getLocalH(const std::shared_ptr<TopoEntity>& entity) const
{
    auto match = findByName(entity->getName());
    return match ? match->getLocalH() : nullptr;
}

void MeshEntityRegistry::setLocalH(const std::shared_ptr<TopoEntity>& entity, netgen::LocalH* tree)
{
    for (const auto& match : allByName(entity->getName()))
        match->setLocalH(tree);
}

std::shared_ptr<MeshEntity> MeshEntityRegistry::getTopoEntity(const TopoDS_Shape& shape) const
{
    if (const auto row = table->findByShape(shape))
        return table->entityMeshes()[*row];
    // The fallback compares geometry against every row, far dearer than the identity lookup; it
    // finds entity meshes whose shape is an unbound copy of the one asked for.
    for (const auto& entityMesh : table->entityMeshes()) {
        TopoDS_Shape candidate = entityMesh->getShape();
        // Geometric sameness alone is not accepted; the main shape type must match as well.
        if (isSameShape(shape, candidate) && haveSameMainType(shape, candidate))
            return entityMesh;
    }
    return nullptr;
}

std::shared_ptr<MeshEntity> MeshEntityRegistry::getEntityMesh(const std::string& name) const
{
    auto match = findByName(name);
    if (!match)
        throw tavin_exception("Could not identify entity named " + name);
    return match;
}
