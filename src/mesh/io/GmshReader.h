#pragma once

#include "mesh/io/GmshEntityTable.h"
#include "mesh/io/GmshNodeNumbering.h"

#include <array>
#include <cstdint>
#include <string>

class GmshLineReader;
class Mesh;

// Reads one Gmsh 2 mesh file (format 2, 2.1 or 2.2, text or binary) into a
// mesh: this module's own files and what gmsh writes.
//
// - $MeshFormat: versions other than 2.x are refused by name ("format version
//   4.1 is not supported"); binary files are read in either byte order.
// - $PhysicalNames: from version 2.1 on each line is `dim tag "name"` (the
//   quotes are stripped, blanks inside kept); the version 2 form this module
//   writes by default is `tag name`, the name being the rest of the line.
// - $Nodes: coordinates as doubles (non-finite values are refused); node ids
//   may have gaps or any order, the mesh numbers its nodes 1..n in file order.
// - $Elements: every kind the mesh model knows (Gmsh types 1-9 and 11); point
//   elements (type 15) have no kind in the model and are left out; any other
//   type is refused. Entities as GmshEntityTable describes.
// - Other sections ($Comments, $Periodic, $NodeData, ...) are skipped.
//
// Failures raise tavin_exception "Gmsh file <path>, line <n>: <reason>"; what
// was read before stays in the mesh.
class GmshReader
{
public:
    GmshReader(GmshLineReader& in, Mesh& mesh);
    void read();

private:
    void readFormat();
    void readPhysicalNames();
    void readNodes();
    void readElements();
    void readTextElements(int count);
    void readBinaryElements(int count);
    // Adds one element of a known type, its node ids as the file gives them.
    void addElement(int id, int type, int physical, int elementary, const std::int32_t* fileNodeIds);
    void skipSection(const std::string& opening);
    // Node count of a type this reader takes; 0 for the others.
    int nodeCountOf(int type) const;

    GmshLineReader& in;
    Mesh& mesh;
    GmshEntityTable entities;
    GmshNodeNumbering nodeNumbers;
    bool binary = false;
    // From format 2.1 on, physical names carry a dimension and quotes.
    bool namesWithDimension = false;
    long skippedPoints = 0;
    std::array<int, 16> counts;
};
