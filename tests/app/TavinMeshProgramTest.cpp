// tavin-mesh through the real program, its files checked with the real
// readers (gmsh, OpenFOAM's checkMesh). STEP fixtures are made with OCCT at
// test time, Gmsh fixtures by gmsh.
#include "GmshCheck.h"
#include "OpenFoamCheck.h"
#include "ProgramRun.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/description/DescriptionFixtures.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A cube of edge size with one corner at (x, 0, 0). ASSERT_TRUE is usable here because the helper
// returns void, and a failed write returns only from the helper.
void writeBoxStep(const fs::path& path, double x, double size = 1.0)
{
    ASSERT_TRUE(writeStepFile(BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), size, size, size).Shape(), path.string()));
}

// Physical names of a Gmsh 2 file: name -> dimension (-1 when the line has
// none).
std::map<std::string, int> physicalNames(const fs::path& path)
{
    std::map<std::string, int> names;
    std::istringstream file(readTextFile(path));
    std::string line;
    // Skips everything up to the section marker. If the marker is missing, the whole file is used
    // up and the map stays empty.
    while (std::getline(file, line) && line != "$PhysicalNames") {
    }
    // The first line of the section holds the number of names, not a name.
    std::getline(file, line);
    // A dimension, a tag and a quoted name; any line that does not fit this pattern is skipped.
    const std::regex withDimension(R"re(^(-?\d+) +\d+ +"(.*)"$)re");
    while (std::getline(file, line) && line != "$EndPhysicalNames") {
        std::smatch match;
        if (std::regex_match(line, match, withDimension))
            names[match[2]] = std::stoi(match[1]);
    }
    return names;
}

// "Mesh: <n> nodes, <m> elements" of the summary.
std::pair<long, long> summaryCounts(const std::string& out)
{
    // Returns -1 for both when the summary line is missing, a value no real count equals.
    std::smatch match;
    if (!std::regex_search(out, match, std::regex(R"(Mesh: (\d+) nodes, (\d+) elements)")))
        return {-1, -1};
    return {std::stol(match[1]), std::stol(match[2])};
}

// The number in front of the first "<n> <kind>" match: for example, 8 for "triangles" in "2D: 8
// triangles, 2 quadrilaterals". It is 0 when the kind does not appear.
long summaryCount(const std::string& out, const std::string& kind)
{
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("(\\d+) " + kind)))
        return 0;
    return std::stol(match[1]);
}

// gmsh reads the file back and writes it again as MSH 2.2; its printed log, returned here, gives
// the counts it read.
std::string gmshResave(const fs::path& folder, const std::string& in, const std::string& out)
{
    return runIn(folder, "gmsh '" + in + "' -0 -o '" + out + "' -format msh22");
}

// Two unit cubes side by side, each in a STEP file of its own, meshed into
// one OpenFOAM case; checkMesh's report on it.
struct OpenFoamRun
{
    ProgramRun run;
    // Left empty when the program failed, since checkMesh then has no case to check.
    std::string checkMeshLog;
};

// The left cube spans x from 0 to 1 and the right one from 1 to 2, so they touch in the plane x =
// 1.
OpenFoamRun meshTwoTouchingParts(const fs::path& folder)
{
    // Each part has a STEP file of its own, so the program must join two separate inputs into one
    // mesh.
    writeBoxStep(folder / "left.step", 0);
    writeBoxStep(folder / "right.step", 1);
    OpenFoamRun result;
    result.run = runTavinMesh(folder, "left.step right.step -o case --format openfoam --maxh 0.4");
    if (result.run.status == 0)
        result.checkMeshLog = runCheckMesh(folder / "case");
    return result;
}

} // namespace

