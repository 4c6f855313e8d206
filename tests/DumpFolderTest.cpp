// Dumps below a shared temporary folder: another local user must not be able
// to make a failure of this program write where he wants. The tests run as
// root, which no permission stops, so "another user" is simulated by what
// the checks look at: a folder handed to another uid (root may chown), a
// folder that others may write into, and links planted in place of the
// folder or of a file.
#include "PrivateFolder.h"
#include "ProcessDump.h"
#include "tavin_exception.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t otherUser = 4242;

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        files.push_back(entry.path());
    return files;
}

void raiseOne(const std::string& message)
{
    try {
        throw tavin_exception(message);
    } catch (const tavin_exception&) {
    }
}

std::string ownFallback(const ScopedTempFolder& temp)
{
    return temp.str() + "/tavin-" + std::to_string(geteuid());
}

// Resets the process dump budget on entry and exit.
struct BudgetScope
{
    BudgetScope(int perProcess, int perMinute) { processDumpBudget().reset(perProcess, perMinute); }
    ~BudgetScope() { allowEveryDump(); }
};

} // namespace

TEST(PrivateFolder, AcceptsOnlyAFolderOfItsOwnThatOthersCannotWriteInto)
{
    TemporaryFolder root;
    const fs::path target = root.path() / "target";
    fs::create_directory(target);
    const mode_t targetMode = modeOf(target);
    const struct
    {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        std::string refusal;
    } cases[] = {
        {"missing", [](const fs::path&) {}, ""},
        {"private", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0700); }, ""},
        {"readable by others", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0755); }, ""},
        {"writable by all", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0777); },
         "group or others may write into it"},
        {"writable by the group", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0770); },
         "group or others may write into it"},
        {"sticky and writable by all", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 01777); },
         "group or others may write into it"},
        {"another user's",
         [](const fs::path& p) {
             fs::create_directory(p);
             chmod(p.c_str(), 0700);
             ASSERT_EQ(chown(p.c_str(), otherUser, otherUser), 0);
         },
         "it belongs to user 4242"},
        {"a link to a private folder", [&](const fs::path& p) { fs::create_directory_symlink(target, p); },
         "it is a symbolic link"},
        {"a file", [](const fs::path& p) { std::ofstream(p) << "x"; }, "cannot open it: Not a directory"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const fs::path path = root.path() / ("case" + std::to_string(++number));
        c.prepare(path);
        PrivateFolder folder(path.string());
        EXPECT_EQ(folder.refusal(), c.refusal) << c.what;
        EXPECT_EQ(folder.isOpen(), c.refusal.empty()) << c.what;
        EXPECT_EQ(folder.path(), path.string() + "/") << c.what;
        if (folder.isOpen())
            EXPECT_EQ(modeOf(path), 0700u) << c.what;
    }
    EXPECT_EQ(modeOf(target), targetMode); // the link's target is left alone
    EXPECT_TRUE(filesIn(target).empty());
}

TEST(PrivateFolder, CreatesFilesExclusivelyWithoutFollowingLinks)
{
    TemporaryFolder root;
    PrivateFolder folder(root.str() + "/private");
    ASSERT_TRUE(folder.isOpen());
    const fs::path victim = root.path() / "victim.txt";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, root.path() / "private" / "planted.dmp");
    std::ofstream(root.path() / "private" / "existing.dmp") << "old";

    EXPECT_EQ(folder.createFile("planted.dmp"), -1);
    EXPECT_EQ(folder.createFile("existing.dmp"), -1);
    EXPECT_EQ(folder.createFile("../escape.dmp"), -1);
    EXPECT_EQ(readTextFile(victim), "precious");
    EXPECT_EQ(readTextFile(root.path() / "private" / "existing.dmp"), "old");
    EXPECT_FALSE(fs::exists(root.path() / "escape.dmp"));

    int fd = folder.createFile("new.dmp");
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(modeOf(root.path() / "private" / "new.dmp"), 0600u);
}

