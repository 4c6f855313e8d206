/*
 * Checks tavin_exception and the process dumps it writes. Building one logs its message as an
 * error, writes a .dmp file under <temp>/tavin with the message, process details, a stack trace
 * and the loaded modules, then logs where the file went. Dump names pair a timestamp with a
 * counter digit that advances modulo 10 and a random hex part, so dumps from one second or from
 * several threads stay apart. The tests also cover the case where no folder can be written, the
 * folder taken from TEMP or TMPDIR, and the crash filter that writes a dump for a fatal signal.
 */
#include "ProcessDump.h"
#include "tavin_exception.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <filesystem>
#include <regex>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Returns the dump files in the dump folder, sorted, or an empty list when the folder was never
// made.
std::vector<fs::path> dumpsIn(const std::string& temp)
{
    std::vector<fs::path> dumps;
    fs::path folder = fs::path(temp) / "tavin";
    if (!fs::exists(folder))
        return dumps;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path());
    std::sort(dumps.begin(), dumps.end());
    return dumps;
}

// The counter digit: the name ends in "-<digit>-<random part>".
int lastDigit(const fs::path& dump)
{
    std::string stem = dump.stem().string();
    // rfind finds the dash before the random part, and the character just before that dash is the
    // digit.
    return stem[stem.rfind('-') - 1] - '0';
}

} // namespace

TEST(TavinException, LogsMessageAndWritesOneDumpHoldingIt)
{
    ScopedTempFolder temp;
    LogCapture log;
    try {
        // The constructor itself logs and writes the dump; catching it as std::exception shows
        // that what() carries the message unchanged.
        throw tavin_exception("Could not find mesh for entity Face_1");
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Could not find mesh for entity Face_1");
    }
    auto dumps = dumpsIn(temp.str());
    ASSERT_EQ(dumps.size(), 1u);
    std::string text = readTextFile(dumps[0]);
    EXPECT_NE(text.find("Message: Could not find mesh for entity Face_1"), std::string::npos);
    EXPECT_NE(text.find("Process: "), std::string::npos);
    EXPECT_NE(text.find("Stack trace:"), std::string::npos);
    EXPECT_NE(text.find("Loaded modules:"), std::string::npos);
    EXPECT_TRUE(std::regex_match(dumps[0].filename().string(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}-\d{6}-\d-[0-9a-f]{16}\.dmp)")));

    // There are exactly two records: the error message, then the line naming the dump path.
    auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, el::Level::Error);
    EXPECT_EQ(records[0].message, "Could not find mesh for entity Face_1");
    EXPECT_EQ(records[1].message, "Exception dump written to " + dumps[0].string());
}

TEST(TavinException, CopyAndRethrowWriteNoFurtherDump)
{
    ScopedTempFolder temp;
    try {
        try {
            throw tavin_exception("first");
        } catch (const tavin_exception& error) {
            // Neither the copy nor the bare rethrow writes a dump; only the first construction
            // does.
            tavin_exception copy(error);
            EXPECT_STREQ(copy.what(), "first");
            throw;
        }
    } catch (const std::exception&) {
    }
    EXPECT_EQ(dumpsIn(temp.str()).size(), 1u);
}

TEST(TavinException, UnwritableDumpFolderStillRaises)
{
    ScopedTempFolder temp;
    // Files where the dump folder and its fallback should be: nothing can be
    // created in them.
    std::ofstream(temp.folder().path() / "tavin") << "not a folder";
    // This blocks the per-user fallback folder as well, named after the effective user id.
    std::ofstream(temp.folder().path() / ("tavin-" + std::to_string(geteuid()))) << "not a folder";
    LogCapture log;
    try {
        throw tavin_exception("broken");
    } catch (const tavin_exception& error) {
        EXPECT_STREQ(error.what(), "broken");
    }
    auto records = log.records();
    // The failure to write is logged, not thrown, and the exception still reaches the handler with
    // its message.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "broken");
    EXPECT_EQ(records[1].message, "Cannot write exception dump");
}

TEST(ProcessDump, CounterCyclesThroughTenDigits)
{
    ScopedTempFolder temp;
    std::vector<int> digits;
    // makeDumpName alone advances the counter; no file has to be written.
    for (int i = 0; i < 11; ++i)
        digits.push_back(lastDigit(makeDumpName()));
    // Whatever the counter held before, the digits advance by one modulo 10,
    // so the eleventh name repeats the first one's digit.
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(digits[i], (digits[i - 1] + 1) % 10);
    EXPECT_EQ(digits[10], digits[0]);
}

TEST(ProcessDump, SuccessiveErrorsInOneSecondKeepBothFiles)
{
    ScopedTempFolder temp;
    EXPECT_THROW(throw tavin_exception("one"), tavin_exception);
    EXPECT_THROW(throw tavin_exception("two"), tavin_exception);
    auto dumps = dumpsIn(temp.str());
    ASSERT_EQ(dumps.size(), 2u);
    // Two dumps in one second differ in the digit, so the second does not overwrite the first.
    EXPECT_NE(lastDigit(dumps[0]), lastDigit(dumps[1]));
}

TEST(ProcessDump, ConcurrentErrorsGetDistinctDigits)
{
    ScopedTempFolder temp;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            try {
                throw tavin_exception("parallel");
            } catch (const tavin_exception&) {
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Eight dumps within at most a couple of seconds: none may replace another
    // through a shared counter digit read at the same time.
    EXPECT_EQ(dumpsIn(temp.str()).size(), 8u);
}

TEST(ProcessDump, DumpFolderFollowsTemp)
{
    {
        ScopedEnvironment temp("TEMP", std::string("/some/where"));
        // The folder is TEMP plus "tavin/", with a trailing slash.
        EXPECT_EQ(getDumpFolder(), "/some/where/tavin/");
    }
    ScopedEnvironment noTemp("TEMP", std::nullopt);
    ScopedEnvironment tmpdir("TMPDIR", std::string("/elsewhere"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(getDumpFolder(), "/elsewhere/tavin/");
    // Unlike the log prefix, falling back to TMPDIR here prints a notice.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Environment variable TEMP not found.\n");
}

TEST(ProcessDumpDeathTest, CrashFilterWritesDumpAndLetsSignalEndProcess)
{
    ScopedTempFolder temp;
    // The body runs in a child process that inherits the scoped TEMP, so its dump lands where the
    // parent looks after the child dies.
    EXPECT_EXIT(
        {
            installCrashDumpFilter();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    auto dumps = dumpsIn(temp.str());
    ASSERT_EQ(dumps.size(), 1u);
    std::string text = readTextFile(dumps[0]);
    // The dump's message names the signal by its number.
    EXPECT_NE(text.find("Message: fatal signal 11"), std::string::npos);
    EXPECT_NE(text.find("Stack trace:"), std::string::npos);
    EXPECT_NE(text.find("Loaded modules:"), std::string::npos);
    EXPECT_TRUE(std::regex_match(dumps[0].filename().string(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}-\d{6}-\d-[0-9a-f]{16}\.dmp)")));
}
