#pragma once

#include "topology/TopoEntity.h"

#include <memory>
#include <string>
#include <vector>

class Element;
class MeshParameters;
class NetgenMesh;
class Node;
namespace netgen {
class LocalH;
}

// A named entity together with its part of a mesh: weak links to its elements
// and nodes (the Mesh owns them), the sizing record chosen for it, the Netgen
// mesh produced for it while meshing, and the local mesh-size tree derived
// from that mesh. Held by std::shared_ptr by the Mesh and, while meshing, by
// the MeshEntityRegistry.
class MeshEntity : public TopoEntity
{
public:
    // The way the mesh generator registers entities.
    MeshEntity(const TopoDS_Shape& shape, const std::string& name, int id);
    // An entity without real geometry (its shape is a vertex at the origin, so
    // dimension 0 and kind UNDEFINED), as the Gmsh reader makes them.
    MeshEntity(const std::string& name, int id);
    // Copy the entity part and the element and node links; parameters, Netgen
    // mesh and local size tree start null.
    MeshEntity(const MeshEntity& other);
    explicit MeshEntity(const std::shared_ptr<MeshEntity>& other);
    MeshEntity& operator=(const MeshEntity&) = delete;

    // Append weak links; called by Mesh::addElement only. Nodes are kept once
    // per element that uses them (duplicates included).
    void addElement(const std::shared_ptr<Element>& element);
    void addNode(const std::shared_ptr<Node>& node);

    // The entity's elements in the order the mesh added them; links to
    // elements that no longer exist (a cleared mesh) are left out.
    std::vector<std::shared_ptr<Element>> getElements() const;
    // The distinct nodes, each once, ordered by object address (sort them by
    // id where id order matters: Mesh::getEntityNodes).
    std::vector<std::shared_ptr<Node>> getNodes() const;

    std::shared_ptr<MeshParameters> getMeshParameters() const { return meshParameters; }
    void setMeshParameters(const std::shared_ptr<MeshParameters>& parameters) { meshParameters = parameters; }

    std::shared_ptr<NetgenMesh> getNetgenMesh() const { return netgenMesh; }
    void setNetgenMesh(const std::shared_ptr<NetgenMesh>& mesh) { netgenMesh = mesh; }
    bool hasNetgenMesh() const { return netgenMesh != nullptr; }

    // Not owned: the mesh generator guarantees its lifetime; never
    // dereferenced here.
    netgen::LocalH* getLocalH() const { return localH; }
    void setLocalH(netgen::LocalH* tree) { localH = tree; }

private:
    std::vector<std::weak_ptr<Element>> elements;
    std::vector<std::weak_ptr<Node>> nodes;
    std::shared_ptr<MeshParameters> meshParameters;
    std::shared_ptr<NetgenMesh> netgenMesh;
    netgen::LocalH* localH = nullptr;
};
