#pragma once

#include <string>

// Runs a shell command and returns what it printed on both streams (empty
// when it cannot be started).
std::string runCommand(const std::string& command);

// The count gmsh reports in its "Info    : <n> <what>" line of the log
// (what: "nodes" or "elements"); -1 without one.
long gmshReported(const std::string& log, const std::string& what);

// What "gmsh -check" makes of a mesh file: the counts it read and every
// warning or error line it printed (a negative volume among them).
struct GmshCheckReport
{
    long nodes = -1;
    long elements = -1;
    int complaintCount = 0;
    std::string firstComplaints; // the first few, to show in a failure
};

// Runs gmsh on the file; a gmsh that cannot be started is one complaint.
GmshCheckReport runGmshCheck(const std::string& path);
