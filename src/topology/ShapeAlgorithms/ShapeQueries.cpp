/*
 * Classifies shapes by main type and answers questions of geometric identity and overlap.
 * getMainShapeType reduces a compound to the highest-dimension type it holds. isSameShape and
 * isSameAsAny call each other to unfold compounds through membersOfMainType, handing single shapes
 * to the GeometricEquality tests. Members are never compounds, so this mutual recursion stops once
 * neither side is a compound. shapesIntersect runs a boolean common through commonContains and
 * checks its result for a sub-shape of the type chosen by a.
 */
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include "topology/ShapeAlgorithms/GeometricEquality.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopExp_Explorer.hxx>

namespace {

bool containsType(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    // The explorer finds sub-shapes at any depth, and the shape itself when it has the type;
    // More() is true when at least one exists.
    return TopExp_Explorer(shape, type).More();
}

// Sub-shapes of the compound's main type, explorer order, repeats kept.
TopTools_ListOfShape membersOfMainType(const TopoDS_Shape& compound)
{
    TopTools_ListOfShape members;
    // A compound holding only vertices has main type VERTEX, so its vertices are listed; an empty
    // compound gives an empty list.
    for (TopExp_Explorer explorer(compound, getMainShapeType(compound)); explorer.More(); explorer.Next())
        members.Append(explorer.Current());
    return members;
}

bool commonContains(const TopoDS_Shape& a, const TopoDS_Shape& b, TopAbs_ShapeEnum type)
{
    TopTools_ListOfShape arguments, tools;
    arguments.Append(a);
    tools.Append(b);
    BRepAlgoAPI_Common common;
    common.SetRunParallel(Standard_True);
    common.SetArguments(arguments);
    common.SetTools(tools);
    common.Build();
    // A boolean that does not finish counts as no intersection rather than as an error.
    if (!common.IsDone())
        return false;
    // Only the requested type counts: a common holding just lower-dimensional pieces gives false.
    return containsType(common.Shape(), type);
}

} // namespace

TopAbs_ShapeEnum getMainShapeType(const TopoDS_Shape& shape)
{
    // A null shape counts as VERTEX instead of raising.
    if (shape.IsNull())
        return TopAbs_VERTEX;
    switch (shape.ShapeType()) {
    case TopAbs_EDGE:
    case TopAbs_FACE:
    case TopAbs_SOLID:
        return shape.ShapeType();
    case TopAbs_COMPOUND:
        // Order matters: a compound holding a solid and loose faces is SOLID.
        for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE}) {
            if (containsType(shape, type))
                return type;
        }
        return TopAbs_VERTEX;
    default:
        return TopAbs_VERTEX;
    }
}

bool haveSameMainType(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return getMainShapeType(a) == getMainShapeType(b);
}

bool isSameShape(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    // For two compounds a is expanded here and b in the nested call, so every member pair is
    // compared.
    if (a.ShapeType() == TopAbs_COMPOUND)
        return isSameAsAny(b, membersOfMainType(a));
    if (b.ShapeType() == TopAbs_COMPOUND)
        return isSameAsAny(a, membersOfMainType(b));
    // Past the compound cases, differing types such as a face and a shell are never the same.
    if (a.ShapeType() != b.ShapeType())
        return false;
    switch (a.ShapeType()) {
    case TopAbs_SOLID:
        return isSameSolid(a, b);
    case TopAbs_FACE:
        return isSameFace(a, b);
    case TopAbs_EDGE:
        return isSameEdge(a, b);
    case TopAbs_VERTEX:
        return isSameVertex(a, b);
    default:
        return false;
    }
}

bool isSameAsAny(const TopoDS_Shape& shape, const TopTools_ListOfShape& list)
{
    for (const TopoDS_Shape& member : list) {
        if (isSameShape(shape, member))
            return true;
    }
    return false;
}

bool shapesIntersect(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    switch (a.ShapeType()) {
    case TopAbs_COMPOUND:
        // The arguments swap in the recursion: for a compound of faces a and a solid b, each face
        // is tested as commonHasSolid(b, face).
        for (const TopoDS_Shape& member : membersOfMainType(a)) {
            if (shapesIntersect(b, member))
                return true;
        }
        return false;
    case TopAbs_SOLID:
        // Only a's type picks the test: a solid a with an edge b asks whether the common holds a
        // solid.
        return commonHasSolid(a, b);
    case TopAbs_FACE:
        return commonHasFace(a, b);
    case TopAbs_EDGE:
        return commonHasEdge(a, b);
    default:
        return false;
    }
}

bool commonHasSolid(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return commonContains(a, b, TopAbs_SOLID);
}

bool commonHasFace(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return commonContains(a, b, TopAbs_FACE);
}

bool commonHasEdge(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return commonContains(a, b, TopAbs_EDGE);
}

bool shareVertex(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // Every vertex pair is compared; explorers repeat shared vertices, which only adds work.
    for (TopExp_Explorer va(a, TopAbs_VERTEX); va.More(); va.Next()) {
        for (TopExp_Explorer vb(b, TopAbs_VERTEX); vb.More(); vb.Next()) {
            if (isSameVertex(va.Current(), vb.Current()))
                return true;
        }
    }
    return false;
}

bool isDegeneratedEdge(const TopoDS_Shape& shape)
{
    // Anything but an edge, a null shape included, is not degenerated; the null check must come
    // before ShapeType().
    return !shape.IsNull() && shape.ShapeType() == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(shape));
}
