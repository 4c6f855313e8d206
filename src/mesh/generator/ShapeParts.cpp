/*
 * Collects a shape's distinct edges, faces and solids into three indexed maps once, so that later
 * calls only look them up. Degenerated edges are filtered out before they reach the edge map,
 * while faces and solids go in directly. contains() first reduces a shape to its part dimension,
 * then checks only the map of that dimension.
 */
#include "mesh/generator/ShapeParts.h"

#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/TopoEntity.h"

#include <TopExp.hxx>

ShapeParts::ShapeParts(const TopoDS_Shape& shape)
{
    // A null shape leaves all three maps empty, so every count is 0 and contains() is always
    // false.
    if (shape.IsNull())
        return;
    // Edges go into a scratch map first so degenerated ones can be skipped, which keeps the kept
    // edges indexed 1..n without gaps.
    TopTools_IndexedMapOfShape allEdges;
    TopExp::MapShapes(shape, TopAbs_EDGE, allEdges);
    for (int i = 1; i <= allEdges.Extent(); ++i)
        if (!isDegeneratedEdge(allEdges(i)))
            edges.Add(allEdges(i));
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
}

std::optional<int> ShapeParts::partDimension(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return std::nullopt;
    const TopAbs_ShapeEnum type = shape.ShapeType();
    if (type != TopAbs_EDGE && type != TopAbs_FACE && type != TopAbs_SOLID)
        return std::nullopt;
    return TopoEntity::dimensionOf(shape);
}

const TopTools_IndexedMapOfShape& ShapeParts::ofDimension(int dimension) const
{
    switch (dimension) {
    case 1:
        return edges;
    case 2:
        return faces;
    case 3:
        return solids;
    // none is never filled, so count() of any other dimension is 0.
    default:
        return none;
    }
}

bool ShapeParts::contains(const TopoDS_Shape& shape) const
{
    const auto dimension = partDimension(shape);
    // Vertices and compounds get no dimension and are never contained, even when they are
    // sub-shapes of the meshed shape.
    return dimension && ofDimension(*dimension).Contains(shape);
}
