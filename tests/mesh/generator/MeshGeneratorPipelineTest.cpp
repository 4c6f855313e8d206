// The meshing pipeline: what a run produces and caches, and how it fails.
#include "MeshGeneratorFixtures.h"
#include "MeshQualityChecks.h"

#include "ScenarioShapes.h"
#include "ScenarioSupport.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "mesh/netgen/NetgenMesh.h"
#include "misc/ProgressReporter.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/TopoEntity.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace generatorFixtures;

namespace {

// A generator on the profile face: the face as "Face_1" and its edges.
std::unique_ptr<MeshGenerator> profileGenerator(const TopoDS_Shape& face)
{
    // Face_1 is given id 0, leaving its numbering to addEntity, and its edges follow as Edge_1
    // onward.
    auto generator = std::make_unique<MeshGenerator>(face);
    generator->addEntity(std::make_shared<TopoEntity>(face, "Face_1", 0));
    registerSubShapes(*generator, face, TopAbs_EDGE, {"Edge_"});
    return generator;
}

gp_Trsf translation(double dx, double dy, double dz)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, dy, dz));
    return move;
}

// The six faces of the box as one compound, meshed as faces.
std::unique_ptr<MeshGenerator> boxFacesGenerator()
{
    // The six faces of box() are fused into one shape with no solid, so only surfaces get meshed.
    // Faces and edges are then registered from box(), and sizes(10, 2) is set as the defaults.
    TopTools_ListOfShape faces;
    for (TopExp_Explorer explorer(box(), TopAbs_FACE); explorer.More(); explorer.Next())
        faces.Append(explorer.Current());
    auto generator = std::make_unique<MeshGenerator>(fuseShapes(faces));
    registerSubShapes(*generator, box(), TopAbs_FACE, {"Face_"});
    registerSubShapes(*generator, box(), TopAbs_EDGE, {"Edge_"});
    generator->setDefaultParameters(sizes(10, 2));
    return generator;
}

class MeshGeneratorPipeline : public ::testing::Test
{
protected:
    // Each test gets a "tavin" folder inside its own temporary folder before it runs.
    void SetUp() override { fs::create_directories(temp.folder().path() / "tavin"); }

    ScopedTempFolder temp;
};

TEST_F(MeshGeneratorPipeline, SingleFaceGetsTrianglesOnTheFaceAndLinesOnItsEdges)
{
    auto generator = profileGenerator(makeTestProfile());
    const auto mesh = generator->generate();

    const auto triangles = entityNamesOf(*mesh, 2);
    ASSERT_FALSE(triangles.empty());
    EXPECT_TRUE(std::all_of(triangles.begin(), triangles.end(), [](const auto& n) { return n == "Face_1"; }));
    const auto lines = entityNamesOf(*mesh, 1);
    const std::set<std::string> edgesWithLines(lines.begin(), lines.end());
    // All twelve edges of the profile carry lines and the face carries none. The 13 entities are
    // the face plus its twelve edges.
    EXPECT_EQ(edgesWithLines.size(), 12u);
    EXPECT_EQ(edgesWithLines.count("Face_1"), 0u);
    EXPECT_EQ(mesh->getEntityCount(), 13u);
    quality::expectElementsOnTheirEntities(*mesh);
}

TEST_F(MeshGeneratorPipeline, AShellIsMeshedAsItsFacesWithoutVolume)
{
    // The box's shell alone has no solid, so no volume elements are expected.
    const TopoDS_Shape shell = TopExp_Explorer(box(), TopAbs_SHELL).Current();
    auto generator = registeredGenerator(shell, 10, 2);
    const auto mesh = generator->generate();
    EXPECT_TRUE(entityNamesOf(*mesh, 3).empty());
    const auto triangles = entityNamesOf(*mesh, 2);
    EXPECT_EQ(std::set<std::string>(triangles.begin(), triangles.end()).size(), 6u) << "every face is meshed";
    quality::expectFaceAreas(*mesh, 1e-9);
    quality::expectElementsOnTheirEntities(*mesh);
    // The faces share their edges, so the closed surface has nodes = triangles / 2 + 2.
    EXPECT_EQ(mesh->getNodes().size(), triangles.size() / 2 + 2);
}

