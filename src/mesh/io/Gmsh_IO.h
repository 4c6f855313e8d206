#pragma once

#include "mesh/io/Mesh_IO.h"

#include <cstdint>
#include <string>

class GmshLineReader;

// Gmsh 2 mesh files. Writes the text variant ("2 0 8") or the binary variant
// ("2 1 8"); reads text files of the layout it writes and Gmsh 2 text files
// with the usual physical-name and tag conventions.
//
// Layout choices that reader and writer share: physical-name lines hold the
// entity id and name only (no dimension, no quotes); both element tags are
// the entity id; element lines end with a space; nothing follows
// "$EndElements".
class Gmsh_IO : public Mesh_IO
{
public:
    // Flag bits.
    // Write the binary variant instead of the text variant.
    static constexpr std::uint8_t BinaryFlag = 1;
    // Text variant: write coordinates unscaled (factor 1, not the mesh scale).
    static constexpr std::uint8_t UnscaledFlag = 2;
    // Put physical names in double quotes. Gmsh itself only takes names that
    // are quoted and ignores bare ones, so files meant for Gmsh need this;
    // the module's own reader keeps quotes as part of the name.
    static constexpr std::uint8_t QuotedNamesFlag = 4;

    // Fills an (empty) mesh from a text file: one entity mesh per physical
    // name, nodes (single-precision coordinates), elements linked to the
    // entity mesh named by their first tag. Throws "Mesh file cannot be
    // opened", and for a malformed file tavin_exception
    // "Gmsh file <path>, line <n>: <reason>" (what was read stays in mesh).
    void read(const std::string& path, Mesh* mesh) override;
    // Writes the text or (flag 1) binary variant. Throws "Mesh file cannot be
    // opened" when the file cannot be created and "Mesh file cannot be
    // written" when writing fails.
    void write(const std::string& path, Mesh* mesh) override;

private:
    void writeText(const std::string& path, Mesh* mesh) const;
    void writeBinary(const std::string& path, Mesh* mesh) const;
    std::string physicalName(const std::string& name) const;

    void readFormat(GmshLineReader& in, Mesh* mesh) const;
    void readNodes(GmshLineReader& in, Mesh* mesh) const;
    void readPhysicalEntities(GmshLineReader& in, Mesh* mesh) const;
    void readElements(GmshLineReader& in, Mesh* mesh) const;
};
