#pragma once

#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

// Reading and writing CAD files: STEP and IGES in, BREP in and out, STEP out.

// Reads a STEP (".STP", ".STEP") or IGES (".IGS", ".IGES") file, chosen by the
// extension in any case. Anything else raises "File format <EXTENSION> is not
// supported. Please choose other CAD file!" with the extension upper-cased
// (empty when the name has none).
TopoDS_Shape readCadFile(const std::string& path);

// The shape of all transferred roots, with non-manifold topology kept, or an
// empty shape when nothing could be read or transferred. Sets OCCT's process-wide
// "read.step.nonmanifold" to 1; STEP reads are serialised. A file that cannot
// be read writes "Could not read STEP file <path>" to standard error.
// Reading and transfer run in a child process (IsolatedShapeRead.h): a file
// whose loading recorded a failure (a dangling reference, garbage between
// records) raises "STEP file <name> is malformed: entity <n>: <OCCT's
// message>" before any transfer, and a crash or hang of OCCT on a file it
// accepted raises "Could not read CAD file <path>: the reader crashed (...)"
// or "... did not finish within 600 s"; the calling process lives on.
TopoDS_Shape readStepFile(const std::string& path);

// The shape of all transferred roots of an IGES file that holds B-Rep entities
// (types 186, 502, 504, 508, 510, 514). A file without them raises "IGES file
// <name> is not of B-Rep format. ..."; read statuses other than done raise
// their own messages naming the file, and so does a file cut off before its
// terminate section ("IGES file (<name>) is truncated: ..."). Runs in a
// child process like readStepFile, with the same errors for a crash or hang.
TopoDS_Shape readIgesFile(const std::string& path);

// The shape of a BREP file, read in a child process like readStepFile: OCCT's
// BREP reader loops without end on some garbled files. A file that cannot be
// parsed raises "Could not read BREP file <path>" (with OCCT's exception
// text added when it raised one); a reader that crashes, or has not finished
// after 10 s plus 1 s per megabyte of file, raises "Could not read CAD file
// <path>: ...". Entity files of a geometry description are outside input
// and should be read through here.
TopoDS_Shape readBrepShape(const std::string& path);

// Appends the shape of a BREP file (readBrepShape) to the list unless it is
// empty. A missing file leaves the list unchanged.
void readBrepFile(TopTools_ListOfShape& shapes, const std::string& path);

// Writes the shape as STEP (model as-is, compound graph). Returns whether the
// file was written; callers that only dump for diagnosis may ignore it.
bool writeStepFile(const TopoDS_Shape& shape, const std::string& path);

// Writes the shape as BREP format version 1 with triangles and normals.
// Returns whether the file was written.
bool writeBrepFile(const TopoDS_Shape& shape, const std::string& path);
