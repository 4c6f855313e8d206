/*
 * Builds the six scenarios kept outside the run list as FolderScenario records. Each record is a
 * name plus a function of the folder that holds the inputs and receives the Gmsh output. The three
 * STEP scenarios share stepScenario: it reads a part, meshes it with a parameter record made at
 * run time and writes the file. The other three build or read their shapes in code. Each test*
 * wrapper builds a fresh record and runs it in the scratch folder below the test root, which is
 * the folder Scenarios.cpp binds its selections to.
 */
#include "ScenarioOutsideRunList.h"

#include "ScenarioShapes.h"
#include "ScenarioSupport.h"
#include "Scenarios.h"

#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "topology/MeshParameters.h"
#include "topology/TopoEntity.h"

#include <iostream>
#include <memory>

namespace {

// Name prefixes handed to registerSubShapes; the sphere of the adaptive scenario names its faces
// with the FaceXX_ prefix rather than Face_.
const EntityNaming edgeNames{"Edge_"};
const EntityNaming faceNames{"Face_"};
const EntityNaming faceXXNames{"FaceXX_"};

std::string pathIn(const std::string& folder, const std::string& file)
{
    // For example, pathIn("/root/current", "a.msh") gives "/root/current/a.msh".
    return folder + "/" + file;
}

std::shared_ptr<MeshParameters> layeredSizes(double maxh, double minh, double limit, double depth)
{
    // The record of sizes(maxh, minh) with boundary layers switched on: limit and depth go in as
    // the first two arguments of computeBoundaryLayers, and the third is fixed at 0.
    auto parameters = sizes(maxh, minh);
    parameters->computeBoundaryLayers(limit, depth, 0);
    return parameters;
}

// The common course without the count check: banner, meshing, the Gmsh file,
// and the FINISHED line where the scenario prints one.
bool meshAndWrite(const std::string& name, const std::string& outputFile, bool printFinished,
                  const std::string& folder, const std::function<std::shared_ptr<Mesh>()>& meshing)
{
    // The banner comes before meshing, so an exception that passes through shows which scenario
    // raised it. The result is false whatever the mesh is like, because nothing is checked.
    std::cout << name << "()" << std::endl;
    meshing()->exportMesh(pathIn(folder, outputFile), "GMSH", 0);
    if (printFinished)
        std::cout << name << "() FINISHED" << std::endl;
    return false;
}

FolderScenario stepScenario(const char* name, const char* input, const char* output,
                            std::function<std::shared_ptr<MeshParameters>()> parameters)
{
    // The outer lambda copies name, input, output and the parameter factory, so the record
    // outlives this call. The inner lambda may capture by reference because meshAndWrite calls it
    // before returning. parameters() is called on each run, so every run meshes with a fresh
    // record.
    return {name, [=](const std::string& folder) {
                return meshAndWrite(name, output, true, folder,
                                    [&] { return meshStepPart(pathIn(folder, input), parameters()); });
            }};
}

bool boxWithLayers(const std::string& folder)
{
    return meshAndWrite("test3DBoundaryLayers1", "testmesh_3dblayers1.msh", false, folder, [] {
        // A 1 x 1 x 0.05 plate standing on z = 0, registered as one entity with its edges and
        // faces named. It is meshed with sizes 0.1 and 0.04 and boundary layers (0.5, 10).
        const TopoDS_Shape box = makeTestBox(1, 1, 0.05);
        MeshGenerator generator(box);
        generator.addEntity(std::make_shared<TopoEntity>(box, "someBox", 0));
        registerSubShapes(generator, box, TopAbs_EDGE, edgeNames);
        registerSubShapes(generator, box, TopAbs_FACE, faceNames);
        generator.setDefaultParameters(layeredSizes(0.1, 0.04, 0.5, 10));
        return generator.generate();
    });
}

bool adaptiveMeshing(const std::string& folder)
{
    std::cout << "testAdaptiveMeshing()" << std::endl;
    auto imported = std::make_shared<Mesh>();
    // The mesh that gets refined comes from this file, not from the sphere. The generator is built
    // on the sphere only for its entities, and is handed the imported mesh through setMesh before
    // refine.
    imported->importMesh(pathIn(folder, "testmesh_box.msh"), "GMSH", 0);
    std::cout << "adaptive 1 " << std::endl;
    const TopoDS_Shape sphere = makeTestSphere();
    MeshGenerator generator(sphere);
    std::cout << "adaptive 2 " << std::endl;
    generator.addEntity(std::make_shared<TopoEntity>(sphere, "someBox", 0));
    std::cout << "adaptive 3 " << std::endl;
    registerSubShapes(generator, sphere, TopAbs_EDGE, edgeNames);
    registerSubShapes(generator, sphere, TopAbs_FACE, faceXXNames);
    // The marks must be set before setMesh and refine, so that refine sees which elements to
    // refine.
    markElementsBeyondX(*imported, 10);
    generator.setMesh(imported);
    generator.refine()->exportMesh(pathIn(folder, "testmesh_adaptive.msh"), "GMSH", 0);
    return false;
}

bool remeshingFace(const std::string& folder)
{
    std::cout << "testRemeshingFace()" << std::endl;
    // Read only to show that the file of testMeshingFace reads back.
    Mesh().importMesh(pathIn(folder, "testmesh_face.msh"), "GMSH", 0);
    std::cout << " genmesh in procmesh" << std::endl;
    // The slotted profile is meshed from scratch; nothing of the mesh read above reaches the
    // generator.
    const TopoDS_Shape face = makeTestProfile();
    MeshGenerator generator(face);
    std::cout << " genmesh in  g" << std::endl;
    generator.addEntity(std::make_shared<TopoEntity>(face, "Face_1", 0));
    registerSubShapes(generator, face, TopAbs_EDGE, edgeNames);
    std::cout << " genmesh in tesrremesh" << std::endl;
    generator.generate()->exportMesh(pathIn(folder, "testmesh_remeshface.msh"), "GMSH", 0);
    std::cout << "testRemeshingFace() FINISHED" << std::endl;
    return false;
}

FolderScenario layers2Scenario()
{
    return stepScenario("test3DBoundaryLayers2", "workpiece1.stp", "testmesh_3dblayers2.msh",
                        [] { return layeredSizes(2, 0.5, 1, 12); });
}

FolderScenario layers3Scenario()
{
    return stepScenario("test3DBoundaryLayers3", "inductor3.step", "testmesh_3dblayers3.msh",
                        [] { return layeredSizes(1500, 500, 30, 200); });
}

FolderScenario step4Scenario()
{
    return stepScenario("testMeshingStep4", "inductor2.step", "testmesh_step4.msh", [] { return sizes(3, 0.5); });
}

bool inScratchFolder(const FolderScenario& scenario)
{
    // Every wrapper uses the same scratch folder, the one runTestProgram recreates and fills with
    // the assets.
    return scenario.run(scratchFolder(testRoot()));
}

} // namespace

