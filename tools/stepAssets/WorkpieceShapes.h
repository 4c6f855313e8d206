#pragma once

#include <TopoDS_Shape.hxx>

// Machined workpieces for the STEP meshing scenarios. Both are single solids
// in millimetres, built from primitives, booleans and fillets only, so that the
// STEP files they end up in are reproducible from this code.

// A block of 80 x 50 x 30 (x from -40 to 40, y from -25 to 25, z from 0 to 30)
// with rounded vertical edges, a rectangular pocket with rounded corners and
// floor, a counterbored through hole, four corner through holes, a row of
// blind holes, a cross hole and a groove across the underside.
TopoDS_Shape makeMachinedBlock();

// A stepped shaft turned about the x axis (x from 0 to 160, diameters 24 to
// 40) with chamfered ends and body and a round-ended keyway in its thickest
// section.
TopoDS_Shape makeTurnedShaft();
