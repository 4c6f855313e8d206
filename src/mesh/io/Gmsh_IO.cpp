#include "mesh/io/Gmsh_IO.h"

#include "mesh/io/BufferedFileWriter.h"
#include "mesh/model/ElementFactory.h"
#include "mesh/io/GmshLineReader.h"
#include "mesh/model/Mesh.h"
#include "tavin_exception.h"

#include <easylogging++.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <unordered_map>

namespace {

const char* const openFailure = "Mesh file cannot be opened";
const char* const writeFailure = "Mesh file cannot be written";

// Smallest number of bytes one entry of a section takes in a file
// ("1 0 0 0\n"; "1 1 1 1 1 2\n", a line with one tag and two nodes, the
// fewest any kind has; "1 a\n"); bounds the counts.
constexpr std::size_t minimumNodeLine = 8;
constexpr std::size_t minimumElementLine = 12;
constexpr std::size_t minimumNameLine = 4;

int capacityFor(std::uint64_t present, int added)
{
    return static_cast<int>(std::min<std::uint64_t>(present + static_cast<std::uint64_t>(added),
                                                    std::numeric_limits<int>::max()));
}

} // namespace

// ---------------------------------------------------------------- writing

void Gmsh_IO::write(const std::string& path, Mesh* mesh)
{
    if (flags & BinaryFlag)
        writeBinary(path, mesh);
    else
        writeText(path, mesh);
}

std::string Gmsh_IO::physicalName(const std::string& name) const
{
    return (flags & QuotedNamesFlag) ? "\"" + name + "\"" : name;
}

void Gmsh_IO::writeText(const std::string& path, Mesh* mesh) const
{
    BufferedFileWriter out(path, openFailure);
    double scale = (flags & UnscaledFlag) ? 1.0 : mesh->getScale();

    out << "$MeshFormat\n2 0 8\n$EndMeshFormat\n";
    out << "$PhysicalNames\n" << mesh->getEntityCount() << '\n';
    for (const auto& entity : mesh->entityList())
        out << entity->getId() << ' ' << physicalName(entity->getName()) << '\n';
    out << "$EndPhysicalNames\n";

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
    out.close(writeFailure);
}

void Gmsh_IO::writeBinary(const std::string& path, Mesh* mesh) const
{
    BufferedFileWriter out(path, openFailure);
    double scale = mesh->getScale();

    out << "$MeshFormat\n2 1 8\n";
    out.writeInt32(1); // lets a reader detect the byte order
    out << "\n$EndMeshFormat\n";
    out << "$PhysicalNames\n" << mesh->getEntityCount() << " \n";
    for (const auto& entity : mesh->entityList())
        out << entity->getId() << ' ' << physicalName(entity->getName()) << '\n';
    out << "$EndPhysicalNames\n";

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
    out.close(writeFailure);
}

// ---------------------------------------------------------------- reading

void Gmsh_IO::read(const std::string& path, Mesh* mesh)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw tavin_exception(openFailure);
    std::uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        throw tavin_exception(openFailure);

    GmshLineReader in(file, path, size);
    while (in.nextLine()) {
        if (in.startsWith("$MeshFormat"))
            readFormat(in, mesh);
        else if (in.startsWith("$Nodes"))
            readNodes(in, mesh);
        else if (in.startsWith("$PhysicalNames"))
            readPhysicalEntities(in, mesh);
        else if (in.startsWith("$Elements"))
            readElements(in, mesh);
        // closing lines, other sections and blank lines are skipped
    }
}

void Gmsh_IO::readFormat(GmshLineReader& in, Mesh* mesh) const
{
    if (!in.nextLine())
        in.fail("file ends inside $MeshFormat");
    double version = in.readDouble("format version");
    int fileType = in.readInt("file type");
    if (fileType != 0) {
        std::cerr << "Gmsh file has binary format. Please provide Gmsh file in ASCII format";
        // Reading on would parse binary blocks as text: stop here.
        in.fail("binary Gmsh files cannot be read");
    }
    if (!std::isfinite(version) || version < 0 || version > 1e6)
        in.fail("implausible format version");
    mesh->setFormatVersion(static_cast<float>(std::trunc(version)));
}

