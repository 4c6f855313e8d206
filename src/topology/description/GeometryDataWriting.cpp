/*
 * Builds the JSON description of the geometry and writes its files: the partition shape's BREP
 * file, one preview per group, and every entity's BREP file. toJson checks group names and writes
 * the partition before it creates "/vtk" and writes previews, so a refused name writes nothing.
 * Group records and entity files are produced in OpenMP loops; ParallelErrors collects an
 * exception thrown in a thread and rethrows it once the loop has ended. Mesh statistics are summed
 * per group from the per-entity statistics by entity name.
 */
#include "topology/description/GeometryData.h"

#include "misc/FileSystem.h"
#include "topology/FileNames.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/description/ParallelErrors.h"
#include "topology/description/StatisticsRecords.h"

#include <iostream>
#include <set>

namespace {

const char* const internalFaceWarning =
    "WARNING: Currently Tavin MeshGenerator does not support internal faces. Internal face found in domain ";

// A value outside the two listed modes yields null, and toJson then leaves "groupMode" out.
nlohmann::json groupModeJson(GroupMode mode)
{
    switch (mode) {
    case GroupMode::GROUPS_FROM_ALL_ENTITIES:
        return "groupsFromAllEntities";
    case GroupMode::GROUPS_FROM_PREPROCESSOR:
        return "groupsFromPreprocessor";
    }
    return nullptr;
}

} // namespace

nlohmann::json GeometryData::toJson()
{
    // Everything that can refuse the description is checked before the first
    // file is written.
    requirePlainGroupNames();
    nlohmann::json partition = partitionRecord();

    nlohmann::json description;
    description["solids"] = entityRecords(TopoEntity::SOLID);
    description["faces"] = entityRecords(TopoEntity::FACE);
    description["edges"] = entityRecords(TopoEntity::EDGE);
    description["editorFile"] = editorFile;
    description["relations"] = relations;
    ensureDirectory(workingDirectory + "/vtk");
    description["domains"] = groupRecords(domains);
    description["boundaries"] = groupRecords(boundaries);
    // A description without domains gets null here rather than an empty array.
    if (domains.empty())
        description["domains"] = nullptr;
    description["statistics"] = boundingBoxJson(geometryStatistics());
    description["meshStatistics"] = meshStatisticsJson(meshStatistics.total);
    nlohmann::json mode = groupModeJson(groupMode);
    if (!mode.is_null())
        description["groupMode"] = mode;
    description["dimensions"] = dimension;
    description["geometryUnit"] = unitToString(geometryUnit);
    description["partitionShape"] = partition;
    // Internal-face warnings go only to standard error and only when no mesh file is set; the
    // returned list is not used.
    if (!meshFile.empty()) {
        description["meshFile"] = meshFile;
        description["hasMeshData"] = true;
    } else {
        warnInternalFaces();
        description["meshFile"] = nullptr;
        description["hasMeshData"] = false;
    }
    description["variables"] = variables;
    return description;
}

void GeometryData::requirePlainGroupNames() const
{
    for (const auto& domain : domains)
        requirePlainFileName(domain->getName(), "Domain");
    for (const auto& boundary : boundaries)
        requirePlainFileName(boundary->getName(), "Boundary");
}

nlohmann::json GeometryData::entityRecords(TopoEntity::EntityType type) const
{
    nlohmann::json records = nlohmann::json::array();
    for (const auto& entity : entities) {
        if (entity->getType() == type)
            records.push_back(entity->toJson());
    }
    return records;
}

nlohmann::json GeometryData::partitionRecord()
{
    // The partition is written as an entity named "partitionShape", after both directories exist.
    TopoEntity partition(partitionShape, "partitionShape");
    ensureDirectory(workingDirectory + "/geometry");
    ensureDirectory(workingDirectory + "/geometry/raw/");
    partition.saveBrep(workingDirectory);
    return partition.toJson();
}

nlohmann::json GeometryData::groupRecord(const Group& group) const
{
    std::set<std::string> members;
    for (const auto& entity : group.getEntities())
        members.insert(entity->getName());
    MeshEntityStats groupStatistics;
    // The group's statistics are the sum over member entities that have statistics; for members
    // Face_1 and Face_2 both entries are added, and a member without an entry adds nothing.
    for (const auto& [name, statistics] : meshStatistics.entities) {
        if (members.count(name))
            addMeshStatistics(groupStatistics, statistics);
    }
    nlohmann::json record = group.toJson();
    record["meshStatistics"] = meshStatisticsJson(groupStatistics);
    group.writePreview(workingDirectory);
    return record;
}

// One group per iteration: its record, its statistics and its own preview
// file. Only the shared array is written under the lock, so the order of
// the records follows thread timing.
template <class GroupList>
nlohmann::json GeometryData::groupRecords(const GroupList& groups) const
{
    nlohmann::json records = nlohmann::json::array();
    ParallelErrors errors;
    const long count = static_cast<long>(groups.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < count; ++i) {
        errors.run([&]() {
            nlohmann::json record = groupRecord(*groups[i]);
#pragma omp critical(geometryDataGroupRecords)
            records.push_back(std::move(record));
        });
    }
    errors.rethrow();
    return records;
}

// The box of the first entity, whatever its kind, united with the boxes of
// the domain-level entities.
ShapeStatistics GeometryData::geometryStatistics() const
{
    // Without entities the box is the default ShapeStatistics.
    if (entities.empty())
        return ShapeStatistics();
    ShapeStatistics united = getShapeStatistics(entities.front()->getShape());
    for (const auto& entity : entities) {
        if (entity->getType() == dimension)
            united = unionBoundingBox(united, getShapeStatistics(entity->getShape()));
    }
    return united;
}

std::vector<std::string> GeometryData::warnInternalFaces() const
{
    std::vector<std::string> warnings;
    for (const auto& entity : entities) {
        if (entity->getType() != TopoEntity::SOLID || !hasInternalFaces(entity->getShape()))
            continue;
        std::string domainName;
        // No break: when several domains hold the solid, the last one in list order names it.
        for (const auto& domain : domains) {
            for (const auto& member : domain->getEntities()) {
                if (member == entity)
                    domainName = domain->getName();
            }
        }
        warnings.push_back(internalFaceWarning + domainName);
        std::cerr << warnings.back() << std::endl;
    }
    return warnings;
}

void GeometryData::saveEntities()
{
    // All names are checked before the directories are created, so one bad name writes nothing.
    for (const auto& entity : entities)
        requireSafeFileName(entity->getName(), "Entity");
    ensureDirectory(workingDirectory + "/geometry");
    ensureDirectory(workingDirectory + "/geometry/raw/");
    ParallelErrors errors;
    const long count = static_cast<long>(entities.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < count; ++i)
        errors.run([&]() { entities[i]->saveBrep(workingDirectory); });
    errors.rethrow();
}
