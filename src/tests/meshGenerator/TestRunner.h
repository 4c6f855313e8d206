#pragma once

#include <functional>
#include <string>
#include <vector>

// One entry of the run list: the lap label and the scenario it times.
struct Scenario
{
    std::string label;
    std::function<bool()> run;
};

// The test program's course: recreates the scratch folder
// (<testRoot>/meshGenerator/tests/current) from the assets
// (<testRoot>/meshGenerator/tests/assets), runs every scenario under one lap
// of a Timer and returns the exit status: 0 when all returned true, 1 when one
// returned false, set-up failed or an exception ended the run.
int runTestProgram(const std::string& testRoot, const std::vector<Scenario>& runList);

// Scratch and asset folders below a test root.
std::string scratchFolder(const std::string& testRoot);
std::string assetFolder(const std::string& testRoot);
