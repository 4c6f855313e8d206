// Time spent in isSameShape while the edges of a 200-face STEP part are
// registered the way the mesh generator's registry does it: every edge visit
// is compared with every edge accepted so far. Runs the registration without
// and with the shape measure cache and prints both.
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/ShapeMeasureCache.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/ShapeFixtures.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Run
{
    std::vector<bool> accepted;
    double secondsInIsSameShape = 0.0;
    long comparisons = 0;
};

// Each run starts from a freshly read part so that neither sees the other's
// triangulations.
Run registerEdges(const std::string& stepFile, bool cached)
{
    TopoDS_Shape part = readStepFile(stepFile);
    ShapeMeasureCache::shared().clear();
    bool previous = ShapeMeasureCache::shared().setEnabled(cached);
    Run run;
    auto timedIsSame = [&run](const TopoDS_Shape& a, const TopoDS_Shape& b) {
        Clock::time_point start = Clock::now();
        bool same = isSameShape(a, b);
        run.secondsInIsSameShape += std::chrono::duration<double>(Clock::now() - start).count();
        ++run.comparisons;
        return same;
    };
    run.accepted = fixtures::registerEdgeVisits(part, timedIsSame, haveSameMainType);
    ShapeMeasureCache::shared().setEnabled(previous);
    return run;
}

void print(const char* label, const Run& run)
{
    long accepted = 0;
    for (bool a : run.accepted)
        accepted += a ? 1 : 0;
    std::printf("%-9s visits %zu, accepted %ld, isSameShape calls %ld, time in isSameShape %.3f s (%.2f us/call)\n",
                label, run.accepted.size(), accepted, run.comparisons, run.secondsInIsSameShape,
                1e6 * run.secondsInIsSameShape / std::max(1L, run.comparisons));
}

} // namespace

int main()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("tavin-benchmark-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string stepFile = (folder / "boss_plate.step").string();

    TopoDS_Shape part = fixtures::bossPlate(97);
    writeStepFile(part, stepFile);
    std::printf("part: %d faces, %d distinct edges\n", fixtures::countSubShapes(readStepFile(stepFile), TopAbs_FACE),
                fixtures::countDistinctSubShapes(readStepFile(stepFile), TopAbs_EDGE));

    Run uncached = registerEdges(stepFile, false);
    print("uncached", uncached);
    Run cached = registerEdges(stepFile, true);
    print("cached", cached);
    std::printf("speed-up %.1fx, results %s\n", uncached.secondsInIsSameShape / cached.secondsInIsSameShape,
                uncached.accepted == cached.accepted ? "identical" : "DIFFERENT");

    std::filesystem::remove_all(folder);
    return uncached.accepted == cached.accepted ? 0 : 1;
}
