#pragma once

#include "mesh/model/MeshEntityStats.h"

#include <map>
#include <string>

// Result of Mesh::getStatistics: the counts of the whole mesh, and of every
// entity mesh keyed by the entity's name.
struct MeshStats
{
    MeshEntityStats total;
    std::map<std::string, MeshEntityStats> entities;
};
