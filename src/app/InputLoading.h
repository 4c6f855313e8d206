#pragma once

#include "app/InputFiles.h"

#include <TopoDS_Shape.hxx>

#include <memory>
#include <string>
#include <vector>

class GeometryData;
class Mesh;

// Reading the inputs of the command. Every failure is a CommandError (status
// 1) whose message names the file.

// One shape of the CAD files (kinds as checkInputs gave them). The distinct
// solids of every file (or, when no file holds a solid, the faces, also
// those of a surface model's shell; else the edges) are collected; one of
// them is returned as it is, several are made ready for a conforming mesh
// (prepareForMeshing: touching parts glued so that they share their faces,
// faces sewn along their common edges). Lower-dimensional leftovers (a loose
// face beside solids) are left out.
TopoDS_Shape readCadInputs(const std::vector<std::string>& paths, const std::vector<InputKind>& kinds);

// The shape of one CAD file; throws when nothing (no edge, face or solid)
// could be read from it.
TopoDS_Shape readCadInput(const std::string& path, InputKind kind);

// A prepared geometry description read from a JSON file; its folder (made
// absolute) is the working folder, where its entities' files are found.
std::shared_ptr<GeometryData> readDescription(const std::string& path);

// A mesh read from a Gmsh 2 file.
std::shared_ptr<Mesh> readGmshMesh(const std::string& path);
