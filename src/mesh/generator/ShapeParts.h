#pragma once

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <optional>

// The distinct edges, faces and solids of the shape a mesh generator meshes,
// as OCCT tells them apart (TopExp::MapShapes: the same TShape at the same
// location is one part, whatever its orientation). Degenerated edges (a
// sphere's poles) are no parts: they are never meshed.
//
// Registration and validation both count these, so that they agree: two
// distinct parts that happen to lie on each other (the faces of an unsewn
// model, touching parts of an assembly that were not glued) are two parts,
// each with its own entity.
class ShapeParts
{
public:
    explicit ShapeParts(const TopoDS_Shape& shape);

    // Dimension of a single edge (1), face (2) or solid (3); nothing for
    // any other shape (containers, vertices).
    static std::optional<int> partDimension(const TopoDS_Shape& shape);

    // The parts of dimension 1, 2 or 3 in map order (empty for others).
    const TopTools_IndexedMapOfShape& ofDimension(int dimension) const;
    int count(int dimension) const { return ofDimension(dimension).Extent(); }
    // True when the shape is one of the parts (by identity).
    bool contains(const TopoDS_Shape& shape) const;

private:
    TopTools_IndexedMapOfShape edges;
    TopTools_IndexedMapOfShape faces;
    TopTools_IndexedMapOfShape solids;
    TopTools_IndexedMapOfShape none;
};
