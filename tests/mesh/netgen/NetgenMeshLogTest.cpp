// The daily meshing log.
#include "NetgenMeshFixtures.h"
#include "common/TestSupport.h"
#include "misc/Environment.h"

#include <BRepBuilderAPI_MakeEdge.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

std::string todaysLog()
{
    return getDatedLogPrefix() + ".tavin-meshing.log";
}

// Netgen's stream goes back to standard output when a test is done: the log
// file lives in a temporary folder that is removed.
struct RestoreNetgenStreams
{
    ~RestoreNetgenStreams()
    {
        netgen::mycout = &std::cout;
        netgen::myerr = &std::cerr;
    }
};

void meshAnEdge()
{
    auto edge = makeOccGeometry(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0)).Edge());
    NetgenMesh mesh;
    mesh.prepare(edge, meshParameters(1, 0));
    mesh.generateEdgeMesh(edge, *meshParameters(1, 0)); // writes "NP = ..." to Netgen's log
}

} // namespace

TEST(NetgenMeshingLog, NetgenLogsIntoTheDatedFileOfTheTemporaryFolder)
{
    RestoreNetgenStreams restore;
    ScopedTempFolder temp;
    std::filesystem::create_directory(temp.folder().path() / "tavin");

    openMeshingLog();
    meshAnEdge();
    flushMeshingLog();
    const std::string first = readTextFile(todaysLog());
    EXPECT_NE(first.find("NP = 4"), std::string::npos) << first;

    // A second run of the same day appends to the same file.
    openMeshingLog();
    meshAnEdge();
    flushMeshingLog();
    EXPECT_EQ(readTextFile(todaysLog()), first + first);
}

TEST(NetgenMeshingLog, AnotherTemporaryFolderGetsItsOwnLog)
{
    RestoreNetgenStreams restore;
    for (int run = 0; run < 2; ++run) {
        ScopedTempFolder temp;
        std::filesystem::create_directory(temp.folder().path() / "tavin");
        openMeshingLog();
        meshAnEdge();
        flushMeshingLog();
        EXPECT_NE(readTextFile(todaysLog()).find("NP = 4"), std::string::npos) << run;
    }
}

TEST(NetgenMeshingLog, MissingFolderIsCreated)
{
    RestoreNetgenStreams restore;
    ScopedTempFolder temp; // without its "tavin" folder, as on a fresh machine

    testing::internal::CaptureStderr();
    openMeshingLog();
    meshAnEdge();
    flushMeshingLog();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(std::filesystem::is_directory(temp.folder().path() / "tavin"));
    EXPECT_NE(readTextFile(todaysLog()).find("NP = 4"), std::string::npos);
    EXPECT_EQ(errors, "");
    EXPECT_NE(netgen::mycout, &std::cout);
    EXPECT_NE(netgen::myerr, &std::cerr);
}

TEST(NetgenMeshingLog, FileInTheWayOfTheFolderMovesTheLogToTheUsersOwnFolder)
{
    RestoreNetgenStreams restore;
    ScopedTempFolder temp;
    std::ofstream(temp.folder().path() / "tavin") << "in the way";

    testing::internal::CaptureStderr();
    openMeshingLog();
    meshAnEdge();
    flushMeshingLog();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, "");
    EXPECT_EQ(std::filesystem::path(todaysLog()).parent_path(),
              temp.folder().path() / ("tavin-" + std::to_string(geteuid())));
    EXPECT_NE(readTextFile(todaysLog()).find("NP = 4"), std::string::npos);
    EXPECT_EQ(readTextFile((temp.folder().path() / "tavin").string()), "in the way");
}

TEST(NetgenMeshingLog, FolderThatCannotBeMadeSendsTheLogToStandardOutputAndSaysSoOnce)
{
    RestoreNetgenStreams restore;
    ScopedTempFolder temp;
    // A temporary folder that does not exist: no private folder can be made
    // below it, and the log is not written anywhere else.
    ScopedEnvironment missing("TEMP", temp.str() + "/missing");

    testing::internal::CaptureStderr();
    openMeshingLog();
    openMeshingLog();
    const std::string errors = testing::internal::GetCapturedStderr();

    const std::string notice = "Could not open meshing.log file. Meshing log will be redrected to cout\n";
    EXPECT_EQ(errors, notice);
    EXPECT_EQ(netgen::mycout, &std::cout);
    EXPECT_EQ(netgen::myerr, &std::cerr);
    EXPECT_FALSE(std::filesystem::exists(todaysLog()));
    EXPECT_FALSE(std::filesystem::exists(temp.folder().path() / "missing"));
}