TEST_F(MeshGeneratorPipeline, EdgesOfAFaceThatShareAnIdAreBothItsBoundary)
{
    LogCapture log;
    const TopoDS_Shape face = TopExp_Explorer(box(), TopAbs_FACE).Current();
    MeshGenerator generator(face);
    generator.addEntity(std::make_shared<TopoEntity>(face, "Face_1", 1));
    // The first two edges found both get id 7. The run must still bound the face by both of them,
    // as the area check shows, and log the clash exactly once.
    const int ids[] = {7, 7, 10, 11};
    int k = 0;
    for (TopExp_Explorer explorer(face, TopAbs_EDGE); explorer.More(); explorer.Next(), ++k)
        ASSERT_TRUE(generator.addEntity(
            std::make_shared<TopoEntity>(explorer.Current(), "Edge_" + std::to_string(k + 1), ids[k])));
    ASSERT_EQ(k, 4);
    generator.setDefaultParameters(sizes(10, 2));

    const auto mesh = generator.generate();
    quality::expectFaceAreas(*mesh, 1e-9);
    std::size_t warnings = 0;
    for (const auto& record : log.records())
        warnings += record.level == el::Level::Warning && record.message.find("Edge_1 (dimension 1) and Edge_2 "
                                                                              "(dimension 1) share id 7")
                != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(MeshGeneratorPipeline, SeamIsMeshedOnceAndTheCylinderIsConforming)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    // A cylinder of radius 5 and height 10, meshed with sizes 1 and 0.5.
    auto generator = registeredGenerator(cylinder, 1, 0.5);
    const auto mesh = generator->generate();

    quality::expectConforming(*mesh);
    quality::expectPositiveTetrahedra(*mesh);
    quality::expectSolidVolumes(*mesh, 0.01);
    // The seam is the one straight edge: a single chain of lines from the
    // bottom to the top circle, each point once, although the side face's
    // wire runs along it twice.
    std::shared_ptr<MeshEntity> seam;
    // The seam is the only edge whose curve is a line; the other two edges are the bottom and top
    // circles.
    for (const auto& entity : mesh->entityList())
        if (entity->getType() == TopoEntity::EDGE
            && BRepAdaptor_Curve(TopoDS::Edge(entity->getShape())).GetType() == GeomAbs_Line)
            seam = entity;
    ASSERT_TRUE(seam);
    const auto lines = seam->getElements();
    ASSERT_FALSE(lines.empty());
    // A chain of n lines has n + 1 nodes only if no seam point was created twice.
    EXPECT_EQ(seam->getNodes().size(), lines.size() + 1);
}

TEST_F(MeshGeneratorPipeline, MissingEntitiesAreReportedWithTheCounts)
{
    const struct
    {
        TopAbs_ShapeEnum dropped;
        std::string message;
    } cases[] = {
        {TopAbs_EDGE, "Meshing failed! Check input geometry! Number of edges in passed geometry 12 is not equal to "
                      "number of TopoEntities of EDGE type (11)."},
        {TopAbs_FACE, "Meshing failed! Check input geometry! Number of faces in passed geometry 6 is not equal to "
                      "number of TopoEntities of FACE type (5)."},
        {TopAbs_SOLID, "Meshing failed! Check input geometry! Number of solids in passed geometry 1 is not equal "
                       "to number of TopoEntities of SOLID type (0)."},
    };
    // Each case uses a fresh box and registers every solid, edge and face except the first shape
    // of the dropped type, named e1, e2 and so on with id 0. The run then fails with the two
    // counts, for example 12 edges against 11 entities.
    for (const auto& c : cases) {
        const TopoDS_Shape shape = box();
        MeshGenerator generator(shape);
        const TopoDS_Shape dropped = TopExp_Explorer(shape, c.dropped).Current();
        int number = 0;
        for (auto type : {TopAbs_SOLID, TopAbs_EDGE, TopAbs_FACE})
            for (TopExp_Explorer explorer(shape, type); explorer.More(); explorer.Next())
                if (!explorer.Current().IsSame(dropped))
                    generator.addEntity(
                        std::make_shared<TopoEntity>(explorer.Current(), "e" + std::to_string(++number), 0));
        EXPECT_EQ(tavinErrorOf([&] { generator.generate(); }), c.message);
    }
}

TEST_F(MeshGeneratorPipeline, SolidWithAnInternalFaceIsRefused)
{
    // The box's shell with one more face inside, marked internal.
    TopoDS_Shell shell;
    BRep_Builder builder;
    builder.MakeShell(shell);
    for (TopExp_Explorer explorer(box(), TopAbs_FACE); explorer.More(); explorer.Next())
        builder.Add(shell, explorer.Current());
    // The profile is added with INTERNAL orientation into the box's own shell, and the run must
    // refuse the solid for it.
    builder.Add(shell, makeTestProfile().Oriented(TopAbs_INTERNAL));
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);

    auto generator = registeredGenerator(solid, 7, 2);
    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }), "Currently MeshGenerator does not support internal faces ");
}

