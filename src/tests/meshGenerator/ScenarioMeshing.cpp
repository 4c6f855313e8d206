/*
 * Defines the mesher's regression scenarios. Each one holds a name, an output file, the expected
 * node and element counts, and a builder that takes an asset folder and returns a mesh. The
 * builders construct OpenCASCADE shapes or read STEP parts, register named sub-shapes and size
 * parameters on a MeshGenerator, then generate. meshingScenarios lists them all, and each test
 * function rebuilds its own scenario and runs it in a scratch folder, passing only when the counts
 * match.
 */
#include "ScenarioMeshing.h"

#include "ScenarioShapes.h"
#include "Scenarios.h"

#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include <stdexcept>

namespace {

// Name prefixes passed to registerSubShapes; faces of solid-based scenarios use the FaceXX_
// prefix.
const EntityNaming edgeNames{"Edge_"};
const EntityNaming faceNames{"Face_"};
const EntityNaming faceXXNames{"FaceXX_"};
const EntityNaming solidNames{"Solid_"};

// Appends the sub-shapes of the type, once per occurrence, in explorer order.
void appendSubShapes(TopTools_ListOfShape& list, const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    // On a box with type TopAbs_FACE this appends six faces. Shared sub-shapes such as edges
    // appear once for each face that holds them.
    for (TopExp_Explorer explorer(shape, type); explorer.More(); explorer.Next())
        list.Append(explorer.Current());
}

TopoDS_Shape edgeOf(const Handle(Geom_TrimmedCurve) & curve)
{
    // Shape() throws OpenCASCADE's StdFail_NotDone when the edge cannot be built from the curve.
    return BRepBuilderAPI_MakeEdge(curve).Shape();
}

// The face of the profile and its edges, as the face scenarios register them.
void registerProfile(MeshGenerator& generator, const TopoDS_Shape& face)
{
    generator.addEntity(std::make_shared<TopoEntity>(face, "Face_1", 0));
    registerSubShapes(generator, face, TopAbs_EDGE, edgeNames);
}

// The fused pieces meshed as faces, with the faces and edges of the
// primitive they came from registered.
std::shared_ptr<Mesh> meshFusedFaces(const TopTools_ListOfShape& pieces, const TopoDS_Shape& primitive)
{
    // The generator meshes the fused result, but the names are registered from the primitive's own
    // faces and edges.
    MeshGenerator generator(fuseShapes(pieces));
    registerSubShapes(generator, primitive, TopAbs_FACE, faceNames);
    registerSubShapes(generator, primitive, TopAbs_EDGE, edgeNames);
    return generator.generate();
}

MeshingScenario edgesScenario()
{
    // Two segments a-b and b-c plus an arc from a through b to c, so the three edges meet at a and
    // c; the expected counts are 48 nodes and 49 elements.
    return {"testMeshingEdges", "testmesh_edges.msh", 48, 49, [](const std::string&) {
                const gp_Pnt a(0, 0, 0), b(0, 0, 5), c(0, 3, 5);
                TopTools_ListOfShape edges;
                edges.Append(edgeOf(GC_MakeSegment(a, b)));
                edges.Append(edgeOf(GC_MakeSegment(b, c)));
                edges.Append(edgeOf(GC_MakeArcOfCircle(a, b, c)));
                const TopoDS_Shape fused = fuseShapes(edges);
                MeshGenerator generator(fused);
                registerSubShapes(generator, fused, TopAbs_EDGE, edgeNames);
                return generator.generate();
            }};
}

MeshingScenario wireScenario()
{
    return {"testMeshingWire", "testmesh_wire.msh", 71, 71, [](const std::string&) {
                const TopoDS_Shape face = makeTestProfile();
                // Only the first wire the explorer finds is meshed, while edge names come from the
                // whole face.
                MeshGenerator generator(TopExp_Explorer(face, TopAbs_WIRE).Current());
                registerSubShapes(generator, face, TopAbs_EDGE, {"Edge_", 0, true});
                return generator.generate();
            }};
}

MeshingScenario faceScenario()
{
    return {"testMeshingFace", "testmesh_face.msh", 216, 430, [](const std::string&) {
                const TopoDS_Shape face = makeTestProfile();
                MeshGenerator generator(face);
                registerProfile(generator, face);
                return generator.generate();
            }};
}

MeshingScenario facesScenario()
{
    return {"testMeshingFaces", "testmesh_faces.msh", 604, 1328, [](const std::string&) {
                // A 32 by 55 by 12 box whose six faces are fused as separate pieces.
                const TopoDS_Shape box = makeTestBox(32, 55, 12);
                TopTools_ListOfShape faces;
                appendSubShapes(faces, box, TopAbs_FACE);
                return meshFusedFaces(faces, box);
            }};
}

MeshingScenario sphereFacesScenario()
{
    return {"testMeshingSphereFaces", "testmesh_sphere.msh", 477, 968, [](const std::string&) {
                const TopoDS_Shape sphere = makeTestSphere();
                TopTools_ListOfShape pieces;
                // Faces are gathered shell by shell, then the sphere's edges are added, so the
                // fusion gets both faces and edges.
                for (TopExp_Explorer shells(sphere, TopAbs_SHELL); shells.More(); shells.Next())
                    appendSubShapes(pieces, shells.Current(), TopAbs_FACE);
                appendSubShapes(pieces, sphere, TopAbs_EDGE);
                return meshFusedFaces(pieces, sphere);
            }};
}

MeshingScenario boxScenario()
{
    return {"testMeshingBox", "testmesh_box.msh", 132, 627, [](const std::string&) {
                const TopoDS_Shape box = makeTestBox(32, 55, 12);
                MeshGenerator generator(box);
                generator.addEntity(std::make_shared<TopoEntity>(box, "someBox", 0));
                registerSubShapes(generator, box, TopAbs_EDGE, edgeNames);
                registerSubShapes(generator, box, TopAbs_FACE, faceXXNames);
                // Maximum size 7 and minimum size 2, in the order stepScenario passes them to
                // sizes.
                generator.setDefaultParameters(sizes(7, 2));
                return generator.generate();
            }};
}

MeshingScenario compoundScenario()
{
    return {"testMeshingCompound", "testmesh_compound.msh", 1393, 7789, [](const std::string&) {
                TopTools_ListOfShape boxes;
                boxes.Append(makeTestBox(32, 55, 12));
                boxes.Append(makeTestBox(60, 27, 27));
                const TopoDS_Shape fused = fuseShapes(boxes);
                MeshGenerator generator(fused);
                registerSubShapes(generator, fused, TopAbs_SOLID, solidNames);
                registerSubShapes(generator, fused, TopAbs_EDGE, edgeNames);
                const auto faces = registerSubShapes(generator, fused, TopAbs_FACE, faceXXNames);
                auto coarse = std::make_shared<MeshParameters>(fused);
                // Coarse parameters apply everywhere by default; the fine ones, at a sixth of that
                // factor, apply to one face only.
                coarse->setSizeFactor(1.2);
                generator.setDefaultParameters(coarse);
                auto fine = std::make_shared<MeshParameters>(fused);
                fine->setSizeFactor(0.2);
                // Checked before faces.front(), which would be undefined on an empty list.
                if (faces.empty())
                    throw std::runtime_error("testMeshingCompound: the fused boxes have no face");
                generator.setEntityParameters(fine, faces.front());
                return generator.generate();
            }};
}

MeshingScenario stepScenario(const char* name, const char* input, const char* output, double maxh, double minh,
                             int expectedNodes, int expectedElements)
{
    // The lambda copies the input pointer, which points at a string literal, so the builder stays
    // valid after this returns; folder "assets" gives "assets/workpiece1.stp".
    return {name, output, expectedNodes, expectedElements,
            [=](const std::string& folder) { return meshStepPart(folder + "/" + input, sizes(maxh, minh)); }, input, maxh,
            minh};
}

MeshingScenario boundaryLayersScenario()
{
    return {"test2DBoundaryLayers1", "testmesh_2dblayers1.msh", 377, 430, [](const std::string&) {
                const TopoDS_Shape face = makeTestProfile();
                MeshGenerator generator(face);
                registerProfile(generator, face);
                auto parameters = sizes(5, 1);
                parameters->computeBoundaryLayers(20, 20, 0);
                generator.setDefaultParameters(parameters);
                return generator.generate();
            }};
}

// The STEP parts are our own (generated, see the asset folder's README): their
// expected counts are those of meshes that passed every quality check.
MeshingScenario step1Scenario()
{
    // Maximum size 3 and minimum size 0.5; the last two numbers are the expected node and element
    // counts.
    return stepScenario("testMeshingStep", "workpiece1.stp", "testmesh_step1.msh", 3, 0.5, 15236, 85695);
}

MeshingScenario step2Scenario()
{
    return stepScenario("testMeshingStep2", "workpiece2.stp", "testmesh_step2.msh", 10, 0.1, 2480, 13230);
}

MeshingScenario step3Scenario()
{
    return stepScenario("testMeshingStep3", "inductor1.step", "testmesh_step3.msh", 3, 0.5, 17705, 93677);
}

bool runInScratchFolder(const MeshingScenario& scenario)
{
    // Any other result that runMeshingScenario reports is dropped; only whether the counts match
    // decides the test.
    return runMeshingScenario(scenario, scratchFolder(testRoot())).countsMatch;
}

} // namespace

