#pragma once

#include "topology/ShapeAlgorithms/ShapeStatistics.h"

#include <TopAbs_ShapeEnum.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <string>

// Geometric building blocks of the air region around a geometry: the padded
// box or rectangle, the flat cuts at terminal faces, the hollowing out of the
// geometry and the sorting of the air's boundary. AirBuilder
// (topology/description/AirBuilder.h) puts them together for a description.
// All lengths are in the geometry's own unit.

// The distinct sub-shapes of the given type, in the order of TopExp::MapShapes.
TopTools_ListOfShape mappedSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type);

// fuseShapes of the list, or a null shape for an empty list (the general fuse
// has nothing to work on then).
TopoDS_Shape fuseOrNull(const TopTools_ListOfShape& shapes);

// The distance between the bounding box and the air's outer boundary: the
// padding when it is positive, otherwise half the bounding-box diagonal.
double airPadding(const ShapeStatistics& bounds, double padding);

// The axis-aligned box around the bounding box, enlarged by p on every side.
TopoDS_Shape makePaddedBox(const ShapeStatistics& bounds, double p);

// The box with everything beyond the plane of the terminal face removed; the
// side kept is the one of the geometry's centre. Raises "Input faces for air
// boundary (terminal) is not planar! Please check input boundaries!" for a
// terminal on a curved surface, and a tavin_exception when the terminal is not
// a face or its centre is the geometry's centre (no side can be told).
TopoDS_Shape cutBeyondTerminal(const TopoDS_Shape& box, const TopoDS_Shape& terminal, const gp_Pnt& geometryCentre);

// The part of the solid inside the box: its single solid, or a compound when
// the box splits it into several (none is dropped). A null shape when nothing
// of the solid lies inside.
TopoDS_Shape clipToBox(const TopoDS_Shape& solid, const TopoDS_Shape& box);

// The box with every solid of the geometry cut out of it.
TopoDS_Shape cutSolidsOut(const TopoDS_Shape& box, const TopoDS_Shape& geometry);

// The fusion of those faces of the air that have a face in common with the
// surface (the outer boundary of the air); null when there is none.
TopoDS_Shape facesOnSurface(const TopoDS_Shape& air, const TopoDS_Shape& surface);

// The rectangle face in the plane z = 0 with the corners (x0, y0), (x1, y0),
// (x1, y1), (x0, y1), bounded by four straight edges in that order.
TopoDS_Face makeRectangleXY(double x0, double y0, double x1, double y1);

// The air face(s) with every face of the geometry cut out of them; every
// piece is kept (a geometry enclosing air leaves a piece inside it), fused
// into one shape.
TopoDS_Shape cutFacesOut(const TopoDS_Shape& air, const TopoDS_Shape& geometry);

// The boundary edges of an axisymmetric air region that are not edges of the
// geometry (by OCCT identity): those on the symmetry axis x = 0 and the rest.
struct AirEdges
{
    TopTools_ListOfShape axis;
    TopTools_ListOfShape outer;
};
AirEdges splitAxisEdges(const TopoDS_Shape& air, const TopoDS_Shape& geometry);
