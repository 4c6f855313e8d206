// The Elmer mesh writer: header, nodes, bulk and boundary elements with their
// parents, the names file, and the refusals.
#include "mesh/model/Mesh.h"

#include "tavin_exception.h"

#include "MeshFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

using fixtures::addElement;
using fixtures::addNode;

namespace {

// The fixture's file() reads one written file from the meshElmer subfolder that the export creates
// in folder.
class ElmerMesh : public testing::Test
{
protected:
    ScopedTempFolder temp;
    TemporaryFolder folder;

    std::string file(const std::string& name) const { return readTextFile(folder.path() / "meshElmer" / name); }

    // Turns a refused ELMER export into its message, or "no failure" when the export succeeds, so
    // one string comparison covers both; exceptions of other types propagate.
    std::string failureOf(Mesh& mesh)
    {
        try {
            mesh.exportMesh(folder.str(), "ELMER", 0);
        } catch (const tavin_exception& e) {
            return e.what();
        }
        return "no failure";
    }
};

// One tetrahedron (element 5, on Solid_1 with id 1) whose four faces are
// triangles 1..4, each on its own face entity (ids 2..5).
std::shared_ptr<Mesh> coveredTetrahedron()
{
    auto mesh = std::make_shared<Mesh>();
    addNode(*mesh, 0, 0, 0);
    addNode(*mesh, 1, 0, 0);
    addNode(*mesh, 0, 1, 0);
    addNode(*mesh, 0, 0, 1);
    auto solid = fixtures::solidEntity("Solid_1", 1);
    mesh->addEntity(solid);
    const std::vector<std::vector<int>> faces{{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}};
    for (int f = 0; f < 4; ++f) {
        auto face = fixtures::faceEntity("Face_" + std::to_string(f + 1), f + 2);
        mesh->addEntity(face);
        addElement(*mesh, TRI, faces[static_cast<std::size_t>(f)], face);
    }
    // Added after the four triangles, so it is the fifth element of the mesh, yet mesh.elements
    // numbers it 1: bulk and boundary elements are numbered apart.
    addElement(*mesh, TETRA, {1, 2, 3, 4}, solid);
    return mesh;
}

// twoTetrahedra with a triangle on "Stray" (id 3) that no tetrahedron has.
std::shared_ptr<Mesh> withFreeFace()
{
    auto mesh = fixtures::twoTetrahedra();
    // The new sixth node puts the stray triangle on a face of neither tetrahedron.
    addNode(*mesh, 5, 5, 5);
    auto stray = fixtures::faceEntity("Stray", 3);
    mesh->addEntity(stray);
    addElement(*mesh, TRI, {1, 2, 6}, stray);
    return mesh;
}

} // namespace

TEST_F(ElmerMesh, TetrahedronWithCoveredFacesWritesAllFiles)
{
    auto mesh = coveredTetrahedron();
    // Coordinates come out doubled: node 2 at x = 1 is written as 2.
    mesh->setScale(0.5); // factor 2
    mesh->exportMesh(folder.str(), "ELMER", 0);

    // The header holds counts of nodes, bulk and boundary elements, then the number of element
    // types, then each type code with its count (4 triangles of 303, one tetrahedron of 504).
    EXPECT_EQ(file("mesh.header"), "4 1 4\n2\n303 4\n504 1\n");
    EXPECT_EQ(file("mesh.nodes"), "1  -1  0  0  0\n2  -1  2  0  0\n3  -1  0  2  0\n4  -1  0  0  2\n");
    EXPECT_EQ(file("mesh.elements"), "1 1  504  1  2  3  4  \n");
    // Each boundary line holds its number, its entity id (Face_1 is 2), the parent tetrahedron 1,
    // a second parent of 0 for none, the type, and the triangle's nodes in their stored order.
    EXPECT_EQ(file("mesh.boundary"), "1 2 1 0 303 1 3 2 \n"
                                     "2 3 1 0 303 1 2 4 \n"
                                     "3 4 1 0 303 2 3 4 \n"
                                     "4 5 1 0 303 3 1 4 \n");
    EXPECT_EQ(file("mesh.names"), "! ----- names for bodies -----\n"
                                  "$ Solid_1 = 1\n"
                                  "! ----- names for boundaries -----\n"
                                  "$ Face_1 = 2\n$ Face_2 = 3\n$ Face_3 = 4\n$ Face_4 = 5\n");
}

TEST_F(ElmerMesh, InteriorTriangleNamesBothTetrahedra)
{
    auto mesh = fixtures::twoTetrahedra();
    auto interface = fixtures::faceEntity("Interface", 3);
    mesh->addEntity(interface);
    addElement(*mesh, TRI, {2, 1, 3}, interface);
    mesh->exportMesh(folder.str(), "ELMER", 0);

    EXPECT_EQ(file("mesh.elements"), "1 1  504  1  2  3  4  \n2 1  504  1  3  2  5  \n");
    std::string boundary = file("mesh.boundary");
    // The interface triangle, boundary element 7 on entity 3, lies between both tetrahedra, so it
    // names parents 1 and 2.
    EXPECT_NE(boundary.find("\n7 3 1 2 303 2 1 3 \n"), std::string::npos) << boundary;
    // The outer triangles have one parent each.
    EXPECT_EQ(boundary.rfind("1 2 1 0 303 1 2 4 \n", 0), 0u) << boundary;
    EXPECT_NE(boundary.find("\n4 2 2 0 303 1 2 5 \n"), std::string::npos) << boundary;
}

