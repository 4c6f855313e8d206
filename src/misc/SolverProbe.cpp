/*
 * Runs "getdp -version" through a shell pipe, keeps only lines containing "Core", and prints them
 * on one line.
 */
#include "SolverProbe.h"

#include "tavin_exception.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct PipeCloser
{
    void operator()(FILE* pipe) const { pclose(pipe); }
};

std::string readAll(FILE* pipe)
{
    std::string text;
    char buffer[128];
    // fgets reads at most 127 characters per call, so a longer line arrives in pieces that are
    // joined again here.
    while (std::fgets(buffer, sizeof(buffer), pipe))
        text += buffer;
    // The loop also stops on a read error; only a stop at end of file counts as success.
    if (!std::feof(pipe))
        throw tavin_exception("Error: Failed to Read GetDP pipe to the end.\n");
    return text;
}

} // namespace

void printGetDpCpuInfo()
{
    // Set before popen so the child process inherits the variable.
    if (setenv("OPENBLAS_VERBOSE", "2", 1) != 0)
        throw tavin_exception("SetEnvironmentVariable failed (" + std::to_string(errno) + ")\n");
    std::cout << "Opening pipe" << std::endl;
    std::unique_ptr<FILE, PipeCloser> pipe(popen("getdp -version 2>&1 | grep Core", "r"));
    if (!pipe)
        throw tavin_exception("Error: Failed to Open GetDP pipe.\n");
    std::string text = readAll(pipe.get());
    // Closes the pipe and waits for the child before printing.
    pipe.reset();
    // "Core: X\n" becomes "Core: X ", which prints as "[ Core: X ]".
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.empty())
        text = "<no-info>";
    std::cout << "GetDP CPU info : [ " << text << "]" << std::endl;
}
