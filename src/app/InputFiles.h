#pragma once

#include <string>
#include <vector>

// What an input file is, told by its extension in any case.
enum class InputKind
{
    Step,        // .step, .stp
    Iges,        // .iges, .igs
    Brep,        // .brep, .brp
    Description, // .json: a geometry description
    GmshMesh,    // .msh: a Gmsh 2 mesh
};

// The kind of the file. Throws CommandError (status 1) for any other
// extension, naming the file and the extensions understood.
InputKind inputKindOf(const std::string& path);

bool isCad(InputKind kind);

// Throws CommandError (status 1) naming the path when it does not exist, is a
// folder or cannot be opened for reading.
void checkReadable(const std::string& path);

// The kinds of the inputs, each checked as above. Several inputs must all be
// CAD files: a description or a mesh stands alone (CommandError, status 2).
std::vector<InputKind> checkInputs(const std::vector<std::string>& paths);
