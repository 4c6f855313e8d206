#pragma once

#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MeshEntity;
class TopoEntity;

// The mesh generator's one table of registered entities. A row holds the
// caller's TopoEntity, the MeshEntity the generator keeps for it (sizing
// record, cached Netgen mesh, local-size tree) and the dimension it is filed
// under. As in Gmsh, where an entity is its dimension and tag, a row's key is
// (dimension, id), read once when the row is added: an entity's id must not
// change while a table holds it. Beside the key the table indexes its rows by
// name and, per dimension, by the number Netgen gave the entity when it was
// merged into the main mesh (its edge, face or solid number), and by shape
// (OCCT's identity: the same TShape at the same location, any orientation),
// so that no caller scans for an entity by id, name, number or shape.
//
// Ids need not be unique. When an added row's id is already held by an
// earlier row, the table logs one warning naming both; from then on every
// lookup that cannot tell the two apart answers the earlier one.
//
// A copy is a second table over the same entity objects: rows added to it
// (refinement's carried-over entities) leave the original alone.
class EntityTable
{
public:
    // A row's position: rows are numbered 0, 1, ... in the order added.
    using Row = std::size_t;

    // Files the pair under the entity's own dimension; returns the new row.
    // Throws tavin_exception for a null entity or entity mesh.
    Row add(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<MeshEntity>& entityMesh);
    // The same under the given dimension: an entity read back from a mesh
    // file has no shape of its own, only the dimension of its elements.
    Row add(const std::shared_ptr<TopoEntity>& entity, const std::shared_ptr<MeshEntity>& entityMesh, int dimension);

    std::size_t size() const { return entityList.size(); }
    // Entry r belongs to row r.
    const std::vector<std::shared_ptr<TopoEntity>>& entities() const { return entityList; }
    const std::vector<std::shared_ptr<MeshEntity>>& entityMeshes() const { return meshList; }
    int dimensionOf(Row row) const { return dimensions.at(row); }

    // ---- lookups: std::nullopt when no row matches ----

    // The first row with that dimension and id.
    std::optional<Row> find(int dimension, int id) const;
    // The first row with that exact name / every row with it, in order.
    std::optional<Row> findByName(const std::string& name) const;
    std::vector<Row> allNamed(const std::string& name) const;
    // The row given that Netgen number in that dimension (setNetgenNumber).
    std::optional<Row> findByNetgenNumber(int dimension, int number) const;
    // The row that stands for the shape: the first row added whose entity
    // has that shape, or the row the shape was bound to (bindShape).
    std::optional<Row> findByShape(const TopoDS_Shape& shape) const;

    // Records that the row stands for the shape as well (a sub-shape of the
    // meshed shape that the row's entity is a geometric copy of). A shape
    // that already stands for a row keeps it.
    void bindShape(const TopoDS_Shape& shape, Row row);

    // The row an element of the main Netgen mesh belongs to, from the
    // element's dimension (segment 1, surface element 2, volume element 3)
    // and the number Netgen carries for it (edge, face or domain number):
    // the row given that number in that dimension, as three-dimensional runs
    // number what they merge; otherwise the number is an entity id, as one-
    // and two-dimensional runs merge by id: the row keyed (dimension, id),
    // else the first row with that id in any dimension (refinement takes the
    // numbers of a mesh handed over to Netgen for ids, whatever they name).
    std::optional<Row> resolve(int dimension, int number) const;

    // ---- Netgen numbers ----

    // Records that Netgen numbers the row's entity so in that dimension;
    // a number given again moves to the new row. One row may hold several
    // numbers.
    void setNetgenNumber(int dimension, int number, Row row);
    // Netgen number -> entity id of its row, for that dimension.
    std::map<int, int> netgenNumbers(int dimension) const;

private:
    std::vector<std::shared_ptr<TopoEntity>> entityList;
    std::vector<std::shared_ptr<MeshEntity>> meshList;
    std::vector<int> dimensions;
    std::map<std::pair<int, int>, Row> byKey;
    // The first row of each id, whatever its dimension.
    std::unordered_map<int, Row> byId;
    std::unordered_map<std::string, std::vector<Row>> byName;
    // Dimension -> Netgen number -> row.
    std::map<int, std::map<int, Row>> byNetgenNumber;
    // Shape (identity) -> row.
    TopTools_DataMapOfShapeInteger byShape;
};
