/*
 * Builds the JSON records a front end reads for a shape's bounding box and a mesh's counts, and
 * merges the statistics of several parts before they are turned into records. unionBoundingBox and
 * addMeshStatistics fold one part into a running total, and boundingBoxJson and meshStatisticsJson
 * then write that total out.
 */
#include "topology/description/StatisticsRecords.h"

#include "mesh/model/ElementFactory.h"

#include <algorithm>

nlohmann::json boundingBoxJson(const ShapeStatistics& statistics)
{
    // Each length is max minus min, so minX -1 and maxX 2 give lengthX 3.
    return nlohmann::json{
        {"lengthX", statistics.maxX - statistics.minX},
        {"lengthY", statistics.maxY - statistics.minY},
        {"lengthZ", statistics.maxZ - statistics.minZ},
        {"maxX", statistics.maxX},
        {"maxY", statistics.maxY},
        {"maxZ", statistics.maxZ},
        {"minX", statistics.minX},
        {"minY", statistics.minY},
        {"minZ", statistics.minZ},
    };
}

nlohmann::json meshStatisticsJson(const MeshEntityStats& statistics)
{
    nlohmann::json record = nlohmann::json::object();
    // The type names live with the element classes; asking one of the kind
    // keeps this record in step with them.
    for (const auto& [type, count] : statistics.countByType)
        record[createElement(type)->getTypeName() + "s"] = count;
    // These keys are set after the per-kind loop, so they win over any kind member with the same
    // name.
    record["elements"] = statistics.elements;
    record["nodes"] = statistics.nodes;
    return record;
}

ShapeStatistics unionBoundingBox(const ShapeStatistics& a, const ShapeStatistics& b)
{
    ShapeStatistics united;
    // Boxes spanning x 0..1 and x 2..3 unite to x 0..3.
    united.minX = std::min(a.minX, b.minX);
    united.minY = std::min(a.minY, b.minY);
    united.minZ = std::min(a.minZ, b.minZ);
    united.maxX = std::max(a.maxX, b.maxX);
    united.maxY = std::max(a.maxY, b.maxY);
    united.maxZ = std::max(a.maxZ, b.maxZ);
    return united;
}

void addMeshStatistics(MeshEntityStats& sum, const MeshEntityStats& part)
{
    sum.elements += part.elements;
    sum.nodes += part.nodes;
    // Each kind of part is added to the same kind in sum, and kinds that only sum has are kept.
    for (const auto& [type, count] : part.countByType)
        sum.countByType[type] += count;
}
