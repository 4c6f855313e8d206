#pragma once

#include "mesh/generator/ShapeRegistration.h"

#include <TopoDS_Shape.hxx>

#include <functional>
#include <memory>
#include <string>

class Mesh;
class MeshGenerator;
class MeshParameters;

// One meshing scenario: what it is called, what it writes and the counts it
// expects. mesh(folder) builds the shape (reading input files from folder),
// registers the entities, sets the parameters and generates.
struct MeshingScenario
{
    std::string name;
    std::string outputFile;
    int expectedNodes = 0;
    int expectedElements = 0;
    std::function<std::shared_ptr<Mesh>(const std::string& folder)> mesh;
    // STEP scenarios only: the file read from the folder and the sizes.
    std::string inputFile;
    double maxh = 0;
    double minh = 0;
};

struct ScenarioOutcome
{
    std::shared_ptr<Mesh> mesh;
    bool countsMatch = false;
};

// The common course: prints "<name>()", meshes, writes the mesh as Gmsh to
// folder + "/" + outputFile, prints "<name>() FINISHED" and checks the counts.
// Errors of the layers below pass through.
ScenarioOutcome runMeshingScenario(const MeshingScenario& scenario, const std::string& folder);

// True when the node count, or else the element count, lies within 10 % of
// the expectation, relative to the mesh's own count. A mesh without nodes
// (elements) fails that part of the check.
bool checkMeshCounts(std::shared_ptr<Mesh> mesh, int expectedNodes, int expectedElements);

// A parameter record with maxh and minh set, the rest at its defaults.
std::shared_ptr<MeshParameters> sizes(double maxh, double minh);

// The STEP part at path with its solids, edges and faces registered as
// "Solid_", "Edge_" and "Face_" (in that order), meshed with the record.
std::shared_ptr<Mesh> meshStepPart(const std::string& path, const std::shared_ptr<MeshParameters>& parameters);
