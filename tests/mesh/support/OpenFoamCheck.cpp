/*
 * Runs OpenFOAM's checkMesh on meshes from the tests when OpenFOAM is installed. checkMeshReport
 * exports the mesh in the "OF" format into the constant folder of a case inside a temporary
 * folder. runCheckMesh then writes the minimal system dictionaries beside it and runs checkMesh in
 * a bash shell that first sources the located bashrc. When no bashrc is found, both give a message
 * or empty text instead of failing.
 */
#include "OpenFoamCheck.h"

#include "GmshCheck.h"
#include "common/TestSupport.h"
#include "mesh/model/Mesh.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

void writeDictionary(const fs::path& file, const std::string& object, const std::string& body)
{
    // Each dictionary starts with the FoamFile header, naming the object, ahead of its body.
    std::ofstream(file) << "FoamFile\n{\n    version 2.0;\n    format ascii;\n    class dictionary;\n    object "
                        << object << ";\n}\n"
                        << body;
}

} // namespace

std::string openFoamBashrc()
{
    for (const char* candidate : {"/usr/share/openfoam/etc/bashrc", "/usr/lib/openfoam/etc/bashrc"}) {
        if (fs::exists(candidate))
            return candidate;
    }
    // Otherwise takes the first folder below this location that has etc/bashrc; directory
    // iteration order decides when there are several.
    if (fs::exists("/usr/lib/openfoam")) {
        for (const auto& entry : fs::directory_iterator("/usr/lib/openfoam")) {
            if (fs::exists(entry.path() / "etc" / "bashrc"))
                return (entry.path() / "etc" / "bashrc").string();
        }
    }
    return {};
}

std::string runCheckMesh(const fs::path& caseFolder)
{
    const std::string bashrc = openFoamBashrc();
    if (bashrc.empty())
        return {};
    fs::create_directories(caseFolder / "system");
    writeDictionary(caseFolder / "system" / "controlDict", "controlDict",
                    "application checkMesh;\nstartFrom startTime;\nstartTime 0;\nstopAt endTime;\nendTime 1;\n"
                    "deltaT 1;\nwriteControl timeStep;\nwriteInterval 1;\n");
    writeDictionary(caseFolder / "system" / "fvSchemes", "fvSchemes",
                    "ddtSchemes {}\ngradSchemes {}\ndivSchemes {}\nlaplacianSchemes {}\n"
                    "interpolationSchemes {}\nsnGradSchemes {}\n");
    writeDictionary(caseFolder / "system" / "fvSolution", "fvSolution", "");
    // The bashrc's own output is discarded, so the returned text is what checkMesh prints.
    return runCommand("bash -c 'source \"" + bashrc + "\" >/dev/null 2>&1; checkMesh -case \"" + caseFolder.string()
                      + "\"'");
}

std::string checkMeshReport(Mesh& mesh)
{
    if (openFoamBashrc().empty())
        return "OpenFOAM is not installed (scripts/setup installs it)";
    TemporaryFolder folder;
    fs::create_directories(folder.path() / "case");
    mesh.exportMesh((folder.path() / "case" / "constant").string(), "OF", 0);
    return runCheckMesh(folder.path() / "case");
}
