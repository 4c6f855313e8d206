#pragma once

#include <filesystem>
#include <string>

class Mesh;

// The bashrc that sets OpenFOAM's environment (the Debian package keeps it
// below /usr/share/openfoam; other installations below /usr/lib/openfoam);
// empty when OpenFOAM is not installed.
std::string openFoamBashrc();

// Writes the system folder that checkMesh needs into the case (controlDict,
// empty fvSchemes and fvSolution) and returns what checkMesh -case printed;
// empty when OpenFOAM is not installed.
std::string runCheckMesh(const std::filesystem::path& caseFolder);

// What checkMesh prints about the mesh exported with the format "OF" into a
// fresh case; a message saying so when OpenFOAM is not installed.
std::string checkMeshReport(Mesh& mesh);
