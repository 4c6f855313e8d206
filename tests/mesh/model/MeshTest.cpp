// The mesh container: filling, lookups, statistics, measures, inward edges and
// the format dispatch.
#include "mesh/model/Mesh.h"

#include "mesh/model/ElementFactory.h"
#include "tavin_exception.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using fixtures::addElement;
using fixtures::addNode;

namespace {

// Collects the node ids in list order, so node lists can be compared as plain integer vectors; an
// empty list gives an empty vector.
std::vector<int> idsOf(const std::vector<std::shared_ptr<Node>>& nodes)
{
    std::vector<int> ids;
    for (const auto& node : nodes)
        ids.push_back(node->getId());
    return ids;
}

} // namespace

// A default mesh starts at dimension 1 and scale 1, and asking it for a node that does not exist
// returns null rather than throwing.
TEST(Mesh, FreshMeshIsEmptyWithDimensionOneAndUnitScale)
{
    Mesh mesh;
    EXPECT_EQ(mesh.getDimension(), 1);
    EXPECT_EQ(mesh.getScale(), 1.0);
    EXPECT_EQ(mesh.getNodeCount(), 0u);
    EXPECT_EQ(mesh.getElementCount(), 0u);
    EXPECT_EQ(mesh.getEntityCount(), 0u);
    EXPECT_EQ(mesh.getNode(1), nullptr);
}

TEST(Mesh, AddingElementsLinksNodesAndEntitiesAndRaisesTheDimension)
{
    auto mesh = fixtures::twoTetrahedra();
    EXPECT_EQ(mesh->getDimension(), 3);
    // The element at index 6 is the first tetrahedron; the users of node 4 checked below show that
    // it carries id 7, after the outer triangles.
    auto first = mesh->getElements()[6];
    ASSERT_EQ(first->getType(), TETRA);
    // Every corner of the tetrahedron must list it among its users, which is the back-link that
    // adding an element sets up.
    for (const auto& node : first->getNodes()) {
        auto users = node->getElements();
        EXPECT_NE(std::find(users.begin(), users.end(), first), users.end()) << node->getId();
    }
    // Node 4 is used by three outer triangles and the first tetrahedron, in
    // that order.
    std::vector<int> users;
    for (const auto& element : mesh->getNode(4)->getElements())
        users.push_back(element->getId());
    // The user list follows the order in which the elements were added, so the triangles come
    // before the tetrahedron.
    EXPECT_EQ(users, (std::vector<int>{1, 2, 3, 7}));
    auto solid = mesh->getEntityByName("Solid_1");
    EXPECT_EQ(solid->getElements().size(), 2u);

    // Adding lines afterwards never lowers the dimension.
    addElement(*mesh, LINE, {1, 2}, solid);
    EXPECT_EQ(mesh->getDimension(), 3);
}

TEST(Mesh, ElementWithoutEntityIsRefused)
{
    ScopedTempFolder temp;
    Mesh mesh;
    addNode(mesh, 0, 0, 0);
    // The line gets nodes but no entity; it uses node 1 at both ends because the missing entity is
    // the only thing under test.
    auto line = createElement(LINE);
    line->setNodes({mesh.getNode(1), mesh.getNode(1)});
    EXPECT_THROW(mesh.addElement(line), tavin_exception);
    // The refusal happens before anything is stored, so the element count stays at zero.
    EXPECT_EQ(mesh.getElementCount(), 0u);
}

TEST(Mesh, SecondOrderElementsMarkOnlyTheirMidSideNodes)
{
    Mesh mesh;
    for (int i = 0; i < 10; ++i)
        addNode(mesh, i, 0, 0);
    auto solid = fixtures::solidEntity("Solid_1", 1);
    mesh.addEntity(solid);
    // In a ten-node tetrahedron the first four nodes are corners and nodes 5 to 10 sit on the
    // edges, so only those six are marked as mid-nodes.
    addElement(mesh, TETRA2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, solid);
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ(mesh.getNode(id)->isMidNode(), id >= 5) << id;
}

