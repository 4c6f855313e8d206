#include "Scenarios.h"
#include "TestRunner.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

int main()
{
    std::vector<Scenario> scenarios;
    try {
        // Unset, the program runs its run list; set, the scenarios it names.
        scenarios = scenariosToRun(std::getenv("TAVIN_SCENARIOS"));
    } catch (const std::invalid_argument& error) {
        std::cerr << "TAVIN_SCENARIOS: " << error.what() << std::endl;
        return 1;
    }
    return runTestProgram(testRoot(), scenarios);
}