TEST(TavinMeshProgram, AStepPartBecomesAGmshFileThatGmshReads)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    const ProgramRun run = runTavinMesh(folder.path(), "part.step -o part.msh --maxh 0.4");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Standard output goes to a file here, not a terminal, so no carriage return from a redrawn
    // bar may appear.
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "plain lines when not on a terminal";
    EXPECT_NE(run.out.find("Meshing solid 1 of 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Worst element quality: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Written: part.msh\n"), std::string::npos) << run.out;
    // Netgen's messages must not reach standard output; fewer than 15 lines leaves room only for
    // the program's own.
    EXPECT_LT(lineCount(run.out), 15) << "Netgen's chatter goes to the meshing log\n" << run.out;

    // The counts in the summary must equal what gmsh reports after reading the file back.
    const auto [nodes, elements] = summaryCounts(run.out);
    const std::string log = gmshResave(folder.path(), "part.msh", "again.msh");
    EXPECT_EQ(gmshReported(log, "nodes"), nodes) << log;
    EXPECT_EQ(gmshReported(log, "elements"), elements) << log;
    EXPECT_GT(summaryCount(run.out, "tetrahedra"), 0);
    // runTavinMesh deletes its two stream files, so four entries mean the program left no other
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 4)
        << "part.step, part.msh, again.msh and the temp folder: nothing else in the current folder";
}

TEST(TavinMeshProgram, GmshKeepsEveryNameWithItsDimension)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    ASSERT_EQ(runTavinMesh(folder.path(), "part.step -o part.msh --maxh 0.5").status, 0);
    gmshResave(folder.path(), "part.msh", "again.msh");
    // Each name with its dimension: 3 for the solid, 2 for the faces and 1 for the edges.
    std::map<std::string, int> expected{{"Solid_1", 3}};
    for (int i = 1; i <= 6; ++i)
        expected["Face_" + std::to_string(i)] = 2;
    for (int i = 1; i <= 12; ++i)
        expected["Edge_" + std::to_string(i)] = 1;
    EXPECT_EQ(physicalNames(folder.path() / "again.msh"), expected);
}

TEST(TavinMeshProgram, BinaryGmshIsReadByGmsh)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    const ProgramRun run = runTavinMesh(folder.path(), "part.step -o part.msh --maxh 0.5 --format gmsh-binary");
    ASSERT_EQ(run.status, 0) << run.err;
    // The header marks the binary variant; the counts are then checked the same way as for text.
    EXPECT_NE(readTextFile(folder.path() / "part.msh").find(" 1 8\n"), std::string::npos) << "binary variant";
    const auto [nodes, elements] = summaryCounts(run.out);
    const std::string log = gmshResave(folder.path(), "part.msh", "again.msh");
    EXPECT_EQ(gmshReported(log, "nodes"), nodes) << log;
    EXPECT_EQ(gmshReported(log, "elements"), elements) << log;
}

