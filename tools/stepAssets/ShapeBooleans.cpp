/*
 * Wraps OCCT's cut, fuse and same-domain unification so that a failed boolean throws at once with
 * a label from the caller, instead of returning a shape nobody checked.
 */
#include "ShapeBooleans.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include <stdexcept>
#include <string>

TopoDS_Shape cut(const TopoDS_Shape& body, const TopoDS_Shape& tool, const char* what)
{
    BRepAlgoAPI_Cut operation(body, tool);
    if (!operation.IsDone())
        throw std::runtime_error(std::string("cut failed: ") + what);
    return operation.Shape();
}

TopoDS_Shape fuse(const TopoDS_Shape& a, const TopoDS_Shape& b, const char* what)
{
    BRepAlgoAPI_Fuse operation(a, b);
    if (!operation.IsDone())
        throw std::runtime_error(std::string("fuse failed: ") + what);
    return operation.Shape();
}

TopoDS_Shape mergeSameDomainFaces(const TopoDS_Shape& shape)
{
    // The flags unify edges and faces but leave B-spline curves and surfaces unconcatenated.
    ShapeUpgrade_UnifySameDomain unify(shape, true, true, false);
    unify.Build();
    return unify.Shape();
}
