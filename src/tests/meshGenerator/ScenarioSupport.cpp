/*
 * Runs one table-driven meshing scenario from banner to count check. Also supplies the helpers the
 * scenario entries use: size records and STEP meshing.
 */
#include "ScenarioSupport.h"
#include "ScenarioShapes.h"

#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "topology/MeshParameters.h"

#include <cmath>
#include <iostream>

namespace {

bool withinTenPercent(std::uint64_t actual, int expected)
{
    // A zero count would divide by zero below, so an empty mesh fails. For example, actual 1000
    // against expected 920 gives 80/1000 = 0.08 and passes; against 1100 it gives exactly 0.1 and
    // fails.
    if (actual == 0)
        return false;
    const double count = static_cast<double>(actual);
    return std::fabs(count - expected) / count < 0.1;
}

} // namespace

ScenarioOutcome runMeshingScenario(const MeshingScenario& scenario, const std::string& folder)
{
    std::cout << scenario.name << "()" << std::endl;
    ScenarioOutcome outcome;
    outcome.mesh = scenario.mesh(folder);
    // The file is written before the check, so it exists even when the counts miss.
    outcome.mesh->exportMesh(folder + "/" + scenario.outputFile, "GMSH", 0);
    std::cout << scenario.name << "() FINISHED" << std::endl;
    outcome.countsMatch = checkMeshCounts(outcome.mesh, scenario.expectedNodes, scenario.expectedElements);
    return outcome;
}

bool checkMeshCounts(std::shared_ptr<Mesh> mesh, int expectedNodes, int expectedElements)
{
    // The element count is looked at only when the node count misses.
    return withinTenPercent(mesh->getNodeCount(), expectedNodes)
        || withinTenPercent(mesh->getElementCount(), expectedElements);
}

std::shared_ptr<MeshParameters> sizes(double maxh, double minh)
{
    auto parameters = std::make_shared<MeshParameters>();
    parameters->setMaxH(maxh);
    parameters->setMinH(minh);
    return parameters;
}

std::shared_ptr<Mesh> meshStepPart(const std::string& path, const std::shared_ptr<MeshParameters>& parameters)
{
    const TopoDS_Shape shape = readScenarioStep(path);
    MeshGenerator generator(shape);
    registerNamedSubShapes(generator, shape);
    generator.setDefaultParameters(parameters);
    return generator.generate();
}
