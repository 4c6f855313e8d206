// Our pipeline with one job and with two against Netgen's own complete OCC
// pipeline (OCCGenerateMesh), side by side on the same file and sizes: a
// one-solid part and models of several solids (two touching boxes, the
// inductor asset, a STEP assembly of the real-CAD corpus when it was
// fetched; read as tavin-mesh reads it, parts glued). Every run happens in its own child process, so that its peak
// memory is its own; wall time is taken around the child, processor time
// from the children's usage (workers included: the child reaps them).
//
// Memory: "peak" is the run's process at its peak plus, for each worker, its
// own peak less what it shared with its parent when it was forked (pages
// still shared later are counted again: an upper estimate); "workers" is the
// largest single worker's peak. "MiB/Mtet" divides what the peak adds to the
// process as it was before the run (libraries loaded) by the tetrahedra:
// the per-element cost of the whole run, mesh model included.
//
//   benchmark_parallel_meshing [size factor (default 1)] [assembly.stp]
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include "ScenarioShapes.h"

#include "app/InputFiles.h"
#include "app/InputLoading.h"

#include "mesh/generator/MeshGenerator.h"
#include "mesh/generator/ShapeRegistration.h"
#include "mesh/model/Element.h"
#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Model
{
    std::string name;
    std::function<TopoDS_Shape()> shape;
    double maxh = 0, minh = 0;
};

// What a run's child sends back.
struct ChildFigures
{
    bool ok = false;
    long nodes = 0;
    long tetrahedra = 0;
    long ownPeakKiB = 0;
    // Resident before the run: libraries and the process's own state.
    long startKiB = 0;
    long workersUniqueKiB = 0;
    long largestWorkerKiB = 0;
    int workers = 0;
    char error[200] = {};
};

struct RunFigures
{
    ChildFigures child;
    double wallSeconds = 0;
    double processorSeconds = 0;
};

long ownPeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKiB()
{
    long size = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double processorSecondsOfChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

ChildFigures runOurs(const Model& model, int jobs)
{
    const TopoDS_Shape shape = model.shape();
    MeshGenerator generator(shape);
    registerNamedSubShapes(generator, shape);
    auto parameters = std::make_shared<MeshParameters>();
    parameters->setMaxH(model.maxh);
    parameters->setMinH(model.minh);
    generator.setDefaultParameters(parameters);
    generator.setJobs(jobs);
    const auto mesh = generator.generate();
    ChildFigures figures;
    figures.nodes = long(mesh->getNodeCount());
    for (const auto& element : mesh->elementList())
        figures.tetrahedra += element->getDimension() == 3;
    const WorkerUsage& usage = generator.getWorkerUsage();
    figures.workers = usage.workers;
    figures.workersUniqueKiB = std::max(0L, usage.peakKilobytesSum - usage.sharedAtForkKilobytesSum);
    figures.largestWorkerKiB = usage.peakKilobytesMax;
    return figures;
}

ChildFigures runNetgen(const Model& model)
{
    MeshParameters record;
    record.setMaxH(model.maxh);
    record.setMinH(model.minh);
    netgen::OCCGeometry geometry;
    geometry.shape = model.shape();
    geometry.BuildFMap();
    geometry.CalcBoundingBox();
    // The packaged OCCGenerateMesh takes sizes and edge and surface meshing
    // parameters from the process-wide record, the volume ones from the
    // record passed in: both get ours.
    NetgenMesh().applyParameters(record);
    netgen::MeshingParameters parameters = netgen::mparam;
    auto mesh = std::make_shared<netgen::Mesh>();
    mesh->SetGeometry(std::shared_ptr<netgen::NetgenGeometry>(&geometry, [](netgen::NetgenGeometry*) {}));
    if (netgen::OCCGenerateMesh(geometry, mesh, parameters) != 0)
        throw std::runtime_error("OCCGenerateMesh failed");
    ChildFigures figures;
    figures.nodes = long(mesh->GetNP());
    figures.tetrahedra = long(mesh->GetNE());
    mesh.reset();
    return figures;
}

// Runs body in a child process and collects its figures.
RunFigures inChild(const std::function<ChildFigures()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("no pipe");
    std::fflush(nullptr);
    const double processorBefore = processorSecondsOfChildren();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // What the meshers print would bury the table.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDOUT_FILENO);
        const long startKiB = residentKiB();
        ChildFigures figures;
        try {
            figures = body();
            figures.ok = true;
        } catch (const std::exception& error) {
            std::snprintf(figures.error, sizeof figures.error, "%s", error.what());
        }
        figures.ownPeakKiB = ownPeakKiB();
        figures.startKiB = startKiB;
        const ssize_t written = write(channel[1], &figures, sizeof figures);
        _exit(written == sizeof figures ? 0 : 1);
    }
    close(channel[1]);
    RunFigures run;
    const bool received = read(channel[0], &run.child, sizeof run.child) == sizeof run.child;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.processorSeconds = processorSecondsOfChildren() - processorBefore;
    if (!received)
        std::snprintf(run.child.error, sizeof run.child.error, "the run ended without figures (status %d)", status);
    return run;
}

