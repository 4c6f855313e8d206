/*
 * Helpers shared by the fuzz harnesses: one silences the default easylogging++ logger, the other
 * stores each input in a file named per process.
 */
#include "FuzzSupport.h"

#include <easylogging++.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

void quietLogging()
{
    el::Configurations quiet;
    quiet.setToDefault();
    quiet.setGlobally(el::ConfigurationType::ToFile, "false");
    quiet.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
    el::Loggers::reconfigureLogger("default", quiet);
}

std::string writeInputFile(const std::string& prefix, const std::string& extension, const std::uint8_t* data,
                           std::size_t size)
{
    // The pid in the name keeps fuzzing processes running side by side from overwriting each
    // other's input file.
    const std::string path = prefix + "-fuzz-input-" + std::to_string(getpid()) + "." + extension;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    // Opening with "wb" truncates, so an empty input leaves an empty file rather than the previous
    // input.
    if (file && size > 0)
        std::fwrite(data, 1, size, file.get());
    return path;
}
