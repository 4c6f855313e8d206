// Writes a tetrahedral box of about one million tetrahedra (built in memory)
// as Gmsh text, Gmsh binary, Elmer and OpenFOAM, reads the Gmsh text back,
// and has gmsh read and rewrite the same file; prints seconds and peak memory
// of every step. The peak of a step is the growth of the resident set above
// what the process held when the step began, so a writer that copied the
// mesh would show the mesh's own size here.
#include "MeshFixtures.h"
#include "mesh/model/Mesh.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream in(line.substr(field.size() + 1));
            double kib = 0;
            in >> kib;
            return kib / 1024.0;
        }
    }
    return 0.0;
}

// Lets the next peak be measured from the present resident set.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Figures
{
    double seconds;
    double peakGrowthMiB;
};

// The fastest of a few runs, so that other load on the machine counts
// least; the peak is that of the first run.
constexpr int repetitions = 3;

Figures measureOnce(const std::function<void()>& step)
{
    // Hand memory freed by earlier steps back to the system, so that the
    // resident set counts only live data and a step cannot hide its own
    // allocations in memory an earlier step left behind.
    malloc_trim(0);
    resetPeak();
    double before = statusMiB("VmRSS");
    auto start = Clock::now();
    step();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {seconds, statusMiB("VmHWM") - before};
}

Figures measure(const std::function<void()>& step)
{
    Figures best = measureOnce(step);
    for (int run = 1; run < repetitions; ++run)
        best.seconds = std::min(best.seconds, measureOnce(step).seconds);
    return best;
}

// Runs gmsh with the arguments and returns the wall time it reports for its
// own work ("From start: Wall <s>", so process start-up is left out), the
// fastest of a few runs, and its peak resident set.
Figures measureGmsh(const std::string& arguments, const fs::path& log)
{
    Figures best{1e30, 0.0};
    for (int run = 0; run < repetitions; ++run) {
        pid_t child = fork();
        if (child == 0) {
            std::string command = "gmsh " + arguments + " > '" + log.string() + "' 2>&1";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::cerr << "failed: gmsh " << arguments << "\n";
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = text.find("From start: Wall ");
        double seconds = at == std::string::npos ? 1e30 : std::stod(text.substr(at + 17));
        best.seconds = std::min(best.seconds, seconds);
        best.peakGrowthMiB = std::max(best.peakGrowthMiB, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    return best;
}

void print(const std::string& step, const Figures& figures, const char* memoryLabel = "peak growth")
{
    std::printf("%-34s %8.2f s   %s %8.1f MiB\n", step.c_str(), figures.seconds, memoryLabel, figures.peakGrowthMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int cubes = argc > 1 ? std::atoi(argv[1]) : 56; // 6 * 56^3 = 1,053,696 tetrahedra
    fs::path folder = fs::temp_directory_path() / ("tavin-mesh-benchmark-" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::shared_ptr<Mesh> mesh;
    Figures build = measure([&] { mesh = fixtures::tetrahedralBox(cubes); });
    auto stats = mesh->getStatistics().total;
    std::printf("box of %d^3 cubes: %llu nodes, %d tetrahedra, %d triangles\n", cubes,
                static_cast<unsigned long long>(mesh->getNodeCount()), stats.countByType[TETRA],
                stats.countByType[TRI]);
    print("build mesh in memory", build, "mesh size  ");

    std::string text = (folder / "box.msh").string();
    print("write Gmsh text", measure([&] { mesh->exportMesh(text, "GMSH", 0); }));
    print("write Gmsh binary", measure([&] { mesh->exportMesh((folder / "box-binary.msh").string(), "GMSH", 1); }));
    print("write Elmer", measure([&] { mesh->exportMesh(folder.string(), "ELMER", 0); }));
    print("write OpenFOAM", measure([&] { mesh->exportMesh(folder.string(), "OF", 0); }));

    std::shared_ptr<Mesh> copy;
    print("read Gmsh text", measure([&] {
              copy = std::make_shared<Mesh>();
              copy->importMesh(text, "GMSH", 0);
          }));
    std::printf("read back: %llu nodes, %llu elements\n", static_cast<unsigned long long>(copy->getNodeCount()),
                static_cast<unsigned long long>(copy->getElementCount()));
    copy.reset();
    mesh.reset();

    // gmsh on the same file: reading alone, then reading and writing; the
    // write is the difference.
    fs::path log = folder / "gmsh.log";
    Figures gmshRead = measureGmsh("'" + text + "' -parse_and_exit", log);
    Figures gmshBoth = measureGmsh("'" + text + "' -0 -o '" + (folder / "gmsh.msh").string() + "' -format msh22", log);
    print("gmsh: read", gmshRead, "peak rss   ");
    print("gmsh: read and write", gmshBoth, "peak rss   ");
    std::printf("gmsh: write (difference)           %8.2f s\n", gmshBoth.seconds - gmshRead.seconds);

    fs::remove_all(folder);
    return 0;
}
