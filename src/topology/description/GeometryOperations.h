#pragma once

#include "topology/description/AirBuilder.h"

#include <TopoDS_Shape.hxx>

#include <string>

// Helpers of the geometry operations of a description (GeometryData::
// readCADfiles, partition, addAir, scale): where CAD files are read from, how
// an imported file becomes a shape, which air is built for a description.

// working directory + "/" + file name. The name comes from the description,
// so one that is absolute ("/x", "\\x", "C:x") or has a ".." component would
// read a file outside the working directory: it raises tavin_exception
// "CAD file name "<name>" leads out of the working directory".
std::string cadFilePath(const std::string& workingDirectory, const std::string& fileName);

// Reads a CAD file of the working directory (readCadFile: STEP or IGES by
// extension) and repairs it (ShapeRepair::pre_process_cad). A file that
// yields no geometry at all (missing, unreadable, nothing transferred)
// raises "Could not import any geometry from CAD file <name>. Please check
// the file!" instead of reaching the repair. The file is only read.
TopoDS_Shape importCadFile(const std::string& workingDirectory, const std::string& fileName);

// The air mode of a description: AIR_3D for dimension 3, AIR_PLANAR or
// AIR_AXISYMMETRIC for dimension 2. Any other dimension raises "Dimension of
// GeometryData is <dimension>is not supported".
AirMode airModeFor(int dimension, bool axisymmetric);
