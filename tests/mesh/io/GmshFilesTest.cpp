// The Gmsh reader on files the real gmsh writes, made at test time from small
// geometry scripts: format 2.2 text and binary, second order, periodic
// surfaces, point, unnamed and elementary-only groups, every volume kind, and
// version 4, which is refused by name.
#include "mesh/model/Mesh.h"

#include "tavin_exception.h"

#include "GmshCheck.h"
#include "OpenFoamCheck.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace {

// The unit box with named groups of every dimension; names with blanks.
const std::string namedBox = R"(SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Physical Volume("Body block") = {1};
Physical Surface("Inlet") = {1};
Physical Surface("Walls") = {2, 3, 4, 5, 6};
Physical Curve("Edge one") = {1};
Physical Point("Corner") = {1};
Mesh.CharacteristicLengthMax = 0.5;
)";

class GmshFiles : public testing::Test
{
protected:
    ScopedTempFolder temp;
    TemporaryFolder folder;

    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so no test runs without gmsh.
        ASSERT_FALSE(runCommand("command -v gmsh").empty()) << "gmsh is not installed (scripts/setup installs it)";
    }

    // Has gmsh mesh the script with the options into name; returns its path.
    std::string gmshMesh(const std::string& script, const std::string& options, const std::string& name)
    {
        // name carries the .msh extension, and the script goes beside it under the same name with
        // .geo added.
        std::string geo = folder.str() + "/" + name + ".geo";
        std::string msh = folder.str() + "/" + name;
        std::ofstream(geo) << script;
        // The log is shown only when the output file is missing; the path is returned either way,
        // so a later read fails on its own.
        std::string log = runCommand("gmsh -3 '" + geo + "' " + options + " -o '" + msh + "'");
        EXPECT_TRUE(std::filesystem::exists(msh)) << log;
        return msh;
    }

    static std::shared_ptr<Mesh> read(const std::string& path)
    {
        auto mesh = std::make_shared<Mesh>();
        mesh->importMesh(path, "GMSH", 0);
        return mesh;
    }
};

double areaOf(Mesh& mesh, const std::string& name)
{
    auto entity = mesh.getEntityByName(name);
    // A missing entity gives -1, so an area check fails on its value instead of dereferencing
    // null.
    return entity ? mesh.getArea(entity) : -1.0;
}

double lengthOf(const Mesh& mesh, const std::string& name)
{
    auto entity = mesh.getEntityByName(name);
    double length = 0;
    // A missing entity sums over an empty list and gives 0.
    for (const auto& element : entity ? entity->getElements() : std::vector<std::shared_ptr<Element>>{})
        length += element->getLength();
    return length;
}

std::map<ElementTypes, std::size_t> countByType(const Mesh& mesh)
{
    // std::map::operator[] starts each new type at zero.
    std::map<ElementTypes, std::size_t> counts;
    for (const auto& element : mesh.getElements())
        ++counts[element->getType()];
    return counts;
}

// Every count gmsh itself reads from the file: all nodes, and all elements
// but the points, which the mesh model has no kind for.
void expectGmshCounts(const Mesh& mesh, const std::string& path, long pointElements)
{
    GmshCheckReport gmsh = runGmshCheck(path);
    EXPECT_EQ(static_cast<long>(mesh.getNodeCount()), gmsh.nodes) << path;
    // pointElements is the number of point elements gmsh counts in the file, which the reader does
    // not keep.
    EXPECT_EQ(static_cast<long>(mesh.getElementCount()), gmsh.elements - pointElements) << path;
}

} // namespace