TEST_F(MeshGeneratorPipeline, AnEdgeWithoutEntityStopsTheFaceWithDumps)
{
    // Twelve edge entities, as the count check wants, but one of them lies
    // elsewhere: the face's own edge has no entity.
    const TopoDS_Shape face = makeTestProfile();
    MeshGenerator generator(face);
    generator.addEntity(std::make_shared<TopoEntity>(face, "Face_1", 0));
    // The face's first edge is skipped and a stray edge far away is registered in its place. The
    // count check still sees twelve edges, but one edge of the face has no entity.
    auto edges = TopExp_Explorer(face, TopAbs_EDGE);
    edges.Next();
    int number = 1;
    generator.addEntity(std::make_shared<TopoEntity>(
        BRepBuilderAPI_MakeEdge(gp_Pnt(100, 0, 0), gp_Pnt(100, 10, 0)).Shape(), "Edge_stray", 0));
    for (; edges.More(); edges.Next())
        generator.addEntity(std::make_shared<TopoEntity>(edges.Current(), "Edge_" + std::to_string(number++), 0));
    TemporaryFolder work;
    generator.setWorkDirectory(work.str());

    // The error names the face, and the unmatched edge and the face are dumped under debug/ in the
    // work directory.
    EXPECT_EQ(tavinErrorOf([&] { generator.generate(); }),
              "Could not getTopoEntity Face_1 for 2D mesh. Please check input geometry!");
    EXPECT_TRUE(fs::exists(work.path() / "debug/failed_getTopoEntity_edge.brep"));
    EXPECT_TRUE(fs::exists(work.path() / "debug/failed_mesh_ent.brep"));
}

TEST_F(MeshGeneratorPipeline, ASolidWithoutEntityIsReported)
{
    MeshGenerator generator(box());
    // The solid entity is a 1x1x1 box elsewhere, so counts match but no entity matches the box's
    // own solid.
    generator.addEntity(std::make_shared<TopoEntity>(makeTestBox(1, 1, 1), "Solid_elsewhere", 0));
    registerSubShapes(generator, box(), TopAbs_EDGE, {"Edge_"});
    registerSubShapes(generator, box(), TopAbs_FACE, {"Face_"});
    EXPECT_EQ(tavinErrorOf([&] { generator.generate(); }), "No matching entity found for OCCsolid_1");
}

TEST_F(MeshGeneratorPipeline, StopFlagSetBeforehandStopsTheRun)
{
    auto generator = registeredGenerator(box(), 7, 2);
    // A flag that is already set stops the run at once. After it is cleared, the same generator
    // completes normally.
    bool stop = true;
    generator->setStopFlag(&stop);
    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }), "Stopped by user.");
    stop = false;
    EXPECT_GT(generator->generate()->getElementCount(), 0u);
}

TEST_F(MeshGeneratorPipeline, ProgressIsReportedPerFaceAndAStopKeepsTheFacesMeshedSoFar)
{
    auto generator = boxFacesGenerator();
    bool stop = false;
    std::vector<std::string> messages;
    // Each progress message is recorded, and the flag is raised on the third message, which
    // announces face 3.
    auto progress = std::make_shared<ProgressReporter>([&](FrontendMessage message) {
        messages.push_back(message.toJsonString());
        // Stop while the third face is about to be meshed.
        stop = messages.size() == 3;
    });
    generator->setProgressReporter(progress);
    generator->setStopFlag(&stop);

    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }), "Stopped by user.");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[2].find("Meshing face 3 / 6"), std::string::npos) << messages[2];
    // The percent is 2 * 100 / 6 = 33 in integer division, meaning two of the six faces are done.
    EXPECT_EQ(progress->percent, 2 * 100 / 6);
    const auto& registry = generator->getEntityMeshes();
    // After the stop, faces 1 and 2 keep the Netgen meshes already made, and face 3 has none.
    EXPECT_TRUE(registry.hasNetgenMesh(entityNamed(*generator, "Face_1")));
    EXPECT_TRUE(registry.hasNetgenMesh(entityNamed(*generator, "Face_2")));
    EXPECT_FALSE(registry.hasNetgenMesh(entityNamed(*generator, "Face_3")));

    stop = false;
    generator->setProgressReporter(nullptr);
    // The run after clearing the flag and removing the reporter must complete without progress
    // reporting.
    generator->generate();
}

