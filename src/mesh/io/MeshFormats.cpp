// The format table: Mesh::importMesh and Mesh::exportMesh pick the reader or
// writer by format name. They live with the formats so that the mesh model
// itself depends on no file format.
#include "mesh/model/Mesh.h"

#include "mesh/io/ElmerMesh_IO.h"
#include "mesh/io/Gmsh_IO.h"
#include "mesh/io/OFMesh_IO.h"
#include "tavin_exception.h"

namespace {

std::unique_ptr<Mesh_IO> readerFor(const std::string& format)
{
    if (format == "GMSH" || format == "OF")
        return std::make_unique<Gmsh_IO>();
    throw tavin_exception("Mesh format " + format + " not supported");
}

std::unique_ptr<Mesh_IO> writerFor(const std::string& format)
{
    if (format == "GMSH")
        return std::make_unique<Gmsh_IO>();
    if (format == "OF")
        return std::make_unique<OFMesh_IO>();
    if (format == "ELMER")
        return std::make_unique<ElmerMesh_IO>();
    throw tavin_exception("Mesh format " + format + " not supported");
}

} // namespace

void Mesh::importMesh(const std::string& path, const std::string& format, std::uint8_t flags)
{
    auto reader = readerFor(format);
    reader->setFlags(flags);
    reader->read(path, this);
}

void Mesh::exportMesh(const std::string& path, const std::string& format, std::uint8_t flags)
{
    auto writer = writerFor(format);
    // Every solid: its volume elements are the cells (and one cell zone) of
    // formats that distinguish volumes.
    std::vector<std::string> names;
    for (const auto& entity : entities) {
        if (entity->getType() == TopoEntity::SOLID)
            names.push_back(entity->getName());
    }
    writer->setNames(names);
    writer->setFlags(flags);
    writer->write(path, this);
}