std::vector<MeshingScenario> meshingScenarios()
{
    // Listed in a fixed order, with the boundary-layer scenario last, after the STEP parts.
    return {
        edgesScenario(),   wireScenario(),  faceScenario(),  facesScenario(),
        sphereFacesScenario(), boxScenario(), compoundScenario(), step1Scenario(),
        step2Scenario(),   step3Scenario(), boundaryLayersScenario(),
    };
}

// Each test builds its scenario anew, so no shape or parameter object is shared between tests.
bool testMeshingEdges() { return runInScratchFolder(edgesScenario()); }
bool testMeshingWire() { return runInScratchFolder(wireScenario()); }
bool testMeshingFace() { return runInScratchFolder(faceScenario()); }
bool testMeshingFaces() { return runInScratchFolder(facesScenario()); }
bool testMeshingSphereFaces() { return runInScratchFolder(sphereFacesScenario()); }
bool testMeshingBox() { return runInScratchFolder(boxScenario()); }
bool testMeshingCompound() { return runInScratchFolder(compoundScenario()); }
bool testMeshingStep() { return runInScratchFolder(step1Scenario()); }
bool testMeshingStep2() { return runInScratchFolder(step2Scenario()); }
bool testMeshingStep3() { return runInScratchFolder(step3Scenario()); }
bool test2DBoundaryLayers1() { return runInScratchFolder(boundaryLayersScenario()); }
