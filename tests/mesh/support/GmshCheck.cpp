#include "GmshCheck.h"

#include "common/TestSupport.h"
#include "mesh/model/Mesh.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The bashrc that sets OpenFOAM's environment (the Debian package keeps it
// below /usr/share/openfoam; other installations below /usr/lib/openfoam).
std::string openFoamBashrc()
{
    for (const char* candidate : {"/usr/share/openfoam/etc/bashrc", "/usr/lib/openfoam/etc/bashrc"}) {
        if (fs::exists(candidate))
            return candidate;
    }
    if (fs::exists("/usr/lib/openfoam")) {
        for (const auto& entry : fs::directory_iterator("/usr/lib/openfoam")) {
            if (fs::exists(entry.path() / "etc" / "bashrc"))
                return (entry.path() / "etc" / "bashrc").string();
        }
    }
    return {};
}

void writeDictionary(const fs::path& file, const std::string& object, const std::string& body)
{
    std::ofstream(file) << "FoamFile\n{\n    version 2.0;\n    format ascii;\n    class dictionary;\n    object "
                        << object << ";\n}\n"
                        << body;
}

} // namespace

std::string runCommand(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

long gmshReported(const std::string& log, const std::string& what)
{
    std::smatch match;
    if (!std::regex_search(log, match, std::regex("Info +: ([0-9]+) " + what + "\n")))
        return -1;
    return std::stol(match[1]);
}

GmshCheckReport runGmshCheck(const std::string& path)
{
    GmshCheckReport report;
    const std::string log = runCommand("gmsh -check '" + path + "'");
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

std::string checkMeshReport(Mesh& mesh)
{
    std::string bashrc = openFoamBashrc();
    if (bashrc.empty())
        return "OpenFOAM is not installed (scripts/setup installs it)";
    TemporaryFolder folder;
    fs::path caseFolder = folder.path() / "case";
    fs::create_directories(caseFolder / "system");
    writeDictionary(caseFolder / "system" / "controlDict", "controlDict",
                    "application checkMesh;\nstartFrom startTime;\nstartTime 0;\nstopAt endTime;\nendTime 1;\n"
                    "deltaT 1;\nwriteControl timeStep;\nwriteInterval 1;\n");
    writeDictionary(caseFolder / "system" / "fvSchemes", "fvSchemes",
                    "ddtSchemes {}\ngradSchemes {}\ndivSchemes {}\nlaplacianSchemes {}\n"
                    "interpolationSchemes {}\nsnGradSchemes {}\n");
    writeDictionary(caseFolder / "system" / "fvSolution", "fvSolution", "");
    mesh.exportMesh((caseFolder / "constant").string(), "OF", 0);
    return runCommand("bash -c 'source \"" + bashrc + "\" >/dev/null 2>&1; checkMesh -case \"" +
                      caseFolder.string() + "\"'");
}
