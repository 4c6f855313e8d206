#pragma once

#include <TopoDS_Shape.hxx>

#include <string>

// STEP file input and output for the asset generator and the Netgen reference.

// Writes the shape as an AP214 STEP file in millimetres. The header carries a
// fixed time stamp, so that writing the same shape twice gives the same bytes
// and regenerated assets show no spurious changes. Throws std::runtime_error
// when the transfer or the write fails.
void writeStepFile(const TopoDS_Shape& shape, const std::string& path);

// Reads a STEP file the way the meshing scenarios do: transfer all roots, take
// the single result shape and drop cached triangulations. An unreadable file
// gives a null shape.
TopoDS_Shape readStepFile(const std::string& path);

// Stops OCCT's translators from printing their transfer statistics on
// standard output (process-wide).
void silenceOcctMessages();