std::vector<FolderScenario> scenariosOutsideRunList()
{
    // Two entries take plain functions. The other four come from the same factories the wrappers
    // below call, so a selection by name and a direct call run the same code.
    return {
        {"test3DBoundaryLayers1", boxWithLayers},
        layers2Scenario(),
        layers3Scenario(),
        {"testAdaptiveMeshing", adaptiveMeshing},
        {"testRemeshingFace", remeshingFace},
        step4Scenario(),
    };
}

void markElementsBeyondX(const Mesh& mesh, double limit)
{
    // The test is strictly greater: with limit 10, a centre at x = 10.0 gives 0 and x = 10.01
    // gives 1. Every element is set, so earlier marks are overwritten.
    for (const auto& element : mesh.elementList())
        element->setRefine(element->getCenter().at(0) > limit ? 1 : 0);
}

// Each wrapper builds its record anew and returns whatever the record's run function returns.
bool test3DBoundaryLayers1() { return inScratchFolder({"test3DBoundaryLayers1", boxWithLayers}); }
bool test3DBoundaryLayers2() { return inScratchFolder(layers2Scenario()); }
bool test3DBoundaryLayers3() { return inScratchFolder(layers3Scenario()); }
bool testAdaptiveMeshing() { return inScratchFolder({"testAdaptiveMeshing", adaptiveMeshing}); }
bool testRemeshingFace() { return inScratchFolder({"testRemeshingFace", remeshingFace}); }
bool testMeshingStep4() { return inScratchFolder(step4Scenario()); }
