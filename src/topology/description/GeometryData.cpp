/*
 * Collects the entities, domain and boundary groups, relations, unit, dimension and partition
 * shape of a geometry description. The JSON constructor first bounds the nesting. It then either
 * runs the parsed import operations or reads the description directly, then runs the remaining
 * operations in order, then calls prepare. OCCT failures become tavin_exception. Entities and
 * groups are shared pointers, so later operations change them in place. Missing ids are filled
 * with one more than the largest id present.
 */
#include "topology/description/GeometryData.h"

#include "tavin_exception.h"
#include "topology/FileNames.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/description/DescriptionLimits.h"

#include <Standard_Failure.hxx>

#include <algorithm>

namespace {

const char* const requiredEntityKeys[] = {"solids", "faces", "edges"};

// Entity paths come from the description: one that climbs out of the working
// directory would read files the description does not own.
void requirePathInsideWorkingDirectory(const nlohmann::json& record)
{
    // Records without a string path are left to the TopoEntity constructor, which refuses an empty
    // path itself.
    if (!record.is_object() || !record.contains("path") || !record.at("path").is_string())
        return;
    std::string path = record.at("path").get<std::string>();
    if (staysInsideFolder(path))
        return;
    std::string name = (record.contains("name") && record.at("name").is_string())
                           ? record.at("name").get<std::string>()
                           : std::string();
    throw tavin_exception("The BREP file path \"" + path + "\" of entity " + name
                          + " leads out of the working directory");
}

bool isEmptyRecord(const nlohmann::json& value)
{
    // Treats both null and {} as an absent record.
    return value.is_null() || (value.is_object() && value.empty());
}

template <class Found, class List>
std::shared_ptr<Found> findByName(const List& list, const std::string& name)
{
    // Linear search by name; with duplicate names the first in list order wins, and nullptr means
    // none.
    for (const auto& item : list) {
        if (item->getName() == name)
            return item;
    }
    return nullptr;
}

} // namespace

GeometryData::GeometryData() = default;

GeometryData::GeometryData(const std::string& workingDirectory) : workingDirectory(workingDirectory) {}

GeometryData::GeometryData(const nlohmann::json& description, const std::string& workingDirectory)
    : workingDirectory(workingDirectory)
{
    // Checked before parseOperations walks the description, so a too-deep record is refused before
    // anything is read.
    requireNestingAtMost(description, descriptionLimits::maxJsonDepth, "The geometry description");
    // OCCT reports its failures as Standard_Failure, which is no
    // std::exception: a caller of the description must see our error.
    try {
        parseOperations(description);
        // A description with import operations is never read directly; the imports take its place.
        if (importOperations.empty()) {
            readJson(description);
        } else {
            for (const Operation& operation : importOperations)
                operation();
        }
        for (const Operation& operation : operations)
            operation();
        prepare();
    } catch (const Standard_Failure& failure) {
        throw tavin_exception("Geometry description could not be built: OCCT failed with "
                              + describeOcctFailure(failure));
    }
}

// Copies the pointers, so the copy shares its entities and groups with the original. Relations,
// meshFile, groupMode and the operation lists are not listed here and start at their defaults.
GeometryData::GeometryData(const GeometryData& other)
    : workingDirectory(other.workingDirectory), entities(other.entities), domains(other.domains),
      boundaries(other.boundaries), geometryUnit(other.geometryUnit), partitionShape(other.partitionShape),
      dimension(other.dimension), shapeChanged(other.shapeChanged), axisymmetric(other.axisymmetric),
      editorFile(other.editorFile)
{
}

void GeometryData::readJson(const nlohmann::json& description)
{
    if (description.is_null())
        throw tavin_exception("Empty json object passed to GeometryData.");
    // Repeated here because readJson can also be reached without the constructor's check.
    requireNestingAtMost(description, descriptionLimits::maxJsonDepth, "The geometry description");
    for (const char* key : requiredEntityKeys) {
        if (!description.contains(key))
            throw tavin_exception(std::string("Error while reading geometry data: Could not find key ") + key
                                  + " in geometryData json");
    }
    // "hasMeshData" must be present (at() throws otherwise); "meshFile" is read only when it is
    // true.
    meshFile = description.at("hasMeshData").get<bool>() ? description.at("meshFile").get<std::string>()
                                                          : std::string();
    groupMode = GroupMode::GROUPS_FROM_ALL_ENTITIES;
    // Any groupMode text other than "groupsFromPreprocessor" keeps the default.
    if (description.contains("groupMode") && description.at("groupMode").get<std::string>() == "groupsFromPreprocessor")
        groupMode = GroupMode::GROUPS_FROM_PREPROCESSOR;
    geometryUnit = description.contains("geometryUnit")
                       ? unitFromString(description.at("geometryUnit").get<std::string>())
                       : GeometryUnit::UNKNOWN;
    // Members are visited in ascending key order: edges, faces, relations,
    // solids. Ids given to entities without one depend on that order.
    for (const auto& member : description.items()) {
        if (member.key() == "edges" || member.key() == "faces" || member.key() == "solids")
            readEntities(member.value());
        else if (member.key() == "relations")
            readRelations(member.value());
    }
    if (description.contains("dimensions")) {
        // An explicit 0 is accepted, and getDimension later treats it like an absent value and
        // recomputes.
        dimension = readIntMember(description, "dimensions", 0);
        requireBoundedValue("dimensions", dimension, 0, 3);
    } else {
        computeDimension();
    }
    // Groups are read after all entities, so their records can refer to any entity by name.
    readGroups(description);
    readPartitionShape(description);
    editorFile = description.contains("editorFile") ? description.at("editorFile").get<std::string>()
                                                    : std::string();
}

