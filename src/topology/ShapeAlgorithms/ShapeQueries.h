#pragma once

#include <TopAbs_ShapeEnum.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

// Questions about the type, identity and overlap of shapes. Identity is
// geometric (GeometricEquality.h), never OCCT's identity of TShapes.

// SOLID, FACE, EDGE or VERTEX: an edge, face or solid is its own main type; a
// compound is SOLID if it holds a solid, else FACE if it holds a face, else EDGE
// if it holds an edge, else VERTEX; every other type (vertex, wire, shell,
// compsolid) is VERTEX.
TopAbs_ShapeEnum getMainShapeType(const TopoDS_Shape& shape);

// getMainShapeType(a) == getMainShapeType(b).
bool haveSameMainType(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True when a and b are the same geometry. Empty shapes are never the same. A
// compound (a first, then b) is replaced by its sub-shapes of its main type and
// the other shape is compared with each of them (isSameAsAny). Otherwise the
// types must agree and solids, faces, edges and vertices go to isSameSolid,
// isSameFace, isSameEdge and isSameVertex; any other type is false.
bool isSameShape(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True when isSameShape(shape, member) holds for some member, in list order.
bool isSameAsAny(const TopoDS_Shape& shape, const TopTools_ListOfShape& list);

// True when the common part of a and b has a sub-shape of a's type: a compound
// a is expanded into its sub-shapes of its main type, each tested as
// shapesIntersect(b, member); a solid, face or edge a uses commonHasSolid,
// commonHasFace or commonHasEdge; anything else (and an empty shape) is false.
bool shapesIntersect(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True when the boolean common of a (argument) and b (tool) contains a solid,
// a face or an edge respectively.
bool commonHasSolid(const TopoDS_Shape& a, const TopoDS_Shape& b);
bool commonHasFace(const TopoDS_Shape& a, const TopoDS_Shape& b);
bool commonHasEdge(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True when some vertex of a coincides with some vertex of b (isSameVertex).
bool shareVertex(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True for a degenerated edge (a sphere's pole: no length, never meshed).
bool isDegeneratedEdge(const TopoDS_Shape& shape);
