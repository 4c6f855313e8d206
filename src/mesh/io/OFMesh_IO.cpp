#include "mesh/io/OFMesh_IO.h"

#include "mesh/io/BufferedFileWriter.h"
#include "mesh/model/Mesh.h"
#include "mesh/model/vector_with_hash.h"
#include "misc/FileSystem.h"
#include "misc/Timer.h"
#include "tavin_exception.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <tuple>
#include <utility>

namespace {

const char* const defaultPatch = "defaultFaces";

struct Point
{
    double x = 0, y = 0, z = 0;
};

Point positionOf(Mesh* mesh, int nodeId)
{
    auto node = mesh->getNode(nodeId);
    if (!node)
        throw tavin_exception("Node " + std::to_string(nodeId) + " of a cell face is not in the mesh");
    return {node->getX(), node->getY(), node->getZ()};
}

// Newell's normal (exact for planar polygons, robust for warped quads) dotted
// with the direction from the cell centre to the face centre: negative when
// the face, as listed, points into the cell.
bool pointsIntoCell(const std::vector<int>& ids, const std::vector<double>& cellCentre, Mesh* mesh)
{
    Point normal;
    Point centre;
    std::vector<Point> corners;
    corners.reserve(ids.size());
    for (int id : ids)
        corners.push_back(positionOf(mesh, id));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& p = corners[i];
        const Point& q = corners[(i + 1) % corners.size()];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
        centre.x += p.x;
        centre.y += p.y;
        centre.z += p.z;
    }
    double n = static_cast<double>(corners.size());
    double outward = normal.x * (centre.x / n - cellCentre[0]) + normal.y * (centre.y / n - cellCentre[1]) +
                     normal.z * (centre.z / n - cellCentre[2]);
    return outward < 0;
}

// OpenFOAM reads patch names as words: no blanks, quotes, slashes, semicolons
// or braces.
std::string foamWord(const std::string& name)
{
    std::string word = name.empty() ? std::string("patch") : name;
    for (char& c : word) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '/' || c == '\\' ||
            c == ';' || c == '{' || c == '}')
            c = '_';
    }
    return word;
}

void writeBanner(BufferedFileWriter& out, const char* fileClass, const char* object)
{
    out << "//*******************************************\n"
           "//                                           \n"
           "//        Mesh converted by TAVIN            \n"
           "//                                           \n"
           "//*******************************************\n";
    out << "\tFoamFile\n\t{\n\t\tversion\t\t2.0;\n\t\tformat\t\tascii;\n\t\tclass\t\t" << fileClass
        << ";\n\t\tlocation\t\"constant / polyMesh\";\n\t\tobject\t\t" << object << ";\n\t}\n\n\n";
}

} // namespace

void OFMesh_IO::read(const std::string&, Mesh*)
{
}

void OFMesh_IO::write(const std::string& path, Mesh* mesh)
{
    ensureDirectory(path);
    ensureDirectory(path + "/polyMesh");
    Timer timer;
    timer.startLap("calculateFaces");
    calculateFaces(mesh);
    timer.stopLap();
    timer.startLap("writePoints");
    writePoints(path + "/polyMesh/points", mesh);
    timer.stopLap();
    writeFaces(path + "/polyMesh/faces");
    writeOwner(path + "/polyMesh/owner");
    writeNeighbour(path + "/polyMesh/neighbour");
    writeBoundary(path + "/polyMesh/boundary");
}

void OFMesh_IO::addCell(const Element& cell, Mesh* mesh, OpenFaces& open)
{
    cellNumbers.add(cell.getId(), static_cast<int>(cellNumbers.size()));
    std::vector<double> centre;
    for (const Face& face : cell.getFaces()) {
        auto [known, inserted] = open.try_emplace(vector_with_hash(face.getNodes()), faces.size());
        if (!inserted) {
            faces[known->second].setNeighbour(cell.getId());
            // A face has two sides: once matched it is done with, which keeps
            // the table at the size of the front of open faces rather than of
            // the whole mesh.
            open.erase(known);
            continue;
        }
        // The first cell that meets a face owns it (and has the lower cell
        // number); the face must point out of it.
        if (centre.empty())
            centre = cell.getCenter();
        if (pointsIntoCell(face.getNodes(), centre, mesh)) {
            std::vector<int> reversed(face.getNodes().rbegin(), face.getNodes().rend());
            faces.emplace_back(std::move(reversed), face.getOwner());
        } else {
            faces.push_back(face);
        }
    }
}

std::string OFMesh_IO::patchFor(const std::string& entityName)
{
    auto known = patchOfEntity.find(entityName);
    if (known != patchOfEntity.end())
        return known->second;
    // Distinct entities must stay distinct patches even when their names
    // become the same word.
    std::string word = addPatchName(foamWord(entityName));
    patchOfEntity.emplace(entityName, word);
    return word;
}

