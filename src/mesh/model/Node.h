#pragma once

#include <memory>
#include <vector>

class Element;

// A numbered mesh point. The mesh owns nodes and elements; a node only keeps
// weak links to the elements that use it, so that no ownership cycle forms.
class Node
{
public:
    // midNode starts false, no element links.
    Node(int id, double x, double y, double z);
    Node(const Node& other) = default;
    Node& operator=(const Node& other) = default;

    int getId() const { return id; }
    double getX() const { return x; }
    double getY() const { return y; }
    double getZ() const { return z; }
    // {x, y, z}
    std::vector<double> getCoordinates() const { return {x, y, z}; }

    // Appends a weak link; the same element may be linked more than once.
    void addElement(const std::shared_ptr<Element>& element);
    // The linked elements in the order they were added. Throws
    // std::bad_weak_ptr when a linked element no longer exists.
    std::vector<std::shared_ptr<Element>> getElements() const;

    bool isMidNode() const { return midNode; }
    void setMidNode(bool value) { midNode = value; }

    // Nodes compare by id only.
    bool operator==(const Node& other) const { return id == other.id; }
    bool operator!=(const Node& other) const { return id != other.id; }
    bool operator<(const Node& other) const { return id < other.id; }

private:
    int id;
    double x;
    double y;
    double z;
    std::vector<std::weak_ptr<Element>> elements;
    bool midNode = false;
};
