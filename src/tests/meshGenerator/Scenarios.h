#pragma once

#include "TestRunner.h"

#include <string>
#include <vector>

// The test root compiled into the program: the absolute path of src/tests.
std::string testRoot();

// The scenarios the test program runs, in their order.
std::vector<Scenario> runList();
