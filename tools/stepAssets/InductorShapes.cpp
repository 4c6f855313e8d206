#include "InductorShapes.h"

#include "ShapeBooleans.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Full ring of rectangular section about the z axis between the radii and
// heights given.
TopoDS_Shape ring(double innerRadius, double outerRadius, double zLow, double zHigh)
{
    BRepBuilderAPI_MakePolygon section;
    section.Add(gp_Pnt(innerRadius, 0, zLow));
    section.Add(gp_Pnt(outerRadius, 0, zLow));
    section.Add(gp_Pnt(outerRadius, 0, zHigh));
    section.Add(gp_Pnt(innerRadius, 0, zHigh));
    section.Close();
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(section.Wire(), true).Shape();
    return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp::Origin(), gp::DZ()), 2 * M_PI).Shape();
}

// Booleans hand back a compound around their result; the inductor holds the
// turn's solid itself, so the STEP file has one flat level of solids.
TopoDS_Shape onlySolid(const TopoDS_Shape& shape)
{
    TopExp_Explorer it(shape, TopAbs_SOLID);
    if (!it.More())
        throw std::runtime_error("a coil turn came out without a solid");
    TopoDS_Shape solid = it.Current();
    it.Next();
    if (it.More())
        throw std::runtime_error("a coil turn came out as several solids");
    return solid;
}

// The terminals start a third of the section inside the ring's outer face.
double terminalStartRadius(const InductorDesign& d)
{
    return d.coilInnerRadius + d.turnWidth * 2 / 3;
}

// One turn: the ring split by a slot around the +x axis, with a straight
// terminal on each side of the slot reaching radially out. The terminals start
// inside the ring's material so that the fusion leaves no sliver faces.
TopoDS_Shape turn(const InductorDesign& d, double zMid)
{
    const double zLow = zMid - d.turnHeight / 2, zHigh = zMid + d.turnHeight / 2;
    const double outerRadius = d.coilInnerRadius + d.turnWidth;
    const double halfSlot = d.slotWidth / 2;
    const double terminalStart = terminalStartRadius(d);
    const double terminalEnd = outerRadius + d.terminalLength;

    // The slot reaches beyond the ring on every side, so that the cut leaves no
    // face coincident with the ring's own.
    const double overshoot = d.turnHeight / 4;
    TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(0, -halfSlot, zLow - overshoot),
                                            gp_Pnt(terminalEnd + overshoot, halfSlot, zHigh + overshoot))
                            .Shape();
    TopoDS_Shape result = cut(ring(d.coilInnerRadius, outerRadius, zLow, zHigh), slot, "slot of a coil turn");
    for (double side : {1.0, -1.0}) {
        const double yNear = side * halfSlot, yFar = side * (halfSlot + d.terminalWidth);
        TopoDS_Shape terminal = BRepPrimAPI_MakeBox(
            gp_Pnt(terminalStart, std::min(yNear, yFar), zLow),
            gp_Pnt(terminalEnd, std::max(yNear, yFar), zHigh)).Shape();
        result = fuse(result, terminal, "terminal of a coil turn");
    }

    // The terminal's faces continue the ring's top, bottom and slot faces in
    // the same planes: merge them so each plane is one face.
    return onlySolid(mergeSameDomainFaces(result));
}

void checkClearances(const InductorDesign& d)
{
    if (d.turns < 1)
        throw std::invalid_argument("an inductor needs at least one turn");
    if (d.coilInnerRadius <= d.workpieceRadius)
        throw std::invalid_argument("the coil must clear the workpiece radially");
    if (d.pitch <= d.turnHeight)
        throw std::invalid_argument("the turns must not touch each other");
    if (d.slotWidth <= 0 || d.terminalWidth <= 0 || d.terminalLength <= 0)
        throw std::invalid_argument("slot and terminals need positive sizes");
    // Each terminal's inner end must lie wholly inside the ring's material, or
    // the fusion would leave a notch with short edges at the outer face.
    const double outerRadius = d.coilInnerRadius + d.turnWidth;
    const double terminalStart = terminalStartRadius(d);
    const double reach = d.slotWidth / 2 + d.terminalWidth;
    if (terminalStart * terminalStart + reach * reach >= outerRadius * outerRadius)
        throw std::invalid_argument("terminals too wide for the ring they leave");
}

}  // namespace

TopoDS_Shape makeInductor(const InductorDesign& design)
{
    checkClearances(design);

    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);

    const double half = design.workpieceHeight / 2;
    builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -half), gp::DZ()),
                                                   design.workpieceRadius, design.workpieceHeight)
                              .Shape());
    for (int i = 0; i < design.turns; ++i) {
        const double zMid = (i - (design.turns - 1) / 2.0) * design.pitch;
        builder.Add(compound, turn(design, zMid));
    }
    return compound;
}
