#include "mesh/io/ElmerMesh_IO.h"

#include "mesh/io/BufferedFileWriter.h"
#include "mesh/model/Mesh.h"
#include "misc/FileSystem.h"
#include "tavin_exception.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

const std::string folder = "/meshElmer";

// Elmer's type codes: hundreds = family, units = node count.
const std::map<ElementTypes, int> standardCodes{{LINE, 202}, {TRI, 303},   {QUAD, 404}, {TETRA, 504},
                                                {HEXA, 808}, {PRISM, 706}, {PYRA, 605}};

// mesh.names lines read "$ <name> = <number>": a blank or "=" inside a name
// would split it, so those characters become "_".
std::string namesFileWord(const std::string& name)
{
    std::string word = name;
    for (char& c : word) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '=')
            c = '_';
    }
    return word;
}

} // namespace

ElmerMesh_IO::ElmerMesh_IO() : elmerTypes(standardCodes)
{
}

void ElmerMesh_IO::read(const std::string&, Mesh*)
{
}

void ElmerMesh_IO::write(const std::string& path, Mesh* mesh)
{
    ensureDirectory(path);
    ensureDirectory(path + folder);
    writeHeader(path + folder + "/mesh.header", mesh);
    writeNodes(path + folder + "/mesh.nodes", mesh);
    writeElements(path + folder + "/mesh.elements", mesh);
    writeBoundary(path + folder + "/mesh.boundary", mesh);
    writeNames(path + folder + "/mesh.names", mesh);
}

int ElmerMesh_IO::elmerCode(ElementTypes type) const
{
    auto code = elmerTypes.find(type);
    if (code == elmerTypes.end())
        throw tavin_exception("Element of type " + std::to_string(static_cast<int>(type)) +
                              " not implemented in Elmer mesh writing");
    return code->second;
}

void ElmerMesh_IO::writeHeader(const std::string& file, Mesh* mesh)
{
    const std::string name = "Elmer mesh header file";
    BufferedFileWriter out(file, name + " cannot be opened");
    int bulkDimension = mesh->getDimension();
    long bulk = 0;
    long boundary = 0;
    // Counted here rather than through Mesh::getStatistics: the per-entity
    // statistics it also builds are not needed and cost a node set per entity.
    std::map<ElementTypes, long> countByType;
    for (const auto& element : mesh->elementList()) {
        bulk += element->getDimension() == bulkDimension;
        boundary += element->getDimension() == bulkDimension - 1;
        ++countByType[element->getType()];
    }
    out << mesh->getNodeCount() << ' ' << bulk << ' ' << boundary << '\n';
    out << countByType.size() << '\n';
    for (const auto& [type, count] : countByType)
        out << elmerCode(type) << ' ' << count << '\n';
    out.close(name + " cannot be written");
}

void ElmerMesh_IO::writeNodes(const std::string& file, Mesh* mesh)
{
    const std::string name = "Elmer mesh node file";
    BufferedFileWriter out(file, name + " cannot be opened");
    double scale = mesh->getScale();
    nodeNumbers.assign(mesh->getNodeCount() + 1, 0);
    int number = 0;
    for (const auto& node : mesh->nodeList()) {
        ++number;
        if (node->getId() > 0 && static_cast<std::size_t>(node->getId()) < nodeNumbers.size())
            nodeNumbers[static_cast<std::size_t>(node->getId())] = number;
        out << number << "  -1  " << node->getX() * scale << "  " << node->getY() * scale << "  "
            << node->getZ() * scale << '\n';
    }
    out.close(name + " cannot be written");
}

void ElmerMesh_IO::writeElements(const std::string& file, Mesh* mesh)
{
    const std::string name = "Elmer mesh element file";
    BufferedFileWriter out(file, name + " cannot be opened");
    int bulkDimension = mesh->getDimension();
    elementNumbers.clear();
    int number = 0;
    for (const auto& element : mesh->elementList()) {
        if (element->getDimension() != bulkDimension)
            continue;
        ++number;
        elementNumbers.add(element->getId(), number);
        out << number << ' ' << entityIdOf(*element) << "  " << elmerCode(element->getType()) << "  ";
        for (const auto& node : element->getNodes())
            out << nodeNumbers[static_cast<std::size_t>(node->getId())] << "  ";
        out << '\n';
    }
    out.close(name + " cannot be written");
}

std::vector<std::shared_ptr<Element>> ElmerMesh_IO::parentsOf(const Element& boundary, int bulkDimension) const
{
    auto nodes = boundary.getNodes();
    // Every bulk element that uses one of the nodes is a candidate; a parent
    // uses them all.
    std::set<std::shared_ptr<Element>> candidates;
    for (const auto& node : nodes) {
        for (const auto& element : node->getElements()) {
            if (element->getDimension() == bulkDimension)
                candidates.insert(element);
        }
    }
    std::vector<std::shared_ptr<Element>> parents;
    for (const auto& candidate : candidates) {
        auto theirs = candidate->getNodes();
        int shared = 0;
        for (const auto& node : nodes)
            shared += std::find(theirs.begin(), theirs.end(), node) != theirs.end();
        if (shared == boundary.getNodeCount())
            parents.push_back(candidate);
    }
    std::sort(parents.begin(), parents.end(),
              [](const std::shared_ptr<Element>& a, const std::shared_ptr<Element>& b) { return a->getId() < b->getId(); });
    return parents;
}

void ElmerMesh_IO::writeBoundary(const std::string& file, Mesh* mesh)
{
    const std::string name = "Elmer mesh boundary file";
    BufferedFileWriter out(file, name + " cannot be opened");
    int bulkDimension = mesh->getDimension();
    int number = 0;
    for (const auto& element : mesh->elementList()) {
        if (element->getDimension() != bulkDimension - 1)
            continue;
        auto parents = parentsOf(*element, bulkDimension);
        if (parents.empty())
            throw tavin_exception("Free faces are not supported in Elmer mesh writer");
        int first = elementNumbers.at(parents[0]->getId());
        int second = parents.size() > 1 ? elementNumbers.at(parents[1]->getId()) : 0;
        ++number;
        out << number << ' ' << entityIdOf(*element) << ' ' << first << ' ' << second << ' '
            << elmerCode(element->getType()) << ' ';
        for (const auto& node : element->getNodes())
            out << nodeNumbers[static_cast<std::size_t>(node->getId())] << ' ';
        out << '\n';
    }
    out.close(name + " cannot be written");
}

void ElmerMesh_IO::writeNames(const std::string& file, Mesh* mesh) const
{
    const std::string name = "Elmer mesh names file";
    int bulkDimension = mesh->getDimension();
    // Body and boundary numbers are entity ids: name each id once, ascending.
    std::map<int, std::string> bodies;
    std::map<int, std::string> boundaries;
    for (const auto& element : mesh->elementList()) {
        auto entity = element->getEntity();
        if (element->getDimension() == bulkDimension)
            bodies.emplace(entity->getId(), entity->getName());
        else if (element->getDimension() == bulkDimension - 1)
            boundaries.emplace(entity->getId(), entity->getName());
    }
    BufferedFileWriter out(file, name + " cannot be opened");
    out << "! ----- names for bodies -----\n";
    for (const auto& [id, name] : bodies)
        out << "$ " << namesFileWord(name) << " = " << id << '\n';
    out << "! ----- names for boundaries -----\n";
    for (const auto& [id, name] : boundaries)
        out << "$ " << namesFileWord(name) << " = " << id << '\n';
    out.close(name + " cannot be written");
}