std::string OFMesh_IO::addPatchName(const std::string& base)
{
    std::string word = base;
    for (int suffix = 1; std::find(patchNames.begin(), patchNames.end(), word) != patchNames.end(); ++suffix)
        word = base + "_" + std::to_string(suffix);
    patchNames.push_back(word);
    return word;
}

void OFMesh_IO::refuseFacesOfMoreThanTwoCells(const OpenFaces& open) const
{
    // A third cell on a matched face finds it gone and opens it again, so the
    // face would be written twice: an internal face whose node set is still
    // open is such a face.
    for (const Face& face : faces) {
        if (!face.isBoundary() && open.count(vector_with_hash(face.getNodes())) > 0)
            throw tavin_exception("A face of element " + std::to_string(face.getOwner()) +
                                  " is shared by more than two volume elements");
    }
}

void OFMesh_IO::assignPatches(Mesh* mesh, const OpenFaces& open)
{
    for (const auto& element : mesh->elementList()) {
        if (element->getDimension() != 2)
            continue;
        for (const Face& face : element->getFaces()) {
            // Only open faces are boundary faces: a surface element inside the
            // cell zone leaves its (internal) face as it is, written once.
            auto known = open.find(vector_with_hash(face.getNodes()));
            if (known == open.end())
                continue;
            faces[known->second].setPatch(patchFor(element->getEntity()->getName()));
        }
    }
    bool uncovered = std::any_of(faces.begin(), faces.end(),
                                 [](const Face& f) { return f.isBoundary() && f.getPatch().empty(); });
    if (!uncovered)
        return;
    // Faces no surface element covers still bound the cells: OpenFOAM needs
    // a closed mesh, and "defaultFaces" is its own name for such faces.
    const std::string word = addPatchName(defaultPatch);
    for (Face& face : faces) {
        if (face.isBoundary() && face.getPatch().empty())
            face.setPatch(word);
    }
}

std::vector<OFMesh_IO::FaceKey> OFMesh_IO::faceKeys() const
{
    std::map<std::string, int> groupOfPatch;
    for (std::size_t p = 0; p < patchNames.size(); ++p)
        groupOfPatch[patchNames[p]] = static_cast<int>(p) + 1;
    std::vector<FaceKey> keys;
    keys.reserve(faces.size());
    for (const Face& face : faces) {
        if (face.isBoundary())
            keys.push_back({groupOfPatch.at(face.getPatch()), 0, 0});
        else
            keys.push_back({0, cellOf(face.getOwner()), cellOf(face.getNeighbour())});
    }
    return keys;
}

std::vector<std::size_t> OFMesh_IO::sortedOrder(const std::vector<FaceKey>& keys)
{
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The position breaks ties, so that faces of one patch keep their order.
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return std::tie(keys[a].group, keys[a].ownerCell, keys[a].neighbourCell, a) <
               std::tie(keys[b].group, keys[b].ownerCell, keys[b].neighbourCell, b);
    });
    return order;
}

void OFMesh_IO::layOutPatches(const std::vector<FaceKey>& keys)
{
    std::vector<int> sizes(patchNames.size() + 1, 0);
    for (const FaceKey& key : keys)
        ++sizes[static_cast<std::size_t>(key.group)];
    int start = sizes[0];
    for (std::size_t p = 0; p < patchNames.size(); ++p) {
        patchStarts[patchNames[p]] = start;
        patchSizes[patchNames[p]] = sizes[p + 1];
        start += sizes[p + 1];
    }
}

void OFMesh_IO::applyOrder(std::vector<std::size_t> order)
{
    // Cycle by cycle, in place: no second face table.
    const std::size_t done = std::numeric_limits<std::size_t>::max();
    for (std::size_t first = 0; first < order.size(); ++first) {
        if (order[first] == done)
            continue;
        Face held = std::move(faces[first]);
        std::size_t at = first;
        while (true) {
            std::size_t from = order[at];
            order[at] = done;
            if (from == first) {
                faces[at] = std::move(held);
                break;
            }
            faces[at] = std::move(faces[from]);
            at = from;
        }
    }
}

