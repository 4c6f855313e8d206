#pragma once

#include <TopoDS_Shape.hxx>

// Boolean operations of the asset generator. Each result is checked at once:
// a silent failure would only show up much later as an empty or broken STEP
// file.

// body minus tool; throws std::runtime_error naming what on failure.
TopoDS_Shape cut(const TopoDS_Shape& body, const TopoDS_Shape& tool, const char* what);

// Union of a and b; throws std::runtime_error naming what on failure.
TopoDS_Shape fuse(const TopoDS_Shape& a, const TopoDS_Shape& b, const char* what);

// Merges neighbouring faces that lie on one surface (and edges on one curve).
// Booleans with composite tools leave such faces split along the tools'
// seams; merged, each machined feature has one face per surface, as a CAD
// system would export it.
TopoDS_Shape mergeSameDomainFaces(const TopoDS_Shape& shape);
