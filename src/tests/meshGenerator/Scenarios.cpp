#include "Scenarios.h"

#include "ScenarioMeshing.h"

std::string testRoot()
{
    return TAVIN_TEST_ROOT;
}

std::vector<Scenario> runList()
{
    return {
        {"testMeshingEdges", testMeshingEdges},
        {"testMeshingWire", testMeshingWire},
        {"testMeshingFace", testMeshingFace},
        {"testMeshingFaces", testMeshingFaces},
        {"testMeshingSphereFaces", testMeshingSphereFaces},
        {"testMeshingBox", testMeshingBox},
        {"testMeshingCompound", testMeshingCompound},
        {"testMeshingStep", testMeshingStep},
        {"testMeshingStep2", testMeshingStep2},
        {"testMeshingStep3", testMeshingStep3},
        {"test2DBoundaryLayers1", test2DBoundaryLayers1},
    };
}