double peakMiB(const ChildFigures& figures)
{
    return double(figures.ownPeakKiB + figures.workersUniqueKiB) / 1024.0;
}

void printRun(const char* side, const RunFigures& run, const RunFigures& netgen)
{
    if (!run.child.ok) {
        std::printf("  %-9s failed: %s\n", side, run.child.error);
        return;
    }
    const double peak = peakMiB(run.child);
    const double grown = peak - double(run.child.startKiB) / 1024.0;
    const double perMillion = run.child.tetrahedra > 0 ? grown / (double(run.child.tetrahedra) / 1e6) : 0;
    std::printf("  %-9s %8.2f %8.2f %6.2f %8ld %9ld %8.0f %8.0f %9.0f %7d\n", side, run.wallSeconds,
                run.processorSeconds, netgen.child.ok ? run.wallSeconds / netgen.wallSeconds : 0.0, run.child.nodes,
                run.child.tetrahedra, peak, run.child.largestWorkerKiB / 1024.0, perMillion, run.child.workers);
    std::fflush(stdout);
}

TopoDS_Shape twoTouchingBoxes(double edge)
{
    TopTools_ListOfShape boxes;
    boxes.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), edge, edge, edge).Shape());
    boxes.Append(BRepPrimAPI_MakeBox(gp_Pnt(edge, 0, 0), edge, edge, edge).Shape());
    return fuseShapes(boxes);
}

std::string assemblyFile(int argc, char** argv)
{
    if (argc > 2)
        return argv[2];
    for (const char* candidate : {"build-realcad/corpus/as1-tu-203.stp", "../build-realcad/corpus/as1-tu-203.stp",
                                  "/work/main/build-realcad/as1-tu-203.stp",
                                  "/work/main/build-realcad/corpus/as1-tu-203.stp"})
        if (std::filesystem::exists(candidate))
            return candidate;
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    const double factor = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 1.0;
    netgen::printmessage_importance = 0;
    openMeshingLog();

    const std::string assets = TAVIN_STEP_ASSET_FOLDER;
    std::vector<Model> models{
        {"one solid: workpiece1.stp", [assets] { return readScenarioStep(assets + "/workpiece1.stp"); }, 3.0 / factor,
         0.5 / factor},
        {"two touching boxes 100 mm", [] { return twoTouchingBoxes(100); }, 5.0 / factor, 1.0 / factor},
        {"inductor1.step (coil in air)", [assets] { return readScenarioStep(assets + "/inductor1.step"); },
         3.0 / factor, 0.5 / factor},
    };
    const std::string assembly = assemblyFile(argc, argv);
    if (!assembly.empty())
        models.push_back({"assembly " + std::filesystem::path(assembly).filename().string(),
                          [assembly] { return readCadInputs({assembly}, {inputKindOf(assembly)}); }, 10.0 / factor, 1.0 / factor});
    else
        std::printf("(no real-CAD assembly: benchmarks/realcad/realcad.sh fetches as1-tu-203.stp)\n");

    // What a mesh costs on the wire between processes (NetgenMeshBytes).
    std::printf("Netgen records: point %zu B, segment %zu B, triangle %zu B, tetrahedron %zu B\n",
                sizeof(netgen::MeshPoint), sizeof(netgen::Segment), sizeof(netgen::Element2d), sizeof(netgen::Element));
    std::printf("%-11s %8s %8s %6s %8s %9s %8s %8s %9s %7s\n", "run", "wall s", "cpu s", "/ng", "nodes", "tets",
                "peak MiB", "worker", "MiB/Mtet", "workers");
    for (const Model& model : models) {
        std::printf("%s (maxh %g, minh %g)\n", model.name.c_str(), model.maxh, model.minh);
        const RunFigures netgen = inChild([&] { return runNetgen(model); });
        const RunFigures one = inChild([&] { return runOurs(model, 1); });
        const RunFigures two = inChild([&] { return runOurs(model, 2); });
        printRun("netgen", netgen, netgen);
        printRun("1 job", one, netgen);
        printRun("2 jobs", two, netgen);
    }
    return 0;
}
