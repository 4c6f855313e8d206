#pragma once

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

// Geometric equality of vertices, edges, faces and solids: two shapes are equal
// when they occupy the same geometry within tolerances, whatever their OCCT
// identity (a face read back from a BREP file equals the face it was saved from).
//
// The tests are not symmetric: the relative tolerances are taken from the FIRST
// argument's measure. They assume both arguments are of the named type; the
// dispatch by type is isSameShape (ShapeQueries.h).
//
// Edges, faces and solids are compared through measures (global properties and
// a triangulation-based bounding box) that are kept in the process-wide
// ShapeMeasureCache, so comparing the same shape again costs a lookup.

// True when the points of the two vertices are at most 1e-6 apart.
bool isSameVertex(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True when length, centre of mass and bounding box agree:
// |la - lb| <= 0.001 la, |ca - cb| <= 0.001 la, boxes similar.
bool isSameEdge(const TopoDS_Shape& a, const TopoDS_Shape& b);

// As isSameEdge with areas; the centre tolerance is 0.001 sqrt(area of a).
bool isSameFace(const TopoDS_Shape& a, const TopoDS_Shape& b);

// As isSameEdge with volumes; the centre tolerance is 0.001 cbrt(volume of a).
// A solid with negative volume (reversed) equals nothing, itself included.
bool isSameSolid(const TopoDS_Shape& a, const TopoDS_Shape& b);

// True when all six corner coordinates of the two triangulation-based bounding
// boxes differ by strictly less than 0.04 x the largest extent of both boxes.
// Computes the boxes of the shapes as they are now (no triangulation is made).
bool haveSimilarBoundingBoxes(const TopoDS_Shape& a, const TopoDS_Shape& b);

// The same rule on boxes already computed.
bool haveSimilarBoxes(const Bnd_Box& a, const Bnd_Box& b);

// Stores a triangulation in the shape (shared by every copy of it): linear
// deflection 0.001 x the largest bounding-box extent, absolute, angular 0.5.
// A degenerated edge and a shape without extent are left alone.
void prepareTriangulation(const TopoDS_Shape& shape);

// What the equality tests compare of one edge, face or solid.
enum class MeasureKind { LENGTH, AREA, VOLUME };

struct ComparisonMeasures
{
    double measure = 0.0; // length, area or volume
    gp_Pnt centre;        // centre of mass
    Bnd_Box box;          // triangulation-based box, after prepareTriangulation
};

// Triangulates the shape and computes its measures of the given kind, without
// any cache. Serialised process-wide: the triangulation is written into shape
// data that other threads may read.
ComparisonMeasures computeComparisonMeasures(const TopoDS_Shape& shape, MeasureKind kind);
