// The Gmsh writer: exact text layout, number formatting, flags and the binary
// variant.
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include "tavin_exception.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using fixtures::addElement;
using fixtures::addNode;

namespace {

// One face entity (id 1, "Face_1") with one triangle on nodes at the given
// points.
std::shared_ptr<Mesh> oneTriangle(const std::vector<std::vector<double>>& points)
{
    // Nodes are added in the order given, so points must hold at least three entries for the
    // element on nodes 1, 2 and 3.
    auto mesh = std::make_shared<Mesh>();
    for (const auto& p : points)
        addNode(*mesh, p[0], p[1], p[2]);
    auto face = fixtures::faceEntity("Face_1", 1);
    mesh->addEntity(face);
    addElement(*mesh, TRI, {1, 2, 3}, face);
    return mesh;
}

std::string written(Mesh& mesh, std::uint8_t flags)
{
    // The folder is removed when the function returns; the text has already been copied out by
    // then.
    TemporaryFolder folder;
    std::string path = folder.str() + "/out.msh";
    mesh.exportMesh(path, "GMSH", flags);
    return readTextFile(path);
}

// Sequential reader of the binary variant.
struct BinaryCursor
{
    // The cursor refers to data, which must outlive it; at is the byte offset of the next read.
    const std::string& data;
    std::size_t at = 0;

