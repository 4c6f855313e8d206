// The Gmsh reader: read-back of written files, the physical-name forms, and
// malformed files, which must fail with the file name and line number.
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include "tavin_exception.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class GmshReader : public testing::Test
{
protected:
    ScopedTempFolder temp; // dumps of the expected failures stay out of TEMP
    TemporaryFolder folder;

    std::string fileWith(const std::string& text, const std::string& name = "in.msh")
    {
        std::string path = folder.str() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::shared_ptr<Mesh> read(const std::string& text)
    {
        auto mesh = std::make_shared<Mesh>();
        mesh->importMesh(fileWith(text), "GMSH", 0);
        return mesh;
    }

    // The message of the failure reading text.
    std::string failureOf(const std::string& text)
    {
        auto mesh = std::make_shared<Mesh>();
        try {
            mesh->importMesh(fileWith(text), "GMSH", 0);
        } catch (const tavin_exception& e) {
            return e.what();
        }
        return "no failure";
    }
};

const std::string header = "$MeshFormat\n2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n1 Face_1\n$EndPhysicalNames\n";
const std::string threeNodes = "$Nodes\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$EndNodes\n";

std::string withElements(const std::string& elementLines, int count = 1)
{
    return header + threeNodes + "$Elements\n" + std::to_string(count) + "\n" + elementLines + "$EndElements";
}

} // namespace

