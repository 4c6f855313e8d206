/*
 * Builds topological entities from shapes, or from JSON descriptions that point to BREP files, and
 * answers how entities relate. Each shape-taking constructor and setShape derive dimension through
 * dimensionOf, so getType and isPartOf read a dimension that matches the stored shape. The
 * sub-shape relations compare geometry with isSameShape over explorer pairs. toJson writes name,
 * id and the relative path, which saveBrep sets after writing the file.
 */
#include "topology/TopoEntity.h"

#include "misc/FileSystem.h"
#include "tavin_exception.h"
#include "topology/FileNames.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// saveBrep appends this directly to the directory, so it carries the leading slash itself.
const std::string rawGeometryFolder = "/geometry/raw/";

// The equality tests take their tolerances from the first argument, so the
// order of the arguments below is part of the behaviour.
bool holdsSubShapeOf(const TopoDS_Shape& whole, TopAbs_ShapeEnum type, const TopoDS_Shape& part)
{
    // Stops at the first sub-shape of the whole, in explorer order, that matches the part
    // geometrically.
    for (TopExp_Explorer explorer(whole, type); explorer.More(); explorer.Next()) {
        if (isSameShape(explorer.Current(), part))
            return true;
    }
    return false;
}

bool sharesSubShape(const TopoDS_Shape& mine, const TopoDS_Shape& theirs, TopAbs_ShapeEnum type)
{
    // Cost is the product of the two sub-shape counts; repeats from the explorers are compared
    // again.
    for (TopExp_Explorer own(mine, type); own.More(); own.Next()) {
        for (TopExp_Explorer other(theirs, type); other.More(); other.Next()) {
            if (isSameShape(own.Current(), other.Current()))
                return true;
        }
    }
    return false;
}

std::string printable(const std::string& name)
{
    std::string shown;
    for (char c : name)
        shown += (c == '\0') ? std::string("\\0") : std::string(1, c);
    return shown;
}

// An entity id of a description: a whole number that fits an int (a larger
// one would be undefined behaviour to convert).
int idOf(const nlohmann::json& value, const std::string& name)
{
    // Whole numbers written with a fraction ("41.0") are ids too.
    bool fits = false;
    // nlohmann::json keeps unsigned, signed and float numbers apart, and each branch checks the
    // range in its own type; a non-number such as a string or null leaves fits false and throws.
    if (value.is_number_unsigned())
        fits = value.get<std::uint64_t>() <= std::uint64_t(INT_MAX);
    else if (value.is_number_integer())
        fits = value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
    else if (value.is_number_float()) {
        const double number = value.get<double>();
        // Example: 41.0 passes, 41.5 fails the floor test and 3e9 fails the range.
        fits = number >= INT_MIN && number <= INT_MAX && std::floor(number) == number;
    }
    if (!fits)
        throw tavin_exception("Entity " + name + ": id " + value.dump() + " is not a whole number that fits an int");
    // The value is read as a double even for integer kinds; every int is exact in a double, so 41
    // returns 41.
    return static_cast<int>(value.get<double>());
}

} // namespace

TopoEntity::TopoEntity(const TopoDS_Shape& shape, const std::string& name, int id)
    : name(name), id(id)
{
    if (shape.IsNull())
        throw tavin_exception("TopoEntity::TopoEntity - empty shape passed as argument");
    this->shape = shape;
    // dimension follows the shape, so getType agrees with it.
    dimension = dimensionOf(shape);
}

TopoEntity::TopoEntity(const nlohmann::json& description, const std::string& directory)
{
    name = description.at("name").get<std::string>();
    // A missing id becomes 0.
    id = description.contains("id") ? idOf(description.at("id"), name) : 0;
    std::string relative = description.at("path").get<std::string>();
    if (relative.empty())
        throw tavin_exception("No shape path specified for entity " + name);
    // Only the joined path is opened; relative is what path keeps for toJson.
    std::string full = directory + "/" + relative;
    if (!fileExists(full))
        throw tavin_exception("Brep file." + full + "does not exist");
    // An entity file is outside input: read where a reader that crashes or
    // loops cannot take the process with it. Going on with a null shape would
    // break every later use of the entity.
    TopoDS_Shape loaded;
    // Any std::exception from the reader is rethrown as tavin_exception carrying the entity name;
    // other exception types pass through.
    try {
        loaded = readBrepShape(full);
    } catch (const std::exception& error) {
        throw tavin_exception(std::string(error.what()) + " for entity " + name);
    }
    if (loaded.IsNull())
        throw tavin_exception("Could not read BREP file " + full + " for entity " + name);
    shape = loaded;
    path = relative;
    dimension = dimensionOf(shape);
}

