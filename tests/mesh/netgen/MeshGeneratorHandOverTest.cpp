// Handing mesh content back to Netgen: the whole mesh for refinement, one
// entity's mesh as the seed of a meshing step.
#include "MeshFixtures.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/model/Mesh.h"
#include "mesh/netgen/NetgenMesh.h"

#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>

using fixtures::addElement;
using fixtures::addNode;

namespace {

// Two edges (ids 7 and 3, in that order), a face (id 5) with a triangle and
// a second-order triangle, and a solid (id 9) with one tetrahedron.
std::shared_ptr<Mesh> mixedMesh()
{
    // Nodes 5, 6 and 7 are the mid-side nodes of the second-order triangle.
    auto mesh = std::make_shared<Mesh>();
    auto edgeA = fixtures::edgeEntity("Edge_a", 7);
    auto edgeB = fixtures::edgeEntity("Edge_b", 3);
    auto face = fixtures::faceEntity("Face_1", 5);
    auto solid = fixtures::solidEntity("Solid_1", 9);
    for (const auto& entity : {edgeA, edgeB, face, solid})
        mesh->addEntity(entity);
    for (const auto& p : std::vector<std::array<double, 3>>{
             {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}})
        addNode(*mesh, p[0], p[1], p[2]);
    addElement(*mesh, LINE, {1, 2}, edgeA);
    addElement(*mesh, LINE, {1, 3}, edgeB);
    addElement(*mesh, TRI, {1, 2, 4}, face);
    addElement(*mesh, TRI2, {1, 2, 3, 5, 6, 7}, face);
    addElement(*mesh, TETRA, {1, 2, 3, 4}, solid);
    return mesh;
}

std::array<double, 3> pointOf(const Node& node)
{
    return {node.getX(), node.getY(), node.getZ()};
}

TEST(MeshHandOver, WholeMeshNumbersEdgesAndFacesInEntityOrder)
{
    const auto mesh = mixedMesh();
    // Captures standard output during the conversion so that its exact text can be pinned.
    testing::internal::CaptureStdout();
    const auto netgen = mesh->toNetgenMesh();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 2\n7 1\n");

    ASSERT_EQ(netgen->getPointCount(), 7);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(netgen->getPoint(i), pointOf(*mesh->getNode(i)));
    ASSERT_EQ(netgen->getSegmentCount(), 2);
    // Edge indices follow the order in which the entities were added: Edge_a (id 7) gets 1 and
    // Edge_b (id 3) gets 2.
    EXPECT_EQ(netgen->getSegmentEdgeIndex(1), 1);
    EXPECT_EQ(netgen->getSegmentEdgeIndex(2), 2);
    EXPECT_EQ(netgen->getSegment(2), (std::array<int, 2>{1, 3}));

    // The second-order triangle goes over as the triangle of its corners.
    ASSERT_EQ(netgen->getSurfaceElementCount(), 2);
    std::vector<int> points;
    EXPECT_EQ(netgen->getSurfaceElement(2, points), TRI);
    EXPECT_EQ(points, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(netgen->getSurfaceElementFaceIndex(2), 1);

    ASSERT_EQ(netgen->getVolumeElementCount(), 1);
    // The whole-mesh conversion keeps the solid's id 9 as the domain, whereas the entity mesh
    // below numbers it 1.
    EXPECT_EQ(netgen->getVolumeElementDomain(1), 9);
}

TEST(MeshHandOver, EntityMeshIsMovedByTheTransformationAndTheMeshIsNot)
{
    const auto mesh = mixedMesh();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(1, 0, 0));
    // Every point of the face's mesh is shifted by +1 in x.
    const auto netgen = mesh->getEntityNetgenMesh("Face_1", shift);

    // The face's distinct nodes, in id order; only its first-order triangle.
    ASSERT_EQ(netgen->getPointCount(), 7);
    for (int i = 1; i <= 7; ++i) {
        const auto node = pointOf(*mesh->getNode(i));
        EXPECT_EQ(netgen->getPoint(i), (std::array<double, 3>{node[0] + 1, node[1], node[2]}));
    }
    // The Mesh's own node keeps x = 1, so the transformation only touches the copy.
    EXPECT_EQ(mesh->getNode(2)->getX(), 1.0);
    ASSERT_EQ(netgen->getSurfaceElementCount(), 1);
    EXPECT_EQ(netgen->getSurfaceElementFaceIndex(1), 1);

    const auto solid = mesh->getEntityNetgenMesh("Solid_1", gp_Trsf());
    ASSERT_EQ(solid->getVolumeElementCount(), 1);
    std::vector<int> points;
    solid->getVolumeElement(1, points);
    // Corners 3 and 4 come back swapped relative to the element's order 1-2-3-4.
    EXPECT_EQ(points, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(solid->getVolumeElementDomain(1), 1);
}

TEST(MeshHandOver, EdgeSegmentsAreTurnedToRunAlongTheCurve)
{
    // The edge runs along +x; its one line leaves the origin at an angle.
    for (const double angle : {2.5, 2.2}) {
        Mesh mesh;
        auto edge = fixtures::edgeEntity("Edge_1", 1);
        mesh.addEntity(edge);
        addNode(mesh, 0, 0, 0);
        addNode(mesh, std::cos(angle), std::sin(angle), 0);
        addElement(mesh, LINE, {1, 2}, edge);

        const auto netgen = mesh.getEntityNetgenMesh("Edge_1", gp_Trsf());
        ASSERT_EQ(netgen->getSegmentCount(), 1);
        // The threshold π − 0.8 lies near 2.34, so the line at 2.5 rad is reversed and the one at
        // 2.2 rad keeps its order.
        const bool reversed = angle > M_PI - 0.8;
        EXPECT_EQ(netgen->getSegment(1), (reversed ? std::array<int, 2>{2, 1} : std::array<int, 2>{1, 2}))
            << "angle " << angle;
        EXPECT_EQ(netgen->getSegmentEdgeIndex(1), 1);
    }
}

TEST(MeshHandOver, EntitiesThatCannotBeHandedOverAreRefused)
{
    ScopedTempFolder temp;
    Mesh mesh;
    mesh.addEntity(fixtures::edgeEntity("Edge_empty", 1));
    EXPECT_EQ(tavinErrorOf([&] { mesh.getEntityNetgenMesh("Edge_empty", gp_Trsf()); }),
              "No elements attached to staring vertex found for entity Edge_empty");
    // An unknown entity name is refused with its own exact message.
    EXPECT_EQ(tavinErrorOf([&] { mesh.getEntityNetgenMesh("nope", gp_Trsf()); }),
              "Could not find mesh for entity nope");
}

} // namespace
