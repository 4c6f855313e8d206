// Volume meshing of a solid from its face meshes.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

namespace {

// The solid mesh of a box made the way the pipeline makes it: every face
// meshed from its edges and merged, then the volume.
std::shared_ptr<NetgenMesh> meshBox(const TopoDS_Shape& box, const std::shared_ptr<MeshParameters>& parameters,
                                    const std::shared_ptr<NetgenMesh>& main, int facesLeftOut = 0)
{
    auto solid = std::make_shared<NetgenMesh>();
    auto geometry = makeOccGeometry(box);
    solid->setGeometry(geometry);
    solid->prepare(geometry, parameters);
    solid->shareLocalH(main);
    int faces = 6 - facesLeftOut;
    for (TopExp_Explorer explorer(box, TopAbs_FACE); explorer.More() && faces-- > 0; explorer.Next()) {
        solid->Ng_MergeMesh(meshFace(TopoDS::Face(explorer.Current()), parameters, main).face, -1);
        solid->calcSurfacesOfNode();
    }
    solid->generateVolumeMesh(*parameters);
    return solid;
}

// Netgen orders a tetrahedron's points so that this is its volume.
double tetrahedronVolume(const NetgenMesh& mesh, int i)
{
    std::vector<int> points;
    EXPECT_EQ(mesh.getVolumeElement(i, points), 4);
    const netgen::Point<3>& a = mesh.mesh->Point(points[0]);
    return -netgen::Cross(mesh.mesh->Point(points[1]) - a, mesh.mesh->Point(points[2]) - a) * (mesh.mesh->Point(points[3]) - a)
         / 6.0;
}

} // namespace

TEST(NetgenMeshVolume, BoxFillsWithPositiveTetrahedraOfTheBoxVolume)
{
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    auto parameters = meshParameters(5, 0);
    auto main = prepareMain(box, parameters);
    auto solid = meshBox(box, parameters, main);

    ASSERT_GT(solid->getVolumeElementCount(), 100);
    double volume = 0;
    int nonPositive = 0;
    for (int i = 1; i <= solid->getVolumeElementCount(); ++i) {
        const double v = tetrahedronVolume(*solid, i);
        volume += v;
        nonPositive += v <= 0 ? 1 : 0;
    }
    EXPECT_EQ(nonPositive, 0);
    EXPECT_NEAR(volume, 6000.0, 6000.0 * 0.005);

    // Merged into the main mesh, the tetrahedra take the solid's number.
    main->Ng_MergeMesh(solid, -1);
    EXPECT_EQ(main->getVolumeElementCount(), solid->getVolumeElementCount());
    EXPECT_EQ(main->getVolumeElementDomain(1), 1);
    main->Ng_MergeMesh(solid, 7);
    EXPECT_EQ(main->getVolumeElementDomain(main->getVolumeElementCount()), 7);
    EXPECT_EQ(main->getPointCount(), solid->getPointCount()); // the second copy fuses with the first
}

TEST(NetgenMeshVolume, OpenSurfaceFailsInsteadOfGivingAPartialMesh)
{
    // Netgen refuses the open surface with its own exception (a failed fill
    // that Netgen only reports through its result throws tavin_exception).
    ScopedTempFolder temp;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    auto parameters = meshParameters(10, 0);
    EXPECT_THROW(meshBox(box, parameters, prepareMain(box, parameters), 1), std::exception);
}
