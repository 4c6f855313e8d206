// The scenarios outside the run list, and the test program's way of running
// scenarios by name. Each runs in a folder of its own holding a copy of the
// assets, never in the program's scratch folder.
#include "GmshCheck.h"
#include "MeshFixtures.h"
#include "VolumeElementChecks.h"

#include "ScenarioMeshing.h"
#include "ScenarioOutsideRunList.h"
#include "ScenarioShapes.h"
#include "ScenarioSupport.h"
#include "Scenarios.h"
#include "TestRunner.h"
#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"

#include "mesh/model/Mesh.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using fixtures::addElement;
using fixtures::addNode;

namespace {

// The source assets, which each folder-based test copies so that files written by scenarios never
// land beside them.
const fs::path assets = fs::path(TAVIN_TEST_ROOT) / "meshGenerator/tests/assets";

// What the call printed; the capture ends also when the call throws.
template <class Call>
std::string printedBy(Call call)
{
    // Ending the capture before rethrowing restores standard output for the caller's handler and
    // lets the next capture start fresh.
    testing::internal::CaptureStdout();
    try {
        call();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// The printed lines without the log records, which the default logger
// writes to standard output as well ("YYYY-MM-DD hh:mm:ss,mmm LEVEL ...").
std::string withoutLogRecords(const std::string& printed)
{
    // Only lines that begin with a timestamp and an upper-case level are dropped; scenario lines
    // that merely contain one are kept.
    static const std::regex record(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} [A-Z]+ )");
    std::istringstream lines(printed);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (!std::regex_search(line, record))
            kept += line + "\n";
    return kept;
}

// Lets gmsh read the file and write it again as a Gmsh 2.2 file beside it;
// returns the path of that copy and what gmsh printed.
std::pair<fs::path, std::string> resavedByGmsh(const fs::path& file)
{
    // The copy gets a "gmsh-" prefix in the same folder, so the original file is never
    // overwritten.
    const fs::path copy = file.parent_path() / ("gmsh-" + file.filename().string());
    // -0 makes gmsh read and write the file without meshing it; single quotes keep paths with
    // blanks as one shell word.
    const std::string log = runCommand("gmsh '" + file.string() + "' -0 -format msh22 -o '" + copy.string() + "'");
    // Empty output means gmsh printed nothing at all, so a note is returned instead and the
    // failure messages that stream the log say why.
    return {copy, log.empty() ? "gmsh could not be started" : log};
}

std::shared_ptr<Mesh> readMesh(const fs::path& file)
{
    auto mesh = std::make_shared<Mesh>();
    // A fresh mesh per file, so two files read for comparison share nothing.
    mesh->importMesh(file.string(), "GMSH", 0);
    return mesh;
}

std::uint64_t countOfType(const Mesh& mesh, ElementTypes type)
{
    // Counts elements of one type over the mesh's whole element list.
    return std::count_if(mesh.elementList().begin(), mesh.elementList().end(),
                         [type](const auto& element) { return element->getType() == type; });
}

MeshingScenario runListScenario(const std::string& name)
{
    for (const MeshingScenario& scenario : meshingScenarios())
        if (scenario.name == name)
            return scenario;
    // An unknown name is a test error, not an empty scenario.
    throw std::invalid_argument("no run-list scenario " + name);
}

FolderScenario outsideScenario(const std::string& name)
{
    for (const FolderScenario& scenario : scenariosOutsideRunList())
        if (scenario.name == name)
            return scenario;
    throw std::invalid_argument("no scenario outside the run list named " + name);
}

std::vector<std::string> labelsOf(const std::vector<Scenario>& scenarios)
{
    std::vector<std::string> labels;
    for (const Scenario& scenario : scenarios)
        labels.push_back(scenario.label);
    return labels;
}

// A folder with a copy of the assets; logs and dumps stay in a temporary
// folder of their own.
class ScenarioFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dump folder exists before any scenario runs, so exceptions thrown while meshing can
        // write into it.
        fs::create_directories(temp.folder().path() / "tavin");
        for (const auto& entry : fs::directory_iterator(assets))
            fs::copy(entry.path(), scratch.path() / entry.path().filename());
    }

    // Runs a run-list scenario in the folder, its lines swallowed.
    void runQuietly(const std::string& name)
    {
        // Runs a source scenario whose output file a later scenario reads, discarding what it
        // prints.
        printedBy([&] { runMeshingScenario(runListScenario(name), scratch.str()); });
    }

    ScopedTempFolder temp;
    TemporaryFolder scratch;
};