void Gmsh_IO::readNodes(GmshLineReader& in, Mesh* mesh) const
{
    int count = in.readCountLine("node", minimumNodeLine);
    mesh->reserveNodes(capacityFor(mesh->getNodeCount(), count));
    for (int i = 0; i < count; ++i) {
        in.nextEntry("node", i, count);
        int id = in.readInt("node id");
        // Node i must sit at position i-1: elements find their nodes by id.
        auto expected = static_cast<long long>(mesh->getNodeCount()) + 1;
        if (id != expected)
            in.fail("node id " + std::to_string(id) + " where " + std::to_string(expected) +
                    " was expected (node ids must run 1..N in file order)");
        // Single precision, as the files carry only 6 significant digits.
        float x = in.readFloat("x coordinate");
        float y = in.readFloat("y coordinate");
        float z = in.readFloat("z coordinate");
        mesh->addNode(std::make_shared<Node>(id, x, y, z));
    }
    if (mesh->getNodeCount() == static_cast<std::uint64_t>(count))
        LOG(INFO) << "Nodes read successful!";
    else
        std::cerr << "Node read error!" << std::endl;
}

void Gmsh_IO::readPhysicalEntities(GmshLineReader& in, Mesh* mesh) const
{
    int count = in.readCountLine("physical name", minimumNameLine);
    // Only the integer part of the version is kept, so every version-2 file
    // is read in the form without dimension, which is the form written here.
    bool withDimension = mesh->getFormatVersion() >= 2.1f;
    for (int i = 0; i < count; ++i) {
        in.nextEntry("physical name", i, count);
        if (withDimension)
            in.readInt("physical dimension");
        int tag = in.readInt("physical tag");
        std::string name = in.readToken("physical name");
        mesh->addEntity(std::make_shared<MeshEntity>(name, tag));
    }
    if (mesh->getEntityCount() == static_cast<std::uint64_t>(count))
        LOG(INFO) << "Entities read successful!";
    else
        LOG(ERROR) << "Entity read error!";
}

void Gmsh_IO::readElements(GmshLineReader& in, Mesh* mesh) const
{
    int count = in.readCountLine("element", minimumElementLine);
    mesh->reserveElements(capacityFor(mesh->getElementCount(), count));
    // Tag lookups by map: a linear search per element is quadratic in files
    // with many physical names. The first entity of an id wins, as in
    // Mesh::getEntityById.
    std::unordered_map<int, std::shared_ptr<MeshEntity>> entityById;
    for (const auto& entity : mesh->entityList())
        entityById.emplace(entity->getId(), entity);
    for (int i = 0; i < count; ++i) {
        in.nextEntry("element", i, count);
        int id = in.readInt("element id");
        int type = in.readInt("element type");
        int tags = in.readInt("tag count");
        if (tags < 1)
            in.fail("element " + std::to_string(id) + " has no physical tag");
        int physical = in.readInt("physical tag");
        for (int t = 1; t < tags; ++t)
            in.skipToken("element tag");

        auto element = createElement(static_cast<ElementTypes>(type));
        std::vector<std::shared_ptr<Node>> nodes;
        nodes.reserve(static_cast<std::size_t>(element->getNodeCount()));
        for (int k = 0; k < element->getNodeCount(); ++k) {
            int nodeId = in.readInt("element node id");
            auto node = mesh->getNode(nodeId);
            if (!node)
                in.fail("node id " + std::to_string(nodeId) + " of element " + std::to_string(id) +
                        " is outside 1.." + std::to_string(mesh->getNodeCount()));
            nodes.push_back(std::move(node));
        }
        auto found = entityById.find(physical);
        if (found == entityById.end())
            in.fail("tag " + std::to_string(physical) + " of element " + std::to_string(id) +
                    " names no physical entity");
        element->setNodes(nodes);
        element->setId(id);
        element->setEntity(found->second);
        mesh->addElement(element);
    }
    if (mesh->getElementCount() == static_cast<std::uint64_t>(count))
        LOG(INFO) << "Elements read successful!";
    else
        std::cerr << "Element read error!" << std::endl;
}
