#pragma once

#include <filesystem>
#include <string>

// Runs the built tavin-mesh in a folder, as a user would: its arguments
// through the shell, TEMP pointing at folder/temp (so that its logs stay in
// the folder), standard output and standard error kept apart.
struct ProgramRun
{
    int status = -1;
    std::string out;
    std::string err;
};

ProgramRun runTavinMesh(const std::filesystem::path& folder, const std::string& arguments);

// Runs a shell command in a folder; what it printed on both streams.
std::string runIn(const std::filesystem::path& folder, const std::string& command);

// The lines of a text.
int lineCount(const std::string& text);
