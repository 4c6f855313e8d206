#pragma once

// Small shapes for the geometry tests, and the generated part that the
// edge-registration benchmark and its cache check share.

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <initializer_list>
#include <vector>

namespace fixtures {

// Axis-aligned rectangle in the plane z = 0 centred at (cx, cy).
inline TopoDS_Shape rectangle(double width, double height, double cx = 0.0, double cy = 0.0)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(), cx - width / 2, cx + width / 2, cy - height / 2, cy + height / 2)
        .Shape();
}

inline TopoDS_Shape box(double dx, double dy, double dz, double x = 0.0, double y = 0.0, double z = 0.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

inline TopoDS_Shape segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Shape();
}

inline TopoDS_Shape vertex(double x, double y, double z)
{
    return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Shape();
}

inline TopoDS_Shape translated(const TopoDS_Shape& shape, double dx, double dy, double dz)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, dy, dz));
    return BRepBuilderAPI_Transform(shape, move, Standard_True).Shape();
}

inline TopoDS_Compound compound(std::initializer_list<TopoDS_Shape> shapes)
{
    TopoDS_Compound result;
    BRep_Builder builder;
    builder.MakeCompound(result);
    for (const TopoDS_Shape& shape : shapes)
        builder.Add(result, shape);
    return result;
}

// The shapes as an OCCT list, in order.
inline TopTools_ListOfShape listOf(std::initializer_list<TopoDS_Shape> shapes)
{
    TopTools_ListOfShape list;
    for (const TopoDS_Shape& shape : shapes)
        list.Append(shape);
    return list;
}

inline TopoDS_Shape firstSubShape(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    return TopExp_Explorer(shape, type).Current();
}

inline std::vector<TopoDS_Shape> subShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    std::vector<TopoDS_Shape> found;
    for (TopExp_Explorer explorer(shape, type); explorer.More(); explorer.Next())
        found.push_back(explorer.Current());
    return found;
}

inline int countSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    return static_cast<int>(subShapes(shape, type).size());
}

// Sub-shapes counted once each, however many times the explorer meets them.
inline int countDistinctSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape distinct;
    TopExp::MapShapes(shape, type, distinct);
    return distinct.Extent();
}

// A 100 x 100 x 10 plate with `bosses` cylinders (radius 2, height 5) on its
// top face, on a 10-wide grid: 6 + 2 x bosses faces (97 bosses: 200 faces).
inline TopoDS_Shape bossPlate(int bosses)
{
    TopTools_ListOfShape arguments, tools;
    arguments.Append(box(100.0, 100.0, 10.0));
    for (int i = 0; i < bosses; ++i) {
        gp_Ax2 axis(gp_Pnt(5.0 + 10.0 * (i % 10), 5.0 + 10.0 * (i / 10), 10.0), gp::DZ());
        tools.Append(BRepPrimAPI_MakeCylinder(axis, 2.0, 5.0).Shape());
    }
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    return fuse.Shape();
}

// Registers every edge visit the way the mesh generator's registry does: a
// degenerated edge is refused, and a visit is compared (isSameShape and the
// main type) with every edge accepted so far. Returns, per visit, whether it
// was accepted. `isSame` and `sameType` are the queries under test.
template <class SameShape, class SameType>
std::vector<bool> registerEdgeVisits(const TopoDS_Shape& part, SameShape isSame, SameType sameType)
{
    std::vector<bool> accepted;
    std::vector<TopoDS_Shape> registry;
    for (TopExp_Explorer explorer(part, TopAbs_EDGE); explorer.More(); explorer.Next()) {
        const TopoDS_Shape& edge = explorer.Current();
        bool isNew = !BRep_Tool::Degenerated(TopoDS::Edge(edge));
        for (size_t i = 0; isNew && i < registry.size(); ++i) {
            if (isSame(edge, registry[i]) && sameType(edge, registry[i]))
                isNew = false;
        }
        if (isNew)
            registry.push_back(edge);
        accepted.push_back(isNew);
    }
    return accepted;
}

} // namespace fixtures