TEST(TavinMeshProgram, TwoTouchingPartsMakeOneConformingOpenFoamCase)
{
    TemporaryFolder folder;
    const auto [run, log] = meshTwoTouchingParts(folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Written: case/constant/polyMesh\n"), std::string::npos) << run.out;
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    // Glued: the parts share their touching face, so the mesh is one piece.
    EXPECT_NE(log.find("Number of regions: 1 (OK)."), std::string::npos) << log;
}

TEST(TavinMeshProgram, EverySolidIsAnOpenFoamCellZone)
{
    TemporaryFolder folder;
    const auto [run, log] = meshTwoTouchingParts(folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The newline after the number keeps, for example, a count of 12 from matching the start of
    // 123.
    EXPECT_TRUE(std::regex_search(log, std::regex("cells: +" + std::to_string(summaryCount(run.out, "tetrahedra"))
                                                  + "\n")))
        << "every tetrahedron is a cell\n" << log;
    const std::string zones = readTextFile(folder.path() / "case/constant/polyMesh/cellZones");
    EXPECT_NE(zones.find("Solid_1"), std::string::npos) << zones;
    EXPECT_NE(zones.find("Solid_2"), std::string::npos) << zones;
    EXPECT_EQ(log.find("No cellZones found"), std::string::npos) << log;
}

TEST(TavinMeshProgram, AnElmerFolderWhoseHeaderMatchesItsFiles)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    const ProgramRun run = runTavinMesh(folder.path(), "part.step -o elmer --format elmer --maxh 0.4");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path mesh = folder.path() / "elmer" / "meshElmer";
    EXPECT_NE(run.out.find("Written: elmer/meshElmer\n"), std::string::npos) << run.out;
    // The first three numbers in the header are nodes, bulk elements and boundary elements, and
    // each must match the line count of its own file.
    std::istringstream header(readTextFile(mesh / "mesh.header"));
    long nodes = 0, bulk = 0, boundary = 0;
    header >> nodes >> bulk >> boundary;
    EXPECT_EQ(lineCount(readTextFile(mesh / "mesh.nodes")), nodes);
    EXPECT_EQ(lineCount(readTextFile(mesh / "mesh.elements")), bulk);
    EXPECT_EQ(lineCount(readTextFile(mesh / "mesh.boundary")), boundary);
    EXPECT_EQ(summaryCounts(run.out).first, nodes);
    // In a volume mesh the bulk elements are the tetrahedra and the boundary elements are the
    // triangles.
    EXPECT_EQ(summaryCount(run.out, "tetrahedra"), bulk);
    EXPECT_EQ(summaryCount(run.out, "triangles"), boundary);
    // Elmer names its bodies and boundaries; edges are neither in a volume mesh.
    const std::string names = readTextFile(mesh / "mesh.names");
    for (const char* name : {"Solid_1", "Face_1", "Face_6"})
        EXPECT_NE(names.find(name), std::string::npos) << name << "\n" << names;
}

TEST(TavinMeshProgram, MeshesOnlyUpToTheAskedDimension)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    // --dim 2 leaves no 3D line in the summary, and --dim 1 leaves no 2D line, only lines.
    const ProgramRun surface = runTavinMesh(folder.path(), "part.step -o surface.msh --maxh 0.4 --dim 2");
    ASSERT_EQ(surface.status, 0) << surface.err;
    EXPECT_EQ(surface.out.find("3D:"), std::string::npos) << surface.out;
    EXPECT_GT(summaryCount(surface.out, "triangles"), 0);
    const ProgramRun edges = runTavinMesh(folder.path(), "part.step -o edges.msh --maxh 0.4 --dim 1");
    ASSERT_EQ(edges.status, 0) << edges.err;
    EXPECT_EQ(edges.out.find("2D:"), std::string::npos) << edges.out;
    EXPECT_GT(summaryCount(edges.out, "lines"), 0);
    const std::string log = gmshResave(folder.path(), "surface.msh", "again.msh");
    EXPECT_EQ(gmshReported(log, "nodes"), summaryCounts(surface.out).first) << log;
}

TEST(TavinMeshProgram, GmshFilesWrittenByGmshConvertWithTheirNames)
{
    TemporaryFolder folder;
    // A gmsh geometry script: one box, with its volume named inside and all six faces named skin.
    std::ofstream(folder.path() / "block.geo") << "SetFactory(\"OpenCASCADE\");\n"
                                                  "Box(1) = {0, 0, 0, 1, 1, 1};\n"
                                                  "Physical Volume(\"inside\") = {1};\n"
                                                  "Physical Surface(\"skin\") = {1, 2, 3, 4, 5, 6};\n"
                                                  "Mesh.MeshSizeMax = 0.4;\n";
    // gmsh meshes it twice, once as text and once as binary MSH 2.2, giving the two inputs to
    // convert.
    runIn(folder.path(), "gmsh block.geo -3 -format msh22 -o text.msh && "
                         "gmsh block.geo -3 -format msh22 -bin -o binary.msh");
    for (const char* input : {"text.msh", "binary.msh"}) {
        const ProgramRun run = runTavinMesh(folder.path(), std::string(input) + " -o converted.msh");
        ASSERT_EQ(run.status, 0) << input << ": " << run.err;
        gmshResave(folder.path(), "converted.msh", "again.msh");
        const auto names = physicalNames(folder.path() / "again.msh");
        // Exactly the two physical names come back with their dimensions, so converting a mesh
        // adds no Solid_, Face_ or Edge_ names.
        EXPECT_EQ(names, (std::map<std::string, int>{{"inside", 3}, {"skin", 2}})) << input;
        fs::remove(folder.path() / "converted.msh");
    }
}

