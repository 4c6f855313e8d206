/*
 * Fills and queries the mesh and measures its entity meshes. Nodes are found by position (id minus
 * one), and entity meshes are found through an id index that addEntity keeps. addElement wires
 * each new element to its nodes and its entity mesh; the statistics, neighbour queries and
 * addInwardEdges later read those links back. The area, volume and centre measures scan all
 * elements for those of one entity mesh and apply the unit scale once, to the final sum.
 */
#include "mesh/model/Mesh.h"

#include "mesh/model/ElementFactory.h"
#include "tavin_exception.h"

#include <algorithm>
#include <set>

namespace {

// The revolved volume uses this constant rather than full-precision pi so that
// figures agree with those the module has always reported.
constexpr double revolutionPi = 3.14159;

// The node count comes from the caller as a distinct count, since elements share nodes.
// countByType rises by one per element, so 3 triangles and 2 lines give {LINE: 2, TRI: 3}, in key
// order.
MeshEntityStats countElements(const std::vector<std::shared_ptr<Element>>& elements, std::size_t distinctNodes)
{
    MeshEntityStats stats;
    stats.elements = static_cast<int>(elements.size());
    stats.nodes = static_cast<int>(distinctNodes);
    for (const auto& element : elements)
        ++stats.countByType[element->getType()];
    return stats;
}

} // namespace

void Mesh::addNode(const std::shared_ptr<Node>& node)
{
    nodes.push_back(node);
}

void Mesh::addEntity(const std::shared_ptr<MeshEntity>& entity)
{
    // The position is taken before push_back, so it is the new entity's index. emplace leaves an
    // existing key alone, so with two entity meshes of id 0 (addInwardEdges makes such ones)
    // getEntityById(0) keeps returning the first.
    entityPositionById.emplace(entity->getId(), entities.size());
    entities.push_back(entity);
}

void Mesh::addElement(const std::shared_ptr<Element>& element)
{
    // The entity check comes before anything is appended or linked, so an element that throws
    // leaves the mesh and its nodes unchanged.
    auto entity = element->getEntity();
    if (!entity)
        throw tavin_exception("Element " + std::to_string(element->getId()) + " has no entity mesh");
    elements.push_back(element);
    dimension = std::max(dimension, element->getDimension());
    // The entity mesh receives each node once per element using it; MeshEntity::getNodes removes
    // those duplicates.
    for (const auto& node : element->getNodes()) {
        node->addElement(element);
        entity->addNode(node);
    }
    entity->addElement(element);
    element->markMidNodes();
}

void Mesh::reserveNodes(int count)
{
    if (count > 0)
        nodes.reserve(static_cast<std::size_t>(count));
}

void Mesh::reserveElements(int count)
{
    if (count > 0)
        elements.reserve(static_cast<std::size_t>(count));
}

void Mesh::setLengthDivisor(double d)
{
    // Only stored here; measures and writers apply it, so it can be set before or after filling.
    unitScale = 1.0 / d;
}

void Mesh::clear()
{
    // Dimension, unit scale and format version are kept.
    nodes.clear();
    elements.clear();
    entities.clear();
    entityPositionById.clear();
}

std::shared_ptr<Node> Mesh::getNode(int id) const
{
    // addNode appends without looking at ids, so this lookup relies on nodes having been added in
    // id order 1, 2, 3, ...
    if (id < 1 || static_cast<std::size_t>(id) > nodes.size())
        return nullptr;
    return nodes[static_cast<std::size_t>(id) - 1];
}

std::shared_ptr<MeshEntity> Mesh::getEntityById(int id) const
{
    const auto found = entityPositionById.find(id);
    return found == entityPositionById.end() ? nullptr : entities[found->second];
}

