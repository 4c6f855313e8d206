// Writes a tetrahedral box of about one million tetrahedra (built in memory)
// as Gmsh text, Gmsh binary (both in the format 2.2 layout gmsh reads with
// its names), Elmer and OpenFOAM, reads both Gmsh files back, and has gmsh
// read and convert the same files; prints wall time, processor time and
// memory of every step.
//
// Our steps run in this process: the memory is the growth of the resident
// set above what the process held when the step began (a writer that copied
// the mesh would show the mesh's own size). gmsh runs as a child of
// /usr/bin/time, which reports gmsh's own peak resident set and times: a
// child forked from this process would carry this process's memory in its
// peak.
#include "MeshFixtures.h"
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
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

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures
{
    double wall = 1e30;
    double processor = 0;
    double memoryMiB = 0;
    bool failed = false;
};

// The fastest of a few runs, so that other load on the machine counts
// least; the memory is the largest of the runs.
constexpr int repetitions = 3;

void keepBest(Figures& best, const Figures& run)
{
    if (run.wall < best.wall) {
        best.wall = run.wall;
        best.processor = run.processor;
    }
    best.memoryMiB = std::max(best.memoryMiB, run.memoryMiB);
    best.failed = best.failed || run.failed;
}

Figures measure(const std::function<void()>& step)
{
    Figures best;
    for (int run = 0; run < repetitions; ++run) {
        // Hand memory freed by earlier steps back to the system, so that the
        // resident set counts only live data.
        malloc_trim(0);
        resetPeak();
        double before = statusMiB("VmRSS");
        double cpu = processorSeconds();
        auto start = Clock::now();
        step();
        Figures figures;
        figures.wall = std::chrono::duration<double>(Clock::now() - start).count();
        figures.processor = processorSeconds() - cpu;
        figures.memoryMiB = statusMiB("VmHWM") - before;
        keepBest(best, figures);
    }
    return best;
}

// gmsh with the arguments, under /usr/bin/time, its output discarded.
Figures measureGmsh(const std::vector<std::string>& arguments, const fs::path& report)
{
    Figures best;
    for (int run = 0; run < repetitions; ++run) {
        std::vector<std::string> command{"/usr/bin/time", "-f", "%e %U %S %M", "-o", report.string(), "gmsh"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = fork();
        if (child == 0) {
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Figures figures;
        figures.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        double user = 0, system = 0, kib = 0;
        std::ifstream in(report);
        in >> figures.wall >> user >> system >> kib;
        figures.processor = user + system;
        figures.memoryMiB = kib / 1024.0;
        if (!in)
            figures.failed = true;
        keepBest(best, figures);
    }
    return best;
}

void print(const std::string& step, const Figures& figures, const char* memoryLabel)
{
    std::printf("%-40s %8.2f %8.2f   %-11s %8.1f%s\n", step.c_str(), figures.wall, figures.processor, memoryLabel,
                figures.memoryMiB, figures.failed ? "   (failed)" : "");
    std::fflush(stdout);
}

void printOurs(const std::string& step, const Figures& figures)
{
    print(step, figures, "peak growth");
}

void printGmsh(const std::string& step, const Figures& figures)
{
    print("gmsh: " + step, figures, "peak rss");
}

} // namespace

int main(int argc, char** argv)
{
    int cubes = argc > 1 ? std::atoi(argv[1]) : 56; // 6 * 56^3 = 1,053,696 tetrahedra
    fs::path folder = fs::temp_directory_path() / ("tavin-mesh-benchmark-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::uint8_t forGmsh = Gmsh_IO::QuotedNamesFlag;
    const std::uint8_t binaryForGmsh = Gmsh_IO::BinaryFlag | Gmsh_IO::QuotedNamesFlag;

    std::shared_ptr<Mesh> mesh;
    Figures build = measure([&] { mesh = fixtures::tetrahedralBox(cubes); });
    auto stats = mesh->getStatistics().total;
    std::printf("box of %d^3 cubes: %llu nodes, %d tetrahedra, %d triangles (best of %d runs)\n\n", cubes,
                static_cast<unsigned long long>(mesh->getNodeCount()), stats.countByType[TETRA],
                stats.countByType[TRI], repetitions);
    std::printf("%-40s %8s %8s   %s\n", "step", "wall s", "cpu s", "memory MiB");
    print("build mesh in memory", build, "mesh size");

    std::string text = (folder / "box.msh").string();
    std::string binary = (folder / "box-binary.msh").string();
    printOurs("write Gmsh text", measure([&] { mesh->exportMesh(text, "GMSH", forGmsh); }));
    printOurs("write Gmsh binary", measure([&] { mesh->exportMesh(binary, "GMSH", binaryForGmsh); }));
    printOurs("write Elmer", measure([&] { mesh->exportMesh(folder.string(), "ELMER", 0); }));
    printOurs("write OpenFOAM", measure([&] { mesh->exportMesh(folder.string(), "OF", 0); }));

    for (const auto& [label, file] : {std::pair{"read Gmsh text", text}, std::pair{"read Gmsh binary", binary}}) {
        std::shared_ptr<Mesh> copy;
        printOurs(label, measure([&, file = file] {
                      copy.reset();
                      copy = std::make_shared<Mesh>();
                      copy->importMesh(file, "GMSH", 0);
                  }));
        if (copy->getNodeCount() != mesh->getNodeCount() || copy->getElementCount() != mesh->getElementCount())
            std::printf("  read back %llu nodes, %llu elements: not the mesh written\n",
                        static_cast<unsigned long long>(copy->getNodeCount()),
                        static_cast<unsigned long long>(copy->getElementCount()));
    }
    mesh.reset();

    // gmsh on the same files: reading alone, then reading and writing the
    // same variant; the write is roughly the difference.
    fs::path report = folder / "time.txt";
    std::string gmshText = (folder / "gmsh.msh").string();
    std::string gmshBinary = (folder / "gmsh-binary.msh").string();
    Figures readText = measureGmsh({text, "-parse_and_exit"}, report);
    Figures convertText = measureGmsh({text, "-0", "-o", gmshText, "-format", "msh22"}, report);
    Figures readBinary = measureGmsh({binary, "-parse_and_exit"}, report);
    Figures convertBinary = measureGmsh({binary, "-0", "-o", gmshBinary, "-format", "msh22", "-bin"}, report);
    printGmsh("read Gmsh text", readText);
    printGmsh("read and write Gmsh text", convertText);
    printGmsh("read Gmsh binary", readBinary);
    printGmsh("read and write Gmsh binary", convertBinary);
    std::printf("%-40s %8.2f %8.2f\n", "gmsh: write Gmsh text (difference)", convertText.wall - readText.wall,
                convertText.processor - readText.processor);
    std::printf("%-40s %8.2f %8.2f\n", "gmsh: write Gmsh binary (difference)", convertBinary.wall - readBinary.wall,
                convertBinary.processor - readBinary.processor);

    fs::remove_all(folder);
    return 0;
}
