// Copying the assembled Netgen mesh of a run into the system's own Mesh.
#include "mesh/generator/MeshGenerator.h"

#include "mesh/generator/EntityTable.h"
#include "mesh/model/ElementFactory.h"
#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"
#include "mesh/netgen/NetgenNodeOrder.h"
#include "tavin_exception.h"
#include "topology/TopoEntity.h"

#include <easylogging++.h>

#include <utility>

namespace {

// This text is also the prefix of the face-number log line, with the number appended directly.
const char* const copyFailure = "Failed to copy mesh data. Please check the input geometry! (getEntityById returned nullptr)";

// Valued by the dimension of the group's elements.
enum class ElementGroup { Line = 1, Surface = 2, Volume = 3 };

// The new mesh's entity meshes, entry r made for row r of the table.
class EntityLookup
{
public:
    EntityLookup(const EntityTable& table, std::vector<std::shared_ptr<MeshEntity>> copies)
        : table(table), copies(std::move(copies))
    {
    }

    // The entity of an element of the group whose Netgen number is key, as
    // the table resolves it.
    std::shared_ptr<MeshEntity> find(int key, ElementGroup group) const
    {
        // A row indexes copies directly because copies were built in the table's row order.
        if (const auto row = table.resolve(static_cast<int>(group), key))
            return copies[*row];
        // Only edge and face misses are logged; a missing volume domain throws without a log line,
        // and every miss throws the same message.
        if (group == ElementGroup::Line)
            LOG(ERROR) << "Failed to copy mesh data: no entity for edge index " << key;
        else if (group == ElementGroup::Surface)
            LOG(ERROR) << copyFailure << key;
        throw tavin_exception(copyFailure);
    }

private:
    const EntityTable& table;
    std::vector<std::shared_ptr<MeshEntity>> copies;
};

// At most count points are taken: a longer list is cut to count, while a shorter one yields fewer
// nodes rather than an error.
std::vector<std::shared_ptr<Node>> nodesOf(const Mesh& mesh, const std::vector<int>& points, std::size_t count)
{
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.reserve(count);
    for (std::size_t i = 0; i < count && i < points.size(); ++i) {
        // The point number is used as the node id, which matches because copyMeshData gives node i
        // the id of Netgen point i.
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
    // The element's own node count decides how many points are used, so the element must be
    // created before its nodes are set.
    element->setNodes(nodesOf(mesh, points, static_cast<std::size_t>(element->getNodeCount())));
    element->setId(id);
    element->setEntity(entity);
    mesh.addElement(element);
}

} // namespace

std::shared_ptr<Mesh> MeshGenerator::copyMeshData(const std::shared_ptr<NetgenMesh>& ng) const
{
    return copyMeshData(ng, *table);
}

std::shared_ptr<Mesh> MeshGenerator::copyMeshData(const std::shared_ptr<NetgenMesh>& ng, const EntityTable& entities)
{
    if (!ng)
        throw tavin_exception("Failed to copy mesh data: no Netgen mesh given");
    auto result = std::make_shared<Mesh>();
    result->setLengthDivisor(1);
    // One new MeshEntity is made per table row, in row order, so the result carries its own entity
    // meshes rather than the table's, and the lookup can index them by row.
    std::vector<std::shared_ptr<MeshEntity>> copies;
    copies.reserve(entities.size());
    for (const auto& entity : entities.entities()) {
        auto entityMesh = std::make_shared<MeshEntity>(entity->getShape(), entity->getName(), entity->getId());
        entityMesh->setPrimary(entity->isPrimary());
        result->addEntity(entityMesh);
        copies.push_back(entityMesh);
    }
    const EntityLookup lookup(entities, std::move(copies));

    const int pointCount = ng->getPointCount();
    result->reserveNodes(pointCount);
    // Netgen numbers points from 1.
    for (int i = 1; i <= pointCount; ++i) {
        const auto p = ng->getPoint(i);
        result->addNode(std::make_shared<Node>(i, p[0], p[1], p[2]));
    }

    const int segments = ng->getSegmentCount();
    const int surfaceElements = ng->getSurfaceElementCount();
    const int volumeElements = ng->getVolumeElementCount();
    result->reserveElements(segments + surfaceElements + volumeElements);

    // Element ids run on across groups: segments take 1..S, surface elements S+1..S+F, volume
    // elements from S+F+1. Example: 10 segments and 20 surface elements give the first volume
    // element id 31.
    for (int j = 1; j <= segments; ++j) {
        const auto ends = ng->getSegment(j);
        const auto entity = lookup.find(ng->getSegmentEdgeIndex(j), ElementGroup::Line);
        addElement(*result, LINE, {ends[0], ends[1]}, j, entity);
    }

    // One buffer is reused for the point numbers of every surface and volume element.
    std::vector<int> points;
    for (int j = 1; j <= surfaceElements; ++j) {
        const int type = ng->getSurfaceElement(j, points);
        // Any other surface element type stops the whole copy with an exception, so no partly
        // filled mesh is returned.
        if (type != TRI && type != QUAD)
            throw tavin_exception("Only TRIG and QUAD elements supported for 2D mesh from Netgen!");
        const auto entity = lookup.find(ng->getSurfaceElementFaceIndex(j), ElementGroup::Surface);
        addElement(*result, static_cast<ElementTypes>(type), points, segments + j, entity);
    }

    for (int j = 1; j <= volumeElements; ++j) {
        const auto type = static_cast<ElementTypes>(ng->getVolumeElement(j, points));
        // Volume elements get their node order converted before their nodes are attached; surface
        // elements are taken in Netgen's order.
        convertVolumeNodeOrder(type, points);
        const auto entity = lookup.find(ng->getVolumeElementDomain(j), ElementGroup::Volume);
        addElement(*result, type, points, segments + surfaceElements + j, entity);
    }
    return result;
}