void GeometryData::readEntities(const nlohmann::json& records)
{
    for (const nlohmann::json& record : records) {
        requirePathInsideWorkingDirectory(record);
        requireIntMember(record, "id");
        auto entity = std::make_shared<TopoEntity>(record, workingDirectory);
        // Id 0 means unassigned. With records of ids 5, none, 2 in that order, the second gets 6,
        // because only earlier entities are counted.
        if (entity->getId() == 0)
            entity->setId(nextEntityId());
        entities.push_back(entity);
    }
}

void GeometryData::readRelations(const nlohmann::json& records)
{
    if (records.is_null())
        return;
    // Anything but an object raises the JSON library's type error here.
    for (const auto& [name, neighbours] : records.get_ref<const nlohmann::json::object_t&>())
        relations[name] = neighbours.get<std::vector<std::string>>();
}

void GeometryData::readGroups(const nlohmann::json& description)
{
    for (const auto& member : description.items()) {
        if (member.key() == "boundaries") {
            for (const nlohmann::json& record : member.value())
                boundaries.push_back(std::make_shared<BoundaryGroup>(record, entities));
        } else if (member.key() == "domains") {
            for (const nlohmann::json& record : member.value())
                domains.push_back(std::make_shared<DomainGroup>(record, entities));
        }
    }
}

void GeometryData::readPartitionShape(const nlohmann::json& description)
{
    // A missing, null or {} record leaves the shape null, and getPartitionShape then fuses the
    // domain shapes.
    if (!description.contains("partitionShape") || isEmptyRecord(description.at("partitionShape")))
        return;
    const nlohmann::json& record = description.at("partitionShape");
    requirePathInsideWorkingDirectory(record);
    requireIntMember(record, "id");
    // The temporary entity only loads the BREP file; just its shape is kept.
    partitionShape = TopoEntity(record, workingDirectory).getShape();
}

int GeometryData::getDimension()
{
    // While no entity gives a dimension the result stays 0, so every call rescans.
    if (dimension == 0)
        computeDimension();
    return dimension;
}

void GeometryData::computeDimension()
{
    dimension = 0;
    for (const auto& entity : entities) {
        TopoEntity::EntityType type = entity->getType();
        // A solid decides at once. Otherwise the EntityType values equal dimensions, so edges give
        // 1 and faces 2.
        if (type == TopoEntity::SOLID) {
            dimension = 3;
            return;
        }
        if (type == TopoEntity::EDGE || type == TopoEntity::FACE)
            dimension = std::max(dimension, static_cast<int>(type));
    }
}

std::shared_ptr<DomainGroup> GeometryData::getDomain(const std::string& name) const
{
    if (auto domain = findByName<DomainGroup>(domains, name))
        return domain;
    throw tavin_exception("Error in geometry data: Could not find domain " + name + ". Check your geometry input!");
}

std::shared_ptr<BoundaryGroup> GeometryData::getBoundary(const std::string& name) const
{
    if (auto boundary = findByName<BoundaryGroup>(boundaries, name))
        return boundary;
    throw tavin_exception("Error in geometry data: Could not find boundary " + name
                          + ". Check your geometry input!");
}

std::shared_ptr<TopoEntity> GeometryData::getEntity(const std::string& name) const
{
    if (auto entity = findByName<TopoEntity>(entities, name))
        return entity;
    throw tavin_exception("Error in geometry data: Could not find entity " + name + ". Check your geometry input!");
}

void GeometryData::addEntity(const std::shared_ptr<TopoEntity>& entity)
{
    // Numbered as in readEntities; an id already set is kept even if another entity has it.
    if (entity->getId() == 0)
        entity->setId(nextEntityId());
    entities.push_back(entity);
}

void GeometryData::addDomain(const std::shared_ptr<DomainGroup>& domain)
{
    // Unlike addBoundary, a domain keeps id 0 when it has none.
    domains.push_back(domain);
}

void GeometryData::addBoundary(const std::shared_ptr<BoundaryGroup>& boundary)
{
    if (boundary->getId() == 0)
        boundary->setId(nextGroupId());
    boundaries.push_back(boundary);
}

int GeometryData::nextEntityId() const
{
    // An empty list gives 1.
    int largest = 0;
    for (const auto& entity : entities)
        largest = std::max(largest, entity->getId());
    return largest + 1;
}

int GeometryData::nextGroupId() const
{
    // Boundaries and domains share one id range, so a new boundary never takes a domain's id.
    int largest = 0;
    for (const auto& boundary : boundaries)
        largest = std::max(largest, boundary->getId());
    for (const auto& domain : domains)
        largest = std::max(largest, domain->getId());
    return largest + 1;
}

TopoDS_Shape GeometryData::getPartitionShape()
{
    // Fused once and cached; later calls return the same shape even if entities change.
    if (partitionShape.IsNull())
        partitionShape = fuseShapes(getDomainShapes(entities));
    return partitionShape;
}

ShapeStatistics GeometryData::getPartitionStatistics()
{
    // Bounds of the cached or newly fused partition shape.
    return getShapeStatistics(getPartitionShape());
}
