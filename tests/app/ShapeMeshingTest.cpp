// The generator set up by the command: shapes cut to the asked dimension,
// entities named, sizes put in, progress reported.
#include "app/CommandError.h"
#include "app/ShapeMeshing.h"
#include "common/TestSupport.h"
#include "mesh/model/Mesh.h"
#include "misc/ProgressReporter.h"
#include "topology/TopoEntity.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// An indexed map holds each sub-shape once, so shared ones are counted once: a box has 12 distinct
// edges even though its six faces list 24.
int distinct(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

std::set<std::string> entityNames(const Mesh& mesh)
{
    std::set<std::string> names;
    for (const auto& entity : mesh.getEntities())
        names.insert(entity->getName());
    return names;
}

} // namespace

TEST(ShapeMeshing, ShapesUpToADimension)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    // Passing no dimension, or the shape's own dimension, returns the very same shape.
    EXPECT_TRUE(shapeUpToDimension(box, std::nullopt).IsSame(box));
    EXPECT_TRUE(shapeUpToDimension(box, 3).IsSame(box));

    // Cutting to 2 keeps the six faces without the solid, and cutting to 1 keeps the twelve edges
    // without faces.
    const TopoDS_Shape faces = shapeUpToDimension(box, 2);
    EXPECT_EQ(TopoEntity::dimensionOf(faces), 2);
    EXPECT_EQ(distinct(faces, TopAbs_FACE), 6);
    EXPECT_EQ(distinct(faces, TopAbs_SOLID), 0);

    const TopoDS_Shape edges = shapeUpToDimension(box, 1);
    EXPECT_EQ(TopoEntity::dimensionOf(edges), 1);
    EXPECT_EQ(distinct(edges, TopAbs_EDGE), 12);
    EXPECT_EQ(distinct(edges, TopAbs_FACE), 0);

    // A sphere's poles are degenerated edges, which nothing meshes: only its
    // seam is left.
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(1).Shape();
    ASSERT_EQ(distinct(sphere, TopAbs_EDGE), 3);
    EXPECT_EQ(distinct(shapeUpToDimension(sphere, 1), TopAbs_EDGE), 1);

    // Asking for more dimensions than the input has is a usage error with status 2, and the
    // message names the input's dimension.
    try {
        shapeUpToDimension(faces, 3);
        FAIL() << "a dimension above the shape's";
    } catch (const CommandError& error) {
        EXPECT_EQ(error.exitStatus(), 2);
        EXPECT_STREQ(error.what(), "--dim 3 is above the dimension of the input (2)");
    }
}

TEST(ShapeMeshing, MeshesWithNamesSizesAndProgress)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    std::vector<std::string> messages;
    // The reporter passes each posted message to this callback, which keeps its text.
    auto progress = std::make_shared<ProgressReporter>([&](FrontendMessage m) { messages.push_back(m.data); });
    std::vector<std::string> notes;
    MeshSizes sizes;
    sizes.maxh = 0.8;
    // No layers are asked for. The last argument receives the notes that the verbose run prints,
    // collected here.
    const auto mesh = meshShape(box, sizes, std::nullopt, progress, [&](const std::string& line) { notes.push_back(line); });

    std::set<std::string> expected{"Solid_1"};
    for (int i = 1; i <= 6; ++i)
        expected.insert("Face_" + std::to_string(i));
    for (int i = 1; i <= 12; ++i)
        expected.insert("Edge_" + std::to_string(i));
    // Every entity is named by its kind and number: one solid, six faces and twelve edges.
    EXPECT_EQ(entityNames(*mesh), expected);
    EXPECT_EQ(mesh->getDimension(), 3);
    // There is one message per solid, and the reporter ends at 100%.
    EXPECT_EQ(messages, std::vector<std::string>{"Meshing solid 1 / 1"});
    EXPECT_EQ(progress->percent, 100);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Entities: 1 solids, 6 faces, 12 edges");
    // Compared as a prefix because the line may go on. minh shows the same value as the given
    // maxh.
    EXPECT_EQ(notes[1].rfind("Sizes: maxh 0.8, minh 0.8, grading 0.4, size factor 1", 0), 0u) << notes[1];

    // The same box up to faces: triangles and lines only.
    const auto surface = meshShape(shapeUpToDimension(box, 2), sizes, std::nullopt, nullptr, [](const std::string&) {});
    // A null reporter is allowed, and the notes are dropped.
    EXPECT_EQ(surface->getDimension(), 2);
    for (const auto& element : surface->elementList())
        EXPECT_LE(element->getDimension(), 2);
    // The faces keep their Face_ names without a solid above them.
    EXPECT_EQ(entityNames(*surface).count("Solid_1"), 0u);
    EXPECT_EQ(entityNames(*surface).count("Face_6"), 1u);
}

TEST(ShapeMeshing, LayersGrowFromTheNamedFacesOnly)
{
    ScopedTempFolder temp;
    // Face_1 of a box is its face at x = 0.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    MeshSizes sizes;
    sizes.maxh = 0.5;
    // Two layer values that add up to 0.05, grown only on Face_1.
    const LayerRequest layers{{0.02, 0.03}, {"Face_1"}};
    const auto mesh = meshShape(box, sizes, layers, nullptr, [](const std::string&) {});

    // Every prism lies in the stack on the wall x = 0; the first layer's
    // prisms stand on it with three corners.
    int prisms = 0, onTheWall = 0;
    for (const auto& element : mesh->elementList()) {
        if (element->getType() != PRISM)
            continue;
        ++prisms;
        int wallCorners = 0;
        for (const auto& node : element->getNodes()) {
            // No prism corner lies beyond x = 0.02 + 0.03 = 0.05, the height of the whole stack,
            // allowing a tiny tolerance.
            EXPECT_LE(node->getX(), 0.05 + 1e-9) << "prism " << element->getId() << " away from the wall";
            wallCorners += std::abs(node->getX()) < 1e-9 ? 1 : 0;
        }
        // Prisms with three corners on the wall belong to the first layer. Having fewer of these
        // than prisms in total shows that a second layer sits above.
        onTheWall += wallCorners == 3 ? 1 : 0;
    }
    EXPECT_GT(prisms, 0);
    EXPECT_GT(onTheWall, 0);
    EXPECT_LT(onTheWall, prisms);

    // A face name the input lacks is a problem with the input, so it gets status 1 rather than the
    // usage status 2.
    const LayerRequest unknown{{0.02}, {"Face_99"}};
    try {
        meshShape(box, sizes, unknown, nullptr, [](const std::string&) {});
        FAIL() << "a face that is not there";
    } catch (const CommandError& error) {
        EXPECT_EQ(error.exitStatus(), 1);
        EXPECT_STREQ(error.what(), "--layer-faces: the input has no face named Face_99");
    }
}
