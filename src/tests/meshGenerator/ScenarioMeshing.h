#pragma once

#include "ScenarioSupport.h"

#include <vector>

// The eleven meshing scenarios of the run list, in run order.
std::vector<MeshingScenario> meshingScenarios();

// Each runs its scenario in the scratch folder below the test root and
// returns whether the mesh passed its count check.
bool testMeshingEdges();
bool testMeshingWire();
bool testMeshingFace();
bool testMeshingFaces();
bool testMeshingSphereFaces();
bool testMeshingBox();
bool testMeshingCompound();
bool testMeshingStep();
bool testMeshingStep2();
bool testMeshingStep3();
bool test2DBoundaryLayers1();
