// Our files opened by the real programs: gmsh reads the Gmsh files (and what
// it writes of them reads back), and OpenFOAM's checkMesh accepts the
// polyMesh of every cell kind, with one cell zone per solid.
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include "GmshCheck.h"
#include "MeshFixtures.h"
#include "OpenFoamCheck.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The physical names of a Gmsh 2.2 file, as "dim tag name" with quotes
// removed, sorted.
std::vector<std::string> physicalNames(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line) && line != "$PhysicalNames") {
    }
    std::vector<std::string> names;
    while (std::getline(in, line) && line != "$EndPhysicalNames") {
        std::size_t open = line.find('"');
        if (open == std::string::npos)
            continue; // the count
        names.push_back(line.substr(0, open) + line.substr(open + 1, line.rfind('"') - open - 1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool reports(const std::string& log, const std::string& pattern)
{
    return std::regex_search(log, std::regex(pattern));
}

} // namespace

TEST(ExternalReaders, GmshReadsOurTextAndBinaryFiles)
{
    ASSERT_FALSE(runCommand("command -v gmsh").empty()) << "gmsh is not installed (scripts/setup installs it)";
    TemporaryFolder folder;
    auto mesh = fixtures::tetrahedralBox(3);
    // One more entity, whose name has blanks: a line along the box's edge.
    auto edge = fixtures::edgeEntity("Edge with blanks", 8);
    mesh->addEntity(edge);
    fixtures::addElement(*mesh, LINE, {1, 2}, edge);
    const long nodes = 64, elements = 6 * 27 + 6 * 9 * 2 + 1;
    const std::vector<std::string> names{"1 8 Edge with blanks", "2 1 Face_1", "2 2 Face_2", "2 3 Face_3",
                                         "2 4 Face_4",           "2 5 Face_5", "2 6 Face_6", "3 7 Solid_1"};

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
        if (!variant.namesForGmsh)
            continue; // gmsh keeps only quoted names; our own layout writes them bare
        EXPECT_EQ(physicalNames(out), names);
        // What gmsh wrote reads back as the same entities with the same
        // elements.
        auto back = std::make_shared<Mesh>();
        back->importMesh(out.string(), "GMSH", 0);
        EXPECT_EQ(back->getNodeCount(), mesh->getNodeCount());
        ASSERT_EQ(back->getEntityCount(), mesh->getEntityCount());
        for (const auto& entity : mesh->getEntities()) {
            auto read = back->getEntityById(entity->getId());
            ASSERT_NE(read, nullptr) << entity->getName();
            EXPECT_EQ(read->getName(), entity->getName());
            EXPECT_EQ(read->getElements().size(), entity->getElements().size()) << entity->getName();
        }
    }
}


TEST(ExternalReaders, CheckMeshAcceptsOurPolyMesh)
{
    auto mesh = fixtures::tetrahedralBox(3, 0.25);
    std::string log = checkMeshReport(*mesh);
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    EXPECT_TRUE(reports(log, "cells: +162\n")) << log;
    for (int p = 1; p <= 6; ++p)
        EXPECT_TRUE(reports(log, "\n +Face_" + std::to_string(p) + " +18 +16 +ok")) << "patch Face_" << p << "\n"
                                                                                    << log;
}

TEST(ExternalReaders, CheckMeshAcceptsCellsOfEveryKind)
{
    auto mesh = fixtures::hybridBlock();
    std::string log = checkMeshReport(*mesh);
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    for (const char* count : {"hexahedra: +1\n", "prisms: +2\n", "pyramids: +6\n", "tetrahedra: +1\n"})
        EXPECT_TRUE(reports(log, count)) << count << "\n" << log;
}

TEST(ExternalReaders, CheckMeshShowsOneCellZonePerSolid)
{
    auto mesh = fixtures::tetrahedralBoxOfSolids(4, 3);
    std::string log = checkMeshReport(*mesh);
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    EXPECT_TRUE(reports(log, "cells: +384\n")) << log;
    EXPECT_TRUE(reports(log, "cell zones: +3\n")) << log;
    // Cube columns 0, 1 | 2 | 3 of 16 cubes of 6 tetrahedra each.
    EXPECT_TRUE(reports(log, "\n +Solid_1 +192 ")) << log;
    EXPECT_TRUE(reports(log, "\n +Solid_2 +96 ")) << log;
    EXPECT_TRUE(reports(log, "\n +Solid_3 +96 ")) << log;
}

TEST(ExternalReaders, MeshFarFromTheOriginStaysValid)
{
    // Neighbouring nodes differ in the seventh digit: gmsh must see no
    // duplicate nodes, checkMesh no inverted cells.
    auto mesh = fixtures::tetrahedralBox(3, 0.1, 100000.0);
    TemporaryFolder folder;
    std::string file = (folder.path() / "far.msh").string();
    mesh->exportMesh(file, "GMSH", Gmsh_IO::QuotedNamesFlag);
    GmshCheckReport gmsh = runGmshCheck(file);
    EXPECT_EQ(gmsh.nodes, 64) << gmsh.firstComplaints;
    EXPECT_EQ(gmsh.complaintCount, 0) << gmsh.firstComplaints;
    std::string log = checkMeshReport(*mesh);
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
}
