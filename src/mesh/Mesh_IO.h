#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mesh;

// Interface of every mesh reader and writer. Mesh::importMesh and
// Mesh::exportMesh create one per call, set flags and names, call it once
// and drop it.
class Mesh_IO
{
public:
    virtual ~Mesh_IO() = default;

    // Option bits; their meaning belongs to each format.
    void setFlags(std::uint8_t value) { flags = value; }
    std::uint8_t getFlags() const { return flags; }
    // Names of the volume entities chosen by the exporter (used by OpenFOAM).
    void setNames(const std::vector<std::string>& list) { names = list; }
    const std::vector<std::string>& getNames() const { return names; }

    // Fills mesh from the file at path.
    virtual void read(const std::string& path, Mesh* mesh) = 0;
    // Writes mesh to path (a file or a folder, by format).
    virtual void write(const std::string& path, Mesh* mesh) = 0;

protected:
    std::uint8_t flags = 0;
    std::vector<std::string> names;
};
