// Building a mesh generator on a shape and registering entities with their
// parameter records.
#include "MeshGeneratorFixtures.h"

#include "ScenarioShapes.h"
#include "ScenarioSupport.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/generator/MeshGenerator.h"
#include "topology/MeshParameters.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <gtest/gtest.h>

using namespace generatorFixtures;

namespace {

// The first sub-shape of the given type in TopExp_Explorer order.
TopoDS_Shape firstOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    return TopExp_Explorer(shape, type).Current();
}

// An id of 0 leaves the numbering to addEntity; the tests below show it then gets the count of
// entities registered so far, itself included.
std::shared_ptr<TopoEntity> entity(const TopoDS_Shape& shape, const std::string& name, int id = 0)
{
    return std::make_shared<TopoEntity>(shape, name, id);
}

// The mode is the highest content of the shape: 0 for edges and wires, 1 for faces and shells, and
// 2 for solids. The dimension is always the mode plus one.
TEST(MeshGeneratorSetup, MeshModeFollowsTheHighestContentOfTheShape)
{
    // The two overlapping boxes are fused into one compound, which must still count as solid
    // content and give mode 2.
    TopTools_ListOfShape boxes;
    boxes.Append(makeTestBox(32, 55, 12));
    boxes.Append(makeTestBox(60, 27, 27));
    const struct
    {
        const char* what;
        TopoDS_Shape shape;
        int mode;
    } cases[] = {
        {"edge", firstOf(box(), TopAbs_EDGE), 0},
        {"wire", firstOf(makeTestProfile(), TopAbs_WIRE), 0},
        {"face", makeTestProfile(), 1},
        {"shell of a surface model", firstOf(box(), TopAbs_SHELL), 1},
        {"solid", box(), 2},
        {"compound of two boxes", fuseShapes(boxes), 2},
    };
    for (const auto& c : cases) {
        MeshGenerator generator(c.shape);
        EXPECT_EQ(generator.getMeshMode(), c.mode) << c.what;
        EXPECT_EQ(generator.getDimension(), c.mode + 1) << c.what;
    }
}

TEST(MeshGeneratorSetup, ShapesWithoutEdgesFacesOrSolidsAreRefused)
{
    ScopedTempFolder temp;
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    TopoDS_Shell emptyShell;
    BRep_Builder().MakeShell(emptyShell);
    // An empty shell, a lone vertex, an empty compound and a null shape have no edge, face or
    // solid, so each constructor call must throw.
    const TopoDS_Shape refused[] = {emptyShell, BRepBuilderAPI_MakeVertex(gp_Pnt()).Shape(), empty, TopoDS_Shape()};
    for (const auto& shape : refused)
        EXPECT_EQ(tavinErrorOf([&] { MeshGenerator generator(shape); }),
                  "Cannot initialize Mesh Generator, cannot determine type of shape");
}

TEST(MeshGeneratorSetup, DefaultParametersAreSizedFromTheShape)
{
    MeshGenerator generator(box());
    // The box is 32 by 55 by 12, so the diagonal is sqrt(4193), about 64.75. Max h should be about
    // 3.24, and min h should be the shortest side, 12. The tolerance is 0.1% of the diagonal,
    // about 0.065.
    const double diagonal = std::sqrt(32.0 * 32 + 55 * 55 + 12 * 12);
    EXPECT_NEAR(generator.getDefaultParameters()->getMaxH(), diagonal / 20, 1e-3 * diagonal);
    EXPECT_NEAR(generator.getDefaultParameters()->getMinH(), 12.0, 1e-3 * diagonal);
}

TEST(MeshGeneratorSetup, AnEdgeIsRegisteredOnceUnlessTheCheckIsSkipped)
{
    MeshGenerator generator(box());
    const TopoDS_Shape edge = firstOf(box(), TopAbs_EDGE);
    EXPECT_TRUE(generator.addEntity(entity(edge, "Edge_1")));
    // The same edge under a new name is a duplicate, so it is refused.
    EXPECT_FALSE(generator.addEntity(entity(edge, "Edge_2")));
    auto again = entity(edge, "Edge_2");
    // Passing true skips the duplicate check. The entity is accepted and numbered 2, because two
    // entities are now registered.
    EXPECT_TRUE(generator.addEntity(again, true));
    EXPECT_EQ(again->getId(), 2);
    ASSERT_EQ(generator.getEntities().size(), 2u);
    // The mesh registry gets a record for each accepted entity, so it grows with the entity list.
    EXPECT_EQ(generator.getEntityMeshes().getEntityMeshes().size(), 2u);
}

