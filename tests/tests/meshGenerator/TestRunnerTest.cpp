/*
 * These tests drive runTestProgram with scenario lists whose lambdas append their names to calls
 * and return true or false, while the program's stdout is captured for searching. SetUp builds an
 * asset folder under a temporary root. The tests check four things: the assets are copied into a
 * scratch folder that is emptied first; a false result gives status 1 but every later scenario
 * still runs; an exception ends the run after a timer record and an error line; a failed asset
 * copy or directory creation stops the run before any scenario starts.
 */
#include "TestRunner.h"
#include "tavin_exception.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A test root with an asset folder holding one file and one subfolder.
struct RunnerFixture : testing::Test
{
    ScopedTempFolder temp; // errors raised by stand-in scenarios dump here
    TemporaryFolder root;
    std::vector<std::string> calls;

    // The subfolder is created before the files are written because std::ofstream does not create
    // missing directories.
    void SetUp() override
    {
        fs::create_directories(assetFolder(root.str()) + "/sub");
        std::ofstream(assetFolder(root.str()) + "/part.stp") << "STEP";
        std::ofstream(assetFolder(root.str()) + "/sub/inner.txt") << "inner";
    }

    Scenario passing(const std::string& name)
    {
        // The name is captured by value because the lambda outlives the parameter, and this is
        // captured so every scenario appends to the same calls vector, which records the order of
        // runs.
        return {name, [this, name] {
                    calls.push_back(name);
                    return true;
                }};
    }

    Scenario failing(const std::string& name)
    {
        return {name, [this, name] {
                    calls.push_back(name);
                    return false;
                }};
    }

    int run(const std::vector<Scenario>& list, std::string& out)
    {
        // Capture starts before the call and is read right after it, so out holds only this run's
        // output; the status comes back unchanged.
        testing::internal::CaptureStdout();
        int status = runTestProgram(root.str(), list);
        out = testing::internal::GetCapturedStdout();
        return status;
    }
};

size_t lapLines(const std::string& out)
{
    // A lap line is a name starting with "test", one space, a number that may be in exponent form,
    // then " s.". For example "testMeshingWire 0.0012 s." matches, and regex_match requires the
    // whole line to match.
    std::regex lap(R"(test\w+ [0-9.e+-]+ s\.)");
    std::istringstream lines(out);
    size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += std::regex_match(line, lap) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(RunnerFixture, EmptyRunListPassesAndCopiesAssets)
{
    std::string out;
    EXPECT_EQ(run({}, out), 0);
    std::string scratch = scratchFolder(root.str());
    EXPECT_EQ(readTextFile(scratch + "/part.stp"), "STEP");
    EXPECT_EQ(readTextFile(scratch + "/sub/inner.txt"), "inner");
}

TEST_F(RunnerFixture, OldScratchFolderIsReplacedCompletely)
{
    std::string scratch = scratchFolder(root.str());
    fs::create_directories(scratch);
    std::ofstream(scratch + "/testmesh_box.msh") << "old mesh";
    std::string out;
    EXPECT_EQ(run({passing("testMeshingBox")}, out), 0);
    EXPECT_FALSE(fs::exists(scratch + "/testmesh_box.msh"));
    EXPECT_TRUE(fs::exists(scratch + "/part.stp"));
}

TEST_F(RunnerFixture, FalseResultStillRunsEveryScenario)
{
    std::string out;
    // The first scenario fails, yet all three are called in order and each prints a lap line. The
    // output begins with the first scenario's name.
    int status = run({failing("testMeshingEdges"), passing("testMeshingWire"), passing("testMeshingFace")}, out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"testMeshingEdges", "testMeshingWire", "testMeshingFace"}));
    EXPECT_EQ(lapLines(out), 3u) << out;
    EXPECT_EQ(out.find("testMeshingEdges "), 0u);
}

TEST_F(RunnerFixture, ExceptionEndsRunAfterTimerRecord)
{
    LogCapture log;
    Scenario throwing{"testMeshingStep", [this] {
                          calls.push_back("testMeshingStep");
                          throw tavin_exception("Shape is empty");
                          return true;
                      }};
    std::string out;
    // The second scenario throws, so the third is never called. Only the first scenario's lap line
    // appears, and the timer record must come before the error line and also reach the log.
    int status = run({passing("testMeshingEdges"), throwing, passing("testMeshingStep2")}, out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"testMeshingEdges", "testMeshingStep"}));
    EXPECT_EQ(lapLines(out), 1u) << out;
    size_t timerRecord = out.find("Testing meshGeneratorTest. ");
    size_t errorLine = out.find("ERROR: exception caught  while meshingShape is empty\n");
    ASSERT_NE(timerRecord, std::string::npos) << out;
    ASSERT_NE(errorLine, std::string::npos) << out;
    EXPECT_LT(timerRecord, errorLine);
    bool timerLogged = false;
    for (const auto& record : log.records())
        timerLogged |= record.message.rfind("Testing meshGeneratorTest. ", 0) == 0;
    EXPECT_TRUE(timerLogged);
}

TEST_F(RunnerFixture, MissingAssetsStopBeforeAnyScenario)
{
    // Without the asset folder the copy fails, so status is 1 and no scenario runs.
    fs::remove_all(assetFolder(root.str()));
    std::string out;
    EXPECT_EQ(run({passing("testMeshingEdges")}, out), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(out.find("could not copy test assets"), std::string::npos);
}

TEST_F(RunnerFixture, UncreatableScratchFolderStops)
{
    // A file where the scratch folder's parent must be.
    fs::remove_all(root.path() / "meshGenerator");
    // The root is recreated and a plain file named meshGenerator is put where the scratch folder's
    // parent must go, so creating the directory fails and the output starts with that message.
    fs::create_directories(root.path());
    std::ofstream(root.path() / "meshGenerator") << "file";
    std::string out;
    EXPECT_EQ(run({passing("testMeshingEdges")}, out), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(out.rfind("could not create directory ", 0), 0u) << out;
}
