#include "Scenarios.h"

std::string testRoot()
{
    return TAVIN_TEST_ROOT;
}

std::vector<Scenario> runList()
{
    // The meshing scenarios join this list as the mesher grows.
    return {};
}
