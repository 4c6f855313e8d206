/*
 * Builds nodes and keeps their element links weak, handing them back locked through lockAll.
 */
#include "mesh/model/Node.h"

#include "mesh/model/Element.h"
#include "mesh/model/WeakLinks.h"

Node::Node(int id, double x, double y, double z) : id(id), x(x), y(y), z(z)
{
}

void Node::addElement(const std::shared_ptr<Element>& element)
{
    elements.emplace_back(element);
}

std::vector<std::shared_ptr<Element>> Node::getElements() const
{
    return lockAll(elements);
}