// linkedEntities is not in the list, so a copy starts with no links.
TopoEntity::TopoEntity(const TopoEntity& other)
    : dimension(other.dimension), shape(other.shape), name(other.name), path(other.path), id(other.id),
      primary(other.primary)
{
}

// Copies the pointed-to entity; other must not be null.
TopoEntity::TopoEntity(const std::shared_ptr<TopoEntity>& other) : TopoEntity(*other) {}

TopoEntity::EntityType TopoEntity::getType() const
{
    // Dimension 0, a vertex or a compound of vertices only, is UNDEFINED.
    switch (dimension) {
    case 1:
        return EDGE;
    case 2:
        return FACE;
    case 3:
        return SOLID;
    default:
        return UNDEFINED;
    }
}

void TopoEntity::setShape(const TopoDS_Shape& newShape)
{
    if (newShape.IsNull())
        throw tavin_exception("TopoEntity::setShape - empty shape passed as argument");
    shape = newShape;
    dimension = dimensionOf(shape);
}

void TopoEntity::addLinkedEntity(const std::shared_ptr<TopoEntity>& entity)
{
    linkedEntities.push_back(entity);
}

bool TopoEntity::isPartOf(const std::shared_ptr<TopoEntity>& other) const
{
    int whole = other->getDimension();
    // Only a face inside a solid, or an edge inside a face or a solid, can be part of another
    // entity; equal dimensions and vertices give false.
    if (whole == 3 && dimension == 2)
        return holdsSubShapeOf(other->shape, TopAbs_FACE, shape);
    if ((whole == 3 || whole == 2) && dimension == 1)
        return holdsSubShapeOf(other->shape, TopAbs_EDGE, shape);
    return false;
}

bool TopoEntity::isPartOf(const TopoDS_Shape& other) const
{
    // The shape is wrapped in a temporary entity with an empty name; a null shape throws from that
    // constructor.
    return isPartOf(std::make_shared<TopoEntity>(other, std::string()));
}

bool TopoEntity::sharesEdgeWith(const std::shared_ptr<TopoEntity>& other) const
{
    // Both shapes are explored for edges, so a face and a solid with a common boundary edge give
    // true.
    return sharesSubShape(shape, other->shape, TopAbs_EDGE);
}

bool TopoEntity::sharesFaceWith(const std::shared_ptr<TopoEntity>& other) const
{
    return sharesSubShape(shape, other->shape, TopAbs_FACE);
}

nlohmann::json TopoEntity::toJson() const
{
    // path stays empty until saveBrep or the JSON constructor sets it.
    return nlohmann::json{{"name", name}, {"id", id}, {"path", path}};
}

void TopoEntity::saveBrep(const std::string& directory)
{
    // The name becomes a file name below the geometry folder: anything that
    // could address another folder, or no file at all, is refused.
    if (!isSafeFileName(name))
        throw tavin_exception("Cannot save BREP file of entity \"" + printable(name)
                              + "\": an entity name must not be empty or \"..\" and must not contain "
                                "path separators or NUL characters");
    // With the name "wing", the file is directory + "/geometry/raw/wing.brep", and path keeps the
    // part from "/geometry" on.
    std::string relative = rawGeometryFolder + name + ".brep";
    std::string full = directory + relative;
    if (!BRepTools::Write(shape, full.c_str()))
        throw tavin_exception("Could not write BREP file " + full + " for entity " + name);
    // path changes only after a successful write.
    path = relative;
}

int TopoEntity::dimensionOf(const TopoDS_Shape& shape)
{
    // A wire counts as dimension 1 like an edge, while a shell or a compsolid falls to the default
    // 0, unlike a compound of faces.
    switch (shape.ShapeType()) {
    case TopAbs_EDGE:
    case TopAbs_WIRE:
        return 1;
    case TopAbs_FACE:
        return 2;
    case TopAbs_SOLID:
        return 3;
    case TopAbs_COMPOUND:
        // A compound takes the highest dimension it holds, in the same order as getMainShapeType.
        if (TopExp_Explorer(shape, TopAbs_SOLID).More())
            return 3;
        if (TopExp_Explorer(shape, TopAbs_FACE).More())
            return 2;
        if (TopExp_Explorer(shape, TopAbs_EDGE).More())
            return 1;
        return 0;
    default:
        return 0;
    }
}
