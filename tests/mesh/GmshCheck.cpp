/*
 * Runs gmsh -check on a mesh file and reads its merged stdout and stderr line by line. Info lines
 * give the node and element counts, and each Warning or Error line adds a complaint; only the
 * first five are kept as text.
 */
#include "GmshCheck.h"

#include <cstdio>
#include <memory>
#include <regex>

GmshCheckReport runGmshCheck(const std::string& path)
{
    GmshCheckReport report;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("gmsh -check '" + path + "' 2>&1").c_str(), "r"), pclose);
    if (!pipe) {
        report.complaintCount = 1;
        report.firstComplaints = "gmsh could not be started";
        return report;
    }
    // regex_match needs the whole line, so the trailing \s* takes the newline that fgets keeps.
    static const std::regex count(R"(Info\s*:\s*(\d+) (nodes|elements)\s*)");
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe.get())) {
        const std::string line(buffer);
        std::smatch match;
        if (std::regex_match(line, match, count))
            (match[2] == "nodes" ? report.nodes : report.elements) = std::stol(match[1]);
        else if (line.find("Warning") != std::string::npos || line.find("Error") != std::string::npos)
            if (++report.complaintCount <= 5)
                report.firstComplaints += line;
    }
    return report;
}
