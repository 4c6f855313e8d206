#include "mesh/io/Gmsh_IO.h"

#include "mesh/io/BufferedFileWriter.h"
#include "mesh/io/GmshLineReader.h"
#include "mesh/io/GmshReader.h"
#include "mesh/io/StagedOutput.h"
#include "mesh/model/Mesh.h"
#include "tavin_exception.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

const char* const openFailure = "Mesh file cannot be opened";
const char* const writeFailure = "Mesh file cannot be written";

// The dimension gmsh files give a physical name (gmsh pairs names and
// elements by dimension and tag): that of the entity's kind (edge, face,
// solid); for an entity of no kind (one read from a file) that of its
// elements, or of its shape when it has none.
int physicalDimension(const MeshEntity& entity)
{
    if (entity.getType() != TopoEntity::UNDEFINED)
        return static_cast<int>(entity.getType());
    int dimension = -1;
    for (const auto& element : entity.getElements())
        dimension = std::max(dimension, element->getDimension());
    return dimension >= 0 ? dimension : entity.getDimension();
}

// gmsh takes a quoted name up to its next quote.
std::string quoted(const std::string& name)
{
    std::string text = name;
    std::replace(text.begin(), text.end(), '"', '\'');
    return "\"" + text + "\"";
}

} // namespace

// ---------------------------------------------------------------- writing

void Gmsh_IO::write(const std::string& path, Mesh* mesh)
{
    StagedOutput output(path, StagedOutput::Kind::File, openFailure);
    BufferedFileWriter out(output.path(), std::string(openFailure) + ": " + path);
    if (flags & BinaryFlag)
        writeBinary(out, mesh);
    else
        writeText(out, mesh);
    out.close(std::string(writeFailure) + ": " + path);
    output.commit();
}

void Gmsh_IO::writePhysicalNames(BufferedFileWriter& out, Mesh* mesh, const char* countEnd) const
{
    const bool forGmsh = flags & QuotedNamesFlag;
    out << "$PhysicalNames\n" << mesh->getEntityCount() << countEnd;
    for (const auto& entity : mesh->entityList()) {
        if (forGmsh)
            out << physicalDimension(*entity) << ' ' << entity->getId() << ' ' << quoted(entity->getName()) << '\n';
        else
            out << entity->getId() << ' ' << entity->getName() << '\n';
    }
    out << "$EndPhysicalNames\n";
}

void Gmsh_IO::writeText(BufferedFileWriter& out, Mesh* mesh) const
{
    double scale = (flags & UnscaledFlag) ? 1.0 : mesh->getScale();

    out << "$MeshFormat\n" << ((flags & QuotedNamesFlag) ? "2.2" : "2") << " 0 8\n$EndMeshFormat\n";
    writePhysicalNames(out, mesh, "\n");

    out << "$Nodes\n" << mesh->getNodeCount() << '\n';
    for (const auto& node : mesh->nodeList())
        out << node->getId() << ' ' << node->getX() * scale << ' ' << node->getY() * scale << ' '
            << node->getZ() * scale << '\n';
    out << "$EndNodes\n";

    out << "$Elements\n" << mesh->getElementCount() << '\n';
    for (const auto& element : mesh->elementList()) {
        int entityId = entityIdOf(*element);
        out << element->getId() << ' ' << static_cast<int>(element->getType()) << " 2 " << entityId << ' '
            << entityId << ' ';
        for (const auto& node : element->getNodes())
            out << node->getId() << ' ';
        out << '\n';
    }
    out << "$EndElements";
}

void Gmsh_IO::writeBinary(BufferedFileWriter& out, Mesh* mesh) const
{
    double scale = mesh->getScale();

    out << "$MeshFormat\n" << ((flags & QuotedNamesFlag) ? "2.2" : "2") << " 1 8\n";
    out.writeInt32(1); // lets a reader detect the byte order
    out << "\n$EndMeshFormat\n";
    writePhysicalNames(out, mesh, " \n");

    out << "$Nodes\n" << mesh->getNodeCount() << " \n";
    for (const auto& node : mesh->nodeList()) {
        out.writeInt32(node->getId());
        out.writeDouble(node->getX() * scale);
        out.writeDouble(node->getY() * scale);
        out.writeDouble(node->getZ() * scale);
    }
    out << "$EndNodes\n";

    // Binary element blocks share one header per type: group by type in
    // ascending order, keeping element order within a type. Counting first
    // and then walking the list once per type needs no copy of the elements.
    const auto& elements = mesh->elementList();
    std::map<int, int> countByType;
    for (const auto& element : elements)
        ++countByType[element->getType()];
    out << "$Elements\n" << mesh->getElementCount() << " \n";
    for (const auto& [type, count] : countByType) {
        out.writeInt32(type);
        out.writeInt32(count);
        out.writeInt32(2);
        for (const auto& element : elements) {
            if (element->getType() != type)
                continue;
            int entityId = entityIdOf(*element);
            out.writeInt32(element->getId());
            out.writeInt32(entityId);
            out.writeInt32(entityId);
            for (const auto& node : element->getNodes())
                out.writeInt32(node->getId());
        }
    }
    out << "$EndElements\n";
}

// ---------------------------------------------------------------- reading

void Gmsh_IO::read(const std::string& path, Mesh* mesh)
{
    std::error_code error;
    const std::string failure = std::string(openFailure) + ": " + path;
    if (!std::filesystem::is_regular_file(path, error))
        throw tavin_exception(failure);
    std::uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        throw tavin_exception(failure);
    GmshLineReader in(file, path, size);
    GmshReader(in, *mesh).read();
}