TEST_F(GmshFiles, TextAndBinaryFilesGiveTheSameNamedEntities)
{
    std::string text = gmshMesh(namedBox, "-format msh22", "box.msh");
    std::string binary = gmshMesh(namedBox, "-format msh22 -bin", "box-binary.msh");
    auto fromText = read(text);
    auto fromBinary = read(binary);
    for (const auto& [mesh, path] : {std::pair{fromText, text}, std::pair{fromBinary, binary}}) {
        SCOPED_TRACE(path);
        std::vector<std::string> names;
        for (const auto& entity : mesh->getEntities())
            names.push_back(entity->getName());
        // The entities come in order of dimension, 0 to 3, whatever order the script declares them
        // in.
        EXPECT_EQ(names, (std::vector<std::string>{"Corner", "Edge one", "Inlet", "Walls", "Body block"}));
        // The Physical Point becomes an entity but gets no elements, which is why 1 point element
        // is subtracted below.
        EXPECT_TRUE(mesh->getEntityByName("Corner")->getElements().empty());
        EXPECT_NEAR(areaOf(*mesh, "Inlet"), 1.0, 1e-12);
        EXPECT_NEAR(areaOf(*mesh, "Walls"), 5.0, 1e-12);
        EXPECT_NEAR(lengthOf(*mesh, "Edge one"), 1.0, 1e-12);
        auto body = mesh->getEntityByName("Body block")->getElements();
        EXPECT_GT(body.size(), 100u);
        EXPECT_TRUE(std::all_of(body.begin(), body.end(), [](const auto& e) { return e->getType() == TETRA; }));
        expectGmshCounts(*mesh, path, 1);
    }
    // The same mesh: gmsh writes text coordinates with 16 digits, so they
    // agree with the binary ones to the last digit or so.
    ASSERT_EQ(fromText->getNodeCount(), fromBinary->getNodeCount());
    // Nodes are looked up by id from 1 to the node count, so both files must number their nodes
    // without gaps.
    for (int id = 1; id <= static_cast<int>(fromText->getNodeCount()); ++id) {
        auto a = fromText->getNode(id)->getCoordinates();
        auto b = fromBinary->getNode(id)->getCoordinates();
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(a[c], b[c], 1e-15) << id;
    }
}

TEST_F(GmshFiles, SecondOrderElementsKeepTheirMidSideNodes)
{
    std::string path = gmshMesh(namedBox, "-format msh22 -order 2", "box2.msh");
    auto mesh = read(path);
    auto counts = countByType(*mesh);
    // The size is checked before the lookups below, since operator[] on a missing type would add
    // an entry and change it.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[LINE2], 0u);
    EXPECT_GT(counts[TRI2], 0u);
    EXPECT_GT(counts[TETRA2], 0u);
    EXPECT_NEAR(areaOf(*mesh, "Inlet"), 1.0, 1e-12);
    // The first Body block element is a second-order tetrahedron, with 4 corner and 6 mid-side
    // nodes.
    auto tetrahedron = mesh->getEntityByName("Body block")->getElements().front();
    auto nodes = tetrahedron->getNodes();
    ASSERT_EQ(nodes.size(), 10u);
    // Gmsh's node 4 lies midway between corners 0 and 1.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(nodes[4]->getCoordinates()[c],
                    (nodes[0]->getCoordinates()[c] + nodes[1]->getCoordinates()[c]) / 2, 1e-12);
    EXPECT_TRUE(nodes[4]->isMidNode());
    EXPECT_FALSE(nodes[0]->isMidNode());
    expectGmshCounts(*mesh, path, 1);
}

TEST_F(GmshFiles, PeriodicSectionIsSkipped)
{
    std::string path = gmshMesh(R"(SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Periodic Surface{2} = {1} Translate{1, 0, 0};
Physical Volume("Body") = {1};
Physical Surface("Left") = {1};
Physical Surface("Right") = {2};
Mesh.CharacteristicLengthMax = 0.5;
)",
                                "-format msh22", "periodic.msh");
    // Checks that gmsh wrote the section, so the test cannot pass without the reader meeting it.
    ASSERT_NE(readTextFile(path).find("$Periodic"), std::string::npos);
    auto mesh = read(path);
    EXPECT_NEAR(areaOf(*mesh, "Left"), 1.0, 1e-12);
    EXPECT_NEAR(areaOf(*mesh, "Right"), 1.0, 1e-12);
    // The periodic constraint makes the two faces' meshes match, so equal counts show both groups
    // were read in full.
    EXPECT_EQ(mesh->getEntityByName("Left")->getElements().size(),
              mesh->getEntityByName("Right")->getElements().size());
    expectGmshCounts(*mesh, path, 0);
}

TEST_F(GmshFiles, ModelWithoutPhysicalGroupsGivesOneEntityPerElementaryEntity)
{
    std::string path = gmshMesh("SetFactory(\"OpenCASCADE\");\nBox(1) = {0, 0, 0, 1, 1, 1};\n"
                                "Mesh.CharacteristicLengthMax = 0.5;\n",
                                "-format msh22", "plain.msh");
    auto mesh = read(path);
    // With no groups, each elementary entity of the box becomes its own entity: 12 curves, 6
    // surfaces and 1 volume; the 8 corners get none.
    EXPECT_EQ(mesh->getEntityCount(), 12u + 6u + 1u);
    for (int s = 1; s <= 6; ++s)
        EXPECT_NEAR(areaOf(*mesh, "Surface_" + std::to_string(s)), 1.0, 1e-12) << s;
    for (int c = 1; c <= 12; ++c)
        EXPECT_NEAR(lengthOf(*mesh, "Curve_" + std::to_string(c)), 1.0, 1e-12) << c;
    ASSERT_NE(mesh->getEntityByName("Volume_1"), nullptr);
    // The box's 8 corner points are written as point elements and are not kept.
    expectGmshCounts(*mesh, path, 8);
}

