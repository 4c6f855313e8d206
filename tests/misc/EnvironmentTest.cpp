/*
 * Checks the small environment and file helpers. These are the dated log prefix built from a
 * temporary folder and a day, the application type and configuration path read from TAVIN_APP and
 * TAVIN_CONFIG, directory creation and path-name helpers, YAML reading, and the probe that runs
 * getdp from the PATH and reports its CPU lines. The YAML cases cover a leading document marker,
 * deep nesting and missing files. Variables are changed through ScopedEnvironment and printed text
 * is read through gtest's stdout capture, so each case sees only what it sets.
 */
#include "misc/Environment.h"
#include "misc/FileSystem.h"
#include "misc/SolverProbe.h"
#include "misc/YamlFile.h"
#include "tavin_exception.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A fixed day for makeDatedLogPrefix: std::tm counts years from 1900 and months from zero, and
// these fields give the day part of every expected string below.
std::tm march7th2024()
{
    std::tm date{};
    date.tm_year = 124;
    date.tm_mon = 2;
    date.tm_mday = 7;
    return date;
}

} // namespace

TEST(DatedLogPrefix, SeparatorDependsOnTrailingTavin)
{
    struct Case
    {
        std::string temp;
        std::string expected;
    };
    // A "tavin" component is appended unless the folder's last component already is exactly
    // "tavin". "avin" and "Tavin" still get one, so the match is on the whole component and is
    // case-sensitive.
    for (const Case& c : std::vector<Case>{
             {"/home/me/tmp", "/home/me/tmp/tavin/2024-03-07"},
             {"/home/me/tmp/tavin", "/home/me/tmp/tavin/2024-03-07"},
             {"/tmp", "/tmp/tavin/2024-03-07"},
             {"avin", "avin/tavin/2024-03-07"},
             {"Tavin", "Tavin/tavin/2024-03-07"},
         })
        EXPECT_EQ(makeDatedLogPrefix(c.temp, march7th2024()), c.expected) << c.temp;
}

TEST(DatedLogPrefix, TodayBelowTempWithFallbacks)
{
    {
        ScopedEnvironment temp("TEMP", std::string("/scratch"));
        // rfind(..., 0) == 0 is a prefix test; the "20" after the folder is the start of the year
        // the day part takes from the clock.
        EXPECT_EQ(getDatedLogPrefix().rfind("/scratch/tavin/20", 0), 0u);
    }
    // With both TEMP and TMPDIR unset, the prefix falls back to /tmp.
    ScopedEnvironment noTemp("TEMP", std::nullopt);
    ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);
    // Asked for on every meshing run: no notice about TEMP here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(getDatedLogPrefix().rfind("/tmp/tavin/20", 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The day part has a fixed width, so the whole prefix is as long as the sample path whatever
    // the current day is.
    EXPECT_EQ(getDatedLogPrefix().size(), std::string("/tmp/tavin/2024-03-07").size());
}

TEST(Environment, ApplicationTypeAndConfigPath)
{
    {
        ScopedEnvironment app("TAVIN_APP", std::nullopt);
        ScopedEnvironment config("TAVIN_CONFIG", std::nullopt);
        // Unset variables give an empty application type and no configuration path rather than an
        // error.
        EXPECT_EQ(getApplicationType(), "");
        EXPECT_FALSE(getConfigPath().has_value());
    }
    ScopedEnvironment app("TAVIN_APP", std::string("KESTRIMOR"));
    ScopedEnvironment config("TAVIN_CONFIG", std::string("/etc/tavin.yaml"));
    EXPECT_EQ(getApplicationType(), "KESTRIMOR");
    EXPECT_EQ(getConfigPath().value(), "/etc/tavin.yaml");
}

TEST(FileSystem, EnsureDirectory)
{
    TemporaryFolder folder;
    EXPECT_NO_THROW(ensureDirectory(folder.str())); // exists: nothing happens
    std::string fresh = folder.str() + "/fresh";
    // A single missing level below an existing folder is created.
    ensureDirectory(fresh);
    EXPECT_TRUE(fs::is_directory(fresh));
    // A missing parent is the library's error, not ours.
    EXPECT_THROW(ensureDirectory(folder.str() + "/missing/child"), fs::filesystem_error);
}

TEST(FileSystem, PathNames)
{
    TemporaryFolder folder;
    EXPECT_TRUE(fileExists(folder.str()));
    EXPECT_FALSE(fileExists(folder.str() + "/nothing.txt"));
    EXPECT_EQ(getFileExtension("/data/parts/model.step"), ".step");
    // Only the last path component's extension counts: the dot in the folder name "parts.d" gives
    // none.
    EXPECT_EQ(getFileExtension("/data/parts.d/model"), "");
    EXPECT_EQ(getFileName("dir/inductor1.step"), "inductor1.step");
}

