#pragma once

#include "mesh/model/ElementTypes.h"

#include <map>

// Counts of one entity mesh (or of a whole mesh): elements, distinct nodes,
// and elements per kind in ascending kind order.
struct MeshEntityStats
{
    int elements = 0;
    int nodes = 0;
    std::map<ElementTypes, int> countByType;
};
