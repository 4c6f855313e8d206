// Reading the command's inputs.
#include "CommandErrorCheck.h"
#include "app/InputLoading.h"
#include "common/TestSupport.h"
#include "mesh/model/Mesh.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The indexed map keeps each sub-shape once, so a face shared by two solids counts once, whereas
// an explorer would meet it once for each solid.
int distinct(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// A failed write is only recorded by EXPECT, and the path is still returned, so the test goes on
// and then fails at reading.
std::string stepOf(const TopoDS_Shape& shape, const TemporaryFolder& folder, const std::string& name)
{
    const std::string path = (folder.path() / name).string();
    EXPECT_TRUE(writeStepFile(shape, path));
    return path;
}

std::string textFile(const TemporaryFolder& folder, const std::string& name, const std::string& text)
{
    const std::string path = (folder.path() / name).string();
    std::ofstream(path) << text;
    return path;
}


} // namespace

TEST(InputLoading, OneFileWithOnePartIsTakenAsItIs)
{
    TemporaryFolder folder;
    const std::string path = stepOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), folder, "box.step");
    // The kinds list runs parallel to the paths, with one kind for each file.
    const TopoDS_Shape shape = readCadInputs({path}, {InputKind::Step});
    EXPECT_EQ(shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(distinct(shape, TopAbs_FACE), 6);
}

TEST(InputLoading, PartsOfSeveralFilesAreGluedAndShareTheirFaces)
{
    TemporaryFolder folder;
    // The boxes touch on the plane x = 1.
    const std::string left = stepOf(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape(), folder, "left.step");
    const std::string right = stepOf(BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1, 1, 1).Shape(), folder, "right.stp");
    const TopoDS_Shape shape = readCadInputs({left, right}, {InputKind::Step, InputKind::Step});
    EXPECT_EQ(distinct(shape, TopAbs_SOLID), 2);
    // Two boxes have 2 × 6 = 12 faces, and the one face they share at x = 1 makes 11; their 2 × 12
    // = 24 edges lose the 4 edges of that face, which gives 20.
    EXPECT_EQ(distinct(shape, TopAbs_FACE), 11) << "the touching faces are one";
    EXPECT_EQ(distinct(shape, TopAbs_EDGE), 20);
}

TEST(InputLoading, ASurfaceModelGivesItsFaces)
{
    // A lone face comes back from STEP as a shell, which still counts.
    TemporaryFolder folder;
    // The last argument closes the polygon back to its first point, so the wire bounds a unit
    // square.
    BRepBuilderAPI_MakePolygon square(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0), true);
    const std::string path = stepOf(BRepBuilderAPI_MakeFace(square.Wire()).Face(), folder, "face.step");
    const TopoDS_Shape shape = readCadInputs({path}, {InputKind::Step});
    // The shell that holds a single face is returned as that face itself.
    EXPECT_EQ(shape.ShapeType(), TopAbs_FACE);
    EXPECT_EQ(TopoEntity::dimensionOf(shape), 2);
}

TEST(InputLoading, LowerDimensionalLeftoversBesideSolidsAreLeftOut)
{
    TemporaryFolder folder;
    const std::string box = stepOf(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), folder, "box.step");
    // The square lies at x 5..6, away from the box, so nothing is glued to it.
    BRepBuilderAPI_MakePolygon square(gp_Pnt(5, 0, 0), gp_Pnt(6, 0, 0), gp_Pnt(6, 1, 0), gp_Pnt(5, 1, 0), true);
    const std::string face = stepOf(BRepBuilderAPI_MakeFace(square.Wire()).Face(), folder, "face.step");
    const TopoDS_Shape shape = readCadInputs({box, face}, {InputKind::Step, InputKind::Step});
    // The face is dropped, so the 6 faces counted are the box's own.
    EXPECT_EQ(TopoEntity::dimensionOf(shape), 3);
    EXPECT_EQ(distinct(shape, TopAbs_FACE), 6);
}

TEST(InputLoading, FilesWithoutShapesAreNamedInOneMessage)
{
    TemporaryFolder folder;
    const std::string step = textFile(folder, "garbage.step", "this is no STEP file\n");
    // Capturing stderr shows that the reader's own notice is kept out of stderr, so the user sees
    // only the one message.
    testing::internal::CaptureStderr();
    const auto [status, message] = refusalOf([&] { readCadInputs({step}, {InputKind::Step}); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the reader's own notice is held back";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message, step + ": no solid, face or edge could be read");

    const std::string brep = textFile(folder, "garbage.brep", "no BREP either\n");
    const auto brepRefusal = refusalOf([&] { readCadInputs({brep}, {InputKind::Brep}); });
    EXPECT_EQ(brepRefusal.first, 1);
    // For BREP and IGES only the path prefix is checked; the reason these readers give is not
    // pinned.
    EXPECT_EQ(brepRefusal.second.rfind(brep + ": ", 0), 0u) << brepRefusal.second;

    const std::string iges = textFile(folder, "garbage.igs", "no IGES\n");
    const auto igesRefusal = refusalOf([&] { readCadInputs({iges}, {InputKind::Iges}); });
    EXPECT_EQ(igesRefusal.first, 1);
    EXPECT_EQ(igesRefusal.second.rfind(iges + ": ", 0), 0u) << igesRefusal.second;
}

TEST(InputLoading, BrepFilesAreRead)
{
    TemporaryFolder folder;
    const std::string path = (folder.path() / "box.brep").string();
    ASSERT_TRUE(writeBrepFile(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), path));
    EXPECT_EQ(distinct(readCadInputs({path}, {InputKind::Brep}), TopAbs_SOLID), 1);
}

// Each bad input is refused with status 1 and a message that begins with its path.
TEST(InputLoading, BadDescriptionsAndMeshesAreNamed)
{
    TemporaryFolder folder;
    const std::string json = textFile(folder, "broken.json", "{ not json");
    const auto jsonRefusal = refusalOf([&] { readDescription(json); });
    EXPECT_EQ(jsonRefusal.first, 1);
    EXPECT_EQ(jsonRefusal.second.rfind(json + ": ", 0), 0u) << jsonRefusal.second;

    // This file is valid JSON but has no "faces" key, and the message names the missing key.
    const std::string incomplete = textFile(folder, "incomplete.json", "{\"solids\": []}");
    const auto incompleteRefusal = refusalOf([&] { readDescription(incomplete); });
    EXPECT_EQ(incompleteRefusal.first, 1);
    EXPECT_NE(incompleteRefusal.second.find("Could not find key faces"), std::string::npos)
        << incompleteRefusal.second;

    // The format header is valid, and the node section breaks at "x".
    const std::string mesh = textFile(folder, "broken.msh", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\nx\n");
    const auto meshRefusal = refusalOf([&] { readGmshMesh(mesh); });
    EXPECT_EQ(meshRefusal.first, 1);
    EXPECT_EQ(meshRefusal.second.rfind(mesh + ": ", 0), 0u) << meshRefusal.second;
}