TEST_F(ElmerMesh, SurfaceMeshWritesTrianglesAsBulkAndLinesAsBoundary)
{
    auto mesh = fixtures::triangleSurface();
    mesh->exportMesh(folder.str(), "ELMER", 0);
    // Without volumes, triangles (303) become the bulk on entity 5, and lines (202) become the
    // boundary, each with its one parent triangle.
    EXPECT_EQ(file("mesh.header"), "5 4 4\n2\n202 4\n303 4\n");
    EXPECT_EQ(file("mesh.elements"), "1 5  303  1  2  5  \n2 5  303  2  3  5  \n"
                                     "3 5  303  3  4  5  \n4 5  303  4  1  5  \n");
    EXPECT_EQ(file("mesh.boundary"), "1 1 1 0 202 1 2 \n2 2 2 0 202 2 3 \n3 3 3 0 202 3 4 \n4 4 4 0 202 4 1 \n");
}

TEST_F(ElmerMesh, SecondOrderKindsAreRefused)
{
    Mesh mesh;
    for (int i = 0; i < 6; ++i)
        addNode(mesh, i, i % 2, 0);
    auto face = fixtures::faceEntity("Face_1", 1);
    mesh.addEntity(face);
    addElement(mesh, TRI, {1, 2, 3}, face);
    addElement(mesh, TRI2, {1, 2, 3, 4, 5, 6}, face);
    // The refusal names the type by its number and comes before anything is created, as the next
    // check shows.
    EXPECT_EQ(failureOf(mesh), "Element of type 9 not implemented in Elmer mesh writing");
    // Nothing is written: no folder, no half-written header beside it.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ElmerMesh, FailedExportLeavesThePreviousFolderWhole)
{
    auto good = coveredTetrahedron();
    good->exportMesh(folder.str(), "ELMER", 0);
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "meshElmer"))
        before[entry.path().filename().string()] = readTextFile(entry.path());
    ASSERT_EQ(before.size(), 5u);

    // The free face is found while writing the boundary, after three files.
    EXPECT_EQ(failureOf(*withFreeFace()), "Free faces are not supported in Elmer mesh writer");

    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename(), "meshElmer");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    for (const auto& [name, text] : before)
        EXPECT_EQ(file(name), text) << name;
}

TEST_F(ElmerMesh, CoordinatesSurviveBitForBitFarFromTheOrigin)
{
    auto mesh = fixtures::tetrahedralBox(2, 0.1, 100000.0);
    mesh->exportMesh(folder.str(), "ELMER", 0);
    std::istringstream lines(file("mesh.nodes"));
    int id = 0, partition = 0;
    double x = 0, y = 0, z = 0;
    int count = 0;
    // Values are compared with exact equality, so the written text must read back to the same
    // doubles.
    while (lines >> id >> partition >> x >> y >> z) {
        EXPECT_EQ((std::vector<double>{x, y, z}), mesh->getNode(id)->getCoordinates()) << id;
        ++count;
    }
    // A first argument of 2 gives 3 × 3 × 3 = 27 nodes, as 3 gives 64 in other tests.
    EXPECT_EQ(count, 27);
}

TEST_F(ElmerMesh, FoldersThatCannotBeWrittenAreNamed)
{
    auto mesh = coveredTetrahedron();
    const std::string missing = folder.str() + "/missing/case";
    for (const auto& [path, message] :
         {std::pair{missing, "Elmer mesh folder cannot be created: " + missing + " ("},
          std::pair{std::string("/proc"), std::string("Elmer mesh folder cannot be written: /proc/meshElmer (")}}) {
        try {
            mesh->exportMesh(path, "ELMER", 0);
            ADD_FAILURE() << path;
        } catch (const tavin_exception& e) {
            // Only the prefix up to "(" is checked, since the system's reason after it varies;
            // rfind(…, 0) == 0 tests that the message starts with it.
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST_F(ElmerMesh, TriangleOffTheVolumeIsAFreeFace)
{
    EXPECT_EQ(failureOf(*withFreeFace()), "Free faces are not supported in Elmer mesh writer");
}

TEST_F(ElmerMesh, NamesWithBlanksStayOneWordInTheNamesFile)
{
    auto mesh = fixtures::triangleSurface();
    auto renamed = fixtures::faceEntity("Top plate=1", 5);
    // The elements are moved to the renamed entity before it is added, so Face_1's elements carry
    // the new name.
    for (const auto& element : mesh->getEntityByName("Face_1")->getElements())
        element->setEntity(renamed);
    mesh->addEntity(renamed);
    mesh->exportMesh(folder.str(), "ELMER", 0);
    // Blanks and '=' become underscores, so the name stays one word before " = 5".
    EXPECT_NE(file("mesh.names").find("$ Top_plate_1 = 5\n"), std::string::npos) << file("mesh.names");
}
