#pragma once

#include <TopoDS_Shape.hxx>
#include <nlohmann/json.hpp>

#include <string>

// VTK preview files through which a front end shows shapes: legacy ASCII
// polydata holding the triangles of the shape's faces and a polyline per edge.

// Tessellates a private copy of the shape (the argument's own data is never
// written, so shapes sharing sub-shapes can be previewed from several threads
// at once) and writes the result to path. The cell data carry "SUBSHAPE_IDS"
// (index of the face or edge a cell comes from) and "MESH_TYPES" (7 shaded
// face, 3 free edge, 4 boundary edge, 5 shared edge). Returns false and writes
// nothing for a null shape or one without anything to show (a vertex, a shape
// the mesher cannot tessellate). A file that cannot be written raises
// tavin_exception "Could not write VTK preview <path>" and leaves no file.
bool writeVtkPreview(const TopoDS_Shape& shape, const std::string& path);

// Writes a preview of every face met by an explorer over the shape (repeats
// included), numbered from 0, as folder + "/Face_<n>.vtk", and of the whole
// shape as folder + "/Volume_<index + 1>.vtk", one thread per file, and
// returns {"id": index, "name": "Volume_<index + 1>", "previewPath": volume
// path, "boundaries": [{"id": n, "name": "Face_<n>", "previewPath": face
// path}, ...]}. The folder must exist: once every thread has finished, the
// first file that could not be written raises "Could not write VTK preview
// <path>" (any other error of a thread is raised as it is).
nlohmann::json writeVolumePreviews(const TopoDS_Shape& shape, const std::string& folder, int index);
