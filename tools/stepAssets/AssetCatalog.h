#pragma once

#include <TopoDS_Shape.hxx>

#include <functional>
#include <string>
#include <vector>

// The STEP assets of the meshing scenarios: how each file is built, and at
// which sizes the scenarios mesh it.

struct StepAsset
{
    std::string fileName;
    std::string description;
    std::function<TopoDS_Shape()> build;
};

// Every asset, in the order the generator writes them.
std::vector<StepAsset> stepAssets();

struct MeshingCase
{
    std::string scenario;
    std::string fileName;
    double maxh;
    double minh;
    int expectedNodes;     // 0 where the scenario checks no counts
    int expectedElements;
};

// One case per scenario that reads a STEP asset, with that scenario's sizes
// and its expected counts.
std::vector<MeshingCase> scenarioMeshingCases();
