/*
 * Thin wrappers over std::filesystem and stat for creating one folder level and reading names.
 */
#include "FileSystem.h"

#include "tavin_exception.h"

#include <filesystem>
#include <sys/stat.h>

void ensureDirectory(const std::string& path)
{
    std::error_code ignored;
    // An error while checking is treated as "missing", and creation then reports it.
    if (std::filesystem::exists(path, ignored))
        return;
    // Returns false when the folder appeared between the check and this call, which is also
    // raised.
    if (!std::filesystem::create_directory(path))
        throw tavin_exception("Could not create directory " + path);
}

bool fileExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

std::string getFileExtension(const std::string& path)
{
    return std::filesystem::path(path).extension().string();
}

std::string getFileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}
