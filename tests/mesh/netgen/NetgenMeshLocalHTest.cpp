// Local-size trees shared between meshes. The packaged Netgen owns a mesh's
// tree through a raw pointer; these tests also run under valgrind (CTest
// "unit_mesh_local_size_trees_valgrind") to show that no tree is freed twice
// or used after it was freed.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const TopoDS_Shape& box()
{
    static const TopoDS_Shape shape = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    return shape;
}

double sizeAt(const NetgenMesh& mesh, double x, double y, double z)
{
    return mesh.mesh->GetH(netgen::Point3d(x, y, z));
}

} // namespace

TEST(NetgenMeshLocalH, SharedTreeIsOneObjectForBothMeshes)
{
    ScopedTempFolder temp;
    auto main = prepareMain(box(), meshParameters(2, 0));
    auto entity = std::make_shared<NetgenMesh>();
    entity->prepare(makeOccGeometry(TopoDS::Edge(main->getOccGeometry()->emap(1))), meshParameters(2, 0));
    entity->shareLocalH(main);

    EXPECT_EQ(&entity->mesh->LocalHFunction(), &main->mesh->LocalHFunction());
    entity->mesh->RestrictLocalH(netgen::Point3d(1, 1, 1), 0.05);
    EXPECT_LE(sizeAt(*main, 1, 1, 1), 0.05);

    // Sharing again, or with itself, changes nothing.
    entity->shareLocalH(main);
    main->shareLocalH(main);
    EXPECT_EQ(&entity->mesh->LocalHFunction(), &main->mesh->LocalHFunction());
}

TEST(NetgenMeshLocalH, TreeOutlivesTheMeshThatBuiltIt)
{
    ScopedTempFolder temp;
    auto entity = std::make_shared<NetgenMesh>();
    {
        auto main = prepareMain(box(), meshParameters(2, 0));
        main->mesh->RestrictLocalH(netgen::Point3d(2, 2, 2), 0.1);
        entity->shareLocalH(main);
    }
    EXPECT_LE(sizeAt(*entity, 2, 2, 2), 0.1);
    EXPECT_GT(sizeAt(*entity, 0, 0, 0), 0.1);
}

TEST(NetgenMeshLocalH, PreparingOrResettingASharingMeshLeavesTheSharedTreeAlone)
{
    ScopedTempFolder temp;
    auto main = prepareMain(box(), meshParameters(2, 0));
    main->mesh->RestrictLocalH(netgen::Point3d(2, 2, 2), 0.1);
    auto a = std::make_shared<NetgenMesh>();
    auto b = std::make_shared<NetgenMesh>();
    a->shareLocalH(main);
    b->shareLocalH(main);

    a->prepare(makeOccGeometry(box()), meshParameters(3, 0)); // builds a tree of its own
    b->resetMesh();
    EXPECT_NE(&a->mesh->LocalHFunction(), &main->mesh->LocalHFunction());
    EXPECT_FALSE(b->mesh->HasLocalHFunction());
    EXPECT_LE(sizeAt(*main, 2, 2, 2), 0.1);

    // Sharing with a mesh without a tree drops the mesh's own.
    a->shareLocalH(b);
    EXPECT_FALSE(a->mesh->HasLocalHFunction());
}

TEST(NetgenMeshLocalH, EntityMeshesMadeOnTheSharedTreeAreReleasedCleanly)
{
    ScopedTempFolder temp;
    auto parameters = meshParameters(1.5, 0);
    auto main = prepareMain(box(), parameters);
    // Edge and face meshing run on the shared tree (volume meshing, which
    // restricts it further, in NetgenMeshVolume).
    MeshedFace face = meshFace(TopoDS::Face(main->getOccGeometry()->fmap(1)), parameters, main);
    main->Ng_MergeMesh(face.face, 1);
    EXPECT_GT(main->getSurfaceElementCount(), 0);
    face = MeshedFace();
    main.reset();
}

TEST(NetgenMeshLocalH, TreeFromPointDistancesStaysWithTheCaller)
{
    ScopedTempFolder temp;
    std::shared_ptr<netgen::LocalH> tree;
    {
        NetgenMesh points;
        points.addPoint(0, 0, 0);
        points.addPoint(0.5, 0, 0);
        points.addPoint(4, 4, 4);
        tree = points.localHFromPointDistances();
        const double largest = std::max({sizeAt(points, 0, 0, 0), sizeAt(points, 0.5, 0, 0), sizeAt(points, 4, 4, 4)});
        EXPECT_DOUBLE_EQ(points.maxLocalH(), largest);
    }
    ASSERT_TRUE(tree);
    EXPECT_LE(tree->GetH(netgen::Point<3>(0, 0, 0)), 0.5);

    // Restricted at the points of the target mesh only.
    auto target = prepareMain(box(), meshParameters(2, 0));
    target->addPoint(0, 0, 0);
    target->restrictToLocalH(tree.get());
    EXPECT_DOUBLE_EQ(sizeAt(*target, 4, 0, 0), 2.0);
    EXPECT_LE(sizeAt(*target, 0, 0, 0), 0.5);
}

TEST(NetgenMeshLocalH, ElementsRestrictTheTreeOfAnotherMeshAndKeepTheirOwn)
{
    ScopedTempFolder temp;
    auto parameters = meshParameters(0.5, 0);
    // A face meshed finely on a tree of its own run (as a face mesh kept
    // from an earlier run), and the tree of this run, still coarse.
    auto earlier = prepareMain(box(), parameters);
    MeshedFace face = meshFace(TopoDS::Face(earlier->getOccGeometry()->fmap(1)), parameters, earlier);
    auto current = prepareMain(box(), meshParameters(2, 0));
    const netgen::LocalH* ownTree = &face.face->mesh->LocalHFunction();
    // Raw tree values: the mesh's own global size (0.5) caps what GetH says.
    const auto rawSize = [](const netgen::LocalH* tree) { return tree->GetH(netgen::Point<3>(4, 4, 4)); };
    const double ownBefore = rawSize(ownTree);
    const double farBefore = sizeAt(*current, 4, 4, 4);
    ASSERT_GT(sizeAt(*current, 0, 2, 2), 1.0);

    face.face->restrictLocalHToElements(current);
    // Face 1 of the box lies in x = 0: this run's tree is lowered there to
    // about the triangles' size, and less so away from it.
    EXPECT_LE(sizeAt(*current, 0, 2, 2), 0.75);
    EXPECT_GT(sizeAt(*current, 4, 4, 4), sizeAt(*current, 0, 2, 2));
    EXPECT_LE(sizeAt(*current, 4, 4, 4), farBefore);
    // The face mesh still uses its own tree, unchanged.
    EXPECT_EQ(&face.face->mesh->LocalHFunction(), ownTree);
    EXPECT_DOUBLE_EQ(rawSize(ownTree), ownBefore);

    // Released in any order without a tree freed twice.
    earlier.reset();
    current.reset();
    face = MeshedFace();
}
