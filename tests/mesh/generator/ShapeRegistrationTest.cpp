// Registering and naming every solid, edge and face of a shape.
#include "mesh/generator/MeshGenerator.h"
#include "mesh/generator/ShapeRegistration.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopTools_ListOfShape.hxx>

#include <gtest/gtest.h>

namespace {

// Keeps the entities' order, so a whole registration sequence can be compared with a single
// EXPECT_EQ.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<TopoEntity>>& entities)
{
    std::vector<std::string> names;
    for (const auto& entity : entities)
        names.push_back(entity->getName());
    return names;
}

// Counts from 1 up to count, so numbered("Edge_", 3) gives Edge_1, Edge_2, Edge_3, and a count of
// 0 gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// Joins the lists in argument order, which is how the tests spell out solids, then edges, then
// faces.
std::vector<std::string> concatenated(std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace

// Names are numbered per kind, each kind from 1, while generator ids run over all accepted
// entities in that same order.
TEST(ShapeRegistration, ABoxGetsOneSolidTwelveEdgesAndSixFacesInThatOrder)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    MeshGenerator generator(box);
    const auto accepted = registerNamedSubShapes(generator, box);
    EXPECT_EQ(namesOf(accepted), concatenated({{"Solid_1"}, numbered("Edge_", 12), numbered("Face_", 6)}));
    // One solid, 12 edges and 6 faces make 19 entities, with ids 1 to 19.
    ASSERT_EQ(generator.getEntities().size(), 19u);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(generator.getEntities()[i]->getId(), i + 1);
    EXPECT_NO_THROW(generator.validateEntities());
}

TEST(ShapeRegistration, SharedFacesAndEdgesOfGluedPartsAreNamedOnce)
{
    TopTools_ListOfShape parts;
    parts.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape());
    parts.Append(BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1, 1, 1).Shape());
    // Two separate cubes would have 24 edges and 12 faces; the shared face removes 1 face and its
    // 4 edges.
    const TopoDS_Shape glued = glueShapes(parts);
    MeshGenerator generator(glued);
    const auto accepted = registerNamedSubShapes(generator, glued);
    // Two cubes sharing one face: 11 faces, 20 edges.
    EXPECT_EQ(namesOf(accepted), concatenated({numbered("Solid_", 2), numbered("Edge_", 20), numbered("Face_", 11)}));
    EXPECT_NO_THROW(generator.validateEntities());
}

// Nothing is merged here: the touching cubes give 2 × 12 edges and 2 × 6 faces, and the six copied
// faces keep 4 edges each (24) with no solid.
TEST(ShapeRegistration, DistinctPartsThatLieOnEachOtherAreRegisteredApart)
{
    // Two cubes that touch but were never glued, and the faces of a cube
    // copied one by one (an unsewn surface): coincident faces and edges
    // are distinct parts, each needing an entity of its own.
    TopoDS_Compound touching, unsewn;
    BRep_Builder builder;
    builder.MakeCompound(touching);
    builder.Add(touching, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape());
    builder.Add(touching, BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1, 1, 1).Shape());
    builder.MakeCompound(unsewn);
    for (TopExp_Explorer faces(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), TopAbs_FACE); faces.More(); faces.Next())
        builder.Add(unsewn, BRepBuilderAPI_Copy(faces.Current()).Shape());
    const struct
    {
        const char* what;
        TopoDS_Shape shape;
        std::vector<std::string> names;
    } cases[] = {
        {"touching cubes", touching, concatenated({numbered("Solid_", 2), numbered("Edge_", 24), numbered("Face_", 12)})},
        {"unsewn cube surface", unsewn, concatenated({numbered("Edge_", 24), numbered("Face_", 6)})},
    };
    for (const auto& c : cases) {
        MeshGenerator generator(c.shape);
        EXPECT_EQ(namesOf(registerNamedSubShapes(generator, c.shape)), c.names) << c.what;
        EXPECT_NO_THROW(generator.validateEntities()) << c.what;
        // A geometric copy of a part that already has its entity is a duplicate.
        const TopoDS_Shape copy = BRepBuilderAPI_Copy(generator.getEntities().back()->getShape()).Shape();
        EXPECT_FALSE(generator.addEntity(std::make_shared<TopoEntity>(copy, "Copy", 0))) << c.what;
    }
}

TEST(ShapeRegistration, DegeneratedEdgesTakeNoName)
{
    // A sphere's poles are degenerated edges; only its seam is an edge.
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(2.0).Shape();
    MeshGenerator generator(sphere);
    // The sphere gives one entity of each kind, with no entity for its poles.
    EXPECT_EQ(namesOf(registerNamedSubShapes(generator, sphere)),
              (std::vector<std::string>{"Solid_1", "Edge_1", "Face_1"}));
    EXPECT_NO_THROW(generator.validateEntities());
}

TEST(ShapeRegistration, NumbersAdvanceOnAcceptanceOrOnEveryVisit)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    MeshGenerator accepting(box);
    // {"E", 5} starts at 5 and counts only accepted edges, so a box's 12 edges run E5 to E16
    // without gaps.
    const auto gapless = registerSubShapes(accepting, box, TopAbs_EDGE, {"E", 5});
    EXPECT_EQ(gapless.front()->getName(), "E5");
    EXPECT_EQ(gapless.back()->getName(), "E16");

    MeshGenerator visiting(box);
    // With the third field true, the number advances on every visit; each edge is visited twice
    // but accepted once, so the last of the 12 names is not E11.
    const auto withGaps = registerSubShapes(visiting, box, TopAbs_EDGE, {"E", 0, true});
    ASSERT_EQ(withGaps.size(), 12u) << "every edge is met twice, once per face";
    EXPECT_EQ(withGaps.front()->getName(), "E0");
    EXPECT_NE(withGaps.back()->getName(), "E11");
}
