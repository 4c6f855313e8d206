// Where and how the command writes its mesh.
#include "MeshFixtures.h"
#include "CommandErrorCheck.h"
#include "app/MeshOutput.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Options with one input and the given output. Leaving format empty makes resolveOutput choose it
// from the output name.
MeshOptions outputOptions(const std::string& output, std::optional<OutputFormat> format = std::nullopt)
{
    MeshOptions options;
    options.inputs = {"part.step"};
    options.output = output;
    options.format = format;
    return options;
}


} // namespace

TEST(MeshOutput, FormatFromTheOptionElseFromTheName)
{
    // Only the extension counts, in any case, so "dir/A.MSH" is Gmsh too, while an explicit format
    // wins over the name.
    EXPECT_EQ(resolveOutput(outputOptions("a.msh")).format, OutputFormat::Gmsh);
    EXPECT_EQ(resolveOutput(outputOptions("dir/A.MSH")).format, OutputFormat::Gmsh);
    EXPECT_EQ(resolveOutput(outputOptions("a.msh", OutputFormat::GmshBinary)).format, OutputFormat::GmshBinary);
    EXPECT_EQ(resolveOutput(outputOptions("case", OutputFormat::OpenFoam)).format, OutputFormat::OpenFoam);
    // The path is kept as given; only writtenPath adds the folder below it.
    EXPECT_EQ(resolveOutput(outputOptions("case", OutputFormat::OpenFoam)).path, "case");
    // A name with no extension, an unknown one, or ".msh" that is not last (as in "part.msh.d")
    // leaves no format to infer. Each is a usage error with status 2 and a message that points to
    // --format.
    for (const char* name : {"case", "part.vtk", "part.msh.d"}) {
        const auto [status, message] = refusalOf([&] { resolveOutput(outputOptions(name)); });
        EXPECT_EQ(status, 2) << name;
        EXPECT_NE(message.find("--format"), std::string::npos) << message;
    }
}

TEST(MeshOutput, WrittenPathIsTheFileOrTheMeshFolder)
{
    // Both Gmsh formats write the named file itself, while Elmer and OpenFOAM write into a fixed
    // folder below the named one.
    EXPECT_EQ(writtenPath({OutputFormat::Gmsh, "a.msh"}), "a.msh");
    EXPECT_EQ(writtenPath({OutputFormat::GmshBinary, "a.msh"}), "a.msh");
    EXPECT_EQ(writtenPath({OutputFormat::Elmer, "out"}), "out/meshElmer");
    EXPECT_EQ(writtenPath({OutputFormat::OpenFoam, "case"}), "case/constant/polyMesh");
}

TEST(MeshOutput, EveryFormatLandsWhereTheUserSaid)
{
    TemporaryFolder folder;
    const auto mesh = fixtures::tetrahedralBox(1);
    const fs::path root = folder.path();

    // Neither "new" nor "deeper" exists yet, so writeMesh must create the missing parent folders.
    writeMesh(*mesh, {OutputFormat::Gmsh, (root / "new/deeper/box.msh").string()});
    const std::string gmsh = readTextFile(root / "new/deeper/box.msh");
    EXPECT_NE(gmsh.find("$MeshFormat"), std::string::npos);
    EXPECT_NE(gmsh.find("\"Solid_1\""), std::string::npos) << "names are quoted, as Gmsh keeps them";

    writeMesh(*mesh, {OutputFormat::GmshBinary, (root / "binary.msh").string()});
    EXPECT_NE(readTextFile(root / "binary.msh").find("2 1 8"), std::string::npos);

    writeMesh(*mesh, {OutputFormat::Elmer, (root / "elmer").string()});
    // For Elmer, the named folder gets a meshElmer folder that holds mesh.header.
    EXPECT_TRUE(fs::exists(root / "elmer/meshElmer/mesh.header"));

    writeMesh(*mesh, {OutputFormat::OpenFoam, (root / "a/case").string()});
    for (const char* file : {"points", "faces", "owner", "neighbour", "boundary"})
        EXPECT_TRUE(fs::exists(root / "a/case/constant/polyMesh" / file)) << file;
}

TEST(MeshOutput, AFailureLeavesNoFolderItMade)
{
    TemporaryFolder folder;
    const fs::path root = folder.path();

    // A file stands where a folder is needed.
    std::ofstream(root / "file") << "x";
    // The file blocks the creation of the case folder below it, so the write fails with status 1
    // rather than 2, and the message starts with the path.
    const auto mesh = fixtures::tetrahedralBox(1);
    const std::string below = (root / "file/case").string();
    const auto [status, message] = refusalOf([&] { writeMesh(*mesh, {OutputFormat::OpenFoam, below}); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message.rfind("could not write " + below + ": ", 0), 0u) << message;

    // The Elmer writer knows no second-order triangles: it fails after the
    // folders were made, and they go again.
    Mesh curved;
    // Six nodes and one TRI2 element on a named face are enough to reach the Elmer writer's
    // refusal.
    const auto face = fixtures::faceEntity("Face_1", 1);
    curved.addEntity(face);
    for (int i = 0; i < 6; ++i)
        fixtures::addNode(curved, i, i % 2, 0);
    fixtures::addElement(curved, TRI2, {1, 2, 3, 4, 5, 6}, face);
    const fs::path target = root / "made/elmer";
    EXPECT_EQ(refusalOf([&] { writeMesh(curved, {OutputFormat::Elmer, target.string()}); }).first, 1);
    // Not even the outer folder created on the way remains.
    EXPECT_FALSE(fs::exists(root / "made"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "only the file";
}
