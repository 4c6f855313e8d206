// Refinement of a marked mesh: the box mesh of the box scenario read back
// from its Gmsh file, marked, bisected by Netgen and copied in again.
#include "MeshFixtures.h"
#include "MeshGeneratorFixtures.h"
#include "MeshQualityChecks.h"

#include "ScenarioShapes.h"
#include "ScenarioSupport.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "mesh/netgen/NetgenMesh.h"
#include "topology/MeshParameters.h"
#include "topology/TopoEntity.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using fixtures::addElement;
using fixtures::addNode;

namespace {

// The call's result, with what it printed (the hand-over's edge numbers)
// swallowed, also when it throws.
template <class Call>
auto quietly(Call call)
{
    testing::internal::CaptureStdout();
    try {
        auto result = call();
        testing::internal::GetCapturedStdout();
        return result;
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
}

std::uint64_t countOfDimension(const Mesh& mesh, int dimension)
{
    return std::count_if(mesh.elementList().begin(), mesh.elementList().end(),
                         [dimension](const auto& element) { return element->getDimension() == dimension; });
}

double tetrahedraVolume(const Mesh& mesh)
{
    double volume = 0;
    for (const auto& element : mesh.elementList())
        if (element->getType() == TETRA)
            volume += quality::tetraVolume(*element);
    return volume;
}

double shapeVolume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

// The box scenario's generator (box, edges, faces, maxh 7, minh 2), after it
// meshed the box and wrote the mesh to a Gmsh file.
class BoxRefinement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(temp.folder().path() / "tavin");
        box = makeTestBox(32, 55, 12);
        generator = std::make_unique<MeshGenerator>(box);
        generator->addEntity(std::make_shared<TopoEntity>(box, "someBox", 0));
        registerSubShapes(*generator, box, TopAbs_EDGE, {"Edge_"});
        registerSubShapes(*generator, box, TopAbs_FACE, {"FaceXX_"});
        auto parameters = std::make_shared<MeshParameters>();
        parameters->setMaxH(7);
        parameters->setMinH(2);
        generator->setDefaultParameters(parameters);
        file = (folder.path() / "box.msh").string();
        generator->generate()->exportMesh(file, "GMSH", 0);
    }

    std::shared_ptr<Mesh> readBack() const
    {
        auto mesh = std::make_shared<Mesh>();
        mesh->importMesh(file, "GMSH", 0);
        return mesh;
    }