TEST(TavinMeshProgram, ErrorsEndWithOneLineAndNothingWritten)
{
    struct Case
    {
        std::string arguments;
        int status;
        std::string message; // a part of the one line
    };
    // Status 1 marks a bad input or value and 2 a usage error; the message only has to contain the
    // given part.
    const std::vector<Case> cases{
        {"missing.step -o out.msh", 1, "missing.step: no such file"},
        {"part.geo -o out.msh", 1, "part.geo: unsupported input format"},
        {"part.step -o out.msh --maxh -1", 1, "--maxh must be a positive finite number, not '-1'"},
        {"part.step -o out.msh --maxh nan", 1, "--maxh must be a positive finite number, not 'nan'"},
        {"part.step -o out.msh --grading NaN", 1, "--grading must be a positive finite number"},
        {"part.step -o out.msh --minh 2 --maxh 1", 1, "--minh 2 is larger than --maxh 1"},
        {"garbage.step -o out.msh", 1, "garbage.step: no solid, face or edge could be read"},
        {"part.step -o out.msh --bogus", 2, "--bogus"},
        {"part.step -o out.msh --dim 5", 2, "--dim"},
        {"part.step", 2, "--output is required"},
        {"part.step -o out.vtk", 2, "--format"},
        {"part.step other.msh -o out.msh", 2, "several inputs must all be CAD files"},
        {"other.msh -o out.msh --maxh 1", 2, "not to a mesh"},
    };
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    // Fixture files: a format the program does not read, a .step file that is not STEP, and a
    // minimal Gmsh 2 header that serves as a mesh input.
    std::ofstream(folder.path() / "part.geo") << "Point(1) = {0, 0, 0};\n";
    std::ofstream(folder.path() / "garbage.step") << "not a STEP file\n";
    std::ofstream(folder.path() / "other.msh") << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n";
    // Every case runs in the same folder, so an output left behind by one case would also fail the
    // checks of the later ones.
    for (const auto& c : cases) {
        const ProgramRun run = runTavinMesh(folder.path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.err.rfind("tavin-mesh: ", 0), 0u) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        // Neither possible output may exist after any of these failures.
        EXPECT_FALSE(fs::exists(folder.path() / "out.msh")) << c.arguments;
        EXPECT_FALSE(fs::exists(folder.path() / "out.vtk")) << c.arguments;
    }
}

TEST(TavinMeshProgram, HelpListsEverythingAndSucceeds)
{
    TemporaryFolder folder;
    const ProgramRun run = runTavinMesh(folder.path(), "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* word : {"INPUT", "--output", "--maxh", "--minh", "--grading", "--size-factor", "--dim",
                             "--format", "--quiet", "--verbose", "gmsh-binary", "elmer", "openfoam"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(TavinMeshProgram, QuietPrintsNothingAndTheMeshingLogGetsItsFolder)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0);
    ASSERT_FALSE(fs::exists(folder.path() / "temp"));
    const ProgramRun run = runTavinMesh(folder.path(), "part.step -o case --format openfoam --maxh 0.5 --quiet");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Netgen's own output is in the meshing log, whose folder was made.
    bool netgenLog = false;
    // The log lies in folder/temp/tavin, which the run created after TEMP was pointed at a folder
    // that did not exist; only a non-empty log counts.
    for (const auto& entry : fs::directory_iterator(folder.path() / "temp" / "tavin"))
        if (entry.path().string().find(".tavin-meshing.log") != std::string::npos)
            netgenLog = fs::file_size(entry.path()) > 0;
    EXPECT_TRUE(netgenLog);
}

