// Proves the Netgen tool chain: our compile definitions agree with the
// library's class layouts, and Netgen's own OCC pipeline meshes a box.
#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

TEST(NetgenToolchain, OccBoxMeshesToTetrahedra)
{
    // BuildFMap and CalcBoundingBox fill the geometry's maps and box from the shape, so they must
    // come after the shape is assigned.
    netgen::OCCGeometry geometry;
    geometry.shape = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    geometry.BuildFMap();
    geometry.CalcBoundingBox();

    netgen::MeshingParameters parameters;
    parameters.maxh = 8.0;
    auto mesh = std::make_shared<netgen::Mesh>();
    // The deleter does nothing because geometry is a local object; it is declared before mesh, so
    // it is destroyed after it.
    mesh->SetGeometry(std::shared_ptr<netgen::NetgenGeometry>(&geometry, [](netgen::NetgenGeometry*) {}));
    int status = netgen::OCCGenerateMesh(geometry, mesh, parameters);

    EXPECT_EQ(status, 0);
    EXPECT_GT(mesh->GetNE(), 0);
    EXPECT_GT(mesh->GetNSE(), 0);
    double volume = 0;
    for (netgen::ElementIndex i = 0; i < mesh->GetNE(); i++) {
        const netgen::Element& element = (*mesh)[i];
        ASSERT_EQ(element.GetType(), netgen::TET);
        const netgen::Point3d& a = (*mesh)[element[0]];
        const netgen::Point3d& b = (*mesh)[element[1]];
        const netgen::Point3d& c = (*mesh)[element[2]];
        const netgen::Point3d& d = (*mesh)[element[3]];
        // The scalar triple product over 6 is the tetrahedron's volume, and abs makes orientation
        // irrelevant.
        volume += std::abs(netgen::Cross(b - a, c - a) * (d - a)) / 6.0;
    }
    // The box is 10 × 20 × 30 = 6000, with 0.5 % tolerance, or ±30.
    EXPECT_NEAR(volume, 6000.0, 6000.0 * 0.005);
}
