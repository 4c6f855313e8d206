#include "app/CommandLogging.h"

#include "misc/Environment.h"

#include <easylogging++.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The logging library opens its default file in the current folder when the
// process starts, before the command can say otherwise. Left empty and just
// made, it is this process's own and goes again; anything else stays.
void removeUnusedDefaultFile(const std::string& path)
{
    std::error_code error;
    if (path.empty() || fs::file_size(path, error) != 0 || error)
        return;
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(path, error);
    if (!error && age < std::chrono::seconds(30))
        fs::remove(path, error);
}

} // namespace

std::string configureCommandLogging(Verbosity verbosity)
{
    const std::string path = getDatedLogPrefix() + ".tavin-mesh.log";
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);

    el::Logger* logger = el::Loggers::getLogger("default");
    const std::string defaultFile = logger->typedConfigurations()->filename(el::Level::Info);

    el::Configurations configuration;
    configuration.setToDefault();
    configuration.setGlobally(el::ConfigurationType::Filename, path);
    configuration.setGlobally(el::ConfigurationType::ToFile, "true");
    configuration.setGlobally(el::ConfigurationType::ToStandardOutput,
                              verbosity == Verbosity::Verbose ? "true" : "false");
    el::Loggers::reconfigureLogger("default", configuration);
    if (defaultFile != path)
        removeUnusedDefaultFile(defaultFile);
    return path;
}
