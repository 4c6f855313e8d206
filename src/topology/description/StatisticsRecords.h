#pragma once

#include "mesh/model/MeshEntityStats.h"
#include "topology/ShapeAlgorithms/ShapeStatistics.h"

#include <nlohmann/json.hpp>

// JSON records of shape and mesh statistics, as a front end reads them.

// {"lengthX", "lengthY", "lengthZ" (max - min), "maxX", "maxY", "maxZ",
//  "minX", "minY", "minZ"} of the record's bounding box, in the geometry's unit.
nlohmann::json boundingBoxJson(const ShapeStatistics& statistics);

// One member per element kind present, named by the kind's type name + "s"
// ("triangles"), holding its count; then "elements" and "nodes".
nlohmann::json meshStatisticsJson(const MeshEntityStats& statistics);

// The box enclosing both boxes: the smaller minimum and the larger maximum of
// every coordinate; every other field of the result is 0.
ShapeStatistics unionBoundingBox(const ShapeStatistics& a, const ShapeStatistics& b);

// Adds the element and node counts and every per-kind count of part to sum.
void addMeshStatistics(MeshEntityStats& sum, const MeshEntityStats& part);
