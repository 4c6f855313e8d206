// Making the pieces of CAD input share what lies on each other.
#include "topology/ShapeAlgorithms/ShapePreparation.h"

#include "ShapeFixtures.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <BRepBuilderAPI_Copy.hxx>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The faces of a box, each a copy of its own: an unsewn surface model whose
// neighbouring faces have edges that lie on each other but are not shared.
TopoDS_Shape unsewnBox(double x = 0)
{
    // Each face is copied on its own, so it gets its own edges and vertices: the six faces hold 24
    // distinct edges where the sewn box holds 12.
    std::vector<TopoDS_Shape> faces;
    for (const auto& face : subShapes(box(1, 1, 1, x), TopAbs_FACE))
        faces.push_back(BRepBuilderAPI_Copy(face).Shape());
    // The box gives six faces, which these indexes rely on.
    return compound({faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
}

// Solid, face and edge counts compared as one value, so a single assertion checks all three.
struct Counts
{
    int solids, faces, edges;
    bool operator==(const Counts& other) const
    {
        return solids == other.solids && faces == other.faces && edges == other.edges;
    }
};

Counts countsOf(const TopoDS_Shape& shape)
{
    return {countDistinctSubShapes(shape, TopAbs_SOLID), countDistinctSubShapes(shape, TopAbs_FACE),
            countDistinctSubShapes(shape, TopAbs_EDGE)};
}

// Lets the test framework print both sides when an assertion on two Counts fails.
std::ostream& operator<<(std::ostream& out, const Counts& counts)
{
    return out << counts.solids << " solids, " << counts.faces << " faces, " << counts.edges << " edges";
}

} // namespace

// Worked counts: two touching boxes hold 12 faces and 24 edges; sharing the touching face leaves
// 11 faces, and merging its four edges leaves 20. In the last case the solid at x = 5 has 6 faces
// and 12 edges, the unsewn surface 6 and 24, and the segment 1 edge: 37 edges before, 12 + 12 + 1
// = 25 after.
TEST(ShapePreparation, CoincidentPiecesBecomeShared)
{
    // right and small both start at x = 1, where left ends, so each of the first two cases touches
    // along that plane.
    const TopoDS_Shape left = box(1, 1, 1), right = box(1, 1, 1, 1), small = box(0.5, 0.5, 0.5, 1);
    const struct
    {
        const char* what;
        TopoDS_Shape shape;
        Counts before, after;
    } cases[] = {
        {"two boxes touching face to face", compound({left, right}), {2, 12, 24}, {2, 11, 20}},
        // The big box's face is split where the small one touches it.
        {"a small box touching part of a face", compound({left, small}), {2, 12, 24}, {2, 12, 24}},
        {"an unsewn box surface", unsewnBox(), {0, 6, 24}, {0, 6, 12}},
        {"a solid, an unsewn surface and a loose edge beside it",
         compound({box(1, 1, 1, 5), unsewnBox(), segment(gp_Pnt(9, 0, 0), gp_Pnt(9, 1, 0))}), {1, 12, 37}, {1, 12, 25}},
    };
    // The ASSERT confirms the fixture counts before preparing. Area and volume are compared with
    // the input to show that sharing changes how pieces connect, not their geometry.
    for (const auto& c : cases) {
        ASSERT_EQ(countsOf(c.shape), c.before) << c.what;
        const TopoDS_Shape prepared = prepareForMeshing(c.shape);
        EXPECT_EQ(countsOf(prepared), c.after) << c.what;
        EXPECT_NEAR(getArea(prepared), getArea(c.shape), 1e-9) << c.what;
        EXPECT_NEAR(getVolume(prepared), getVolume(c.shape), 1e-9) << c.what << ": every part keeps its volume";
    }
}

// IsSame holds only for the same underlying shape object and location, so each input must come
// back as itself, not as an equal rebuilt copy.
TEST(ShapePreparation, ShapesThatShareAlreadyOrDoNotTouchAreReturnedUnchanged)
{
    const struct
    {
        const char* what;
        TopoDS_Shape shape;
    } cases[] = {
        {"one box", box(1, 1, 1)},
        {"two boxes apart", compound({box(1, 1, 1), box(1, 1, 1, 3)})},
        {"a single face", firstSubShape(box(1, 1, 1), TopAbs_FACE)},
        {"a sewn shell", firstSubShape(box(1, 1, 1), TopAbs_SHELL)},
        {"an edge", segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0))},
        {"nothing", TopoDS_Shape()},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(prepareForMeshing(c.shape).IsSame(c.shape)) << c.what;
}
