// Netgen's own complete OCC pipeline on one CAD file, for the real-CAD
// benchmark: Netgen reads the file itself (LoadOCC_STEP, LoadOCC_IGES,
// LoadOCC_BREP), meshes it in one OCCGenerateMesh call with the parameter
// record that our pipeline hands to Netgen for these sizes (grading, size
// factor and the other defaults of MeshParameters, written by
// NetgenMesh::applyParameters) and writes the result as a Gmsh 2.2 text file.
//
//   realcad_netgen FILE OUTPUT.msh MAXH MINH [DIM]
//
// DIM 3 (default) meshes edges, faces and volumes; DIM 2 stops after the
// optimised surface mesh (for models without solids). Exit status 0 on
// success, 1 with one line on standard error on failure (a volume mesh
// without volume elements is a failure).
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "CadFileType.h"
#include "NetgenMshWriter.h"

#include "mesh/netgen/NetgenMesh.h"
#include "topology/MeshParameters.h"

#include <Standard_Failure.hxx>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::shared_ptr<netgen::OCCGeometry> load(const std::string& path)
{
    netgen::OCCGeometry* geometry = nullptr;
    switch (cadFileType(path)) {
    case CadFileType::Step: geometry = netgen::LoadOCC_STEP(path.c_str()); break;
    case CadFileType::Iges: geometry = netgen::LoadOCC_IGES(path.c_str()); break;
    case CadFileType::Brep: geometry = netgen::LoadOCC_BREP(path.c_str()); break;
    case CadFileType::Unknown: throw std::runtime_error("unknown CAD file type: " + path);
    }
    // Netgen's loaders hand over a new object: owned from here on.
    std::shared_ptr<netgen::OCCGeometry> owned(geometry);
    if (!owned || owned->shape.IsNull())
        throw std::runtime_error("Netgen could not read " + path);
    return owned;
}

void mesh(const std::string& input, const std::string& output, double maxh, double minh, int dimension)
{
    // The packaged OCCGenerateMesh takes the sizes and the edge and surface
    // meshing parameters from the process-wide record, the volume meshing
    // ones from the record passed in: both get ours. Loading builds the
    // per-face maximum sizes from the process-wide record, so it comes first.
    MeshParameters record;
    record.setMaxH(maxh);
    record.setMinH(minh);
    NetgenMesh().applyParameters(record);
    netgen::MeshingParameters parameters = netgen::mparam;
    parameters.perfstepsend = dimension == 3 ? netgen::MESHCONST_OPTVOLUME : netgen::MESHCONST_OPTSURFACE;
    netgen::mparam.perfstepsend = parameters.perfstepsend;

    const std::shared_ptr<netgen::OCCGeometry> geometry = load(input);
    auto result = std::make_shared<netgen::Mesh>();
    result->SetGeometry(geometry);
    if (netgen::OCCGenerateMesh(*geometry, result, parameters) != 0)
        throw std::runtime_error("OCCGenerateMesh failed");
    if (result->GetNSE() == 0 || (dimension == 3 && result->GetNE() == 0))
        throw std::runtime_error(dimension == 3 ? "Netgen made no volume elements" : "Netgen made no surface elements");
    writeNetgenMeshAsGmsh(*result, output);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: realcad_netgen FILE OUTPUT.msh MAXH MINH [DIM]\n");
        return 2;
    }
    const int dimension = argc == 6 ? std::atoi(argv[5]) : 3;
    netgen::printmessage_importance = 0;
    try {
        mesh(argv[1], argv[2], std::atof(argv[3]), std::atof(argv[4]), dimension);
        return 0;
    } catch (const Standard_Failure& failure) {
        std::fprintf(stderr, "OCCT failure: %s %s\n", failure.DynamicType()->Name(), failure.GetMessageString());
    } catch (const ngcore::Exception& error) {
        std::fprintf(stderr, "Netgen exception: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
