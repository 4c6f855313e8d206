#pragma once

#include "topology/ShapeAlgorithms/ShapeStatistics.h"

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

// Sizes, positions and distances of shapes, from OCCT's global properties
// (shared sub-shapes counted, exact geometry, not the triangulation).

// Fills the fields of the shape's main type (ShapeStatistics.h) and, for
// edges, faces and solids, the optimal bounding box (gap 0, triangulation used,
// shape tolerances not). Other fields keep their values. A failing box raises
// "Could not compute bounding box for shape during getShapeStatistics".
void getShapeStatistics(const TopoDS_Shape& shape, ShapeStatistics& stats);

// The same measures filled into default ShapeStatistics.
ShapeStatistics getShapeStatistics(const TopoDS_Shape& shape);

// True when the length (edge type), area (face type) or volume (solid type) is
// below 1e-8; a vertex-type shape is never negligible.
bool isNegligible(const TopoDS_Shape& shape);

// Diagonal of the bounding box (gap 0, triangulation used); 0 for a shape
// without extent.
double getBoundingBoxDiagonal(const TopoDS_Shape& shape);

// Shortest edge length; 1e20 when the shape has no edge.
double getMinEdgeLength(const TopoDS_Shape& shape);

double getVolume(const TopoDS_Shape& shape);
double getArea(const TopoDS_Shape& shape);
double getLength(const TopoDS_Shape& shape);

struct ShapeDistance
{
    double distance = 1e20; // 1e20 when no solution was found
    gp_Vec vector;          // from the closest point on a to the closest point on b
};

// Minimal distance between a and b over all solutions of OCCT's distance
// computation, with the vector between the closest points.
ShapeDistance getMinDistance(const TopoDS_Shape& a, const TopoDS_Shape& b);

// Writes the centre of mass (volume, surface or linear by main type) into the
// point; a vertex-type shape leaves it unchanged.
void getCentreOfMass(const TopoDS_Shape& shape, gp_Pnt& point);

// True when a face of one of the shape's shells is oriented INTERNAL.
bool hasInternalFaces(const TopoDS_Shape& shape);