std::shared_ptr<MeshEntity> Mesh::getEntityByName(const std::string& name) const
{
    for (const auto& entity : entities) {
        if (entity->getName() == name)
            return entity;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Node>> Mesh::getEntityNodes(const std::shared_ptr<MeshEntity>& entity) const
{
    auto result = entity->getNodes();
    // Turns the address-ordered list from MeshEntity::getNodes into id order, e.g. ids 7, 2, 5
    // come back as 2, 5, 7.
    std::sort(result.begin(), result.end(),
              [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) { return a->getId() < b->getId(); });
    return result;
}

std::vector<std::shared_ptr<Node>> Mesh::getNeighbourNodes(const std::shared_ptr<Node>& node,
                                                           const std::shared_ptr<Element>& element,
                                                           const std::vector<std::shared_ptr<Node>>& excluded) const
{
    // A std::set of shared_ptr drops repeats and orders by stored pointer, not by node id.
    std::set<std::shared_ptr<Node>> neighbours;
    for (const auto& adjacent : element->getAdjacentNodes(node)) {
        if (std::find(excluded.begin(), excluded.end(), adjacent) == excluded.end())
            neighbours.insert(adjacent);
    }
    return {neighbours.begin(), neighbours.end()};
}

MeshStats Mesh::getStatistics() const
{
    MeshStats stats;
    stats.total = countElements(elements, nodes.size());
    for (const auto& entity : entities)
        stats.entities[entity->getName()] = countElements(entity->getElements(), entity->getNodes().size());
    return stats;
}

template <typename Measure>
double Mesh::sumOver(const std::shared_ptr<MeshEntity>& entity, Measure measure) const
{
    double sum = 0.0;
    // Every call scans all elements of the mesh and matches by entity-mesh object.
    for (const auto& element : elements) {
        if (element->getEntity() == entity)
            sum += measure(*element);
    }
    return sum;
}

double Mesh::getArea(const std::shared_ptr<MeshEntity>& entity) const
{
    // Scale squared converts area units: after setLengthDivisor(1000), 2,000,000 square mm gives
    // 2,000,000 x 0.001 x 0.001 = 2 square m.
    return sumOver(entity, [](const Element& e) { return e.getArea(); }) * unitScale * unitScale;
}

double Mesh::getUnitDepthVolume(const std::shared_ptr<MeshEntity>& entity) const
{
    double sum = sumOver(entity, [](const Element& e) { return e.getDimension() == 2 ? e.getArea() : 0.0; });
    return sum * unitScale * unitScale * unitScale;
}

double Mesh::getRevolvedVolume(const std::shared_ptr<MeshEntity>& entity) const
{
    double sum = sumOver(entity, [](const Element& e) {
        if (e.getDimension() == 3)
            return e.getVolume();
        if (e.getDimension() == 2)
            return e.getArea() * 2.0 * revolutionPi * e.getCenter()[0];
        return 0.0;
    });
    return sum * unitScale * unitScale * unitScale;
}

std::vector<double> Mesh::getCenter(const std::shared_ptr<MeshEntity>& entity) const
{
    std::vector<double> center{0.0, 0.0, 0.0};
    // A solid entity mesh gets the origin without any scan.
    if (entity->getDimension() == 3)
        return center;
    double totalArea = 0.0;
    for (const auto& element : elements) {
        if (element->getEntity() != entity)
            continue;
        double area = element->getArea();
        auto elementCenter = element->getCenter();
        for (int i = 0; i < 3; ++i)
            center[i] += elementCenter[i] * area;
        totalArea += area;
    }
    // Reached when no element of the entity adds area, for example when none belongs to it; this
    // also keeps the division below from dividing by zero.
    if (totalArea == 0.0)
        return {0.0, 0.0, 0.0};
    for (double& coordinate : center)
        coordinate = coordinate * unitScale / totalArea;
    return center;
}

void Mesh::addInwardEdges(const std::shared_ptr<MeshEntity>& entity)
{
    // Added before the lines so that each new line can be set to it; it shares the source entity's
    // shape.
    auto edges = std::make_shared<MeshEntity>(entity->getShape(), entity->getName() + "_CH", 0);
    edges->setPrimary(false);
    addEntity(edges);

    // Sorted by id, so lines are made node by node in id order. The list is also passed as the
    // excluded set, so lines lead only from the entity to nodes outside it.
    auto own = getEntityNodes(entity);
    for (const auto& node : own) {
        // Gathers neighbours over all of the node's qualifying elements, so a neighbour reached
        // through two elements yields one line.
        std::set<std::shared_ptr<Node>> inward;
        for (const auto& element : node->getElements()) {
            auto owner = element->getEntity();
            if (!owner || !entity->isPartOf(owner))
                continue;
            for (const auto& neighbour : getNeighbourNodes(node, element, own))
                inward.insert(neighbour);
        }
        for (const auto& neighbour : inward) {
            auto line = createElement(LINE);
            line->setNodes({node, neighbour});
            line->setEntity(edges);
            // Follows the 1..N element numbering: with 100 elements, the first new line gets id
            // 101.
            line->setId(static_cast<int>(elements.size()) + 1);
            addElement(line);
        }
    }
}