    // Refines the read-back mesh with the elements the predicate picks
    // marked; the printed edge numbers are swallowed.
    std::shared_ptr<Mesh> refineMarked(const std::shared_ptr<Mesh>& mesh,
                                       const std::function<bool(const Element&)>& marked)
    {
        for (const auto& element : mesh->elementList())
            element->setRefine(marked(*element) ? 1 : 0);
        generator->setMesh(mesh);
        return quietly([&] { return generator->refine(); });
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    TopoDS_Shape box;
    std::unique_ptr<MeshGenerator> generator;
    std::string file;
};

struct MarkingCase
{
    const char* name;
    std::function<bool(const Element&)> marked;
    bool moreVolumeElements;
};

TEST_F(BoxRefinement, OnlyVolumeMarksRefineAndTheResultFillsTheBoxConforming)
{
    const std::vector<MarkingCase> cases{
        {"no element marked", [](const Element&) { return false; }, false},
        {"surface and line elements marked", [](const Element& e) { return e.getDimension() < 3; }, false},
        {"every element marked", [](const Element&) { return true; }, true},
        {"volume elements beyond x = 10 marked",
         [](const Element& e) { return e.getDimension() == 3 && e.getCenter()[0] > 10; }, true},
    };
    for (const MarkingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = readBack();
        const std::uint64_t elementsBefore = mesh->getElementCount();
        const std::uint64_t volumesBefore = countOfDimension(*mesh, 3);
        const auto refined = refineMarked(mesh, c.marked);

        if (c.moreVolumeElements)
            EXPECT_GT(countOfDimension(*refined, 3), volumesBefore);
        else
            EXPECT_EQ(countOfDimension(*refined, 3), volumesBefore);
        EXPECT_EQ(mesh->getElementCount(), elementsBefore) << "the refined mesh itself is left as it was";

        EXPECT_NEAR(tetrahedraVolume(*refined), shapeVolume(box), 0.005 * shapeVolume(box));
        quality::expectConforming(*refined);
        quality::expectPositiveTetrahedra(*refined);
        quality::expectSolidVolumes(*refined, 0.005);
        quality::expectElementsOnTheirEntities(*refined);
    }
}

TEST_F(BoxRefinement, RefinedMeshHasTheRegisteredEntitiesAndNumbersItsElementsAfresh)
{
    const auto refined = refineMarked(readBack(), [](const Element& e) { return e.getDimension() == 3; });

    std::vector<std::string> registered, copied;
    for (const auto& entity : generator->getEntities())
        registered.push_back(entity->getName() + "#" + std::to_string(entity->getId()));
    for (const auto& entity : refined->entityList())
        copied.push_back(entity->getName() + "#" + std::to_string(entity->getId()));
    EXPECT_EQ(copied, registered);

    // Lines first, then surface and volume elements, ids 1..M without gaps.
    int lastDimension = 1;
    for (std::size_t i = 0; i < refined->elementList().size(); ++i) {
        const auto& element = refined->elementList()[i];
        EXPECT_EQ(element->getId(), static_cast<int>(i + 1));
        EXPECT_GE(element->getDimension(), lastDimension);
        lastDimension = element->getDimension();
    }
}

TEST_F(BoxRefinement, EntitiesTheGeneratorDoesNotKnowAreCarriedOver)
{
    // A generator on another shape whose entities cover only some of the
    // numbers the box mesh hands over: as the adaptive scenario sets it up.
    const TopoDS_Shape sphere = makeTestSphere();
    MeshGenerator other(sphere);
    other.addEntity(std::make_shared<TopoEntity>(sphere, "someBox", 0));
    registerSubShapes(other, sphere, TopAbs_EDGE, {"Edge_"});
    registerSubShapes(other, sphere, TopAbs_FACE, {"FaceXX_"});
    const auto mesh = readBack();
    for (const auto& element : mesh->elementList())
        element->setRefine(element->getDimension() == 3 && element->getCenter()[0] > 10 ? 1 : 0);
    other.setMesh(mesh);
    const auto refined = quietly([&] { return other.refine(); });

    // The generator meshed nothing, so the copy-in takes the hand-over's
    // numbers as entity ids: edges and faces 1..3 land on the three
    // registered entities (ids 1..3), the volume's domain 1 on "someBox".
    // The higher numbers name no registered entity: those edges and faces
    // come over from the box mesh under their names and ids, edges first.
    const std::size_t registeredCount = other.getEntities().size();
    ASSERT_EQ(registeredCount, 3u) << "the generator's own entities are restored";
    std::vector<std::string> expected, found;
    for (const auto& entity : other.getEntities())
        expected.push_back(entity->getName() + "#" + std::to_string(entity->getId()));
    for (const int dimension : {1, 2}) {
        std::size_t number = 0;
        for (const auto& entity : mesh->entityList()) {
            const auto elements = entity->getElements();
            const bool carries = std::any_of(elements.begin(), elements.end(),
                                             [dimension](const auto& e) { return e->getDimension() == dimension; });
            if (carries && ++number > registeredCount)
                expected.push_back(entity->getName() + "#" + std::to_string(entity->getId()));
        }
    }
    for (const auto& entity : refined->entityList())
        found.push_back(entity->getName() + "#" + std::to_string(entity->getId()));
    EXPECT_EQ(found, expected);

    // Nothing is lost: every element has an entity, the box is filled.
    EXPECT_GT(countOfDimension(*refined, 3), countOfDimension(*mesh, 3));
    EXPECT_GE(countOfDimension(*refined, 2), countOfDimension(*mesh, 2));
    EXPECT_GE(countOfDimension(*refined, 1), countOfDimension(*mesh, 1));
    for (const auto& element : refined->elementList())
        ASSERT_TRUE(element->getEntity()) << "element " << element->getId();
    EXPECT_NEAR(tetrahedraVolume(*refined), shapeVolume(box), 0.005 * shapeVolume(box));
    quality::expectPositiveTetrahedra(*refined);

    // The file is written and reads back with the same counts.
    const std::string out = (folder.path() / "refined.msh").string();
    refined->exportMesh(out, "GMSH", 0);
    Mesh again;
    again.importMesh(out, "GMSH", 0);
    EXPECT_EQ(again.getElementCount(), refined->getElementCount());
    EXPECT_EQ(again.getNodeCount(), refined->getNodeCount());
}

TEST(MeshRefinement, ACarriedOverEntityWhoseIdIsTakenGetsTheNextFreeOne)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = makeTestBox(2, 2, 2);
    MeshGenerator generator(box);
    generator.addEntity(std::make_shared<TopoEntity>(box, "someBox", 0));
    generator.addEntity(std::make_shared<TopoEntity>(box, "Extra", 0), true);

