// Our meshing pipeline against Netgen's own complete OCC pipeline
// (OCCGenerateMesh) on the STEP assets of the meshing scenarios: the same
// file, the same parameter record (maxh and minh of the scenario, the rest
// as our pipeline hands it to Netgen), in the same process. Prints both wall
// times (best of the repetitions, STEP reading included on both sides),
// their ratio and the node and element counts. The processor time of each
// side (both run on one thread) is printed too: on a busy machine its ratio
// is the steadier figure.
//
//   benchmark_mesh_generator [repetitions (default 2)] [asset folder]
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "ScenarioMeshing.h"
#include "ScenarioShapes.h"

#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"
#include "topology/MeshParameters.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures
{
    double seconds = std::numeric_limits<double>::max();
    double cpuSeconds = std::numeric_limits<double>::max();
    long nodes = 0;
    long elements = 0;
};

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Wall and processor seconds of the run, into the figures.
template <class Run>
void timed(Figures& figures, Run run)
{
    const Clock::time_point start = Clock::now();
    const double cpuStart = processorSeconds();
    run();
    figures.cpuSeconds = processorSeconds() - cpuStart;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

Figures runOurs(const MeshingScenario& scenario, const std::string& folder)
{
    Figures figures;
    std::shared_ptr<Mesh> mesh;
    timed(figures, [&] { mesh = scenario.mesh(folder); });
    figures.nodes = static_cast<long>(mesh->getNodeCount());
    figures.elements = static_cast<long>(mesh->getElementCount());
    return figures;
}

// Netgen keeps segments once per face that an edge bounds; our meshes hold
// one line element per edge segment. Counted our way.
long uniqueSegments(const netgen::Mesh& mesh)
{
    std::set<std::pair<int, int>> segments;
    for (int i = 1; i <= static_cast<int>(mesh.GetNSeg()); ++i) {
        const netgen::Segment& s = mesh.LineSegment(i);
        segments.emplace(std::min<int>(s[0], s[1]), std::max<int>(s[0], s[1]));
    }
    return static_cast<long>(segments.size());
}

Figures runNetgen(const MeshingScenario& scenario, const std::string& folder)
{
    MeshParameters record;
    record.setMaxH(scenario.maxh);
    record.setMinH(scenario.minh);
    Figures figures;
    netgen::OCCGeometry geometry;
    auto mesh = std::make_shared<netgen::Mesh>();
    timed(figures, [&] {
        geometry.shape = readScenarioStep(folder + "/" + scenario.inputFile);
        geometry.BuildFMap();
        geometry.CalcBoundingBox();
        // The packaged OCCGenerateMesh takes sizes and edge and surface
        // meshing parameters from the process-wide record, the volume
        // meshing ones from the record passed in: both get ours.
        NetgenMesh().applyParameters(record);
        netgen::MeshingParameters parameters = netgen::mparam;
        // The geometry lives on this stack frame and outlives the mesh.
        mesh->SetGeometry(std::shared_ptr<netgen::NetgenGeometry>(&geometry, [](netgen::NetgenGeometry*) {}));
        if (netgen::OCCGenerateMesh(geometry, mesh, parameters) != 0)
            throw std::runtime_error("OCCGenerateMesh failed on " + scenario.inputFile);
    });
    figures.nodes = static_cast<long>(mesh->GetNP());
    figures.elements = uniqueSegments(*mesh) + static_cast<long>(mesh->GetNSE() + mesh->GetNE());
    return figures;
}

void keepBest(Figures& best, const Figures& run)
{
    if (run.seconds < best.seconds) {
        const double cpuSeconds = std::min(best.cpuSeconds, run.cpuSeconds);
        best = run;
        best.cpuSeconds = cpuSeconds;
    } else {
        best.cpuSeconds = std::min(best.cpuSeconds, run.cpuSeconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const std::string folder = argc > 2 ? argv[2] : TAVIN_STEP_ASSET_FOLDER;
    netgen::printmessage_importance = 0;
    // Netgen's log goes to a file below TEMP, or to standard output when
    // there is none; keep the figures readable either way.
    openMeshingLog();

    std::printf("%-18s %-15s %5s %5s | %8s %8s %8s %8s | %8s %8s %8s %8s | %6s %9s\n", "scenario", "file", "maxh",
                "minh", "ours s", "cpu s", "nodes", "elements", "netgen s", "cpu s", "nodes", "elements", "ratio",
                "cpu ratio");
    bool allWithin = true;
    for (const MeshingScenario& scenario : meshingScenarios()) {
        if (scenario.inputFile.empty())
            continue;
        Figures ours, theirs;
        try {
            for (int i = 0; i < repetitions; ++i) {
                keepBest(ours, runOurs(scenario, folder));
                keepBest(theirs, runNetgen(scenario, folder));
            }
        } catch (const std::exception& error) {
            std::cerr << scenario.name << ": " << error.what() << std::endl;
            allWithin = false;
            continue;
        }
        const double ratio = ours.seconds / theirs.seconds;
        allWithin = allWithin && ratio <= 1.3;
        const double cpuRatio = ours.cpuSeconds / theirs.cpuSeconds;
        std::printf("%-18s %-15s %5g %5g | %8.2f %8.2f %8ld %8ld | %8.2f %8.2f %8ld %8ld | %6.2f %9.2f%s\n",
                    scenario.name.c_str(), scenario.inputFile.c_str(), scenario.maxh, scenario.minh, ours.seconds,
                    ours.cpuSeconds, ours.nodes, ours.elements, theirs.seconds, theirs.cpuSeconds, theirs.nodes,
                    theirs.elements, ratio, cpuRatio, ratio <= 1.3 ? "" : "  > 1.3");
        std::fflush(stdout);
    }
    return allWithin ? 0 : 1;
}
