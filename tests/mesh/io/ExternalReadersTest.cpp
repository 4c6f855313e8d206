// Our files opened by the real programs: gmsh reads the Gmsh files, and
// OpenFOAM's checkMesh accepts the polyMesh.
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include "GmshCheck.h"
#include "MeshFixtures.h"
#include "OpenFoamCheck.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The physical names of a Gmsh 2.2 file, as "tag name" with quotes removed.
std::vector<std::string> physicalNames(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line) && line != "$PhysicalNames") {
    }
    std::vector<std::string> names;
    int count = 0;
    if (!(in >> count))
        return names;
    for (int i = 0; i < count; ++i) {
        int dimension = 0, tag = 0;
        std::string name;
        in >> dimension >> tag >> name;
        names.push_back(std::to_string(tag) + " " + name.substr(1, name.size() - 2));
    }
    return names;
}

} // namespace

TEST(ExternalReaders, GmshReadsOurTextAndBinaryFiles)
{
    ASSERT_FALSE(runCommand("command -v gmsh").empty()) << "gmsh is not installed (scripts/setup installs it)";
    TemporaryFolder folder;
    auto mesh = fixtures::tetrahedralBox(3);
    const long nodes = 64, elements = 6 * 27 + 6 * 9 * 2;
    const std::vector<std::string> names{"1 Face_1", "2 Face_2", "3 Face_3", "4 Face_4",
                                         "5 Face_5", "6 Face_6", "7 Solid_1"};

    struct Variant
    {
        const char* file;
        std::uint8_t flags;
        bool namesForGmsh;
    };
    for (const Variant& variant : {Variant{"text.msh", Gmsh_IO::QuotedNamesFlag, true},
                                   Variant{"binary.msh", Gmsh_IO::BinaryFlag | Gmsh_IO::QuotedNamesFlag, true},
                                   Variant{"plain.msh", 0, false}}) {
        SCOPED_TRACE(variant.file);
        fs::path in = folder.path() / variant.file;
        fs::path out = folder.path() / (std::string("resaved-") + variant.file);
        mesh->exportMesh(in.string(), "GMSH", variant.flags);
        std::string log = runCommand("gmsh " + quoted(in) + " -0 -o " + quoted(out) + " -format msh22");
        EXPECT_EQ(gmshReported(log, "nodes"), nodes) << log;
        EXPECT_EQ(gmshReported(log, "elements"), elements) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        // Gmsh keeps only quoted names; our own layout writes them bare.
        if (variant.namesForGmsh)
            EXPECT_EQ(physicalNames(out), names);
    }
}

TEST(ExternalReaders, CheckMeshAcceptsOurPolyMesh)
{
    ASSERT_FALSE(openFoamBashrc().empty()) << "OpenFOAM is not installed (scripts/setup installs it)";
    TemporaryFolder folder;
    fs::path caseFolder = folder.path() / "box";
    fs::create_directories(caseFolder);

    auto mesh = fixtures::tetrahedralBox(3, 0.25);
    mesh->exportMesh((caseFolder / "constant").string(), "OF", 0);

    std::string log = runCheckMesh(caseFolder);
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("cells: +162\n"))) << log;
    for (int p = 1; p <= 6; ++p)
        EXPECT_TRUE(std::regex_search(log, std::regex("\n +Face_" + std::to_string(p) + " +18 +16 +ok")))
            << "patch Face_" << p << "\n"
            << log;
}
