/*
 * Geometric steps for building an air region around a geometry with OCCT. The steps are: a
 * bounding box padded by a margin, cut back at planar terminal faces, then cleared of the
 * geometry's solids or faces, with its edges sorted into axis and outer ones. Cuts and commons run
 * through parallel helpers that return a null shape when the algorithm fails. mappedSubShapes and
 * fuseOrNull turn null or empty input into empty or null output, so a failed step tends to surface
 * as a null shape further on.
 */
#include "topology/AirRegions.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <cmath>

namespace {

constexpr double planarityTolerance = 1e-7;
// The surface normal is taken inside the parameter range of a trimmed plane.
constexpr double normalParameter = 0.5;
constexpr double normalTolerance = 0.01;
// Normals closer than this to the direction towards the geometry point into
// it and are turned around (just below a right angle).
constexpr double towardsGeometryAngle = 1.57;
// Edges whose centre of mass has |x| below this count as lying on the axis x = 0.
constexpr double axisTolerance = 1e-7;

TopTools_ListOfShape single(const TopoDS_Shape& shape)
{
    TopTools_ListOfShape list;
    list.Append(shape);
    return list;
}

// The boolean operations below run with OCCT's parallel mode on, which the
// one-line constructors of the algorithms cannot switch.
TopoDS_Shape parallelCommon(const TopoDS_Shape& argument, const TopoDS_Shape& tool)
{
    BRepAlgoAPI_Common common;
    common.SetArguments(single(argument));
    common.SetTools(single(tool));
    common.SetRunParallel(Standard_True);
    common.Build();
    // A failed boolean gives the null shape instead of a partial result; parallelCut below does
    // the same.
    return common.IsDone() ? common.Shape() : TopoDS_Shape();
}

TopoDS_Shape parallelCut(const TopoDS_Shape& argument, const TopTools_ListOfShape& tools)
{
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(single(argument));
    cut.SetTools(tools);
    cut.SetRunParallel(Standard_True);
    cut.Build();
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// The normal of the terminal's plane, turned to point away from the geometry.
gp_Dir outwardNormal(const Handle(Geom_Surface) & surface, const gp_Pnt& centre, const gp_Pnt& geometryCentre)
{
    GeomLProp_SLProps properties(surface, normalParameter, normalParameter, 1, normalTolerance);
    gp_Dir normal = properties.Normal();
    gp_Vec towardsGeometry(centre, geometryCentre);
    // A terminal plane through the geometry's centre leaves both sides equally
    // likely to be the geometry's; cutting either would be a guess.
    if (towardsGeometry.Magnitude() <= Precision::Confusion())
        throw tavin_exception("Cannot tell on which side of a terminal the geometry lies: the terminal's centre "
                              "is the centre of the geometry. Please check input boundaries!");
    // The angle lies between 0 and pi. Take a terminal at z = 0 with the geometry centre at z =
    // -5: a normal of +z gives pi and is kept, while -z gives 0 and is reversed to +z.
    if (gp_Vec(normal).Angle(towardsGeometry) < towardsGeometryAngle)
        normal.Reverse();
    return normal;
}

TopoDS_Compound compoundOf(const TopTools_ListOfShape& shapes)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes)
        builder.Add(compound, shape);
    return compound;
}

} // namespace

TopTools_ListOfShape mappedSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_ListOfShape found;
    if (shape.IsNull())
        return found;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    for (int i = 1; i <= map.Extent(); ++i)
        found.Append(map(i));
    return found;
}

TopoDS_Shape fuseOrNull(const TopTools_ListOfShape& shapes)
{
    return shapes.IsEmpty() ? TopoDS_Shape() : fuseShapes(shapes);
}

// A positive padding is used as given. Otherwise the padding is half the bounding box diagonal:
// extents 2, 2 and 1 give 0.5 * sqrt(9) = 1.5.
double airPadding(const ShapeStatistics& bounds, double padding)
{
    if (padding > 0.0)
        return padding;
    double dx = bounds.maxX - bounds.minX;
    double dy = bounds.maxY - bounds.minY;
    double dz = bounds.maxZ - bounds.minZ;
    return 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
}

TopoDS_Shape makePaddedBox(const ShapeStatistics& bounds, double p)
{
    gp_Pnt corner(bounds.minX - p, bounds.minY - p, bounds.minZ - p);
    // Each side grows by p at both ends: an extent of 2 with p = 1.5 becomes 5, starting 1.5 below
    // the minimum.
    return BRepPrimAPI_MakeBox(corner, bounds.maxX - bounds.minX + 2 * p, bounds.maxY - bounds.minY + 2 * p,
                               bounds.maxZ - bounds.minZ + 2 * p)
        .Shape();
}

