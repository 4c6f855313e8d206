/*
 * Tests the fusion helpers: sorting a shape list by type, fusing shapes into pieces that share
 * faces, gluing solids so that touching faces become one, picking domain shapes from named
 * entities, and fusing then writing STEP. Shared faces are counted with commonFaceCount, which
 * tests OCCT identity (IsSame) and not coincident geometry. A fused or glued result must therefore
 * reuse one face object in both solids. Area sums count such a shared face each time it is met.
 */
#include "topology/ShapeAlgorithms/ShapeFusion.h"

#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Gives each shape's type in list order, for comparing with an expected sequence after sorting.
std::vector<TopAbs_ShapeEnum> typesOf(const TopTools_ListOfShape& list)
{
    std::vector<TopAbs_ShapeEnum> types;
    for (const TopoDS_Shape& shape : list)
        types.push_back(shape.ShapeType());
    return types;
}

// Faces that are the same OCCT face (not merely at the same place) in both.
int commonFaceCount(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // Compares every face of a with every face of b, so the work grows with the product of their
    // face counts.
    int shared = 0;
    for (const TopoDS_Shape& fa : subShapes(a, TopAbs_FACE))
        for (const TopoDS_Shape& fb : subShapes(b, TopAbs_FACE))
            shared += fa.IsSame(fb) ? 1 : 0;
    return shared;
}

} // namespace

TEST(ShapeFusion, SortKeepsSolidsFacesEdgesVerticesInOrder)
{
    TopoDS_Shape solidA = box(1, 1, 1), solidB = box(1, 1, 1, 5, 0, 0);
    TopoDS_Shape face = rectangle(1, 1), edge = segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    // Eight shapes go in, including a shell, a wire and a compound. Only five come out, so the
    // sort drops those other types.
    TopTools_ListOfShape list = listOf({vertex(0, 0, 0), edge, firstSubShape(solidA, TopAbs_SHELL), solidA, face,
                                        compound({solidB}), solidB, firstSubShape(solidA, TopAbs_WIRE)});
    sortShapesByType(list);
    // The two solids keep their input order, solidA before solidB, so order within a type is
    // preserved.
    EXPECT_EQ(typesOf(list), (std::vector<TopAbs_ShapeEnum>{TopAbs_SOLID, TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE,
                                                            TopAbs_VERTEX}));
    EXPECT_TRUE(list.First().IsSame(solidA));
    EXPECT_TRUE((++list.begin())->IsSame(solidB));
}

TEST(ShapeFusion, FuseSplitsAndShares)
{
    TopoDS_Shape single = box(1, 1, 1);
    // A single argument comes back as the same shape (IsEqual), not as a rebuilt one.
    EXPECT_TRUE(fuseShapes(listOf({single})).IsEqual(single));

    // A face cutting through a box: the box is split in two and the face's
    // inner part is shared by both halves.
    TopoDS_Shape cube = box(10, 10, 10);
    // The 20 x 20 face centred at (5, 5) and lifted to z = 5 overhangs the 10-cube on every side,
    // so it cuts the cube at half height.
    TopoDS_Shape cut = translated(rectangle(20, 20, 5, 5), 0, 0, 5);
    TopoDS_Shape fused = fuseShapes(listOf({cut, cube}));
    ASSERT_FALSE(fused.IsNull());
    EXPECT_EQ(countSubShapes(fused, TopAbs_SOLID), 2);
    EXPECT_NEAR(getVolume(fused), 1000.0, 1e-6);
    // Each half has 400 of surface, the inner part of the face counted once
    // more as a face of its own (100) and the face's rim (300): shared faces
    // are counted every time they are met.
    EXPECT_NEAR(getArea(fused), 2 * 400.0 + 100.0 + 300.0, 1e-6);
    std::vector<TopoDS_Shape> halves = subShapes(fused, TopAbs_SOLID);
    // The two halves must reference one face object at z = 5, not two coincident copies.
    EXPECT_EQ(commonFaceCount(halves[0], halves[1]), 1);
    EXPECT_EQ(getMainShapeType(fused), TopAbs_SOLID);
    // The arguments are left as they were.
    EXPECT_EQ(countSubShapes(cube, TopAbs_FACE), 6);
    // An empty list fuses to a null shape.
    EXPECT_TRUE(fuseShapes(TopTools_ListOfShape()).IsNull());
}