void OFMesh_IO::calculateFaces(Mesh* mesh)
{
    Timer timer;
    faces.clear();
    patchNames.clear();
    patchSizes.clear();
    patchStarts.clear();
    patchOfEntity.clear();
    cellNumbers.clear();
    OpenFaces open;

    timer.startLap("cal 1");
    for (const auto& entity : mesh->entityList()) {
        if (std::find(names.begin(), names.end(), entity->getName()) == names.end())
            continue;
        for (const auto& element : entity->getElements()) {
            if (element->getDimension() == 3)
                addCell(*element, mesh, open);
        }
    }
    cellsFromNames = !faces.empty();
    timer.stopLap();

    timer.startLap("cal 2");
    if (faces.empty()) {
        for (const auto& element : mesh->elementList()) {
            if (element->getDimension() == 3)
                addCell(*element, mesh, open);
        }
    }
    timer.stopLap();

    timer.startLap("cal 3");
    refuseFacesOfMoreThanTwoCells(open);
    assignPatches(mesh, open);
    timer.stopLap();
    open = {}; // free the matching table before reordering

    // Internal faces first, by owner then neighbour cell (OpenFOAM's
    // upper-triangular order); then the patches in order.
    timer.startLap("cal 4");
    auto keys = faceKeys();
    timer.stopLap();

    timer.startLap("cal 5");
    auto order = sortedOrder(keys);
    timer.stopLap();

    timer.startLap("cal 6");
    layOutPatches(keys);
    keys = {};
    applyOrder(std::move(order));
    timer.stopLap();
}

int OFMesh_IO::cellOf(int elementId) const
{
    return cellNumbers.at(elementId);
}

void OFMesh_IO::writePoints(const std::string& file, Mesh* mesh)
{
    BufferedFileWriter out(file, "Point file cannot be opened");
    std::vector<std::shared_ptr<Node>> selected;
    if (cellsFromNames) {
        for (const auto& entity : mesh->entityList()) {
            if (std::find(names.begin(), names.end(), entity->getName()) == names.end())
                continue;
            auto nodes = entity->getNodes();
            selected.insert(selected.end(), nodes.begin(), nodes.end());
        }
        std::sort(selected.begin(), selected.end(),
                  [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) { return a->getId() < b->getId(); });
        selected.erase(std::unique(selected.begin(), selected.end(),
                                   [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
                                       return a->getId() == b->getId();
                                   }),
                       selected.end());
    }
    const auto& points = cellsFromNames ? selected : mesh->nodeList();

    double scale = mesh->getScale();
    pointNumbers.assign(mesh->getNodeCount() + 1, -1);
    writeBanner(out, "vectorField", "points");
    out << points.size() << "\n(\n";
    int number = 0;
    for (const auto& node : points) {
        if (node->getId() > 0 && static_cast<std::size_t>(node->getId()) < pointNumbers.size())
            pointNumbers[static_cast<std::size_t>(node->getId())] = number;
        ++number;
        out << "    (  " << node->getX() * scale << "    " << node->getY() * scale << "    " << node->getZ() * scale
            << "  )\n";
    }
    out << ")\n";
    out.close("Point file cannot be written");
}

void OFMesh_IO::writeFaces(const std::string& file) const
{
    BufferedFileWriter out(file, "Face file cannot be opened");
    writeBanner(out, "faceList", "faces");
    out << faces.size() << "\n(\n";
    for (const Face& face : faces) {
        out << face.getNodes().size() << " (  ";
        for (int id : face.getNodes()) {
            int point = (id > 0 && static_cast<std::size_t>(id) < pointNumbers.size()) ? pointNumbers[id] : -1;
            if (point < 0)
                throw tavin_exception("Node " + std::to_string(id) + " of a cell face is not among the points");
            out << point << "    ";
        }
        out << " )\n";
    }
    out << ")\n";
    out.close("Face file cannot be written");
}

void OFMesh_IO::writeOwner(const std::string& file) const
{
    BufferedFileWriter out(file, "Owner file cannot be opened");
    writeBanner(out, "labelList", "owner");
    out << faces.size() << "\n(\n";
    for (const Face& face : faces)
        out << cellOf(face.getOwner()) << '\n';
    out << ")\n";
    out.close("Owner file cannot be written");
}

void OFMesh_IO::writeNeighbour(const std::string& file) const
{
    BufferedFileWriter out(file, "Neighbour file cannot be opened");
    writeBanner(out, "labelList", "neighbour");
    auto internal = std::count_if(faces.begin(), faces.end(), [](const Face& f) { return !f.isBoundary(); });
    out << static_cast<long>(internal) << "\n(\n";
    for (const Face& face : faces) {
        if (!face.isBoundary())
            out << cellOf(face.getNeighbour()) << '\n';
    }
    out << ")\n";
    out.close("Neighbour file cannot be written");
}

void OFMesh_IO::writeBoundary(const std::string& file) const
{
    BufferedFileWriter out(file, "Boundary file cannot be opened");
    writeBanner(out, "polyBoundaryMesh", "boundary");
    out << patchNames.size() << "\n(\n";
    for (const std::string& patch : patchNames) {
        out << patch << "\n{\n    type    patch;\n    nFaces    " << patchSizes.at(patch) << ";\n    startFace    "
            << patchStarts.at(patch) << ";\n}\n";
    }
    out << ")\n";
    out.close("Boundary file cannot be written");
}