TEST_F(MeshGeneratorPipeline, ASecondRunReusesTheCachedEntityMeshes)
{
    auto generator = registeredGenerator(box(), 7, 2);
    const auto first = generator->generate();
    const auto solid = entityNamed(*generator, "Solid_1");
    // The solid's Netgen mesh from the first run is kept. The second run must reuse the same
    // object and give the same counts.
    const auto cached = generator->getEntityMeshes().getNetgenMesh(solid);
    const auto second = generator->generate();

    EXPECT_EQ(generator->getEntityMeshes().getNetgenMesh(solid), cached);
    EXPECT_EQ(second->getNodeCount(), first->getNodeCount());
    EXPECT_EQ(second->getElementCount(), first->getElementCount());
    EXPECT_EQ(second->getStatistics().total.countByType, first->getStatistics().total.countByType);
    quality::expectConforming(*second);
}

TEST_F(MeshGeneratorPipeline, ASolidRunNumbersWhatItMergesAndTheCopyInFollowsTheNumbers)
{
    // Solid_1 has id 1, the edges ids 2..13, the faces ids 14..19.
    auto generator = registeredGenerator(box(), 7, 2);
    const auto mesh = generator->generate();

    // Gathers the entity ids that a numbering map points to, dropping the Netgen numbers.
    const auto idsOf = [](const std::map<int, int>& numbers) {
        std::set<int> ids;
        for (const auto& [number, id] : numbers)
            ids.insert(id);
        return ids;
    };
    const auto edges = generator->getEdgeIndexMap();
    const auto faces = generator->getFaceIndexMap();
    // Netgen numbers run 1 to 12 for edges, 1 to 6 for faces and 1 for the solid, which maps to
    // Solid_1's id 1.
    EXPECT_EQ(generator->getSolidIndexMap(), (std::map<int, int>{{1, 1}}));
    ASSERT_EQ(edges.size(), 12u);
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(edges.begin()->first, 1);
    EXPECT_EQ(edges.rbegin()->first, 12);
    EXPECT_EQ(faces.rbegin()->first, 6);
    std::set<int> edgeIds, faceIds;
    for (int id = 2; id <= 13; ++id)
        edgeIds.insert(id);
    for (int id = 14; id <= 19; ++id)
        faceIds.insert(id);
    EXPECT_EQ(idsOf(edges), edgeIds);
    EXPECT_EQ(idsOf(faces), faceIds);

    // Every element of the main mesh lands on the entity its number names.
    const auto ng = generator->getNetgenMesh();
    const int segments = ng->getSegmentCount();
    const int surfaceElements = ng->getSurfaceElementCount();
    const auto& elements = mesh->elementList();
    ASSERT_EQ(elements.size(), static_cast<std::size_t>(segments + surfaceElements + ng->getVolumeElementCount()));
    for (int j = 1; j <= segments; ++j)
        ASSERT_EQ(elements[j - 1]->getEntity()->getId(), edges.at(ng->getSegmentEdgeIndex(j))) << "segment " << j;
    for (int j = 1; j <= surfaceElements; ++j)
        ASSERT_EQ(elements[segments + j - 1]->getEntity()->getId(), faces.at(ng->getSurfaceElementFaceIndex(j)))
            << "surface element " << j;
    quality::expectElementsOnTheirEntities(*mesh);
}

TEST_F(MeshGeneratorPipeline, TransformedEntitiesAreCopiedFromTheSetMesh)
{
    auto original = profileGenerator(makeTestProfile());
    const auto existing = original->generate();

    // The same profile 5 higher, every entity copied from the existing mesh.
    const TopoDS_Shape lifted = makeTestProfile().Moved(TopLoc_Location(translation(0, 0, 5)));
    auto generator = profileGenerator(lifted);
    generator->setMesh(existing);
    // Every entity gets the same 5-unit lift and is copied from the existing mesh, so node and
    // element counts match and every node ends up at z 5.
    for (const auto& entity : generator->getEntities())
        generator->setTransformation(entity, translation(0, 0, 5));
    const auto copied = generator->generate();

    EXPECT_EQ(copied->getNodeCount(), existing->getNodeCount());
    EXPECT_EQ(copied->getElementCount(), existing->getElementCount());
    for (const auto& node : copied->nodeList())
        EXPECT_NEAR(node->getZ(), 5.0, 1e-9);
    EXPECT_NEAR(copied->getArea(copied->getEntityByName("Face_1")),
                existing->getArea(existing->getEntityByName("Face_1")), 1e-6);
}