// A dump folder that another user could have prepared is never written into:
// the dump goes to the user's own fallback folder, private, with a private
// file.
TEST(ProcessDumpFolder, RefusedDumpFolderFallsBackToThePrivateOne)
{
    const struct
    {
        const char* what;
        std::function<void(const fs::path&, const fs::path&)> prepare;
    } cases[] = {
        {"writable by all", [](const fs::path& p, const fs::path&) { fs::create_directory(p); chmod(p.c_str(), 0777); }},
        {"another user's",
         [](const fs::path& p, const fs::path&) {
             fs::create_directory(p);
             chmod(p.c_str(), 0700);
             ASSERT_EQ(chown(p.c_str(), otherUser, otherUser), 0);
         }},
        {"a link to a folder elsewhere",
         [](const fs::path& p, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, p); }},
    };
    for (const auto& c : cases) {
        ScopedTempFolder temp;
        TemporaryFolder elsewhere;
        const fs::path shared = temp.folder().path() / "tavin";
        c.prepare(shared, elsewhere.path());
        LogCapture log;
        raiseOne("refused folder");
        EXPECT_TRUE(filesIn(shared).empty()) << c.what;
        EXPECT_TRUE(filesIn(elsewhere.path()).empty()) << c.what;
        EXPECT_EQ(getPrivateDumpFolder(), ownFallback(temp) + "/") << c.what;
        auto dumps = filesIn(ownFallback(temp));
        ASSERT_EQ(dumps.size(), 1u) << c.what;
        EXPECT_EQ(modeOf(ownFallback(temp)), 0700u) << c.what;
        EXPECT_EQ(modeOf(dumps[0]), 0600u) << c.what;
        ASSERT_EQ(log.records().size(), 2u) << c.what;
        EXPECT_EQ(log.records()[1].message, "Exception dump written to " + dumps[0].string()) << c.what;
    }
}

TEST(ProcessDumpFolder, NoDumpWhenTheFallbackIsRefusedToo)
{
    ScopedTempFolder temp;
    for (const std::string& folder : {temp.str() + "/tavin", ownFallback(temp)}) {
        fs::create_directory(folder);
        chmod(folder.c_str(), 0777);
    }
    LogCapture log;
    testing::internal::CaptureStderr();
    raiseOne("nowhere to go");
    std::string notice = testing::internal::GetCapturedStderr();
    EXPECT_NE(notice.find("No private dump folder"), std::string::npos) << notice;
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[1].message, "Cannot write exception dump");
    EXPECT_TRUE(filesIn(temp.str() + "/tavin").empty());
    EXPECT_TRUE(filesIn(ownFallback(temp)).empty());
    EXPECT_EQ(getPrivateDumpFolder(), "");
}

// The names carry a random part: knowing the second and the counter digit
// is not enough to know the name.
TEST(ProcessDumpFolder, NamesCannotBeGuessed)
{
    std::string first = makeDumpName();
    std::string second = makeDumpName();
    for (int i = 0; i < 9; ++i)
        second = makeDumpName(); // the same counter digit as the first again
    EXPECT_EQ(first.substr(0, first.rfind('-')).back(), second.substr(0, second.rfind('-')).back());
    EXPECT_NE(first.substr(first.rfind('-')), second.substr(second.rfind('-')));
    EXPECT_EQ(first.size() - first.rfind('-'), 17u);
}

TEST(DumpBudget, CapsPerMinuteAndPerProcess)
{
    using namespace std::chrono;
    const DumpBudget::Clock::time_point start{seconds(1000)};
    DumpBudget budget(5, 2);
    EXPECT_TRUE(budget.take(start));
    EXPECT_TRUE(budget.take(start + seconds(10)));
    EXPECT_FALSE(budget.take(start + seconds(59)));
    EXPECT_TRUE(budget.take(start + seconds(60)));   // a new minute
    EXPECT_TRUE(budget.take(start + seconds(61)));
    EXPECT_FALSE(budget.take(start + seconds(62)));
    EXPECT_TRUE(budget.take(start + minutes(5)));    // the fifth and last
    EXPECT_FALSE(budget.take(start + minutes(10)));  // the process has used its share
    EXPECT_EQ(budget.skipped(), 3);
    budget.reset(1, 1);
    EXPECT_EQ(budget.skipped(), 0);
    EXPECT_TRUE(budget.take(start + minutes(20)));
}

// A stream of errors writes a bounded number of dumps, and the log counts
// the others.
TEST(DumpBudget, ErrorsBeyondTheBudgetAreCountedInTheLog)
{
    ScopedTempFolder temp;
    BudgetScope budget(100, 2);
    LogCapture log;
    for (int i = 0; i < 5; ++i)
        raiseOne("error " + std::to_string(i));
    EXPECT_EQ(filesIn(temp.str() + "/tavin").size(), 2u);
    auto records = log.records();
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[4].message, "error 2");
    EXPECT_EQ(records[5].message, "Exception dump skipped: dump limit reached (1 skipped so far)");
    EXPECT_EQ(records[9].message, "Exception dump skipped: dump limit reached (3 skipped so far)");
}
