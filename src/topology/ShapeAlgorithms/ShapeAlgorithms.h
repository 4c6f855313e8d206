#pragma once

// The shape-algorithms toolbox in one include: geometric equality, shape
// queries, measures, units, CAD files, fusion and gluing.

#include "topology/ShapeAlgorithms/GeometricEquality.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
