// Meshes each STEP asset with Netgen's own OCC pipeline at the sizes its
// scenario uses and prints wall time, node and element counts: the reference
// figures for the benchmark of our own pipeline.
//
//   tavin_netgen_reference [asset folder]
//   tavin_netgen_reference <asset folder> <file> <maxh> <minh>
//
// The second form meshes one file at other sizes (for tuning an asset).
#include "AssetCatalog.h"
#include "NetgenReference.h"
#include "StepFiles.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printHeader()
{
    std::printf("%-22s %-15s %7s %5s %9s %8s %8s %9s %9s %9s %9s\n", "scenario", "file", "maxh", "minh",
                "seconds", "nodes", "segments", "surface", "volume", "elements", "expected");
}

bool runCase(const MeshingCase& c, const std::string& folder)
{
    TopoDS_Shape shape = readStepFile(folder + "/" + c.fileName);
    if (shape.IsNull()) {
        std::cerr << c.fileName << ": could not be read from " << folder << std::endl;
        return false;
    }
    NetgenReferenceResult r = meshWithNetgen(shape, c.maxh, c.minh);
    std::string expected =
        c.expectedNodes > 0 ? std::to_string(c.expectedNodes) + "/" + std::to_string(c.expectedElements) : "-";
    std::printf("%-22s %-15s %7g %5g %9.2f %8d %8d %9d %9d %9d %9s%s\n", c.scenario.c_str(),
                c.fileName.c_str(), c.maxh, c.minh, r.seconds, r.points, r.segments, r.surfaceElements,
                r.volumeElements, r.elements(), expected.c_str(), r.status == 0 ? "" : "  FAILED");
    std::fflush(stdout);
    return r.status == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    silenceOcctMessages();
    silenceNetgenMessages();
    const std::string folder = argc > 1 ? argv[1] : TAVIN_STEP_ASSET_FOLDER;
    std::vector<MeshingCase> cases = scenarioMeshingCases();
    if (argc == 5) {
        cases = {{"custom", argv[2], std::atof(argv[3]), std::atof(argv[4]), 0, 0}};
    } else if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [asset folder [file maxh minh]]" << std::endl;
        return 2;
    }

    printHeader();
    bool allMeshed = true;
    for (const MeshingCase& c : cases) {
        try {
            allMeshed = runCase(c, folder) && allMeshed;
        } catch (const std::exception& error) {
            std::cerr << c.fileName << ": " << error.what() << std::endl;
            allMeshed = false;
        }
    }
    return allMeshed ? 0 : 1;
}
