/*
 * A mesh node holds its id, its coordinates and weak links to the elements that use it;
 * getElements returns these elements as shared pointers.
 */
#include "mesh/Node.h"

#include "mesh/Element.h"
#include "mesh/WeakLinks.h"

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
