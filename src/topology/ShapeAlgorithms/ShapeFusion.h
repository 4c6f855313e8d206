#pragma once

#include "topology/TopoEntity.h"

#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <string>
#include <vector>

// Turning lists of separate shapes into one connected shape.

// Replaces the list by its solids, then faces, then edges, then vertices, each
// in list order; shapes of other types (compounds, shells, wires) are dropped.
void sortShapesByType(TopTools_ListOfShape& shapes);

// One shape: a single shape unchanged; otherwise OCCT's general fuse of the
// sorted list (parallel, non-destructive), in which touching and overlapping
// shapes are split and share their common sub-shapes. The result is null when
// the fuse fails.
TopoDS_Shape fuseShapes(const TopTools_ListOfShape& shapes);

// One shape: a single shape unchanged; otherwise the shapes of the lowest
// shape type present (solids before faces before edges) are glued - coincident
// sub-shapes merged within 1e-7 - and the others left out. A list without
// any non-null shape gives an empty compound; a failing glue raises "Could not glue shapes".
TopoDS_Shape glueShapes(const TopTools_ListOfShape& shapes);

// Shapes of the primary entities whose kind is the highest kind in the list,
// in order; with the application type "VORLAXEN", of every primary entity.
TopTools_ListOfShape getDomainShapes(const std::vector<std::shared_ptr<TopoEntity>>& entities);

// Debugging aid: fuses the sorted list (non-destructive) and writes the result
// as STEP to the path, or prints "shape is null" when the fuse gave nothing.
void fuseAndWriteStep(const TopTools_ListOfShape& shapes, const std::string& path);