TEST_F(GmshReader, WrittenFileReadsBackWithEntitiesNodesAndElements)
{
    auto original = fixtures::twoTetrahedra();
    std::string path = folder.str() + "/two.msh";
    original->exportMesh(path, "GMSH", 0);

    auto mesh = std::make_shared<Mesh>();
    mesh->importMesh(path, "GMSH", 0);
    ASSERT_EQ(mesh->getEntityCount(), 2u);
    EXPECT_EQ(mesh->getEntityById(2)->getName(), "Face_1");
    EXPECT_EQ(mesh->getEntityById(2)->getType(), TopoEntity::UNDEFINED);
    EXPECT_EQ(mesh->getFormatVersion(), 2.0f);
    ASSERT_EQ(mesh->getNodeCount(), 5u);
    for (int id = 1; id <= 5; ++id) {
        auto a = original->getNode(id)->getCoordinates();
        auto b = mesh->getNode(id)->getCoordinates();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(b[c], static_cast<double>(static_cast<float>(a[c]))) << id;
    }
    ASSERT_EQ(mesh->getElementCount(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        auto a = original->getElements()[i];
        auto b = mesh->getElements()[i];
        EXPECT_EQ(b->getId(), a->getId());
        EXPECT_EQ(b->getType(), a->getType());
        EXPECT_EQ(b->getEntity()->getName(), a->getEntity()->getName());
        for (std::size_t n = 0; n < a->getNodes().size(); ++n)
            EXPECT_EQ(b->getNodes()[n]->getId(), a->getNodes()[n]->getId());
    }
    EXPECT_EQ(mesh->getEntityByName("Solid_1")->getElements().size(), 2u);
    EXPECT_EQ(mesh->getDimension(), 3);
}

TEST_F(GmshReader, CoordinatesAreSinglePrecision)
{
    auto mesh = read(header + "$Nodes\n3\n1 0.1 -2.5e-3 +7\n2 1 0 0\n3 0 1 0\n$EndNodes\n");
    EXPECT_EQ(mesh->getNode(1)->getX(), static_cast<double>(0.1f));
    EXPECT_NE(mesh->getNode(1)->getX(), 0.1);
    EXPECT_EQ(mesh->getNode(1)->getY(), static_cast<double>(-2.5e-3f));
    EXPECT_EQ(mesh->getNode(1)->getZ(), 7.0);
}

TEST_F(GmshReader, PhysicalNameFormFollowsTheMajorVersion)
{
    const std::string names = "$PhysicalNames\n1\n2 5 \"Inlet\"\n$EndPhysicalNames\n";
    auto version4 = read("$MeshFormat\n4.1 0 8\n$EndMeshFormat\n" + names);
    ASSERT_EQ(version4->getEntityCount(), 1u);
    EXPECT_EQ(version4->getEntities()[0]->getId(), 5);
    EXPECT_EQ(version4->getEntities()[0]->getName(), "\"Inlet\"");
    EXPECT_EQ(version4->getFormatVersion(), 4.0f);

    auto version22 = read("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n" + names);
    EXPECT_EQ(version22->getEntities()[0]->getId(), 2);
    EXPECT_EQ(version22->getEntities()[0]->getName(), "5");

    // Without $MeshFormat the names are read in the form this module writes.
    auto bare = read("$PhysicalNames\n1\n3 Face_3\n$EndPhysicalNames\n");
    EXPECT_EQ(bare->getEntities()[0]->getId(), 3);
    EXPECT_EQ(bare->getEntities()[0]->getName(), "Face_3");
}

TEST_F(GmshReader, FurtherTagsAreSkippedAndTheFirstNamesTheEntity)
{
    auto mesh = read(withElements("1 2 3 1 99 98 1 2 3\n"));
    ASSERT_EQ(mesh->getElementCount(), 1u);
    auto element = mesh->getElements()[0];
    EXPECT_EQ(element->getEntity()->getName(), "Face_1");
    EXPECT_EQ(element->getNodes()[2]->getId(), 3);
}

TEST_F(GmshReader, SectionNamesAreMatchedByTheirBeginning)
{
    auto mesh = read(header + "$NodesAndMore\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$EndNodes\n"
                              "$Comments\nwhatever 1 2\n$EndComments\n\n"
                              "$Elements\r\n1\r\n1 2 2 1 1 1 2 3 \r\n$EndElements\r\n");
    EXPECT_EQ(mesh->getNodeCount(), 3u);
    EXPECT_EQ(mesh->getElementCount(), 1u);
}

TEST_F(GmshReader, CountBoundAdmitsTightlyPackedFiles)
{
    // The shortest possible element lines, the last one without a newline:
    // the bound on counts must not refuse them.
    auto mesh = read("$PhysicalNames\n1\n1 a\n$EndPhysicalNames\n$Nodes\n3\n1 0 0 0\n2 0 0 0\n3 0 0 0\n"
                     "$Elements\n2\n1 1 1 1 1 2\n2 1 1 1 2 3");
    EXPECT_EQ(mesh->getElementCount(), 2u);
}

TEST_F(GmshReader, MissingFileCannotBeOpened)
{
    auto mesh = std::make_shared<Mesh>();
    for (const std::string& path : {folder.str() + "/none.msh", folder.str()}) {
        try {
            mesh->importMesh(path, "GMSH", 0);
            ADD_FAILURE() << path;
        } catch (const tavin_exception& e) {
            EXPECT_STREQ(e.what(), "Mesh file cannot be opened");
        }
    }
}

TEST_F(GmshReader, MalformedFilesFailWithFileAndLine)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string line;   // "line <n>"
        std::string reason; // part of the message
    };
    const std::vector<Case> cases = {
        {"node id above N", withElements("1 2 2 1 1 1 2 4\n"), "line 16", "node id 4 of element 1 is outside 1..3"},
        {"node id zero", withElements("1 2 2 1 1 0 2 3\n"), "line 16", "node id 0 of element 1 is outside 1..3"},
        {"tag of no entity", withElements("1 2 2 7 7 1 2 3\n"), "line 16", "tag 7 of element 1 names no physical entity"},
        {"no tags", withElements("1 2 0 1 2 3\n"), "line 16", "element 1 has no physical tag"},
        {"count above lines", withElements("1 2 2 1 1 1 2 3\n", 2), "line 17", "section ends after 1 of 2 elements"},
        {"truncated file", header + "$Nodes\n3\n1 0.000000 0.000000 0.000000\n2 1 0 0\n", "line 11",
         "file ends after 2 of 3 nodes"},
        {"negative count", header + "$Nodes\n-3\n", "line 9", "negative node count -3"},
        {"absurd count", header + "$Nodes\n2000000000\n1 0 0 0\n", "line 9",
         "node count 2000000000 is larger than the rest of the file can hold"},
        {"count beyond int", header + "$Elements\n99999999999999999999\n", "line 9", "malformed element count"},
        {"nodes out of order", header + "$Nodes\n2\n2 0 0 0\n1 1 0 0\n$EndNodes\n", "line 10",
         "node id 2 where 1 was expected"},
        {"malformed coordinate", header + "$Nodes\n1\n1 0 abc 0\n$EndNodes\n", "line 10", "malformed y coordinate 'abc'"},
        {"missing coordinate", header + "$Nodes\n1\n1 0 0\n$EndNodes\n", "line 10", "z coordinate missing"},
        {"short element", withElements("1 4 2 1 1 1 2 3\n"), "line 16", "element node id missing"},
        {"tags beyond the line", withElements("1 2 900000000 1\n"), "line 16", "element tag missing"},
        {"name missing", "$PhysicalNames\n1\n4\n$EndPhysicalNames\n", "line 3", "physical name missing"},
        {"format cut off", "$MeshFormat\n", "line 1", "file ends inside $MeshFormat"},
        {"binary", "$MeshFormat\n2.2 1 8\n\x01\x00\x00\x00\n$EndMeshFormat\n", "line 2",
         "binary Gmsh files cannot be read"},
    };
    for (const Case& c : cases) {
        std::string message = failureOf(c.text);
        EXPECT_NE(message.find("Gmsh file " + folder.str() + "/in.msh, " + c.line + ": "), std::string::npos)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}

TEST_F(GmshReader, FailureKeepsWhatWasAlreadyRead)
{
    auto mesh = std::make_shared<Mesh>();
    EXPECT_THROW(mesh->importMesh(fileWith(withElements("1 2 2 1 1 1 2 3\n2 2 2 9 9 1 2 3\n", 2)), "GMSH", 0),
                 tavin_exception);
    EXPECT_EQ(mesh->getNodeCount(), 3u);
    EXPECT_EQ(mesh->getElementCount(), 1u);
}

TEST_F(GmshReader, UnknownElementTypesBecomeLines)
{
    auto mesh = read(withElements("1 15 2 1 1 1 2\n"));
    ASSERT_EQ(mesh->getElementCount(), 1u);
    EXPECT_EQ(mesh->getElements()[0]->getType(), LINE);
    EXPECT_EQ(mesh->getElements()[0]->getNodes().size(), 2u);
}
