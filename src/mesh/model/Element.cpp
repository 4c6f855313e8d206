/*
 * Implements the behaviour shared by every element kind. Nodes are held as weak links and locked
 * again on each use, so a node the mesh has dropped becomes null. getNodes then throws, while most
 * helpers skip that node or answer zero. Kind subclasses pass tables of node positions to the
 * helpers: nodeAt turns a position into a node, and facesFrom, adjacentCorners, distance and
 * triangleArea are built on it.
 */
#include "mesh/model/Element.h"

#include "mesh/model/Node.h"
#include "mesh/model/WeakLinks.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vector3
{
    double x, y, z;
};

// The vector pointing from from to to, that is to minus from.
Vector3 difference(const Node& to, const Node& from)
{
    return {to.getX() - from.getX(), to.getY() - from.getY(), to.getZ() - from.getZ()};
}

// Length of the cross product u × v, which is twice the area of the triangle the two vectors span.
double crossNorm(const Vector3& u, const Vector3& v)
{
    double cx = u.y * v.z - u.z * v.y;
    double cy = u.z * v.x - u.x * v.z;
    double cz = u.x * v.y - u.y * v.x;
    return std::sqrt(cx * cx + cy * cy + cz * cz);
}

} // namespace

Element::Element(const ElementKind& kind, const std::shared_ptr<MeshEntity>& entity,
                 const std::vector<std::shared_ptr<Node>>& nodes)
    : kind(&kind), entity(entity)
{
    // Goes through setNodes so that the constructor stores only weak links, the same as any later
    // replacement.
    setNodes(nodes);
}

std::vector<std::shared_ptr<Node>> Element::getNodes() const
{
    return lockAll(nodes);
}

void Element::setNodes(const std::vector<std::shared_ptr<Node>>& list)
{
    nodes.assign(list.begin(), list.end());
}

std::vector<double> Element::getCenter() const
{
    double x = 0, y = 0, z = 0;
    int count = 0;
    // Dropped nodes are left out of both the sums and the count, so a triangle with one node gone
    // is centred on its two remaining nodes.
    for (const auto& link : nodes) {
        if (auto node = link.lock()) {
            x += node->getX();
            y += node->getY();
            z += node->getZ();
            ++count;
        }
    }
    if (count == 0)
        return {0.0, 0.0, 0.0};
    return {x / count, y / count, z / count};
}

bool Element::containsNodesOf(const std::shared_ptr<Element>& other) const
{
    // Each node of other is searched linearly in this list. A dropped node locks to null and so
    // equals a dropped node of this element.
    for (const auto& theirs : other->nodes) {
        auto wanted = theirs.lock();
        bool found = false;
        for (const auto& mine : nodes) {
            if (mine.lock() == wanted) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

std::shared_ptr<Node> Element::nodeAt(std::size_t position) const
{
    // The range check comes first, so a short list yields null instead of being read past its end.
    return position < nodes.size() ? nodes[position].lock() : nullptr;
}

std::vector<std::shared_ptr<Node>> Element::otherNodes(const std::shared_ptr<Node>& node) const
{
    std::vector<std::shared_ptr<Node>> result;
    for (const auto& link : nodes) {
        auto candidate = link.lock();
        if (candidate && candidate != node)
            result.push_back(candidate);
    }
    return result;
}

std::vector<std::shared_ptr<Node>> Element::adjacentCorners(const std::shared_ptr<Node>& node,
                                                            const std::vector<std::vector<int>>& table) const
{
    // The default is the last row, which is why the loop stops one short of the table size. With
    // four rows and node at none of positions 0 to 2, row 3 is used.
    std::size_t corner = table.size() - 1;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (nodeAt(i) == node) {
            corner = i;
            break;
        }
    }
    std::vector<std::shared_ptr<Node>> result;
    // Row positions past the list or naming dropped nodes are skipped.
    for (int position : table[corner]) {
        if (auto adjacent = nodeAt(static_cast<std::size_t>(position)))
            result.push_back(adjacent);
    }
    return result;
}

std::vector<Face> Element::facesFrom(const std::vector<std::vector<int>>& table) const
{
    std::vector<Face> faces;
    faces.reserve(table.size());
    for (const auto& row : table) {
        std::vector<int> ids;
        ids.reserve(row.size());
        for (int position : row) {
            auto node = nodeAt(static_cast<std::size_t>(position));
            // A missing node discards every face already built, not only this row.
            if (!node)
                return {}; // an incomplete element has no well-defined faces
            ids.push_back(node->getId());
        }
        faces.emplace_back(std::move(ids), id);
    }
    return faces;
}

double Element::distance(std::size_t a, std::size_t b) const
{
    auto from = nodeAt(a);
    auto to = nodeAt(b);
    if (!from || !to)
        return 0.0;
    Vector3 d = difference(*to, *from);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

double Element::triangleArea(std::size_t a, std::size_t b, std::size_t c) const
{
    auto n0 = nodeAt(a);
    auto n1 = nodeAt(b);
    auto n2 = nodeAt(c);
    if (!n0 || !n1 || !n2)
        return 0.0;
    return 0.5 * crossNorm(difference(*n1, *n0), difference(*n2, *n0));
}

void Element::markMidNodesFrom(std::size_t first)
{
    // Clamped to both the stored list and the kind's node count, so extra list entries are not
    // flagged and a short list is not read past its end.
    std::size_t end = std::min(nodes.size(), static_cast<std::size_t>(getNodeCount()));
    for (std::size_t i = first; i < end; ++i) {
        if (auto node = nodes[i].lock())
            node->setMidNode(true);
    }
}
