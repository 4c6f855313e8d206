#include "WorkpieceShapes.h"

#include "ShapeBooleans.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Rounds every edge of the shape parallel to z (the box's vertical edges).
TopoDS_Shape filletVerticalEdges(const TopoDS_Shape& shape, double radius)
{
    BRepFilletAPI_MakeFillet fillet(shape);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        if (curve.GetType() != GeomAbs_Line)
            continue;
        if (curve.Line().Direction().IsParallel(gp::DZ(), 1e-9))
            fillet.Add(radius, TopoDS::Edge(it.Current()));
    }
    fillet.Build();
    if (!fillet.IsDone())
        throw std::runtime_error("fillet of vertical edges failed");
    return fillet.Shape();
}

// Cylinder on a vertical axis through (x, y) from z0 to z1.
TopoDS_Shape verticalCylinder(double x, double y, double radius, double z0, double z1)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp::DZ()), radius, z1 - z0).Shape();
}

// Box between two corners with its vertical edges rounded by cornerRadius and
// its bottom edges by floorRadius (smaller): a pocket as a corner-radius end
// mill leaves it.
TopoDS_Shape roundedPocketTool(gp_Pnt low, gp_Pnt high, double cornerRadius, double floorRadius)
{
    TopoDS_Shape tool = filletVerticalEdges(BRepPrimAPI_MakeBox(low, high).Shape(), cornerRadius);
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        Bnd_Box box;
        BRepBndLib::Add(it.Current(), box);
        double xMin, yMin, zMin, xMax, yMax, zMax;
        box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
        if (std::abs(zMin - low.Z()) < 1e-5 && std::abs(zMax - low.Z()) < 1e-5)
            fillet.Add(floorRadius, TopoDS::Edge(it.Current()));
    }
    fillet.Build();
    if (!fillet.IsDone())
        throw std::runtime_error("fillet of the pocket floor failed");
    return fillet.Shape();
}

// Closed polygon in the xy plane read as (axial position, radius) pairs, made
// into a face to be revolved about the x axis.
TopoDS_Shape profileFace(const std::vector<std::pair<double, double>>& points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [x, r] : points)
        polygon.Add(gp_Pnt(x, r, 0));
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Shape();
}

}  // namespace

TopoDS_Shape makeMachinedBlock()
{
    // The tools reach 1 beyond the faces they open so that no cut leaves a
    // face coincident with the block's own faces.
    TopoDS_Shape block = filletVerticalEdges(
        BRepPrimAPI_MakeBox(gp_Pnt(-40, -25, 0), gp_Pnt(40, 25, 30)).Shape(), 6);

    block = cut(block, roundedPocketTool(gp_Pnt(-30, -11, 18), gp_Pnt(0, 11, 31), 5, 2), "pocket");

    // Counterbore: a wide, shallow bore over a narrower through hole.
    block = cut(block, verticalCylinder(20, 5, 9, 20, 31), "counterbore");
    block = cut(block, verticalCylinder(20, 5, 4, -1, 21), "counterbore hole");

    for (double x : {-32.0, 32.0})
        for (double y : {-17.0, 17.0})
            block = cut(block, verticalCylinder(x, y, 2, -1, 31), "corner hole");

    // A row of blind holes beside the pocket, flat-bottomed so that no cone
    // apex ends up in the model.
    for (double x : {0.0, 10.0, 20.0})
        block = cut(block, verticalCylinder(x, -16, 2.5, 18, 31), "blind hole");

    // Cross hole along y below the pocket floor, clear of every other hole.
    TopoDS_Shape crossHole =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-15, -26, 8), gp::DY()), 4, 52).Shape();
    block = cut(block, crossHole, "cross hole");

    // Groove across the underside, between the cross hole and the counterbore.
    TopoDS_Shape groove = BRepPrimAPI_MakeBox(gp_Pnt(2, -26, -1), gp_Pnt(8, 26, 4)).Shape();
    return mergeSameDomainFaces(cut(block, groove, "groove"));
}

TopoDS_Shape makeTurnedShaft()
{
    // Half profile, axial position then radius: Ø24 journal, Ø32 shoulder,
    // Ø40 body, Ø32 shoulder, Ø24 journal; chamfers of 1.5 at the ends and 2
    // on the body. The chamfers are part of the profile, so the revolution
    // gives them as cones without a chamfer operation. The seat shoulders stay
    // sharp: a narrow ring face beside a chamfer would only add tiny elements.
    const std::vector<std::pair<double, double>> profile = {
        {0, 0},     {0, 10.5},  {1.5, 12},    {30, 12},   {30, 16},   {60, 16},
        {60, 18},   {62, 20},   {108, 20},  {110, 18},  {110, 16},  {130, 16},
        {130, 12},  {158.5, 12}, {160, 10.5}, {160, 0}};
    TopoDS_Shape shaft =
        BRepPrimAPI_MakeRevol(profileFace(profile), gp_Ax1(gp::Origin(), gp::DX()), 2 * M_PI).Shape();

    // Keyway on top of the body: a slot 10 wide and 5 deep with round ends,
    // as an end mill would leave it.
    const double width = 10, bottom = 15, top = 21, xStart = 72, xEnd = 98;
    TopoDS_Shape keyway =
        BRepPrimAPI_MakeBox(gp_Pnt(xStart, -width / 2, bottom), gp_Pnt(xEnd, width / 2, top)).Shape();
    keyway = fuse(keyway, verticalCylinder(xStart, 0, width / 2, bottom, top), "keyway end");
    keyway = fuse(keyway, verticalCylinder(xEnd, 0, width / 2, bottom, top), "keyway end");
    return mergeSameDomainFaces(cut(shaft, keyway, "keyway"));
}
