// Every meshing scenario of the test program, run once in a folder of its
// own: its counts, the Gmsh file it writes (read back by gmsh itself), and
// whether its mesh is right - conforming, filling its solids, covering its
// faces, every element on its entity.
#include "GmshCheck.h"
#include "MeshQualityChecks.h"

#include "ScenarioMeshing.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

// Test names and failure reports show the scenario by its name.
void PrintTo(const MeshingScenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

namespace {

// What a scenario's mesh must satisfy. Measures (areas within 1 %, volumes
// within 0.5 %) are checked where the sizes resolve the curvature: on the
// planar parts, the sphere, the box, the compound and the inductor. The
// workpieces carry holes and fillets only a few elements round, whose chords
// cut off a few per cent of their area at the scenario's sizes, in Netgen's
// own pipeline as in ours. The entity check samples every stride-th element
// of each kind on the large STEP parts.
struct Expectations
{
    int dimension;
    bool measures;
    int stride;
};

Expectations expectationsFor(const MeshingScenario& scenario)
{
    if (!scenario.inputFile.empty())
        return {3, scenario.name == "testMeshingStep3", 7};
    if (scenario.name == "testMeshingBox" || scenario.name == "testMeshingCompound")
        return {3, true, 1};
    if (scenario.name == "testMeshingEdges" || scenario.name == "testMeshingWire")
        return {1, true, 1};
    return {2, true, 1};
}

class MeshingScenarioRun : public ::testing::TestWithParam<MeshingScenario>
{
protected:
    // Input files come from a copy of the assets; logs and dumps stay in
    // the temporary folder.
    void SetUp() override
    {
        fs::create_directories(temp.folder().path() / "tavin");
        for (const auto& entry : fs::directory_iterator(fs::path(TAVIN_TEST_ROOT) / "meshGenerator/tests/assets"))
            fs::copy(entry.path(), scratch.path() / entry.path().filename());
    }

    ScopedTempFolder temp;
    TemporaryFolder scratch;
};

TEST_P(MeshingScenarioRun, CountsFileAndMeshAreRight)
{
    const MeshingScenario& scenario = GetParam();
    const ScenarioOutcome outcome = runMeshingScenario(scenario, scratch.str());
    const Mesh& mesh = *outcome.mesh;
    EXPECT_TRUE(outcome.countsMatch) << scenario.name << " meshed " << mesh.getNodeCount() << " nodes and "
                                     << mesh.getElementCount() << " elements, expected " << scenario.expectedNodes
                                     << " and " << scenario.expectedElements;

    const GmshCheckReport gmsh = runGmshCheck((scratch.path() / scenario.outputFile).string());
    EXPECT_EQ(gmsh.nodes, static_cast<long>(mesh.getNodeCount()));
    EXPECT_EQ(gmsh.elements, static_cast<long>(mesh.getElementCount()));
    EXPECT_EQ(gmsh.complaintCount, 0) << gmsh.firstComplaints;

    const Expectations expected = expectationsFor(scenario);
    EXPECT_EQ(mesh.getDimension(), expected.dimension);
    quality::expectElementsOnTheirEntities(mesh, expected.stride);
    if (expected.dimension >= 2 && expected.measures)
        quality::expectFaceAreas(mesh, 0.01);
    // The planar profile face, with and without boundary layers.
    if (scenario.name == "testMeshingFace" || scenario.name == "test2DBoundaryLayers1")
        quality::expectNoInvertedSurfaceElements(mesh, "Face_1");
    if (expected.dimension == 3) {
        quality::expectConforming(mesh);
        quality::expectPositiveTetrahedra(mesh);
        if (expected.measures)
            quality::expectSolidVolumes(mesh, 0.005);
    }
}

std::string scenarioName(const ::testing::TestParamInfo<MeshingScenario>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(RunList, MeshingScenarioRun, ::testing::ValuesIn(meshingScenarios()), scenarioName);

} // namespace