TEST_F(GmshFiles, UnnamedGroupsSharingATagAcrossDimensionsStayApart)
{
    std::string path = gmshMesh(R"(SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Physical Surface(7) = {1, 2};
Physical Volume(7) = {1};
Physical Surface("named") = {3};
Mesh.CharacteristicLengthMax = 0.5;
)",
                                "-format msh22", "unnamed.msh");
    auto mesh = read(path);
    // Tag 7 is used twice, and adding the dimension to the names keeps the surface group and the
    // volume group as two entities.
    EXPECT_EQ(mesh->getEntityCount(), 3u);
    // Surfaces 1 and 2 of the unit box make an area of 2.
    EXPECT_NEAR(areaOf(*mesh, "Physical_Surface_7"), 2.0, 1e-12);
    EXPECT_NEAR(areaOf(*mesh, "named"), 1.0, 1e-12);
    auto volume = mesh->getEntityByName("Physical_Volume_7");
    ASSERT_NE(volume, nullptr);
    // Every tetrahedron belongs to the tagged volume, none to a surface group.
    EXPECT_EQ(countByType(*mesh)[TETRA], volume->getElements().size());
    expectGmshCounts(*mesh, path, 0);
}

TEST_F(GmshFiles, EveryVolumeKindReadsAndPassesCheckMesh)
{
    // Hexahedra from a recombined extrusion, prisms from an extruded
    // triangulation beside it, and tetrahedra on the hexahedra's quadrangles,
    // which gmsh joins with pyramids.
    std::string path = gmshMesh(R"(lc = 0.5;
Point(1) = {0, 0, 0, lc}; Point(2) = {1, 0, 0, lc}; Point(3) = {1, 1, 0, lc}; Point(4) = {0, 1, 0, lc};
Point(5) = {2, 0, 0, lc}; Point(6) = {2, 1, 0, lc};
Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 4}; Line(4) = {4, 1};
Line(5) = {2, 5}; Line(6) = {5, 6}; Line(7) = {6, 3};
Curve Loop(1) = {1, 2, 3, 4}; Plane Surface(1) = {1};
Curve Loop(2) = {5, 6, 7, -2}; Plane Surface(2) = {2};
Transfinite Curve{1:4} = 3; Transfinite Surface{1}; Recombine Surface{1};
hex[] = Extrude {0, 0, 1} { Surface{1}; Layers{2}; Recombine; };
prism[] = Extrude {0, 0, 1} { Surface{2}; Layers{2}; Recombine; };
tet[] = Extrude {0, 0, 1} { Surface{hex[0]}; };
Physical Volume("Hexahedra") = {hex[1]};
Physical Volume("Prisms") = {prism[1]};
Physical Volume("Tetrahedra") = {tet[1]};
Physical Surface("Bottom") = {1, 2};
)",
                                "-format msh22", "hybrid.msh");
    auto mesh = read(path);
    auto counts = countByType(*mesh);
    for (ElementTypes kind : {TETRA, HEXA, PRISM, PYRA})
        EXPECT_GT(counts[kind], 0u) << kind;
    // Surfaces 1 and 2 are unit squares, so Bottom has area 2.
    EXPECT_NEAR(areaOf(*mesh, "Bottom"), 2.0, 1e-12);
    expectGmshCounts(*mesh, path, 0);

    std::string log = checkMeshReport(*mesh);
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    // One cell zone per physical volume: Hexahedra, Prisms and Tetrahedra.
    EXPECT_NE(log.find("cell zones:       3\n"), std::string::npos) << log;
    // The pyramid count checkMesh reports must equal the one the reader produced.
    EXPECT_NE(log.find("pyramids:      " + std::to_string(counts[PYRA]) + "\n"), std::string::npos) << log;
}

TEST_F(GmshFiles, Version4IsRefusedByName)
{
    std::string path = gmshMesh(namedBox, "-format msh41", "box4.msh");
    auto mesh = std::make_shared<Mesh>();
    try {
        mesh->importMesh(path, "GMSH", 0);
        ADD_FAILURE() << "version 4 read";
    } catch (const tavin_exception& e) {
        EXPECT_EQ(std::string(e.what()), "Gmsh file " + path +
                                             ", line 2: format version 4.1 is not supported (only Gmsh 2 "
                                             "files: 2, 2.1, 2.2)");
    }
    // The refused import adds no nodes to the mesh.
    EXPECT_EQ(mesh->getNodeCount(), 0u);
}