TEST(Mesh, LookupsByIdAndNameReturnTheFirstMatchOrNull)
{
    auto mesh = fixtures::triangleSurface();
    EXPECT_EQ(mesh->getEntityById(5)->getName(), "Face_1");
    EXPECT_EQ(mesh->getEntityByName("Edge_3")->getId(), 3);
    EXPECT_EQ(mesh->getEntityById(42), nullptr);
    // Name lookup is case-sensitive, so "face_1" finds nothing.
    EXPECT_EQ(mesh->getEntityByName("face_1"), nullptr);
    auto twin = fixtures::faceEntity("Face_1", 9);
    mesh->addEntity(twin);
    // A second entity with the same name does not replace the first: the lookup still returns id
    // 5.
    EXPECT_EQ(mesh->getEntityByName("Face_1")->getId(), 5);
    // Node ids start at 1 and this fixture has five nodes, so ids 0 and 6 both give null.
    EXPECT_EQ(mesh->getNode(0), nullptr);
    EXPECT_EQ(mesh->getNode(6), nullptr);
    EXPECT_EQ(mesh->getNode(5)->getId(), 5);
}

TEST(Mesh, TheFirstEntityAddedWithAnIdKeepsItUntilTheMeshIsCleared)
{
    Mesh mesh;
    const auto first = fixtures::faceEntity("Face_1", 3);
    const auto second = fixtures::edgeEntity("Edge_1", 3);
    const auto other = fixtures::edgeEntity("Edge_2", 4);
    for (const auto& entity : {first, second, other})
        mesh.addEntity(entity);
    // The second entity with id 3 does not take over the id, while a different id (4) resolves
    // normally.
    EXPECT_EQ(mesh.getEntityById(3), first);
    EXPECT_EQ(mesh.getEntityById(4), other);

    mesh.clear();
    EXPECT_EQ(mesh.getEntityById(3), nullptr);
    mesh.addEntity(second);
    // Because clear forgets the ids, the entity refused earlier now owns id 3.
    EXPECT_EQ(mesh.getEntityById(3), second) << "a cleared mesh forgets the ids it held";
}

