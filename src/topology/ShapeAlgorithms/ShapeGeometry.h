#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

// Geometry of faces and whole shapes: normals, scaling, volumes of revolution.

// Normal of the face's underlying surface at the surface parameters (0, 0);
// the face's orientation and parameter range are ignored. (0, 0, 1) when no
// normal can be computed there. A shape that is not a face raises
// "Face normal requested for shape that is not face".
gp_Dir getFaceNormal(const TopoDS_Shape& shape);

// The shape scaled by the factor about the origin (new geometry; the argument
// is untouched). A null shape raises "Empty shape passed to scaleShape()".
TopoDS_Shape scaleShape(const TopoDS_Shape& shape, double factor);

// Sum of the volumes swept by revolving, a full turn about the y axis, every
// planar face (tolerance 1e-7) whose surface normal at (0, 0) is along +-z
// (0.05 rad) - only when centreZ is exactly 0, i.e. for a model drawn in the
// plane z = 0. A face that cannot be revolved or measured contributes nothing
// and is logged. A null pointer gives 0.
double getAxialVolume(const TopoDS_Shape* shape, const double centreZ);
