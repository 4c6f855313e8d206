/*
 * Implements the shared test helpers: uniquely named temporary folders, environment variables
 * restored on scope exit, log capture through an easylogging++ dispatch callback, whole-file reads
 * and lifting the dump budget. Folder names and capture ids draw on one process-wide counter.
 * Every LogCapture writes into one mutex-guarded record list, and a new capture clears what an
 * older live one holds.
 */
#include "TestSupport.h"

#include "ProcessDump.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Shared by folder names and capture ids, so neither repeats within one process.
std::atomic<int> folderCounter{0};

struct CapturedRecords
{
    std::mutex mutex;
    std::vector<LogCapture::Record> records;
};

CapturedRecords& captured()
{
    static CapturedRecords instance;
    return instance;
}

class CaptureCallback : public el::LogDispatchCallback
{
protected:
    void handle(const el::LogDispatchData* data) override
    {
        std::lock_guard<std::mutex> lock(captured().mutex);
        captured().records.push_back({data->logMessage()->level(), data->logMessage()->message()});
    }
};

} // namespace

TemporaryFolder::TemporaryFolder()
{
    fs::path base = fs::temp_directory_path() / "tavin-tests";
    fs::create_directories(base);
    // The pid keeps parallel test processes apart, and remove_all clears a stale folder an earlier
    // process with the same pid left.
    root = base / ("t" + std::to_string(getpid()) + "-" + std::to_string(folderCounter++));
    fs::remove_all(root);
    fs::create_directories(root);
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::optional<std::string>& value)
    : name(name)
{
    // Saved before changing, so the destructor can restore the old value or unset a variable that
    // was absent.
    if (const char* old = std::getenv(name.c_str()))
        previous = old;
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (previous)
        setenv(name.c_str(), previous->c_str(), 1);
    else
        unsetenv(name.c_str());
}

// temp is declared before environment, so the folder exists when its path is read here and is
// removed only after TEMP is restored.
ScopedTempFolder::ScopedTempFolder() : environment("TEMP", temp.str())
{
}

LogCapture::LogCapture() : id("capture" + std::to_string(folderCounter++))
{
    {
        std::lock_guard<std::mutex> lock(captured().mutex);
        captured().records.clear();
    }
    el::Helpers::installLogDispatchCallback<CaptureCallback>(id);
}

LogCapture::~LogCapture()
{
    el::Helpers::uninstallLogDispatchCallback<CaptureCallback>(id);
}

std::vector<LogCapture::Record> LogCapture::records() const
{
    std::lock_guard<std::mutex> lock(captured().mutex);
    return captured().records;
}

std::string readTextFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void allowEveryDump()
{
    processDumpBudget().reset(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}
