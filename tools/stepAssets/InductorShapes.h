#pragma once

#include <TopoDS_Shape.hxx>

// Induction heating set-ups for the STEP meshing scenarios: a cylindrical
// workpiece on the z axis inside a coil of rectangular-section turns. Every
// turn is a split ring with two straight terminals and a solid of its own; no
// two solids touch, so each one is meshed as a separate domain.
struct InductorDesign
{
    int turns = 5;
    double workpieceRadius = 30;
    double workpieceHeight = 100;
    double coilInnerRadius = 36;
    double turnWidth = 8;        // radial extent of a turn's section
    double turnHeight = 12;      // axial extent of a turn's section
    double pitch = 18;           // axial distance between the turns' mid planes
    double slotWidth = 4;        // gap that splits each ring, around the +x axis
    double terminalWidth = 6;    // each terminal's extent in y
    double terminalLength = 16;  // how far the terminals reach beyond the ring
};

// A compound of the workpiece (first) and one solid per turn, bottom to top,
// the coil centred on the workpiece's mid plane z = 0. Throws
// std::invalid_argument when the design makes solids touch or overlap.
TopoDS_Shape makeInductor(const InductorDesign& design);
