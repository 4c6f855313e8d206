/*
 * Keeps an entity mesh's element and node links as weak pointers, which the owning Mesh appends,
 * and turns them back into shared pointers on request. Copies share the same links but start with
 * no parameters, Netgen mesh or size tree.
 */
#include "mesh/model/MeshEntity.h"

#include "mesh/model/Element.h"
#include "mesh/model/Node.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <gp_Pnt.hxx>

#include <set>

namespace {

// Gives a name-only entity a real shape so that TopoEntity can be built.
TopoDS_Shape originVertex()
{
    return BRepBuilderAPI_MakeVertex(gp_Pnt(0.0, 0.0, 0.0)).Shape();
}

} // namespace

MeshEntity::MeshEntity(const TopoDS_Shape& shape, const std::string& name, int id) : TopoEntity(shape, name, id)
{
}

MeshEntity::MeshEntity(const std::string& name, int id) : TopoEntity(originVertex(), name, id)
{
}

MeshEntity::MeshEntity(const MeshEntity& other)
    : TopoEntity(other), elements(other.elements), nodes(other.nodes)
{
}

MeshEntity::MeshEntity(const std::shared_ptr<MeshEntity>& other) : MeshEntity(*other)
{
}

void MeshEntity::addElement(const std::shared_ptr<Element>& element)
{
    elements.emplace_back(element);
}

void MeshEntity::addNode(const std::shared_ptr<Node>& node)
{
    nodes.emplace_back(node);
}

std::vector<std::shared_ptr<Element>> MeshEntity::getElements() const
{
    std::vector<std::shared_ptr<Element>> result;
    result.reserve(elements.size());
    // Expired links are skipped rather than thrown on, unlike Node::getElements, so an entity of a
    // cleared mesh can still be read.
    for (const auto& link : elements) {
        if (auto element = link.lock())
            result.push_back(std::move(element));
    }
    return result;
}

std::vector<std::shared_ptr<Node>> MeshEntity::getNodes() const
{
    // The set removes the repeats that addNode collects, one per element using a node.
    std::set<std::shared_ptr<Node>> distinct;
    for (const auto& link : nodes) {
        if (auto node = link.lock())
            distinct.insert(std::move(node));
    }
    return {distinct.begin(), distinct.end()};
}