TEST(ShapeFusion, GluedBoxesShareTheirCommonFace)
{
    ScopedTempFolder temp;
    TopoDS_Shape left = box(10, 10, 10), right = box(10, 10, 10, 10, 0, 0);
    // The two cubes touch at x = 10. Before gluing there are 12 faces and 24 edges. Gluing merges
    // the shared face and its four edges, leaving 11 faces and 20 edges.
    EXPECT_EQ(countDistinctSubShapes(compound({left, right}), TopAbs_FACE), 12);

    TopoDS_Shape glued = glueShapes(listOf({left, right}));
    EXPECT_EQ(countSubShapes(glued, TopAbs_SOLID), 2);
    EXPECT_EQ(countDistinctSubShapes(glued, TopAbs_FACE), 11);
    EXPECT_EQ(countDistinctSubShapes(glued, TopAbs_EDGE), 20);
    EXPECT_NEAR(getVolume(glued), 2000.0, 1e-6);
    // The face of x = 10 is one face used by both solids.
    std::vector<TopoDS_Shape> solids = subShapes(glued, TopAbs_SOLID);
    EXPECT_EQ(commonFaceCount(solids[0], solids[1]), 1);
}

TEST(ShapeFusion, GlueTakesOnlyTheLowestShapeType)
{
    ScopedTempFolder temp;
    TopoDS_Shape single = rectangle(1, 1);
    EXPECT_TRUE(glueShapes(listOf({single})).IsEqual(single));
    // An empty list and a list holding only null shapes both give an empty compound, not a null
    // shape as fuseShapes does.
    for (const TopoDS_Shape& nothing : {glueShapes(TopTools_ListOfShape()), glueShapes(listOf({TopoDS_Shape(), TopoDS_Shape()}))}) {
        ASSERT_FALSE(nothing.IsNull());
        EXPECT_EQ(nothing.ShapeType(), TopAbs_COMPOUND);
        EXPECT_FALSE(TopoDS_Iterator(nothing).More());
    }

    // The rectangle and the null shape are dropped because solids are the lowest type present.
    // Only the two stacked cubes are glued, so 11 faces remain.
    TopoDS_Shape glued = glueShapes(
        listOf({rectangle(50, 50, 100, 100), TopoDS_Shape(), box(10, 10, 10), box(10, 10, 10, 0, 0, 10)}));
    EXPECT_EQ(countSubShapes(glued, TopAbs_SOLID), 2);
    EXPECT_EQ(countDistinctSubShapes(glued, TopAbs_FACE), 11);
    // Loose faces are kept when they are what is glued.
    TopoDS_Shape faces = glueShapes(listOf({rectangle(1, 1), rectangle(1, 1, 1, 0), segment(gp_Pnt(9, 9, 9), gp_Pnt(9, 9, 10))}));
    EXPECT_EQ(countDistinctSubShapes(faces, TopAbs_FACE), 2);
    EXPECT_EQ(countDistinctSubShapes(faces, TopAbs_EDGE), 7);
}

TEST(ShapeFusion, DomainShapesArePrimaryEntitiesOfTheHighestKind)
{
    // With TAVIN_APP unset, the domains are the two primary solids in entity order. The faces are
    // a lower kind, and Solid_3 is left out as not primary.
    ScopedEnvironment app("TAVIN_APP", std::nullopt);
    TopoDS_Shape a = box(1, 1, 1), b = box(1, 1, 1, 2, 0, 0), c = box(1, 1, 1, 4, 0, 0);
    auto auxiliary = std::make_shared<TopoEntity>(c, "Solid_3");
    auxiliary->setPrimary(false);
    std::vector<std::shared_ptr<TopoEntity>> entities = {
        std::make_shared<TopoEntity>(firstSubShape(a, TopAbs_FACE), "Face_1"),
        std::make_shared<TopoEntity>(a, "Solid_1"),
        std::make_shared<TopoEntity>(firstSubShape(b, TopAbs_FACE), "Face_2"),
        auxiliary,
        std::make_shared<TopoEntity>(b, "Solid_2"),
    };
    TopTools_ListOfShape domains = getDomainShapes(entities);
    ASSERT_EQ(domains.Extent(), 2);
    EXPECT_TRUE(domains.First().IsSame(a));
    EXPECT_TRUE(domains.Last().IsSame(b));

    ScopedEnvironment vorlaxen("TAVIN_APP", std::string("VORLAXEN"));
    // With TAVIN_APP set to VORLAXEN, four of the five entities are returned, so the selection
    // above does not hold there. An empty entity list gives an empty list.
    EXPECT_EQ(getDomainShapes(entities).Extent(), 4);
    EXPECT_EQ(getDomainShapes({}).Extent(), 0);
}

TEST(ShapeFusion, FuseAndWriteStep)
{
    ScopedTempFolder temp;
    std::string file = temp.str() + "/fused.step";
    // The two unit boxes overlap by half, and the fused result is written to a non-empty file.
    fuseAndWriteStep(listOf({box(1, 1, 1), box(1, 1, 1, 0.5, 0, 0)}), file);
    EXPECT_FALSE(readTextFile(file).empty());

    // Stdout is captured because fusing an empty list reports the null shape there, and no file is
    // created.
    testing::internal::CaptureStdout();
    fuseAndWriteStep(TopTools_ListOfShape(), temp.str() + "/nothing.step");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("shape is null\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp.str() + "/nothing.step"));
}