TEST_F(MeshGeneratorPipeline, EntitiesNotTransformedTakeTheirSizesFromTheSetMesh)
{
    auto original = profileGenerator(makeTestProfile());
    const auto existing = original->generate();

    auto generator = profileGenerator(makeTestProfile());
    generator->setMesh(existing);
    // Only Edge_1 gets an identity transformation. Preparing copies its mesh and gives the
    // untransformed face the existing mesh's sizes: a positive maxh, a minH of 0 and a size tree,
    // but no Netgen mesh yet.
    generator->setTransformation(entityNamed(*generator, "Edge_1"), gp_Trsf());
    generator->prepareTransformedMeshes();

    const auto& registry = generator->getEntityMeshes();
    const auto face = entityNamed(*generator, "Face_1");
    EXPECT_TRUE(registry.hasNetgenMesh(entityNamed(*generator, "Edge_1")));
    EXPECT_FALSE(registry.hasNetgenMesh(face));
    EXPECT_GT(registry.getMeshParameters(face)->getMaxH(), 0.0);
    EXPECT_EQ(registry.getMeshParameters(face)->getMinH(), 0.0);
    EXPECT_NE(registry.getLocalH(face), nullptr);
    // Remeshed at the sizes of the existing mesh: about as many elements.
    const auto remeshed = generator->generate();
    // Remeshing at the sizes taken over must land within 25% of the existing element count.
    EXPECT_NEAR(double(remeshed->getElementCount()), double(existing->getElementCount()),
                0.25 * existing->getElementCount());
}

TEST_F(MeshGeneratorPipeline, TransformationsNeedAMeshToCopyFrom)
{
    auto generator = profileGenerator(makeTestProfile());
    // A transformation without setMesh has nothing to copy from, so the run fails with that
    // message.
    generator->setTransformation(entityNamed(*generator, "Face_1"), gp_Trsf());
    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }),
              "Cannot copy transformed meshes: no mesh to copy from was set (setMesh)");
}

TEST_F(MeshGeneratorPipeline, FailedFaceMeshingNamesTheFaceAndLeavesDumps)
{
    auto original = profileGenerator(makeTestProfile());
    const auto existing = original->generate();

    // One boundary edge copied from far away: the face cannot be meshed
    // inside its boundary.
    auto generator = profileGenerator(makeTestProfile());
    generator->setMesh(existing);
    // Edge_1 is copied 100 units along x, away from the face. The surface mesher then finds
    // boundary segment 1 on no edge, names Face_1 and leaves the dumps.
    generator->setTransformation(entityNamed(*generator, "Edge_1"), translation(100, 0, 0));
    TemporaryFolder work;
    generator->setWorkDirectory(work.str());

    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }),
              "Could not create face mesh. Please check the input geometry! (generate2DMesh(Face_1): Surface meshing: "
              "boundary segment 1 lies on no edge of the face");
    EXPECT_TRUE(fs::exists(work.path() / "debug/face_mesh.vol"));
    EXPECT_TRUE(fs::exists(work.path() / "debug/failed_mesh_face.brep"));
}

TEST_F(MeshGeneratorPipeline, AFaceThatCannotBeTriangulatedFailsByNameInsteadOfCrashing)
{
    // A bow tie: its boundary crosses itself, OCCT makes no triangulation of
    // it, and Netgen's local sizes would read the missing one.
    const TopoDS_Shape bowTie =
        BRepBuilderAPI_MakeFace(
            BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 2, 0), gp_Pnt(4, 0, 0), gp_Pnt(0, 2, 0), true).Wire())
            .Face();
    // The bow tie's self-crossing boundary must end in an error that names Face_1.
    auto generator = profileGenerator(bowTie);
    generator->setDefaultParameters(sizes(0.5, 0.1));
    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }),
              "Meshing Face_1 failed: OCCT cannot triangulate it (does its boundary cross itself?)");
}

TEST_F(MeshGeneratorPipeline, FailedVolumeMeshingNamesTheSolidAndLeavesDumps)
{
    auto original = registeredGenerator(box(), 7, 2);
    const auto existing = original->generate();

    // One face of the box copied from far away: its surface is open.
    auto generator = registeredGenerator(box(), 7, 2);
    generator->setMesh(existing);
    // Face_1 is copied 100 units up, which leaves the box surface open. Volume meshing of Solid_1
    // fails and writes both .vol dumps.
    generator->setTransformation(entityNamed(*generator, "Face_1"), translation(0, 0, 100));
    TemporaryFolder work;
    generator->setWorkDirectory(work.str());

    EXPECT_EQ(tavinErrorOf([&] { generator->generate(); }),
              "Could not create volume mesh. Please check the input geometry! (generate3DMesh(Solid_1): Stop meshing "
              "since surface mesh not consistent");
    EXPECT_TRUE(fs::exists(work.path() / "debug/failed_occ_mesh.vol"));
    EXPECT_TRUE(fs::exists(work.path() / "debug/failed_occ_mesh_entity.vol"));
}

} // namespace
