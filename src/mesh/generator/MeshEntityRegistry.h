#pragma once

#include "mesh/generator/EntityTable.h"
#include "mesh/model/MeshEntity.h"

#include <TopoDS_Shape.hxx>

#include <memory>
#include <string>
#include <vector>

// The entity meshes the mesh generator keeps while it works, in registration
// order: the name-keyed face of an EntityTable. Every lookup by entity
// matches by name (exact, case-sensitive), so a caller's own TopoEntity finds
// the entity mesh registered for it.
class MeshEntityRegistry
{
public:
    // Over a table of its own.
    MeshEntityRegistry();
    // Over the table of its owner (the mesh generator), which registers its
    // entities there: one table, read and written through either.
    explicit MeshEntityRegistry(std::shared_ptr<EntityTable> table);
    // A copy would share the table without owning it: not offered.
    MeshEntityRegistry(const MeshEntityRegistry&) = delete;
    MeshEntityRegistry& operator=(const MeshEntityRegistry&) = delete;

    // Adds a row whose entity is the entity mesh itself.
    void addEntityMesh(const std::shared_ptr<MeshEntity>& entityMesh);

    // hasNetgenMesh of the first entity mesh of that name; false when none.
    bool hasNetgenMesh(const std::shared_ptr<TopoEntity>& entity) const;
    // Of the first match; throws "Could not find MeshParameters for entity <name>".
    std::shared_ptr<MeshParameters> getMeshParameters(const std::shared_ptr<TopoEntity>& entity) const;
    // Sets the record on every entity mesh of that name (none: no effect).
    void setMeshParameters(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<MeshParameters>& parameters);
    // Of the first match, possibly null; throws "Could not find mesh for entity <name>".
    std::shared_ptr<NetgenMesh> getNetgenMesh(const std::shared_ptr<TopoEntity>& entity) const;
    // Sets the mesh on every match.
    void setNetgenMesh(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<NetgenMesh>& mesh);
    // Of the first match; null when none.
    netgen::LocalH* getLocalH(const std::shared_ptr<TopoEntity>& entity) const;
    // Sets the tree on every match.
    void setLocalH(const std::shared_ptr<TopoEntity>& entity, netgen::LocalH* tree);

    // The entity mesh that stands for the shape (EntityTable::findByShape:
    // registered with it, or bound to it); else the first entity mesh whose
    // shape is geometrically the same as shape (isSameShape) and of the same
    // main type; null when none.
    std::shared_ptr<MeshEntity> getTopoEntity(const TopoDS_Shape& shape) const;
    // First entity mesh of that name; throws "Could not identify entity named <name>".
    std::shared_ptr<MeshEntity> getEntityMesh(const std::string& name) const;

    const std::vector<std::shared_ptr<MeshEntity>>& getEntityMeshes() const { return table->entityMeshes(); }

private:
    std::shared_ptr<MeshEntity> findByName(const std::string& name) const;
    std::vector<std::shared_ptr<MeshEntity>> allByName(const std::string& name) const;

    std::shared_ptr<EntityTable> table;
};
