#include "misc/DiagnosticFolder.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

} // namespace

TEST(DiagnosticFolder, BelowTheWorkFolderOrThePrivateDumpFolder)
{
    ScopedTempFolder temp;
    TemporaryFolder work;
    EXPECT_EQ(getDiagnosticFolder(work.str()), work.str() + "/debug");
    EXPECT_TRUE(fs::is_directory(work.path() / "debug"));

    // Without a work folder: never "/debug" at the root, but a private
    // folder below the temporary one.
    const std::string below = temp.str() + "/tavin/debug";
    EXPECT_EQ(getDiagnosticFolder(""), below);
    EXPECT_EQ(modeOf(below), 0700u);
    EXPECT_EQ(modeOf(temp.str() + "/tavin"), 0700u);
}

// Diagnostic files have fixed names: a "debug" entry that someone else put
// there (a link to a folder of his choice) is not used.
TEST(DiagnosticFolder, PlantedLinkIsRefused)
{
    ScopedTempFolder temp;
    TemporaryFolder elsewhere;
    fs::create_directory(temp.str() + "/tavin");
    chmod((temp.str() + "/tavin").c_str(), 0700);
    fs::create_directory_symlink(elsewhere.path(), temp.str() + "/tavin/debug");
    EXPECT_EQ(getDiagnosticFolder(""), "");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}
