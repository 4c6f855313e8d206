#pragma once

#include "mesh/io/Mesh_IO.h"

#include <cstdint>
#include <string>

class BufferedFileWriter;

// Gmsh 2 mesh files. Writes the text variant ("2 0 8") or the binary variant
// ("2 1 8"), or, for gmsh itself, the same as format 2.2; reads both variants
// of its own files and the Gmsh 2 files gmsh writes (GmshReader).
//
// Layout of the module's own files, which stored files rely on: physical-name
// lines hold the entity id and name only (no dimension, no quotes); both
// element tags are the entity id; element lines end with a space; nothing
// follows "$EndElements". Coordinates are written in the shortest form that
// reads back as the same double.
class Gmsh_IO : public Mesh_IO
{
public:
    // Flag bits.
    // Write the binary variant instead of the text variant.
    static constexpr std::uint8_t BinaryFlag = 1;
    // Text variant: write coordinates unscaled (factor 1, not the mesh scale).
    static constexpr std::uint8_t UnscaledFlag = 2;
    // Write a file gmsh reads with every name: format 2.2 ("2.2 0 8", binary
    // "2.2 1 8") with physical-name lines `dim tag "name"`, dim being the
    // dimension of the entity's kind (edge 1, face 2, solid 3), or for an
    // entity of no kind (read from a file) of its elements, or of its shape
    // when it has none.
    // Gmsh ignores bare names. A double quote inside a name becomes a single
    // one, since gmsh ends a name at its next quote.
    static constexpr std::uint8_t QuotedNamesFlag = 4;

    // Fills a mesh from a Gmsh 2 file (text or binary), as GmshReader
    // describes. Throws "Mesh file cannot be opened: <path>", and for a
    // malformed or unsupported file tavin_exception
    // "Gmsh file <path>, line <n>: <reason>" (what was read stays in mesh).
    void read(const std::string& path, Mesh* mesh) override;
    // Writes the text or (flag 1) binary variant beside path and renames it
    // into place when complete, so a failure leaves a previous file whole.
    // Throws "Mesh file cannot be opened: <path> (<reason>)" when the file
    // cannot be created and "Mesh file cannot be written: <path>" when
    // writing fails.
    void write(const std::string& path, Mesh* mesh) override;

private:
    void writeText(BufferedFileWriter& out, Mesh* mesh) const;
    void writeBinary(BufferedFileWriter& out, Mesh* mesh) const;
    // countEnd follows the count: "\n" (text) or " \n" (binary).
    void writePhysicalNames(BufferedFileWriter& out, Mesh* mesh, const char* countEnd) const;
};
