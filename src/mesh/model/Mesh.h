#pragma once

#include "mesh/model/Element.h"
#include "mesh/model/MeshEntity.h"
#include "mesh/model/MeshStats.h"
#include "mesh/model/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class NetgenMesh;
class gp_Trsf;

// The finished mesh of a whole model: nodes, elements and one entity mesh per
// named entity. It owns all of them by std::shared_ptr; every link between
// them is weak. Always created with std::make_shared.
//
// Invariants: node ids are 1..N and node i sits at position i-1 (the mesh
// never renumbers); every element has its entity mesh set before it is added.
class Mesh
{
public:
    // Empty, dimension 1, unit scale 1.
    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // ---- filling ----
    void addNode(const std::shared_ptr<Node>& node);
    // Appends the entity mesh and files it by its id, read here once: the id
    // must not change while the mesh holds the entity.
    void addEntity(const std::shared_ptr<MeshEntity>& entity);
    // Appends element, raises the dimension to the element's, links the
    // element to its nodes and its nodes and itself to its entity mesh, and
    // marks its mid-side nodes. Throws tavin_exception when the element has
    // no entity mesh.
    void addElement(const std::shared_ptr<Element>& element);
    // Capacity hints; negative values are ignored.
    void reserveNodes(int count);
    void reserveElements(int count);
    // Coordinates are divided by d wherever the mesh is measured or written:
    // unitScale = 1 / d (a model in millimetres written in metres: 1000).
    void setLengthDivisor(double d);
    // The older name of setLengthDivisor (it takes a divisor, not a scale).
    void setScale(double d) { setLengthDivisor(d); }
    // Empties nodes, elements and entity meshes.
    void clear();

    // ---- queries ----
    std::vector<std::shared_ptr<Node>> getNodes() const { return nodes; }
    std::vector<std::shared_ptr<Element>> getElements() const { return elements; }
    std::vector<std::shared_ptr<MeshEntity>> getEntities() const { return entities; }
    // The lists themselves, without copying: writers of large meshes walk
    // them directly.
    const std::vector<std::shared_ptr<Node>>& nodeList() const { return nodes; }
    const std::vector<std::shared_ptr<Element>>& elementList() const { return elements; }
    const std::vector<std::shared_ptr<MeshEntity>>& entityList() const { return entities; }
    std::uint64_t getNodeCount() const { return nodes.size(); }
    std::uint64_t getElementCount() const { return elements.size(); }
    std::uint64_t getEntityCount() const { return entities.size(); }
    // nodes[id - 1]; null for an id outside 1..N.
    std::shared_ptr<Node> getNode(int id) const;
    int getDimension() const { return dimension; }
    double getScale() const { return unitScale; }
    // First entity mesh added with that entity id (looked up in an index, not
    // searched) / first with that exact name; null when none.
    std::shared_ptr<MeshEntity> getEntityById(int id) const;
    std::shared_ptr<MeshEntity> getEntityByName(const std::string& name) const;
    // The entity's distinct nodes, ascending by id.
    std::vector<std::shared_ptr<Node>> getEntityNodes(const std::shared_ptr<MeshEntity>& entity) const;
    // The nodes element reports adjacent to node, minus those in excluded
    // (identity), each once, ordered by object address.
    std::vector<std::shared_ptr<Node>> getNeighbourNodes(const std::shared_ptr<Node>& node,
                                                         const std::shared_ptr<Element>& element,
                                                         const std::vector<std::shared_ptr<Node>>& excluded) const;
    // Counts of the whole mesh and of every entity mesh by name.
    MeshStats getStatistics() const;

    // ---- measures of one entity mesh (over the mesh's elements on it) ----
    // Sum of element areas times scale squared.
    double getArea(const std::shared_ptr<MeshEntity>& entity) const;
    // Sum of the areas of the surface elements times scale cubed: the volume
    // of the entity's surface extruded one length unit deep, as a planar
    // model measures a region. Volume elements add nothing (no element kind
    // measures its volume: Element::getVolume is 0), so a solid gets 0.
    double getUnitDepthVolume(const std::shared_ptr<MeshEntity>& entity) const;
    // The older name of getUnitDepthVolume (it measures no volume elements).
    double getVolume(const std::shared_ptr<MeshEntity>& entity) const { return getUnitDepthVolume(entity); }
    // Volume swept by revolving the surface elements about the axis x = 0
    // (area * 2 * 3.14159 * centre x), times scale cubed.
    double getRevolvedVolume(const std::shared_ptr<MeshEntity>& entity) const;
    // Area-weighted mean of element centres, times scale; {0, 0, 0} for a
    // solid entity or a zero total area.
    std::vector<double> getCenter(const std::shared_ptr<MeshEntity>& entity) const;

    // ---- files ----
    // Defined with the formats (mesh/io/MeshFormats.cpp): callers link the
    // format library; the model itself knows no file format.
    // Reads a file: "GMSH" and "OF" read Gmsh text files. Other formats throw
    // "Mesh format <format> not supported" and leave the mesh unchanged.
    void importMesh(const std::string& path, const std::string& format, std::uint8_t flags);
    // Writes the mesh: "GMSH" (file), "OF" (polyMesh folder below path),
    // "ELMER" (meshElmer folder below path). Other formats throw
    // "Mesh format <format> not supported" and write nothing.
    void exportMesh(const std::string& path, const std::string& format, std::uint8_t flags);
    // Gmsh format version of the last file read (as written, e.g. 2.2); 0 until a
    // $MeshFormat section was read. Used by the Gmsh reader only.
    float getFormatVersion() const { return formatVersion; }
    void setFormatVersion(float version) { formatVersion = version; }

    // ---- Netgen hand-over ----
    // Implemented in a unit of their own next to NetgenMesh, so that this
    // header, which the geometry layer includes, stays free of Netgen headers
    // (NetgenMesh is only forward-declared).

    // The whole mesh for refinement: Netgen point i = node i; segments on
    // edge entities numbered 1, 2, ... in entity order (the entity id -> edge
    // number table is printed), triangles (quadrilaterals) on face entities
    // numbered likewise, volume elements with their entity's id as domain.
    std::shared_ptr<NetgenMesh> toNetgenMesh() const;
    // The mesh of the entity of that name, its points moved by the
    // transformation, as the seed of a meshing step: edge number 1, surface
    // number 1, domain 1. An edge's segments are turned to run along its
    // curve. Throws "Could not find mesh for entity <name>" for an unknown
    // name and "No elements attached to staring vertex found for entity
    // <name>" for an edge without elements.
    std::shared_ptr<NetgenMesh> getEntityNetgenMesh(std::string name, gp_Trsf transformation) const;

    // ---- auxiliary edges ----
    // Adds an entity mesh "<name>_CH" (id 0, not primary) holding a line from
    // every node of entity to each of its neighbours (in elements whose entity
    // contains entity's entity) that is not itself a node of entity.
    void addInwardEdges(const std::shared_ptr<MeshEntity>& entity);

private:
    // Sums f(element) over the elements whose entity mesh is entity.
    template <typename Measure>
    double sumOver(const std::shared_ptr<MeshEntity>& entity, Measure measure) const;

    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<std::shared_ptr<Element>> elements;
    std::vector<std::shared_ptr<MeshEntity>> entities;
    // Entity id -> position in entities of the first entity mesh with it.
    std::unordered_map<int, std::size_t> entityPositionById;
    int dimension = 1;
    double unitScale = 1.0;
    // Reset-free on purpose: the reader keeps it from $MeshFormat to
    // $PhysicalNames; 0 (no $MeshFormat) reads names in the version-2 form.
    float formatVersion = 0.0f;
};
