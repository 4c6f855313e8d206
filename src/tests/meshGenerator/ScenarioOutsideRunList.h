#pragma once

#include <functional>
#include <string>
#include <vector>

class Mesh;

// The meshing scenarios the test program holds outside its run list: three
// with three-dimensional boundary layers, a further STEP part, refinement of
// a marked mesh read back from a file, and meshing after reading a file. They
// write their Gmsh files but judge nothing: every one returns false. Errors
// of the layers below pass through.
//
// testAdaptiveMeshing reads the file of testMeshingBox and testRemeshingFace
// that of testMeshingFace: run those first, in the same folder.

// A scenario run in a folder that holds the input files (and receives the
// output file).
struct FolderScenario
{
    std::string name;
    std::function<bool(const std::string& folder)> run;
};

// The six, in this order: test3DBoundaryLayers1, test3DBoundaryLayers2,
// test3DBoundaryLayers3, testAdaptiveMeshing, testRemeshingFace,
// testMeshingStep4.
std::vector<FolderScenario> scenariosOutsideRunList();

// setRefine(1) on every element whose centre lies beyond x = limit (strictly
// greater), setRefine(0) on every other.
void markElementsBeyondX(const Mesh& mesh, double limit);

// Each runs its scenario in the scratch folder below the test root.
bool test3DBoundaryLayers1();
bool test3DBoundaryLayers2();
bool test3DBoundaryLayers3();
bool testAdaptiveMeshing();
bool testRemeshingFace();
bool testMeshingStep4();