TEST(ScenarioOutsideRunList, MarksExactlyTheElementsWhoseCentreLiesBeyondXTen)
{
    struct Case
    {
        ElementTypes type;
        std::vector<std::array<double, 3>> corners;
        int mark;
    };
    // The centre is the mean of the corners. The first line and both triangles at the edge sit
    // exactly at x = 10 and stay unmarked, so the comparison is strict. The tetrahedron at 10
    // averages (10+11+10+10)/4 = 10.25 and is marked; the one at 9 averages 9.25 and is not.
    const std::vector<Case> cases{
        {LINE, {{{8, 0, 0}}, {{12, 0, 0}}}, 0},                 // centre at x = 10
        {LINE, {{{8, 0, 0}}, {{12.001, 0, 0}}}, 1},             // just beyond
        {TRI, {{{9, 0, 0}}, {{10, 1, 0}}, {{11, 0, 0}}}, 0},    // x = 10 again
        {TRI, {{{20, 0, 0}}, {{21, 1, 0}}, {{22, 0, 0}}}, 1},
        {TETRA, {{{-5, 0, 0}}, {{-4, 0, 0}}, {{-5, 1, 0}}, {{-5, 0, 1}}}, 0},
        {TETRA, {{{10, 0, 0}}, {{11, 0, 0}}, {{10, 1, 0}}, {{10, 0, 1}}}, 1}, // x = 10.25
        {TETRA, {{{9, 0, 0}}, {{10, 0, 0}}, {{9, 1, 0}}, {{9, 0, 1}}}, 0},
    };
    Mesh mesh;
    auto entity = fixtures::solidEntity("Solid_1", 1);
    mesh.addEntity(entity);
    for (const Case& c : cases) {
        std::vector<int> ids;
        for (const auto& p : c.corners)
            ids.push_back(addNode(mesh, p[0], p[1], p[2])->getId());
        // Marked beforehand, so that unmarking shows as well.
        addElement(mesh, c.type, ids, entity)->setRefine(1);
    }
    // One pass sets every element to 1 or 0 from its centre, whatever value it held before.
    markElementsBeyondX(mesh, 10);
    // elementList keeps insertion order, so element i is case i.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(mesh.elementList()[i]->getRefine(), cases[i].mark) << "element " << i + 1;
}

TEST_F(ScenarioFolder, AdaptiveMeshingRefinesTheBoxFileIntoAFileGmshReads)
{
    // The adaptive scenario starts from the box scenario's file, so the box is meshed first in the
    // same folder.
    runQuietly("testMeshingBox");
    bool result = true;
    const std::string printed =
        withoutLogRecords(printedBy([&] { result = outsideScenario("testAdaptiveMeshing").run(scratch.str()); }));
    // run returns false here, as it does for every scenario that completes in the one-process test
    // below.
    EXPECT_FALSE(result);
    // Three adaptive passes are announced, each line ending in a blank, before anything else is
    // printed.
    EXPECT_EQ(printed.rfind("testAdaptiveMeshing()\nadaptive 1 \nadaptive 2 \nadaptive 3 \n", 0), 0u) << printed;

    const fs::path file = scratch.path() / "testmesh_adaptive.msh";
    ASSERT_TRUE(fs::exists(file));
    const auto box = readMesh(scratch.path() / "testmesh_box.msh");
    const auto refined = readMesh(file);
    // The refined mesh has more tetrahedra than the box mesh it started from.
    EXPECT_GT(countOfType(*refined, TETRA), countOfType(*box, TETRA));
    // gmsh reads every node and element and complains of nothing. (It
    // keeps only quoted physical names, so its copy is not read back here.)
    const auto [copy, log] = resavedByGmsh(file);
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(copy)) << log;
    // gmshReported takes gmsh's own node or element count from its log, which must equal the count
    // of the mesh read back here.
    EXPECT_EQ(gmshReported(log, "nodes"), static_cast<long>(refined->getNodeCount())) << log;
    EXPECT_EQ(gmshReported(log, "elements"), static_cast<long>(refined->getElementCount())) << log;

    // Refined where marked: more tetrahedra beyond x = 10 than before (the
    // bisection's closure also splits neighbours, so the rest may change too).
    auto beyondTen = [](const Mesh& mesh) {
        return std::count_if(mesh.elementList().begin(), mesh.elementList().end(), [](const auto& e) {
            return e->getType() == TETRA && e->getCenter()[0] > 10;
        });
    };
    EXPECT_GT(beyondTen(*refined), beyondTen(*box));
}