TEST(MeshGeneratorSetup, EveryBoxEdgeIsRegisteredOnceAndNumberedWithoutGaps)
{
    MeshGenerator generator(box());
    int visits = 0;
    // The explorer meets each edge once for every face it bounds: 6 faces times 4 edges gives 24
    // visits for 12 distinct edges.
    for (TopExp_Explorer explorer(box(), TopAbs_EDGE); explorer.More(); explorer.Next())
        ++visits;
    const auto accepted = registerSubShapes(generator, box(), TopAbs_EDGE, {"Edge_"});
    EXPECT_EQ(visits, 24);
    // Only the 12 distinct edges are accepted, numbered and named 1 to 12 in acceptance order.
    ASSERT_EQ(accepted.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(accepted[i]->getId(), i + 1);
        EXPECT_EQ(accepted[i]->getName(), "Edge_" + std::to_string(i + 1));
    }
}

TEST(MeshGeneratorSetup, NamesOfTheWireScenarioFollowEveryVisit)
{
    const TopoDS_Shape face = makeTestProfile();
    MeshGenerator generator(firstOf(face, TopAbs_WIRE));
    // Here the 12 names run from Edge_0 to Edge_11, so the numbering starts at 0.
    registerSubShapes(generator, face, TopAbs_EDGE, {"Edge_", 0, true});
    ASSERT_EQ(generator.getEntities().size(), 12u);
    EXPECT_EQ(generator.getEntities().front()->getName(), "Edge_0");
    EXPECT_EQ(generator.getEntities().back()->getName(), "Edge_11");
}

TEST(MeshGeneratorSetup, DegeneratedEdgesOfASphereAreRefused)
{
    const TopoDS_Shape sphere = makeTestSphere();
    MeshGenerator generator(sphere);
    int refusedDegenerated = 0;
    // Only the degenerated pole edges are tried. An empty entity list afterwards therefore shows
    // that both were refused.
    for (TopExp_Explorer explorer(sphere, TopAbs_EDGE); explorer.More(); explorer.Next())
        if (BRep_Tool::Degenerated(TopoDS::Edge(explorer.Current())))
            refusedDegenerated += generator.addEntity(entity(explorer.Current(), "pole")) ? 0 : 1;
    EXPECT_EQ(refusedDegenerated, 2);
    EXPECT_TRUE(generator.getEntities().empty());
}

TEST(MeshGeneratorSetup, GivenIdsAreKeptAndCountedIdsMayCollideWithThem)
{
    MeshGenerator generator(box());
    auto given = entity(firstOf(box(), TopAbs_FACE), "given", 2);
    auto counted = entity(firstOf(box(), TopAbs_EDGE), "counted");
    ASSERT_TRUE(generator.addEntity(given));
    ASSERT_TRUE(generator.addEntity(counted));
    EXPECT_EQ(given->getId(), 2);
    // A given non-zero id is kept as it is. A counted id is the registration count, 2 here, so
    // nothing stops it from equalling a given id.
    EXPECT_EQ(counted->getId(), 2);
}

TEST(MeshGeneratorSetup, EntityParametersReachOnlyThePartsBelow)
{
    auto generator = registeredGenerator(box(), 7, 2);
    const auto& registry = generator->getEntityMeshes();
    const auto defaults = generator->getDefaultParameters();
    const auto face = entityNamed(*generator, "Face_1");
    const auto solid = entityNamed(*generator, "Solid_1");

    auto fine = std::make_shared<MeshParameters>();
    // The records are compared as shared pointers, so each entity must hold this very record
    // object.
    generator->setEntityParameters(fine, face);
    int withFine = 0;
    for (const auto& registered : generator->getEntities()) {
        const bool inFace = registered == face || registered->isPartOf(face);
        EXPECT_EQ(registry.getMeshParameters(registered), inFace ? fine : defaults) << registered->getName();
        withFine += inFace ? 1 : 0;
    }
    // The face itself and its four edges get the record, and every other entity keeps the default
    // record.
    EXPECT_EQ(withFine, 5); // the face and its four edges

    auto solidRecord = std::make_shared<MeshParameters>();
    // Every registered entity lies in the solid, so all of them take its record.
    generator->setEntityParameters(solidRecord, solid);
    for (const auto& registered : generator->getEntities())
        EXPECT_EQ(registry.getMeshParameters(registered), solidRecord) << registered->getName();

    // Setting the defaults puts the default record back on every entity, overriding the records
    // set on the face and the solid.
    generator->setDefaultParameters(defaults);
    for (const auto& registered : generator->getEntities())
        EXPECT_EQ(registry.getMeshParameters(registered), defaults) << registered->getName();
}

TEST(MeshGeneratorSetup, NewEntitiesShareTheDefaultRecord)
{
    MeshGenerator generator(box());
    auto record = std::make_shared<MeshParameters>();
    generator.setDefaultParameters(record);
    auto edge = entity(firstOf(box(), TopAbs_EDGE), "Edge_1");
    // An entity added after setDefaultParameters is given that same default record object.
    generator.addEntity(edge);
    EXPECT_EQ(generator.getEntityMeshes().getMeshParameters(edge), record);
}

} // namespace
