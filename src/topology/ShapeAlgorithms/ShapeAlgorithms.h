#pragma once

// The shape-algorithms toolbox in one include: geometric equality, shape
// queries, measures, geometry, units, CAD files, fusion and gluing.

#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/GeometricEquality.h"
#include "topology/ShapeAlgorithms/GeometryUnits.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeGeometry.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/ShapeAlgorithms/ShapeStatistics.h"
