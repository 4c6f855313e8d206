// The Gmsh reader on files written here by hand or by the writer: read-back,
// coordinates, the physical-name forms, entities gmsh leaves unnamed, node
// numbering, sections, binary files, and malformed or unsupported files,
// which must fail with the file name and line number. Files gmsh itself
// writes are read in GmshFilesTest.
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include "tavin_exception.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test gets a fresh fixture, so the files written through fileWith never outlive one test.
class GmshReader : public testing::Test
{
protected:
    ScopedTempFolder temp; // dumps of the expected failures stay out of TEMP
    // Holds the input files; the failure messages are matched against folder.str() + "/in.msh", so
    // the path form built here matters.
    TemporaryFolder folder;

    // Writes in binary mode so that "\r\n" endings and NUL bytes in the binary cases reach the
    // file unchanged; a second call with the same name replaces the earlier file.
    std::string fileWith(const std::string& text, const std::string& name = "in.msh")
    {
        std::string path = folder.str() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Always reads with flags 0. Any exception propagates out and fails the calling test.
    std::shared_ptr<Mesh> read(const std::string& text)
    {
        auto mesh = std::make_shared<Mesh>();
        mesh->importMesh(fileWith(text), "GMSH", 0);
        return mesh;
    }

    // The message of the failure reading text.
    std::string failureOf(const std::string& text)
    {
        // Returns "no failure" when nothing throws, so a case that wrongly succeeds fails the
        // substring checks instead of stopping the loop.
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

// With flags 0 the writer uses the bare name form, which carries no dimension, so entity 2 reads
// back with type UNDEFINED and version 2.0. Elements are compared by index, which relies on the
// reader keeping the file order: 2 tetrahedra on Solid_1 and the rest on Face_1.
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
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(mesh->getNode(id)->getCoordinates(), original->getNode(id)->getCoordinates()) << id;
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

TEST_F(GmshReader, CoordinatesAreReadAsDoubles)
{
    // Covers a leading '+', a negative exponent, a value that needs 17 significant digits,
    // 0.30000000000000004 (which is exactly 0.1 + 0.2 in double) and 1e-300. Exact equality leaves
    // no room for rounding.
    auto mesh = read(header + "$Nodes\n3\n1 0.1 -2.5e-3 +7\n2 100000.00000000001 0.30000000000000004 1e-300\n"
                              "3 0 1 0\n$EndNodes\n");
    EXPECT_EQ(mesh->getNode(1)->getCoordinates(), (std::vector<double>{0.1, -2.5e-3, 7.0}));
    EXPECT_EQ(mesh->getNode(2)->getCoordinates(), (std::vector<double>{100000.00000000001, 0.1 + 0.2, 1e-300}));
}

TEST_F(GmshReader, MeshFarFromTheOriginSurvivesWriteAndReadBitForBit)
{
    // 100,000 units out, neighbouring nodes differ in the seventh digit:
    // six digits would merge them.
    auto original = fixtures::tetrahedralBox(3, 0.1, 100000.0);
    // int{...} gives all four list items the same type as the OR of the two flags.
    for (int flags : {0, int{Gmsh_IO::QuotedNamesFlag}, int{Gmsh_IO::BinaryFlag},
                      Gmsh_IO::BinaryFlag | Gmsh_IO::QuotedNamesFlag}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        // Every round overwrites the same file.
        std::string path = folder.str() + "/far.msh";
        original->exportMesh(path, "GMSH", static_cast<std::uint8_t>(flags));
        auto mesh = std::make_shared<Mesh>();
        // The import flags are 0 in every round, so the binary layout and quoted names are
        // recognised from the file itself.
        mesh->importMesh(path, "GMSH", 0);
        ASSERT_EQ(mesh->getNodeCount(), original->getNodeCount());
        for (int id = 1; id <= static_cast<int>(mesh->getNodeCount()); ++id)
            ASSERT_EQ(mesh->getNode(id)->getCoordinates(), original->getNode(id)->getCoordinates()) << id;
        EXPECT_EQ(mesh->getElementCount(), original->getElementCount());
        EXPECT_EQ(mesh->getEntityByName("Solid_1")->getElements().size(), 162u);
    }
}

TEST_F(GmshReader, PhysicalNameFormFollowsTheVersionAsWritten)
{
    // Each case is a whole file: what labels the failure, and id and name are what the single
    // entity must get.
    struct Case
    {
        const char* what;
        std::string text;
        int id;
        std::string name;
    };
    // Most texts end right after the name line, without $EndPhysicalNames, and still read. Quoted
    // names keep inner blanks and lose the trailing "\r". In the bare "id name" form the name runs
    // to the line end, so "Top plate" keeps its blank. A file without $MeshFormat is read in the
    // bare form.
    const std::vector<Case> cases = {
        {"2.2 quoted", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n2 5 \"Inlet\"\n", 5, "Inlet"},
        {"2.1 quoted", "$MeshFormat\n2.1 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n2 5 \"Inlet\"\n", 5, "Inlet"},
        {"blank kept", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n3 9 \"Body block 2\"\r\n", 9,
         "Body block 2"},
        {"2.2 unquoted", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n1 4 Wall\n", 4, "Wall"},
        {"own bare form", "$MeshFormat\n2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n3 Face_3\n", 3, "Face_3"},
        {"2.0 bare form", "$MeshFormat\n2.0 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n3 Top plate\n", 3, "Top plate"},
        {"no $MeshFormat", "$PhysicalNames\n1\n3 Face_3\n$EndPhysicalNames\n", 3, "Face_3"},
    };
    for (const Case& c : cases) {
        auto mesh = read(c.text);
        ASSERT_EQ(mesh->getEntityCount(), 1u) << c.what;
        EXPECT_EQ(mesh->getEntities()[0]->getId(), c.id) << c.what;
        EXPECT_EQ(mesh->getEntities()[0]->getName(), c.name) << c.what;
    }
    // The version as written, 2.2, is recorded rather than rounded to 2.
    EXPECT_EQ(read(cases[0].text)->getFormatVersion(), 2.2f);
}

TEST_F(GmshReader, GroupsWithoutNamesBecomeEntitiesWithGeneratedNames)
{
    // Physical tag 7 unnamed on a triangle and on a tetrahedron (gmsh numbers
    // physical groups per dimension), tag 8 named; then, as gmsh writes when
    // no physical group exists, physical tag 0 with elementary tags.
    auto mesh = read("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n2 8 \"named\"\n$EndPhysicalNames\n"
                     "$Nodes\n4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n$EndNodes\n"
                     "$Elements\n6\n1 2 2 7 1 1 2 3\n2 4 2 7 1 1 2 3 4\n3 2 2 8 2 1 2 4\n"
                     "4 2 2 0 3 2 3 4\n5 1 2 0 3 1 2\n6 2 2 7 5 1 3 4\n$EndElements\n");
    // Element line layout: id, type, tag count, physical tag, elementary tag, then nodes.
    struct Expected
    {
        const char* name;
        std::size_t elements;
    };
    // Elements 1 and 6 are triangles with physical tag 7, giving 2 on Physical_Surface_7. Element
    // 2 is a tetrahedron with tag 7, giving Physical_Volume_7. Element 4 (a triangle) and element
    // 5 (a line) have physical tag 0 and elementary tag 3, giving Surface_3 and Curve_3.
    for (const Expected& e : {Expected{"named", 1}, Expected{"Physical_Surface_7", 2},
                              Expected{"Physical_Volume_7", 1}, Expected{"Surface_3", 1}, Expected{"Curve_3", 1}}) {
        auto entity = mesh->getEntityByName(e.name);
        ASSERT_NE(entity, nullptr) << e.name;
        EXPECT_EQ(entity->getElements().size(), e.elements) << e.name;
        // Two groups share physical tag 7 and two generated names share elementary tag 3, yet each
        // entity must be found again by its own id.
        EXPECT_EQ(mesh->getEntityById(entity->getId()), entity) << e.name << ": ids are distinct";
    }
    EXPECT_EQ(mesh->getEntityCount(), 5u);
    // Named and physically tagged groups keep the physical tag as their id.
    EXPECT_EQ(mesh->getEntityByName("Physical_Surface_7")->getId(), 7);
    EXPECT_EQ(mesh->getEntityByName("named")->getId(), 8);
}

TEST_F(GmshReader, NodeIdsWithGapsOrOutOfOrderAreNumberedInFileOrder)
{
    // File ids 20, 5 and 7 become 1, 2 and 3 in file order, so the element's "7 20 5" must become
    // 3, 1, 2.
    auto mesh = read(header + "$Nodes\n3\n20 0 0 0\n5 1 0 0\n7 0 1 0\n$EndNodes\n"
                              "$Elements\n1\n1 2 2 1 1 7 20 5\n$EndElements\n");
    ASSERT_EQ(mesh->getNodeCount(), 3u);
    EXPECT_EQ(mesh->getNode(1)->getCoordinates(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(mesh->getNode(2)->getCoordinates(), (std::vector<double>{1, 0, 0}));
    auto nodes = mesh->getElements()[0]->getNodes();
    EXPECT_EQ(nodes[0]->getId(), 3);
    EXPECT_EQ(nodes[1]->getId(), 1);
    EXPECT_EQ(nodes[2]->getId(), 2);
}

TEST_F(GmshReader, PointElementsAreLeftOutAndTheirNamesKept)
{
    // Type 15 is the point element. Its physical tag 3 is named "Corner" with dimension 0.
    auto mesh = read("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n2\n0 3 \"Corner\"\n2 1 \"Face_1\"\n"
                     "$EndPhysicalNames\n" +
                     threeNodes + "$Elements\n2\n1 15 2 3 1 2\n2 2 2 1 1 1 2 3\n$EndElements\n");
    ASSERT_EQ(mesh->getElementCount(), 1u);
    EXPECT_EQ(mesh->getElements()[0]->getType(), TRI);
    ASSERT_NE(mesh->getEntityByName("Corner"), nullptr);
    // The entity exists for its name, but the point element is not added to it.
    EXPECT_TRUE(mesh->getEntityByName("Corner")->getElements().empty());
}

TEST_F(GmshReader, OtherSectionsAreSkippedWhole)
{
    // A line of a skipped section that looks like a section start is data.
    auto mesh = read(header + "$Comments\n$Nodes\n1\n1 9 9 9\n$EndComments\n" + threeNodes +
                     "$Periodic\n1\n2 2 1\n3\n1 2\n2 3\n3 1\n$EndPeriodic\n"
                     "$NodeData\n1\n\"T\"\n1\n0.0\n3\n0\n1\n3\n1 1.5\n2 2.5\n3 3.5\n$EndNodeData\n"
                     "$Elements\n1\n1 2 2 1 1 1 2 3\n$EndElements\n$Unknown\n$Elements\n$EndUnknown\n");
    // The "$Nodes" block inside $Comments would set node 1 to (9, 9, 9). An x of 0 shows that the
    // real $Nodes section was the one read.
    EXPECT_EQ(mesh->getNodeCount(), 3u);
    EXPECT_EQ(mesh->getNode(1)->getX(), 0.0);
    // The $Elements line inside $Unknown, after $EndElements, must not start a second element
    // section.
    EXPECT_EQ(mesh->getElementCount(), 1u);
}

TEST_F(GmshReader, BinaryFilesAreReadInEitherByteOrder)
{
    auto original = fixtures::twoTetrahedra();
    std::string path = folder.str() + "/two.msh";
    // Binary with quoted names gives the "2.2 1 8" header; the binary layout is whatever the host
    // writes.
    original->exportMesh(path, "GMSH", Gmsh_IO::BinaryFlag | Gmsh_IO::QuotedNamesFlag);
    std::string little = readTextFile(path);

    // The same file in the other byte order: every 4-byte int and 8-byte
    // double of the binary blocks reversed.
    std::string big = little;
    auto reverse = [&big](std::size_t at, std::size_t size) {
        std::reverse(big.begin() + static_cast<std::ptrdiff_t>(at), big.begin() + static_cast<std::ptrdiff_t>(at + size));
    };
    // The probe is the 4-byte int written right after "2.2 1 8\n", which is 8 characters long.
    std::size_t probe = big.find("2.2 1 8\n") + 8;
    reverse(probe, 4);
    // "$Nodes\n5 \n" is 10 bytes, because the writer puts a blank after binary counts. Each node
    // record is a 4-byte id plus three 8-byte doubles, 28 bytes in all.
    std::size_t nodes = big.find("$Nodes\n5 \n") + 10;
    for (int n = 0; n < 5; ++n) {
        reverse(nodes + 28 * n, 4);
        for (int c = 0; c < 3; ++c)
            reverse(nodes + 28 * n + 4 + 8 * c, 8);
    }
    // Every field of the element blocks is a 4-byte int. The block runs straight into
    // "$EndElements" with no newline between, so reversing every 4 bytes up to there covers only
    // data.
    std::size_t elements = big.find("$Elements\n8 \n") + 13;
    std::size_t end = big.find("$EndElements");
    for (std::size_t at = elements; at < end; at += 4)
        reverse(at, 4);

    // The reader must take the byte order from the probe and get the same mesh from both files.
    for (const std::string& data : {little, big}) {
        auto mesh = read(data);
        ASSERT_EQ(mesh->getNodeCount(), 5u);
        for (int id = 1; id <= 5; ++id)
            EXPECT_EQ(mesh->getNode(id)->getCoordinates(), original->getNode(id)->getCoordinates());
        ASSERT_EQ(mesh->getElementCount(), 8u);
        EXPECT_EQ(mesh->getEntityByName("Solid_1")->getElements().size(), 2u);
        EXPECT_EQ(mesh->getEntityByName("Face_1")->getElements().size(), 6u);
        EXPECT_EQ(mesh->getElements()[7]->getNodes()[3]->getId(), 5);
    }
}

TEST_F(GmshReader, FurtherTagsAreSkippedAndTheFirstNamesTheEntity)
{
    // The tag count is 3: the physical tag 1 names the entity, elementary tag 99 and the extra 98
    // are skipped, and the nodes still start after them.
    auto mesh = read(withElements("1 2 3 1 99 98 1 2 3\n"));
    ASSERT_EQ(mesh->getElementCount(), 1u);
    auto element = mesh->getElements()[0];
    EXPECT_EQ(element->getEntity()->getName(), "Face_1");
    EXPECT_EQ(element->getNodes()[2]->getId(), 3);
}

TEST_F(GmshReader, SectionNamesAreMatchedByTheirBeginning)
{
    // "$NodesAndMore" counts as $Nodes. The text also has a blank line between sections, "\r\n"
    // endings and a blank before the "\r" of the element line.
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

// Covers a path that does not exist and one that is a folder. Both need the exact message with the
// path.
TEST_F(GmshReader, MissingFileCannotBeOpened)
{
    auto mesh = std::make_shared<Mesh>();
    // One mesh is reused across both paths, since neither import reads anything into it.
    for (const std::string& path : {folder.str() + "/none.msh", folder.str()}) {
        try {
            mesh->importMesh(path, "GMSH", 0);
            ADD_FAILURE() << path;
        } catch (const tavin_exception& e) {
            EXPECT_EQ(e.what(), "Mesh file cannot be opened: " + path);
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
    const std::string v22 = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n";
    const std::vector<Case> cases = {
        {"node id above N", withElements("1 2 2 1 1 1 2 4\n"), "line 16",
         "node id 4 of element 1 is not among the nodes read"},
        {"node id zero", withElements("1 2 2 1 1 0 2 3\n"), "line 16", "node id 0 of element 1 is not among the nodes"},
        {"no tags", withElements("1 2 0 1 2 3\n"), "line 16", "element 1 has no physical tag"},
        {"count above lines", withElements("1 2 2 1 1 1 2 3\n", 2), "line 17", "section ends after 1 of 2 elements"},
        {"truncated file", header + "$Nodes\n3\n1 0.000000 0.000000 0.000000\n2 1 0 0\n", "line 11",
         "file ends after 2 of 3 nodes"},
        {"negative count", header + "$Nodes\n-3\n", "line 9", "negative node count -3"},
        {"absurd count", header + "$Nodes\n2000000000\n1 0 0 0\n", "line 9",
         "node count 2000000000 is larger than the rest of the file can hold"},
        {"count beyond int", header + "$Elements\n99999999999999999999\n", "line 9", "malformed element count"},
        {"node id twice", header + "$Nodes\n2\n2 0 0 0\n2 1 0 0\n$EndNodes\n", "line 11", "node id 2 appears twice"},
        {"malformed coordinate", header + "$Nodes\n1\n1 0 abc 0\n$EndNodes\n", "line 10", "malformed y coordinate 'abc'"},
        {"infinite coordinate", header + "$Nodes\n1\n1 0 inf 0\n$EndNodes\n", "line 10",
         "non-finite y coordinate 'inf'"},
        {"nan coordinate", header + "$Nodes\n1\n1 nan 0 0\n$EndNodes\n", "line 10", "non-finite x coordinate 'nan'"},
        {"missing coordinate", header + "$Nodes\n1\n1 0 0\n$EndNodes\n", "line 10", "z coordinate missing"},
        {"short element", withElements("1 4 2 1 1 1 2 3\n"), "line 16", "element node id missing"},
        {"9-node quadrangle", withElements("1 10 2 1 1 1 2 3 1 2 3 1 2 3\n"), "line 16",
         "element 1 has type 10, which is not supported"},
        {"unknown type", withElements("1 99 2 1 1 1 2\n"), "line 16", "element 1 has type 99, which is not supported"},
        {"tags beyond the line", withElements("1 2 900000000 1 1\n"), "line 16", "element tag missing"},
        {"elementary tag missing", withElements("1 2 2 1\n"), "line 16", "elementary tag missing"},
        {"name missing", "$PhysicalNames\n1\n4\n$EndPhysicalNames\n", "line 3", "physical name missing"},
        {"open quote", v22 + "$PhysicalNames\n1\n2 4 \"Inlet\n", "line 6", "lacks its closing quote"},
        {"bad dimension", v22 + "$PhysicalNames\n1\n4 4 \"Inlet\"\n", "line 6", "physical dimension 4 is not 0..3"},
        {"format cut off", "$MeshFormat\n", "line 1", "file ends inside $MeshFormat"},
        {"version 4", "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n", "line 2",
         "format version 4.1 is not supported (only Gmsh 2 files: 2, 2.1, 2.2)"},
        {"version 3", "$MeshFormat\n3 0 8\n$EndMeshFormat\n", "line 2", "format version 3 is not supported"},
        {"file type", "$MeshFormat\n2.2 2 8\n$EndMeshFormat\n", "line 2", "file type 2 is neither 0 (text) nor 1"},
        {"binary data size", "$MeshFormat\n2.2 1 4\n", "line 2", "data size 4 where 8 was expected"},
        {"binary probe", std::string("$MeshFormat\n2.2 1 8\n\x02\x00\x00\x00\n", 25), "line 2",
         "byte-order probe 2 is not 1 in either byte order"},
        {"binary cut off", std::string("$MeshFormat\n2.2 1 8\n\x01\x00\x00\x00\n$Nodes\n1\n\x01\x00", 36), "line 5",
         "node count 1 is larger than the rest of the file can hold"},
        {"binary block cut off",
         std::string("$MeshFormat\n2.2 1 8\n\x01\x00\x00\x00\n$Elements\n1\n\x02\x00\x00\x00\x01\x00\x00\x00"
                     "\x02\x00\x00\x00\x01\x00\x00\x00",
                     53),
         "line 5", "binary element block is larger than the rest of the file"},
        {"binary block type",
         std::string("$MeshFormat\n2.2 1 8\n\x01\x00\x00\x00\n$Elements\n1\n\x0a\x00\x00\x00\x01\x00\x00\x00"
                     "\x02\x00\x00\x00",
                     49),
         "line 5", "element type 10 (binary block after 0 elements) is not supported"},
    };
    for (const Case& c : cases) {
        std::string message = failureOf(c.text);
        // The message must carry the "Gmsh file <path>, line <n>: " prefix as well as the reason.
        EXPECT_NE(message.find("Gmsh file " + folder.str() + "/in.msh, " + c.line + ": "), std::string::npos)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}

TEST_F(GmshReader, FailureKeepsWhatWasAlreadyRead)
{
    auto mesh = std::make_shared<Mesh>();
    // The second element names node 9, which is not among the three nodes.
    EXPECT_THROW(mesh->importMesh(fileWith(withElements("1 2 2 1 1 1 2 3\n2 2 2 1 1 1 2 9\n", 2)), "GMSH", 0),
                 tavin_exception);
    // Nodes and the first element read before the failure stay in the mesh; the import is not
    // rolled back.
    EXPECT_EQ(mesh->getNodeCount(), 3u);
    EXPECT_EQ(mesh->getElementCount(), 1u);
}
