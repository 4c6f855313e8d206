/*
 * Builds the test shapes with OCCT. The slotted profile is made from straight segments, the box
 * and sphere from primitives, and STEP parts come through a reader whose result is cleaned of
 * cached triangulations.
 */
#include "ScenarioShapes.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <GC_MakeSegment.hxx>
#include <STEPControl_Reader.hxx>

#include <array>
#include <utility>

TopoDS_Face makeTestProfile()
{
    const std::array<std::pair<double, double>, 12> corners = {{
        {25, 15}, {-25, 15}, {-25, -15}, {-8.5, -15}, {-8.5, -3}, {-3.5, -3},
        {-3.5, -15}, {3.5, -15}, {3.5, -3}, {8.5, -3}, {8.5, -15}, {25, -15},
    }};
    BRepBuilderAPI_MakeWire wire;
    // Each corner joins the next, and the modulo wraps the last back to the first: i = 11 runs
    // from (25, -15) to (25, 15), closing the wire. Consecutive edges share endpoints, so wire.Add
    // can connect them.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& [x0, y0] = corners[i];
        const auto& [x1, y1] = corners[(i + 1) % corners.size()];
        Handle(Geom_TrimmedCurve) segment = GC_MakeSegment(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y1, 0));
        wire.Add(BRepBuilderAPI_MakeEdge(segment).Edge());
    }
    return BRepBuilderAPI_MakeFace(wire.Wire(), Standard_False).Face();
}

TopoDS_Shape makeTestBox(double a, double b, double c)
{
    // The box is given by two opposite corners: a = b = 1, c = 0.05 spans x and y from -0.5 to 0.5
    // and z from 0 to 0.05.
    return BRepPrimAPI_MakeBox(gp_Pnt(-a / 2, -b / 2, 0), gp_Pnt(a / 2, b / 2, c)).Shape();
}

TopoDS_Shape makeTestSphere()
{
    return BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 20).Shape();
}

TopoDS_Shape readScenarioStep(const std::string& path)
{
    STEPControl_Reader reader;
    // Transferring from a reader that read nothing crashes inside OCCT: a
    // file that cannot be read gives the empty shape right away.
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return TopoDS_Shape();
    reader.TransferRoots();
    TopoDS_Shape shape = reader.OneShape();
    BRepTools::Clean(shape);
    return shape;
}