    // Returns the text up to the next '\n' and moves past that newline.
    std::string line()
    {
        std::size_t end = data.find('\n', at);
        std::string text = data.substr(at, end - at);
        at = end + 1;
        return text;
    }
    // memcpy reads 4 bytes in host order from any offset, aligned or not, matching a writer
    // running on the same host.
    int integer()
    {
        std::int32_t value = 0;
        std::memcpy(&value, data.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    double real()
    {
        double value = 0;
        std::memcpy(&value, data.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
};

} // namespace

TEST(GmshWriter, TextLayoutIsExact)
{
    auto mesh = oneTriangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Element line: id 1, type 2, two tags (physical 1, elementary 1), nodes, then a trailing
    // blank. There is no newline after $EndElements.
    EXPECT_EQ(written(*mesh, 0), "$MeshFormat\n2 0 8\n$EndMeshFormat\n"
                                 "$PhysicalNames\n1\n1 Face_1\n$EndPhysicalNames\n"
                                 "$Nodes\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$EndNodes\n"
                                 "$Elements\n1\n1 2 2 1 1 1 2 3 \n$EndElements");
}

TEST(GmshWriter, CoordinatesAreWrittenInTheirShortestRoundTripForm)
{
    // Shortest round-trip forms: 0.00001 prints as "1e-05", 1e21 as "1e+21", -0.0 as "-0", and
    // 1234567 stays without an exponent.
    auto mesh = oneTriangle({{0.123456789, 1234567, 0.00001}, {-2.5, 1e-300, 100000.00000000001}, {0.1, 1e21, -0.0}});
    std::string text = written(*mesh, 0);
    EXPECT_NE(text.find("\n1 0.123456789 1234567 1e-05\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2 -2.5 1e-300 100000.00000000001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3 0.1 1e+21 -0\n"), std::string::npos) << text;
}

TEST(GmshWriter, ScaleAppliesUnlessTheUnscaledFlagIsSet)
{
    auto mesh = oneTriangle({{0, 0, 0}, {1000, 0, 0}, {0, 250, 0}});
    // 1000 becomes 1 and 250 becomes 0.25.
    mesh->setScale(1000); // factor 0.001
    EXPECT_NE(written(*mesh, 0).find("\n2 1 0 0\n3 0 0.25 0\n"), std::string::npos);
    EXPECT_NE(written(*mesh, Gmsh_IO::UnscaledFlag).find("\n2 1000 0 0\n3 0 250 0\n"), std::string::npos);
}

TEST(GmshWriter, MeshWithoutElementsEndsWithAnEmptyElementSection)
{
    Mesh mesh;
    std::string text = written(mesh, 0);
    EXPECT_EQ(text, "$MeshFormat\n2 0 8\n$EndMeshFormat\n$PhysicalNames\n0\n$EndPhysicalNames\n"
                    "$Nodes\n0\n$EndNodes\n$Elements\n0\n$EndElements");
}

// Quotes inside names become single quotes in the quoted form. The dimension comes from the
// elements, else from the entity's shape: Body gets 3 from its tetrahedron, the edge gets 1 with
// no elements, and Corner gets 0.
TEST(GmshWriter, QuotedNamesFlagWritesFormat22WithDimensions)
{
    // Dimensions from the elements (a volume element on an entity of no
    // real shape), else from the entity's shape; quotes inside names become
    // single ones.
    auto mesh = oneTriangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    fixtures::addNode(*mesh, 0, 0, 1);
    auto body = std::make_shared<MeshEntity>("Body \"A\"", 2);
    mesh->addEntity(body);
    addElement(*mesh, TETRA, {1, 2, 3, 4}, body);
    mesh->addEntity(fixtures::edgeEntity("Edge without elements", 3));
    mesh->addEntity(std::make_shared<MeshEntity>("Corner", 4));

    const std::string start = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n4\n2 1 \"Face_1\"\n"
                              "3 2 \"Body 'A'\"\n1 3 \"Edge without elements\"\n0 4 \"Corner\"\n$EndPhysicalNames\n$Nodes\n";
    EXPECT_EQ(written(*mesh, Gmsh_IO::QuotedNamesFlag).substr(0, start.size()), start);
    std::string binary = written(*mesh, Gmsh_IO::BinaryFlag | Gmsh_IO::QuotedNamesFlag);
    EXPECT_EQ(binary.substr(0, 20), "$MeshFormat\n2.2 1 8\n");
    // In the binary variant the count line carries a trailing blank ("4 ").
    EXPECT_NE(binary.find("$PhysicalNames\n4 \n2 1 \"Face_1\"\n3 2 \"Body 'A'\"\n"), std::string::npos);
    // Without the flag: this module's own layout.
    EXPECT_NE(written(*mesh, Gmsh_IO::BinaryFlag).find("$MeshFormat\n2 1 8\n"), std::string::npos);
    // The bare form keeps the double quotes inside the name as they are.
    EXPECT_NE(written(*mesh, 0).find("$PhysicalNames\n4\n1 Face_1\n2 Body \"A\"\n"), std::string::npos);
}

TEST(GmshWriter, BinaryVariantGroupsElementsByType)
{
    // Lines and triangles interleaved, with mesh scale 0.5.
    auto mesh = fixtures::triangleSurface();
    auto edge = mesh->getEntityByName("Edge_2");
    addElement(*mesh, LINE, {2, 3}, edge); // element 9, after the triangles
    mesh->setScale(2.0);

    std::string data = written(*mesh, Gmsh_IO::BinaryFlag);
    BinaryCursor in{data};
    EXPECT_EQ(in.line(), "$MeshFormat");
    EXPECT_EQ(in.line(), "2 1 8");
    // The byte-order probe 1 is followed by a newline, which reads as an empty line.
    EXPECT_EQ(in.integer(), 1);
    EXPECT_EQ(in.line(), "");
    EXPECT_EQ(in.line(), "$EndMeshFormat");
    EXPECT_EQ(in.line(), "$PhysicalNames");
    EXPECT_EQ(in.line(), "5 ");
    for (const char* name : {"1 Edge_1", "2 Edge_2", "3 Edge_3", "4 Edge_4", "5 Face_1"})
        EXPECT_EQ(in.line(), name);
    EXPECT_EQ(in.line(), "$EndPhysicalNames");
    EXPECT_EQ(in.line(), "$Nodes");
    EXPECT_EQ(in.line(), "5 ");
    for (int id = 1; id <= 5; ++id) {
        EXPECT_EQ(in.integer(), id);
        auto node = mesh->getNode(id);
        EXPECT_EQ(in.real(), node->getX() * 0.5);
        EXPECT_EQ(in.real(), node->getY() * 0.5);
        EXPECT_EQ(in.real(), node->getZ() * 0.5);
    }
    EXPECT_EQ(in.line(), "$EndNodes");
    EXPECT_EQ(in.line(), "$Elements");
    EXPECT_EQ(in.line(), "9 ");
    // Lines first (ids 1-4 and 9), then the triangles (5-8).
    EXPECT_EQ(in.integer(), LINE);
    EXPECT_EQ(in.integer(), 5);
    EXPECT_EQ(in.integer(), 2);
    std::vector<std::vector<int>> lines;
    for (int i = 0; i < 5; ++i)
        lines.push_back({in.integer(), in.integer(), in.integer(), in.integer(), in.integer()});
    EXPECT_EQ(lines, (std::vector<std::vector<int>>{
                         {1, 1, 1, 1, 2}, {2, 2, 2, 2, 3}, {3, 3, 3, 3, 4}, {4, 4, 4, 4, 1}, {9, 2, 2, 2, 3}}));
    EXPECT_EQ(in.integer(), TRI);
    EXPECT_EQ(in.integer(), 4);
    EXPECT_EQ(in.integer(), 2);
    // The first triangle is id 5 on entity 5 with nodes 1, 2, 5.
    std::vector<int> first{in.integer(), in.integer(), in.integer(), in.integer(), in.integer(), in.integer()};
    EXPECT_EQ(first, (std::vector<int>{5, 5, 5, 1, 2, 5}));
    // Skips the remaining three triangles of six ints each.
    in.at += 3 * 6 * sizeof(std::int32_t);
    EXPECT_EQ(in.line(), "$EndElements");
    // Nothing may follow $EndElements, not even a newline.
    EXPECT_EQ(in.at, data.size());
}

TEST(GmshWriter, UnwritablePathIsReportedWithThePathInBothVariants)
{
    ScopedTempFolder temp;
    auto mesh = oneTriangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::string file = temp.str() + "/file";
    // A regular file here makes "file/out.msh" a path whose parent is not a folder.
    std::ofstream(file) << "not a folder";
    // A missing folder, a file where a folder should be, and a folder no
    // file can be made in (even by root).
    for (const std::string& path : {temp.str() + "/missing/folder/out.msh", file + "/out.msh", std::string("/proc/out.msh")}) {
        // The message must start with the path followed by " (".
        for (std::uint8_t flags : {0, 1}) {
            try {
                mesh->exportMesh(path, "GMSH", flags);
                ADD_FAILURE() << "no exception for " << path << " with flags " << int(flags);
            } catch (const tavin_exception& e) {
                // rfind(..., 0) == 0 tests that the message starts with the prefix.
                EXPECT_EQ(std::string(e.what()).rfind("Mesh file cannot be opened: " + path + " (", 0), 0u) << e.what();
            }
        }
    }
}

TEST(GmshWriter, FailedExportLeavesThePreviousFileWhole)
{
    TemporaryFolder folder;
    ScopedTempFolder temp;
    std::string path = folder.str() + "/out.msh";
    auto good = fixtures::twoTetrahedra();
    good->exportMesh(path, "GMSH", 0);
    const std::string before = readTextFile(path);

    // An element whose entity mesh is gone cannot be written; the writer
    // finds out after the nodes.
    auto bad = fixtures::twoTetrahedra();
    auto stray = fixtures::faceEntity("Stray", 9);
    addElement(*bad, TRI, {1, 2, 3}, stray);
    // The reset comes after addElement, so the element was added while the entity still existed.
    stray.reset();
    for (std::uint8_t flags : {0, 1}) {
        EXPECT_THROW(bad->exportMesh(path, "GMSH", flags), tavin_exception);
        // Both flag values must leave the earlier file byte for byte.
        EXPECT_EQ(readTextFile(path), before);
    }
    // Nothing is left beside it either.
    std::vector<std::string> left;
    // Only out.msh may remain, so no partial file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"out.msh"});
}
