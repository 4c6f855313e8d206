#include "mesh/io/StagedOutput.h"

#include "tavin_exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tries names until one can be created exclusively: the name is then ours,
// whatever else writes beside the target at the same time.
std::string createStaging(const fs::path& target, StagedOutput::Kind kind, int& error)
{
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                           std::to_string(random() % 1000000);
        std::string candidate = (folder / name).string();
        int result = 0;
        if (kind == StagedOutput::Kind::Folder) {
            result = mkdir(candidate.c_str(), 0777);
        } else {
            result = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (result >= 0)
                close(result);
        }
        if (result >= 0)
            return candidate;
        if (errno != EEXIST)
            break;
    }
    error = errno;
    return {};
}

} // namespace

void StagedOutput::ensureFolder(const std::string& folder, const std::string& failure)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    if (!fs::create_directory(folder, error) && !fs::is_directory(folder))
        throw tavin_exception(failure + ": " + folder + " (" + (error ? error.message() : "not a folder") + ")");
}

StagedOutput::StagedOutput(std::string target, Kind kind, std::string failure)
    : finalPath(std::move(target)), kind(kind), failure(std::move(failure))
{
    if (finalPath.empty())
        fail("no path given");
    // "out/" names the folder out: stage beside it, not inside it.
    while (finalPath.size() > 1 && finalPath.back() == '/')
        finalPath.pop_back();
    int error = 0;
    staging = createStaging(fs::path(finalPath), kind, error);
    if (staging.empty())
        fail(std::strerror(error));
}

StagedOutput::~StagedOutput()
{
    if (committed)
        return;
    std::error_code ignored;
    fs::remove_all(staging, ignored);
}

void StagedOutput::fail(const std::string& reason) const
{
    throw tavin_exception(failure + ": " + finalPath + " (" + reason + ")");
}

void StagedOutput::commit()
{
    if (kind == Kind::File || !fs::exists(fs::symlink_status(finalPath))) {
        if (std::rename(staging.c_str(), finalPath.c_str()) != 0)
            fail(std::strerror(errno));
    } else {
        replaceFolder();
    }
    committed = true;
}

void StagedOutput::replaceFolder()
{
    std::error_code ignored;
    if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_EXCHANGE) == 0) {
        // The staging name now holds the previous output.
        fs::remove_all(staging, ignored);
        return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        fail(std::strerror(errno));
    // No atomic exchange here: move the old output aside, put the new one in
    // place, and restore the old one if that fails.
    std::string aside = staging + ".old";
    if (std::rename(finalPath.c_str(), aside.c_str()) != 0)
        fail(std::strerror(errno));
    if (std::rename(staging.c_str(), finalPath.c_str()) != 0) {
        int error = errno;
        std::rename(aside.c_str(), finalPath.c_str());
        fail(std::strerror(error));
    }
    fs::remove_all(aside, ignored);
}
