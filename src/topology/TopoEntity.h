#pragma once

#include <TopoDS_Shape.hxx>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// A named, numbered wrapper around one sub-shape (edge, face, solid, or a
// compound of them). Every table of the system is keyed on entities; always
// held by std::shared_ptr, and tables keyed by entity order by the address of
// the shared object, so two entities wrapping the same shape are different
// keys. Whether two shapes are the same is decided by isSameShape.
class TopoEntity
{
public:
    // The entity kind; callers compare kinds arithmetically
    // (FACE == EDGE + 1, SOLID == EDGE + 2), so the values are fixed.
    enum EntityType { UNDEFINED = 0, EDGE = 1, FACE = 2, SOLID = 3 };

    // Wraps a shape: path "", no linked entities, primary, not marked.
    // A null shape raises "TopoEntity::TopoEntity - empty shape passed as argument".
    TopoEntity(const TopoDS_Shape& shape, const std::string& name, int id = 0);

    // Reads an entity record written by toJson ("name", optional "id", "path")
    // and loads its shape from directory + "/" + path. Raises
    // "No shape path specified for entity <name>" for an empty path,
    // "Brep file.<full path>does not exist" for a missing file, and
    // "Could not read BREP file <full path> for entity <name>" when the file
    // cannot be parsed into a shape.
    TopoEntity(const nlohmann::json& description, const std::string& directory);

    // Copies dimension, shape, name, path, id and primary; the copy is not
    // marked and has no linked entities.
    TopoEntity(const TopoEntity& other);
    explicit TopoEntity(const std::shared_ptr<TopoEntity>& other);
    TopoEntity& operator=(const TopoEntity&) = delete;

    int getDimension() const { return dimension; }
    EntityType getType() const;

    TopoDS_Shape getShape() const { return shape; }
    // Replaces the shape and recomputes the dimension; a null shape is refused
    // like in the constructor.
    void setShape(const TopoDS_Shape& newShape);

    std::string getName() const { return name; }
    int getId() const { return id; }
    void setId(int newId) { id = newId; }

    bool isPrimary() const { return primary; }
    void setPrimary(bool value) { primary = value; }

    bool isMarked() const { return marked; }
    void setMarked() { marked = true; }
    void clearMarked() { marked = false; }

    void addLinkedEntity(const std::shared_ptr<TopoEntity>& entity);
    std::vector<std::shared_ptr<TopoEntity>> getLinkedEntities() const { return linkedEntities; }

    // True when this shape is geometrically equal to a face (other is a solid
    // and this a face) or an edge (other a solid or face, this an edge) of
    // the other's shape. Any other pair of dimensions is false.
    bool isPartOf(const std::shared_ptr<TopoEntity>& other) const;
    bool isPartOf(const TopoDS_Shape& other) const;

    // True when some edge (face) of this shape equals some edge (face) of the
    // other's shape (isSameShape).
    bool sharesEdgeWith(const std::shared_ptr<TopoEntity>& other) const;
    bool sharesFaceWith(const std::shared_ptr<TopoEntity>& other) const;

    // {"id", "name", "path"}.
    nlohmann::json toJson() const;

    // Sets path to "/geometry/raw/" + name + ".brep" and writes the shape
    // there below the directory (which the caller creates). The name becomes
    // part of a file path, so a name that is empty, holds "/", "\\" or NUL,
    // or is ".." is refused with a tavin_exception before anything is
    // written; a failed write raises too.
    void saveBrep(const std::string& directory);

    // The dimension rule: edge 1, face 2, solid 3, vertex 0; a container
    // (compound, compsolid, shell, wire) the highest of 3 (holds a solid),
    // 2 (a face), 1 (an edge), else 0. So a shell or a compound of faces is
    // two-dimensional and a wire one-dimensional.
    static int dimensionOf(const TopoDS_Shape& shape);

private:
    int dimension = 0;
    TopoDS_Shape shape;
    std::string name;
    std::string path;
    std::vector<std::shared_ptr<TopoEntity>> linkedEntities;
    int id = 0;
    bool primary = true;
    bool marked = false;
};
