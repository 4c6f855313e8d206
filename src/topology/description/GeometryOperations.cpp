/*
 * Resolves CAD file names against the working directory, refusing names that could lead outside
 * it, turns one file into a repaired shape, and picks the air mode for a description's dimension.
 * importCadFile builds its path through cadFilePath, so the name check always runs before anything
 * is read, and an empty import is refused before the repair step.
 */
#include "topology/description/GeometryOperations.h"

#include "tavin_exception.h"
#include "topology/AirRegions.h"
#include "topology/FileNames.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeRepair/ShapeRepair.h"

#include <cctype>

namespace {

bool isAbsoluteName(const std::string& name)
{
    if (name.empty())
        return false;
    // Either separator counts, so names written for either platform are caught.
    if (name[0] == '/' || name[0] == '\\')
        return true;
    // A drive letter addresses another volume even without a separator.
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

bool holdsNoGeometry(const TopoDS_Shape& shape)
{
    // A non-null shape with no vertex at all, such as an empty compound, also counts as holding no
    // geometry.
    return shape.IsNull() || mappedSubShapes(shape, TopAbs_VERTEX).IsEmpty();
}

} // namespace

std::string cadFilePath(const std::string& workingDirectory, const std::string& fileName)
{
    if (isAbsoluteName(fileName) || !staysInsideFolder(fileName))
        throw tavin_exception("CAD file name \"" + fileName + "\" leads out of the working directory");
    return workingDirectory + "/" + fileName;
}

TopoDS_Shape importCadFile(const std::string& workingDirectory, const std::string& fileName)
{
    TopoDS_Shape shape = readCadFile(cadFilePath(workingDirectory, fileName));
    if (holdsNoGeometry(shape))
        throw tavin_exception("Could not import any geometry from CAD file " + fileName + ". Please check the file!");
    return ShapeRepair::pre_process_cad(shape);
}

AirMode airModeFor(int dimension, bool axisymmetric)
{
    if (dimension == 3)
        return AIR_3D;
    if (dimension == 2)
        return axisymmetric ? AIR_AXISYMMETRIC : AIR_PLANAR;
    throw tavin_exception("Dimension of GeometryData is " + std::to_string(dimension) + "is not supported");
}