TopoDS_Shape cutBeyondTerminal(const TopoDS_Shape& box, const TopoDS_Shape& terminal, const gp_Pnt& geometryCentre)
{
    // Only a single face can define the cutting plane; edges, wires and compounds are rejected.
    if (terminal.IsNull() || terminal.ShapeType() != TopAbs_FACE)
        throw tavin_exception("Input boundary for air (terminal) is not a face! Please check input boundaries!");
    Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(terminal));
    if (!GeomLib_IsPlanarSurface(surface, planarityTolerance).IsPlanar())
        throw tavin_exception("Input faces for air boundary (terminal) is not planar! Please check input boundaries!");
    ShapeStatistics terminalStatistics = getShapeStatistics(terminal);
    gp_Pnt centre(terminalStatistics.centreX, terminalStatistics.centreY, terminalStatistics.centreZ);
    gp_Dir normal = outwardNormal(surface, centre, geometryCentre);

    // The plane is unbounded and passes through the terminal's centre, so the cut reaches across
    // the whole box, not only across the terminal's extent.
    TopoDS_Face plane = BRepLib_MakeFace(gp_Pln(centre, normal)).Face();
    // The half-space is the side holding this point, one unit along the outward normal. The cut
    // therefore removes the part of the box beyond the terminal and keeps the geometry's side.
    gp_Pnt beyond = centre.Translated(gp_Vec(normal));
    TopoDS_Shape halfSpace = BRepPrimAPI_MakeHalfSpace(plane, beyond).Solid();
    return parallelCut(box, single(halfSpace));
}

TopoDS_Shape clipToBox(const TopoDS_Shape& solid, const TopoDS_Shape& box)
{
    // None gives null, one gives that solid itself, and several give a compound of them.
    TopTools_ListOfShape pieces = mappedSubShapes(parallelCommon(solid, box), TopAbs_SOLID);
    if (pieces.IsEmpty())
        return TopoDS_Shape();
    if (pieces.Extent() == 1)
        return pieces.First();
    return compoundOf(pieces);
}

TopoDS_Shape cutSolidsOut(const TopoDS_Shape& box, const TopoDS_Shape& geometry)
{
    TopTools_ListOfShape solids = mappedSubShapes(geometry, TopAbs_SOLID);
    // A geometry without solids leaves the box untouched instead of cutting with an empty tool
    // list.
    if (solids.IsEmpty())
        return box;
    return parallelCut(box, solids);
}

TopoDS_Shape facesOnSurface(const TopoDS_Shape& air, const TopoDS_Shape& surface)
{
    TopTools_ListOfShape onSurface;
    for (const TopoDS_Shape& face : mappedSubShapes(air, TopAbs_FACE)) {
        // Air faces are kept one by one wherever commonHasFace reports a face shared with surface;
        // if none is kept, the result is a null shape.
        if (commonHasFace(face, surface))
            onSurface.Append(face);
    }
    return fuseOrNull(onSurface);
}

TopoDS_Face makeRectangleXY(double x0, double y0, double x1, double y1)
{
    const gp_Pnt corners[] = {gp_Pnt(x0, y0, 0.0), gp_Pnt(x1, y0, 0.0), gp_Pnt(x1, y1, 0.0), gp_Pnt(x0, y1, 0.0)};
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < 4; ++i) {
        // The corners go in order, with the last side closing back to the first; this gives one
        // closed counter-clockwise wire when x0 < x1 and y0 < y1.
        Handle(Geom_TrimmedCurve) side = GC_MakeSegment(corners[i], corners[(i + 1) % 4]).Value();
        wire.Add(BRepBuilderAPI_MakeEdge(side).Edge());
    }
    return BRepBuilderAPI_MakeFace(wire.Wire()).Face();
}

TopoDS_Shape cutFacesOut(const TopoDS_Shape& air, const TopoDS_Shape& geometry)
{
    TopoDS_Shape remaining = air;
    for (const TopoDS_Shape& face : mappedSubShapes(geometry, TopAbs_FACE))
        remaining = fuseOrNull(mappedSubShapes(parallelCut(remaining, single(face)), TopAbs_FACE));
    return remaining;
}

AirEdges splitAxisEdges(const TopoDS_Shape& air, const TopoDS_Shape& geometry)
{
    TopTools_IndexedMapOfShape geometryEdges;
    // Membership uses the shape map's identity test, which ignores orientation, so a shared edge
    // is skipped in either orientation.
    TopExp::MapShapes(geometry, TopAbs_EDGE, geometryEdges);
    AirEdges edges;
    for (const TopoDS_Shape& edge : mappedSubShapes(air, TopAbs_EDGE)) {
        // Edges the air shares with the geometry are interfaces, neither axis
        // nor outer boundary.
        if (geometryEdges.Contains(edge))
            continue;
        gp_Pnt centre;
        getCentreOfMass(edge, centre);
        // Only the x coordinate is tested: a centre at (0, 3, 2) goes to axis and one at (1e-6, 0,
        // 0) to outer.
        if (std::abs(centre.X()) < axisTolerance)
            edges.axis.Append(edge);
        else
            edges.outer.Append(edge);
    }
    return edges;
}