TEST_F(ScenarioFolder, AdaptiveMeshingWithoutTheBoxFileFailsInTheImport)
{
    std::string error;
    const std::string printed = printedBy(
        [&] { error = tavinErrorOf([&] { outsideScenario("testAdaptiveMeshing").run(scratch.str()); }); });
    // Without testmesh_box.msh, the scenario stops in the import right after its header line.
    EXPECT_EQ(withoutLogRecords(printed), "testAdaptiveMeshing()\n");
    EXPECT_NE(error.find("Mesh file cannot be opened"), std::string::npos) << error;
}

TEST_F(ScenarioFolder, RemeshingFaceReadsTheFaceFileAndWritesItsOwnMesh)
{
    // The face is meshed first because the remeshing scenario reads testmesh_face.msh.
    runQuietly("testMeshingFace");
    bool result = true;
    const std::string printed =
        withoutLogRecords(printedBy([&] { result = outsideScenario("testRemeshingFace").run(scratch.str()); }));
    EXPECT_FALSE(result);
    // The whole filtered text is compared, so any extra or missing line fails.
    EXPECT_EQ(printed, "testRemeshingFace()\n genmesh in procmesh\n genmesh in  g\n genmesh in tesrremesh\n"
                       "testRemeshingFace() FINISHED\n");

    // The same face meshed the same way as the face scenario.
    const auto face = readMesh(scratch.path() / "testmesh_face.msh");
    const auto remeshed = readMesh(scratch.path() / "testmesh_remeshface.msh");
    // Equal counts show that the remesh reproduces the face scenario's mesh.
    EXPECT_EQ(remeshed->getNodeCount(), face->getNodeCount());
    EXPECT_EQ(remeshed->getElementCount(), face->getElementCount());
    EXPECT_GT(countOfType(*remeshed, TRI), 0u);
}

