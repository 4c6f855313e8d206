/*
 * Runs "gmsh -check" on a mesh file through a shell pipe and reduces its combined output to a
 * report. The report holds the node and element counts taken from gmsh's Info lines and the
 * warning and error lines it printed.
 */
#include "GmshCheck.h"

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

// Appending " 2>&1" sends gmsh's error stream into the same pipe, so warnings printed there are
// captured too; the pclose deleter closes the pipe on every return path.
std::string runCommand(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    // fgets reads at most 4095 characters per call, so a longer line arrives in several pieces,
    // which are still appended in order.
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

long gmshReported(const std::string& log, const std::string& what)
{
    std::smatch match;
    // The count must stand directly before the word and a newline; only the first matching line is
    // used.
    if (!std::regex_search(log, match, std::regex("Info +: ([0-9]+) " + what + "\n")))
        return -1;
    return std::stol(match[1]);
}

GmshCheckReport runGmshCheck(const std::string& path)
{
    GmshCheckReport report;
    const std::string log = runCommand("gmsh -check '" + path + "'");
    // An empty log is read as gmsh not having started; the counts then stay -1.
    if (log.empty()) {
        report.complaintCount = 1;
        report.firstComplaints = "gmsh could not be started";
        return report;
    }
    report.nodes = gmshReported(log, "nodes");
    report.elements = gmshReported(log, "elements");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Warning") != std::string::npos || line.find("Error") != std::string::npos)
            if (++report.complaintCount <= 5)
                report.firstComplaints += line + "\n";
    return report;
}
