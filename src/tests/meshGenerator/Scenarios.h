#pragma once

#include "TestRunner.h"

#include <string>
#include <vector>

// The test root compiled into the program: the absolute path of src/tests.
std::string testRoot();

// The scenarios the test program runs, in their order.
std::vector<Scenario> runList();

// The scenarios named in selection - names separated by commas, blanks around
// them ignored - in that order, each run in folder. A name is one of the run
// list's scenarios, one of the scenarios outside it, or "runList" for the
// whole run list in its order. The scenarios outside the run list judge
// nothing (they always return false), so their entries count as passed once
// they have run: the run list's results and exceptions decide the exit
// status. Throws std::invalid_argument naming an unknown name, and for a
// selection without names.
std::vector<Scenario> selectScenarios(const std::string& selection, const std::string& folder);

// What the test program runs: the run list when selection (the value of
// TAVIN_SCENARIOS) is null or blank, else selectScenarios in the scratch
// folder below the test root.
std::vector<Scenario> scenariosToRun(const char* selection);
