#pragma once

#include "app/MeshOptions.h"

#include <string>

class Mesh;

// Where and how the mesh is written.
struct OutputTarget
{
    OutputFormat format = OutputFormat::Gmsh;
    // The file (Gmsh) or folder (Elmer, OpenFOAM case) the user named.
    std::string path;
};

// The format from --format, else from the output's name: ".msh" (any case)
// is Gmsh text; any other name needs --format (CommandError, status 2).
OutputTarget resolveOutput(const MeshOptions& options);

// What the command reports as written: the file, the meshElmer folder or the
// polyMesh folder.
std::string writtenPath(const OutputTarget& target);

// Writes the mesh. Gmsh files carry every entity name quoted, as Gmsh keeps
// them; Elmer goes into target/meshElmer, OpenFOAM into
// target/constant/polyMesh. Folders this call creates are removed again when
// writing fails, so that a failure leaves nothing behind at the target (the
// writers themselves write beside their files and rename into place).
// Throws CommandError (status 1) naming the target.
void writeMesh(Mesh& mesh, const OutputTarget& target);
