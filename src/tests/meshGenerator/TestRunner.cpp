/*
 * Prepares the scratch folder, then runs the scenarios, timing each as its own lap. The folder is
 * deleted, recreated and filled with a copy of the assets before any scenario runs, so each
 * program run starts from the assets alone. The error_code overloads of std::filesystem keep
 * set-up failures from throwing: they are printed and end the program with status 1.
 */
#include "TestRunner.h"

#include "misc/Timer.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool recreateScratchFolder(const fs::path& scratch)
{
    std::error_code error;
    if (fs::exists(scratch, error)) {
        auto removed = fs::remove_all(scratch, error);
        // remove_all reports an error as uintmax_t(-1); a folder that exists yet yields no removed
        // entries is also treated as a failure.
        if (error || removed == 0 || removed == static_cast<std::uintmax_t>(-1)) {
            std::cout << "could not delete directory " << error.value() << std::endl;
            return false;
        }
    }
    error.clear();
    // The folder was just removed, so false here means it could not be created.
    if (!fs::create_directories(scratch, error)) {
        std::cout << "could not create directory " << error.value() << std::endl;
        return false;
    }
    return true;
}

bool copyAssets(const fs::path& assets, const fs::path& scratch)
{
    std::error_code error;
    fs::copy(assets, scratch, fs::copy_options::recursive, error);
    if (error) {
        std::cout << "could not copy test assets from " << assets.string() << ": " << error.message()
                  << std::endl;
        return false;
    }
    return true;
}

bool runAll(const std::vector<Scenario>& runList)
{
    bool result = true;
    Timer timer;
    timer.setMessage("Testing meshGeneratorTest.");
    for (const Scenario& scenario : runList) {
        timer.startLap(scenario.label);
        // run() is called first so a failed scenario does not short-circuit the rest: every
        // scenario runs, and any false makes the result false.
        result = scenario.run() && result;
        timer.stopLap();
    }
    return result;
}

} // namespace

std::string scratchFolder(const std::string& testRoot)
{
    return testRoot + "/meshGenerator/tests/current";
}

std::string assetFolder(const std::string& testRoot)
{
    return testRoot + "/meshGenerator/tests/assets";
}

int runTestProgram(const std::string& testRoot, const std::vector<Scenario>& runList)
{
    const fs::path scratch = scratchFolder(testRoot);
    if (!recreateScratchFolder(scratch))
        return 1;
    if (!copyAssets(assetFolder(testRoot), scratch))
        return 1;
    try {
        return runAll(runList) ? 0 : 1;
    } catch (const std::exception& error) {
        std::cout << "ERROR: exception caught  while meshing" << error.what() << std::endl;
        return 1;
    }
}
