#include "Scenarios.h"
#include "TestRunner.h"

#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP

int main()
{
    return runTestProgram(testRoot(), runList());
}