    // Faces handed over as surfaces 1, 2, 3: 1 and 2 are registered ids, 3
    // is not; the face behind 3 has id 2, which "Extra" holds.
    auto mesh = std::make_shared<Mesh>();
    const auto solid = fixtures::solidEntity("Solid_1", 1);
    mesh->addEntity(solid);
    fixtures::addTwoTetrahedraNodes(*mesh);
    struct FaceCase
    {
        const char* name;
        int id;
        std::vector<std::vector<int>> triangles;
    };
    for (const FaceCase& face : {FaceCase{"Face_a", 7, {{1, 2, 4}}}, FaceCase{"Face_b", 8, {{1, 4, 3}}},
                                 FaceCase{"Face_c", 2, {{2, 3, 4}, {1, 3, 2}}}}) {
        const auto entity = fixtures::faceEntity(face.name, face.id);
        mesh->addEntity(entity);
        for (const auto& triangle : face.triangles)
            addElement(*mesh, TRI, triangle, entity);
    }
    addElement(*mesh, TETRA, {1, 2, 3, 4}, solid);
    generator.setMesh(mesh);
    const auto refined = quietly([&] { return generator.refine(); });

    std::vector<std::string> entities;
    for (const auto& entity : refined->entityList())
        entities.push_back(entity->getName() + "#" + std::to_string(entity->getId()));
    EXPECT_EQ(entities, (std::vector<std::string>{"someBox#1", "Extra#2", "Face_c#3"}));
    EXPECT_EQ(generatorFixtures::entityNamesOf(*refined, 2),
              (std::vector<std::string>{"someBox", "Extra", "Face_c", "Face_c"}));
}

TEST(MeshRefinement, WithoutAMeshToRefineItRefuses)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = makeTestBox(2, 2, 2);
    MeshGenerator generator(box);
    generator.addEntity(std::make_shared<TopoEntity>(box, "someBox", 0));
    EXPECT_EQ(tavinErrorOf([&] { generator.refine(); }), "Cannot refine mesh. Mesh to refine is not specified.");
    generator.setMesh(nullptr);
    EXPECT_EQ(tavinErrorOf([&] { generator.refine(); }), "Cannot refine mesh. Mesh to refine is not specified.");
}

TEST(MeshRefinement, ANumberWithNoEntityBehindItStopsTheCopyIn)
{
    // A line on a face entity is handed over on edge 0, which names neither a
    // registered entity nor one to carry over.
    ScopedTempFolder temp;
    const TopoDS_Shape box = makeTestBox(2, 2, 2);
    MeshGenerator generator(box);
    generator.addEntity(std::make_shared<TopoEntity>(box, "someBox", 0));
    auto mesh = std::make_shared<Mesh>();
    auto face = fixtures::faceEntity("Face_1", 2);
    auto solid = fixtures::solidEntity("Solid_1", 1);
    mesh->addEntity(face);
    mesh->addEntity(solid);
    fixtures::addTwoTetrahedraNodes(*mesh);
    addElement(*mesh, LINE, {1, 2}, face);
    addElement(*mesh, TETRA, {1, 2, 3, 4}, solid);
    generator.setMesh(mesh);
    EXPECT_EQ(quietly([&] { return tavinErrorOf([&] { generator.refine(); }); }),
              "Failed to copy mesh data. Please check the input geometry! (getEntityById returned nullptr)");
    EXPECT_EQ(generator.getEntities().size(), 1u) << "the registered entities are restored";
}

