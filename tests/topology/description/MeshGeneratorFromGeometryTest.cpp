/*
 * Meshing tests for a generator built from prepared geometry: two touching boxes described by
 * every solid, face and edge, plus one non-primary box far away. The checks cover which entities
 * the generator registers and that a null geometry is refused. They also check that the generated
 * volume mesh joins the two solids through the very nodes of their shared face. The fixture adds
 * all entities and calls prepare before any test builds a generator.
 */
#include "DescriptionFixtures.h"

#include "common/TestSupport.h"
#include "mesh/model/Mesh.h"
#include "mesh/generator/MeshGenerator.h"
#include "tavin_exception.h"
#include "topology/MeshParameters.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace description_fixtures;

namespace {

// Returns the ids of the nodes of one named entity mesh. A missing entity is reported as a
// non-fatal failure and gives an empty set, so the caller's later checks still run.
std::set<int> nodeIds(const Mesh& mesh, const std::string& entity)
{
    std::set<int> ids;
    auto entityMesh = mesh.getEntityByName(entity);
    if (!entityMesh) {
        ADD_FAILURE() << "no entity mesh " << entity;
        return ids;
    }
    for (const auto& node : mesh.getEntityNodes(entityMesh))
        ids.insert(node->getId());
    return ids;
}

// Two boxes sharing a face, described with every solid, face and edge, and
// one auxiliary (non-primary) solid far away.
class MeshGeneratorFromGeometryTest : public ::testing::Test
{
protected:
    MeshGeneratorFromGeometryTest() : geometry(std::make_shared<GeometryData>(folder.str()))
    {
        // The indexed map holds each distinct edge once, so the four edges of the shared face are
        // not named twice.
        TopTools_IndexedMapOfShape edges;
        for (const auto& [name, solid] : boxes.solids)
            TopExp::MapShapes(solid, TopAbs_EDGE, edges);
        for (const auto& [name, shape] : boxes.solids)
            geometry->addEntity(std::make_shared<TopoEntity>(shape, name));
        for (const auto& [name, shape] : boxes.faces)
            geometry->addEntity(std::make_shared<TopoEntity>(shape, name));
        for (int i = 1; i <= edges.Extent(); ++i)
            geometry->addEntity(std::make_shared<TopoEntity>(edges(i), "Edge_" + std::to_string(i)));
        auxiliary = std::make_shared<TopoEntity>(fixtures::box(1, 1, 1, 10), "Auxiliary");
        // Marked non-primary, so the generator must skip this box in both registration and
        // meshing.
        auxiliary->setPrimary(false);
        geometry->addEntity(auxiliary);
        geometry->prepare();
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    TwoBoxes boxes = twoTouchingBoxes();
    std::shared_ptr<GeometryData> geometry;
    std::shared_ptr<TopoEntity> auxiliary;
};

TEST_F(MeshGeneratorFromGeometryTest, RegistersThePrimaryEntitiesWithTheirIds)
{
    MeshGenerator generator(geometry);

    EXPECT_EQ(generator.getMeshMode(), 2);
    const auto& registered = generator.getEntities();
    // 2 solids, 6 + 6 - 1 = 11 faces and 12 + 12 - 4 = 20 edges, as the touching boxes share one
    // face and its four edges.
    EXPECT_EQ(registered.size(), 2u + 11u + 20u);
    EXPECT_EQ(std::count(registered.begin(), registered.end(), auxiliary), 0);
    for (const auto& entity : registered)
        EXPECT_EQ(entity, geometry->getEntity(entity->getName()));
    EXPECT_EQ(geometry->getEntity("Solid_2")->getId(), 2);
    EXPECT_EQ(generator.getEntityMeshes().getEntityMeshes().size(), registered.size());
}

// The description has named every piece once: even geometrically equal
// primary entities are all registered.
TEST_F(MeshGeneratorFromGeometryTest, EqualShapesAreAllRegistered)
{
    // Same shape as Solid_1 under a new name: it still adds one registered entity.
    geometry->addEntity(std::make_shared<TopoEntity>(boxes.solids[0].second, "Copy_of_Solid_1"));
    MeshGenerator generator(geometry);
    EXPECT_EQ(generator.getEntities().size(), 2u + 11u + 20u + 1u);
    EXPECT_THROW(MeshGenerator(std::shared_ptr<GeometryData>()), tavin_exception);
}

TEST_F(MeshGeneratorFromGeometryTest, MeshesBothSolidsConformingAtTheSharedFace)
{
    MeshGenerator generator(geometry);
    auto parameters = std::make_shared<MeshParameters>();
    parameters->setMaxH(0.5);
    parameters->setMinH(0.1);
    generator.setDefaultParameters(parameters);

    std::shared_ptr<Mesh> mesh = generator.generate();

    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getDimension(), 3);
    std::set<int> left = nodeIds(*mesh, "Solid_1");
    std::set<int> right = nodeIds(*mesh, "Solid_2");
    std::set<int> shared = nodeIds(*mesh, boxes.sharedFace);
    ASSERT_FALSE(shared.empty());
    EXPECT_FALSE(left.empty());
    EXPECT_FALSE(right.empty());
    // Both solids' tetrahedra use the very nodes of the shared face.
    EXPECT_TRUE(std::includes(left.begin(), left.end(), shared.begin(), shared.end()));
    EXPECT_TRUE(std::includes(right.begin(), right.end(), shared.begin(), shared.end()));
    std::set<int> common;
    std::set_intersection(left.begin(), left.end(), right.begin(), right.end(),
                          std::inserter(common, common.begin()));
    // The two solids have exactly the shared face's nodes in common, which means the mesh is
    // conforming there.
    EXPECT_EQ(common, shared);
    MeshStats statistics = mesh->getStatistics();
    EXPECT_GT(statistics.entities["Solid_1"].countByType[TETRA], 0);
    EXPECT_GT(statistics.entities["Solid_2"].countByType[TETRA], 0);
    EXPECT_FALSE(mesh->getEntityByName("Auxiliary"));
}

} // namespace