TEST(TavinMeshProgram, VerboseTellsTheSizesUsed)
{
    TemporaryFolder folder;
    writeBoxStep(folder.path() / "part.step", 0, 2.0);
    // A cube of edge 2 meshed with maxh 0.7 and grading 0.3; minh is reported as 0.7, the same as
    // maxh.
    const ProgramRun run = runTavinMesh(folder.path(), "part.step -o part.msh --maxh 0.7 --grading 0.3 -v");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Entities: 1 solids, 6 faces, 12 edges"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Sizes: maxh 0.7, minh 0.7, grading 0.3, size factor 1"), std::string::npos) << run.out;
}

TEST(TavinMeshProgram, AGeometryDescriptionIsMeshedWithItsOwnNames)
{
    using namespace description_fixtures;
    TemporaryFolder folder;
    // Renames the two solids so the output shows that names taken from the description are kept.
    TwoBoxes boxes = twoTouchingBoxes();
    boxes.solids[0].first = "Left";
    boxes.solids[1].first = "Right";
    // The description names its solids and faces but no edge: the command
    // names those itself.
    std::ofstream(folder.path() / "geometry.json") << twoBoxesDescription(folder.str(), boxes).dump(2);
    const fs::path elsewhere = folder.path() / "elsewhere";
    fs::create_directory(elsewhere);
    // Run from another folder: the description's files are found beside it.
    const ProgramRun run = runTavinMesh(elsewhere, "../geometry.json -o boxes.msh --maxh 0.4");
    ASSERT_EQ(run.status, 0) << run.err;
    gmshResave(elsewhere, "boxes.msh", "again.msh");
    const auto names = physicalNames(elsewhere / "again.msh");
    for (const char* name : {"Left", "Right", "Face_1", "Face_11", "Edge_1", "Edge_20"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // Two solids, 11 faces and 20 edges: two cubes that share a face have 6 + 6 - 1 faces and 12 +
    // 12 - 4 edges.
    EXPECT_EQ(names.size(), 2u + 11u + 20u);
    EXPECT_GT(summaryCount(run.out, "tetrahedra"), 0) << run.out;
}

TEST(TavinMeshProgram, AFailedMeshingSaysWhyAndWritesNothing)
{
    TemporaryFolder folder;
    // The generator refuses solids with internal faces.
    ASSERT_TRUE(writeBrepFile(description_fixtures::boxWithInternalFace(), (folder.path() / "inner.brep").string()));
    const ProgramRun run = runTavinMesh(folder.path(), "inner.brep -o case --format openfoam");
    EXPECT_EQ(run.status, 1);
    // The message is the generator's own text after "meshing failed: ", including its trailing
    // space.
    EXPECT_EQ(run.err, "tavin-mesh: meshing failed: Currently MeshGenerator does not support internal faces \n");
    // Not even the case folder is left behind.
    EXPECT_FALSE(fs::exists(folder.path() / "case"));
}

TEST(TavinMeshProgram, LayersOnThePipeWallGiveAnOpenFoamCaseCheckMeshAccepts)
{
    TemporaryFolder folder;
    // A pipe: Face_1 is its wall, Face_2 and Face_3 its inlet and outlet.
    ASSERT_TRUE(writeStepFile(BRepPrimAPI_MakeCylinder(1.0, 4.0).Shape(), (folder.path() / "pipe.step").string()));
    // Prism layers grown on the pipe wall must show up both in the summary and in checkMesh's
    // report.
    const ProgramRun run = runTavinMesh(
        folder.path(), "pipe.step -o case --format openfoam --maxh 0.4 --layers 0.1:3 --layer-faces Face_1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(summaryCount(run.out, "prisms"), 0) << run.out;
    const std::string log = runCheckMesh(folder.path() / "case");
    EXPECT_NE(log.find("\nMesh OK.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("prisms:"), std::string::npos) << log;

    // A --layers value the program rejects ends with status 1 and a message naming the option, and
    // no file is written.
    const ProgramRun refused = runTavinMesh(folder.path(), "pipe.step -o refused.msh --layers 0.1:0");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--layers: "), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(folder.path() / "refused.msh"));
}
