/*
 * Checks the shape queries on small fixture shapes: which dimension a shape counts as, when two
 * shapes count as the same, and whether two shapes overlap, touch or share a vertex. Most shapes
 * compared are built separately, so the passing cases show the queries compare geometry rather
 * than object identity.
 */
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include "ShapeFixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

TEST(ShapeQueries, MainShapeType)
{
    TopoDS_Shape solid = box(1, 1, 1);
    TopoDS_Shape face = firstSubShape(solid, TopAbs_FACE);
    TopoDS_Shape edge = firstSubShape(solid, TopAbs_EDGE);
    struct Case
    {
        const char* what;
        TopoDS_Shape shape;
        TopAbs_ShapeEnum type;
    };
    // A compound takes its highest member type among solid, face and edge; wires, shells, lone
    // vertices and an empty compound all give TopAbs_VERTEX.
    const Case cases[] = {
        {"solid", solid, TopAbs_SOLID},
        {"face", face, TopAbs_FACE},
        {"edge", edge, TopAbs_EDGE},
        {"vertex", vertex(0, 0, 0), TopAbs_VERTEX},
        {"wire", firstSubShape(solid, TopAbs_WIRE), TopAbs_VERTEX},
        {"shell", firstSubShape(solid, TopAbs_SHELL), TopAbs_VERTEX},
        {"solid and loose faces", compound({face, solid, subShapes(solid, TopAbs_FACE)[2]}), TopAbs_SOLID},
        {"faces and edges", compound({edge, face}), TopAbs_FACE},
        {"edges", compound({edge}), TopAbs_EDGE},
        {"empty compound", compound({}), TopAbs_VERTEX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getMainShapeType(c.shape), c.type) << c.what;
    // A compound of one face matches the face itself, while adding a solid raises its main type to
    // solid.
    EXPECT_TRUE(haveSameMainType(compound({face}), face));
    EXPECT_FALSE(haveSameMainType(compound({face, solid}), face));
}

TEST(ShapeQueries, IsSameShapeDispatch)
{
    TopoDS_Shape left = rectangle(10, 10);
    // right is a second 10 by 10 square centred at (20, 0). Squares built afresh at either place
    // match the pair's members, while one at (40, 0) matches neither.
    TopoDS_Shape right = rectangle(10, 10, 20, 0);
    TopoDS_Shape pair = compound({left, right});

    EXPECT_FALSE(isSameShape(TopoDS_Shape(), left));
    EXPECT_FALSE(isSameShape(left, TopoDS_Shape()));
    EXPECT_FALSE(isSameShape(TopoDS_Shape(), TopoDS_Shape()));
    // A compound on either side is replaced by its members.
    EXPECT_TRUE(isSameShape(pair, rectangle(10, 10, 20, 0)));
    EXPECT_TRUE(isSameShape(rectangle(10, 10), pair));
    EXPECT_FALSE(isSameShape(pair, rectangle(10, 10, 40, 0)));
    EXPECT_FALSE(isSameShape(rectangle(10, 10, 40, 0), pair));
    EXPECT_TRUE(isSameShape(compound({rectangle(10, 10, 20, 0)}), pair));
    // A face against an edge, or a compound of faces against its edges.
    TopoDS_Shape edge = firstSubShape(left, TopAbs_EDGE);
    EXPECT_FALSE(isSameShape(left, edge));
    EXPECT_FALSE(isSameShape(pair, edge));
    EXPECT_TRUE(isSameShape(vertex(1, 2, 3), vertex(1, 2, 3)));
    // Shells are neither compared nor expanded.
    TopoDS_Shape shell = firstSubShape(box(1, 1, 1), TopAbs_SHELL);
    EXPECT_FALSE(isSameShape(shell, shell));

    TopTools_ListOfShape list;
    list.Append(right);
    list.Append(left);
    // True when any list member matches; an empty list gives false.
    EXPECT_TRUE(isSameAsAny(rectangle(10, 10), list));
    EXPECT_FALSE(isSameAsAny(rectangle(10, 10, 5, 5), list));
    EXPECT_FALSE(isSameAsAny(left, TopTools_ListOfShape()));
}

TEST(ShapeQueries, OverlapTests)
{
    // cube spans 0..10 on each axis; overlapping is shifted by 5 on each, touching starts at x =
    // 10, and far is a unit box at 50.
    TopoDS_Shape cube = box(10, 10, 10);
    TopoDS_Shape overlapping = box(10, 10, 10, 5, 5, 5);
    TopoDS_Shape touching = box(10, 10, 10, 10, 0, 0);
    TopoDS_Shape far = box(1, 1, 1, 50, 50, 50);

    EXPECT_TRUE(commonHasSolid(cube, overlapping));
    EXPECT_FALSE(commonHasSolid(cube, touching));
    // The common of two solids holds solids only; a boundary face of the
    // cube (x = 10, as a face of the touching box) is found as a face.
    EXPECT_FALSE(commonHasFace(cube, touching));
    TopoDS_Shape touchingFace = firstSubShape(touching, TopAbs_FACE);
    EXPECT_TRUE(commonHasFace(cube, touchingFace));
    EXPECT_FALSE(commonHasFace(far, touchingFace));
    TopoDS_Shape cubeFace = subShapes(cube, TopAbs_FACE)[1];
    // A face of the cube and an edge of the touching box's face that lie on each other count as a
    // common edge.
    EXPECT_TRUE(commonHasEdge(cubeFace, firstSubShape(touchingFace, TopAbs_EDGE)));
    EXPECT_FALSE(commonHasEdge(cubeFace, firstSubShape(far, TopAbs_EDGE)));

    EXPECT_TRUE(shapesIntersect(cube, overlapping));
    // Contact alone is not intersection: touching boxes give false, and so does a null shape.
    EXPECT_FALSE(shapesIntersect(cube, touching));
    EXPECT_FALSE(shapesIntersect(cube, TopoDS_Shape()));
    // A compound intersects when any member does: far alone does not, overlapping does.
    EXPECT_TRUE(shapesIntersect(compound({far, overlapping}), cube));
    EXPECT_FALSE(shapesIntersect(compound({far}), cube));
    // A face through the middle of the cube, and one beside it.
    EXPECT_TRUE(shapesIntersect(translated(rectangle(10, 10, 5, 5), 0, 0, 5), cube));
    EXPECT_FALSE(shapesIntersect(translated(rectangle(10, 10, 5, 5), 0, 0, 20), cube));
    EXPECT_FALSE(shapesIntersect(vertex(0, 0, 0), cube));

    // The cube and the touching box are separate objects whose corners coincide along x = 10,
    // which counts as a shared vertex.
    EXPECT_TRUE(shareVertex(cube, touching));
    EXPECT_FALSE(shareVertex(cube, far));
}
