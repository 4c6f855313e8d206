// The scenarios' count check and their refusal of a missing input file.
#include "MeshFixtures.h"

#include "ScenarioMeshing.h"
#include "ScenarioSupport.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/model/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A mesh of n nodes and e line elements.
std::shared_ptr<Mesh> meshWithCounts(int nodes, int elements)
{
    // All nodes lie on the x axis and every element joins ids 1 and 2, because only the counts
    // matter to checkMeshCounts.
    auto mesh = std::make_shared<Mesh>();
    auto edge = fixtures::edgeEntity("Edge_1", 1);
    mesh->addEntity(edge);
    for (int i = 0; i < nodes; ++i)
        fixtures::addNode(*mesh, i, 0, 0);
    for (int i = 0; i < elements; ++i)
        fixtures::addElement(*mesh, LINE, {1, 2}, edge);
    return mesh;
}

TEST(ScenarioCountCheck, EitherCountWithinTenPercentOfTheMeshsOwnPasses)
{
    const struct
    {
        int nodes, elements, expectedNodes, expectedElements;
        bool passes;
    } cases[] = {
        {100, 100, 100, 100, true},
        {100, 100, 109, 1000, true},  // nodes 9 % off, elements far off
        {100, 100, 1000, 91, true},   // elements 9 % off, nodes far off
        {100, 100, 110, 110, false},  // 10 % of the mesh's own count is out
        {100, 100, 50, 150, false},
        {0, 0, 0, 0, false},          // an empty mesh never passes
    };
    // A case passes when either count differs from its expectation by less than 10 % of the mesh's
    // own count. Against 100, a count of 109 differs by 9 and passes, while 110 differs by 10 and
    // fails. An empty mesh fails even against zero expected counts.
    for (const auto& c : cases)
        EXPECT_EQ(checkMeshCounts(meshWithCounts(c.nodes, c.elements), c.expectedNodes, c.expectedElements),
                  c.passes)
            << c.nodes << " / " << c.elements << " against " << c.expectedNodes << " / " << c.expectedElements;
}

TEST(ScenarioCountCheck, AStepScenarioWithoutItsInputFileIsRefusedByTheGenerator)
{
    ScopedTempFolder temp;
    TemporaryFolder empty;
    // The STEP scenario is looked up by name, so the test does not depend on its place in the
    // list.
    const auto scenarios = meshingScenarios();
    const auto step = std::find_if(scenarios.begin(), scenarios.end(),
                                   [](const MeshingScenario& s) { return s.name == "testMeshingStep"; });
    ASSERT_NE(step, scenarios.end());
    testing::internal::CaptureStdout();
    // The empty folder lacks the scenario's input file, so the generator cannot tell the shape's
    // type; tavinErrorOf returns the exception's message.
    const std::string error = tavinErrorOf([&] { runMeshingScenario(*step, empty.str()); });
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "Cannot initialize Mesh Generator, cannot determine type of shape");
    // The header line is printed before meshing starts, and FINISHED never follows a failure.
    EXPECT_EQ(printed.rfind("testMeshingStep()\n", 0), 0u) << printed;
    EXPECT_EQ(printed.find("FINISHED"), std::string::npos);
}

TEST(ScenarioCountCheck, TheRunListHasTheElevenScenariosInOrder)
{
    std::vector<std::string> names;
    for (const auto& scenario : meshingScenarios())
        names.push_back(scenario.name);
    // The order is part of the contract: the STEP and boundary-layer scenarios come last.
    EXPECT_EQ(names, (std::vector<std::string>{"testMeshingEdges", "testMeshingWire", "testMeshingFace",
                                               "testMeshingFaces", "testMeshingSphereFaces", "testMeshingBox",
                                               "testMeshingCompound", "testMeshingStep", "testMeshingStep2",
                                               "testMeshingStep3", "test2DBoundaryLayers1"}));
}

} // namespace
