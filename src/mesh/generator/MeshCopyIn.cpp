// Copying the assembled Netgen mesh of a run into the system's own Mesh.
#include "mesh/generator/MeshGenerator.h"

#include "mesh/model/ElementFactory.h"
#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"
#include "mesh/netgen/NetgenNodeOrder.h"
#include "tavin_exception.h"
#include "topology/TopoEntity.h"

#include <easylogging++.h>

#include <algorithm>
#include <unordered_map>

namespace {

const char* const copyFailure = "Failed to copy mesh data. Please check the input geometry! (getEntityById returned nullptr)";

enum class ElementGroup { Line, Surface, Volume };

// The mesh's entity meshes by id: the first one of each id, as
// Mesh::getEntityById finds it, without a search per element.
class EntityLookup
{
public:
    explicit EntityLookup(const Mesh& mesh)
    {
        for (const auto& entity : mesh.entityList())
            byId.emplace(entity->getId(), entity);
    }

    // The entity of an element whose Netgen number is key: through the index
    // map when it holds the key (three-dimensional runs), else the key is
    // the entity id itself.
    std::shared_ptr<MeshEntity> find(int key, const std::map<int, int>& indexMap, ElementGroup group) const
    {
        auto mapped = indexMap.find(key);
        const int id = mapped == indexMap.end() ? key : mapped->second;
        auto found = byId.find(id);
        if (found != byId.end())
            return found->second;
        if (group == ElementGroup::Line)
            LOG(ERROR) << "Failed to copy mesh data: no entity for edge index " << key;
        else if (group == ElementGroup::Surface)
            LOG(ERROR) << copyFailure << key;
        throw tavin_exception(copyFailure);
    }

private:
    std::unordered_map<int, std::shared_ptr<MeshEntity>> byId;
};

std::vector<std::shared_ptr<Node>> nodesOf(const Mesh& mesh, const std::vector<int>& points, std::size_t count)
{
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.reserve(count);
    for (std::size_t i = 0; i < count && i < points.size(); ++i) {
        auto node = mesh.getNode(points[i]);
        if (!node)
            throw tavin_exception("Failed to copy mesh data: Netgen element refers to missing point "
                                  + std::to_string(points[i]));
        nodes.push_back(node);
    }
    return nodes;
}

void addElement(Mesh& mesh, ElementTypes type, const std::vector<int>& points, int id,
                const std::shared_ptr<MeshEntity>& entity)
{
    auto element = createElement(type);
    element->setNodes(nodesOf(mesh, points, static_cast<std::size_t>(element->getNodeCount())));
    element->setId(id);
    element->setEntity(entity);
    mesh.addElement(element);
}

} // namespace

std::shared_ptr<Mesh> MeshGenerator::copyMeshData(const std::shared_ptr<NetgenMesh>& ng) const
{
    return copyMeshData(ng, entities, edgeIndexMap, faceIndexMap, solidIndexMap);
}

std::shared_ptr<Mesh> MeshGenerator::copyMeshData(const std::shared_ptr<NetgenMesh>& ng,
                                                  const std::vector<std::shared_ptr<TopoEntity>>& entities,
                                                  const std::map<int, int>& edgeIndexMap,
                                                  const std::map<int, int>& faceIndexMap,
                                                  const std::map<int, int>& solidIndexMap)
{
    if (!ng)
        throw tavin_exception("Failed to copy mesh data: no Netgen mesh given");
    auto result = std::make_shared<Mesh>();
    result->setScale(1);
    for (const auto& entity : entities) {
        auto entityMesh = std::make_shared<MeshEntity>(entity->getShape(), entity->getName(), entity->getId());
        entityMesh->setPrimary(entity->isPrimary());
        result->addEntity(entityMesh);
    }
    const EntityLookup lookup(*result);

    const int pointCount = ng->getPointCount();
    result->reserveNodes(pointCount);
    for (int i = 1; i <= pointCount; ++i) {
        const auto p = ng->getPoint(i);
        result->addNode(std::make_shared<Node>(i, p[0], p[1], p[2]));
    }

    const int segments = ng->getSegmentCount();
    const int surfaceElements = ng->getSurfaceElementCount();
    const int volumeElements = ng->getVolumeElementCount();
    result->reserveElements(segments + surfaceElements + volumeElements);

    for (int j = 1; j <= segments; ++j) {
        const auto ends = ng->getSegment(j);
        const auto entity = lookup.find(ng->getSegmentEdgeIndex(j), edgeIndexMap, ElementGroup::Line);
        addElement(*result, LINE, {ends[0], ends[1]}, j, entity);
    }

    std::vector<int> points;
    for (int j = 1; j <= surfaceElements; ++j) {
        const int type = ng->getSurfaceElement(j, points);
        if (type != TRI && type != QUAD)
            throw tavin_exception("Only TRIG and QUAD elements supported for 2D mesh from Netgen!");
        const auto entity = lookup.find(ng->getSurfaceElementFaceIndex(j), faceIndexMap, ElementGroup::Surface);
        addElement(*result, static_cast<ElementTypes>(type), points, segments + j, entity);
    }

    for (int j = 1; j <= volumeElements; ++j) {
        const auto type = static_cast<ElementTypes>(ng->getVolumeElement(j, points));
        convertVolumeNodeOrder(type, points);
        const auto entity = lookup.find(ng->getVolumeElementDomain(j), solidIndexMap, ElementGroup::Volume);
        addElement(*result, type, points, segments + surfaceElements + j, entity);
    }
    return result;
}
