/*
 * Writes a mesh as an Elmer mesh folder of five text files, inside a staged folder that is
 * committed only after every file is written. write() calls the writers in a fixed order.
 * writeNodes numbers nodes 1, 2, … in list order and fills nodeNumbers. writeElements relies on
 * that and numbers the bulk elements into elementNumbers. writeBoundary needs both to give each
 * boundary element its nodes and its parent elements by number. Bulk elements have the mesh's
 * dimension and boundary elements one dimension less; elements of any other dimension only count
 * in the header.
 */
#include "mesh/io/ElmerMesh_IO.h"

#include "mesh/io/FolderFile.h"
#include "mesh/model/Mesh.h"
#include "mesh/io/StagedOutput.h"
#include "tavin_exception.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Appended to the path given to write().
const std::string folder = "/meshElmer";

// Elmer's type codes: hundreds = family, units = node count.
const std::map<ElementTypes, int> standardCodes{{LINE, 202}, {TRI, 303},   {QUAD, 404}, {TETRA, 504},
                                                {HEXA, 808}, {PRISM, 706}, {PYRA, 605}};

// mesh.names lines read "$ <name> = <number>": a blank or "=" inside a name
// would split it, so those characters become "_".
std::string namesFileWord(const std::string& name)
{
    // For example, "inlet wall=1" becomes "inlet_wall_1".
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
    // An exception from any writer below skips commit(), so nothing appears at path + folder.
    StagedOutput::ensureFolder(path, "Elmer mesh folder cannot be created");
    StagedOutput output(path + folder, StagedOutput::Kind::Folder, "Elmer mesh folder cannot be written");
    writeHeader(output, mesh);
    writeNodes(output, mesh);
    writeElements(output, mesh);
    writeBoundary(output, mesh);
    writeNames(output, mesh);
    output.commit();
}


int ElmerMesh_IO::elmerCode(ElementTypes type) const
{
    // A type missing from the table throws, naming the type's number.
    auto code = elmerTypes.find(type);
    if (code == elmerTypes.end())
        throw tavin_exception("Element of type " + std::to_string(static_cast<int>(type)) +
                              " not implemented in Elmer mesh writing");
    return code->second;
}

void ElmerMesh_IO::writeHeader(const StagedOutput& output, Mesh* mesh)
{
    FolderFile out(output, "mesh.header", "Elmer mesh header file");
    int bulkDimension = mesh->getDimension();
    long bulk = 0;
    long boundary = 0;
    // Counted here rather than through Mesh::getStatistics: the per-entity
    // statistics it also builds are not needed and cost a node set per entity.
    std::map<ElementTypes, long> countByType;
    for (const auto& element : mesh->elementList()) {
        // Each comparison adds 1 or 0; the first header line is node count, bulk count and
        // boundary count.
        bulk += element->getDimension() == bulkDimension;
        boundary += element->getDimension() == bulkDimension - 1;
        ++countByType[element->getType()];
    }
    out << mesh->getNodeCount() << ' ' << bulk << ' ' << boundary << '\n';
    // Then the number of distinct types, followed by one line of code and count per type, in
    // ascending type order from the map.
    out << countByType.size() << '\n';
    for (const auto& [type, count] : countByType)
        out << elmerCode(type) << ' ' << count << '\n';
    out.close();
}

void ElmerMesh_IO::writeNodes(const StagedOutput& output, Mesh* mesh)
{
    FolderFile out(output, "mesh.nodes", "Elmer mesh node file");
    double scale = mesh->getScale();
    // Indexed by node id; the size of count + 1 lets ids 1..count fit, and ids outside that range
    // keep 0.
    nodeNumbers.assign(mesh->getNodeCount() + 1, 0);
    int number = 0;
    for (const auto& node : mesh->nodeList()) {
        ++number;
        // The file's number is the node's position in the list, which can differ from its id.
        if (node->getId() > 0 && static_cast<std::size_t>(node->getId()) < nodeNumbers.size())
            nodeNumbers[static_cast<std::size_t>(node->getId())] = number;
        out << number << "  -1  " << node->getX() * scale << "  " << node->getY() * scale << "  "
            << node->getZ() * scale << '\n';
    }
    out.close();
}

void ElmerMesh_IO::writeElements(const StagedOutput& output, Mesh* mesh)
{
    FolderFile out(output, "mesh.elements", "Elmer mesh element file");
    int bulkDimension = mesh->getDimension();
    elementNumbers.clear();
    int number = 0;
    for (const auto& element : mesh->elementList()) {
        if (element->getDimension() != bulkDimension)
            continue;
        ++number;
        // Records element id → number in this file, which writeBoundary looks up for parents.
        elementNumbers.add(element->getId(), number);
        // Each line holds the element number, its body id from entityIdOf, its Elmer code and its
        // node numbers.
        out << number << ' ' << entityIdOf(*element) << "  " << elmerCode(element->getType()) << "  ";
        for (const auto& node : element->getNodes())
            out << nodeNumbers[static_cast<std::size_t>(node->getId())] << "  ";
        out << '\n';
    }
    out.close();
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
        // A candidate is a parent only when it holds every node. For example, a triangle with
        // nodes 4, 7 and 9 and a tetrahedron with nodes 4, 7, 9 and 12 share 3, which equals the
        // triangle's node count.
        if (shared == boundary.getNodeCount())
            parents.push_back(candidate);
    }
    // The set orders by pointer, so sorting by id makes the choice of first and second parent the
    // same on every run.
    std::sort(parents.begin(), parents.end(),
              [](const std::shared_ptr<Element>& a, const std::shared_ptr<Element>& b) { return a->getId() < b->getId(); });
    return parents;
}

void ElmerMesh_IO::writeBoundary(const StagedOutput& output, Mesh* mesh)
{
    FolderFile out(output, "mesh.boundary", "Elmer mesh boundary file");
    int bulkDimension = mesh->getDimension();
    int number = 0;
    for (const auto& element : mesh->elementList()) {
        if (element->getDimension() != bulkDimension - 1)
            continue;
        auto parents = parentsOf(*element, bulkDimension);
        // A boundary element that no bulk element contains stops the export.
        if (parents.empty())
            throw tavin_exception("Free faces are not supported in Elmer mesh writer");
        int first = elementNumbers.at(parents[0]->getId());
        // With a single parent the second column is 0; beyond two parents, only the two lowest ids
        // are written.
        int second = parents.size() > 1 ? elementNumbers.at(parents[1]->getId()) : 0;
        ++number;
        // Each line holds the boundary number, its boundary id, both parents, its Elmer code and
        // its node numbers.
        out << number << ' ' << entityIdOf(*element) << ' ' << first << ' ' << second << ' '
            << elmerCode(element->getType()) << ' ';
        for (const auto& node : element->getNodes())
            out << nodeNumbers[static_cast<std::size_t>(node->getId())] << ' ';
        out << '\n';
    }
    out.close();
}

void ElmerMesh_IO::writeNames(const StagedOutput& output, Mesh* mesh) const
{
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
    FolderFile out(output, "mesh.names", "Elmer mesh names file");
    out << "! ----- names for bodies -----\n";
    // Each line has the form "$ name = id".
    for (const auto& [id, name] : bodies)
        out << "$ " << namesFileWord(name) << " = " << id << '\n';
    out << "! ----- names for boundaries -----\n";
    for (const auto& [id, name] : boundaries)
        out << "$ " << namesFileWord(name) << " = " << id << '\n';
    out.close();
}