// Entities read from a file have no shape and so no kind: the hand-over
// takes their kind from their elements.
TEST(MeshRefinementHandOver, EntitiesReadFromAFileAreNumberedByTheirElements)
{
    Mesh mesh;
    auto lineA = std::make_shared<MeshEntity>("Edge_a", 7);
    auto lineB = std::make_shared<MeshEntity>("Edge_b", 3);
    auto face = std::make_shared<MeshEntity>("Face_1", 5);
    auto solid = std::make_shared<MeshEntity>("Solid_1", 9);
    for (const auto& entity : {lineA, face, lineB, solid})
        mesh.addEntity(entity);
    fixtures::addTwoTetrahedraNodes(mesh);
    addElement(mesh, LINE, {1, 2}, lineA);
    addElement(mesh, TRI, {1, 2, 4}, face);
    addElement(mesh, LINE, {1, 3}, lineB);
    addElement(mesh, TETRA, {1, 2, 3, 4}, solid);

    testing::internal::CaptureStdout();
    const auto netgen = mesh.toNetgenMesh();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 2\n7 1\n");
    ASSERT_EQ(netgen->getSegmentCount(), 2);
    EXPECT_EQ(netgen->getSegmentEdgeIndex(1), 1);
    EXPECT_EQ(netgen->getSegmentEdgeIndex(2), 2);
    ASSERT_EQ(netgen->getSurfaceElementCount(), 1);
    EXPECT_EQ(netgen->getSurfaceElementFaceIndex(1), 1);
    ASSERT_EQ(netgen->getVolumeElementCount(), 1);
    EXPECT_EQ(netgen->getVolumeElementDomain(1), 9);
}

// Refinement marks volume element k of the hand-over for the k-th volume
// element of the mesh: the hand-over keeps their order whatever lies between.
TEST(MeshRefinementHandOver, VolumeElementsKeepTheirOrder)
{
    Mesh mesh;
    auto face = fixtures::faceEntity("Face_1", 2);
    auto solidA = fixtures::solidEntity("Solid_a", 4);
    auto solidB = fixtures::solidEntity("Solid_b", 3);
    for (const auto& entity : {face, solidA, solidB})
        mesh.addEntity(entity);
    fixtures::addTwoTetrahedraNodes(mesh);
    addNode(mesh, 1, 1, 1);
    const std::vector<std::vector<int>> tetrahedra{{1, 3, 2, 5}, {1, 2, 3, 4}, {2, 3, 4, 6}};
    addElement(mesh, TETRA, tetrahedra[0], solidA);
    addElement(mesh, TRI, {1, 2, 3}, face);
    addElement(mesh, TETRA, tetrahedra[1], solidB);
    addElement(mesh, TRI, {1, 2, 4}, face);
    addElement(mesh, TETRA, tetrahedra[2], solidA);

    const auto netgen = quietly([&] { return mesh.toNetgenMesh(); });
    ASSERT_EQ(netgen->getVolumeElementCount(), 3);
    const std::vector<int> domains{4, 3, 4};
    for (int k = 1; k <= 3; ++k) {
        std::vector<int> points;
        netgen->getVolumeElement(k, points);
        std::sort(points.begin(), points.end());
        auto expected = tetrahedra[k - 1];
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(points, expected) << "volume element " << k;
        EXPECT_EQ(netgen->getVolumeElementDomain(k), domains[k - 1]);
    }
}

} // namespace
