// Entity meshes and the registry the mesh generator keeps them in.
#include "mesh/model/MeshEntity.h"
#include "mesh/generator/MeshEntityRegistry.h"

#include "tavin_exception.h"
#include "topology/MeshParameters.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

namespace {

// Runs the action and requires a tavin_exception whose what() equals the expected text. A normal
// return is recorded as a failure, and an exception of any other type propagates to gtest.
void expectMessage(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const tavin_exception& e) {
        EXPECT_EQ(e.what(), message);
    }
}

} // namespace

TEST(MeshEntity, TwoTrianglesSharingAnEdgeHaveFourDistinctNodes)
{
    // Four nodes form a unit square. The two triangles share nodes 2 and 3, so the face has 2
    // elements but only 4 distinct nodes, which shows that getNodes removes duplicates.
    Mesh mesh;
    fixtures::addNode(mesh, 0, 0, 0);
    fixtures::addNode(mesh, 1, 0, 0);
    fixtures::addNode(mesh, 0, 1, 0);
    fixtures::addNode(mesh, 1, 1, 0);
    auto face = fixtures::faceEntity("Face_1", 1);
    mesh.addEntity(face);
    fixtures::addElement(mesh, TRI, {1, 2, 3}, face);
    fixtures::addElement(mesh, TRI, {2, 4, 3}, face);
    EXPECT_EQ(face->getElements().size(), 2u);
    EXPECT_EQ(face->getNodes().size(), 4u);

    // A copy carries the links but no meshing state.
    face->setMeshParameters(std::make_shared<MeshParameters>());
    // Building a MeshEntity from the face keeps its element links and name. It drops the
    // parameters set just above, the Netgen mesh and the local size tree.
    MeshEntity copy(face);
    EXPECT_EQ(copy.getElements().size(), 2u);
    EXPECT_EQ(copy.getName(), "Face_1");
    EXPECT_EQ(copy.getMeshParameters(), nullptr);
    EXPECT_FALSE(copy.hasNetgenMesh());
    EXPECT_EQ(copy.getLocalH(), nullptr);
}

TEST(MeshEntity, NameAndIdEntitiesHaveNoRealGeometry)
{
    // Without a shape, the entity reports dimension 0 and type UNDEFINED, while a fixture built
    // from a shape reports its real type, such as SOLID.
    MeshEntity read("Inlet", 5);
    EXPECT_EQ(read.getDimension(), 0);
    EXPECT_EQ(read.getType(), TopoEntity::UNDEFINED);
    EXPECT_EQ(read.getId(), 5);
    EXPECT_EQ(fixtures::solidEntity("Solid_1", 1)->getType(), TopoEntity::SOLID);
}

TEST(MeshEntityRegistry, LookupsMatchByNameAndReportMisses)
{
    ScopedTempFolder temp;
    MeshEntityRegistry registry;
    auto first = fixtures::faceEntity("Face_1", 1);
    auto twin = fixtures::faceEntity("Face_1", 2);
    // Two registered meshes share the name Face_1. The entity-based calls below match by name, so
    // both of them receive the parameters and the size tree.
    registry.addEntityMesh(first);
    registry.addEntityMesh(twin);
    // The caller's own entity object: only its name matters.
    auto callers = std::make_shared<TopoEntity>(BRepPrimAPI_MakeBox(2, 2, 2).Shape(), "Face_1");
    auto stranger = std::make_shared<TopoEntity>(BRepPrimAPI_MakeBox(2, 2, 2).Shape(), "Face_2");

    auto parameters = std::make_shared<MeshParameters>();
    registry.setMeshParameters(callers, parameters);
    EXPECT_EQ(first->getMeshParameters(), parameters);
    EXPECT_EQ(twin->getMeshParameters(), parameters);
    EXPECT_EQ(registry.getMeshParameters(callers), parameters);

    EXPECT_FALSE(registry.hasNetgenMesh(callers));
    EXPECT_FALSE(registry.hasNetgenMesh(stranger));
    EXPECT_EQ(registry.getNetgenMesh(callers), nullptr);
    EXPECT_EQ(registry.getLocalH(stranger), nullptr);
    // Any non-null pointer will do here, because the tree is only stored and compared.
    auto* tree = reinterpret_cast<netgen::LocalH*>(&registry); // opaque, never dereferenced
    registry.setLocalH(callers, tree);
    EXPECT_EQ(twin->getLocalH(), tree);
    // A setter given an unknown name neither throws nor changes any registered row.
    registry.setMeshParameters(stranger, nullptr); // no such name: no effect
    EXPECT_EQ(first->getMeshParameters(), parameters);

    // The getters, unlike the setters, throw for an unknown name and quote that name in the
    // message.
    expectMessage([&] { registry.getMeshParameters(stranger); }, "Could not find MeshParameters for entity Face_2");
    expectMessage([&] { registry.getNetgenMesh(stranger); }, "Could not find mesh for entity Face_2");
    // The name match is case-sensitive, and the exact name returns the first of the two
    // duplicates.
    expectMessage([&] { registry.getEntityMesh("face_1"); }, "Could not identify entity named face_1");
    EXPECT_EQ(registry.getEntityMesh("Face_1"), first);
}

TEST(MeshEntityRegistry, ShapeLookupIsGeometric)
{
    MeshEntityRegistry registry;
    auto small = std::make_shared<MeshEntity>(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), "Solid_1", 1);
    auto large = std::make_shared<MeshEntity>(BRepPrimAPI_MakeBox(2, 2, 2).Shape(), "Solid_2", 2);
    registry.addEntityMesh(small);
    registry.addEntityMesh(large);
    // A separately built box of the same geometry is found.
    EXPECT_EQ(registry.getTopoEntity(BRepPrimAPI_MakeBox(2, 2, 2).Shape()), large);
    EXPECT_EQ(registry.getTopoEntity(BRepPrimAPI_MakeBox(3, 3, 3).Shape()), nullptr);
}
