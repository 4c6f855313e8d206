#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Element;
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
    // Names of the volume entities chosen by the exporter (used by OpenFOAM).
    void setNames(const std::vector<std::string>& list) { names = list; }

    // Fills mesh from the file at path.
    virtual void read(const std::string& path, Mesh* mesh) = 0;
    // Writes mesh to path (a file or a folder, by format).
    virtual void write(const std::string& path, Mesh* mesh) = 0;

protected:
    // The id of the element's entity mesh, which every written element
    // needs; throws tavin_exception "Element <id> has no entity mesh".
    static int entityIdOf(const Element& element);

    std::uint8_t flags = 0;
    std::vector<std::string> names;
};
