#pragma once

#include "mesh/model/ElementTypes.h"
#include "mesh/model/Face.h"

#include <memory>
#include <string>
#include <vector>

class MeshEntity;
class Node;

// The five constants that describe one element kind.
struct ElementKind
{
    ElementTypes type;
    int vtkType;
    int dimension;
    int nodeCount;
    const char* typeName;
};

// A mesh cell joining nodes. The mesh owns elements, nodes and entity meshes;
// an element only holds weak links to its nodes and to its entity mesh.
// Node order follows the Gmsh conventions: corners first, then mid-side
// nodes. The concrete kinds live in LineElements.h, SurfaceElements.h and
// VolumeElements.h; createElement (ElementFactory.h) makes them by type.
class Element
{
public:
    Element(const Element& other) = default;
    Element& operator=(const Element& other) = default;
    virtual ~Element() = default;

    int getId() const { return id; }
    void setId(int value) { id = value; }

    // The nodes in element order. Throws std::bad_weak_ptr when a node no
    // longer exists.
    std::vector<std::shared_ptr<Node>> getNodes() const;
    // Replaces the node list (kept as weak links; any length is stored).
    void setNodes(const std::vector<std::shared_ptr<Node>>& list);

    // The entity mesh, or null when unset or gone.
    std::shared_ptr<MeshEntity> getEntity() const { return entity.lock(); }
    void setEntity(const std::shared_ptr<MeshEntity>& mesh) { entity = mesh; }

    int getRefine() const { return refineMark; }
    void setRefine(int mark) { refineMark = mark; }

    // Arithmetic mean of all node coordinates, mid-side nodes included;
    // {0, 0, 0} for an element without (living) nodes.
    std::vector<double> getCenter() const;
    // True when every node of other is (by identity) a node of this element;
    // true for an other element without nodes.
    bool containsNodesOf(const std::shared_ptr<Element>& other) const;

    // Elements compare by id only.
    bool operator==(const Element& other) const { return id == other.id; }
    bool operator!=(const Element& other) const { return id != other.id; }

    virtual ElementTypes getType() const { return kind->type; }
    virtual int getVtkType() const { return kind->vtkType; }
    virtual std::string getTypeName() const { return kind->typeName; }
    virtual int getDimension() const { return kind->dimension; }
    virtual int getNodeCount() const { return kind->nodeCount; }

    // Nodes joined to node by an edge of the element.
    virtual std::vector<std::shared_ptr<Node>> getAdjacentNodes(const std::shared_ptr<Node>& node) const = 0;
    // Line kinds: distance between nodes 0 and 1; others 0.
    virtual double getLength() const = 0;
    // Triangle and quadrilateral kinds: area; others 0.
    virtual double getArea() const = 0;
    // Always 0: volumes are not measured per element.
    virtual double getVolume() const = 0;
    // Second-order kinds flag their mid-side nodes; others do nothing.
    virtual void markMidNodes() = 0;
    // Face records (owner = this element's id) in the kind's table order;
    // empty for kinds without a face table or with too few nodes.
    virtual std::vector<Face> getFaces() const = 0;

protected:
    Element(const ElementKind& kind, const std::shared_ptr<MeshEntity>& entity,
            const std::vector<std::shared_ptr<Node>>& nodes);

    // The node at position, or null when the list is shorter or it is gone.
    std::shared_ptr<Node> nodeAt(std::size_t position) const;
    // Every listed (living) node except node itself (identity), in list order.
    std::vector<std::shared_ptr<Node>> otherNodes(const std::shared_ptr<Node>& node) const;
    // Corner tables: row i lists the corners adjacent to corner i. The first
    // corner that is node wins; a node matching no earlier corner is treated
    // as the last corner.
    std::vector<std::shared_ptr<Node>> adjacentCorners(const std::shared_ptr<Node>& node,
                                                       const std::vector<std::vector<int>>& table) const;
    // Face records built from rows of node positions.
    std::vector<Face> facesFrom(const std::vector<std::vector<int>>& table) const;
    // Distance between nodes a and b; 0 when one is missing.
    double distance(std::size_t a, std::size_t b) const;
    // Area of the triangle of positions a, b, c; 0 when one is missing.
    double triangleArea(std::size_t a, std::size_t b, std::size_t c) const;
    // Flags the nodes from position first up to the kind's node count as
    // mid-side.
    void markMidNodesFrom(std::size_t first);

private:
    const ElementKind* kind;
    int id = 0;
    std::vector<std::weak_ptr<Node>> nodes;
    std::weak_ptr<MeshEntity> entity;
    int refineMark = 0;
};