TEST(Mesh, EntityNodesAreDistinctAndInIdOrder)
{
    auto mesh = fixtures::triangleSurface();
    auto face = mesh->getEntityByName("Face_1");
    EXPECT_EQ(face->getNodes().size(), 5u);
    // getEntityNodes returns each node once and sorts them by id, whatever order the triangles
    // visit them in.
    EXPECT_EQ(idsOf(mesh->getEntityNodes(face)), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Mesh, StatisticsCountTheWholeMeshAndEveryEntity)
{
    auto mesh = fixtures::triangleSurface();
    auto edge = mesh->getEntityByName("Edge_1");
    for (int i = 0; i < 5; ++i)
        addElement(*mesh, LINE, {1, 2}, edge); // six lines in all on Edge_1
    // With the five added lines the fixture's 8 elements become 13, so the fixture held 4 lines
    // and 4 triangles.
    MeshStats stats = mesh->getStatistics();
    EXPECT_EQ(stats.total.elements, 13);
    EXPECT_EQ(stats.total.nodes, 5);
    // The 9 lines are the fixture's 4 plus the 5 added here.
    EXPECT_EQ(stats.total.countByType, (std::map<ElementTypes, int>{{LINE, 9}, {TRI, 4}}));
    const MeshEntityStats& face = stats.entities.at("Face_1");
    EXPECT_EQ(face.elements, 4);
    EXPECT_EQ(face.nodes, 5);
    EXPECT_EQ(face.countByType, (std::map<ElementTypes, int>{{TRI, 4}}));
    EXPECT_EQ(stats.entities.at("Edge_1").elements, 6);
    // Node counts are distinct nodes: six lines on nodes 1 and 2 still count 2 nodes.
    EXPECT_EQ(stats.entities.at("Edge_1").nodes, 2);
    // There is one entry per entity, keyed by name: five in this fixture.
    EXPECT_EQ(stats.entities.size(), 5u);
}

TEST(Mesh, MeasuresOfAFaceSumItsElementsWithTheScale)
{
    Mesh mesh;
    addNode(mesh, 0, 0, 0);
    addNode(mesh, 3, 0, 0);
    addNode(mesh, 0, 3, 0);
    auto face = fixtures::faceEntity("Face_1", 1);
    mesh.addEntity(face);
    addElement(mesh, TRI, {1, 2, 3}, face);
    // The right triangle with legs of 3 has area 3·3/2 = 4.5 and its centroid at (1, 1, 0).
    EXPECT_EQ(mesh.getCenter(face), (std::vector<double>{1, 1, 0}));
    EXPECT_DOUBLE_EQ(mesh.getArea(face), 4.5);
    EXPECT_DOUBLE_EQ(mesh.getVolume(face), 4.5);
    EXPECT_DOUBLE_EQ(mesh.getUnitDepthVolume(face), 4.5);
    // Revolved volume is the area times 2·π·x of the centre: 4.5 · 2 · 3.14159 · 1.
    EXPECT_DOUBLE_EQ(mesh.getRevolvedVolume(face), 4.5 * 2 * 3.14159 * 1);

    mesh.setScale(0.5); // factor 2
    // setScale stores the reciprocal, so 0.5 becomes a length factor of 2.
    EXPECT_DOUBLE_EQ(mesh.getScale(), 2.0);
    EXPECT_DOUBLE_EQ(mesh.getArea(face), 18.0);
    // Area grows with the square of the factor (4.5·4 = 18), while volume grows with the cube
    // (4.5·8 = 36).
    EXPECT_DOUBLE_EQ(mesh.getVolume(face), 36.0);
    EXPECT_DOUBLE_EQ(mesh.getUnitDepthVolume(face), 36.0);
    mesh.setLengthDivisor(4); // factor 0.25
    EXPECT_DOUBLE_EQ(mesh.getScale(), 0.25);
    // A divisor of 4 gives a factor of 0.25, so the area becomes 4.5·0.25² = 4.5/16.
    EXPECT_DOUBLE_EQ(mesh.getArea(face), 4.5 / 16);
    mesh.setLengthDivisor(0.5);
    auto centre = mesh.getCenter(face);
    // A divisor of 0.5 gives a factor of 2, which doubles the centre (1, 1) to (2, 2).
    EXPECT_DOUBLE_EQ(centre[0], 2.0);
    EXPECT_DOUBLE_EQ(centre[1], 2.0);
}

TEST(Mesh, RevolvedVolumeUsesTheFixedPiConstant)
{
    Mesh mesh;
    addNode(mesh, 1.5, 0, 0);
    addNode(mesh, 2.5, 0, 0);
    addNode(mesh, 2.0, 1, 0); // area 0.5, centre x = 2
    auto face = fixtures::faceEntity("Face_1", 1);
    mesh.addEntity(face);
    addElement(mesh, TRI, {1, 2, 3}, face);
    // 0.5 · 2 · 3.14159 · 2 is exactly 6.28318; with the full value of π the result would miss the
    // 1e-12 tolerance.
    EXPECT_NEAR(mesh.getRevolvedVolume(face), 6.28318, 1e-12);
}

TEST(Mesh, SolidEntitiesHaveNoCentreOrVolume)
{
    auto mesh = fixtures::twoTetrahedra();
    auto solid = mesh->getEntityByName("Solid_1");
    EXPECT_EQ(mesh->getCenter(solid), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(mesh->getVolume(solid), 0.0);
    EXPECT_EQ(mesh->getUnitDepthVolume(solid), 0.0);
    EXPECT_EQ(mesh->getRevolvedVolume(solid), 0.0);
    // An entity without elements has no area to weigh with.
    auto empty = fixtures::faceEntity("Face_9", 9);
    // The empty entity was never added to the mesh; it has zero area and still yields the origin
    // without dividing by it.
    EXPECT_EQ(mesh->getCenter(empty), (std::vector<double>{0, 0, 0}));
}

TEST(Mesh, NeighbourNodesLeaveOutExcludedNodesAndDuplicates)
{
    auto mesh = fixtures::twoTetrahedra();
    auto tetra = mesh->getElements()[6];
    // The neighbours of node 1 within the tetrahedron 1-2-3-4, with node 2 excluded, leave nodes 3
    // and 4.
    auto neighbours = mesh->getNeighbourNodes(mesh->getNode(1), tetra, {mesh->getNode(2)});
    auto ids = idsOf(neighbours);
    // The ids are sorted because only the set of neighbours is checked, not their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));
}

TEST(Mesh, InwardEdgesJoinAFaceToItsSolidNeighbours)
{
    // Face_1 here is the bottom triangle 1-2-3 of the first tetrahedron; its
    // solid neighbours off the face are node 4 (first tetrahedron) and node 5
    // (second one).
    Mesh mesh;
    fixtures::addTwoTetrahedraNodes(mesh);
    auto solid = fixtures::solidEntity("Solid_1", 1);
    // The unit square at z = 0 is a face of the unit box, so the box contains it.
    auto face = fixtures::faceEntity("Face_1", 2);
    mesh.addEntity(solid);
    mesh.addEntity(face);
    addElement(mesh, TRI, {1, 2, 3}, face);
    addElement(mesh, TETRA, {1, 2, 3, 4}, solid);
    // The second tetrahedron lists the shared face in the opposite turn, so its off-face corner is
    // node 5.
    addElement(mesh, TETRA, {1, 3, 2, 5}, solid);

    // The new lines go into an entity named after the face with "_CH" appended; it has id 0 and is
    // not primary.
    mesh.addInwardEdges(face);

    auto edges = mesh.getEntityByName("Face_1_CH");
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->getId(), 0);
    EXPECT_FALSE(edges->isPrimary());
    std::vector<std::vector<int>> lines;
    for (const auto& line : edges->getElements()) {
        EXPECT_EQ(line->getType(), LINE);
        lines.push_back(idsOf(line->getNodes()));
    }
    // Per face node in id order, its neighbours ordered by object identity.
    ASSERT_EQ(lines.size(), 6u);
    for (int n = 0; n < 3; ++n) {
        // Each node's pair of end points is sorted because neighbour order follows object identity
        // rather than id.
        std::vector<int> ends{lines[2 * n][1], lines[2 * n + 1][1]};
        std::sort(ends.begin(), ends.end());
        EXPECT_EQ(lines[2 * n][0], n + 1);
        EXPECT_EQ(ends, (std::vector<int>{4, 5}));
    }
    // The mesh held 3 elements, and the 6 lines are appended after them with following ids, so the
    // last one is 9.
    EXPECT_EQ(mesh.getElements().back()->getId(), 9);
}

TEST(Mesh, UnknownFormatsAreRefusedAndWriteNothing)
{
    ScopedTempFolder temp;
    TemporaryFolder out;
    auto mesh = fixtures::twoTetrahedra();
    std::string path = out.str() + "/mesh.vtk";
    try {
        mesh->exportMesh(path, "VTK", 0);
        FAIL() << "no exception";
    } catch (const tavin_exception& e) {
        EXPECT_STREQ(e.what(), "Mesh format VTK not supported");
    }
    // The format is refused before any file is opened, so nothing exists at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
    try {
        mesh->importMesh(path, "ELMER", 0);
        FAIL() << "no exception";
    } catch (const tavin_exception& e) {
        EXPECT_STREQ(e.what(), "Mesh format ELMER not supported");
    }
    // A refused import leaves the mesh as it was, with the fixture's 5 nodes.
    EXPECT_EQ(mesh->getNodeCount(), 5u);
}

TEST(Mesh, ImportWithTheOpenFoamNameReadsGmsh)
{
    TemporaryFolder out;
    std::string path = out.str() + "/two.msh";
    fixtures::twoTetrahedra()->exportMesh(path, "GMSH", 0);
    auto copy = std::make_shared<Mesh>();
    // The "OF" name is accepted for import and reads the Gmsh file written just above: 5 nodes and
    // 8 elements come back.
    copy->importMesh(path, "OF", 0);
    EXPECT_EQ(copy->getNodeCount(), 5u);
    EXPECT_EQ(copy->getElementCount(), 8u);
}

TEST(Mesh, ClearEmptiesTheListsAndExpiresEntityLinks)
{
    auto mesh = fixtures::twoTetrahedra();
    auto solid = mesh->getEntityByName("Solid_1");
    mesh->clear();
    EXPECT_EQ(mesh->getNodeCount(), 0u);
    EXPECT_EQ(mesh->getElementCount(), 0u);
    EXPECT_EQ(mesh->getEntityCount(), 0u);
    // The entity held outside the mesh survives, but once the mesh drops its content its element
    // and node lists come back empty.
    EXPECT_TRUE(solid->getElements().empty());
    EXPECT_TRUE(solid->getNodes().empty());
}