TEST(YamlFile, LeadingDocumentStartIsDropped)
{
    TemporaryFolder folder;
    std::string body = "mesh:\n  maxh: 3\n  names: [a, b]\n";
    // The same body is written once bare and once after a "---" line; equal dumps show that the
    // marker leaves no trace in the result.
    std::ofstream(folder.path() / "plain.yaml") << body;
    std::ofstream(folder.path() / "marked.yaml") << "---\n" << body;
    YAML::Node plain = readYamlFile(folder.str() + "/plain.yaml");
    YAML::Node marked = readYamlFile(folder.str() + "/marked.yaml");
    EXPECT_EQ(plain["mesh"]["maxh"].as<int>(), 3);
    EXPECT_EQ(YAML::Dump(plain), YAML::Dump(marked));
}

// Only a document-start line is a marker: a first line that merely holds
// three dashes is data and must be kept.
TEST(YamlFile, FirstLinesWithDashesAreKept)
{
    TemporaryFolder folder;
    const struct
    {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"x: 1 --- y\nz: 2\n", "x", "1 --- y"},
        {"note: '---'\n", "note", "---"},
        {"--- # a comment\nx: 3\n", "x", "3"},
        {"---\r\nx: 4\r\n", "x", "4"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.str() + "/case.yaml";
        // Binary mode keeps the "\r\n" of the last case, so a marker followed by a carriage return
        // must be recognised. "--- # a comment" counts as a marker too, while dashes inside a
        // value or a quoted scalar are kept.
        std::ofstream(path, std::ios::binary) << c.text;
        YAML::Node node = readYamlFile(path);
        EXPECT_EQ(node[c.key].as<std::string>(), c.value) << c.text;
    }
}

// A file from outside nested 100,000 deep is refused by the parser's own
// depth limit, not by exhausting the stack.
TEST(YamlFile, DeepNestingIsAParseError)
{
    TemporaryFolder folder;
    const std::string path = folder.str() + "/deep.yaml";
    // 100,000 opening brackets and as many closing ones form valid flow nesting, far deeper than
    // any real input.
    std::ofstream(path) << std::string(100000, '[') << std::string(100000, ']') << "\n";
    EXPECT_THROW(readYamlFile(path), YAML::Exception);
}

TEST(YamlFile, MissingFileRaises)
{
    // Throwing the exception writes a dump; the scoped temporary folder keeps that dump out of the
    // real one.
    ScopedTempFolder temp;
    try {
        readYamlFile("/no/such/file.yaml");
        FAIL();
    } catch (const tavin_exception& error) {
        // The message is the fixed prefix followed by the path exactly as given.
        EXPECT_STREQ(error.what(), "Could not open file: /no/such/file.yaml");
    }
}

TEST(SolverProbe, MissingSolverPrintsNoInfo)
{
    TemporaryFolder empty;
    // The empty folder comes first on PATH, but getdp could still be found in /usr/bin, hence the
    // skip.
    ScopedEnvironment path("PATH", empty.str() + ":/usr/bin:/bin");
    if (fileExists("/usr/bin/getdp"))
        GTEST_SKIP() << "a real GetDP is installed";
    testing::internal::CaptureStdout();
    printGetDpCpuInfo();
    // Even without a solver, the probe announces the pipe and prints the placeholder inside the
    // brackets.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Opening pipe\nGetDP CPU info : [ <no-info>]\n");
    // The probe sets OPENBLAS_VERBOSE before starting the solver, even when the solver is not
    // found.
    EXPECT_STREQ(std::getenv("OPENBLAS_VERBOSE"), "2");
}

TEST(SolverProbe, MatchingLinesAreJoined)
{
    // A stand-in solver on the PATH that prints what OpenBLAS would.
    TemporaryFolder bin;
    std::string script = bin.str() + "/getdp";
    // Only the two "Core:" lines reach the output, each followed by a blank inside the brackets;
    // the version line is dropped.
    std::ofstream(script) << "#!/bin/sh\necho 'GetDP 3.5'\necho 'Core: Haswell'\necho 'Core: second'\n";
    // owner_all makes the script executable, and its folder comes first on PATH, so this script is
    // the getdp the probe starts.
    fs::permissions(script, fs::perms::owner_all);
    ScopedEnvironment path("PATH", bin.str() + ":/usr/bin:/bin");
    testing::internal::CaptureStdout();
    printGetDpCpuInfo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Opening pipe\nGetDP CPU info : [ Core: Haswell Core: second ]\n");
}