TEST(ScenarioSelection, NamesPickScenariosInTheirOrderAndRunListStandsForTheEleven)
{
    // The eleven run-list labels, which "runList" expands to in a selection.
    const auto eleven = labelsOf(runList());
    auto elevenThen = [&](std::vector<std::string> more) {
        auto labels = eleven;
        labels.insert(labels.end(), more.begin(), more.end());
        return labels;
    };
    struct Case
    {
        const char* selection;
        std::vector<std::string> labels;
    };
    // Items are split at commas and trimmed of blanks, keep the order given, and "runList" expands
    // in place; empty items between or after commas are ignored.
    const std::vector<Case> cases{
        {"testMeshingBox,testAdaptiveMeshing", {"testMeshingBox", "testAdaptiveMeshing"}},
        {" testRemeshingFace ,  testMeshingFace", {"testRemeshingFace", "testMeshingFace"}},
        {"runList", eleven},
        {"runList,test3DBoundaryLayers1,test3DBoundaryLayers2,test3DBoundaryLayers3,testAdaptiveMeshing,"
         "testRemeshingFace,testMeshingStep4",
         elevenThen({"test3DBoundaryLayers1", "test3DBoundaryLayers2", "test3DBoundaryLayers3",
                     "testAdaptiveMeshing", "testRemeshingFace", "testMeshingStep4"})},
        {"testMeshingStep4,,", {"testMeshingStep4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelsOf(selectScenarios(c.selection, "/nowhere")), c.labels) << c.selection;

    // An unset, empty or blank selection runs the run list.
    for (const char* unset : {static_cast<const char*>(nullptr), "", "  "})
        EXPECT_EQ(labelsOf(scenariosToRun(unset)), eleven);
    // An unknown name, a selection with no names at all, or "runList" written with a lower-case l
    // throws; names are case-sensitive.
    for (const char* wrong : {"testMeshingBox,testNothing", ",", "runlist"})
        EXPECT_THROW(selectScenarios(wrong, "/nowhere"), std::invalid_argument) << wrong;
}

// The runner over a test root of its own, as the program runs with
// TAVIN_SCENARIOS set.
class SelectedRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(temp.folder().path() / "tavin");
        // The assets are copied under the runner's own root, so the run reads and writes only
        // inside the temporary root.
        fs::create_directories(assetFolder(root.str()));
        for (const auto& entry : fs::directory_iterator(assets))
            fs::copy(entry.path(), fs::path(assetFolder(root.str())) / entry.path().filename());
    }

    int run(const std::string& selection, std::string& printed)
    {
        // Scenarios are selected against the scratch folder under the same root the program is run
        // on.
        const auto scenarios = selectScenarios(selection, scratchFolder(root.str()));
        // The call sets the status; if it throws, printedBy rethrows out of run(), so -1 is never
        // returned.
        int status = -1;
        printed = printedBy([&] { status = runTestProgram(root.str(), scenarios); });
        return status;
    }

    ScopedTempFolder temp;
    TemporaryFolder root;
};

TEST_F(SelectedRun, ScenariosOutsideTheRunListRunAfterTheirSourcesAndDoNotFailTheRun)
{
    std::string printed;
    // The exit status is 0 even though the remeshing scenario is outside the run list, and both
    // scenarios print their lap lines.
    EXPECT_EQ(run("testMeshingFace,testRemeshingFace", printed), 0) << printed;
    EXPECT_TRUE(std::regex_search(printed, std::regex("\ntestMeshingFace [0-9.e+-]+ s\\.\n")));
    EXPECT_TRUE(std::regex_search(printed, std::regex("\ntestRemeshingFace [0-9.e+-]+ s\\.\n")));
    EXPECT_TRUE(fs::exists(fs::path(scratchFolder(root.str())) / "testmesh_remeshface.msh"));
}

TEST_F(SelectedRun, AdaptiveMeshingAloneEndsTheRunWithTheImportError)
{
    std::string printed;
    // Status 1: the import error ends the run, and its message follows the error banner.
    EXPECT_EQ(run("testAdaptiveMeshing", printed), 1);
    const std::string expected = "ERROR: exception caught  while meshing";
    const auto at = printed.find(expected);
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_NE(printed.find("Mesh file cannot be opened", at + expected.size()), std::string::npos) << printed;
    // No lap line follows a scenario that threw.
    EXPECT_EQ(printed.find("testAdaptiveMeshing "), std::string::npos) << "no lap line: " << printed;
}

// The whole program's work in one process: the run list, then the six, each
// writing its file. The layered ones hold prisms, no element that gmsh or
// the elements' own volume formulas find inverted, and the shape's volume.
TEST_F(ScenarioFolder, TheSixRunAfterTheRunListInOneProcess)
{
    // Holds the tavin error messages by scenario name; a name absent from the map reads back as
    // empty through operator[].
    std::map<std::string, std::string> errors;
    printedBy([&] {
        // The run list runs first, so the files the six read exist before they start.
        for (const MeshingScenario& scenario : meshingScenarios())
            runMeshingScenario(scenario, scratch.str());
        for (const FolderScenario& scenario : scenariosOutsideRunList()) {
            try {
                // Other exception types are not caught and end the test.
                EXPECT_FALSE(scenario.run(scratch.str())) << scenario.name;
            } catch (const tavin_exception& error) {
                errors[scenario.name] = error.what();
            }
        }
    });

    const std::map<std::string, std::string> files{
        {"test3DBoundaryLayers1", "testmesh_3dblayers1.msh"}, {"test3DBoundaryLayers2", "testmesh_3dblayers2.msh"},
        {"test3DBoundaryLayers3", "testmesh_3dblayers3.msh"}, {"testAdaptiveMeshing", "testmesh_adaptive.msh"},
        {"testRemeshingFace", "testmesh_remeshface.msh"},     {"testMeshingStep4", "testmesh_step4.msh"},
    };
    for (const auto& [name, file] : files) {
        EXPECT_EQ(errors[name], "") << name;
        EXPECT_TRUE(fs::exists(scratch.path() / file)) << name;
    }

    // Expected volumes come from the shapes themselves: the 1 × 1 × 0.05 test box and the two STEP
    // parts read from the copied assets.
    const std::map<std::string, double> shapeVolumes{
        {"testmesh_3dblayers1.msh", getVolume(makeTestBox(1, 1, 0.05))},
        {"testmesh_3dblayers2.msh", getVolume(readScenarioStep((scratch.path() / "workpiece1.stp").string()))},
        {"testmesh_3dblayers3.msh", getVolume(readScenarioStep((scratch.path() / "inductor3.step").string()))},
    };
    for (const auto& [file, shapeVolume] : shapeVolumes) {
        SCOPED_TRACE(file);
        const fs::path path = scratch.path() / file;
        ASSERT_TRUE(fs::exists(path));
        const auto mesh = readMesh(path);
        // Counts prisms and elements that are not positive, and sums the element volumes, each
        // element by its own formula.
        const volumes::VolumeReport report = volumes::inspectVolumes(*mesh);
        EXPECT_GT(report.prisms, 0);
        EXPECT_EQ(report.notPositive, 0);
        // The summed volume must lie within 1 % of the shape's volume, so layers that overlap or
        // leave gaps show up.
        EXPECT_NEAR(report.volume, shapeVolume, 0.01 * shapeVolume);
        const GmshCheckReport gmsh = runGmshCheck(path.string());
        EXPECT_EQ(gmsh.elements, static_cast<long>(mesh->getElementCount()));
        // gmsh must count the same elements and complain of nothing.
        EXPECT_EQ(gmsh.complaintCount, 0) << gmsh.firstComplaints;
    }
}

} // namespace
